// Switching a dock's shown layer with its layer transition: a picture of the
// dock before and after the switch, animated by the window's transition
// engine with the dock's effect, speed, direction and quality.
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Makes layer the dock's current layer through its transition: over the
// whole window when the theme asks for it or the dock is a minimised tile,
// else over the slot area (the layer tabs are drawn at once). The
// direction is forwards to a higher layer unless the dock fixes it. A dock
// without a window, or one whose pictures cannot be made, switches at once
// with a plain redraw. paramErr for a null dock.
OSStatus SwitchLayerWithTransition(DockHandle dock, SInt16 layer);

// The interpolation quality the transition runs at for the dock's quality
// setting: 1 (none) for good, 2 (low) for better, 3 (high) for best.
UInt32 TransitionInterpolationQuality(UInt8 qualitySetting);
