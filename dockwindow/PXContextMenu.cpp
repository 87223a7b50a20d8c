/*
 * Builds the contextual menu for a dock's selection, shows it beside the clicked slot and carries
 * out the choice. A ContextMenu gathers the menu, its submenus and facts about the slot while the
 * Add functions append entries in display order. Choices that need the live submenus act at once;
 * the others are copied into gPendingMenuChoice, and PerformPendingContextCommand runs them later
 * from the event loop. A single folder may get the folder pop-up instead, whose action is
 * performed directly. Unless an error ends them early, these routes finish by deselecting the
 * slots of a dock in button mode.
 */
#include "dockwindow/PXContextMenu.h"

#include "app/PXEmptyTrash.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessActions.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXRunningApplicationsMenu.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXApplicationWindows.h"
#include "dockwindow/PXAutomaticDockLists.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXSelectionCommands.h"
#include "dockwindow/PXSelectionEdits.h"
#include "dockwindow/PXSelectionOpening.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXMenuHelpers.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXTrashMenus.h"
#include "foundation/PXURLs.h"
#include "items/PXClippingCommands.h"
#include "items/PXDeferredDrops.h"
#include "items/PXFolderMenus.h"
#include "items/PXOpenWithChoices.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXSlotRecentItems.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/icons/Icons.h"
#include "platform/launch/Launch.h"
#include "platform/launch/RecentDocuments.h"
#include "platform/menus/Menus.h"
#include "platform/processes/Processes.h"
#include "scripting/PXAppleScript.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXItemOptionsShowing.h"
#include "settingsui/PXSettingsWindows.h"
#include "windows/HILabelView.h"

#include <algorithm>
#include <memory>
#include <vector>

// Holds one choice at a time: a new one overwrites a choice not yet performed. The other fields
// count just while contextPending is set.
PendingMenuChoice gPendingMenuChoice{};

// The reporter hands the error back, so the macro can stand inside a condition or a return.
#define REPORT(err) ReportAndPass((err), "PXDocks", __LINE__)

namespace {
// File items carry their FSRef under this creator and tag. The open-with and contents submenus are
// read back with the same pair, so a change here must match the code that fills them.
constexpr PropertyCreator kDockCreator = FourCC("Dock");
constexpr PropertyTag kFileProperty = FourCC("fsrf");
constexpr MenuCommand kRunScriptCommand = FourCC("RASc");
constexpr MenuCommand kQuitCommand = 10; // the class library's quit
constexpr MenuCommand kCloseWindowCommand = 4;
// A tracked choice names its menu by ID, and ActAtOnce tells the submenus apart by it, so the IDs
// must differ from each other and from the contextual menu's own.
constexpr MenuID kOpenWithMenuID = 183;
constexpr MenuID kRecentDocumentsMenuID = 150;
constexpr MenuID kItemPreviewMenuID = 187;
constexpr MenuID kPasteIntoApplicationMenuID = 156;
// A folder with more entries than this shows the contextual menu with its
// contents as a submenu when FourCC("pDMP") asks for it.
constexpr UInt32 kLargeFolderEntries = 48;
// The enclosing-folders submenu lists at most this many levels.
constexpr int kMaxEnclosingLevels = 64;

// Both codes must match: type 'fold' under a creator other than 'MACS' is not taken for a folder.
bool IsFolderLike(OSType type, OSType creator) {
    return creator == FourCC("MACS") &&
           (type == FourCC("fold") || type == FourCC("disk") || type == FourCC("SFld"));
}

// The menu as it is built and shown, and everything it holds for the time.
struct ContextMenu {
    // BuildDockContextMenu fills the members from here to preview by position in a braced list, so
    // their order must stay as it is.
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    MenuRef menu = nullptr;
    std::vector<MenuRef> submenus; // released at the end
    // The menus of contents and preview are not put in submenus, so the destructor does not
    // release them by hand; these two objects are destroyed as members after its body has run.
    std::unique_ptr<TFileSubMenu> contents;
    std::unique_ptr<TSubMenu> preview;
    // The label picker's item index, 0 when the menu has none. pickerStart is the value it was
    // shown with, against which ActAtOnce detects a change.
    MenuItemIndex picker = 0;
    UInt32 pickerStart = 0;
    bool single = false;
    OSType type = 0, creator = 0;
    // Set by ShowsFolderPopUp, before the menu is built, and read by AddFileSubmenus.
    bool largeFolder = false;
    // This and the next four are borrowed from submenus, which releases them. Null means the
    // submenu was not offered; ActAtOnce and Queue test for that before reading its items.
    MenuRef openWith = nullptr;
    MenuRef recent = nullptr;
    MenuRef windows = nullptr;
    MenuRef trashVolumes = nullptr;
    MenuRef pasteInto = nullptr;

    ~ContextMenu() {
        for (MenuRef m : submenus)
            ReleaseMenu(m);
        if (menu)
            ReleaseMenu(menu);
    }

    // A text that cannot be fetched drops the entry silently. When name is given it is put into
    // the text, and metacharacters in it are shown as they are.
    void Item(SInt16 index, MenuCommand command, MenuItemAttributes attributes = 0,
              CFStringRef name = nullptr, UInt8 modifiers = kMenuNoModifiers) {
        CFRef<CFStringRef> text(name ? CopyIndStringWithParam(kMenuStrings, index, name)
                                     : CopyIndStringAsCFString(kMenuStrings, index));
        if (!text)
            return;
        MenuItemIndex item = 0;
        if (AppendMenuItemTextWithCFString(menu, text, attributes | kMenuItemAttrIgnoreMeta,
                                           command, &item) == noErr)
            SetMenuItemModifiers(menu, item, modifiers);
    }
    // Asking twice in a row adds one line, so each block can ask for a separator without knowing
    // whether the block before it added anything.
    void Separator() {
        if (!IsLastMenuItemSeparator(menu))
            AppendMenuItemTextWithCFString(menu, nullptr, kMenuItemAttrSeparator, 0, nullptr);
    }
    // The submenu is attached after its item was appended; if that fails, it stays unattached and
    // is still released with the others.
    void Submenu(SInt16 index, MenuRef submenu) {
        CFRef<CFStringRef> text(CopyIndStringAsCFString(kMenuStrings, index));
        MenuItemIndex item = 0;
        if (text &&
            AppendMenuItemTextWithCFString(menu, text, kMenuItemAttrIgnoreMeta, 0, &item) == noErr)
            SetMenuItemHierarchicalMenu(menu, item, submenu);
    }
    // The menu is listed for release as soon as it exists, so a caller may give up on it without
    // cleaning up. Null means it could not be made.
    MenuRef NewSubmenu(MenuID id) {
        MenuRef m = nullptr;
        if (CreateNewMenu(id, 0, &m) == noErr)
            submenus.push_back(m);
        return m;
    }
    bool ResolveFile(FSRef* file) const {
        return ResolveSlotQuietly(dock, position, layer, file) == noErr;
    }
};

// A name like "(2) Tidy.scpt" is listed as "Tidy": the parenthesised prefix
// and the character after it only set the order.
CFStringRef CopyNameWithoutSortPrefix(CFStringRef name) {
    // For "(2) Tidy" the parenthesis closes at 2, the rest starts at 4 and "Tidy" remains. For
    // "(2)" the start would be 4 in a name of length 3, so the whole name is kept.
    CFIndex length = CFStringGetLength(name);
    if (length == 0 || CFStringGetCharacterAtIndex(name, 0) != '(')
        return CFStringCreateCopy(nullptr, name);
    CFRange close = CFStringFind(name, CFSTR(")"), 0);
    if (close.location == kCFNotFound || close.location + 2 > length)
        return CFStringCreateCopy(nullptr, name);
    CFIndex start = close.location + 2;
    return CFStringCreateWithSubstring(nullptr, name, CFRangeMake(start, length - start));
}

// Counts the selected slots of the dock. The last one visited is stored even when there are
// several, and last is untouched when there are none.
bool Single(DockHandle dock, SlotPosition* last) {
    SInt32 count = 0;
    ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16) {
        count++;
        *last = position;
        return OSStatus(noErr);
    });
    return count == 1;
}

