/*
 * Holds drops and requests in globals until the event loop comes round, then carries them out. The
 * queueing functions check their arguments, store the request and wake the loop;
 * ApplyDeferredDrops does the work in a fixed order: file drops on slots, content for a folder,
 * content for an application, the options window, then drops on spring-loaded windows. File drops
 * pile up in vectors, while content drops and the options request have one place each, so a later
 * one replaces one still waiting. Docks and files may go in the meantime, so they are looked up
 * again when a drop is applied.
 */
#include "items/PXDeferredDrops.h"

#include "app/PXDroppedData.h"
#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "autodocks/PXFileManagerRequests.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXTrash.h"
#include "foundation/PXVolumeSearches.h"
#include "items/PXDrag.h"
#include "items/PXOpening.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotResolving.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlotRecentItems.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/files/FilePaths.h"
#include "platform/launch/Launch.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXItemOptionsShowing.h"

#include <algorithm>

// A macro rather than a function, so that __LINE__ is the line of its use.
#define REPORT(err) ReportError((err), "PXDrag", __LINE__)

namespace {

// The files are kept as paths and turned into FSRefs when the drop is applied; a path that no
// longer resolves by then is left out.
struct DeferredDrop {
    std::vector<std::string> files;
    DockHandle dock;
    SlotPosition target;
    SInt16 layer;
    UInt16 modifiers;
    // Carried on in PXDropSlot; a drop into a folder then makes aliases whatever keys were held.
    bool fromSlots;
};

// Content for a folder: the folder of a slot, or (without a dock) a folder
// of a spring-loaded window.
struct FolderDrop {
    // Also the sign that a drop is waiting: null means there is none.
    CFRef<CFArrayRef> lists;
    DockHandle dock = nullptr;
    SlotPosition target = 0;
    SInt16 layer = 0;
    FSRef folder{};
};

// Content for the application of a slot: the address it holds, or the
// flavours the application takes.
struct ApplicationDrop {
    CFRef<CFArrayRef> lists;
    DockHandle dock = nullptr;
    SlotPosition target = 0;
    SInt16 layer = 0;
    bool asURL = false;
};

// The slot whose options window is to be shown; a null dock means no request is waiting.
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
ApplicationDrop gPendingApplicationDrop;
NewItem gNewItemOptions;

// Compares the handle's value with the docks now open and never looks through it, so it may be
// asked about a dock closed since the drop was queued. Dock indexes start at 1.
bool DockStillThere(DockHandle dock) {
    for (SInt16 i = 1; i <= CountDocks(); ++i)
        if (GetIndDock(i) == dock)
            return true;
    return false;
}

// Gives an empty string when no path can be made, also when it does not fit the buffer, so callers
// must allow for one.
std::string PathOf(const FSRef& ref) {
    UInt8 path[4096];
    return FSRefMakePath(&ref, path, sizeof path) == noErr ? reinterpret_cast<char*>(path) : "";
}

bool SameFileSystem(const std::string& a, const std::string& b) {
    return PXSameFileSystemPath(a, b);
}

// "/a/b" gives "/a". For "/a" the slash is at 0 and the cut would leave nothing, hence the
// separate answer "/".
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
        // Each search starts at the slot just filled, so the items keep the order of the files.
        // When neither search finds room the loop ends with err still noErr: a full layer is no
        // failure.
        if (FindEmptySlot(drop.dock, place, drop.layer, &place) != noErr &&
            FindEmptySlot(drop.dock, MakeSlotPosition(0, 0), drop.layer, &place) != noErr)
            break;
        err = RecordSlotLocation(drop.dock, place, drop.layer, &ref);
        if (!err)
            err = ReplaceSlotWithDescription(drop.dock, place, drop.layer, &ref, true);
        if (err) {
            // Either step may have left the slot half made, so it is cleared before stopping; this
            // file is not in the list for Undo.
            RemoveSlot(drop.dock, place, drop.layer, true, false);
            break;
        }
        // Copied after the slot is filled, so that the undo action holds the finished item. The
        // CFRef owns the copied dictionary.
        added.push_back({drop.dock, place, drop.layer,
                         CFRef<CFDictionaryRef>(
                             CopySlotDictionary(drop.dock, place, drop.layer, false, false))});
    }
    // The old selection gives way to the new items. This loop must run before the action is made,
    // because std::move then empties the list.
    if (!added.empty()) {
        DeselectAllSlots(drop.dock, true, nullptr, false, false, false);
        for (const SlotItemRecord& item : added)
            SelectSlot(drop.dock, item.position, drop.layer, false, false, false);
        PostUndoAction(new TSlotAddRemoveAction(kUndoItemsAdded, std::move(added), true, true));
        if (gPrefs.UseSounds == kUseCustomSounds)
            PlaySoundForEvent(FourCC("pSIA"));
    }
    // Done after a failure too, since earlier files may already have filled slots.
    SetLayerNeedsArranging(drop.dock, drop.layer, true);
    return err;
}

