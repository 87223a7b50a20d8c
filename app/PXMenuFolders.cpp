/*
 * Fills the Scripts, Stationery and Help menus from folders on disk and runs the dialogs that
 * open, import and save settings files. Each file item carries its FSRef as a menu item property,
 * and that is how a later choice finds its file again. A choice without a command of its own
 * arrives as a negative number, which FileOfCommand splits into menu id and item before
 * ObeyFolderMenuCommand picks the action by menu. Folders become submenus kept in gFolderMenus,
 * where a submenu's position in its vector fixes its id, so the build functions and the lookup
 * must count alike. The dialogs for opening and importing pass the chosen file on as a pending
 * document instead of opening it themselves.
 */
#include "app/PXMenuFolders.h"

#include "app/PXMenuBar.h"
#include "app/PXPendingDocuments.h"
#include "autodocks/PXFileManagerRequests.h"
#include "dockwindow/PXSelectionCommands.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFolders.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXStrings.h"
#include "items/PXClippingFiles.h"
#include "items/PXOpening.h"
#include "model/PXDockFiles.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/menus/MenuBar.h"
#include "platform/ui/ChooseDialog.h"
#include "platform/ui/SaveDialogs.h"
#include "scripting/PXAppleScript.h"
#include "settings/PXPrefs.h"
#include "settings/PXSettingsFiles.h"
#include "settings/PXStowlineImport.h"

#include <algorithm>
#include <vector>

// A macro so that __LINE__ is the line of the use; it yields what ReportAndPass returns, which
// lets it stand directly in a return statement.
#define REPORT(err) ReportAndPass((err), "PXMain", __LINE__)

namespace {

// Creator and tag together are the key under which an item's FSRef is stored; AddFileItem writes
// and FileOfCommand reads with the same pair.
constexpr PropertyCreator kDockCreator = FourCC("Dock");
constexpr PropertyTag kFileProperty = FourCC("fsrf");
constexpr MenuCommand kSubmenuCommand = 0x1B;
// string list 128
enum : SInt16 {
    kNoItemsText = 126,
    kArrangementNameText = 12,
    kOpenArrangementPrompt = 238,
    kSaveArrangementPrompt = 239,
    kOpenDockPrompt = 255,
    kImportPrompt = 256,
};
// string list 130: the folders the Scripts menu leaves out
constexpr SInt16 kReservedFolderNames[] = {7, 8, 14};

// Ids start at 1 and 33 while the vectors start at 0: scripts[0] has id 1 and stationery[0] has id
// 33. Submenus are only appended, or all released together, so position and id stay in step.
struct FolderMenus {
    std::vector<MenuRef> scripts;    // submenu n has id n
    std::vector<MenuRef> stationery; // submenu n has id 32 + n
};
// Holds the references NewFolderSubmenu created; they last until the next build of the same menu
// or until ReleaseFolderMenus.
FolderMenus gFolderMenus;

void ReleaseAll(std::vector<MenuRef>& menus) {
    for (MenuRef m : menus)
        ReleaseMenu(m);
    menus.clear();
}

// The items of the folder in index order.
std::vector<FSRef> ItemsOf(const FSRef* folder) {
    // A folder that can't be counted gives an empty list, the same as an empty folder, and an item
    // that can't be fetched is left out without ending the loop. The index starts at 1.
    std::vector<FSRef> items;
    UInt16 count = 0;
    if (FSGetNumFiles(folder, &count) != noErr)
        return items;
    for (UInt16 i = 1; i <= count; i++) {
        FSRef item;
        if (FSGetIndFile(folder, i, &item) == noErr)
            items.push_back(item);
    }
    return items;
}

// An item whose kind can't be read counts as no folder.
bool IsFolder(const FSRef* item) {
    Boolean folder = false;
    return FSIsDirectory(item, &folder) == noErr && folder;
}

// The name without its extension, for display only; the caller releases it. Null when the name
// can't be read.
CFStringRef CopyShownName(const FSRef* item) {
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(item, false));
    return name ? CopyFileNameWithoutExtension(name) : nullptr;
}