// The folders above the file, nearest first, each an item with its file.
void FillEnclosingFoldersMenu(MenuRef menu, const FSRef* file) {
    FSRef current = *file;
    // Item n must be the folder n levels up, because ChooseEnclosingFolder climbs by the item
    // number: for /a/b/c.txt item 1 is b and item 2 is a. This is why a folder that cannot be
    // listed ends the menu instead of being skipped.
    for (int level = 0; level < kMaxEnclosingLevels; level++) {
        FSRef parent;
        // A folder that is its own parent ends the climb too, so the same folder is not listed
        // over and over.
        if (FSGetParent(&current, &parent) != noErr || IsEqualFSRef(&parent, &current))
            return;
        CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&parent, true));
        MenuItemIndex item = 0;
        if (!name || AppendMenuItemTextWithCFString(menu, name, kMenuItemAttrIgnoreMeta, 0, &item))
            return;
        SetMenuItemProperty(menu, item, kDockCreator, kFileProperty, sizeof parent, &parent);
        SetMenuItemFileIcon(menu, item, &parent);
        // A folder whose parent is fsRtParID is the root of its volume; it has been listed, and
        // nothing above it is.
        if (FSGetParentDirID(&parent) == fsRtParID)
            return;
        current = parent;
    }
}

void AddEnclosingFolders(ContextMenu& c, const FSRef* file) {
    // For a volume's root there is no folder above, so the submenu is left out.
    if (FSGetParentDirID(file) == fsRtParID)
        return;
    MenuRef folders = c.NewSubmenu(kEnclosingFoldersMenuID);
    if (!folders)
        return;
    FillEnclosingFoldersMenu(folders, file);
    c.Separator();
    c.Submenu(kEnclosingText, folders);
}

// A window that is not minimised and whose zoom button works can be
// minimised and zoomed from its item; any window can be closed.
void AddWindowEntries(ContextMenu& c) {
    // Command 3 is also the open entry of other items, so both arrive at OpenSelection.
    c.Item(kBringToFrontText, 3);
    // With several windows selected, bringing them forward is the one entry offered.
    if (!c.single)
        return;
    AXUIElementRef window = nullptr;
    if (GetSlotUIElement(c.dock, c.position, c.layer, &window) == noErr && window &&
        !IsUIElementMinimized(window) && CanPressUIElementZoomButton(window)) {
        c.Item(kMinimiseWindowText, FourCC("Mini"));
        c.Item(kZoomWindowText, FourCC("Zoom"));
    }
    c.Item(kCloseWindowText, kCloseWindowCommand);
    FSRef file;
    if (!c.ResolveFile(&file))
        return;
    c.Item(kInfoText, FourCC("Info"));
    c.Item(kShowText, FourCC("Show"));
    AddEnclosingFolders(c, &file);
}

// Declared ahead because the Trash entries below need it before its definition.
void AlternatePair(ContextMenu& c, SInt16 first, MenuCommand firstCommand, SInt16 second,
                   MenuCommand secondCommand, CFStringRef name);

// The Trash's entries while it holds items: emptying it (asking first when
// "ShowTrashWarning" is on, with the entry that does not ask while Alt is
// held), each disk's trash as a submenu when "ShowSeparateDisksInTrash
// ContextualMenu" asks for it and there is more than one, and the count.
// Nothing here erases securely, so no secure entries are offered.
void AddTrashEntries(ContextMenu& c) {
    // The count kept as the trash changes serves while the desktop trash
    // shows it; else it is counted now.
    const UInt32 count =
        gPrefs.ShowNumberOfItemsInDesktopTrash ? gTrashItemCount : CountFilesInTrash();
    // An empty Trash adds no entry at all, not even the count.
    if (count == 0)
        return;
    // Both commands reach EmptyTrash; 'ETrN' is the one that makes its second argument true. With
    // the warning off, the single entry still sends 'ETra'.
    if (gPrefs.ShowTrashWarning)
        AlternatePair(c, kEmptyTrashAskingText, FourCC("ETra"), kEmptyTrashText, FourCC("ETrN"),
                      nullptr);
    else
        c.Item(kEmptyTrashText, FourCC("ETra"));
    if (gPrefs.ShowSeparateDisksInTrashContextualMenu) {
        MenuRef volumes = NewVolumeTrashMenu(VolumesWithTrash(gPrefs.DrawIconsInMenus),
                                             gPrefs.DrawIconsInMenus, false);
        // Kept for release even if it is not attached, which happens when it lists fewer than two
        // disks.
        if (volumes)
            c.submenus.push_back(volumes);
        if (volumes && CountMenuItems(volumes) > 1) {
            c.trashVolumes = volumes;
            c.Submenu(kEmptyDiskTrashText, volumes);
        }
    }
    // The count is a disabled line: it informs and cannot be chosen.
    CFRef<CFStringRef> line(CopyTrashCountText(count));
    if (line)
        AppendMenuItemTextWithCFString(c.menu, line,
                                       kMenuItemAttrDisabled | kMenuItemAttrIgnoreMeta, 0, nullptr);
}

// The clippings' entries: paste into a running application, copy, and the
// rewriting commands the selection allows, and editing in the viewer.
void AddClippingEntries(ContextMenu& c) {
    // pasteInto is set just when the submenu was filled and attached, so a list that failed or
    // stayed empty is never asked for a process.
    MenuRef running = c.NewSubmenu(kPasteIntoApplicationMenuID);
    if (running && FillRunningApplicationsMenu(running, false) == noErr &&
        CountMenuItems(running) > 0) {
        c.pasteInto = running;
        c.Submenu(kPasteIntoText, running);
    }
    c.Item(kCopyClippingText, FourCC("CpyC"));
    // Under the classroom lock pasting and copying remain, and the entries that change a clipping
    // are left out.
    if (gPrefs.ClassroomLockInForce)
        return;
    if (AllSelectedAreTextClippings(c.dock))
        c.Item(kMakePlainTextText, FourCC("Plai"));
    if (AllSelectedAreURLClippings(c.dock))
        c.Item(kMakeURLItemText, FourCC("MURL"));
    c.Item(kEditClippingText, FourCC("EClp"));
}

