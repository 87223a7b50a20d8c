/*
 * Draws a dock window's frame (borders, title bar, three widgets and title) in the look of the
 * window style or of the dock's theme, and answers the window messages about it.
 * DispatchFrameMessage takes a message and a table of callbacks; the metal table's callbacks read
 * the window and dock afresh through ReadFacts, take rectangles from the geometry functions and
 * paint with Core Graphics. Geometry, hit testing and drawing share those rectangle functions, so
 * a change to one moves what is seen and what is clicked together. A small record, stored as a
 * window property between the initialise and clean-up messages, holds the pressed flags, the
 * mouse-over flag and the tracking region. The images must be loaded by RegisterMetalWindowClass
 * before the style widgets can show.
 */
#include "dockwindow/PXThemedWindowFrame.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockColourSets.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXScreens.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/text/ThemeText.h"
#include "settings/PXPrefs.h"
#include "theme/PXThemeDictionary.h"
#include "theme/PXThemePositions.h"
#include "theme/PXThemeText.h"
#include "theme/primitives/PXGradients.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXMetalBackgrounds.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXRectConversions.h"

#include <algorithm>

namespace {

// ---- Program-wide state, set once by the registration ----

enum FrameImage {
    // The order must match kFrameImageNames, because LoadFrameImages fills gFrameImages by the
    // same index.
    kImageClose,
    kImageClosePressed,
    kImageMinimise,
    kImageMinimisePressed,
    kImageZoom,
    kImageZoomPressed,
    kImageInactive,
    kImageGraphite,
    kImageGraphitePressed,
    kFrameImageCount
};
const char* const kFrameImageNames[kFrameImageCount] = {
    "Close",        "Close Pressed", "Minimise", "Minimise Pressed", "Zoom",
    "Zoom Pressed", "Inactive",      "Graphite", "Graphite Pressed"};
// Null until RegisterMetalWindowClass loads them; DrawFrameWidgetImage skips a null image.
CGImageRef gFrameImages[kFrameImageCount] = {};

const WindowDefSpec kMetalWindowClass = {kWindowDefProcPtr, MetalWindowDefProc, nullptr};

// Goes into the tracking region's ID beside the signature 'Dock'. NoteFrameMouseCrossing compares
// both, so a crossing of some other region is ignored.
constexpr OSType kMetalTrackingID = FourCC("PXMW");
// The style frame: a 4-pixel border, and 12 more on the title-bar side.
constexpr SInt16 kStyleBorder = 4;
// With the border this makes the bar 4 + 12 = 16 pixels thick.
constexpr SInt16 kStyleTitleBar = 12;
// Used for the clip of the background and for the edge outlines, which must agree for the bands to
// follow the rounded corners.
constexpr CGFloat kStyleCornerRadius = 4;

// Window styles beside the two translucent ones.
constexpr UInt8 kWindowStyleMetal = 1;
// A style that is none of the four gets no background, no edges and no title text.
constexpr UInt8 kWindowStyleTiger = 4;

// What every message reads afresh about the window and its dock.
struct FrameFacts {
    // Filled by ReadFacts on each message and not kept, so a changed attribute, dock or size shows
    // up at the next message.
    WindowRef window = nullptr;
    WindowAttributes attributes = 0;
    // True when the title bar runs down the left side.
    Boolean vertical = false;
    Boolean hasDock = false;
    // Null whenever hasDock is false.
    DockHandle dock = nullptr;
    Rect frame = {0, 0, 0, 0}; // the port's bounds
};

// False means the window is null or its attributes cannot be read, and the facts must not be used
// then. A window without a dock is still a success.
bool ReadFacts(WindowRef window, FrameFacts* f) {
    if (!window || GetWindowAttributes(window, &f->attributes) != noErr)
        return false;
    f->window = window;
    f->vertical = (f->attributes & kWindowSideTitlebarAttribute) != 0;
    f->hasDock = GetDockFromWindow(window, &f->dock);
    // Clears whatever the failed lookup may have left, so that later tests can rely on null.
    if (!f->hasDock)
        f->dock = nullptr;
    GetPortBounds(GetWindowStructurePort(window), &f->frame);
    return true;
}

// The switch between the two looks: geometry, shown tests and painters ask it first. It says that
// the dock has a theme, not that the theme can be copied, so callers of FrameTheme still test for
// null.
bool Themed(Boolean hasDock, DockHandle dock) {
    return hasDock && dock && DockHasTheme(dock);
}

// The dock's theme, or null without one or when it cannot be copied.
CFRef<CFDictionaryRef> FrameTheme(Boolean hasDock, DockHandle dock) {
    return CFRef<CFDictionaryRef>(Themed(hasDock, dock) ? CopyDockTheme(dock) : nullptr);
}

ThemeEdges FramePartBorder(CFDictionaryRef theme, DockHandle dock, CFStringRef part) {
    // The border is looked up by part and by the dock's frame part name, so one theme can hold
    // different borders for different docks.
    return GetThemePartBorder(theme, part, GetDockFramePartName(dock));
}

Boolean IsActive(const FrameFacts& f) {
    // A dock that floats for good draws its frame active.
    if (f.hasDock && (*f.dock)->utilityClass && !(*f.dock)->temporaryFloat)
        return true;
    // Windows without a dock, docks outside the utility class and temporarily floating docks
    // follow the window's highlight.
    return IsWindowHilited(f.window);
}

bool IsTranslucent(Boolean hasDock, DockHandle dock) {
    // The function's result is the answer here; the null argument declines the alpha value itself.
    return hasDock && GetDockTranslucencyAlpha(dock, nullptr);
}

// ---- Widgets as a table ----

struct WidgetKind {
    // Takes the frame, vertical, hasDock and dock, and answers in the coordinates of the frame
    // passed in.
    Rect (*rect)(const Rect&, Boolean, Boolean, DockHandle);
    Boolean (*shown)(WindowRef, const Rect&, Boolean, Boolean, DockHandle);
    // May hold several bits, as zoom does with its horizontal and vertical ones; having one of
    // them is enough.
    WindowAttributes attribute;
    // A pointer to the member of the window's record, so the same code can read or flip the flag
    // of whichever widget it handles.
    Boolean FrameWidgetState::*pressed;
    CFStringRef themePart;
    FrameImage normal, pressedImage;
};

// In FrameWidget order.
const WidgetKind kWidgets[kFrameWidgetCount] = {
    {GetMetalCloseRect, MetalCloseIsShown, kWindowCloseBoxAttribute,
     &FrameWidgetState::closePressed, CFSTR("Close"), kImageClose, kImageClosePressed},
    {GetMetalCollapseRect, MetalCollapseIsShown, kWindowCollapseBoxAttribute,
     &FrameWidgetState::collapsePressed, CFSTR("Collapse"), kImageMinimise, kImageMinimisePressed},
    {GetMetalZoomRect, MetalZoomIsShown,
     kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute, &FrameWidgetState::zoomPressed,
     CFSTR("Zoom"), kImageZoom, kImageZoomPressed}};

// Null for a part code that is not a widget, such as content or drag.
const WidgetKind* WidgetForPart(SInt32 part) {
    const int w = FrameWidgetForPart(part);
    return w < 0 ? nullptr : &kWidgets[w];
}

// A widget counts for hit tests and regions when it is shown and the window
// has its attribute.
bool WidgetCounts(const FrameFacts& f, const WidgetKind& w) {
    // Being shown is not enough: PaintWidgets draws a shown widget without its attribute as
    // disabled, and this test keeps it from being clicked.
    return (f.attributes & w.attribute) &&
           w.shown(f.window, f.frame, f.vertical, f.hasDock, f.dock);
}

Rect EmptyQDRect() {
    return Rect{0, 0, 0, 0};
}

// The rectangle measured from the frame's top-left corner by a theme
// border.
Rect ThemedWidgetRect(const Rect& frame, Boolean hasDock, DockHandle dock, CFStringRef part) {
    // All four border values are offsets from the top-left corner, not insets. A border of top 4,
    // left 6, bottom 12, right 14 on a frame at 0, 0 gives an 8 by 8 widget. Without a theme the
    // result is empty, which WidgetShown takes as hidden.
    CFRef<CFDictionaryRef> theme = FrameTheme(hasDock, dock);
    if (!theme)
        return EmptyQDRect();
    ThemeEdges b = FramePartBorder(theme, dock, part);
    return Rect{SInt16(frame.top + b.top), SInt16(frame.left + b.left),
                SInt16(frame.top + b.bottom), SInt16(frame.left + b.right)};
}

// The style frame's widgets sit in a row along the bar, 12 pixels apart.
Rect StyleWidgetRect(const Rect& frame, Boolean vertical, SInt16 index) {
    // Each widget is 8 pixels square with a 4-pixel gap after it: index 0 covers 4 to 12, index 1
    // covers 16 to 24, index 2 covers 28 to 36.
    const SInt16 along = SInt16(4 + 12 * index);
    if (vertical)
        return Rect{SInt16(frame.top + along), SInt16(frame.left + 4),
                    SInt16(frame.top + along + 8), SInt16(frame.left + 12)};
    return Rect{SInt16(frame.top + 4), SInt16(frame.left + along), SInt16(frame.top + 12),
                SInt16(frame.left + along + 8)};
}

Rect WidgetRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock, SInt16 index,
                CFStringRef part) {
    // The index matters to the style look and the part name to the theme look, so both must name
    // the same widget.
    if (Themed(hasDock, dock))
        return ThemedWidgetRect(frame, hasDock, dock, part);
    return StyleWidgetRect(frame, vertical, index);
}

