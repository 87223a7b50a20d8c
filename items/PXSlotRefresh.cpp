/*
 * Rebuilds a slot's item from a file and changes single parts of an item in place. A rebuild runs
 * through RefreshSlotFromFile: the user's settings go into a KeptSettings, the item is replaced,
 * the settings are put back, then the slot is redrawn and the file watch renewed; SetSlotFile and
 * RefreshSlotIfDrifted build on it. Icon changes meet in ResetSlotIcon and SetSlotIconFromFamily,
 * which drop the old icon first and can call each other. The slot record is looked up again after
 * calls that may change it, so a pointer taken before such a call should not be used after it.
 */
#include "items/PXSlotRefresh.h"

#include "app/PXDockShadows.h"
#include "app/PXHotKeys.h"
#include "app/SlotAction.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessLookups.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXURLs.h"
#include "items/PXClippingFiles.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotResolving.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXRecordIcons.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#include <cstring>

// Serves as a statement or as a condition: a bare REPORT notes a failure and goes on, while the
// form with if and return ends the function with it. The line number is that of the place of use.
#define REPORT(err) ReportError((err), "PXSlotRefresh", __LINE__)

namespace {

// What the user set on the item, kept across the rebuild.
struct KeptSettings {
    CFRef<CFStringRef> customName;
    // Owned by this struct and null when the item had no custom icon.
    Handle customIcon = nullptr;
    CFRef<CFTypeRef> openWith;
    CFRef<CFMutableArrayRef> recentItems;
    CFRef<CFStringRef> note;
    ItemHotKey hotKeys[kItemHotKeyCount];
    UInt8 label = 0;
    UInt32 usage = 0;

    // Copying is ruled out because two copies would dispose of the same icon handle.
    KeptSettings() = default;
    KeptSettings(const KeptSettings&) = delete;
    KeptSettings& operator=(const KeptSettings&) = delete;
    ~KeptSettings() {
        // SetSlotIconFromFamily only reads the family, so the handle is still ours after a restore
        // and is disposed of on early returns too.
        if (customIcon)
            DisposeHandle(customIcon);
    }
};

// Must run before the rebuild, while the slot still holds the old item. The references are
// retained and the note is copied, so they outlive that item. The caller has checked that the slot
// exists.
void KeepSettings(DockHandle dock, SlotPosition position, SInt16 layer, KeptSettings* kept) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // Both flags are read now because the slot pointer is not used again once the copying calls
    // below have begun.
    const bool customName = slot->customName, customIcon = slot->customIcon;
    kept->openWith = CFRef<CFTypeRef>::Retain(slot->openWith);
    kept->recentItems = CFRef<CFMutableArrayRef>::Retain(slot->recentItems);
    if (slot->note)
        kept->note.reset(CFStringCreateCopy(nullptr, slot->note));
    std::memcpy(kept->hotKeys, slot->hotKeys, sizeof kept->hotKeys);
    kept->label = slot->label;
    kept->usage = slot->usage;
    // Only a name the user gave is kept. Otherwise customName stays null and RestoreSettings
    // leaves the name that the rebuild took from the file.
    if (customName)
        CopySlotDisplayName(dock, position, layer, true, true, kept->customName.adopt());
    if (customIcon)
        CopySlotIconFamily(dock, position, layer, &kept->customIcon);
}