void AddKindBlock(ContextMenu& c) {
    DockHandle dock = c.dock;
    // Each test must hold for the whole selection, so a mixed one, such as a disk with a clipping,
    // matches no branch and gets no kind block.
    if (SelectionIsAll(dock, [](const SlotRecord& s) { return s.diskItem != 0; })) {
        c.Item(kEjectText, FourCC("Ejec"));
    } else if (SelectionIsAll(dock, [](const SlotRecord& s) { return s.trashItem != 0; })) {
        AddTrashEntries(c);
    } else if (SelectionIsAll(dock, [](const SlotRecord& s) { return s.clippingItem != 0; })) {
        AddClippingEntries(c);
    } else if (SelectionIsAll(dock, [](const SlotRecord& s) { return s.urlItem != 0; })) {
        c.Item(kCopyURLText, FourCC("CpyU"));
        if (!gPrefs.ClassroomLockInForce)
            c.Item(kMakeClippingText, FourCC("MClp"));
    }
}

// The scripts of the application's own scripts folder.
void AddApplicationScripts(ContextMenu& c) {
    // Scripts belong to one application, so several selected items or another file type add none.
    if (!c.single || (c.type != FourCC("APPL") && c.type != FourCC("FNDR")))
        return;
    CFStringRef identifier = nullptr;
    GetSlotIdentifier(c.dock, c.position, c.layer, &identifier);
    FSRef folder;
    if (!FindApplicationScriptsFolder(c.creator, identifier, &folder))
        return;
    struct Script {
        CFRef<CFStringRef> name;
        FSRef file;
    };
    std::vector<Script> scripts;
    UInt16 count = 0;
    FSGetNumFiles(&folder, &count);
    // Files in the folder are indexed from 1. One that cannot be read or is no script is skipped.
    for (UInt16 i = 1; i <= count; i++) {
        FSRef file;
        if (FSGetIndFile(&folder, i, &file) != noErr || !IsScriptFile(&file))
            continue;
        CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&file, false));
        if (name)
            scripts.push_back({CFRef<CFStringRef>(CopyFileNameWithoutExtension(name)), file});
    }
    // Sorting uses the names with their prefixes, which are taken off afterwards for display. "(1)
    // Zip" thus comes before "(2) Add", though the menu shows Zip and Add.
    std::sort(scripts.begin(), scripts.end(), [](const Script& a, const Script& b) {
        return CFStringCompareForSorting(a.name, b.name) == kCFCompareLessThan;
    });
    for (const Script& s : scripts) {
        CFRef<CFStringRef> shown(CopyNameWithoutSortPrefix(s.name));
        MenuItemIndex item = 0;
        if (shown && AppendMenuItemTextWithCFString(c.menu, shown, kMenuItemAttrIgnoreMeta,
                                                    kRunScriptCommand, &item) == noErr)
            SetMenuItemProperty(c.menu, item, kDockCreator, kFileProperty, sizeof s.file, &s.file);
    }
}

// Keeping the items of the process dock there for good, taking them off
// that list again, or never showing their applications.
void AddProcessDockListEntries(ContextMenu& c) {
    const bool processes =
        SelectionIsAll(c.dock, [](const SlotRecord& s) { return s.processItem != 0; });
    // Starts true and turns false at the first slot that is not in the permanent list.
    bool permanent = true;
    ForEachSelectedSlot(c.dock, [&](SlotPosition position, SInt16 layer) {
        permanent = permanent && IsSlotInPermanentList(c.dock, position, layer, FourCC("Proc"));
        return OSStatus(noErr);
    });
    // An unlisted process item gets both the keep and the exclude entry, and a listed one gets
    // just exclude. A selection that is not all process items gets keep or remove, depending on
    // whether all of it is listed.
    if (!permanent)
        c.Item(kKeepInDockText, FourCC("KInD"));
    if (processes)
        c.Item(kExcludeFromDockText, FourCC("EFmD"));
    else if (permanent)
        c.Item(kRemoveFromDockText, FourCC("RFmD"));
}

// Step 9: what the items' files offer, and moving the items to the trash
// (in the automatic docks removing an item means something else).
void AddFileEntries(ContextMenu& c) {
    const bool classroom = gPrefs.ClassroomLockInForce;
    // URL items and clippings are settled here and return, because the test below refuses them;
    // moving to the trash is their one entry in this block.
    if (SelectionIsAll(c.dock, [](const SlotRecord& s) { return s.urlItem || s.clippingItem; })) {
        if (!classroom)
            c.Item(kMoveToTrashText, FourCC("Tras"));
        return;
    }
    // One empty, URL, clipping or window slot in the selection is enough to leave the whole block
    // out.
    if (!SelectionIsAll(c.dock, [](const SlotRecord& s) {
            return s.fileType != kEmptySlotCode && !s.urlItem && !s.clippingItem && !s.windowItem;
        }))
        return;
    c.Item(kInfoText, FourCC("Info"));
    c.Item(kShowText, FourCC("Show"));
    if (classroom)
        return;
    if (c.dock == gProcessDock)
        AddProcessDockListEntries(c);
    if (!IsSpecialDock(c.dock))
        c.Item(kMoveToTrashText, FourCC("Tras"));
}

// The documents of an application item, newest first: those opened by
// drops onto it here, then those the desktop's recently-used list says the
// application opened; at most "NumberOfRecentItems" in all.
std::vector<FSRef> RecentDocuments(ContextMenu& c, const FSRef* application) {
    // Documents dropped here are added first, so they win the places and the duplicates. With a
    // limit of 3, own drops A then B and a desktop list of B, C, D, the result is B, A, C.
    std::vector<FSRef> documents;
    const size_t limit = gPrefs.NumberOfRecentItems;
    auto add = [&](const FSRef& file) {
        for (const FSRef& listed : documents)
            if (IsEqualFSRef(&listed, &file))
                return;
        if (documents.size() < limit)
            documents.push_back(file);
    };
    CFArrayRef own = nullptr;
    GetSlotRecentItems(c.dock, c.position, c.layer, &own);
    // The slot's own list has the newest entry last, so it is walked backwards. A missing list
    // starts at -1 and gives no pass.
    for (CFIndex i = own ? CFArrayGetCount(own) - 1 : -1; i >= 0; i--) {
        FSRef file;
        if (ResolveFileReference(CFArrayGetValueAtIndex(own, i), &file))
            add(file);
    }
    CFRef<CFArrayRef> desktop(PXCopyRecentDocumentsOfApplication(application, CFIndex(limit)));
    for (CFIndex i = 0; desktop && i < CFArrayGetCount(desktop); i++) {
        FSRef file;
        if (CFURLGetFSRef(static_cast<CFURLRef>(CFArrayGetValueAtIndex(desktop, i)), &file))
            add(file);
    }
    return documents;
}