// Common to the shown tests: a dock window with a title bar, not a drawer.
bool TitleBarShown(Boolean hasDock, DockHandle dock) {
    // The null test on the dock must come before the handle is dereferenced.
    return hasDock && dock && (*dock)->titlebar && !(*dock)->isDrawer;
}

// The threshold applies to the style look; a themed widget is judged by its rectangle instead.
Boolean WidgetShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                    DockHandle dock, const Rect& widget, SInt16 threshold) {
    // The classroom lock hides the widgets in both looks, while the title may stay.
    if (!TitleBarShown(hasDock, dock) || gPrefs.ClassroomLockInForce)
        return false;
    // A themed widget has to lie inside the frame, so a window that shrinks below the theme's
    // offsets loses the widget instead of drawing part of it.
    if (Themed(hasDock, dock))
        return !EmptyRect(&widget) && IsRectInsideRect(&widget, &frame);
    return GetMetalTitlebarLength(window, vertical) > threshold;
}

void CopyRectToRegion(RgnHandle region, const Rect& r) {
    RectRgn(region, &r);
}

// The content rectangle (port coordinates): the frame less its borders.
Rect ContentRect(const FrameFacts& f) {
    // The borders come back as thicknesses packed in a Rect. A horizontal style frame 200 wide and
    // 100 high has content from top 16, left 4 to bottom 96, right 196.
    Rect b = GetMetalFrameBorders(f.vertical, f.hasDock, f.dock);
    return Rect{SInt16(f.frame.top + b.top), SInt16(f.frame.left + b.left),
                SInt16(f.frame.bottom - b.bottom), SInt16(f.frame.right - b.right)};
}

} // namespace

// Null until registration has succeeded, which also makes it the flag that registration is done.
const WindowDefSpec* gThemedWindowFrameClass = nullptr;

// ---- Shared by both frames ----------------------------------------------------

Boolean IsGraphiteAppearance() {
    // Constant, so the painters that take their graphite flag from here use the ordinary widget
    // images.
    return false;
}

FrameWidgetState* GetFrameWidgetState(WindowRef window) {
    FrameWidgetState* state = nullptr;
    // The property holds the pointer, not the record, hence the size of a pointer. Null comes back
    // when the property cannot be read, and callers must allow for it.
    if (GetWindowProperty(window, kFrameWidgetStateCreator, kFrameWidgetStateTag, sizeof state,
                          nullptr, &state) != noErr)
        return nullptr;
    return state;
}

void AttachFrameWidgetState(WindowRef window) {
    if (GetFrameWidgetState(window))
        return; // one record per window
    // The braces zero the flags and the tracking reference. When memory runs out the window simply
    // has no record, and the other functions cope with a null one.
    auto* state = new (std::nothrow) FrameWidgetState{};
    if (!state)
        return;
    // The property is what leads back to the record, so one that could not be stored is deleted at
    // once.
    if (SetWindowProperty(window, kFrameWidgetStateCreator, kFrameWidgetStateTag, sizeof state,
                          &state) != noErr)
        delete state;
}

void DetachFrameWidgetState(WindowRef window) {
    // Without a record there is nothing to undo, so a second call does nothing.
    FrameWidgetState* state = GetFrameWidgetState(window);
    if (!state)
        return;
    // Must come before the delete, since the record holds the reference needed to release the
    // region.
    ReleaseFrameTrackingRegion(state);
    delete state;
    RemoveWindowProperty(window, kFrameWidgetStateCreator, kFrameWidgetStateTag);
}

namespace {
bool TooSmall(const Rect& r) {
    // Also true for inverted rectangles, whose height or width is negative.
    return r.bottom - r.top < 1 || r.right - r.left < 1;
}
} // namespace

void CreateFrameTrackingRegion(WindowRef window, FrameWidgetState* state, const Rect& global,
                               OSType id) {
    // An area under one pixel either way gets no region, and any region the record already has
    // stays as it is.
    if (!state || TooSmall(global))
        return;
    RgnHandle region = NewRgn();
    CopyRectToRegion(region, global);
    MouseTrackingRef tracking = nullptr;
    // The rectangle must be global to match the global-clip option. The ID given here is what
    // NoteFrameMouseCrossing checks later.
    if (CreateMouseTrackingRegion(window, region, nullptr, kMouseTrackingOptionsGlobalClip,
                                  MouseTrackingRegionID{FourCC("Dock"), SInt32(id)}, nullptr,
                                  GetWindowEventTarget(window), &tracking) == noErr) {
        // The old region goes only after the new one exists, so a failed creation leaves the
        // window with working tracking.
        ReleaseFrameTrackingRegion(state);
        state->trackingRegion = tracking;
        SetMouseTrackingRegionEnabled(tracking, true);
    }
    // Reached on success and on failure, so the temporary handle is freed either way.
    DisposeRgn(region);
}

void ChangeFrameTrackingRegion(FrameWidgetState* state, const Rect& global) {
    // Moves an existing region and creates none; a hidden window has no region, so its bounds
    // changes pass through here without effect.
    if (!state || !state->trackingRegion)
        return;
    RgnHandle region = NewRgn();
    // A new region starts empty. For a rectangle that is too small it stays so, which stops
    // tracking at the old place but keeps the reference for a later change.
    if (!TooSmall(global))
        CopyRectToRegion(region, global);
    ChangeMouseTrackingRegion(state->trackingRegion, region, nullptr);
    DisposeRgn(region);
}

void ReleaseFrameTrackingRegion(FrameWidgetState* state) {
    if (state && state->trackingRegion) {
        ReleaseMouseTrackingRegion(state->trackingRegion);
        // Hiding and clean-up both release, and the null lets the second of them pass without
        // effect.
        state->trackingRegion = nullptr;
    }
}

Boolean NoteFrameMouseCrossing(WindowRef window, MouseTrackingRef region, OSType id,
                               Boolean entered) {
    WindowAttributes attributes;
    MouseTrackingRegionID regionID;
    // True is returned only after the crossing has been recorded, and the dispatcher repaints the
    // widgets on that answer.
    if (!window || !region || GetWindowAttributes(window, &attributes) != noErr ||
        GetMouseTrackingRegionID(region, &regionID) != noErr)
        return false;
    FrameWidgetState* state = GetFrameWidgetState(window);
    // The window may carry tracking regions of other owners, so both halves of the ID must match
    // before the record is touched.
    if (regionID.signature != FourCC("Dock") || regionID.id != SInt32(id) || !state)
        return false;
    // One flag serves all three widgets, so the mouse over one of them rolls over the whole group.
    state->mouseInWidgets = entered;
    return true;
}

