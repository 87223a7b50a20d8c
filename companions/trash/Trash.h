// The desktop trash: a background program the dock starts that shows the
// trash in a small undecorated window on the desktop layer, with its name and
// the number of items, opens the trash, asks the dock to empty it, and moves
// files dropped on it to the trash. Its settings come from the dock.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"

namespace trash {

// The window's size for an icon size ('pTRS': 48 for 0, at least 16), with
// the name's label (height, width) placed by 'pTNP' (0 bottom, 1 right,
// 2 top, 3 left) or hidden.
struct TrashLayout {
    SInt16 iconSize, margin, base;
    SInt16 height, width;
};
TrashLayout ComputeTrashLayout(UInt8 iconSizeSetting, Boolean showName, UInt8 namePosition,
                               SInt16 nameHeight, SInt16 nameWidth);

// The window's top-left corner for offset type 1 to 4 (corner of the
// screen; the offset's horizontal part locates the window's centre) on a
// screen rectangle.
Point CornerPlacement(UInt8 offsetType, Point offset, const Rect& screen, SInt16 height,
                      SInt16 width);
// The offset type and offset that keep a window at the same distance from
// the nearest corner of the screen (ties go to the right and bottom edges).
void SavedPlacement(const Rect& window, const Rect& screen, UInt8* offsetType, Point* offset);

// The dock's events: 'Init', 'Pref', 'Tras', 'RepT', 'SavP', 'aevt'/'quit'.
OSErr AppAppleEventHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
// The program's start: procNotFound when no dock of its bundle runs.
OSStatus Initialize();
int Main();

} // namespace trash