// Stops at the first failure; files already moved stay in the Trash.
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
    // A target that cannot be found counts as nothing to do, not as an error, so the other queued
    // drops still run.
    if (ResolveSlotToFile(drop.dock, drop.target, drop.layer, &target, &changed, false) != noErr)
        return noErr;
    const PXDropSlot slot{drop.dock, drop.target, drop.layer, drop.fromSlots};
    return DropFilesOnFile(&target, files, drop.modifiers, &slot);
}

// The dock is checked before the slot is asked about, as it may have closed since queueing.
// Whether the slot is empty is judged now, not at the time of the drop: an empty one gets new
// items, a filled one receives the files.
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
    // Taken out and cleared before the work starts, so that a drop queued during it is not wiped
    // afterwards. The reset is needed as well as the move, which merely copies the plain fields
    // such as dock.
    FolderDrop drop = std::move(gFolderDrop);
    gFolderDrop = {};
    if (!drop.lists)
        return noErr;
    if (!drop.dock)
        return SaveFlavorsIntoFolder(&drop.folder, drop.lists.get(), nullptr);
    FSRef target;
    Boolean changed = false;
    if (!DockStillThere(drop.dock) ||
        ResolveSlotToFile(drop.dock, drop.target, drop.layer, &target, &changed, false) != noErr)
        return noErr;
    return SaveFlavorsIntoFolder(&target, drop.lists.get(), nullptr);
}

// The application of the slot is handed the address or the contents; one
// in the Trash is refused with its alert. A refusal of the application's
// is explained as a failed open is.
OSStatus ApplyApplicationDrop() {
    ApplicationDrop drop = std::move(gPendingApplicationDrop);
    gPendingApplicationDrop = {};
    FSRef application;
    Boolean changed = false;
    if (!drop.lists || !DockStillThere(drop.dock) ||
        ResolveSlotToFile(drop.dock, drop.target, drop.layer, &application, &changed, false) !=
            noErr)
        return noErr;
    if (FSIsInTrash(&application))
        return RefuseItemInTrash(&application);
    return drop.asURL ? OpenURLWithApplication(&application, drop.lists.get())
                      : OpenContentsWithApplication(&application, drop.lists.get());
}

enum class FolderMode { kMove, kCopy, kAlias, kBySystem };

// Control, alone or with other keys, means alias, and so do Command and Option together. Move and
// copy need their key alone: Command with Shift matches neither and falls through to kBySystem.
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

// String list 131 of the name-clash question, string list 128 of the stop
// alert for the Trash folder among dropped files.
enum : SInt16 {
    kReplaceSeveralMoving = 21,
    kReplaceSeveralCopying = 22,
    kReplaceOneMoving = 27,
    kReplaceOneCopying = 28,
    kReplaceButton = 16,
    kCancelButton = 3,
    kTrashLeftOutAlert = 46,
};

// False without a slot, so the Trash folder is then handled like another file.
bool IsTrashFolderOfSlotDrop(const FSRef& file, const PXDropSlot* slot) {
    return slot && FSIsTrashFolder(&file);
}

std::string NameOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

