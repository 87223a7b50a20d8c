// Screens as graphics devices: the list of active screens (one per monitor,
// the main one first), each with its rectangle in global coordinates, the
// main screen, the work area clear of the desktop's panels, and the height of
// the strip at the top of the main screen that stands for the menu bar.
//
// Global coordinates have their origin at the top left of the main screen.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/QuickDraw.h"

#include <vector>

struct GDevice {
    Rect gdRect;    // the screen in global coordinates
    Rect workArea;  // the part not covered by panels and docks of the desktop
    UInt32 flags;   // device attributes (bits of the attribute numbers below)
    GDevice** next; // the next screen in the list
};
typedef GDevice* GDPtr;
typedef GDPtr* GDHandle;

enum : SInt16 {
    screenDevice = 13,
    mainScreen = 11,
    screenActive = 15,
};

// The first screen of the list (the main screen); null when there is none.
GDHandle GetDeviceList();
GDHandle GetNextDevice(GDHandle device);
GDHandle GetMainDevice();
Boolean TestDeviceAttribute(GDHandle device, SInt16 attribute);
// The main screen's rectangle (the old screenBits.bounds); an 800 x 600 screen
// at the origin when no display is open, so geometry always has a frame.
Rect* GetQDGlobalsScreenBitsBounds(Rect* bounds);
// The height of the panel strip across the top of the main screen, where the
// menu bar was; 0 when no panel sits there.
SInt16 GetMBarHeight();
// The screen's work area: the rectangle windows may use.
OSStatus GetAvailableWindowPositioningBounds(GDHandle device, Rect* bounds);

// X draws each window as it changes and offers no global freeze of screen
// updates; these count nesting only, so callers' pairs stay balanced.
void DisableScreenUpdates();
void EnableScreenUpdates();
SInt32 PXScreenUpdatesDisabledCount();

// The current graphics world and its device. Devices carry no drawing state
// on this system, so the device is remembered and the port becomes current.
void GetGWorld(CGrafPtr* port, GDHandle* device);
void SetGWorld(CGrafPtr port, GDHandle device);

// Re-reads the monitors (after a screen change); true when they differ from
// what was read before.
bool PXRefreshScreens();

// Tests: replaces the monitors by a made-up layout (screen rectangle and work
// area each, the main screen first); an empty list goes back to the display.
struct PXScreenLayout {
    Rect bounds;
    Rect workArea;
};
void PXSetScreensForTesting(const std::vector<PXScreenLayout>& screens);