void DrawFrameWidgetImage(CGContextRef context, CGRect rect, CGImageRef image) {
    if (image)
        CGContextDrawImage(context, rect, image);
}

Rect UnionOfNonEmptyRects(const Rect* rects, int count) {
    Rect result = EmptyQDRect();
    // The first non-empty rectangle is copied, not joined with the 0, 0, 0, 0 start value, so that
    // value has no part in the result. Widgets at 4 to 12, 16 to 24 and 28 to 36 along the bar
    // give 4 to 36. With nothing to join, the result is empty.
    bool any = false;
    for (int i = 0; i < count; ++i) {
        if (EmptyRect(&rects[i]))
            continue;
        if (any)
            UnionRect(&result, &rects[i], &result);
        else
            result = rects[i];
        any = true;
    }
    return result;
}

CGRect FrameCGRect(const Rect& r) {
    CGRect c;
    QDToCGRect(&r, &c);
    return c;
}

FramePortScope::FramePortScope(WindowRef window, bool structure) {
    // The current port must be saved before SetPort replaces it. The destructor puts it back, so
    // scopes may nest.
    GetPort(&saved_);
    port_ = structure ? GetWindowStructurePort(window) : GetWindowPort(window);
    SetPort(port_);
}

FramePortScope::~FramePortScope() {
    SetPort(saved_);
}

FramePortContext::FramePortContext(CGrafPtr port) : port_(port) {
    // A null context marks failure, whether from a null port or a refused begin. Callers test
    // get(), and the destructor then ends nothing.
    if (!port || QDBeginCGContext(port, &c_) != noErr)
        c_ = nullptr;
}

FramePortContext::~FramePortContext() {
    if (c_)
        QDEndCGContext(port_, &c_);
}

// Stops at the first image that cannot be found and leaves those already loaded in the array.
OSStatus LoadFrameImages(const char* const* names, int count, CGImageRef* images) {
    for (int i = 0; i < count; ++i) {
        // Skipping filled places lets a later call after a failure load just what is still
        // missing.
        if (images[i])
            continue;
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, names[i], kCFStringEncodingUTF8));
        images[i] = name ? CopyImageFromBundle(name) : nullptr;
        if (!images[i])
            return kMissingFrameImageErr;
    }
    return noErr;
}

SInt32 DispatchFrameMessage(const FrameMessageTable& table, WindowRef window, SInt16 message,
                            void* param) {
    // Several cases do their work and still answer eventNotHandledErr, so that result does not
    // mean that nothing happened.
    switch (message) {
    case kWindowMsgInitialize:
        // Must come before the shown message, because tracking needs the record that is attached
        // here.
        AttachFrameWidgetState(window);
        return noErr;
    case kWindowMsgCleanUp:
        DetachFrameWidgetState(window);
        return noErr;
    case kWindowMsgDraw:
        // A parameter points to the part code of one widget to draw; without it the whole frame is
        // drawn.
        if (param)
            return table.drawPart(window, *static_cast<SInt32*>(param));
        return table.drawFrame(window);
    case kWindowMsgHitTest:
        // The point is in global coordinates; FrameHitTest converts it.
        return param ? FrameHitTest(table.answer, window, *static_cast<Point*>(param))
                     : SInt32(wNoHit);
    case kWindowMsgGetRegion: {
        auto* rec = static_cast<GetWindowRegionRec*>(param);
        // The caller supplies the region handle, which is filled in place and stays the caller's.
        if (!rec || !rec->winRgn)
            return eventNotHandledErr;
        return FrameGetRegion(table.answer, window, rec->regionCode, rec->winRgn);
    }
    case kPXWindowMsgShown:
        // A window whose record could not be made passes null here and gets no tracking.
        CreateFrameTrackingRegion(window, GetFrameWidgetState(window), table.trackingRect(window),
                                  table.trackingID);
        return eventNotHandledErr;
    case kPXWindowMsgHidden:
        ReleaseFrameTrackingRegion(GetFrameWidgetState(window));
        return eventNotHandledErr;
    case kPXWindowMsgBoundsChanged:
        // The widgets' global place depends on the window's position and size, so the region has
        // to follow each change.
        ChangeFrameTrackingRegion(GetFrameWidgetState(window), table.trackingRect(window));
        return eventNotHandledErr;
    case kPXWindowMsgMouseEntered:
    case kPXWindowMsgMouseExited:
        // Enter and exit share one path and differ in the flag recorded. The repaint waits for a
        // true answer, so foreign regions cause no drawing.
        if (NoteFrameMouseCrossing(window, static_cast<MouseTrackingRef>(param), table.trackingID,
                                   message == kPXWindowMsgMouseEntered))
            table.redrawWidgets(window);
        return eventNotHandledErr;
    case kPXWindowMsgModified:
        // The metal table has this set to false, so the modified message leaves its widgets alone.
        if (table.modifiedRedraws)
            table.redrawWidgets(window);
        return eventNotHandledErr;
    default:
        return eventNotHandledErr;
    }
}

// Must stay in FrameWidget order: FrameHitTest turns a widget's index into its part code, and
// FrameGetRegion finds the index from the region code.
const FrameWidgetCodes kFrameWidgetCodes[kFrameWidgetCount] = {
    {kFramePartClose, kFrameCloseBoxRgn},
    {kFramePartCollapse, kFrameCollapseBoxRgn},
    {kFramePartZoomOut, kFrameZoomBoxRgn}};

int FrameWidgetForPart(SInt32 part) {
    switch (part) {
    case kFramePartClose:
        return kFrameWidgetClose;
    case kFramePartCollapse:
        return kFrameWidgetCollapse;
    // Both zoom parts lead to the one zoom widget, although a hit test reports the zoom-out part.
    case kFramePartZoomIn:
    case kFramePartZoomOut:
        return kFrameWidgetZoom;
    default:
        return -1;
    }
}

SInt32 FrameHitTest(FrameRegionAnswerer answer, WindowRef window, Point global) {
    FrameRegionAnswers a;
    // When the window's facts cannot be read, the point counts as a drag.
    if (!answer(window, &a))
        return kFramePartDrag;
    Point origin = PXGetPortGlobalOrigin(GetWindowStructurePort(window));
    // The answers are in the structure port's coordinates. With the port at v 100, h 200, a click
    // at v 106, h 210 becomes 6, 10, which falls in the close widget of the style frame (4 to 12
    // both ways).
    Point local = {SInt16(global.v - origin.v), SInt16(global.h - origin.h)};
    // Content is tested first, so a widget that a theme places over the content cannot be hit
    // there.
    if (PtInRect(local, &a.content))
        return kFramePartContent;
    for (int w = 0; w < kFrameWidgetCount; w++)
        if (a.widgets[w].shown && PtInRect(local, &a.widgets[w].rect))
            return kFrameWidgetCodes[w].part;
    // What is left, the bar, title and borders alike, drags the window.
    return kFramePartDrag;
}

namespace {
// The place's region when it counts.
OSStatus PlaceRegion(WindowRef window, const FramePlace& place, RgnHandle region) {
    // A place that is not shown leaves the caller's region unchanged.
    if (!place.shown)
        return eventNotHandledErr;
    Rect global = WindowLocalToGlobalRect(window, place.rect);
    RectRgn(region, &global);
    return noErr;
}
} // namespace

OSStatus FrameGetRegion(FrameRegionAnswerer answer, WindowRef window, WindowRegionCode code,
                        RgnHandle region) {
    FrameRegionAnswers a;
    // The answerer fills the whole record before any code is looked at, so an unknown code costs
    // the same work.
    if (!region || !answer(window, &a))
        return eventNotHandledErr;
    switch (code) {
    case kWindowOpaqueRgn:
        // An empty region claims no part of the window as opaque.
        SetEmptyRgn(region);
        return noErr;
    case kWindowStructureRgn:
        // Structure and content have no shown test of their own, hence the fixed true.
        return PlaceRegion(window, {a.structure, true}, region);
    case kWindowContentRgn:
        return PlaceRegion(window, {a.content, true}, region);
    case kFrameTitleTextRgn:
        return PlaceRegion(window, a.title, region);
    default:
        for (int w = 0; w < kFrameWidgetCount; w++)
            if (kFrameWidgetCodes[w].region == code)
                return PlaceRegion(window, a.widgets[w], region);
        return eventNotHandledErr;
    }
}

