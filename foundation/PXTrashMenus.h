// The trash as menus show it: the count line "(1,234 items)", and the
// submenu that empties one disk's trash, each disk whose trash holds items
// as "name (count items)" with the disk's number in the item property
// ('Dock', 'shor').
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/icons/Icons.h"
#include "platform/menus/Menus.h"

#include <vector>

// The menu id of the submenu of each disk's trash.
constexpr MenuID kVolumeTrashMenuID = 154;
constexpr PropertyCreator kVolumeTrashCreator = FourCC("Dock");
constexpr PropertyTag kVolumeTrashTag = FourCC("shor");

// "(1,234 items)": the number with grouping separators and its unit.
CFStringRef CopyTrashCountText(UInt32 count);

// One volume whose trash holds items.
struct VolumeTrashEntry {
    FSVolumeRefNum volume;
    UInt32 count;
    CFRef<CFStringRef> name;
    PXIconRefHolder icon; // null when it has none
};
// The volumes the trash counts whose trash holds items, with their icons
// when asked.
std::vector<VolumeTrashEntry> VolumesWithTrash(Boolean withIcons);
// The submenu of the volumes, lowest volume number first or highest first,
// each with its icon when drawIcons ('pDIM') and it has one; null when the
// menu cannot be made.
MenuRef NewVolumeTrashMenu(const std::vector<VolumeTrashEntry>& volumes, Boolean drawIcons,
                           Boolean highestFirst);
// The volume of the submenu's item; false when it carries none.
Boolean GetVolumeTrashMenuItemVolume(MenuRef menu, MenuItemIndex item, FSVolumeRefNum* volume);