// The kept values go back into the rebuilt item.
OSStatus RestoreSettings(DockHandle dock, SlotPosition position, SInt16 layer, KeptSettings* kept) {
    // Plain fields go back first, then the parts that have setters, then the two references. The
    // first failing step ends the sequence, and the later ones are not tried.
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    slot->label = kept->label;
    slot->usage = kept->usage;
    std::memcpy(slot->hotKeys, kept->hotKeys, sizeof slot->hotKeys);
    // The call takes no slot, so the keys have to be back in the record before it runs.
    OSStatus err = RegisterHotKeys();
    // SetSlotName also sets the customName flag, so the flag comes back together with the name.
    if (err == noErr && kept->customName)
        err = SetSlotName(dock, position, layer, kept->customName);
    if (err == noErr && kept->note)
        err = SetSlotNote(dock, position, layer, kept->note);
    // Passing true for markCustom brings the customIcon flag back with the icon.
    if (err == noErr && kept->customIcon)
        err = SetSlotIconFromFamily(dock, position, layer, true, kept->customIcon);
    if (err != noErr)
        return err;
    // Looked up again because the setters above have worked on the slot since.
    slot = GetSlotRecord(dock, position, layer);
    // The record owns its fields as raw references; the holders take the old ones.
    const CFRef<CFTypeRef> oldOpenWith(std::exchange(slot->openWith, kept->openWith.release()));
    // A null value is put back as well: an item that had no recent items before the rebuild has
    // none after it, whatever the rebuild filled in.
    const CFRef<CFMutableArrayRef> oldRecent(
        std::exchange(slot->recentItems, kept->recentItems.release()));
    return noErr;
}

} // namespace

OSStatus RefreshSlotFromFile(DockHandle dock, SlotPosition position, SInt16 layer,
                             const FSRef* file) {
    if (!GetSlotRecord(dock, position, layer) || !file)
        return paramErr;
    FSCatalogInfo info;
    // Asked only for its status: an unreadable file ends the refresh here, before anything in the
    // slot is touched.
    OSStatus err = FSGetCatalogInfo(file, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr);
    if (REPORT(err))
        return err;
    // Lives to the end of the function, so its destructor frees what was kept on each of the
    // returns below.
    KeptSettings kept;
    KeepSettings(dock, position, layer, &kept);
    // A failed rebuild leaves the slot as it was: the item is never removed
    // for a file that cannot be read.
    err = ReplaceSlotWithDescription(dock, position, layer, file, true);
    if (err != noErr)
        return err; // reported by the rebuild
    err = RestoreSettings(dock, position, layer, &kept);
    if (REPORT(err))
        return err;
    // Drawn only after the restore, so that the user's own name and icon are shown and not those
    // of the file.
    err = RedrawSlot(dock, position, layer);
    if (REPORT(err))
        return err;
    // The slot may stand for another file than before, as it does after SetSlotFile.
    err = RequestFileWatchRebuild();
    REPORT(err);
    return err;
}

namespace {

// The file's URL string, or null.
CFStringRef CopyFileURLString(const FSRef* file) {
    // CFURLGetString returns a string that belongs to the URL, so it is copied before url is
    // released. The caller owns the copy.
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, file));
    return url ? CFStringCreateCopy(nullptr, CFURLGetString(url)) : nullptr;
}

} // namespace

OSStatus SetSlotFile(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* file,
                     Boolean noUndo) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || slot->creator == kEmptySlotCode || !file)
        return paramErr;
    FSRef oldFile;
    Boolean changed = false;
    // The old file has to be found before the rebuild, while the slot still refers to it. The
    // search asks the user nothing; when it fails, oldURL is null and the change gets no undo
    // step.
    CFRef<CFStringRef> oldURL(ResolveSlotToFile(dock, position, layer, &oldFile, &changed, false) ==
                                      noErr
                                  ? CopyFileURLString(&oldFile)
                                  : nullptr);
    // The rebuild removes the old item, which would close its window: the
    // window is held aside and given to the new item.
    TItemOptionsWindow* window = slot->itemOptionsWindow;
    slot->itemOptionsWindow = nullptr;
    OSStatus err = RefreshSlotFromFile(dock, position, layer, file);
    // Handed back before the status is tested: after a failed rebuild the old item is still there
    // and needs its window again.
    GetSlotRecord(dock, position, layer)->itemOptionsWindow = window;
    if (err != noErr)
        return err;
    ItemOptionsWindowItemRebuilt(window);
    REPORT(SetLayerNeedsArranging(dock, layer, true));
    CFRef<CFStringRef> newURL(CopyFileURLString(file));
    if (noUndo || !oldURL || !newURL)
        return noErr;
    // Layer comes before position in this call, the reverse of the order used by the other slot
    // functions here.
    return PostSlotPropertyAction(dock, layer, position, FourCC("pLCT"), oldURL.get(),
                                  newURL.get());
}

