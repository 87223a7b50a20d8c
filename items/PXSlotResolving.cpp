/*
 * Finds the file a slot stands for and tells whether it has drifted from what the slot recorded.
 * ResolveSlotToFile chooses by kind of item: window, trash, process and disk items have lookups of
 * their own, while other items try alias and path in the order set by gPrefs.LocateItemsUsing,
 * quietly or with dialogs. The steps share one Target and write the caller's file and changed flag
 * through it. A file found without the locate dialog then passes the parent-path step and, for
 * most kinds, the date comparison, both of which can set changed; acting on that flag is left to
 * the caller.
 */
#include "items/PXSlotResolving.h"

#include "dockwindow/PXDockShowing.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXScreens.h"
#include "foundation/PXVolumeSearches.h"
#include "items/PXItemDescriptions.h"
#include "items/PXMissingItems.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "PXSlotResolving", __LINE__)

namespace {

// The "LocateItemsUsing" choices.
enum : UInt8 {
    // The preference is compared directly with these numbers, so they must keep their values.
    kAliasThenPath = 0,
    kPathThenAlias = 1,
    // Not tested for anywhere: it is what remains when no other choice matches, so a value such as
    // 4 also resolves by the alias alone.
    kAliasOnly = 2,
    kPathOnly = 3,
};

// Whether a resolution ends with the date comparison.
enum class Dates { check, skip };

// Holds the slot's place and not a pointer to its record. Slot() looks the record up at each use,
// which matters because steps here redraw and run dialogs in between.
struct Target {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    FSRef* file;
    Boolean* changed;

