/*
 * Turns the events of a view into virtual calls on a C++ object. The constructor installs one
 * handler on the view; ViewEventHandler sorts events by class, and the Handle methods unpack the
 * parameters, call the matching operation and write its results back into the event. Many default
 * operations answer eventNotHandledErr, which leaves the event to the next handler, so a subclass
 * overrides what it supports. Drag and focus events are added to the same handler by
 * ActivateInterface. Some state changes also redraw the view, depending on mAutoInvalidateFlags.
 */
#include "windows/TView.h"

#include "platform/dragdrop/DropData.h"

#include <cstdio>

namespace {

// The events every view's handler takes; the interfaces add more.
constexpr EventTypeSpec kViewEvents[] = {
    {kEventClassCommand, kEventCommandProcess},
    {kEventClassCommand, kEventCommandUpdateStatus},
    {kEventClassControl, kEventControlInitialize},
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlGetPartRegion},
    {kEventClassControl, kEventControlGetData},
    {kEventClassControl, kEventControlSetData},
    {kEventClassControl, kEventControlGetOptimalBounds},
    {kEventClassControl, kEventControlBoundsChanged},
    {kEventClassControl, kEventControlTrack},
    {kEventClassControl, kEventControlGetSizeConstraints},
    {kEventClassControl, kEventControlHit},
    {kEventClassControl, kEventControlHiliteChanged},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlValueFieldChanged},
    {kEventClassControl, kEventControlTitleChanged},
    {kEventClassControl, kEventControlEnabledStateChanged},
    {kEventClassControl, kEventControlOwningWindowChanged},
    {kEventClassControl, kEventControlVisibilityChanged},
};
// Kept out of kViewEvents, so a view hears of drags once it has activated the drag interface.
constexpr EventTypeSpec kDragEvents[] = {{kEventClassControl, kEventControlDragEnter},
                                         {kEventClassControl, kEventControlDragLeave},
                                         {kEventClassControl, kEventControlDragWithin},
                                         {kEventClassControl, kEventControlDragReceive}};
// The second event is of the text input class, so ViewEventHandler sends it to TextInput and not
// through HandleControlEvent.
constexpr EventTypeSpec kFocusEvents[] = {
    {kEventClassControl, kEventControlSetFocusPart},
    {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent}};

constexpr OSType kControlKindTag = FourCC("kind");

// Takes the count from the array's type, so a table can grow without a number to keep in step.
template <size_t N> constexpr UInt32 Count(const EventTypeSpec (&)[N]) {
    return UInt32(N);
}

// The read status is dropped: an event without the parameter counts as kControlNoPart.
ControlPartCode PartOf(const TCarbonEvent& event, EventParamName name = kEventParamControlPart) {
    ControlPartCode part = kControlNoPart;
    event.GetParameter(name, typeControlPartCode, sizeof part, &part);
    return part;
}

OSStatus PutPart(TCarbonEvent& event, ControlPartCode part) {
    return event.SetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
}

} // namespace

TView::TView(HIViewRef view) : TObject(view) {
    // The instance is the user data, so ViewEventHandler can cast it straight back. mHandler is
    // kept for ActivateInterface to extend and for the destructor to remove.
    InstallEventHandler(GetControlEventTarget(view), ViewEventHandler, Count(kViewEvents),
                        kViewEvents, this, &mHandler);
}

TView::~TView() {
    if (mHandler)
        RemoveEventHandler(mHandler);
}

void TView::PrintDebugInfo() {
    fputs("TView\n", stdout);
    // Subclass first, then base, so the output lists the classes from the most derived down.
    TObject::PrintDebugInfo();
}

// ---- Defaults ---------------------------------------------------------------

UInt32 TView::GetBehaviors() {
    return kDefaultBehaviors;
}

// These are notifications without a result. Their events are answered with noErr even when a
// subclass does not override them.
void TView::BoundsChanged(UInt32, const HIRect&, const HIRect&) {}
void TView::HiliteChanged(ControlPartCode, ControlPartCode) {}
void TView::OwningWindowChanged(WindowRef, WindowRef) {}
void TView::Draw(RgnHandle, CGContextRef) {}
void TView::DragWithin(DragRef) {}
void TView::DragLeave(DragRef) {}

OSStatus TView::Hit(ControlPartCode, UInt32) {
    return eventNotHandledErr;
}

// Answers just the control-kind tag. The size is reported before the buffer is looked at, so a
// caller can pass a null buffer to ask how much room it needs.
OSStatus TView::GetData(OSType tag, ControlPartCode, Size size, Size* outSize, void* data) {
    if (tag != kControlKindTag)
        return eventNotHandledErr;
    *outSize = sizeof(ControlKind);
    if (!data)
        return noErr;
    // The size must match exactly; a larger buffer is refused as well.
    if (size != Size(sizeof(ControlKind)))
        return errDataSizeMismatch;
    return GetKind(static_cast<ControlKind*>(data));
}