Rect WindowLocalToGlobalRect(WindowRef window, const Rect& local) {
    // The reverse of the conversion in FrameHitTest: there the port's origin is subtracted, here
    // it is added.
    Point origin = PXGetPortGlobalOrigin(GetWindowStructurePort(window));
    Rect r = local;
    OffsetRect(&r, origin.h, origin.v);
    return r;
}

// ---- Geometry ----------------------------------------------------------------------

Rect GetMetalCloseRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock) {
    // The index 0, 1 or 2 in these three functions sets the place in the style row and must follow
    // the order of kWidgets.
    return WidgetRect(frame, vertical, hasDock, dock, 0, CFSTR("Close"));
}

Rect GetMetalCollapseRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock) {
    return WidgetRect(frame, vertical, hasDock, dock, 1, CFSTR("Collapse"));
}

Rect GetMetalZoomRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock) {
    return WidgetRect(frame, vertical, hasDock, dock, 2, CFSTR("Zoom"));
}

namespace {

// The start of 40 is the end of three 12-pixel widget places after the 4-pixel margin: 4 + 3 * 12.
Rect StyleTitleTextRect(const Rect& frame, Boolean vertical) {
    // Under classroom restrictions there are no widgets to leave room for.
    const SInt16 start = gPrefs.ClassroomLockInForce ? 4 : 40;
    if (vertical)
        return Rect{SInt16(frame.top + start), SInt16(frame.left + 1), SInt16(frame.bottom - 4),
                    SInt16(frame.left + 14)};
    return Rect{SInt16(frame.top + 1), SInt16(frame.left + start), SInt16(frame.top + 14),
                SInt16(frame.right - 4)};
}

Rect ThemedTitleTextRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock) {
    CFRef<CFDictionaryRef> theme = FrameTheme(hasDock, dock);
    if (!theme)
        return EmptyQDRect();
    // Across the bar both values are offsets from the same edge; along the bar they are insets
    // from opposite ends.
    ThemeEdges b = FramePartBorder(theme, dock, CFSTR("TitlebarText"));
    // With the widgets hidden, the inset of the far end replaces that of the widget end, so the
    // title is spaced evenly. On a frame 200 wide with left 40 and right 10, the title runs from
    // 40 to 190, and under the lock from 10 to 190.
    const bool classroom = gPrefs.ClassroomLockInForce;
    Rect r;
    if (vertical)
        r = Rect{SInt16(frame.top + (classroom ? b.bottom : b.top)), SInt16(frame.left + b.left),
                 SInt16(frame.bottom - b.bottom), SInt16(frame.left + b.right)};
    else
        r = Rect{SInt16(frame.top + b.top), SInt16(frame.left + (classroom ? b.right : b.left)),
                 SInt16(frame.top + b.bottom), SInt16(frame.right - b.right)};
    // A frame shorter than the two insets would give an inverted rectangle; an empty one lets the
    // shown test reject it.
    if (r.bottom < r.top || r.right < r.left)
        return EmptyQDRect();
    return r;
}

} // namespace

Rect GetMetalTitleTextRect(const Rect& frame, Boolean vertical, Boolean hasDock, DockHandle dock) {
    // Decided by Themed alone: if the theme then cannot be copied, the result is empty and does
    // not fall back to the style rectangle.
    if (Themed(hasDock, dock))
        return ThemedTitleTextRect(frame, vertical, hasDock, dock);
    return StyleTitleTextRect(frame, vertical);
}

SInt16 GetMetalTitlebarLength(WindowRef window, Boolean vertical) {
    if (!GetWindowStructurePort(window))
        return 0;
    Rect bounds;
    GetPortBounds(GetWindowStructurePort(window), &bounds);
    const SInt16 length =
        vertical ? SInt16(bounds.bottom - bounds.top) : SInt16(bounds.right - bounds.left);
    // Takes off the 4-pixel border at both ends, so a frame 100 wide has a bar length of 92. Very
    // small windows give a negative length, which fails the thresholds.
    return SInt16(length - 8);
}

Boolean MetalCloseIsShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                          DockHandle dock) {
    // A length over 8 means a frame over 16 pixels long: the widget ends at 12 and keeps the
    // 4-pixel border after it.
    return WidgetShown(window, frame, vertical, hasDock, dock,
                       GetMetalCloseRect(frame, vertical, hasDock, dock), 8);
}

Boolean MetalCollapseIsShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                             DockHandle dock) {
    // The same threshold as zoom, so in the style look the two appear and vanish together. Over 32
    // means a frame over 40, where zoom ends at 36 and leaves 4 pixels.
    return WidgetShown(window, frame, vertical, hasDock, dock,
                       GetMetalCollapseRect(frame, vertical, hasDock, dock), 32);
}

Boolean MetalZoomIsShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                         DockHandle dock) {
    return WidgetShown(window, frame, vertical, hasDock, dock,
                       GetMetalZoomRect(frame, vertical, hasDock, dock), 32);
}

Boolean MetalTitleIsShown(WindowRef window, const Rect& frame, Boolean vertical, Boolean hasDock,
                          DockHandle dock) {
    if (!TitleBarShown(hasDock, dock))
        return false;
    // A length over 44 means a frame over 52 pixels long. The title rectangle from 40 to 4 before
    // the end is then more than 8 pixels long.
    if (!Themed(hasDock, dock))
        return GetMetalTitlebarLength(window, vertical) > 44;
    Rect title = GetMetalTitleTextRect(frame, vertical, hasDock, dock);
    const SInt16 length =
        vertical ? SInt16(title.bottom - title.top) : SInt16(title.right - title.left);
    // The themed title is measured by its own rectangle, as the theme decides how much room the
    // widgets take.
    return !EmptyRect(&title) && length >= 16;
}

Rect GetMetalFrameBorders(Boolean vertical, Boolean hasDock, DockHandle dock) {
    // The result is four thicknesses, not a place. A theme that cannot be copied gives zeros,
    // which makes the content as large as the frame.
    if (Themed(hasDock, dock)) {
        CFRef<CFDictionaryRef> theme = FrameTheme(hasDock, dock);
        if (!theme)
            return EmptyQDRect();
        ThemeEdges b = FramePartBorder(theme, dock, CFSTR("Window"));
        return Rect{b.top, b.left, b.bottom, b.right};
    }
    const SInt16 bar = kStyleBorder + kStyleTitleBar;
    // The thick side is the top for a horizontal bar and the left for a vertical one: 16 there and
    // 4 on the other three sides.
    return Rect{vertical ? kStyleBorder : bar, vertical ? bar : kStyleBorder, kStyleBorder,
                kStyleBorder};
}

namespace {
// Takes the geometry function as a parameter, so the title and the widgets go through the same
// conversion. Empty rectangles are returned unshifted.
Rect GlobalWidgetRect(WindowRef window, Boolean vertical, Boolean hasDock, DockHandle dock,
                      Rect (*rect)(const Rect&, Boolean, Boolean, DockHandle)) {
    if (!GetWindowStructurePort(window))
        return EmptyQDRect();
    Rect frame;
    GetPortBounds(GetWindowStructurePort(window), &frame);
    Rect local = rect(frame, vertical, hasDock, dock);
    return EmptyRect(&local) ? local : WindowLocalToGlobalRect(window, local);
}
} // namespace

Rect GetMetalCloseGlobalRect(WindowRef window, Boolean vertical, Boolean hasDock, DockHandle dock) {
    return GlobalWidgetRect(window, vertical, hasDock, dock, GetMetalCloseRect);
}