// Step 8: the application's recent documents, and a last item that clears
// them.
void AddRecentDocuments(ContextMenu& c) {
    FSRef application;
    // ResolveFile stands last because it fills application and costs the most; the cheap tests
    // spare it.
    if (!c.single || gPrefs.NumberOfRecentItems == 0 || c.type != FourCC("APPL") ||
        !c.ResolveFile(&application))
        return;
    std::vector<FSRef> documents = RecentDocuments(c, &application);
    if (documents.empty() || !(c.recent = c.NewSubmenu(kRecentDocumentsMenuID)))
        return;
    for (const FSRef& file : documents) {
        CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&file, true));
        MenuItemIndex item = 0;
        if (name && AppendMenuItemTextWithCFString(c.recent, name, kMenuItemAttrIgnoreMeta, 0,
                                                   &item) == noErr) {
            SetMenuItemProperty(c.recent, item, kDockCreator, kFileProperty, sizeof file, &file);
            SetMenuItemFileIcon(c.recent, item, &file);
        }
    }
    // The clearing item has to stay last and nothing may be appended after it, since
    // ChooseRecentDocument recognises it by position alone.
    AppendMenuItemTextWithCFString(c.recent, nullptr, kMenuItemAttrSeparator, 0, nullptr);
    CFRef<CFStringRef> clear(CopyIndStringAsCFString(kMenuStrings, kClearMenuText));
    if (clear)
        AppendMenuItemTextWithCFString(c.recent, clear, kMenuItemAttrIgnoreMeta, 0, nullptr);
    c.Submenu(kRecentDocumentsText, c.recent);
}

// A choice in the recent documents: the last item forgets them all (here
// and in the desktop's list); a document is opened with the application as
// if dropped onto it, or revealed or shown by the modifier rule.
OSStatus ChooseRecentDocument(ContextMenu& c, MenuItemIndex item) {
    // The desktop's list is cleared just after the slot's own was cleared without error and the
    // application's file was found.
    if (item == CountMenuItems(c.recent)) {
        FSRef application;
        OSStatus err = ClearSlotRecentItems(c.dock, c.position, c.layer);
        if (err == noErr && c.ResolveFile(&application))
            err = PXForgetRecentDocumentsOfApplication(&application);
        return err;
    }
    FSRef file;
    // An item that carries no file does nothing.
    if (GetMenuItemProperty(c.recent, item, kDockCreator, kFileProperty, sizeof file, nullptr,
                            &file) != noErr)
        return noErr;
    // The rule decides whether the lambda runs. If it does, the file is queued as a drop on the
    // slot, and the dock's after-opening action follows only when queuing succeeded.
    return ApplyMenuFileModifierRule(c.dock, &file, [&] {
        char path[PATH_MAX];
        OSStatus err = FSRefMakePath(&file, reinterpret_cast<UInt8*>(path), sizeof path);
        if (err == noErr)
            err = QueueDeferredDrop({path}, c.dock, c.position, c.layer, 0);
        return err ? err : ApplyItemOpenAction(c.dock);
    });
}

// An item and its option alternate, both with the text's "^0" standing for
// name (when given).
void AlternatePair(ContextMenu& c, SInt16 first, MenuCommand firstCommand, SInt16 second,
                   MenuCommand secondCommand, CFStringRef name) {
    // The two items must be appended one after the other: as dynamic items they share one line,
    // and the Option key switches to the second. The not-previous-alternate attribute keeps the
    // first from joining the item above it.
    c.Item(first, firstCommand, kMenuItemAttrDynamic | kMenuItemAttrNotPreviousAlternate, name);
    c.Item(second, secondCommand, kMenuItemAttrDynamic, name, kMenuOptionModifier);
}

// Step 13: quitting, with force quitting as the alternate while Alt is held.
void AddQuitEntries(ContextMenu& c) {
    c.Separator();
    CFRef<CFStringRef> name;
    // A name that cannot be had gives the plain quit texts, while an empty name gives no quit
    // entry.
    if (CopySlotDisplayName(c.dock, c.position, c.layer, true, true, name.adopt()) != noErr ||
        !name) {
        AlternatePair(c, kQuitText, kQuitCommand, kForceQuitText, FourCC("Forc"), nullptr);
        return;
    }
    if (CFStringGetLength(name) == 0)
        return;
    AlternatePair(c, kQuitNamedText, kQuitCommand, kForceQuitNamedText, FourCC("Forc"), name);
}

// The application's windows, each brought forward when chosen; no submenu
// for an application without windows.
void AddApplicationWindows(ContextMenu& c, const ProcessSerialNumber* psn) {
    if (!c.single || !gPrefs.ShowWindowsInApplicationContextualMenus ||
        !(c.windows = c.NewSubmenu(kApplicationWindowsMenuID)))
        return;
    // Clearing the pointer marks the submenu as not offered. The menu itself is still in submenus
    // and is released from there.
    if (FillApplicationWindowsMenu(c.windows, psn) != noErr || CountMenuItems(c.windows) == 0) {
        c.windows = nullptr;
        return;
    }
    c.Separator();
    c.Submenu(kWindowsText, c.windows);
}

// Step 12: hiding and showing running applications, then quitting them.
void AddApplicationEntries(ContextMenu& c) {
    if (!SelectionIsAll(c.dock, [](const SlotRecord& s) { return s.processItem != 0; }))
        return;
    const bool classroom = gPrefs.ClassroomLockInForce;
    UInt32 high = 0, low = 0;
    // The process of the clicked slot alone decides which entries appear, even when several
    // applications are selected.
    if (GetSlotProcessSerialNumber(c.dock, c.position, c.layer, &high, &low) != noErr)
        return;
    const ProcessSerialNumber psn = {high, low};
    ProcessInfoRec info{};
    // The Process Manager requires the record's length to be filled in before the call.
    info.processInfoLength = sizeof info;
    // A background-only application, or one whose information cannot be read, skips the windows,
    // hiding and showing entries and goes straight to quitting.
    if (GetProcessInformation(&psn, &info) == noErr && !(info.processMode & modeOnlyBackground)) {
        AddApplicationWindows(c, &psn);
        // Under the classroom lock the windows submenu stays, but hiding, showing and quitting are
        // left out.
        if (classroom)
            return;
        c.Separator();
        if (IsProcessVisible(&psn))
            c.Item(kHideText, FourCC("PHid"));
        else
            c.Item(kShowApplicationText, FourCC("PSho"));
        if (AnyOtherForegroundProcessVisible(&psn))
            c.Item(kHideOthersText, FourCC("PHdO"));
        if (AnyForegroundProcessHidden())
            c.Item(kShowAllText, FourCC("PShA"));
    }
    if (!classroom)
        AddQuitEntries(c);
}

