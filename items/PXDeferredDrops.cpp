#include "items/PXDeferredDrops.h"

#include "app/PXDroppedData.h"
#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "autodocks/PXFileManagerRequests.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "items/PXDrag.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotResolving.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/launch/Launch.h"
#include "settings/PXPrefs.h"

#include <sys/stat.h>

#define REPORT(err) ReportError((err), "PXDrag", __LINE__)

namespace {

struct DeferredDrop {
    std::vector<std::string> files;
    DockHandle dock;
    SlotPosition target;
    SInt16 layer;
    UInt16 modifiers;
};

struct FolderDrop {
    CFRef<CFArrayRef> lists;
    DockHandle dock = nullptr;
    SlotPosition target = 0;
    SInt16 layer = 0;
};

struct NewItem {
    DockHandle dock = nullptr;
    SlotPosition position = 0;
    SInt16 layer = 0;
};

std::vector<DeferredDrop> gDeferredDrops; // oldest first

// Files dropped onto an item of a spring-loaded folder window.
struct PendingFileDrop {
    std::vector<std::string> files;
    FSRef target;
    UInt16 modifiers;
};
std::vector<PendingFileDrop> gPendingFileDrops; // oldest first
FolderDrop gFolderDrop;
NewItem gNewItemOptions;

bool DockStillThere(DockHandle dock) {
    for (SInt16 i = 1; i <= CountDocks(); ++i)
        if (GetIndDock(i) == dock)
            return true;
    return false;
}

std::string PathOf(const FSRef& ref) {
    UInt8 path[4096];
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "";
}

bool SameFileSystem(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

std::string ParentOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// New items from the target slot on, in the free slots that follow it (then
// from the layer's start); a full layer takes what fits. The items added
// before a failure keep their undo.
OSStatus AddFilesAsItems(const DeferredDrop& drop) {
    // One look at each file, however often adding it asks.
    PXFileCheckBatch batch;
    SlotItemList added;
    SlotPosition place = drop.target;
    OSStatus err = noErr;
    for (const std::string& path : drop.files) {
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) != noErr)
            continue;
        if (FindEmptySlot(drop.dock, place, drop.layer, &place) != noErr &&
            FindEmptySlot(drop.dock, MakeSlotPosition(0, 0), drop.layer, &place) != noErr)
            break;
        err = ReplaceSlotWithDescription(drop.dock, place, drop.layer, &ref, true);
        if (err) {
            RemoveSlot(drop.dock, place, drop.layer, true, false);
            break;
        }
        added.push_back({drop.dock, place, drop.layer,
                         CFRef<CFDictionaryRef>(
                             CopySlotDictionary(drop.dock, place, drop.layer, false, false))});
    }
    if (!added.empty()) {
        DeselectAllSlots(drop.dock, true, nullptr, false, false, false);
        for (const SlotItemRecord& item : added)
            SelectSlot(drop.dock, item.position, drop.layer, false, false, false);
        PostUndoAction(new TSlotAddRemoveAction(kUndoItemsAdded, std::move(added), true, true));
        if (gPrefs.UseSounds == kUseCustomSounds)
            PlaySoundForEvent(FourCC("pSIA"));
    }
    SetLayerNeedsArranging(drop.dock, drop.layer, true);
    return err;
}

OSStatus TrashFiles(const std::vector<FSRef>& files) {
    for (const FSRef& file : files)
        if (OSStatus err = MoveToTrashWithFileManager(&file))
            return err;
    return noErr;
}

OSStatus DropOntoItem(const DeferredDrop& drop) {
    std::vector<FSRef> files;
    for (const std::string& path : drop.files) {
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
            files.push_back(ref);
    }
    if (files.empty())
        return noErr;
    if (IsTrashSlot(drop.dock, drop.target, drop.layer))
        return TrashFiles(files);
    FSRef target;
    Boolean changed = false;
    if (ResolveSlotToFile(drop.dock, drop.target, drop.layer, &target, &changed, false) != noErr)
        return noErr;
    OSStatus err = DropFilesOnFile(&target, files, drop.modifiers);
    Boolean folder = false;
    if (!err && FSIsDirectory(&target, &folder) == noErr && !folder)
        NoteSlotOpened(drop.dock, drop.target, drop.layer);
    return err;
}

OSStatus ApplyOne(const DeferredDrop& drop) {
    if (!DockStillThere(drop.dock) || drop.files.empty())
        return noErr;
    OSType creator = 0, type = 0;
    OSStatus err = GetSlotTypeCreator(drop.dock, drop.target, drop.layer, &creator, &type);
    if (err)
        return err;
    return creator == kEmptySlotCode ? AddFilesAsItems(drop) : DropOntoItem(drop);
}

OSStatus ApplyFolderDrop() {
    FolderDrop drop = std::move(gFolderDrop);
    gFolderDrop = {};
    if (!drop.lists || !DockStillThere(drop.dock))
        return noErr;
    FSRef folder;
    Boolean changed = false;
    if (ResolveSlotToFile(drop.dock, drop.target, drop.layer, &folder, &changed, false) != noErr)
        return noErr;
    return SaveFlavorsIntoFolder(&folder, drop.lists.get(), nullptr);
}

enum class FolderMode { kMove, kCopy, kAlias, kBySystem };