Rect GetMetalCollapseGlobalRect(WindowRef window, Boolean vertical, Boolean hasDock,
                                DockHandle dock) {
    return GlobalWidgetRect(window, vertical, hasDock, dock, GetMetalCollapseRect);
}

Rect GetMetalZoomGlobalRect(WindowRef window, Boolean vertical, Boolean hasDock, DockHandle dock) {
    return GlobalWidgetRect(window, vertical, hasDock, dock, GetMetalZoomRect);
}

Rect GetMetalTitleTextGlobalRect(WindowRef window, Boolean vertical, Boolean hasDock,
                                 DockHandle dock) {
    return GlobalWidgetRect(window, vertical, hasDock, dock, GetMetalTitleTextRect);
}

Rect GetMetalWidgetTrackingRect(WindowRef window, Boolean vertical, Boolean hasDock,
                                DockHandle dock) {
    // Built from geometry alone, without the shown tests. For the style look on a horizontal bar
    // the area spans 4 to 36 along and 4 to 12 across, moved to global coordinates.
    const Rect rects[3] = {GetMetalCloseGlobalRect(window, vertical, hasDock, dock),
                           GetMetalCollapseGlobalRect(window, vertical, hasDock, dock),
                           GetMetalZoomGlobalRect(window, vertical, hasDock, dock)};
    return UnionOfNonEmptyRects(rects, 3);
}

// ---- Registration and the window definition ----------------------------------------

OSStatus RegisterMetalWindowClass() {
    // Makes repeated calls harmless.
    if (gThemedWindowFrameClass)
        return noErr;
    OSStatus err = LoadFrameImages(kFrameImageNames, kFrameImageCount, gFrameImages);
    if (err)
        return err;
    // Set last, so the class becomes visible only with its full set of images; after a failure a
    // later call tries again.
    gThemedWindowFrameClass = &kMetalWindowClass;
    return noErr;
}

namespace {

Rect MetalTrackingRectOf(WindowRef window) {
    FrameFacts f;
    // The empty rectangle makes the tracking functions create no region, or empty the one there
    // is.
    if (!ReadFacts(window, &f))
        return EmptyQDRect();
    return GetMetalWidgetTrackingRect(window, f.vertical, f.hasDock, f.dock);
}

void RedrawMetalWidgetsOf(WindowRef window) {
    // The last three arguments are ignored; the function reads the facts itself.
    RedrawMetalWidgets(window, false, false, nullptr);
}

// The style or themed frame: the content inside the borders, the title and
// the widgets where they are shown and, for the widgets, where the window
// has their attribute.
Boolean MetalRegionAnswers(WindowRef window, FrameRegionAnswers* a) {
    FrameFacts f;
    // On failure the answers are left unfilled, and callers must not use them.
    if (!ReadFacts(window, &f))
        return false;
    a->content = ContentRect(f);
    const Rect b = GetMetalFrameBorders(f.vertical, f.hasDock, f.dock);
    // Adding the same borders back to the content gives the frame itself; for content at top 16,
    // left 4 the structure starts at 0, 0.
    a->structure = Rect{SInt16(a->content.top - b.top), SInt16(a->content.left - b.left),
                        SInt16(a->content.bottom + b.bottom), SInt16(a->content.right + b.right)};
    a->title = {GetMetalTitleTextRect(f.frame, f.vertical, f.hasDock, f.dock),
                MetalTitleIsShown(window, f.frame, f.vertical, f.hasDock, f.dock)};
    // Relies on kWidgets and kFrameWidgetCodes having the same order, since the index is all that
    // links them.
    for (int w = 0; w < kFrameWidgetCount; w++)
        a->widgets[w] = {kWidgets[w].rect(f.frame, f.vertical, f.hasDock, f.dock),
                         WidgetCounts(f, kWidgets[w])};
    return true;
}

// The answerer serves both hit tests and regions, so the two cannot disagree about where a widget
// lies.
const FrameMessageTable kMetalMessages = {MetalWindowDrawFrame, MetalRegionAnswers,
                                          MetalTrackingRectOf,  kMetalTrackingID,
                                          RedrawMetalWidgetsOf, false,
                                          MetalWindowDrawPart};

} // namespace

SInt32 MetalWindowDefProc(SInt16, WindowRef window, SInt16 message, void* param) {
    // The first argument, the variation code of a window definition, is not used.
    return DispatchFrameMessage(kMetalMessages, window, message, param);
}

// ---- Painters ------------------------------------------------------------------------

void DrawWindowStyleBackground(CGContextRef c, CGRect rect) {
    // Paints into the context's current clip and alpha; callers set both first.
    switch (gPrefs.WindowStyle) {
    case kWindowStyleMetal:
        DrawMetalBackground(c, rect);
        break;
    case kWindowStyleTranslucentBlack:
    case kWindowStyleTranslucentWhite: {
        const CGFloat grey = gPrefs.WindowStyle == kWindowStyleTranslucentWhite ? 1 : 0;
        CGContextSaveGState(c);
        // Clearing first makes the fill replace the old pixels. Without it, repeated drawing would
        // add up and the frame would grow denser.
        CGContextClearRect(c, rect);
        // The fill's alpha multiplies with the alpha already set, so a dock at 0.5 ends at 0.33.
        CGContextSetRGBFillColor(c, grey, grey, grey, 0.66);
        CGContextFillRect(c, rect);
        CGContextRestoreGState(c);
        break;
    }
    case kWindowStyleTiger:
        DrawCachedGradient(c, rect, RGBColor{0xC500, 0xC500, 0xC500},
                           RGBColor{0xAE00, 0xAE00, 0xAE00}, RGBColor{0x9300, 0x9300, 0x9300}, 0, 0,
                           0, 0, 1, 1, 1);
        break;
    default:
        break;
    }
}