// The address of a URL item, or the file of any other item, as a URL.
CFURLRef CopyItemURL(ContextMenu& c, const SlotRecord& slot) {
    // The caller owns the URL. A URL item without an address gives null and does not fall back to
    // a file.
    if (slot.urlItem)
        return slot.url ? CFURLCreateWithString(nullptr, slot.url, nullptr) : nullptr;
    FSRef file;
    return c.ResolveFile(&file) ? CFURLCreateFromFSRef(nullptr, &file) : nullptr;
}

// Step 8: the applications that open the single item's file or address,
// and a last entry that asks for any other.
void AddOpenWith(ContextMenu& c) {
    // With several items selected slot stays null, so the submenu is left out.
    const SlotRecord* slot = c.single ? GetSlotRecord(c.dock, c.position, c.layer) : nullptr;
    if (!slot || slot->clippingItem)
        return;
    // The Trash, folders and applications are not opened with something else. URL items skip this
    // test, whatever their type says.
    if (!slot->urlItem && (slot->trashItem || IsFolderLike(c.type, c.creator) ||
                           c.type == FourCC("APPL") || c.type == FourCC("FNDR")))
        return;
    CFRef<CFURLRef> url(CopyItemURL(c, *slot));
    const std::vector<PXOpenWithChoice> choices = OpenWithChoicesForURL(url, nullptr);
    if (choices.empty())
        return;
    MenuRef menu = c.NewSubmenu(kOpenWithMenuID);
    if (!menu)
        return;
    AppendOpenWithItems(menu, choices);
    // Set once the menu is filled; ActAtOnce takes a choice from this submenu only when it is set.
    c.openWith = menu;
    c.Submenu(kOpenWithText, menu);
}

// A choice in the open-with submenu: the item's file or address opened
// with the chosen application (the modifier rule applies to the
// application), or with one the user picks for the last entry.
OSStatus ChooseOpenWith(ContextMenu& c, MenuItemIndex item) {
    FSRef application;
    // An entry without a stored application is the one that asks the user; cancelling there ends
    // quietly with noErr.
    if (GetMenuItemProperty(c.openWith, item, kDockCreator, kFileProperty, sizeof application,
                            nullptr, &application) != noErr) {
        ComeToFrontForAlert();
        if (!ChooseApplication(&application))
            return noErr;
    }
    // Fetched after the chooser has closed, because the slot may have changed while it was open.
    const SlotRecord* slot = GetSlotRecord(c.dock, c.position, c.layer);
    if (!slot)
        return noErr;
    if (slot->urlItem) {
        // A copy of its own keeps the address valid while the rule and the opening run, whatever
        // happens to the slot meanwhile.
        CFRef<CFStringRef> address(slot->url ? CFStringCreateCopy(nullptr, slot->url) : nullptr);
        return ApplyMenuFileModifierRule(c.dock, &application, [&] {
            OSStatus err = OpenURLStringWithApplication(address, &application);
            return err ? err : ApplyItemOpenAction(c.dock);
        });
    }
    FSRef file;
    Boolean changed = false;
    if (ResolveSlotToFile(c.dock, c.position, c.layer, &file, &changed, true) != noErr)
        return noErr; // not found: the user was told, or cancelled
    return ApplyMenuFileModifierRule(c.dock, &application, [&] {
        OSStatus err = OpenFileWithApplication(&file, &application);
        // The failure is told here with both files named, then turned into noErr so that the
        // REPORT in ActAtOnce does not raise it again.
        if (err) {
            ReportOpenFailure(&file, &application, err);
            return OSStatus(noErr);
        }
        return ApplyItemOpenAction(c.dock);
    });
}

void AddLabelPicker(ContextMenu& c) {
    if (!gPrefs.DrawIconLabels || gPrefs.ClassroomLockInForce || IsSpecialDock(c.dock))
        return;
    c.Separator();
    // Remembered before the menu is shown, because the picker reports a value and not whether it
    // was used.
    c.pickerStart = SelectionLabelPickerValue(c.dock);
    // The picker goes in after the present last item, so the new count is its index: with 9 items
    // before, it becomes item 10.
    if (PXInsertLabelPickerMenuItem(c.menu, CountMenuItems(c.menu), c.pickerStart) != noErr)
        return;
    c.picker = CountMenuItems(c.menu);
    c.Separator();
}

void AddFileSubmenus(ContextMenu& c) {
    FSRef file;
    if (!c.single || !c.ResolveFile(&file))
        return;
    // The Trash can carry a folder type, so it is ruled out by its own test and gets no contents
    // submenu.
    bool folder = IsFolderLike(c.type, c.creator) && !IsTrashSlot(c.dock, c.position, c.layer);
    // A large folder gets its contents here even when the two preferences are not both on, because
    // ShowsFolderPopUp has turned its pop-up away.
    if (folder &&
        ((gPrefs.ShowContentsInFolderContextualMenus && gPrefs.ShowFolderContentsInSubmenu) ||
         c.largeFolder)) {
        OSType sorting = FourCC("SNam");
        GetSlotFolderMenuSorting(c.dock, c.position, c.layer, &sorting);
        c.contents =
            std::make_unique<TFileSubMenu>(kContextFolderContentsMenuID, &file, 2, sorting, false);
        c.Separator();
        c.Submenu(kContentsText, c.contents->GetMenu());
    }
    if (!folder && gPrefs.ShowPreviewInContextualMenus)
        c.preview.reset(NewPreviewSubMenu(kItemPreviewMenuID, &file, false));
    // Making the preview can yield null, and the entry is then left out.
    if (c.preview) {
        c.Separator();
        c.Submenu(kPreviewText, c.preview->GetMenu());
    }
    AddEnclosingFolders(c, &file);
}

void AddSorting(ContextMenu& c) {
    if (gPrefs.ClassroomLockInForce || !gPrefs.ShowContentsInFolderContextualMenus)
        return;
    std::vector<OSType> inUse;
    // The test also collects each folder's sorting as it goes. The collection is used only if
    // every slot passed, since otherwise it may hold the values of other items.
    bool allFolders = SelectionIsAll(c.dock, [&](const SlotRecord& s) {
        inUse.push_back(s.folderMenuSorting);
        return IsFolderLike(s.fileType, s.creator);
    });
    if (!allFolders)
        return;
    MenuRef sorting = NewFolderSortingMenu(inUse);
    if (!sorting)
        return;
    c.submenus.push_back(sorting);
    c.Separator();
    c.Submenu(kSortText, sorting);
}

void Build(ContextMenu& c) {
    // A selection made up of windows alone gets its own short menu and none of the blocks below.
    if (SelectionIsAll(c.dock, [](const SlotRecord& s) { return s.windowItem != 0; })) {
        AddWindowEntries(c);
        return;
    }
    // The calls stand in the order the entries appear. Each block decides for itself whether it
    // applies, so several may add nothing.
    AddKindBlock(c);
    AddApplicationScripts(c);
    c.Separator();
    c.Item(kOpenText, 3);
    AddRecentDocuments(c);
    AddOpenWith(c);
    AddFileEntries(c);
    AddLabelPicker(c);
    AddFileSubmenus(c);
    AddApplicationEntries(c);
    AddSorting(c);
    if (!gPrefs.ClassroomLockInForce && !IsSpecialDock(c.dock)) {
        c.Separator();
        c.Item(kItemOptionsText, FourCC("IOpt"), MenuItemAttributes(0));
    }
}

