// The status message: a short white text in a dark rounded bubble, for the
// grid size while a dock is resized by dragging its edge and the hints while
// a dock window is dragged. It ignores clicks, has no shadow, and fades in
// and out. One shared window is made on request; its users fade it out with
// deletion, and the next use makes a new one.
#pragma once

#include "platform/cf/CFRef.h"
#include "windows/WindowFader.h"

constexpr ResIDT kStatusMessageWindowLayoutID = 164;

class TStatusMessageWindow : public TCustomWindowFader {
public:
    static constexpr ClassIDT class_ID = FourCC("Stat");
    explicit TStatusMessageWindow(LStream* stream);
    ~TStatusMessageWindow() override;
    void FadeFinished() override {}
    void MoveFinished() override {}
    void TransitionFinished() override {}
    void DrawSelf() override;

    // Replaces the message (null: none) and sizes the window to the text
    // (its measure truncated, plus 16 across and 12 down), drawing it at
    // once.
    void SetMessage(CFStringRef text);
    CFStringRef GetMessage() const { return mMessage.get(); }
    // Centres the window on the window's port bounds (global), or on the
    // main screen without one.
    void CentreOnWindow(WindowRef window);
    // Puts the window at the alert position of the window's screen, or of
    // the main screen without one.
    void PlaceAtAlertPosition(WindowRef window);

private:
    CFRef<CFStringRef> mMessage;
};

// The size of the bubble for a text measured width x height: the measure
// truncated to whole pixels, plus the margins.
Point StatusMessageSizeForText(float width, float height);
// The shared window; made when create is set and none exists (throws 'nilP'
// when it cannot be), otherwise null when there is none.
TStatusMessageWindow* GetStatusMessageWindow(Boolean create);