FolderMode ModeOf(UInt16 m) {
    const UInt16 keys = m & (kDropCommandKey | kDropOptionKey | kDropControlKey | kDropShiftKey);
    if ((m & kDropControlKey) ||
        (keys & (kDropCommandKey | kDropOptionKey)) == (kDropCommandKey | kDropOptionKey))
        return FolderMode::kAlias;
    if (keys == kDropCommandKey)
        return FolderMode::kMove;
    if (keys == kDropOptionKey)
        return FolderMode::kCopy;
    return FolderMode::kBySystem;
}

// An item the folder does not take stays where it was and the others still
// go: the user hears that it was not taken, and the first refusal other than
// a name already there is answered once all are done.
OSStatus DropIntoFolder(const FSRef* folder, const std::vector<FSRef>& files, UInt16 modifiers) {
    const std::string folderPath = PathOf(*folder);
    const FolderMode mode = ModeOf(modifiers);
    OSStatus refused = noErr;
    for (const FSRef& file : files) {
        const std::string path = PathOf(file);
        if (path.empty() || ParentOf(path) == folderPath)
            continue;
        const bool copy = mode == FolderMode::kCopy ||
                          (mode == FolderMode::kBySystem && !SameFileSystem(path, folderPath));
        const OSStatus err = mode == FolderMode::kAlias
                                 ? MakeAliasFileInFolder(&file, folder)
                                 : MoveOrCopyFileToFolder(&file, folder, copy, false);
        if (err == noErr)
            continue;
        PlayAlertSound();
        if (err != dupFNErr && refused == noErr)
            refused = err;
    }
    return refused;
}

} // namespace

OSStatus QueueDeferredDrop(const std::vector<std::string>& files, DockHandle dock,
                           SlotPosition target, SInt16 layer, UInt16 modifiers) {
    if (files.empty() || !dock || !*dock)
        return paramErr;
    gDeferredDrops.push_back({files, dock, target, layer, modifiers});
    PXWakeEventLoop();
    return noErr;
}

OSStatus QueueFolderDrop(CFArrayRef flavorLists, DockHandle dock, SlotPosition target,
                         SInt16 layer) {
    if (!flavorLists || !dock)
        return paramErr;
    gFolderDrop = {CFRef<CFArrayRef>::Retain(flavorLists), dock, target, layer};
    PXWakeEventLoop();
    return noErr;
}

void RequestNewItemOptions(DockHandle dock, SlotPosition position, SInt16 layer) {
    gNewItemOptions = {dock, position, layer};
    PXWakeEventLoop();
}

OSStatus QueuePendingFileDrop(const std::vector<std::string>& files, const FSRef* target,
                              UInt16 modifiers) {
    if (files.empty() || !target)
        return paramErr;
    gPendingFileDrops.push_back({files, *target, modifiers});
    PXWakeEventLoop();
    return noErr;
}

OSStatus ProcessPendingFileDrops() {
    std::vector<PendingFileDrop> drops;
    drops.swap(gPendingFileDrops);
    OSStatus err = noErr;
    for (auto it = drops.rbegin(); it != drops.rend() && !err; ++it) {
        std::vector<FSRef> files;
        for (const std::string& path : it->files)
            if (FSRef ref;
                FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr)
                files.push_back(ref);
        if (!files.empty())
            err = DropFilesOnFile(&it->target, files, it->modifiers);
    }
    REPORT(err);
    return err;
}

Boolean DeferredDropsPending() {
    return !gDeferredDrops.empty() || gFolderDrop.lists || gNewItemOptions.dock ||
           !gPendingFileDrops.empty();
}

OSStatus ApplyDeferredDrops() {
    std::vector<DeferredDrop> drops;
    drops.swap(gDeferredDrops);
    OSStatus err = noErr;
    for (auto it = drops.rbegin(); it != drops.rend() && !err; ++it)
        err = ApplyOne(*it);
    if (!err)
        err = ApplyFolderDrop();
    const NewItem item = gNewItemOptions;
    gNewItemOptions = {};
    if (!err && item.dock && DockStillThere(item.dock) &&
        !IsSlotEmpty(item.dock, item.position, item.layer))
        err = ShowSlotOptionsWindow(item.dock, item.position, item.layer);
    REPORT(err);
    if (!err)
        err = ProcessPendingFileDrops();
    return err;
}

OSStatus DropFilesOnFile(const FSRef* target, const std::vector<FSRef>& files, UInt16 modifiers) {
    if (!target)
        return paramErr;
    Boolean folder = false;
    OSStatus err = FSIsDirectory(target, &folder);
    if (err)
        return err;
    if (folder)
        return DropIntoFolder(target, files, modifiers);
    // A refused or failed launch is explained, once, as an open would be.
    for (const FSRef& file : files)
        if (OSStatus open = OpenFileWithApplication(&file, target))
            return ReportOpenFailure(&file, target, open);
    return noErr;
}

Boolean IsForceDropGesture(UInt16 modifiers) {
    return (modifiers & kDropModifierKeys) == (kDropCommandKey | kDropOptionKey);
}

std::vector<std::string> FilesApplicationOpens(const FSRef* application,
                                               const std::vector<std::string>& files, Boolean force,
                                               Boolean firstOnly) {
    std::vector<std::string> opened;
    for (const std::string& path : files) {
        FSRef file;
        Boolean accepts = force || !gPrefs.CheckFileTypes;
        if (!accepts &&
            FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr) == noErr &&
            LSCanRefAcceptItem(&file, application, kLSRolesAll, kLSAcceptDefault, &accepts) !=
                noErr)
            accepts = false;
        if (!accepts)
            continue;
        opened.push_back(path);
        if (firstOnly)
            break;
    }
    return opened;
}
