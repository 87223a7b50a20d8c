// A view written as a class: one handler on the view's control event target
// turns each control, command and text event into a call of a virtual
// operation, with the event's parameters unpacked and the results packed
// back. The defaults answer as a view that does nothing would.
#pragma once

#include "windows/TObject.h"

// The signature and kind a view answers for the data tag 'kind'.
struct ControlKind {
    OSType signature;
    OSType kind;
};

class TView : public TObject {
public:
    // Changes after which the view is marked as needing display.
    enum : UInt32 {
        kAutoInvalidateOnActivate = 1,
        kAutoInvalidateOnHilite = 2,
        kAutoInvalidateOnEnable = 4,
        kAutoInvalidateOnValueChange = 8,
        kAutoInvalidateOnTitleChange = 0x10,
    };
    // The interfaces ActivateInterface adds the events of.
    enum : UInt32 { kDragAndDropInterface = 1, kKeyboardFocusInterface = 2 };
    // The feature bits answered by default: data access and part regions.
    static constexpr UInt32 kDefaultBehaviors = 0x20040;

    ~TView() override;
    void PrintDebugInfo() override;

    virtual OSStatus GetKind(ControlKind* outKind) = 0;
    virtual UInt32 GetBehaviors();
    virtual void ActivateStateChanged() {}
    virtual void BoundsChanged(UInt32 attributes, const HIRect& previous, const HIRect& current);
    virtual void EnabledStateChanged() {}
    virtual void HiliteChanged(ControlPartCode previous, ControlPartCode current);
    virtual void OwningWindowChanged(WindowRef previous, WindowRef current);
    virtual void VisibilityChanged() {}
    virtual void TitleChanged() {}
    virtual void ValueChanged() {}
    virtual OSStatus Hit(ControlPartCode part, UInt32 modifiers);
    virtual void Draw(RgnHandle region, CGContextRef context);
    virtual OSStatus GetData(OSType tag, ControlPartCode part, Size size, Size* outSize,
                             void* data);
    virtual OSStatus GetRegion(ControlPartCode part, RgnHandle region);
    virtual ControlPartCode HitTest(const HIPoint& where);
    virtual OSStatus SetData(OSType tag, ControlPartCode part, Size size, const void* data);
    virtual OSStatus SetFocusPart(ControlPartCode desired, Boolean focusEverything,
                                  ControlPartCode* outActual);
    virtual OSStatus TextInput(TCarbonEvent& event);
    virtual OSStatus Track(TCarbonEvent& event, ControlPartCode* outPart);
    virtual OSStatus GetSizeConstraints(HISize* outMin, HISize* outMax);
    virtual OSStatus GetOptimalSize(HISize* outSize, float* outBaseline);
    virtual Boolean DragEnter(DragRef drag);
    virtual void DragWithin(DragRef drag);
    virtual void DragLeave(DragRef drag);
    virtual OSStatus DragReceive(DragRef drag);
    virtual OSStatus HandleCommandEvent(const HICommand& command);
    virtual OSStatus UpdateCommandStatus(const HICommand& command);
    // Adds the events of an interface to the view's handler.
    virtual OSStatus ActivateInterface(UInt32 interface);

    // flags = (flags | set) & ~clear.
    void ChangeAutoInvalidateFlags(UInt32 set, UInt32 clear);
    UInt32 GetAutoInvalidateFlags() const { return mAutoInvalidateFlags; }

    HIViewRef GetViewRef() const { return GetObjectRef(); }
    HIRect Frame() const;
    HIRect Bounds() const;
    void Invalidate();
    Boolean IsVisible() const;
    // top = min y, left = min x, bottom = max y, right = max x, truncated to
    // 16 bits.
    static Rect ToQDRect(const HIRect& rect);
    // The size of the best control rectangle and its baseline offset.
    OSStatus GetOptimalSizeFromBestRect(HISize* outSize, float* outBaseline);

protected:
    explicit TView(HIViewRef view);

private:
    static OSStatus ViewEventHandler(ApplicationEventCallRef next, ApplicationEventRef event,
                                     void* userData);
    OSStatus HandleControlEvent(TCarbonEvent& event);
    OSStatus HandleDragEvent(TCarbonEvent& event);
    OSStatus HandleStateEvent(TCarbonEvent& event);
    OSStatus HandleDataEvent(TCarbonEvent& event);
    OSStatus HandleCommand(TCarbonEvent& event);
    OSStatus HandleFocusEvent(TCarbonEvent& event);
    OSStatus HandleOptimalBounds(TCarbonEvent& event);
    void InvalidateOn(UInt32 flag);

    ApplicationEventHandlerRef mHandler = nullptr;
    UInt32 mAutoInvalidateFlags = 0;
};