// Where the slot is on its screen, for placing a menu beside it.
struct SlotPlace {
    Rect global;
    bool sideways, rightHalf, lowerHalf, upperHalf;
};

OSStatus PlaceOfSlot(DockHandle dock, SlotPosition position, SlotPlace* place) {
    if (!(*dock)->window)
        return paramErr;
    Rect r;
    OSStatus err = GetSlotRect(dock, position, &r);
    if (err)
        return err;
    // The slot's rectangle is relative to the window's port; the port's origin moves it to global
    // coordinates. This must come before the screen is looked up, which goes by the global place.
    Point origin = PXGetPortGlobalOrigin((*dock)->window->GetMacPort());
    OffsetRect(&r, origin.h, origin.v);
    Rect screen;
    err = GetDominantScreenRect(&r, &screen, false);
    if (err)
        return err;
    // The halves are judged by the slot's left and top edges, not its middle: on a screen from 0
    // to 1440 the centre is 720, and a slot from 700 to 764 counts as left.
    SInt16 centreH = SInt16((screen.left + screen.right) / 2);
    SInt16 centreV = SInt16((screen.top + screen.bottom) / 2);
    place->global = r;
    // A dock with more rows than columns puts its menu at the side; a square one, such as 3 by 3,
    // does not.
    place->sideways = (*dock)->rows > (*dock)->columns;
    place->rightHalf = r.left >= centreH;
    place->lowerHalf = r.top >= centreV;
    place->upperHalf = r.top < centreV;
    return noErr;
}

OSStatus DeselectInButtonMode(DockHandle dock) {
    // In other docks the selection outlives the menu.
    if (!(*dock)->slotsAreButtons)
        return noErr;
    return REPORT(DeselectAllSlots(dock, true, nullptr, false, false, false));
}

// A choice in the folder-contents submenu: open, or what the modifiers ask.
OSStatus ChooseContentsFile(ContextMenu& c, TSubMenu* sub, MenuItemIndex item) {
    // A submenu found in the contents tree may be an open-with list, whose items have their own
    // way of being chosen; any other submenu lists files.
    if (auto* openWith = dynamic_cast<TOpenWithSubMenu*>(sub))
        return openWith->Choose(c.dock, item);
    FSRef file;
    // Items without a stored file do nothing.
    if (GetMenuItemProperty(sub->GetMenu(), item, kDockCreator, kFileProperty, sizeof file, nullptr,
                            &file) != noErr)
        return noErr;
    return ApplyMenuFileModifierRule(c.dock, &file,
                                     [&] { return OpenFileFromMenu(c.dock, &file, false); });
}

// Step 17: the choices that act at once; consumed says they need no queue.
OSStatus ActAtOnce(ContextMenu& c, MenuID menu, MenuItemIndex item, MenuCommand command,
                   bool* consumed) {
    OSStatus err = noErr;
    // consumed is set just when the script's file was read from the item. Otherwise the choice is
    // queued, where no handler knows this command and it ends in the deselection.
    if (menu == kContextMenuID && command == kRunScriptCommand) {
        FSRef file;
        if (GetMenuItemProperty(c.menu, item, kDockCreator, kFileProperty, sizeof file, nullptr,
                                &file) == noErr) {
            *consumed = true;
            err = OpenFileFromMenu(c.dock, &file, true);
        }
    } else if (menu == kFolderSortingMenuID) {
        // consumed stays false, so the choice is queued as well. With command 0 and this menu ID
        // the later handler finds nothing to perform and just deselects in button mode. Emptying
        // one disk's trash below goes the same way.
        err = SetFolderMenuSortingOfSelectedSlots(c.dock, FolderSortingOfItem(item));
    } else if (menu == kRecentDocumentsMenuID && c.recent) {
        *consumed = true;
        err = ChooseRecentDocument(c, item);
    } else if (menu == kOpenWithMenuID && c.openWith) {
        *consumed = true;
        err = ChooseOpenWith(c, item);
    } else if (menu == kPasteIntoApplicationMenuID && c.pasteInto) {
        ProcessSerialNumber process;
        *consumed = true;
        // The choice counts as consumed even if the item yields no process, so nothing is queued
        // for it.
        if (GetRunningApplicationItemProcess(c.pasteInto, item, &process) == noErr)
            err = PasteSelectedClippingsIntoProcess(c.dock, &process);
    } else if (menu == kVolumeTrashMenuID && c.trashVolumes) {
        FSVolumeRefNum volume = 0;
        if (GetVolumeTrashMenuItemVolume(c.trashVolumes, item, &volume))
            err = EmptyVolumeTrash(volume);
    } else if (TSubMenu* sub = c.contents ? c.contents->FindSubMenu(menu) : nullptr) {
        *consumed = true;
        err = ChooseContentsFile(c, sub, item);
    }
    // The picker keeps its value inside its own item and sends no command, so it is checked after
    // every choice that ended without error. An unchanged value means no label was picked.
    if (err == noErr && c.picker) {
        UInt32 value = c.pickerStart;
        PXGetLabelPickerValue(c.menu, c.picker, &value);
        if (value != c.pickerStart) {
            *consumed = true;
            err = SetLabelOfSelectedSlots(c.dock, LabelOfLabelPickerValue(value));
        }
    }
    return REPORT(err);
}

void Queue(const ContextMenu& c, SInt32 kind, MenuID menu, MenuItemIndex item,
           MenuCommand command) {
    // Plain values are copied because the ContextMenu and its menus are gone by the time the
    // command runs.
    gPendingMenuChoice.dock = c.dock;
    gPendingMenuChoice.position = c.position;
    gPendingMenuChoice.layer = c.layer;
    gPendingMenuChoice.selectionKind = kind;
    gPendingMenuChoice.menu = menu;
    gPendingMenuChoice.item = item;
    gPendingMenuChoice.command = command;
    UInt32 window = 0;
    // The window's number is read now, while its submenu still exists. If it cannot be read it is
    // 0, which RaiseApplicationWindow refuses.
    if (menu == kApplicationWindowsMenuID && c.windows &&
        GetMenuItemRefCon(c.windows, item, &window) != noErr)
        window = 0;
    gPendingMenuChoice.windowReference = window;
    // Raised after all the other fields are filled, then the event loop is woken so that the
    // choice does not wait for the next event.
    gPendingMenuChoice.contextPending = true;
    PXWakeEventLoop();
}

