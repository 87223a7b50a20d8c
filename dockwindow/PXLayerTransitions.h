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

// Shows the dock's transition from the shown layer to itself, so that a
// change of the transition's settings can be seen on a dock with one layer:
// over the slots and name bar, or the whole window as for a switch. Nothing
// for a dock without a window or a transition, or when no picture can be
// made. paramErr for a null dock.
OSStatus ShowTransitionOfShownLayer(DockHandle dock);

// The interpolation quality the transition runs at for the dock's quality
// setting: 1 (none) for good, 2 (low) for better, 3 (high) for best.
UInt32 TransitionInterpolationQuality(UInt8 qualitySetting);