namespace {

// The drawing record and the current layer's colours for a theme part.
struct ThemeDrawing {
    DockDrawInfo info{};
    RGBColor highlight{}, main{}, shadow{};
};

ThemeDrawing PrepareThemeDrawing(DockHandle dock) {
    ThemeDrawing d;
    // The rectangles in the record are worked out from the dock's window each time. The dock must
    // not be null, because its layer is read next.
    InitFrameDrawInfo(&d.info, dock);
    RGBColor text;
    // The text colour is asked for because the call returns four colours; the title takes its own
    // from the theme.
    GetLayerColourSet(dock, (*dock)->currentLayer, &d.highlight, &d.main, &d.shadow, &text);
    return d;
}

// One layer of the theme's "Window" part over the frame, inside a
// transparency layer at the dock's alpha when translucent.
void DrawWindowPartLayer(CGContextRef c, CGRect frame, CFDictionaryRef theme, DockHandle dock,
                         const ThemeDrawing& d, Boolean active, Boolean background) {
    CFStringRef position = GetDockFramePartName(dock);
    // An opaque dock needs no layer, so the part goes straight into the context.
    if (!IsTranslucent(true, dock)) {
        DrawThemePart(c, frame, d.info, theme, CFSTR("Window"), position, active, background, false,
                      false, d.highlight, d.main, d.shadow);
        return;
    }
    // The part is drawn whole at full strength and then laid down once at the dock's alpha.
    // Setting the alpha on each piece would let overlapping pieces show through one another.
    // Without a layer nothing is drawn.
    CGRef<CGLayerRef> layer(CGLayerCreateWithContext(c, frame.size, nullptr));
    if (!layer)
        return;
    CGContextRef lc = CGLayerGetContext(layer);
    // Moves the frame's corner to the layer's origin, so the part can be drawn with the same
    // coordinates as in the direct case.
    CGContextTranslateCTM(lc, -frame.origin.x, -frame.origin.y);
    DrawThemePart(lc, frame, d.info, theme, CFSTR("Window"), position, active, background, false,
                  false, d.highlight, d.main, d.shadow);
    CGContextSaveGState(c);
    CGContextSetAlpha(c, DockTranslucencyAlpha(dock));
    CGContextDrawLayerAtPoint(c, frame.origin, layer);
    CGContextRestoreGState(c);
}

void DrawThemedWidget(CGContextRef c, const WidgetKind& kind, CGRect widget, CGRect frame,
                      Boolean active, Boolean enabled, Boolean pressed, Boolean rollover,
                      DockHandle dock, Boolean frameDrawn) {
    CFRef<CFDictionaryRef> theme = FrameTheme(true, dock);
    if (!theme)
        return;
    ThemeDrawing d = PrepareThemeDrawing(dock);
    // When one widget is repainted alone, the frame's background pass must go below it and the
    // other pass above it. The caller's clip keeps both inside the widget. During a whole-frame
    // draw DrawThemeFrame makes these passes, and repeating them would double a translucent frame.
    if (!frameDrawn) {
        CGContextClearRect(c, widget);
        DrawWindowPartLayer(c, frame, theme, dock, d, active, true);
    }
    // The part's state follows enabled, not active, so a widget without its window attribute looks
    // disabled in an active window.
    DrawThemePart(c, widget, d.info, theme, kind.themePart, GetDockFramePartName(dock), enabled,
                  true, pressed, rollover, d.highlight, d.main, d.shadow);
    if (!frameDrawn)
        DrawWindowPartLayer(c, frame, theme, dock, d, active, false);
}

void DrawStyleWidget(CGContextRef c, const WidgetKind& kind, CGRect widget, CGRect frame,
                     Boolean enabled, Boolean pressed, Boolean graphite, Boolean rollover,
                     Boolean hasDock, DockHandle dock) {
    const bool translucent = IsTranslucent(hasDock, dock);
    if (translucent) {
        // A translucent background would build up on the old pixels, so they are cleared first.
        CGContextClearRect(c, widget);
        CGContextSetAlpha(c, DockTranslucencyAlpha(dock));
    }
    // Given the whole frame and not the widget, so that a gradient lines up with the rest of the
    // bar; the clip limits what changes.
    DrawWindowStyleBackground(c, frame);
    // The inactive image stays at the dock's alpha; the others are opaque.
    if (translucent && (enabled || pressed || rollover))
        CGContextSetAlpha(c, 1);
    // Pressed wins over the rest, then enabled or rolled over. In an inactive window with the
    // mouse over the widgets, enabled is false but rollover is true, so the normal image shows.
    FrameImage image = kImageInactive;
    if (pressed)
        image = graphite ? kImageGraphitePressed : kind.pressedImage;
    else if (enabled || rollover)
        image = graphite ? kImageGraphite : kind.normal;
    DrawFrameWidgetImage(c, widget, gFrameImages[image]);
}

void DrawMetalWidget(CGContextRef c, const WidgetKind& kind, CGRect widget, CGRect frame,
                     Boolean active, Boolean enabled, Boolean pressed, Boolean graphite,
                     Boolean rollover, Boolean hasDock, DockHandle dock, Boolean frameDrawn) {
    CGContextSaveGState(c);
    // Both looks paint the full frame behind the widget and depend on this clip. The restore also
    // drops the alpha they set.
    CGContextClipToRect(c, widget);
    if (Themed(hasDock, dock))
        DrawThemedWidget(c, kind, widget, frame, active, enabled, pressed, rollover, dock,
                         frameDrawn);
    else
        DrawStyleWidget(c, kind, widget, frame, enabled, pressed, graphite, rollover, hasDock,
                        dock);
    CGContextRestoreGState(c);
}

} // namespace

void DrawMetalCloseWidget(CGContextRef c, CGRect widget, CGRect frame, Boolean active,
                          Boolean enabled, Boolean pressed, Boolean graphite, Boolean rollover,
                          Boolean hasDock, DockHandle dock, Boolean frameDrawn) {
    // The three public functions differ in the index alone: 0 close, 1 collapse, 2 zoom, the order
    // of kWidgets.
    DrawMetalWidget(c, kWidgets[0], widget, frame, active, enabled, pressed, graphite, rollover,
                    hasDock, dock, frameDrawn);
}

void DrawMetalCollapseWidget(CGContextRef c, CGRect widget, CGRect frame, Boolean active,
                             Boolean enabled, Boolean pressed, Boolean graphite, Boolean rollover,
                             Boolean hasDock, DockHandle dock, Boolean frameDrawn) {
    DrawMetalWidget(c, kWidgets[1], widget, frame, active, enabled, pressed, graphite, rollover,
                    hasDock, dock, frameDrawn);
}

void DrawMetalZoomWidget(CGContextRef c, CGRect widget, CGRect frame, Boolean active,
                         Boolean enabled, Boolean pressed, Boolean graphite, Boolean rollover,
                         Boolean hasDock, DockHandle dock, Boolean frameDrawn) {
    DrawMetalWidget(c, kWidgets[2], widget, frame, active, enabled, pressed, graphite, rollover,
                    hasDock, dock, frameDrawn);
}

namespace {

// The text box of a title shorter than its rectangle: centred on the frame
// along the bar, but within the title rectangle.
HIRect TitleTextBox(CGRect title, CGRect frame, CGFloat textLength, Boolean vertical) {
    // Text that fills or exceeds the title rectangle keeps the whole rectangle and is cut at the
    // end by the truncation setting.
    HIRect box = title;
    if (!vertical && textLength < title.size.width) {
        box.size.width = textLength;
        // For a frame 200 wide, a title rectangle starting at 40 and a text of 140, centring gives
        // 30, which would reach into the widgets, so 40 is used.
        box.origin.x =
            std::max(frame.origin.x + (frame.size.width - textLength) / 2, title.origin.x);
    } else if (vertical && textLength < title.size.height) {
        box.size.height = textLength;
        box.origin.y = frame.origin.y + (frame.size.height - textLength) / 2;
        // With y up the widgets are above, so the limit is the upper end. In a frame 200 high with
        // the title from 4 to 160, a text of 140 centres at 30 but is lowered to 20, to end at
        // 160.
        box.origin.y = std::min(box.origin.y, title.origin.y + title.size.height - textLength);
    }
    return box;
}

void DrawTitleText(CGContextRef c, CFStringRef title, const HIRect& box, HIThemeTextInfo* info,
                   Boolean vertical) {
    if (vertical)
        HIThemeDrawTextBoxRotated(title, &box, info, c, kHIThemeOrientationNormal, false);
    else
        HIThemeDrawTextBox(title, &box, info, c, kHIThemeOrientationNormal);
}

// The title in the look of the window style; Aqua draws none.
void DrawStyleTitle(CGContextRef c, CFStringRef title, const HIRect& box, HIThemeTextInfo* info,
                    Boolean active, Boolean vertical, Boolean translucent, CGFloat alpha) {
    const UInt8 style = gPrefs.WindowStyle;
    const CGFloat dockAlpha = translucent ? alpha : 1;
    if (style == kWindowStyleMetal || style == kWindowStyleTiger) {
        if (active) {
            HIRect emboss = box;
            // One pixel lower, with y up. The white copy is drawn first so that the black text
            // lies over it and leaves a light edge below.
            emboss.origin.y -= 1;
            CGContextSetAlpha(c, dockAlpha);
            CGContextSetRGBFillColor(c, 1, 1, 1, 0.75);
            DrawTitleText(c, title, emboss, info, vertical);
            // On a translucent dock the white copy takes the dock's alpha while the active text
            // itself stays opaque.
            CGContextSetAlpha(c, 1);
            CGContextSetRGBFillColor(c, 0, 0, 0, 1);
        } else {
            // Inactive text has no white copy, and its half-strength black is weakened further by
            // the dock's alpha.
            CGContextSetAlpha(c, dockAlpha);
            CGContextSetRGBFillColor(c, 0, 0, 0, 0.5);
        }
    } else if (style == kWindowStyleTranslucentBlack || style == kWindowStyleTranslucentWhite) {
        // White text on the black style, black text on the white one.
        const CGFloat grey = style == kWindowStyleTranslucentBlack ? 1 : 0;
        CGContextSetAlpha(c, dockAlpha);
        CGContextSetRGBFillColor(c, grey, grey, grey, 1);
    } else {
        return;
    }
    DrawTitleText(c, title, box, info, vertical);
    CGContextSetAlpha(c, 1);
}

} // namespace