// Whether the single folder slot shows its folder pop-up instead.
bool ShowsFolderPopUp(ContextMenu& c) {
    // With both commands and contents wanted, and the contents in a submenu, the contextual menu
    // shows everything and the pop-up is not used.
    if (!c.single || !gPrefs.ShowContentsInFolderContextualMenus ||
        (gPrefs.IncludeCommandsInFolderMenus && gPrefs.ShowFolderContentsInSubmenu))
        return false;
    if (c.creator != FourCC("MACS"))
        return false;
    // This type takes the pop-up at once, before the Trash test and the size test below.
    if (c.type == FourCC("SFld"))
        return true;
    if ((c.type != FourCC("fold") && c.type != FourCC("disk")) ||
        IsTrashSlot(c.dock, c.position, c.layer))
        return false;
    // Without this preference a folder of any size takes the pop-up.
    if (!gPrefs.MakeTamselHappy)
        return true;
    FSRef folder;
    FSCatalogInfo info{};
    // A folder with 48 entries still takes the pop-up and one with 49 gets the contextual menu. If
    // the count cannot be had, the pop-up is used.
    if (!c.ResolveFile(&folder) ||
        FSGetCatalogInfo(&folder, kFSCatInfoValence, &info, nullptr, nullptr, nullptr) != noErr ||
        info.valence <= kLargeFolderEntries)
        return true;
    // Tells AddFileSubmenus to list the contents in the contextual menu, so they can still be
    // reached.
    c.largeFolder = true;
    return false;
}

} // namespace

OSStatus BuildDockContextMenu(DockHandle dock, SlotPosition position, SInt16 layer, Point) {
    if (!dock || !*dock)
        return paramErr;
    // Lives until the function returns, so its destructor releases the menus on every way out,
    // errors included.
    ContextMenu c{dock, position, layer, nullptr, {}, nullptr, nullptr};
    SlotPosition last = position;
    c.single = Single(dock, &last);
    // With several items selected type and creator stay 0, and the tests for a folder or an
    // application fail for them.
    if (c.single) {
        OSStatus err = GetSlotTypeCreator(dock, position, layer, &c.creator, &c.type);
        if (REPORT(err))
            return err;
    }
    // Decided before a menu is made: the pop-up tracks and acts on its own, and nothing is queued
    // after it.
    if (ShowsFolderPopUp(c))
        return HandleSlotPopupMenu(dock, position, layer);
    if (CreateNewMenu(kContextMenuID, 0, &c.menu) != noErr)
        return noErr;
    Build(c);
    if (gPrefs.UseSmallContextualMenuFont)
        SetSmallMenuFont(c.menu);
    SlotPlace place;
    OSStatus err = PlaceOfSlot(dock, position, &place);
    if (REPORT(err))
        return err;
    SInt32 choice = 0;
    {
        // The hold covers the tracking alone and ends with this block, before the choice is acted
        // on.
        HoverLabelMenuHold hold;
        choice = PXPopUpMenuBeside(c.menu, place.global, place.sideways, place.rightHalf,
                                   place.lowerHalf);
    }
    // The choice packs the menu ID in the high 16 bits and the item in the low 16: 0x00B70003 is
    // item 3 of menu 183. Zero means nothing was chosen.
    MenuID menu = MenuID(choice >> 16);
    MenuItemIndex item = MenuItemIndex(choice & 0xFFFF);
    MenuCommand command = 0;
    bool consumed = false;
    if (choice) {
        // Commands are looked up in the main menu alone; a choice in a submenu keeps command 0 and
        // is known by its menu ID.
        if (menu == kContextMenuID)
            GetMenuItemCommandID(c.menu, item, &command);
        err = ActAtOnce(c, menu, item, command, &consumed);
        if (err)
            return err;
    }
    // Closing the menu without a choice is queued too, with kind 0, so that the later handler
    // still deselects in button mode.
    if (!consumed)
        Queue(c, choice ? 1 : 0, menu, item, command);
    else
        return DeselectInButtonMode(dock);
    return noErr;
}

OSStatus PerformPendingContextCommand() {
    if (!gPendingMenuChoice.contextPending)
        return noErr;
    // Lowered before the command runs, so a command that lets events through does not start itself
    // again. The arguments are passed by value, so a choice queued meanwhile does not disturb it.
    gPendingMenuChoice.contextPending = false;
    const PendingMenuChoice& p = gPendingMenuChoice;
    return HandleDockContextCommand(p.dock, p.position, p.layer, p.selectionKind, p.menu, p.item,
                                    p.command, p.windowReference);
}

namespace {

// The operation of a command of the contextual menu; handled false when the
// command is none of them.
OSStatus PerformContextCommand(DockHandle dock, UInt32 command, bool* handled) {
    *handled = true;
    // Related commands share a case, and the comparison in the call tells the function which was
    // meant, as 'Forc' against the plain quit.
    switch (command) {
    case FourCC("IOpt"):
        return ShowOptionsForSelectedSlots(dock);
    case FourCC("Ejec"):
        return EjectSelection(dock);
    case FourCC("SPkg"):
        return ShowSelectedPackageContents(dock);
    // Opens items, and brings forward the windows of a window selection, which use the same
    // number.
    case 3:
        return OpenSelection(dock, false);
    case FourCC("CpyU"):
    case FourCC("CpyC"):
        return CopySelectionToClipboard(dock);
    case FourCC("Plai"):
        return MakeSelectedClippingsPlainText(dock);
    case FourCC("MURL"):
        return ConvertSelectedClippingsToURLItems(dock);
    case FourCC("MClp"):
        return ConvertSelectedURLItemsToClippings(dock);
    case FourCC("EClp"):
        return EditSelectedClippings(dock);
    case FourCC("Info"):
        return ShowSelectionInFileManager(dock, kShowSlotInformation);
    case FourCC("Show"):
        return ShowSelectionInFileManager(dock, kRevealSlot);
    case FourCC("Tras"):
        return MoveSelectedSlotsToTrash(dock);
    case kQuitCommand:
    case FourCC("Forc"):
        return QuitSelectedApplications(dock, command == FourCC("Forc"));
    case FourCC("PHid"):
    case FourCC("PSho"):
        return ShowHideSelectedApplications(dock, command == FourCC("PSho"));
    case FourCC("PHdO"):
        return HideUnselectedApplications(dock);
    case FourCC("PShA"):
        return ShowAllProcesses();
    case FourCC("Mini"):
    case FourCC("Maxi"):
        return MinimiseSelectedWindows(dock, command == FourCC("Mini"));
    case kCloseWindowCommand:
        return CloseSelectedWindows(dock);
    case FourCC("Zoom"):
        return ZoomSelectedWindows(dock);
    case FourCC("ETra"):
    case FourCC("ETrN"):
        return EmptyTrash(false, command == FourCC("ETrN"));
    case FourCC("KInD"):
        // For a dock that is not automatic the kind is 0, and the list function answers with
        // paramErr.
        return KeepSelectionInAutomaticDock(dock, AutomaticDockKindOf(dock));
    case FourCC("RFmD"):
        return RemoveSelectionFromAutomaticDock(dock, AutomaticDockKindOf(dock));
    case FourCC("EFmD"):
        return ExcludeSelectionFromProcessDock(dock);
    default:
        *handled = false;
        return noErr;
    }
}

// Item n of the enclosing-folders submenu: the folder n levels above the
// clicked item's file.
OSStatus ChooseEnclosingFolder(DockHandle dock, SlotPosition position, SInt16 layer, UInt16 item,
                               bool* done) {
    FSRef folder;
    // The submenu and its stored files are gone by now, so the folder is found again from the
    // clicked item's file. If that cannot be resolved, nothing happens.
    if (ResolveSlotQuietly(dock, position, layer, &folder) != noErr)
        return noErr;
    // Climbs one parent per item number: item 2 for /a/b/c.txt goes to b, then a. This matches the
    // order in which FillEnclosingFoldersMenu listed them.
    for (UInt16 level = 0; level < item; level++) {
        FSRef parent;
        OSStatus err = FSGetParent(&folder, &parent);
        if (err) {
            *done = true;
            return err;
        }
        folder = parent;
    }
    return ApplyMenuFileModifierRule(dock, &folder,
                                     [&] { return OpenFileFromMenu(dock, &folder, false); });
}

// A window of the windows submenu: one that cannot be brought forward is
// told by the alert sound only.
void RaiseChosenWindow(DockHandle dock, SlotPosition position, SInt16 layer, UInt32 window) {
    UInt32 high = 0, low = 0;
    // The process is looked up again from the slot; if there is none any more, the choice ends
    // without a sound.
    if (GetSlotProcessSerialNumber(dock, position, layer, &high, &low) != noErr)
        return;
    const ProcessSerialNumber psn = {high, low};
    if (RaiseApplicationWindow(&psn, window) != noErr)
        PlayAlertSound();
}

} // namespace