// Appends a file item with its file (insertBefore 0: at the end).
void AddFileItem(MenuRef menu, const FSRef* file, MenuItemIndex after, bool atEnd) {
    CFRef<CFStringRef> name(CopyShownName(file));
    if (!name)
        return;
    MenuItemIndex item = 0;
    // atEnd alone decides the place; after is read only for an insertion.
    if (atEnd) {
        if (AppendMenuItemTextWithCFString(menu, name, kMenuItemAttrIgnoreMeta, 0, &item))
            return;
    } else {
        if (InsertMenuItemTextWithCFString(menu, name, after, kMenuItemAttrIgnoreMeta, 0))
            return;
        // The insert call gives no index back, so it is worked out: inserted after item 3, the new
        // item is 4.
        item = MenuItemIndex(after + 1);
    }
    // Without this property the item would show its name, but FileOfCommand would find no file for
    // it and the choice would go unhandled.
    SetMenuItemProperty(menu, item, kDockCreator, kFileProperty, sizeof *file, file);
}

// A submenu of the folder's files that pass the test (subfolders not
// descended); one disabled item when none does.
MenuRef NewFolderSubmenu(MenuID id, const FSRef* folder, bool (*lists)(const FSRef*)) {
    // The caller owns the returned menu and must put it into gFolderMenus, both for its release
    // and for the lookup by id.
    MenuRef menu = nullptr;
    if (CreateNewMenu(id, 0, &menu) != noErr)
        return nullptr;
    CFRef<CFStringRef> title(CopyFSRefNameAsCFString(folder, false));
    if (title)
        SetMenuTitleWithCFString(menu, title);
    for (const FSRef& item : ItemsOf(folder))
        if (!IsFolder(&item) && lists(&item))
            AddFileItem(menu, &item, 0, true);
    // The placeholder has no file property, so it can never be taken for a file.
    if (CountMenuItems(menu) == 0) {
        CFRef<CFStringRef> none(CopyIndStringAsCFString(128, kNoItemsText));
        AppendMenuItemTextWithCFString(menu, none, kMenuItemAttrDisabled, FourCC("Disa"), nullptr);
    }
    return menu;
}

bool ListsScript(const FSRef* file) {
    return IsScriptFile(file);
}

bool ListsDockFile(const FSRef* file) {
    return IsDockFile(file);
}

bool IsReservedScriptsFolder(const FSRef* item) {
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(item, false));
    for (SInt16 index : kReservedFolderNames) {
        // The comparison runs without options, so case counts and a composed accent would not
        // equal a decomposed one; the reserved name is therefore fetched in decomposed form.
        CFRef<CFMutableStringRef> reserved(CopyIndStringAsDecomposedCFString(130, index));
        if (name && reserved && CFStringCompare(name, reserved, 0) == kCFCompareEqualTo)
            return true;
    }
    return false;
}

// Hangs a submenu below a new item with the folder's name.
void AddSubmenuItem(MenuRef menu, MenuRef submenu, const FSRef* folder, MenuItemIndex after,
                    bool atEnd) {
    CFRef<CFStringRef> name(CopyShownName(folder));
    // The index the new item will have. At the end of a menu of 5 items it is 6, and the insertion
    // below then goes after item 5.
    MenuItemIndex item = atEnd ? MenuItemIndex(CountMenuItems(menu) + 1) : MenuItemIndex(after + 1);
    if (InsertMenuItemTextWithCFString(menu, name, MenuItemIndex(item - 1), kMenuItemAttrIgnoreMeta,
                                       kSubmenuCommand) != noErr)
        return;
    SetMenuItemHierarchicalMenu(menu, item, submenu);
}

// The menu and the file of a synthetic command of these menus.
bool FileOfCommand(CommandT command, MenuID* id, MenuRef* menu, FSRef* file) {
    // Commands from 0 up are real ones and never name a file item here.
    if (command >= 0)
        return false;
    // Undoes id x 65536 + item. For example, -2162690 becomes 2162690, which is menu 33 (33 x
    // 65536 = 2162688) and item 2, so the menu is stationery[0].
    SInt32 synthetic = -command;
    *id = MenuID(synthetic / 65536);
    MenuItemIndex item = MenuItemIndex(synthetic % 65536);
    *menu = nullptr;
    // The upper bound is the number of submenus that exist now, so an id beyond the current list
    // finds no menu. As scripts holds at most 32 submenus, ids from 33 on fall through to the
    // stationery test.
    if (*id >= kFirstScriptsSubmenuID && size_t(*id) <= gFolderMenus.scripts.size())
        *menu = gFolderMenus.scripts[size_t(*id - kFirstScriptsSubmenuID)];
    else if (*id >= kFirstStationerySubmenuID &&
             size_t(*id - kFirstStationerySubmenuID) < gFolderMenus.stationery.size())
        *menu = gFolderMenus.stationery[size_t(*id - kFirstStationerySubmenuID)];
    else if (*id == kScriptsMenuID || *id == kStationeryMenuID || *id == kHelpMenuID ||
             *id == kOpenRecentMenuID)
        *menu = GetMenuBarMenu(*id);
    // Fixed items, separators and placeholders carry no file, so this is false for them and the
    // command is left to other handlers.
    return *menu && GetMenuItemProperty(*menu, item, kDockCreator, kFileProperty, sizeof *file,
                                        nullptr, file) == noErr;
}

