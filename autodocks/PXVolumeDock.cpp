#include "autodocks/PXVolumeDock.h"

#include "autodocks/PXAutomaticDocks.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXVolumeSearches.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXSlotSorting.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#define REPORT(err) ReportError((err), "PXVolumeDock", __LINE__)

Boolean gVolumeCheckNeeded = false;

namespace {

constexpr OSType kDiskType = FourCC("disk");
constexpr OSType kMACS = FourCC("MACS");
std::vector<FSVolumeRefNum> gKnownVolumes;

AutomaticDockKind VolumeDockKind() {
    return {kVolumeDockType, &gVolumeDock, &gVolumeDockSettings, gPrefs.VolumeDockDirection,
            &gPrefs.HaveEverDisplayedDiskDock};
}

AutomaticSortRule VolumeSortRule(UInt8 value) {
    switch (value) {
    case 0:
        return {kSortByMountOrder, false};
    case 2:
        return {kSortByVolumeKind, false};
    case 4:
        return {kSortByMountOrder, true};
    case 5:
        return {kSortByName, true};
    case 6:
        return {kSortByVolumeKind, true};
    default:
        return {kSortByName, false};
    }
}

OSStatus SortVolumeDock() {
    return SortAutomaticDock(gVolumeDock, VolumeSortRule(gPrefs.VolumeDockSorted));
}

SInt16 FindDiskSlot(FSVolumeRefNum volume) {
    for (SInt16 i = 0; gVolumeDock && i < (*gVolumeDock)->slotCount; ++i) {
        const SlotRecord* slot = GetSlotRecordAtIndex(gVolumeDock, i);
        if (IsFilledSlot(gVolumeDock, i) && slot->diskItem && !slot->networkItem &&
            slot->volume == volume)
            return i;
    }
    return -1;
}

// The special items, each with its flag, option and maker, in the order
// they are applied.
struct SpecialItem {
    UInt8 SlotRecord::*flag;
    Boolean option;
    CFMutableDictionaryRef (*make)();
};

std::vector<SpecialItem> SpecialItems() {
    return {{&SlotRecord::homeItem, gPrefs.VolumeDockShowsHome, CopyHomeItemDescription},
            {&SlotRecord::desktopItem, gPrefs.VolumeDockShowsDesktop, CopyDesktopItemDescription},
            {&SlotRecord::networkItem, gPrefs.VolumeDockShowsNetwork, CopyNetworkItemDescription},
            {&SlotRecord::trashItem, gPrefs.VolumeDockShowsTrash, CopyTrashItemDescription}};
}

SInt16 FindFlagged(UInt8 SlotRecord::*flag) {
    for (SInt16 i = 0; i < (*gVolumeDock)->slotCount; ++i)
        if (IsFilledSlot(gVolumeDock, i) && GetSlotRecordAtIndex(gVolumeDock, i)->*flag)
            return i;
    return -1;
}

void AfterChange(bool added, bool removed) {
    REPORT(SortVolumeDock());
    RequestAutomaticDockRedraw(gVolumeDock);
    PlayItemChangeSound(added, removed);
}

// Disk items of any dock that resolve to the volume, or show it.
void MarkDiskSlots(FSVolumeRefNum volume, bool mounted) {
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        DockHandle dock = GetIndDock(n);
        bool changedHere = false;
        for (SInt16 i = 0; dock && i < (*dock)->slotCount; ++i) {
            SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            if (!IsFilledSlot(dock, i) || slot->fileType != kDiskType || slot->creator != kMACS)
                continue;
            if (!mounted) {
                if (!slot->diskItem || slot->volume != volume)
                    continue;
                slot->diskItem = 0;
                slot->volume = 0;
            } else {
                SlotPosition position = 0;
                SInt16 layer = 1;
                Boolean updated = false;
                FSRef file;
                FSVolumeRefNum on = 0;
                if (slot->diskItem || !GetSlotPosition(dock, i, &position, &layer) ||
                    ResolveSlotToFile(dock, position, layer, &file, &updated, false) != noErr ||
                    GetVolumeOfRef(&file, &on) != noErr || on != volume)
                    continue;
                slot = GetSlotRecordAtIndex(dock, i);
                slot->diskItem = 1;
                slot->volume = volume;
            }
            changedHere = true;
            if (dock != gVolumeDock && gPrefs.HighlightMountedDisks)
                REPORT(RedrawSlotAtIndex(dock, i));
        }
        if (changedHere && dock == gVolumeDock) {
            REPORT(SortVolumeDock());
            RequestAutomaticDockRedraw(gVolumeDock);
        }
    }
}

} // namespace

OSStatus CreateVolumeDock() {
    FSVolumeRefNum startup = 0;
    FSRef root;
    CFRef<CFMutableDictionaryRef> first;
    if (GetIndexedVolume(1, &startup, &root) == noErr)
        first.reset(CopyVolumeItemDescription(startup));
    return CreateAutomaticDock(VolumeDockKind(), first);
}

OSStatus SaveVolumeDockSettings() {
    if (!gVolumeDock)
        return paramErr;
    return SaveAutomaticDockSettings(gVolumeDock, &gVolumeDockSettings);
}

OSStatus RemoveVolumeDock() {
    if (!gVolumeDock)
        return paramErr;
    gPrefs.VolumeDockVisible = false;
    REPORT(SaveVolumeDockSettings());
    OSStatus err = DisposeDock(gVolumeDock);
    gVolumeDock = nullptr;
    REPORT(UpdateNeedMouseTracking());
    REPORT(UpdateAnyOffscreenDrawer());
    return err;
}