namespace {
// Indexes into kMainStrings for the name that SetSlotName stores when it is given an empty one: 90
// for a URL item, 91 for any other item.
constexpr SInt16 kUntitledAddress = 90;
constexpr SInt16 kUntitledItem = 91;

OSStatus ChangeURL(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef url) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // Worked out before the string is swapped, since the old URL is needed for it. An item without
    // a URL counts as kURLClassOther.
    const SInt32 oldClass = slot->url ? ClassifyURLScheme(slot->url) : kURLClassOther;
    CFStringRef copy = CFStringCreateCopy(nullptr, url);
    if (!copy)
        return memFullErr;
    // The copy was made first, so running out of memory leaves the old URL in place. The old
    // string is held until the function returns, which keeps url valid below even when the caller
    // passed the slot's own string.
    const CFRef<CFStringRef> oldURL(std::exchange(slot->url, copy));
    // A new address of the same class keeps the icon, and the options window is not told. With
    // another class the icon and the choice of programs to open it with no longer fit, so both are
    // renewed.
    if (ClassifyURLScheme(url) != oldClass) {
        REPORT(ResetSlotIcon(dock, position, layer));
        REPORT(RedrawSlot(dock, position, layer));
        if (TItemOptionsWindow* window = GetSlotRecord(dock, position, layer)->itemOptionsWindow) {
            ItemOptionsWindowPropertyChanged(window, FourCC("Icon"));
            ItemOptionsWindowUpdateOpenWithMenu(window);
            ItemOptionsWindowPropertyChanged(window, FourCC("pOPW"));
        }
    }
    return SetDockDirty(dock, true);
}

OSStatus MakeURLItem(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef url,
                     Boolean redraw) {
    // The old item goes first, so nothing of it carries over into the new one. This is the
    // difference from ChangeURL, which keeps the item and swaps its address.
    OSStatus err = EmptySlotForNewItem(dock, position, layer);
    if (REPORT(err))
        return err;
    CFRef<CFMutableDictionaryRef> description(CopyURLItemDescription(url));
    if (!description)
        return memFullErr;
    err = SetSlotFromDictionary(dock, position, layer, description, false, false,
                                kCurrentSlotDataVersion);
    if (REPORT(err))
        return err;
    // A dictionary's empty address makes no address item, but an address
    // item made new is one while its address is still to be typed.
    if (SlotRecord* slot = GetSlotRecord(dock, position, layer); !slot->urlItem) {
        // ResetSlotIcon picks its branch by this flag, so the icon is chosen again once the flag
        // is set.
        slot->urlItem = 1;
        REPORT(ResetSlotIcon(dock, position, layer));
    }
    if (redraw)
        REPORT(RedrawSlot(dock, position, layer));
    return SetDockDirty(dock, true);
}

} // namespace

OSStatus SetSlotName(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef name) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !name || slot->creator == kEmptySlotCode)
        return paramErr;
    // An empty name on a URL item stores string 90. The customName flag is set below all the same,
    // so a later refresh keeps that default like a typed name.
    CFStringRef stored = CFStringGetLength(name) == 0
                             ? CopyIndStringAsCFString(
                                   kMainStrings, slot->urlItem ? kUntitledAddress : kUntitledItem)
                             : CFStringCreateCopy(nullptr, name);
    if (!stored)
        return memFullErr;
    // The new string is ready before the record is changed, so a failed copy leaves the old name
    // and its flag alone.
    slot = GetSlotRecord(dock, position, layer);
    const CFRef<CFStringRef> oldName(std::exchange(slot->name, stored));
    slot->customName = 1;
    // The cached layout belongs to the old name and has to be made anew.
    slot->nameLayoutCached = 0;
    // Read before the redraw, because the slot pointer is not used after it.
    const bool urlItem = slot->urlItem;
    if ((*dock)->showName) {
        REPORT(RedrawSlot(dock, position, layer));
        REPORT(UpdateDockShadow(dock));
    }
    if (!urlItem)
        REPORT(UpdateHoverAtMouse(dock));
    return noErr;
}