OSStatus TView::GetRegion(ControlPartCode, RgnHandle) {
    return eventNotHandledErr;
}

// No part means the point missed, so a view that should react to the mouse has to override this.
ControlPartCode TView::HitTest(const HIPoint&) {
    return kControlNoPart;
}

OSStatus TView::SetData(OSType, ControlPartCode, Size, const void*) {
    return eventNotHandledErr;
}

OSStatus TView::SetFocusPart(ControlPartCode, Boolean, ControlPartCode*) {
    return eventNotHandledErr;
}

OSStatus TView::TextInput(TCarbonEvent&) {
    return eventNotHandledErr;
}

OSStatus TView::Track(TCarbonEvent&, ControlPartCode*) {
    return eventNotHandledErr;
}

OSStatus TView::GetSizeConstraints(HISize*, HISize*) {
    return eventNotHandledErr;
}

OSStatus TView::GetOptimalSize(HISize*, float*) {
    return eventNotHandledErr;
}

// A refusal: HandleDragEvent then leaves the enter event unhandled and does not mark the drag as
// liked.
Boolean TView::DragEnter(DragRef) {
    return false;
}

OSStatus TView::DragReceive(DragRef) {
    return dragNotAcceptedErr;
}

OSStatus TView::HandleCommandEvent(const HICommand&) {
    return eventNotHandledErr;
}

OSStatus TView::UpdateCommandStatus(const HICommand&) {
    return eventNotHandledErr;
}

// Extends the handler already installed, so the added events also arrive in ViewEventHandler. An
// unknown interface adds nothing and still gives noErr.
OSStatus TView::ActivateInterface(UInt32 interface) {
    switch (interface) {
    case kDragAndDropInterface:
        return AddEventTypesToHandler(mHandler, Count(kDragEvents), kDragEvents);
    case kKeyboardFocusInterface:
        return AddEventTypesToHandler(mHandler, Count(kFocusEvents), kFocusEvents);
    default:
        return noErr;
    }
}

// ---- Services ---------------------------------------------------------------

void TView::ChangeAutoInvalidateFlags(UInt32 set, UInt32 clear) {
    // Clearing comes last, so a flag named in both arguments ends up off. With flags 5, set 2 and
    // clear 1 the result is 6.
    mAutoInvalidateFlags = (mAutoInvalidateFlags | set) & ~clear;
}

// In the parent's coordinates, while Bounds is in the view's own. Both give an empty rectangle at
// the origin when the platform call fails.
HIRect TView::Frame() const {
    HIRect frame = {};
    HIViewGetFrame(GetViewRef(), &frame);
    return frame;
}

HIRect TView::Bounds() const {
    HIRect bounds = {};
    HIViewGetBounds(GetViewRef(), &bounds);
    return bounds;
}

void TView::Invalidate() {
    HIViewSetNeedsDisplay(GetViewRef(), true);
}

Boolean TView::IsVisible() const {
    return HIViewIsVisible(GetViewRef());
}

// Swaps to QuickDraw's order of top, left, bottom, right and cuts fractions off, so an edge at
// 10.7 becomes 10.
Rect TView::ToQDRect(const HIRect& rect) {
    return Rect{SInt16(CGRectGetMinY(rect)), SInt16(CGRectGetMinX(rect)),
                SInt16(CGRectGetMaxY(rect)), SInt16(CGRectGetMaxX(rect))};
}

// Measures the platform's best rectangle for the control; its position is ignored. outBaseline may
// be null, outSize may not, and neither is written on failure.
OSStatus TView::GetOptimalSizeFromBestRect(HISize* outSize, float* outBaseline) {
    Rect best = {};
    SInt16 baseline = 0;
    OSStatus err = GetBestControlRect(GetViewRef(), &best, &baseline);
    if (err)
        return err;
    *outSize = CGSizeMake(best.right - best.left, best.bottom - best.top);
    if (outBaseline)
        *outBaseline = baseline;
    return noErr;
}

void TView::InvalidateOn(UInt32 flag) {
    if (mAutoInvalidateFlags & flag)
        Invalidate();
}

// ---- The view's handler -------------------------------------------------------

