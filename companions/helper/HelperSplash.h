// The helper's start-up splash: a translucent panel centred on the main
// screen with an animation above the product's logo, both reflected, and the
// version, shown while the dock starts and removed after a short animation.
// The dock never waits for it.
#pragma once

#include "platform/cf/CF.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Windows.h"

namespace helper {

constexpr short kSplashWidth = 320;
constexpr short kSplashHeight = 424;
constexpr int kSplashFrames = 7;
// The animation's step and how long it runs.
constexpr double kSplashStepSeconds = 0.1;
constexpr double kSplashSeconds = 1.25;

// Shows the panel with the version text (null for none), images from the
// dock's bundle; answers whether the animation started now (a second call
// while it runs shows the panel again without starting the time anew).
bool HandleShowSplash(CFStringRef version, double now);
// Removes the panel and lets go of its images and text.
void HandleHideSplash();
bool SplashAnimating();
// One step of the animation at now: the next frame while the time runs;
// false once it is over (the caller then hides the panel).
bool DoAnimation(double now);
// The frame shown (0 to 6), and the panel's window (null while none shows).
int SplashFrame();
WindowRef SplashWindow();

// The panel's parts in Core Graphics coordinates of the window (y up) for a
// logo of the size given.
struct SplashLayout {
    CGRect frame, frameMirror, logo, logoMirror, version, processor;
};
SplashLayout ComputeSplashLayout(CGRect window, CGFloat logoWidth, CGFloat logoHeight);

} // namespace helper
