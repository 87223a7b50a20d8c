/*
 * Turns per-volume trash counts into menu text and a submenu. VolumesWithTrash gathers the
 * entries, NewVolumeTrashMenu makes one item from each and stores the volume number on it as a
 * property, and GetVolumeTrashMenuItemVolume reads that number back from an item. Writer and
 * reader share the creator, the tag and the SInt16 size, so these must change together.
 */
#include "foundation/PXTrashMenus.h"

#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"

#include <algorithm>

namespace {

// The item words of string list 136.
constexpr SInt16 kItemWord = 28;
constexpr SInt16 kItemsWord = 29;

} // namespace

// The caller releases the result. A count of 1 takes the singular word, 0 and 2 the plural; a
// missing number or word becomes an empty string, because each %@ needs an object.
CFStringRef CopyTrashCountText(UInt32 count) {
    CFRef<CFStringRef> number(NumToCommaSeparatedCFString(SInt32(count)));
    CFRef<CFStringRef> unit(
        CopyIndStringAsCFString(kMenuStrings, count == 1 ? kItemWord : kItemsWord));
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("(%@%@)"),
                                    number ? number.get() : CFSTR(""),
                                    unit ? unit.get() : CFSTR(""));
}

std::vector<VolumeTrashEntry> VolumesWithTrash(Boolean withIcons) {
    std::vector<VolumeTrashEntry> volumes;
    for (FSVolumeRefNum volume : TrashVolumes()) {
        // Counted without .DS_Store, so a trash holding nothing else gives 0 and its volume is not
        // listed.
        const UInt32 count = CountFilesInVolumeTrashFolder(volume, true);
        FSRef root;
        if (count == 0 || FSGetVolumeFSRef(volume, &root) != noErr)
            continue;
        CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&root, true));
        if (!name)
            continue;
        IconRef icon = nullptr;
        if (withIcons && GetIconRefFromFileInfo(&root, &icon) != noErr)
            icon = nullptr; // listed without its icon
        volumes.push_back({volume, count, std::move(name), PXIconRefHolder(icon)});
    }
    return volumes;
}

MenuRef NewVolumeTrashMenu(const std::vector<VolumeTrashEntry>& volumes, Boolean drawIcons,
                           Boolean highestFirst) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(kVolumeTrashMenuID, 0, &menu) != noErr)
        return nullptr;
    // Pointers are sorted instead of entries, which leaves the caller's list in its own order and
    // copies no names or icons. They point into volumes and are used only during this call.
    std::vector<const VolumeTrashEntry*> order;
    for (const VolumeTrashEntry& v : volumes)
        order.push_back(&v);
    std::sort(order.begin(), order.end(),
              [highestFirst](const VolumeTrashEntry* a, const VolumeTrashEntry* b) {
                  // Both directions compare strictly, as std::sort requires; negating the first
                  // test for the second would make equal volumes break its ordering rule. Volumes
                  // -100 and -102 come out as -102, -100 with highestFirst false.
                  return highestFirst ? a->volume > b->volume : a->volume < b->volume;
              });
    for (const VolumeTrashEntry* v : order) {
        CFRef<CFStringRef> count(CopyTrashCountText(v->count));
        CFRef<CFStringRef> title(CFStringCreateWithFormat(
            nullptr, nullptr, CFSTR("%@ %@"), v->name.get(), count ? count.get() : CFSTR("")));
        MenuItemIndex item = 0;
        // The ignore-meta attribute keeps the title literal: the "(" that opens the count would
        // otherwise be read as a menu metacharacter. An item that cannot be added is skipped and
        // the rest still follow.
        if (!title ||
            AppendMenuItemTextWithCFString(menu, title, kMenuItemAttrIgnoreMeta, 0, &item) != noErr)
            continue;
        if (drawIcons && v->icon)
            SetMenuItemIconRef(menu, item, v->icon.get());
        const SInt16 volume = v->volume;
        SetMenuItemProperty(menu, item, kVolumeTrashCreator, kVolumeTrashTag, sizeof volume,
                            &volume);
    }
    return menu;
}

Boolean GetVolumeTrashMenuItemVolume(MenuRef menu, MenuItemIndex item, FSVolumeRefNum* volume) {
    SInt16 number = 0;
    // On failure the caller's volume is left untouched.
    if (GetMenuItemProperty(menu, item, kVolumeTrashCreator, kVolumeTrashTag, sizeof number,
                            nullptr, &number) != noErr)
        return false;
    *volume = number;
    return true;
}