OSStatus SetSlotURLString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef url,
                          Boolean rebuild, Boolean redraw) {
    if (!dock || !*dock || !url)
        return paramErr;
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return noErr;
    // The redraw argument counts only for a new item; ChangeURL redraws by itself when the scheme
    // class changes. An empty slot goes the second way even if its urlItem flag is set.
    if (slot->urlItem && slot->creator != kEmptySlotCode && !rebuild)
        return ChangeURL(dock, position, layer, url);
    return MakeURLItem(dock, position, layer, url, redraw);
}

// ---- Icons ----

namespace {

void ReleaseSlotIcon(DockHandle dock, SlotPosition position, SInt16 layer) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // The field is cleared before the reference is released, so the record does not point to a
    // released icon in between.
    if (IconRef old = slot->icon) {
        slot->icon = nullptr;
        REPORT(ReleaseIconRef(old));
    }
}

// Overwrites the icon field without releasing what it held, so ReleaseSlotIcon must have run
// before. If the system gives no icon, the field becomes null.
void SetSystemIcon(DockHandle dock, SlotPosition position, SInt16 layer, OSType creator,
                   OSType type) {
    IconRef icon = nullptr;
    GetIconRef(kOnSystemDisk, creator, type, &icon);
    GetSlotRecord(dock, position, layer)->icon = icon;
}

// A clipping shows a thumbnail of its picture when the user wants them,
// else the icon of its clipping kind.
void ResetClippingIcon(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFArrayRef flavors = GetSlotRecord(dock, position, layer)->clipping;
    if (flavors && gPrefs.CreateThumbnailsForClippings) {
        if (Handle family = CreateClippingThumbnailIconFamily(flavors)) {
            REPORT(SetSlotIconFromFamily(dock, position, layer, true, family));
            // The family was only read by the setter and is still ours to dispose of.
            DisposeHandle(family);
            // Data that made no icon leaves the field null, and the icon of the clipping kind is
            // used instead.
            if (GetSlotRecord(dock, position, layer)->icon)
                return;
        }
    }
    OSType type = flavors ? GetClippingTypeForFlavors(flavors) : FourCC("clpu");
    // Only these three types pass through; any other type derived from the contents becomes clpu,
    // as does a clipping without contents.
    if (type != FourCC("clps") && type != FourCC("clpt") && type != FourCC("clpp"))
        type = FourCC("clpu");
    SetSystemIcon(dock, position, layer, kSystemIconsCreator, type);
}

// The icon of the item's file (of the first alias inside a folder with the
// bundle bit); false when the item cannot be found without asking.
bool SetIconFromFile(DockHandle dock, SlotPosition position, SInt16 layer) {
    FSRef file;
    Boolean changed = false;
    if (ResolveSlotToFile(dock, position, layer, &file, &changed, false) != noErr)
        return false;
    Boolean folder = false, bundleBit = false, package = false;
    FSRef source = file, target;
    // All the tests must pass before source moves to the alias's target. A package, or a folder
    // without a usable alias, keeps its own icon.
    if (FSIsBundle(&file, nullptr, &folder, &bundleBit, &package, nullptr) == noErr && folder &&
        bundleBit && !package && ResolveFirstAliasInFolder(&file, &target) == noErr)
        source = target;
    IconRef icon = nullptr;
    // False sends ResetSlotIcon on to the fallback, so a file that was found but gives no icon is
    // treated like one that was not found.
    if (GetIconRefFromFSRef(&source, &icon, nullptr) != noErr || !icon)
        return false;
    GetSlotRecord(dock, position, layer)->icon = icon;
    return true;
}