bool NameTaken(const std::string& folder, const std::string& path) {
    return PXPathNameTaken(folder + "/" + NameOf(path));
}

// Asks before anything replaces an item of a dropped file's name; true to
// go on replacing.
bool ConfirmReplacing(const FSRef& first, size_t listed, UInt16 modifiers) {
    // The wording depends on the held keys and on how many files are to be sent, not on how many
    // names clash.
    const bool copying = ModeOf(modifiers) == FolderMode::kCopy;
    const SInt16 message = listed == 1 ? (copying ? kReplaceOneCopying : kReplaceOneMoving)
                                       : (copying ? kReplaceSeveralCopying : kReplaceSeveralMoving);
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&first, true));
    return ShowStandardAlert(kAlertCautionAlert, message, 0, kReplaceButton, kCancelButton, 0, true,
                             name, true) == 1;
}

// An item the folder does not take stays where it was and the others still
// go: the user hears that it was not taken, and the first refusal other than
// a name already there is answered once all are done.
void NoteRefusal(OSStatus err, OSStatus* refused) {
    if (err == noErr)
        return;
    PlayAlertSound();
    if (err != dupFNErr && *refused == noErr)
        *refused = err;
}

OSStatus AliasIntoFolder(const FSRef* folder, const std::vector<FSRef>& files) {
    OSStatus refused = noErr;
    for (const FSRef& file : files)
        NoteRefusal(MakeAliasFileInFolder(&file, folder), &refused);
    return refused;
}

// Whether to copy is settled file by file, since one drop may bring files from several file
// systems.
struct Transfer {
    FSRef file;
    bool copy;
};

// The copies go first, then the moves.
OSStatus SendTransfers(const FSRef* folder, const std::vector<Transfer>& listed, bool replacing) {
    OSStatus refused = noErr;
    // Within each pass the files keep their order: move A, copy B, move C are sent as B, A, C.
    for (bool copies : {true, false})
        for (const Transfer& t : listed)
            if (t.copy == copies)
                NoteRefusal(MoveOrCopyFileToFolder(&t.file, folder, t.copy, replacing), &refused);
    return refused;
}

OSStatus DropIntoFolder(const FSRef* folder, const std::vector<FSRef>& files, UInt16 modifiers,
                        const PXDropSlot* slot) {
    const FolderMode mode = ModeOf(modifiers);
    // Returns before the Trash folder check and the question about names, which concern moves and
    // copies.
    if (mode == FolderMode::kAlias || (slot && slot->fromSlots))
        return AliasIntoFolder(folder, files);
    const std::string folderPath = PathOf(*folder);
    std::vector<Transfer> listed;
    bool clash = false, trashAmong = false;
    for (const FSRef& file : files) {
        if (IsTrashFolderOfSlotDrop(file, slot)) {
            trashAmong = true;
            continue;
        }
        const std::string path = PathOf(file);
        if (path.empty() || ParentOf(path) == folderPath)
            continue; // already there
        // Once one clash is known, no further names are looked up.
        clash = clash || NameTaken(folderPath, path);
        // Without a deciding key, a file on the folder's own file system is moved and one from
        // another is copied.
        listed.push_back({file, mode == FolderMode::kCopy || (mode == FolderMode::kBySystem &&
                                                              !SameFileSystem(path, folderPath))});
    }
    OSStatus err = noErr;
    // One Trash folder among the files holds back the whole drop. The user is asked only when a
    // name is taken, and a cancel leaves err at noErr. Passing clash as the replacing flag means
    // replacement is allowed only after a yes.
    if (!listed.empty() && !trashAmong &&
        (!clash || ConfirmReplacing(listed.front().file, listed.size(), modifiers)))
        err = SendTransfers(folder, listed, clash);
    if (trashAmong)
        ShowStopAlert(kTrashLeftOutAlert);
    return err;
}

