// The marquee window: the rubber band of a slot selection, a see-through
// grey rectangle with a thin white frame drawn over the docks while the
// mouse drags. It takes no clicks and has no shadow. One shared window is
// made on first use and deleted when its marquee ends.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

class TMarqueeWindow {
public:
    TMarqueeWindow();
    ~TMarqueeWindow();
    TMarqueeWindow(const TMarqueeWindow&) = delete;
    TMarqueeWindow& operator=(const TMarqueeWindow&) = delete;

    // Stores the marquee rectangle (global) and gives the window the bounds
    // (global), drawing it at once.
    void SetMarqueeBounds(const Rect& marquee, const Rect& windowBounds);
    void Show();
    void Hide();
    WindowRef GetMacWindow() const { return mWindow; }
    const Rect& GetMarqueeRect() const { return mMarquee; }

private:
    void DrawContent();

    WindowRef mWindow = nullptr;
    Rect mMarquee = {0, 0, 0, 0};
};

// The shared marquee window, made on first use; null when it cannot be made.
TMarqueeWindow* GetMarqueeWindow();
// A marquee window of the caller's own.
TMarqueeWindow* MakeMarqueeWindow();
// Deletes the shared window (the next marquee makes a new one).
void DeleteMarqueeWindow();
