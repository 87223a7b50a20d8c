// The desktop trash: a background program the dock starts that shows the
// trash in a small undecorated window on the desktop layer, with its name and
// the number of items, opens the trash, asks the dock to empty it, and moves
// files dropped on it to the trash. Its settings come from the dock.
#pragma once

#include "foundation/PXTrashMenus.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"
#include "platform/dragdrop/DropTargets.h"
#include "platform/icons/Icons.h"
#include "platform/menus/Menus.h"

#include <vector>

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

// Where the contextual menu opens on the window's screen: under the window
// and from its left edge, but right-aligned with the window when the window's
// left edge lies at or past the screen's middle, and above it when its top
// does.
struct TrashMenuSides {
    bool rightAligned, above;
};
TrashMenuSides TrashContextualMenuSides(const Rect& window, const Rect& screen);
// The rectangle (global) of a menu of that size opened beside the window on
// the screen holding most of it, by those sides, then moved up where needed
// to end 10 pixels above the bottom of the screen's area left free by the
// desktop's panels.
Rect TrashContextualMenuRect(const Rect& window, SInt16 menuWidth, SInt16 menuHeight);

// What the contextual menu shows.
struct TrashMenuState {
    Boolean full;
    UInt32 count;            // for the count line
    Boolean warning;         // 'pSTW'
    Boolean classroom;       // 'pCRM'
    Boolean separateVolumes; // 'pDTM'
};
using VolumeTrash = ::VolumeTrashEntry;
// The per-volume submenu: each volume as "name (count items)", highest
// volume number first, its number in the item property ('Dock', 'shor'),
// with the volume's icon when drawIcons ('pDIM') and it has one.
MenuRef SetupEmptyDiskTrashMenu(const std::vector<VolumeTrash>& volumes, Boolean drawIcons);
// The contextual menu; the submenu (may be null) is shown only with
// separateVolumes and more than one entry. The caller disposes of both.
MenuRef BuildTrashMenu(const TrashMenuState& state, MenuRef volumeMenu);
// A drag the trash ejects rather than trashes: every item a volume's root
// (never a drag without items: text or an address).
Boolean IsDragEjectable(const PXDropData& data);
// The answer for the drag over the window, found once for each drag: the
// pointer's motion over the window asks again and again, and the dragged
// items' volumes do not change under a drag. A drag leaving the window
// resets the check; null (the drag not read yet) is not ejectable.
struct DragEjectCheck {
    const PXDropData* judged = nullptr;
    Boolean ejectable = false;
};
Boolean JudgeDragEjectable(DragEjectCheck* check, const PXDropData* preview);

// The dock's events: 'Init', 'Pref', 'Tras', 'RepT', 'SavP', 'aevt'/'quit'.
OSErr AppAppleEventHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
// The program's start: procNotFound when no dock of its bundle runs.
OSStatus Initialize();
int Main();

} // namespace trash