// A slot's documents count as its openings: one each, the last through the
// slot's own note of an opening.
void CountSlotOpenings(const PXDropSlot& slot, size_t documents) {
    // Three documents add 2 here. The sum is made in 64 bits and capped, so a count near the
    // SInt32 limit cannot wrap round. Needs at least one document, since zero would lower the
    // count; the caller checks this.
    const SInt64 usage = SInt64(gPrefs.Usage) + SInt64(documents) - 1;
    gPrefs.Usage = SInt32(std::min<SInt64>(usage, 2147483647));
    NoteSlotOpened(slot.dock, slot.position, slot.layer);
    PlayOpenSound();
}

// Opens the documents one by one and stops at the first failure, leaving the later ones unopened.
// A Trash folder among the files means that none are opened.
OSStatus DropOnApplication(const FSRef* application, const std::vector<FSRef>& files,
                           const PXDropSlot* slot) {
    if (FSIsInTrash(application))
        return RefuseItemInTrash(application);
    std::vector<FSRef> documents;
    bool trashAmong = false;
    for (const FSRef& file : files) {
        if (IsTrashFolderOfSlotDrop(file, slot)) {
            trashAmong = true;
            continue;
        }
        if (slot && gPrefs.NumberOfRecentItems > 0)
            AddSlotRecentItem(slot->dock, slot->position, slot->layer, &file);
        documents.push_back(file);
    }
    if (trashAmong) {
        ShowStopAlert(kTrashLeftOutAlert);
        return noErr;
    }
    // A refused or failed launch is explained, once, as an open would be.
    for (const FSRef& file : documents)
        if (OSStatus open = OpenFileWithApplication(&file, application))
            return ReportOpenFailure(&file, application, open);
    // Reached only when all the documents were opened, so a drop that failed part way adds nothing
    // to the usage count.
    if (slot && !documents.empty())
        CountSlotOpenings(*slot, documents.size());
    return noErr;
}

} // namespace

OSStatus QueueDeferredDrop(const std::vector<std::string>& files, DockHandle dock,
                           SlotPosition target, SInt16 layer, UInt16 modifiers, Boolean fromSlots) {
    // Both the handle and the pointer it holds must be non-null. A result of noErr means the drop
    // was queued, not that it succeeded.
    if (files.empty() || !dock || !*dock)
        return paramErr;
    gDeferredDrops.push_back({files, dock, target, layer, modifiers, bool(fromSlots)});
    PXWakeEventLoop();
    return noErr;
}

OSStatus QueueFolderDrop(CFArrayRef flavorLists, DockHandle dock, SlotPosition target,
                         SInt16 layer) {
    if (!flavorLists || !dock)
        return paramErr;
    // The lists are retained here, so the caller may release its own reference. The folder field
    // stays blank because the dock leads to the slot.
    gFolderDrop = {CFRef<CFArrayRef>::Retain(flavorLists), dock, target, layer, {}};
    PXWakeEventLoop();
    return noErr;
}

OSStatus QueueApplicationDrop(CFArrayRef flavorLists, DockHandle dock, SlotPosition target,
                              SInt16 layer, Boolean asURL) {
    if (!flavorLists || !dock)
        return paramErr;
    gPendingApplicationDrop = {CFRef<CFArrayRef>::Retain(flavorLists), dock, target, layer,
                               bool(asURL)};
    PXWakeEventLoop();
    return noErr;
}

OSStatus QueueClippingDrop(CFArrayRef flavorLists, const FSRef* folder) {
    if (!flavorLists || !folder)
        return paramErr;
    // The null dock tells ApplyFolderDrop to use this folder as it stands. The place is shared
    // with QueueFolderDrop, so either call replaces what the other left waiting.
    gFolderDrop = {CFRef<CFArrayRef>::Retain(flavorLists), nullptr, 0, 0, *folder};
    PXWakeEventLoop();
    return noErr;
}