// True for the menu itself and for ids 33 to 64.
bool IsStationeryMenu(MenuID id) {
    return id == kStationeryMenuID ||
           (id >= kFirstStationerySubmenuID && id < kFirstStationerySubmenuID + kMaxFolderSubmenus);
}

// True for the menu itself and for ids 1 to 32.
bool IsScriptsMenu(MenuID id) {
    return id == kScriptsMenuID ||
           (id >= kFirstScriptsSubmenuID && id < kFirstScriptsSubmenuID + kMaxFolderSubmenus);
}

// ---- Dialogs ----

bool ListsImport(const FSRef* file) {
    // The result of the read below is not checked; starting from zeros keeps the type and creator
    // test from reading uninitialized memory.
    FileInfo info{};
    FSGetCatFInfo(file, &info);
    return IsXMLFile(file) || IsStowlinePreferencesFile(file) ||
           (info.fileType == FourCC("pref") && info.fileCreator == FourCC("Dock"));
}

bool ListsArrangement(const FSRef* file) {
    return IsDockSettingsFile(file);
}

// The chosen file waits among the pending documents for the idle task.
// The file opens as a document of the program would (a dock file as a dock).
OSStatus OpenAsDocument(const FSRef* file) {
    // Starts empty so that the disposal at the end is valid even when AECreateList fails; each
    // step runs only if the one before it worked.
    AEDescList list{};
    OSStatus err = AECreateList(nullptr, 0, false, &list);
    if (err == noErr)
        err = AEPutPtr(&list, 0, typeFSRef, file, sizeof *file);
    if (err == noErr)
        err = AddPendingDocuments(&list);
    AEDisposeDesc(&list);
    return err;
}

OSStatus ChooseDocument(SInt16 prompt, Boolean (*startFolder)(FSRef*), PXChooseFilter filter) {
    FSRef chosen;
    if (ChooseSettingsFile(prompt, startFolder, filter, &chosen) != noErr)
        return noErr; // a cancelled or failed dialog ends the command silently
    return OpenAsDocument(&chosen);
}

Boolean GetDocksFolderRef(FSRef* ref) {
    return GetDocksFolder(ref);
}

Boolean GetArrangementFolder(FSRef* ref) {
    return GetWindowSettingsFolder(ref);
}

// Writes the file over an existing one only once the new one is whole.
OSStatus ExportOver(const FSRef* folder, CFStringRef name, const FSRef* existing,
                    PXSettingsExporter exporter) {
    // The new data is first written beside the old file under a hidden name: for "Work" that is
    // ".Work.new", varied by CopyUniqueFileName if it is taken. The existing file stays untouched
    // until the exchange.
    CFRef<CFStringRef> hidden(CFStringCreateWithFormat(nullptr, nullptr, CFSTR(".%@.new"), name));
    CFRef<CFStringRef> unique;
    OSStatus err = CopyUniqueFileName(false, folder, hidden, unique.adopt());
    if (err == noErr)
        err = exporter(folder, unique);
    FSRef written;
    if (err == noErr)
        err = FSMakeFSRefFromCFString(unique, folder, &written);
    if (err)
        return err;
    FSRef oldData, saved;
    err = ExchangeFileContents(&written, existing, &oldData, &saved);
    // Whichever file is now superfluous goes: after a good exchange the one holding the old
    // contents, after a failed one the newly written file, which leaves the existing file in
    // place.
    FSDeleteObject(err ? &written : &oldData);
    return err;
}

} // namespace

OSStatus ChooseSettingsFile(SInt16 prompt, Boolean (*startFolder)(FSRef*), PXChooseFilter filter,
                            FSRef* chosen) {
    CFRef<CFStringRef> message(CopyIndStringAsCFString(128, prompt));
    // The request keeps bare pointers to this text and to start, so both must live until the
    // dialog has returned.
    std::string text = PXStringUTF8(message);
    FSRef start;
    PXChooseRequest request;
    request.message = text.c_str();
    // Without a finder, or when it finds nothing, the request names no start folder.
    request.startFolder = startFolder && startFolder(&start) ? &start : nullptr;
    request.filter = filter;
    return RunFileDialog([&] { return PXRunChooseFileDialog(request, chosen); });
}