OSStatus TView::ViewEventHandler(ApplicationEventCallRef, ApplicationEventRef event,
                                 void* userData) {
    TView* view = static_cast<TView*>(userData);
    // Keeps the event alive until the operation returns, whichever branch is taken.
    TCarbonEvent held(event);
    switch (held.GetClass()) {
    case kEventClassTextInput:
        return view->TextInput(held);
    case kEventClassCommand:
        return view->HandleCommand(held);
    case kEventClassControl:
        return view->HandleControlEvent(held);
    default:
        return eventNotHandledErr;
    }
}

OSStatus TView::HandleCommand(TCarbonEvent& event) {
    HICommand command = {};
    OSStatus err = event.GetParameter(kEventParamDirectObject, &command);
    // Without a command there is nothing to pass on, so neither operation is called.
    if (err)
        return err;
    switch (event.GetKind()) {
    case kEventCommandProcess:
        return HandleCommandEvent(command);
    case kEventCommandUpdateStatus:
        return UpdateCommandStatus(command);
    default:
        return noErr;
    }
}

OSStatus TView::HandleControlEvent(TCarbonEvent& event) {
    switch (event.GetKind()) {
    case kEventControlInitialize:
        // GetBehaviors returns a UInt32, and that type is what selects the typeUInt32 code for the
        // parameter.
        return event.SetParameter(kEventParamControlFeatures, GetBehaviors());
    case kEventControlDraw: {
        RgnHandle region = nullptr;
        CGContextRef context = nullptr;
        // Neither status is checked: a parameter the event lacks stays null, so an override of
        // Draw has to expect a null region or context.
        event.GetParameter(kEventParamRgnHandle, &region);
        event.GetParameter(kEventParamCGContextRef, typeCGContextRef, sizeof context, &context);
        Draw(region, context);
        return noErr;
    }
    case kEventControlHitTest: {
        HIPoint where = {};
        event.GetParameter(kEventParamMouseLocation, typeHIPoint, sizeof where, &where);
        return PutPart(event, HitTest(where));
    }
    case kEventControlHit: {
        UInt32 modifiers = 0;
        event.GetParameter(kEventParamKeyModifiers, &modifiers);
        return Hit(PartOf(event), modifiers);
    }
    case kEventControlSetFocusPart:
        return HandleFocusEvent(event);
    case kEventControlTrack: {
        // Track receives the event's part as its starting value, and what it leaves there is
        // written back. On an error, including the default eventNotHandledErr, the event is not
        // changed.
        ControlPartCode part = PartOf(event);
        OSStatus err = Track(event, &part);
        return err ? err : PutPart(event, part);
    }
    case kEventControlGetPartRegion: {
        RgnHandle region = nullptr;
        event.GetParameter(kEventParamControlRegion, &region);
        return GetRegion(PartOf(event), region);
    }
    case kEventControlSetData:
    case kEventControlGetData:
        return HandleDataEvent(event);
    case kEventControlGetSizeConstraints: {
        HISize minimum = {}, maximum = {};
        OSStatus err = GetSizeConstraints(&minimum, &maximum);
        // The sizes are written back when the operation answered; otherwise its status is returned
        // and the event stays as it was.
        if (err == noErr)
            event.SetParameter(kEventParamMinimumSize, minimum);
        if (err == noErr)
            err = event.SetParameter(kEventParamMaximumSize, maximum);
        return err;
    }
    case kEventControlGetOptimalBounds:
        return HandleOptimalBounds(event);
    case kEventControlDragEnter:
    case kEventControlDragWithin:
    case kEventControlDragLeave:
    case kEventControlDragReceive:
        return HandleDragEvent(event);
    default:
        // The remaining kinds report a change that has already happened.
        return HandleStateEvent(event);
    }
}