void SetFallbackIcon(DockHandle dock, SlotPosition position, SInt16 layer) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (slot->trashItem) {
        IconRef icon = nullptr;
        AcquireTrashIcon(gTrashHasFiles ? FourCC("pFTI") : FourCC("pETI"), &icon);
        GetSlotRecord(dock, position, layer)->icon = icon;
        return;
    }
    // Worked on as copies, so the record keeps its own codes. A slot with MACS and fold asks for
    // kGenericFolderIcon under kSystemIconsCreator, one with MACS and disk for hdsk; other pairs
    // are passed on as recorded unless genericIcon is set.
    OSType creator = slot->creator, type = slot->fileType;
    if (slot->genericIcon)
        type = GenericIconType(slot->genericIconIndex, &creator);
    else if (creator == FourCC("MACS") && type == FourCC("fold"))
        creator = kSystemIconsCreator, type = kGenericFolderIcon;
    else if (creator == FourCC("MACS") && type == FourCC("disk"))
        creator = kSystemIconsCreator, type = FourCC("hdsk");
    SetSystemIcon(dock, position, layer, creator, type);
}

} // namespace

OSStatus ResetSlotIcon(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!dock || !*dock)
        return paramErr;
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return noErr;
    // Released before a branch is chosen, because the helpers below write the field without
    // looking at what it held.
    ReleaseSlotIcon(dock, position, layer);
    slot = GetSlotRecord(dock, position, layer);
    if (slot->clippingItem) {
        ResetClippingIcon(dock, position, layer);
    } else if (slot->urlItem) {
        // A URL item without its URL has no icon.
        if (slot->url)
            SetSystemIcon(dock, position, layer, kSystemIconsCreator,
                          GetInternetLocationType(slot->url));
    } else if (slot->genericIcon || slot->trashItem || !SetIconFromFile(dock, position, layer)) {
        // The order of the tests matters: a generic or trash item gets here without
        // SetIconFromFile being called, which would otherwise give it the icon of a file.
        SetFallbackIcon(dock, position, layer);
    }
    return noErr;
}

OSStatus SetSlotIconFromFamily(DockHandle dock, SlotPosition position, SInt16 layer,
                               Boolean markCustom, Handle family) {
    if (!dock || !*dock || !GetSlotRecord(dock, position, layer))
        return paramErr;
    ReleaseSlotIcon(dock, position, layer);
    // Null, purged and zero-length handles all mean that the caller has no icon to give.
    if (!family || !*family || GetHandleSize(family) == 0) {
        OSStatus err = ResetSlotIcon(dock, position, layer);
        // Cleared after the reset, because resetting a clipping can set the flag again when it
        // puts a thumbnail in.
        if (markCustom)
            GetSlotRecord(dock, position, layer)->customIcon = 0;
        return err;
    }
    IconRef icon = nullptr;
    // A family that makes no icon leaves the slot without one.
    GetIconRefFromIconFamilyPtr(*family, GetHandleSize(family), &icon);
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    slot->icon = icon;
    if (markCustom)
        slot->customIcon = 1;
    return noErr;
}

// ---- Clippings ----

namespace {

// Whether the item still carries the name its old contents gave it.
bool HasDefaultClippingName(DockHandle dock, SlotPosition position, SInt16 layer,
                            CFArrayRef oldFlavors) {
    // Derives the name again from the old contents and compares it with the shown one. If the
    // contents give Hello, an item shown as Hello counts as unnamed by the user, while Hello 2 or
    // hello counts as the user's own name. Contents that give no name answer false, so the present
    // name stays.
    CFRef<CFStringRef> derived(CopyClippingNameFromFlavors(oldFlavors));
    if (!derived || CFStringGetLength(derived) == 0)
        return false;
    CFStringRef shown = nullptr;
    CopySlotDisplayName(dock, position, layer, true, true, &shown);
    CFRef<CFStringRef> held(shown);
    return held && CFStringCompare(derived, held, 0) == kCFCompareEqualTo;
}

} // namespace