OSStatus ShowVolumeDock() {
    if (!gVolumeDock) {
        OSStatus err = CreateVolumeDock();
        if (REPORT(err))
            return err;
    }
    REPORT(SyncVolumeDock());
    FlushAutomaticDockRedraws();
    OSStatus err = ShowAutomaticDockWindow(gVolumeDock);
    REPORT(UpdateNeedMouseTracking());
    REPORT(UpdateAnyOffscreenDrawer());
    return err;
}

Boolean ShouldShowVolume(FSVolumeRefNum volume) {
    HFSUniStr255 name{};
    FSRef root;
    if (FSGetVolumeInfo(volume, 0, nullptr, kFSVolInfoNone, nullptr, &name, &root) != noErr ||
        name.length == 0 || name.unicode[0] == '.')
        return false;
    FSCatalogInfo info{};
    if (FSGetCatalogInfo(&root, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    FolderInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    if (finder.finderFlags & kIsInvisible)
        return false;
    VolumeKindFlags kind{};
    if (GetVolumeKindFlags(volume, &kind) != noErr || kind.automounted || kind.hidden)
        return false;
    if (kind.ejectable)
        return gPrefs.VolumeDockShowsRemovableMedia;
    if (kind.network)
        return gPrefs.VolumeDockShowsServers;
    return kind.fixedLocal && gPrefs.VolumeDockShowsHardDisks;
}

OSStatus SyncVolumeDock() {
    if (!gVolumeDock)
        return noErr;
    gKnownVolumes.clear();
    FSVolumeRefNum volume = 0;
    FSRef root;
    for (UInt32 index = 1; GetIndexedVolume(index, &volume, &root) == noErr; ++index)
        gKnownVolumes.push_back(volume);
    std::vector<FSVolumeRefNum> gone;
    for (SInt16 i = 0; i < (*gVolumeDock)->slotCount; ++i) {
        const SlotRecord* slot = GetSlotRecordAtIndex(gVolumeDock, i);
        if (IsFilledSlot(gVolumeDock, i) && slot->diskItem && !slot->networkItem &&
            !ShouldShowVolume(slot->volume))
            gone.push_back(slot->volume);
    }
    for (SInt16 i = 0; i < (*gVolumeDock)->slotCount; ++i)
        GetSlotRecordAtIndex(gVolumeDock, i)->live = 0;
    bool added = false, removed = false;
    for (FSVolumeRefNum known : gKnownVolumes) {
        if (!ShouldShowVolume(known) || FindDiskSlot(known) >= 0)
            continue;
        CFRef<CFMutableDictionaryRef> item(CopyVolumeItemDescription(known));
        if (!REPORT(AppendSlot(gVolumeDock, item, false, nullptr)))
            added = true;
    }
    for (FSVolumeRefNum v : gone) {
        SInt16 index = FindDiskSlot(v);
        if (index >= 0 && !REPORT(RemoveSlotAtIndex(gVolumeDock, index)))
            removed = true;
    }
    for (const SpecialItem& special : SpecialItems()) {
        SInt16 index = FindFlagged(special.flag);
        if (special.option && index < 0) {
            CFRef<CFMutableDictionaryRef> item(special.make());
            if (item && !REPORT(AppendSlot(gVolumeDock, item, false, nullptr)))
                added = true;
        } else if (!special.option && index >= 0 &&
                   !GetSlotRecordAtIndex(gVolumeDock, index)->live) {
            if (!REPORT(RemoveSlotAtIndex(gVolumeDock, index)))
                removed = true;
        }
    }
    AfterChange(added, removed);
    return noErr;
}

OSStatus VolumeMounted(FSVolumeRefNum volume) {
    MarkDiskSlots(volume, true);
    if (!gVolumeDock)
        return noErr;
    if (std::find(gKnownVolumes.begin(), gKnownVolumes.end(), volume) == gKnownVolumes.end())
        gKnownVolumes.push_back(volume);
    if (!ShouldShowVolume(volume) || FindDiskSlot(volume) >= 0)
        return noErr;
    CFRef<CFMutableDictionaryRef> item(CopyVolumeItemDescription(volume));
    OSStatus err = AppendSlot(gVolumeDock, item, false, nullptr);
    if (REPORT(err))
        return err;
    AfterChange(true, false);
    return noErr;
}

OSStatus VolumeUnmounted(FSVolumeRefNum volume) {
    if (gVolumeDock) {
        gKnownVolumes.erase(std::remove(gKnownVolumes.begin(), gKnownVolumes.end(), volume),
                            gKnownVolumes.end());
        SInt16 index = FindDiskSlot(volume);
        if (index >= 0) {
            OSStatus err = RemoveSlotAtIndex(gVolumeDock, index);
            if (REPORT(err))
                return err;
            AfterChange(false, true);
        }
    }
    MarkDiskSlots(volume, false);
    return noErr;
}

void RequestVolumeCheck(Boolean check) {
    gVolumeCheckNeeded = check;
}

OSStatus CheckVolumes() {
    std::vector<FSVolumeRefNum> gone;
    for (FSVolumeRefNum volume : gKnownVolumes)
        if (!IsVolumeMounted(volume))
            gone.push_back(volume);
    OSStatus first = noErr;
    for (FSVolumeRefNum volume : gone) {
        OSStatus err = VolumeUnmounted(volume);
        if (err && !first)
            first = err;
    }
    return first;
}