OSStatus SaveSettingsFile(SInt16 prompt, SInt16 defaultName, Boolean (*startFolder)(FSRef*),
                          PXSettingsExporter exporter) {
    CFRef<CFStringRef> name(CopyIndStringAsCFString(128, defaultName));
    CFRef<CFStringRef> message(CopyIndStringAsCFString(128, prompt));
    // Without a default name no dialog is shown and the command ends quietly.
    if (!name)
        return noErr;
    PXSaveRequest request;
    request.message = PXStringUTF8(message);
    request.suggestedName = PXStringUTF8(name);
    request.hasStartFolder = startFolder && startFolder(&request.startFolder);
    PXSaveReply reply;
    OSStatus err = RunFileDialog([&] { return PXRunSaveDialog(request, &reply); });
    // A dialog that fails is treated like a cancelled one; only errors of the writing reach the
    // caller.
    if (err)
        return noErr;
    CFRef<CFStringRef> chosen(
        CFStringCreateWithCString(nullptr, reply.name.c_str(), kCFStringEncodingUTF8));
    FSRef existing;
    // If the file to be replaced can't be found any more, there is nothing to exchange with and
    // the exporter writes straight to the chosen name.
    if (reply.replacing && FSMakeFSRefFromCFString(chosen, &reply.folder, &existing) == noErr)
        return ExportOver(&reply.folder, chosen, &existing, exporter);
    return exporter(&reply.folder, chosen);
}

OSStatus OpenProgramFolder(Boolean (*find)(FSRef*)) {
    FSRef folder;
    if (!find(&folder))
        return noErr;
    OSStatus err = OpenFileRef(&folder, false, true);
    if (err == noErr)
        err = ActivateFileManager();
    // The user has been told here, so the caller gets noErr and doesn't report the failure a
    // second time.
    if (err)
        ReportOpenFailure(&folder, nullptr, err);
    return noErr;
}

namespace {

// A file item of Open Recent, Stationery or Help: command reveals, option
// shows information, anything else does the menu's own action.
OSStatus ChooseFileItem(const FSRef* file, OSStatus (*own)(const FSRef*)) {
    // Shift is part of the mask so that only command alone or option alone matches; command with
    // shift, or command with option, falls to the menu's own action. Other modifiers, such as caps
    // lock, are masked out and change nothing.
    switch (GetCurrentKeyModifiers() & (cmdKey | optionKey | shiftKey)) {
    case cmdKey:
        return RevealFileInFileManager(nullptr, file);
    case optionKey:
        return ShowFileInfoInFileManager(nullptr, file);
    default:
        return own(file);
    }
}

// Fits ImportDockFile to the signature ChooseFileItem takes; the handle of the new dock is not
// needed here.
OSStatus ImportStationery(const FSRef* file) {
    DockHandle dock = nullptr;
    return ImportDockFile(file, &dock);
}

OSStatus OpenFromMenu(const FSRef* file) {
    return OpenFileFromMenu(nullptr, file, false);
}

} // namespace

