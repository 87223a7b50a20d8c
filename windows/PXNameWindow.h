// The hover name label: a small borderless window beside a dock item that
// shows the item's name. It takes no clicks, never takes the focus and stays
// out of the task bar and the window switcher. Two such windows exist at
// most, each made on first use: one for docks whose windows float (utility
// class), one just above normal windows for the other docks (help class).
//
// The preference "UseAquaTooltips" chooses the look: a dark lozenge, mostly
// opaque, with white text and a small pointer toward the item (on), or a
// pale yellow rectangle with black text in the dock's tab font (off).
#pragma once

#include "platform/cf/CFRef.h"
#include "windows/WindowFader.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The window layout both name windows are made from.
constexpr ResIDT kNameWindowLayoutID = 133;

// Where the label sits relative to its item.
enum : UInt8 {
    kNameLabelAbove = 0,
    kNameLabelBelow = 1,
    kNameLabelRight = 2,
    kNameLabelLeft = 3,
};

// The pointer of the lozenge look, in pixels.
constexpr SInt16 kNameLabelPointerLength = 6;
constexpr SInt16 kNameLabelPointerWidth = 12;

// The size a label takes for a measured text, and whether it has a pointer.
struct NameLabelSize {
    SInt16 width, height;
    Boolean pointerShown;
    SInt16 pointerLength;
};

// The window's size for a text of textWidth x textHeight (already scaled)
// in the lozenge or the yellow look, beside the item on side.
NameLabelSize CalcNameLabelSize(Boolean lozenge, SInt32 textWidth, SInt32 textHeight, UInt8 side);
// The label's rectangle of size beside target (against the dock frame when
// besideFrame), before it is kept on screen; empty for an unknown side.
Rect CalcNameLabelRect(const Rect& target, const Rect& dockFrame, UInt8 side, Boolean besideFrame,
                       SInt16 width, SInt16 height);
// How far the lozenge's pointer moves off the window's centre toward the
// target's centre: the window's centre x minus the target's, limited so that
// the pointer never leaves the straight part of the lozenge.
SInt32 CalcNameLabelPointerOffset(const Rect& windowBounds, const Rect& target);

// What one drawing of a label needs.
struct NameLabelLook {
    CFStringRef text;     // may be null
    DockHandle dock;      // whose tab font the yellow look uses
    Boolean lozenge;      // the look
    Boolean pointerShown; // lozenge only
    UInt8 side;           // of the label relative to its item
    SInt16 pointerLength; // when the pointer is shown
    SInt32 pointerOffset; // CalcNameLabelPointerOffset
};
// Draws the label into context, filling the port rectangle portRect (Core
// Graphics space); the context is left as it was.
void DrawNameLabel(CGContextRef context, CGRect portRect, const NameLabelLook& look);

class TNameWindow : public TCustomWindowFader {
public:
    static constexpr ClassIDT class_ID = FourCC("Name");

    explicit TNameWindow(LStream* stream);
    // Forgets the shared pointer that names this window.
    ~TNameWindow() override;

    // Stores the text (null: none) and the dock, and forgets the placement.
    void SetText(DockHandle dock, CFStringRef text);
    // Sizes the window for its text in the current look and places it on
    // side of target (global), against dockFrame when besideFrame, kept on
    // the screen that holds most of target; moves there animated or at once.
    void PlaceBeside(const Rect& target, const Rect& dockFrame, UInt8 side, Boolean besideFrame,
                     Boolean animate);
    // Draws the label into the window's surface.
    void DrawContent();
    // The new bounds, with the label drawn afresh for the new size.
    void SetBounds(const Rect& bounds);

    void DrawSelf() override { DrawContent(); }
    void FadeFinished() override {}
    void MoveFinished() override {}
    void TransitionFinished() override {}

    CFStringRef GetText() const { return mText.get(); }
    UInt8 GetSide() const { return mSide; }
    Boolean IsPointerShown() const { return mPointerShown; }
    const Rect& GetTarget() const { return mTarget; }

private:
    void DrawLabel(CGContextRef c, CGRect whole);
    CFRef<CFStringRef> mText;
    DockHandle mDock = nullptr;
    Rect mTarget = {0, 0, 0, 0};
    Rect mDockFrame = {0, 0, 0, 0};
    Boolean mPointerShown = false;
    UInt8 mSide = 0;
    SInt16 mPointerLength = 0;
};

// The two name windows, made on first use; each throws when its window
// cannot be made.
TNameWindow* GetFloatingNameWindow();
TNameWindow* GetStandardNameWindow();
// Whether window is the platform window of one of the two name windows.
Boolean IsNameWindow(WindowRef window);
// Hides the name windows that exist and are shown at once, without a fade
// (a fading label would be drawn over what opens in its place).
void HideNameWindowsNow();
// Deletes both name windows when they exist; the next use makes them anew
// (with the attributes of the look chosen then).
void DeleteNameWindows();

// The window definition of both name windows: a plain frameless rectangle
// that is all content, opaque only in the yellow look.
SInt32 NameWindowDefProc(SInt16 variation, WindowRef window, SInt16 message, void* parameter);
