// The feedback when an item opens or goes: a copy of its icon grows to a
// 256 x 256 square around the item while fading out (0.2 s), and a puff of
// smoke plays over a removed item (five frames in 0.25 s). Each kind keeps
// its own list of windows, its running count and its own event-loop timer,
// which exists only while one of its animations runs. The windows take no
// clicks, never take the focus and delete themselves when done.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/icons/Icons.h"
#include "windows/PelorixCustomWindow.h"

#include <vector>

// The window layouts the two animation windows are made from.
constexpr ResIDT kLaunchAnimationLayoutID = 160;
constexpr ResIDT kDeleteAnimationLayoutID = 155;

class TLaunchAnimationWindow : public TPelorixCustomWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("LAni");
    explicit TLaunchAnimationWindow(LStream* stream);
    ~TLaunchAnimationWindow() override;

    // Shows the whole window stretched onto the global rectangle. This
    // desktop has no window transforms: the window takes the rectangle's
    // place and size and its icon is drawn to fill it, which looks the same.
    void SetDisplayRect(const Rect& global);
    // Takes a share of the launch timer; the first tick shows the window.
    void Start();
    void DrawSelf() override;

    static const std::vector<TLaunchAnimationWindow*>& GetWindowList();
    static SInt32 GetRunningCount();
    static bool IsTimerInstalled();
    static void LaunchAnimationTick(EventLoopTimerRef timer, void* userData);

    Rect startRect = {0, 0, 0, 0}, endRect = {0, 0, 0, 0};
    IconRef icon = nullptr;
    CFRef<CGImageRef> image;

private:
    void Step(double t, std::vector<TLaunchAnimationWindow*>& finished);
    double mStartTime = 0, mEndTime = 0;
    const double mDuration = 0.2;
    bool mStarted = false, mRunning = false;
};

class TDeleteAnimationWindow : public TPelorixCustomWindow {
public:
    static constexpr ClassIDT class_ID = FourCC("DAni");
    explicit TDeleteAnimationWindow(LStream* stream);
    ~TDeleteAnimationWindow() override;

    void Start();
    void DrawSelf() override;
    SInt32 GetFrame() const { return mFrame; }

    static const std::vector<TDeleteAnimationWindow*>& GetWindowList();
    static SInt32 GetRunningCount();
    static bool IsTimerInstalled();
    static void DeleteAnimationTick(EventLoopTimerRef timer, void* userData);

private:
    void Step(double t, std::vector<TDeleteAnimationWindow*>& finished);
    double mStartTime = 0, mEndTime = 0;
    const double mDuration = 0.25;
    SInt32 mFrame = 0;
    bool mStarted = false, mRunning = false;
};

// The launch animation over an item's rectangle (global coordinates, not
// empty) from its icon or from an image; nothing when no window can be made.
void ShowLaunchAnimationForIcon(const Rect& item, IconRef icon);
void ShowLaunchAnimationForImage(const Rect& item, CGImageRef image);
// The smoke over a removed item's rectangle (global coordinates, not empty).
void ShowDeleteAnimation(const Rect& item);