    SlotRecord* Slot() const { return GetSlotRecord(dock, position, layer); }
};

// wasMissing is the mark as it stood when the resolution began, so a slot that was not marked
// costs no redraw.
void ClearMissing(const Target& t, bool wasMissing) {
    if (!wasMissing)
        return;
    t.Slot()->missing = 0;
    REPORT(RedrawSlot(t.dock, t.position, t.layer));
}

OSStatus PathAttempt(const Target& t) {
    CFStringRef string = t.Slot()->url;
    if (!string || CFStringGetLength(string) == 0)
        return fnfErr;
    CFRef<CFURLRef> url(CFURLCreateWithString(nullptr, string, nullptr));
    // An address that does not parse and one whose file is gone both answer fnfErr.
    return url && CFURLGetFSRef(url, t.file) ? noErr : fnfErr;
}

OSStatus QuietAliasAttempt(const Target& t, Boolean* wasChanged) {
    AliasHandle alias = t.Slot()->alias;
    if (!alias)
        return fnfErr;
    return FSResolveAliasWithMountFlags(nullptr, alias, t.file, wasChanged, kResolveAliasFileNoUI);
}

OSStatus FindQuietly(const Target& t) {
    const UInt8 order = gPrefs.LocateItemsUsing;
    if (order == kPathThenAlias || order == kPathOnly) {
        // A path that works at once leaves changed alone; the later steps may still set it.
        if (PathAttempt(t) == noErr)
            return noErr;
        if (order == kPathOnly)
            return fnfErr;
    }
    Boolean wasChanged = false;
    OSStatus err = QuietAliasAttempt(t, &wasChanged);
    if (err == noErr) {
        *t.changed = wasChanged;
        return noErr;
    }
    // The path is the second choice only for kAliasThenPath. Finding the file this way means that
    // the alias no longer leads to it, so the slot is reported as changed.
    if (err != userCanceledErr && order == kAliasThenPath && PathAttempt(t) == noErr) {
        *t.changed = true;
        return noErr;
    }
    // The alias's own error is returned, even when the path was tried after it and failed too.
    return err;
}

// The alias attempt when the user may be asked: in the background a quiet
// attempt first; a volume that is not there brings the program forward.
OSStatus InteractiveAliasAttempt(const Target& t) {
    AliasHandle alias = t.Slot()->alias;
    if (!alias)
        return fnfErr;
    Boolean wasChanged = false;
    if (gInBackground) {
        OSStatus err = QuietAliasAttempt(t, &wasChanged);
        if (err == noErr)
            return noErr;
        // Only a volume that is not there is worth interrupting the user for; any other error goes
        // back without a dialog.
        if (err != nsvErr)
            return err;
        ComeToFrontForAlert();
        UpdatePendingWindows();
    }
    // FSResolveAlias may put up a dialog, so hover tracking is reset first.
    ResetHoverTracking();
    OSStatus err = FSResolveAlias(nullptr, alias, t.file, &wasChanged);
    // The alias in the slot was updated while resolving, so the dock has to be saved.
    if (err == noErr && wasChanged)
        REPORT(SetDockDirty(t.dock, true));
    // A reference that leads to no existing file counts as not found, which lets the caller go on
    // to the path or the locate dialog.
    if (err == noErr && !FSIsFSRefValid(t.file))
        err = fnfErr;
    return err;
}

// The locate dialog: noErr with the file found; fnfErr otherwise, the slot
// then marked missing.
OSStatus Locate(const Target& t) {
    OSType creator = 0, type = 0;
    GetSlotTypeCreator(t.dock, t.position, t.layer, &creator, &type);
    CFRef<CFStringRef> name, targetName;
    CFStringRef identifier = nullptr;
    OSStatus err = CopySlotDisplayName(t.dock, t.position, t.layer, true, true, name.adopt());
    if (err == noErr)
        err = GetSlotIdentifier(t.dock, t.position, t.layer, &identifier);
    // An item known only by its path has no alias name: the search then has
    // no name to look for and the user chooses the item.
    if (CopySlotAliasTargetName(t.dock, t.position, t.layer, targetName.adopt()) != noErr)
        targetName.reset();
    // Only the display name and the identifier are required; a failure to get the alias name was
    // settled above.
    if (REPORT(err))
        return err;
    const bool cannotUpdate = IsDockReadOnly(t.dock) || IsSpecialDock(t.dock);
    Boolean found = false, cancelled = false;
    err = LocateMissingItem(identifier, type, creator, name, targetName,
                            SlotCountsAsFolder(t.Slot()), gPrefs.FindMissingItemsAutomatically,
                            false, &found, &cancelled, cannotUpdate, t.file);
    if (REPORT(err))
        return err;
    if (found) {
        *t.changed = true;
        return noErr;
    }
    SlotRecord* slot = t.Slot();
    // Marked and redrawn once; further failed searches find the mark already set.
    if (!slot->missing) {
        slot->missing = 1;
        REPORT(RedrawSlot(t.dock, t.position, t.layer));
    }
    return fnfErr;
}

// The file item's steps with interaction; located tells that the locate
// dialog found it (no parent-path or date step follows).
OSStatus FindInteractively(const Target& t, bool wasMissing, bool* located) {
    const UInt8 order = gPrefs.LocateItemsUsing;
    OSStatus err = fnfErr;
    if (order == kPathThenAlias || order == kPathOnly)
        err = PathAttempt(t);
    if (err != noErr && order != kPathOnly) {
        // With kAliasThenPath, an alias that fails with fnfErr and a path that works give noErr,
        // changed set and no dialog. With kPathOnly this step is passed over and a dead path leads
        // straight to the dialog.
        err = InteractiveAliasAttempt(t);
        // The user's cancel ends the search, so no locate dialog follows it.
        if (err == userCanceledErr)
            return err;
    }
    if (err != noErr && order == kAliasThenPath && PathAttempt(t) == noErr) {
        *t.changed = true;
        REPORT(SetDockDirty(t.dock, true));
        err = noErr;
    }
    if (err != noErr) {
        *located = true;
        return Locate(t);
    }
    ClearMissing(t, wasMissing);
    return noErr;
}

// A window item stands for the document its window shows; a window without one answers fnfErr.
OSStatus ResolveWindowItem(const Target& t) {
    AXUIElementRef element = nullptr;
    if (GetSlotUIElement(t.dock, t.position, t.layer, &element) != noErr || !element)
        return fnfErr;
    if (!IsUIElementValid(element))
        return fnfErr; // the window dock drops items of windows that are gone
    return GetWindowDocumentFSRef(element, t.file) ? noErr : fnfErr;
}

// A process item stands for the bundle its process runs from. The serial number is used only when
// it could be read.
OSStatus ResolveProcessItem(const Target& t, bool wasMissing) {
    UInt32 high = 0, low = 0;
    OSStatus err = GetSlotProcessSerialNumber(t.dock, t.position, t.layer, &high, &low);
    ProcessSerialNumber psn{high, low};
    if (err == noErr)
        err = GetProcessBundleLocation(&psn, t.file);
    if (err == noErr)
        ClearMissing(t, wasMissing);
    return err;
}

// A volume that is gone resolves to the startup disk's root.
OSStatus ResolveDiskItem(const Target& t, bool wasMissing) {
    SInt16 volume = 0;
    GetSlotVolumeRefNum(t.dock, t.position, t.layer, &volume);
    if (IsVolumeMounted(volume)) {
        OSStatus err = FSGetVolumeFSRef(volume, t.file);
        if (err == noErr)
            ClearMissing(t, wasMissing);
        return err;
    }
    // The missing mark is left as it was, since only a mounted volume clears it.
    return FSFindFolder(kOnSystemDisk, kVolumeRootFolderType, kDontCreateFolder, t.file);
}

void UpdateParentPath(const Target& t) {
    CFRef<CFStringRef> parent(CopyParentFolderPath(t.file));
    if (!parent)
        return;
    SlotRecord* slot = t.Slot();
    // A file that moved from /Jobs/A to /Jobs/B differs here even if the alias reported no change.
    // A slot with no recorded path yet takes one and counts as changed as well.
    if (slot->lastParentPath && CFEqual(slot->lastParentPath, parent))
        return;
    // The record owns its path as a raw reference; the holder takes the old one.
    const CFRef<CFStringRef> old(std::exchange(slot->lastParentPath, parent.release()));
    *t.changed = true;
}

void CompareDates(const Target& t) {
    // Once changed is set, the dates could add nothing.
    if (*t.changed || IsSpecialDock(t.dock))
        return;
    FSCatalogInfo info;
    if (FSGetCatalogInfo(t.file, kFSCatInfoCreateDate | kFSCatInfoContentMod, &info, nullptr,
                         nullptr, nullptr) != noErr)
        return;
    const SlotRecord* slot = t.Slot();
    // Any difference counts, not only a later date: a file replaced by an older copy is reported
    // too.
    if (!EqualUTCDateTimes(&info.createDate, &slot->creationDate) ||
        !EqualUTCDateTimes(&info.contentModDate, &slot->modificationDate))
        *t.changed = true;
}

} // namespace