void RequestNewItemOptions(DockHandle dock, SlotPosition position, SInt16 layer) {
    // Nothing is checked yet; ApplyDeferredDrops looks at the dock and the slot when it gets here.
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
    // Swapped out first, so that a drop queued during the work waits for the next round and does
    // not disturb the loop.
    drops.swap(gPendingFileDrops);
    OSStatus err = noErr;
    // The newest drop goes first. An error ends the loop, and the older drops not yet reached go
    // with the local list.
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

// Must cover every place a request can wait in: a new kind of queue needs its test here too.
Boolean DeferredDropsPending() {
    return !gDeferredDrops.empty() || gFolderDrop.lists || gPendingApplicationDrop.lists ||
           gNewItemOptions.dock || !gPendingFileDrops.empty();
}

OSStatus ApplyDeferredDrops() {
    std::vector<DeferredDrop> drops;
    drops.swap(gDeferredDrops);
    OSStatus err = noErr;
    // Drops queued as A, B, C are applied as C, B, A, until one fails.
    for (auto it = drops.rbegin(); it != drops.rend() && !err; ++it)
        err = ApplyOne(*it);
    // After an error the content drops are not taken out, so they stay pending for a later call.
    if (!err)
        err = ApplyFolderDrop();
    if (!err)
        err = ApplyApplicationDrop();
    // Cleared even after an error, unlike the content drops. It comes after the drops so that an
    // item one of them adds is already in its slot; a slot that is empty now shows no options.
    const NewItem item = gNewItemOptions;
    gNewItemOptions = {};
    if (!err && item.dock && DockStillThere(item.dock) &&
        !IsSlotEmpty(item.dock, item.position, item.layer))
        err = ShowSlotOptionsWindow(item.dock, item.position, item.layer);
    // Comes before the window drops because ProcessPendingFileDrops reports its own error, which
    // would otherwise be reported twice.
    REPORT(err);
    if (!err)
        err = ProcessPendingFileDrops();
    return err;
}

OSStatus DropFilesOnFile(const FSRef* target, const std::vector<FSRef>& files, UInt16 modifiers,
                         const PXDropSlot* slot) {
    if (!target)
        return paramErr;
    Boolean folder = false;
    OSStatus err = FSIsDirectory(target, &folder);
    if (err)
        return err;
    // Whatever is not a folder is taken for an application.
    return folder ? DropIntoFolder(target, files, modifiers, slot)
                  : DropOnApplication(target, files, slot);
}

// Tells beforehand what DropIntoFolder would do with these keys. Without a deciding key it goes by
// the first file alone, whereas the drop itself decides for each file.
PXDropAction FolderDropAction(const FSRef* folder, const std::vector<std::string>& files,
                              UInt16 modifiers) {
    switch (ModeOf(modifiers)) {
    case FolderMode::kAlias:
        return kPXDropLink;
    case FolderMode::kCopy:
        return kPXDropCopy;
    case FolderMode::kMove:
        return kPXDropMove;
    case FolderMode::kBySystem:
        break;
    }
    return !files.empty() && folder && !SameFileSystem(files.front(), PathOf(*folder))
               ? kPXDropCopy
               : kPXDropMove;
}

Boolean IsForceDropGesture(UInt16 modifiers) {
    // An exact match: another key of kDropModifierKeys held as well makes it false.
    return (modifiers & kDropModifierKeys) == (kDropCommandKey | kDropOptionKey);
}

std::vector<std::string> FilesApplicationOpens(const FSRef* application,
                                               const std::vector<std::string>& files, Boolean force,
                                               Boolean firstOnly) {
    std::vector<std::string> opened;
    for (const std::string& path : files) {
        FSRef file;
        // With force, or with type checking off, a path is accepted without being looked at, even
        // if its file is gone.
        Boolean accepts = force || !gPrefs.CheckFileTypes;
        // A file that cannot be found keeps accepts false, and a failed Launch Services query sets
        // it back to false, so doubt counts as a no.
        if (!accepts &&
            FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr) == noErr &&
            LSCanRefAcceptItem(&file, application, kLSRolesAll, kLSAcceptDefault, &accepts) !=
                noErr)
            accepts = false;
        if (!accepts)
            continue;
        opened.push_back(path);
        // One accepted file is enough for a caller that only asks whether anything can be opened,
        // and it saves the remaining queries.
        if (firstOnly)
            break;
    }
    return opened;
}