OSStatus TView::HandleFocusEvent(TCarbonEvent& event) {
    ControlPartCode part = kControlNoPart;
    OSStatus err =
        event.GetParameter(kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    // Unlike in PartOf, a missing part is an error here, because the focus must not move on a
    // guessed value.
    if (err)
        return err;
    Boolean everything = false;
    event.GetParameter(kEventParamControlFocusEverything, &everything);
    // Starts as the requested part, so an override that does not fill it in accepts the request as
    // it stands.
    ControlPartCode actual = part;
    err = SetFocusPart(part, everything, &actual);
    return err ? err : PutPart(event, actual);
}

// Serves both directions with the same three parameters. For a read, the buffer may be null when
// just the size is wanted, and size is the room it offers.
OSStatus TView::HandleDataEvent(TCarbonEvent& event) {
    OSType tag = 0;
    void* buffer = nullptr;
    SInt32 size = 0;
    event.GetParameter(kEventParamControlDataTag, typeEnumeration, sizeof tag, &tag);
    event.GetParameter(kEventParamControlDataBuffer, typePtr, sizeof buffer, &buffer);
    event.GetParameter(kEventParamControlDataBufferSize, typeSInt32, sizeof size, &size);
    if (event.GetKind() == kEventControlSetData)
        return SetData(tag, PartOf(event), size, buffer);
    Size outSize = 0;
    OSStatus err = GetData(tag, PartOf(event), size, &outSize, buffer);
    if (err)
        return err;
    // The parameter travels as typeSInt32, while Size can be wider, so the value is narrowed first
    // and sent at its exact width.
    SInt32 out32 = SInt32(outSize);
    return event.SetParameter(kEventParamControlDataBufferSize, typeSInt32, sizeof out32, &out32);
}

OSStatus TView::HandleOptimalBounds(TCarbonEvent& event) {
    HISize size = {};
    float baseline = 0;
    OSStatus err = GetOptimalSize(&size, &baseline);
    if (err)
        return err;
    // The view keeps its top left corner and takes the new size, fractions cut off. A frame at
    // left 10 and top 20 with an optimal size of 80.6 by 22 gives right 90 and bottom 42.
    Rect bounds = ToQDRect(Frame());
    bounds.bottom = SInt16(bounds.top + SInt16(size.height));
    bounds.right = SInt16(bounds.left + SInt16(size.width));
    SInt16 offset = SInt16(baseline);
    event.SetParameter(kEventParamControlOptimalBounds, bounds);
    return event.SetParameter(kEventParamControlOptimalBaselineOffset, typeSInt16, sizeof offset,
                              &offset);
}

OSStatus TView::HandleDragEvent(TCarbonEvent& event) {
    DragRef drag = nullptr;
    event.GetParameter(kEventParamDragRef, &drag);
    switch (event.GetKind()) {
    case kEventControlDragEnter:
        if (!DragEnter(drag))
            return eventNotHandledErr;
        // The cast matters: a plain true is a bool, for which TEventParamType has no code.
        return event.SetParameter(kEventParamControlLikesDrag, Boolean(true));
    case kEventControlDragWithin:
        DragWithin(drag);
        return noErr;
    case kEventControlDragLeave:
        DragLeave(drag);
        return noErr;
    // HandleControlEvent passes on four drag kinds, so what is left here is the receive.
    default:
        return DragReceive(drag);
    }
}

// The changes of state: each operation, then the display it asks for.
OSStatus TView::HandleStateEvent(TCarbonEvent& event) {
    switch (event.GetKind()) {
    case kEventControlActivate:
    case kEventControlDeactivate:
        // One operation serves both directions; an override has to ask the view which state it is
        // in.
        ActivateStateChanged();
        // Invalidating just marks the view for drawing later, and by then the operation above has
        // updated whatever Draw relies on.
        InvalidateOn(kAutoInvalidateOnActivate);
        return noErr;
    case kEventControlValueFieldChanged:
        ValueChanged();
        InvalidateOn(kAutoInvalidateOnValueChange);
        return noErr;
    case kEventControlBoundsChanged: {
        UInt32 attributes = 0;
        HIRect previous = {}, current = {};
        event.GetParameter(kEventParamAttributes, &attributes);
        event.GetParameter(kEventParamOriginalBounds, &previous);
        event.GetParameter(kEventParamCurrentBounds, &current);
        // No redraw is requested for new bounds, nor for a change of visibility below; a subclass
        // that needs one calls Invalidate itself.
        BoundsChanged(attributes, previous, current);
        return noErr;
    }
    case kEventControlVisibilityChanged:
        VisibilityChanged();
        return noErr;
    case kEventControlTitleChanged:
        TitleChanged();
        InvalidateOn(kAutoInvalidateOnTitleChange);
        return noErr;
    case kEventControlOwningWindowChanged: {
        // Either one stays null when the event does not supply it, so OwningWindowChanged has to
        // allow for null on both sides.
        WindowRef previous = nullptr, current = nullptr;
        event.GetParameter(kEventParamControlOriginalOwningWindow, typeWindowRef, sizeof previous,
                           &previous);
        event.GetParameter(kEventParamControlCurrentOwningWindow, typeWindowRef, sizeof current,
                           &current);
        OwningWindowChanged(previous, current);
        return noErr;
    }
    case kEventControlHiliteChanged:
        // The two parts travel under their own parameter names, not the kEventParamControlPart
        // that PartOf reads by default.
        HiliteChanged(PartOf(event, kEventParamControlPreviousPart),
                      PartOf(event, kEventParamControlCurrentPart));
        InvalidateOn(kAutoInvalidateOnHilite);
        return noErr;
    case kEventControlEnabledStateChanged:
        EnabledStateChanged();
        InvalidateOn(kAutoInvalidateOnEnable);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}