OSStatus ResolveSlotToFile(DockHandle dock, SlotPosition position, SInt16 layer, FSRef* file,
                           Boolean* changed, Boolean interactive) {
    if (!dock || !*dock || !file || !changed)
        return paramErr;
    *changed = false;
    const Target t{dock, position, layer, file, changed};
    const SlotRecord* slot = t.Slot();
    if (!slot || slot->creator == kEmptySlotCode)
        return paramErr;
    // Read before the steps run, because they can change the mark.
    const bool wasMissing = slot->missing;
    Dates dates = Dates::check;
    OSStatus err = noErr;
    bool located = false;
    if (slot->windowItem) {
        err = ResolveWindowItem(t);
        dates = Dates::skip;
    } else if (slot->trashItem) {
        err = FindUserFolder(kTrashFolderType, file, true);
        if (err == noErr)
            ClearMissing(t, wasMissing);
        dates = Dates::skip;
    } else if (slot->processItem) {
        err = ResolveProcessItem(t, wasMissing);
    } else if (slot->diskItem) {
        err = ResolveDiskItem(t, wasMissing);
    } else if (interactive) {
        err = FindInteractively(t, wasMissing, &located);
    } else {
        // Unlike the interactive way, a quiet find leaves the missing mark as it stands.
        err = FindQuietly(t);
    }
    if (err != noErr || located)
        return err;
    // Runs before the dates, so a file found in another folder saves the catalog query.
    UpdateParentPath(t);
    if (dates == Dates::check)
        CompareDates(t);
    return noErr;
}

Boolean ResolveSlotAtIndexQuietly(DockHandle dock, SInt16 index, SlotPosition* position,
                                  SInt16* layer, FSRef* file, Boolean* changed) {
    // For an index without a slot nothing is resolved, and file and changed keep what the caller
    // had in them.
    return GetSlotPosition(dock, index, position, layer) &&
           ResolveSlotToFile(dock, *position, *layer, file, changed, false) == noErr;
}

// Decides from the recorded type, creator and item flags alone, so it also works for an item whose
// file cannot be found.
Boolean SlotCountsAsFolder(const SlotRecord* slot) {
    return IsFinderContainerType(slot->fileType, slot->creator) ||
           (slot->itemInfo & kLSItemInfoIsPackage);
}