OSStatus BuildScriptsMenu() {
    MenuRef scripts = GetMenuBarMenu(kScriptsMenuID);
    if (!scripts)
        return noErr;
    // Item 1 stays. With 6 items, 5 are deleted starting at item 2. This comes before the release
    // below, so no item is left hanging on a submenu already let go.
    if (CountMenuItems(scripts) > 1)
        DeleteMenuItems(scripts, 2, CountMenuItems(scripts) - 1u);
    ReleaseAll(gFolderMenus.scripts);
    FSRef folder;
    if (!GetScriptsFolder(&folder))
        return noErr;
    bool first = true;
    for (const FSRef& entry : ItemsOf(&folder)) {
        // item becomes the alias's target while entry stays what lies in the folder. The kind of
        // entry is judged by the target, but a folder's reserved name and its item text come from
        // entry. An alias that can't be resolved is skipped.
        FSRef item = entry;
        Boolean isFolder = false, wasAlias = false;
        if (FSResolveAliasFile(&item, true, &isFolder, &wasAlias) != noErr)
            continue;
        // Once 32 folders are listed further ones are left out, since the next id would be 33, the
        // first stationery submenu; scripts are still added.
        bool listed = isFolder ? !IsReservedScriptsFolder(&entry) &&
                                     gFolderMenus.scripts.size() < size_t(kMaxFolderSubmenus)
                               : ListsScript(&item);
        if (!listed)
            continue;
        // The separator waits for the first listed entry, so a folder with nothing to list leaves
        // item 1 alone.
        if (first)
            AppendMenuItemTextWithCFString(scripts, nullptr, kMenuItemAttrSeparator, 0, nullptr);
        first = false;
        if (!isFolder) {
            AddFileItem(scripts, &item, 0, true);
            continue;
        }
        // The id is taken from the size before the push: with 2 submenus present the new one gets
        // id 3 and lands at scripts[2], where FileOfCommand looks for it.
        MenuRef sub = NewFolderSubmenu(MenuID(kFirstScriptsSubmenuID + gFolderMenus.scripts.size()),
                                       &item, ListsScript);
        if (!sub)
            return REPORT(memFullErr);
        gFolderMenus.scripts.push_back(sub);
        AddSubmenuItem(scripts, sub, &entry, 0, true);
    }
    PXMenuBarChanged();
    return noErr;
}

void ReleaseFolderMenus() {
    ReleaseAll(gFolderMenus.scripts);
    ReleaseAll(gFolderMenus.stationery);
}

OSStatus BuildStationeryMenu() {
    MenuRef stationery = GetMenuBarMenu(kStationeryMenuID);
    if (!stationery)
        return noErr;
    // Items 1 and 2 and the last one stay. From 6 items, item 3 is deleted three times, and the
    // former item 6 ends up as item 3.
    while (CountMenuItems(stationery) > 3)
        DeleteMenuItem(stationery, 3);
    ReleaseAll(gFolderMenus.stationery);
    FSRef folder, templateFile;
    if (!GetStationeryFolder(&folder))
        return noErr;
    bool hasTemplate = FindNewDockTemplate(&templateFile);
    bool first = true;
    for (const FSRef& item : ItemsOf(&folder)) {
        bool isFolder = IsFolder(&item);
        // Files are listed only if they are dock files, and the template for new docks is left
        // out; templateFile is read only when it was found.
        if (!isFolder &&
            (!ListsDockFile(&item) || (hasTemplate && IsEqualFSRef(&item, &templateFile))))
            continue;
        if (isFolder && gFolderMenus.stationery.size() >= size_t(kMaxFolderSubmenus))
            continue;
        if (first)
            InsertMenuItemTextWithCFString(stationery, nullptr, 2, kMenuItemAttrSeparator, 0);
        first = false;
        // Recounted on each pass because the menu grows. With two fixed items, the separator and
        // the last item, this is 3: the new entry becomes item 4 and the last item moves to 5.
        MenuItemIndex beforeLast = MenuItemIndex(CountMenuItems(stationery) - 1);
        if (!isFolder) {
            AddFileItem(stationery, &item, beforeLast, false);
            continue;
        }
        MenuRef sub =
            NewFolderSubmenu(MenuID(kFirstStationerySubmenuID + gFolderMenus.stationery.size()),
                             &item, ListsDockFile);
        if (!sub)
            return REPORT(memFullErr);
        gFolderMenus.stationery.push_back(sub);
        AddSubmenuItem(stationery, sub, &item, beforeLast, false);
    }
    PXMenuBarChanged();
    return noErr;
}

OSStatus BuildHelpMenu() {
    MenuRef help = GetMenuBarMenu(kHelpMenuID);
    FSRef folder;
    if (!help || !GetHelpFilesFolder(&folder))
        return noErr;
    // Nothing in this menu is fixed, so all of it is rebuilt; when the help folder isn't found,
    // the return above leaves the present items alone.
    DeleteMenuItems(help, 1, CountMenuItems(help));
    struct Entry {
        CFRef<CFStringRef> title;
        FSRef file;
    };
    // Two lists, so that web locations follow the documents whatever their names; each list is
    // sorted by itself.
    std::vector<Entry> documents, web;
    for (const FSRef& item : ItemsOf(&folder)) {
        FileInfo info{};
        if (FSGetCatFInfo(&item, &info) != noErr || (info.finderFlags & kIsInvisible) ||
            FSNameStartsWithPeriod(&item))
            continue;
        Entry e{CFRef<CFStringRef>(CopyShownName(&item)), item};
        if (e.title)
            (IsInternetLocationFile(&item) ? web : documents).push_back(std::move(e));
    }
    for (std::vector<Entry>* list : {&documents, &web}) {
        std::sort(list->begin(), list->end(), [](const Entry& a, const Entry& b) {
            return CFStringCompareForSorting(a.title, b.title) == kCFCompareLessThan;
        });
        if (list->empty())
            continue;
        // A separator is added only below existing items, so a menu of web locations alone doesn't
        // begin with one. With 3 documents and 2 web locations it is item 4 of 6.
        if (CountMenuItems(help))
            AppendMenuItemTextWithCFString(help, nullptr, kMenuItemAttrSeparator, 0, nullptr);
        for (const Entry& e : *list)
            AddFileItem(help, &e.file, 0, true);
    }
    PXMenuBarChanged();
    return noErr;
}