void DrawMetalTitle(CGContextRef c, CFStringRef title, CGRect titleRect, CGRect frame,
                    Boolean active, Boolean vertical, Boolean hasDock, DockHandle dock) {
    if (!title)
        return;
    CGContextSaveGState(c);
    // Keeps the text, and the white copy drawn a pixel lower, inside the title rectangle.
    CGContextClipToRect(c, titleRect);
    HIThemeTextInfo info;
    info.state = kThemeStateActive;
    // This desktop's counterpart of the utility-window title font.
    info.fontID = kThemeSmallSystemFont;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
    info.truncationPosition = kHIThemeTextTruncationEnd;
    info.truncationMaxLines = 1;
    // Null both for the style look and for a theme that cannot be copied; Themed tells the two
    // cases apart below.
    CFRef<CFDictionaryRef> theme = FrameTheme(hasDock, dock);
    ThemeTextAttributes attributes;
    if (theme) {
        GetThemeTextAttributes(theme, CFSTR("TitlebarText"), GetDockFramePartName(dock), active,
                               true, false, false, RGBColor{0, 0, 0}, &attributes);
        info.fontID = ThemeFontID(attributes.themeFontID);
    }
    // Text is measured along the bar, so the limit is the height when the bar is vertical.
    const CGFloat length = vertical ? titleRect.size.height : titleRect.size.width;
    float textWidth = 0, textHeight = 0, baseline = 0;
    // Without measurements the box cannot be placed, so no title is drawn.
    if (HIThemeGetTextDimensions(title, float(length), &info, &textWidth, &textHeight, &baseline) ==
        noErr) {
        HIRect box = TitleTextBox(titleRect, frame, textWidth, vertical);
        // Smoothed text needs an opaque background to blend with, which a translucent frame does
        // not give.
        CGContextSetShouldSmoothFonts(c, false);
        const bool translucent = IsTranslucent(hasDock, dock);
        if (Themed(hasDock, dock)) {
            // The attributes are filled only when the theme was copied, so a themed dock without
            // one gets no title, not one in the style look.
            if (theme) {
                if (translucent)
                    CGContextSetAlpha(c, DockTranslucencyAlpha(dock));
                // The theme colour's own alpha multiplies with the dock's, so both weaken the
                // text.
                CGContextSetRGBFillColor(c, attributes.red, attributes.green, attributes.blue,
                                         attributes.alpha);
                DrawTitleText(c, title, box, &info, vertical);
                CGContextSetAlpha(c, 1);
            }
        } else {
            DrawStyleTitle(c, title, box, &info, active, vertical, translucent,
                           translucent ? DockTranslucencyAlpha(dock) : 1);
        }
    }
    CGContextRestoreGState(c);
}

namespace {
// A rectangle of the content port in the structure port's coordinates.
Rect ContentToStructure(Rect r, Point shift) {
    OffsetRect(&r, shift.h, shift.v);
    return r;
}
} // namespace

void InitFrameDrawInfo(DockDrawInfo* info, DockHandle dock) {
    *info = DockDrawInfo{};
    // Returns with the record at its defaults when the dock has no usable window, so callers get
    // empty rectangles and not old values.
    if (!dock || !*dock || !(*dock)->window)
        return;
    WindowRef window = (*dock)->window->GetMacWindow();
    if (!window || !GetWindowPort(window) || !GetWindowStructurePort(window))
        return;
    // The dock's rectangles are in its content port's coordinates; the
    // frame draws in the structure port's, where the content lies inside
    // the frame's borders.
    Rect content = EmptyQDRect(), slots = EmptyQDRect(), draw, port;
    {
        // The dock's rectangles are read with the content port current. The inner block restores
        // the old port before the structure port is set.
        FramePortScope contentScope(window, false);
        GetWindowPortBounds(window, &port);
        // A failed call may leave the rectangle partly written, so it is reset to empty.
        if (GetDockContentRect(dock, &content) != noErr)
            content = EmptyQDRect();
        if (GetDockSlotsRect(dock, &slots) != noErr)
            slots = EmptyQDRect();
        draw = GetDockWindowDrawRect(dock);
    }
    const Point c = PXGetPortGlobalOrigin(GetWindowPort(window));
    const Point s = PXGetPortGlobalOrigin(GetWindowStructurePort(window));
    // With the content port at v 116, h 204 and the structure port at v 100, h 200, the shift is
    // 16 and 4, so a content rectangle at 0, 0 lands inside the style frame's borders.
    const Point shift{SInt16(c.v - s.v), SInt16(c.h - s.h)};
    FramePortScope scope(window);
    info->windowRect = FrameCGRect(ContentToStructure(draw, shift));
    info->portRect = FrameCGRect(ContentToStructure(port, shift));
    info->contentRect = FrameCGRect(ContentToStructure(content, shift));
    info->slotsRect = FrameCGRect(ContentToStructure(slots, shift));
    info->tabStripRect = FrameCGRect(EmptyQDRect());
    info->tabsRect = FrameCGRect(EmptyQDRect());
    // A drawer counts as having no title bar even when the flag is set, the same rule as in
    // TitleBarShown.
    info->noTitleBar = !(*dock)->titlebar || (*dock)->isDrawer;
    info->graphite = IsGraphiteAppearance();
}

// ---- Drawing the frame -----------------------------------------------------------------