OSStatus SetSlotClipping(DockHandle dock, SlotPosition position, SInt16 layer,
                         CFArrayRef flavorLists) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !flavorLists || CFGetTypeID(flavorLists) != CFArrayGetTypeID())
        return paramErr;
    // The record holds its own array, which later edits of the item change.
    CFMutableArrayRef copy = CFArrayCreateMutableCopy(nullptr, 0, flavorLists);
    if (!copy)
        return memFullErr;
    bool defaultName = false;
    // Has to be asked before the swap, while the old contents are still in the record.
    if (slot->clipping)
        defaultName = HasDefaultClippingName(dock, position, layer, slot->clipping);
    slot = GetSlotRecord(dock, position, layer);
    // The record owns its clipping as a raw reference; the holder takes the old one.
    const CFRef<CFMutableArrayRef> old(std::exchange(slot->clipping, copy));
    slot->clippingEndianness = 1;
    // New contents that yield no name leave the old name in place.
    if (defaultName) {
        CFRef<CFStringRef> name(CopyClippingNameFromFlavors(flavorLists));
        if (name && CFStringGetLength(name) > 0)
            REPORT(SetSlotStringProperty(dock, position, layer, FourCC("pnam"), name, true, false));
    }
    // Comes last because the icon is made from the contents just stored.
    return ResetSlotIcon(dock, position, layer);
}

// ---- The file manager ----

namespace {

OSStatus AskFileManager(DockHandle dock, const FSRef* file, SInt16 mode) {
    OSStatus err = noErr;
    // Each step runs only if the one before succeeded, so the docks are not minimised for a file
    // that could not be shown.
    if (mode == kRevealSlot) {
        err = RevealInFileManager(file);
        if (err == noErr)
            err = MinimiseDocksInBackground();
        if (err == noErr)
            err = ApplyItemOpenAction(dock);
    } else if (mode == kShowSlotInformation) {
        err = ShowInfoForFile(file);
        if (err == noErr)
            err = MinimiseDocksInBackground();
        // Another program shows the information window.
        if (gPrefs.EnableSuperGetInfoSupport)
            return err;
    }
    // The file manager comes forward last, after the docks have been minimised; an earlier failure
    // skips this and becomes the answer.
    return err == noErr ? ActivateFileManager() : err;
}

} // namespace

void RefreshSlotIfDrifted(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* file,
                          Boolean changed, Boolean stationery) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // Both marks are turned into bool first, so two different nonzero values count as the same.
    if (!slot || (!changed && bool(slot->stationery) == bool(stationery)))
        return;
    RefreshSlotFromFile(dock, position, layer, file); // reports its own failure
    // The hover display may still describe the item as it was before the rebuild. Tracking is
    // therefore reset first and then taken up again at the mouse.
    if (gHoveredDock == dock) {
        REPORT(ResetHoverTracking());
        REPORT(UpdateHoverAtMouse(dock));
    }
}

OSStatus ShowSlotInFileManager(DockHandle dock, SlotPosition position, SInt16 layer, SInt16 mode) {
    if (!dock || !*dock)
        return paramErr;
    if (!SlotRefersToFile(dock, position, layer, true))
        return noErr;
    FSRef file;
    Boolean changed = false;
    if (ResolveSlotToFile(dock, position, layer, &file, &changed, true) != noErr)
        return noErr; // the locate dialog has spoken
    UInt8 label = 0;
    Boolean stationery = false;
    // Without a readable label there is no stationery mark to compare, so the rebuild is skipped
    // even when changed is set.
    if (!IsSpecialDock(dock) && GetFileLabel(&file, &label, &stationery) == noErr)
        RefreshSlotIfDrifted(dock, position, layer, &file, changed, stationery);
    // Uses the file resolved above, so a rebuild that failed does not stop the file from being
    // shown.
    OSStatus err = AskFileManager(dock, &file, mode);
    if (err == procNotFound)
        return noErr; // no file manager runs: nothing to tell
    REPORT(err);
    return err;
}