OSStatus OpenScriptFromMenu(const FSRef* file) {
    FSRef script = *file;
    Boolean isFolder = false, wasAlias = false;
    OSStatus err = FSResolveAliasFile(&script, true, &isFolder, &wasAlias);
    if (err)
        return REPORT(err);
    // Checked again at the time of choice, since the file may have changed since the menu was
    // built; anything that is no script is ignored without an error.
    if (!IsScriptFile(&script))
        return noErr;
    if (GetCurrentKeyModifiers() & optionKey) {
        // Opened in its editor (its handler), never run.
        err = OpenFileRef(&script, false, true);
        if (err)
            ReportOpenFailure(&script, nullptr, err);
        return noErr;
    }
    err = RunScriptFile(&script);
    // A failure already explained to the user counts as done; any other is reported and passed on.
    return err == kScriptFailureExplained ? OSStatus(noErr) : REPORT(err);
}

Boolean ObeyFolderMenuCommand(CommandT command, OSStatus* err) {
    *err = noErr;
    // The result tells whether the command belongs here, not whether it worked: a failed dialog
    // command still gives true, with its status in err.
    switch (command) {
    case FourCC("OpnD"):
        *err = ChooseDocument(kOpenDockPrompt, GetDocksFolderRef, ListsDockFile);
        return true;
    case FourCC("OpnW"):
        *err = ChooseDocument(kOpenArrangementPrompt, GetArrangementFolder, ListsArrangement);
        return true;
    case FourCC("Impo"):
        *err = ChooseDocument(kImportPrompt, nullptr, ListsImport);
        return true;
    case FourCC("SavW"):
        *err = SaveSettingsFile(kSaveArrangementPrompt, kArrangementNameText, GetArrangementFolder,
                                ExportDockArrangementFile);
        return true;
    case FourCC("OScr"):
        *err = OpenProgramFolder(GetScriptsFolder);
        return true;
    case FourCC("OTem"):
        *err = OpenProgramFolder(GetStationeryFolder);
        return true;
    default:
        break;
    }
    MenuID id = 0;
    MenuRef menu = nullptr;
    FSRef file;
    if (!FileOfCommand(command, &id, &menu, &file))
        return false;
    // FileOfCommand admits only the Scripts, Stationery, Open Recent and Help menus and the folder
    // submenus, so the last branch is Help. Scripts bypass ChooseFileItem because
    // OpenScriptFromMenu gives the option key its own meaning.
    if (IsScriptsMenu(id))
        *err = OpenScriptFromMenu(&file);
    else if (IsStationeryMenu(id))
        *err = ChooseFileItem(&file, ImportStationery);
    else if (id == kOpenRecentMenuID)
        *err = ChooseFileItem(&file, OpenAsDocument);
    else
        *err = ChooseFileItem(&file, OpenFromMenu);
    *err = REPORT(*err);
    return true;
}

Boolean FindFolderMenuCommandStatus(CommandT command, PXCommandStatus* status) {
    switch (command) {
    case FourCC("OpnD"):
    case FourCC("OpnW"):
    case FourCC("Impo"):
    case FourCC("SavW"):
        status->enabled = true;
        return true;
    // Enabled only while the folder can be found, as OpenProgramFolder would otherwise do nothing;
    // the same holds for the stationery folder below.
    case FourCC("OScr"): {
        FSRef folder;
        status->enabled = GetScriptsFolder(&folder);
        return true;
    }
    case FourCC("OTem"): {
        FSRef folder;
        status->enabled = GetStationeryFolder(&folder);
        return true;
    }
    // Synthetic commands of file items end here too, with status left untouched.
    default:
        return false;
    }
}