namespace {

// A path of the frame's rounded outline moved dy pixels (y up).
void AddOutline(CGContextRef c, CGRect frame, CGFloat dy) {
    CGRect r = frame;
    r.origin.y += dy;
    CGContextAddRoundedRectWithOptionalCornersToPath(c, r, kStyleCornerRadius, true, true, true,
                                                     true, false);
    CGContextClosePath(c);
}

// The one-pixel band between the outline moved by from and by to pixels.
void FillEdgeBand(CGContextRef c, CGRect frame, CGFloat from, CGFloat to, CGFloat grey,
                  CGFloat alpha) {
    // Under the even-odd rule the overlap of the two outlines is left out. For a frame 20 high,
    // offsets 0 and 1 leave y 0 to 1 at the bottom and 20 to 21 above the top; the second lies
    // outside the frame and is removed by the caller's clip.
    CGContextBeginPath(c);
    AddOutline(c, frame, from);
    AddOutline(c, frame, to);
    CGContextSetRGBFillColor(c, grey, grey, grey, alpha);
    CGContextEOFillPath(c);
}

void DrawStyleEdges(CGContextRef c, CGRect frame) {
    if (gPrefs.WindowStyle == kWindowStyleMetal) {
        // Upward offsets mark the bottom edge in black and downward ones the top edge in white,
        // the outer band being the stronger of each pair.
        FillEdgeBand(c, frame, 0, 1, 0, 0.5); // bottom (y up)
        FillEdgeBand(c, frame, 1, 2, 0, 0.25);
        FillEdgeBand(c, frame, 0, -1, 1, 0.75); // top
        FillEdgeBand(c, frame, -1, -2, 1, 0.5);
    } else if (gPrefs.WindowStyle == kWindowStyleTiger) {
        FillEdgeBand(c, frame, 0, -1, 1, 0.75);
    }
}

void ClipToRing(CGContextRef c, CGRect outer, CGRect inner) {
    // The inner rectangle is covered twice and so drops out under the even-odd rule, which
    // protects the content from the clear and the fills. The inner rectangle must lie within the
    // outer one.
    CGContextBeginPath(c);
    CGContextAddRect(c, outer);
    CGContextAddRect(c, inner);
    CGContextEOClip(c);
}

FrameWidgetState NoRecord() {
    return FrameWidgetState{};
}

// The widgets in their looks: pressed from the record when asked, rolled
// over while the mouse is over them (no record: never).
void PaintWidgets(CGContextRef c, const FrameFacts& f, Boolean active, Boolean useRecordPressed,
                  Boolean frameDrawn, bool markDirty) {
    const FrameWidgetState* state = GetFrameWidgetState(f.window);
    // Stands in for a missing record, so the frame can be drawn with nothing pressed and no
    // rollover.
    const FrameWidgetState none = NoRecord();
    if (!state)
        state = &none;
    const CGRect frameCG = FrameCGRect(f.frame);
    for (const WidgetKind& w : kWidgets) {
        if (!w.shown(f.window, f.frame, f.vertical, f.hasDock, f.dock))
            continue;
        // A shown widget without its attribute is still drawn, but disabled, unpressed and without
        // rollover.
        const bool has = (f.attributes & w.attribute) != 0;
        const Rect r = w.rect(f.frame, f.vertical, f.hasDock, f.dock);
        // Whole-frame draws pass false and show the widgets unpressed; RedrawMetalWidgets passes
        // true and keeps a pressed one down.
        const Boolean pressed = useRecordPressed && has && state->*w.pressed;
        DrawMetalWidget(c, w, FrameCGRect(r), frameCG, active, active && has, pressed,
                        IsGraphiteAppearance(), has && state->mouseInWidgets, f.hasDock, f.dock,
                        frameDrawn);
        // Needed when the widgets are painted alone; a whole-frame draw marks the entire ring
        // instead.
        if (markDirty)
            QDAddRectToDirtyRegion(GetWindowStructurePort(f.window), &r);
    }
}

void PaintTitle(CGContextRef c, const FrameFacts& f, Boolean active) {
    if (!MetalTitleIsShown(f.window, f.frame, f.vertical, f.hasDock, f.dock))
        return;
    CFStringRef raw = nullptr;
    if (CopyWindowTitleAsCFString(f.window, &raw) != noErr)
        return;
    // Takes over the copied string, so the returns below do not leak it.
    CFRef<CFStringRef> title(raw);
    if (!title || CFStringGetLength(title) == 0)
        return;
    DrawMetalTitle(c, title,
                   FrameCGRect(GetMetalTitleTextRect(f.frame, f.vertical, f.hasDock, f.dock)),
                   FrameCGRect(f.frame), active, f.vertical, f.hasDock, f.dock);
}

void MarkRingDirty(CGrafPtr port, const Rect& frame, const Rect& content) {
    RgnHandle ring = NewRgn(), inner = NewRgn();
    RectRgn(ring, &frame);
    RectRgn(inner, &content);
    // Leaves the content out, since nothing was drawn there.
    DiffRgn(ring, inner, ring);
    QDAddRegionToDirtyRegion(port, ring);
    DisposeRgn(inner);
    DisposeRgn(ring);
}

void DrawStyleFrame(CGContextRef c, const FrameFacts& f, Boolean active) {
    const Rect content = ContentRect(f);
    const CGRect frameCG = FrameCGRect(f.frame);
    CGContextSaveGState(c);
    // The order matters: the ring is cleared before the clip is narrowed to the rounded shape, so
    // the corners outside the rounding end up transparent and not filled with old pixels.
    ClipToRing(c, frameCG, FrameCGRect(content));
    CGContextClearRect(c, frameCG);
    BuildRoundedRectPath(c, frameCG, kStyleCornerRadius);
    CGContextClip(c);
    const bool translucent = IsTranslucent(f.hasDock, f.dock);
    if (translucent)
        CGContextSetAlpha(c, DockTranslucencyAlpha(f.dock));
    DrawWindowStyleBackground(c, frameCG);
    // Relies on the rounded clip still being in force to cut off the halves of the bands that fall
    // outside the frame.
    DrawStyleEdges(c, frameCG);
    CGContextSetAlpha(c, 1);
    // Drops the ring and rounded clips and the alpha before the widgets and title, which set their
    // own.
    CGContextRestoreGState(c);
    PaintWidgets(c, f, active, false, false, false);
    PaintTitle(c, f, active);
    MarkRingDirty(GetWindowStructurePort(f.window), f.frame, content);
}

void DrawThemeFrame(CGContextRef c, const FrameFacts& f, Boolean active) {
    CFRef<CFDictionaryRef> theme = FrameTheme(f.hasDock, f.dock);
    // Leaves the pixels as they were, because the clear comes later.
    if (!theme)
        return;
    const Rect content = ContentRect(f);
    const CGRect frameCG = FrameCGRect(f.frame);
    // Stays in force for the passes below; DrawMetalFrame's restore removes it.
    ClipToRing(c, frameCG, FrameCGRect(content));
    CGContextClearRect(c, frameCG);
    ThemeDrawing d = PrepareThemeDrawing(f.dock);
    // The background pass, then widgets and title, then the second pass on top, so the theme can
    // lay artwork over them. The true in PaintWidgets tells the widgets that these passes are made
    // here.
    DrawWindowPartLayer(c, frameCG, theme, f.dock, d, active, true);
    PaintWidgets(c, f, active, false, true, false);
    PaintTitle(c, f, active);
    DrawWindowPartLayer(c, frameCG, theme, f.dock, d, active, false);
    MarkRingDirty(GetWindowStructurePort(f.window), f.frame, content);
}

} // namespace

void DrawMetalFrame(CGContextRef c, WindowRef window) {
    FrameFacts f;
    // A null context arrives here when the port's context could not be opened, and is dropped
    // without drawing.
    if (!c || !ReadFacts(window, &f))
        return;
    const Boolean active = IsActive(f);
    FramePortScope scope(window);
    CGContextSaveGState(c);
    if (Themed(f.hasDock, f.dock))
        DrawThemeFrame(c, f, active);
    else
        DrawStyleFrame(c, f, active);
    CGContextRestoreGState(c);
}

OSStatus MetalWindowDrawFrame(WindowRef window) {
    // Declared first, so it ends after the drawing has finished and restored its state.
    FramePortContext context(GetWindowStructurePort(window));
    DrawMetalFrame(context.get(), window);
    return noErr;
}

OSStatus MetalWindowDrawPart(WindowRef window, SInt32 part) {
    FrameFacts f;
    const WidgetKind* kind = WidgetForPart(part);
    // Parts without a widget, windows without a record and hidden widgets are refused before
    // anything changes.
    if (!ReadFacts(window, &f) || !kind)
        return eventNotHandledErr;
    FrameWidgetState* state = GetFrameWidgetState(window);
    if (!state || !kind->shown(window, f.frame, f.vertical, f.hasDock, f.dock))
        return eventNotHandledErr;
    const Boolean active = IsActive(f);
    FramePortScope scope(window);
    FramePortContext context(scope.port());
    if (!context.get())
        return eventNotHandledErr;
    // A toggle: one call draws the widget pressed, the next draws it released. It comes after the
    // checks, so a call that cannot draw leaves the flag as it was and the pairs stay in step.
    state->*kind->pressed = !(state->*kind->pressed);
    const bool has = (f.attributes & kind->attribute) != 0;
    const Rect r = kind->rect(f.frame, f.vertical, f.hasDock, f.dock);
    // Reads the flag just flipped. The final false has a themed widget repaint the frame below and
    // above itself.
    DrawMetalWidget(context.get(), *kind, FrameCGRect(r), FrameCGRect(f.frame), active,
                    active && has, has && state->*kind->pressed, IsGraphiteAppearance(),
                    has && state->mouseInWidgets, f.hasDock, f.dock, false);
    QDAddRectToDirtyRegion(scope.port(), &r);
    return eventNotHandledErr;
}

void RedrawMetalWidgets(WindowRef window, Boolean, Boolean, DockHandle) {
    FrameFacts f;
    // Needs the record, since the pressed and rollover looks it is called to refresh are kept
    // there.
    if (!ReadFacts(window, &f) || !GetFrameWidgetState(window))
        return;
    const Boolean active = IsActive(f);
    FramePortScope scope(window);
    FramePortContext context(scope.port());
    // Repaints the widgets with their recorded pressed flags, lets them restore their own
    // background, and marks them dirty.
    if (context.get())
        PaintWidgets(context.get(), f, active, true, false, true);
}