OSStatus HandleDockContextCommand(DockHandle dock, SlotPosition position, SInt16 layer,
                                  SInt32 selectionKind, SInt16 menu, UInt16 item, UInt32 command,
                                  UInt32 windowReference) {
    // Tested before anything reads through the handle.
    if (GetDockIndex(dock) == 0)
        return noErr; // the dock went away while the choice waited
    // Kind 0 is a menu closed without a choice; it goes straight to the deselection.
    if (selectionKind == 1) {
        bool handled = false;
        OSStatus err = PerformContextCommand(dock, command, &handled);
        // Submenu choices arrive with command 0, which PerformContextCommand does not know, so the
        // menu ID decides here.
        if (!handled && menu == kEnclosingFoldersMenuID) {
            bool stop = false;
            err = ChooseEnclosingFolder(dock, position, layer, item, &stop);
        } else if (!handled && menu == kApplicationWindowsMenuID) {
            RaiseChosenWindow(dock, position, layer, windowReference);
        }
        if (REPORT(err))
            return err;
    }
    return DeselectInButtonMode(dock);
}

namespace {

OSStatus PerformFolderMenuAction(DockHandle dock, SlotPosition position, SInt16 layer,
                                 SInt32 action, const FSRef* file, UInt8 label) {
    // The four sorting actions have consecutive numbers starting at kFolderMenuSortByName.
    bool sorting = action >= kFolderMenuSortByName && action < kFolderMenuSortByName + 4;
    bool known = action <= kFolderMenuLabel || sorting ||
                 (action >= kFolderMenuOpenPreviewed && action <= kFolderMenuRevealFile) ||
                 (action >= kFolderMenuFileToDesktop && action <= kFolderMenuExcludeFromDock);
    // In a read-only dock, sorting and unrecognised actions stop at the alert, while the known
    // ones go on. Closing the pop-up without a choice is exempt, so it raises no alert.
    if (action != kFolderMenuNothing && (sorting || !known) && IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    switch (action) {
    case kFolderMenuOpenFile:
    case kFolderMenuOpenPreviewed:
        return OpenFileFromMenu(dock, file, false);
    case kFolderMenuOpenSlot:
        return OpenSelection(dock, false);
    case kFolderMenuShowSlot:
        return ShowSelectionInFileManager(dock, kRevealSlot);
    case kFolderMenuSlotOptions:
        // Brought to the front first, so that the options do not open behind another application.
        ComeToFrontForAlert();
        return ShowOptionsForSelectedSlots(dock);
    case kFolderMenuEjectSlot:
        return EjectSelection(dock);
    case kFolderMenuSlotInfo:
        return ShowSelectionInFileManager(dock, kShowSlotInformation);
    case kFolderMenuLabel:
        return SetLabelOfSelectedSlots(dock, label);
    case kFolderMenuFileInfo:
        return ShowFileInfoInFileManager(dock, file);
    case kFolderMenuTrashFile:
        return MoveFileToTrash(file);
    case kFolderMenuRevealFile:
        return RevealFileInFileManager(dock, file);
    case kFolderMenuFileToDesktop:
        return CopyFileToDesktop(file);
    case kFolderMenuTrashSlot:
        return MoveSelectedSlotsToTrash(dock);
    case kFolderMenuKeepInDock:
        return KeepSelectionInAutomaticDock(dock, AutomaticDockKindOf(dock));
    case kFolderMenuRemoveFromDock:
        return RemoveSelectionFromAutomaticDock(dock, AutomaticDockKindOf(dock));
    case kFolderMenuExcludeFromDock:
        return ExcludeSelectionFromProcessDock(dock);
    default:
        // The action is turned back into an item number from 1: two past kFolderMenuSortByName is
        // item 3. The sorting is set for the clicked slot alone, while the contextual menu's
        // sorting submenu sets it for all selected slots.
        if (sorting)
            return SetSlotEnumProperty(
                dock, position, layer, FourCC("pFMS"),
                FolderSortingOfItem(MenuItemIndex(action - kFolderMenuSortByName + 1)), false,
                false);
        return noErr;
    }
}

} // namespace

OSStatus HandleSlotPopupMenu(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!dock || !*dock)
        return paramErr;
    SlotPlace place;
    // If the slot's place cannot be worked out, the pop-up is not shown and just the deselection
    // is done.
    if (PlaceOfSlot(dock, position, &place) == noErr) {
        OSType sorting = FourCC("SNam");
        OSStatus err = GetSlotFolderMenuSorting(dock, position, layer, &sorting);
        if (REPORT(err))
            return err;
        TFilePopupMenu popUp(dock, position, layer, place.upperHalf, sorting);
        // The pop-up fills file and label for the actions that use them; they start out cleared
        // because the other actions leave them unused.
        FSRef file{};
        UInt8 label = 0;
        SInt32 action = popUp.PopUp(dock, place.global, place.sideways, place.rightHalf,
                                    place.lowerHalf, &file, &label);
        // The action runs while the pop-up object still exists, and an error returns before the
        // deselection below.
        err = PerformFolderMenuAction(dock, position, layer, action, &file, label);
        if (REPORT(err))
            return err;
    }
    return DeselectInButtonMode(dock);
}
