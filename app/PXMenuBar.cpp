#include "app/PXMenuBar.h"

#include "app/PXStatusItem.h"

#include "app/DockApp.h"
#include "app/PXCommands.h"
#include "app/PXMenuFolders.h"
#include "autodocks/PXRunningApplicationsMenu.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXMenuHelpers.h"
#include "foundation/PXPlistFiles.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Keyboard.h"
#include "platform/memory/Memory.h"
#include "platform/menus/MenuBar.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/ResourceManager.h"
#include "platform/services/EventQueue.h"
#include "settings/PXPrefs.h"
#include "settings/PXRecentItems.h"
#include "windows/HILabelView.h"

#include <cctype>
#include <functional>
#include <map>
#include <string>
#include <vector>

#define REPORT(err) ReportAndPass((err), "PXMain", __LINE__)

namespace {

// string list 128
constexpr SInt16 kKeyStringIndex = 28;
constexpr SInt16 kCharacterPaletteText = 13;
constexpr UInt16 kRedoKeyPosition = 3;
constexpr UInt16 kDeleteCharacter = 8;
constexpr SInt16 kDeleteLeftGlyph = 0x17;
constexpr UInt16 kGraveAccentVirtualKey = 0x32;
constexpr UInt16 kFirstDockKey = '3';
constexpr int kDockKeys = 7;
// Virtual key codes of F1 to F4.
constexpr UInt16 kF1 = 122, kF2 = 120, kF3 = 99, kF4 = 118;

struct Bar {
    std::vector<MenuRef> menus;     // the bar's own menus, in order
    std::map<MenuID, MenuRef> byID; // every menu of the bar, submenus too
    bool applicationsHandlerInstalled = false;
};
Bar* gMenuBar = nullptr;

// Calls act with the command's item when the bar has one.
template <typename F> void WithCommandItem(CommandT command, F act) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (FindMenuCommand(command, &menu, &item))
        act(menu, item);
}

// The command of four characters.
CommandT Code(const char* c) {
    return CommandT((UInt32(UInt8(c[0])) << 24) | (UInt32(UInt8(c[1])) << 16) |
                    (UInt32(UInt8(c[2])) << 8) | UInt32(UInt8(c[3])));
}

CommandT CommandOfValue(CFTypeRef value) {
    if (!value)
        return 0;
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        SInt32 n = 0;
        CFNumberGetValue(CFNumberRef(value), kCFNumberSInt32Type, &n);
        return n;
    }
    if (CFGetTypeID(value) == CFStringGetTypeID()) {
        std::string code = PXStringUTF8(CFStringRef(value));
        if (code.size() == 4)
            return Code(code.c_str());
    }
    return 0;
}

SInt32 NumberOf(CFDictionaryRef d, CFStringRef key) {
    CFTypeRef value = CFDictionaryGetValue(d, key);
    SInt32 n = 0;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(CFNumberRef(value), kCFNumberSInt32Type, &n);
    return n;
}

CFStringRef StringOf(CFDictionaryRef d, CFStringRef key) {
    CFTypeRef value = CFDictionaryGetValue(d, key);
    return value && CFGetTypeID(value) == CFStringGetTypeID() ? CFStringRef(value) : nullptr;
}

// Appends the item a description gives; submenu finds the menus of
// "Submenu" ids.
template <typename Find> void AppendItem(MenuRef menu, CFDictionaryRef item, Find submenu) {
    if (CFDictionaryGetValue(item, CFSTR("Separator"))) {
        AppendMenuItemTextWithCFString(menu, nullptr, kMenuItemAttrSeparator, 0, nullptr);
        return;
    }
    MenuItemAttributes attributes = kMenuItemAttrIgnoreMeta;
    if (CFDictionaryGetValue(item, CFSTR("Disabled")))
        attributes |= kMenuItemAttrDisabled;
    MenuItemIndex index = 0;
    if (AppendMenuItemTextWithCFString(
            menu, StringOf(item, CFSTR("Title")), attributes,
            MenuCommand(CommandOfValue(CFDictionaryGetValue(item, CFSTR("Command")))),
            &index) != noErr)
        return;
    if (CFStringRef key = StringOf(item, CFSTR("Key")); key && CFStringGetLength(key) == 1)
        SetItemCmd(menu, index, UInt16(CFStringGetCharacterAtIndex(key, 0)));
    if (MenuID sub = MenuID(NumberOf(item, CFSTR("Submenu"))))
        if (MenuRef found = submenu(sub))
            SetMenuItemHierarchicalMenu(menu, index, found);
}

// A menu as its description gives it (the caller releases it).
template <typename Find> MenuRef MakeMenuOf(CFDictionaryRef description, Find submenu) {
    MenuRef menu = nullptr;
    if (CreateNewMenu(MenuID(NumberOf(description, CFSTR("ID"))), 0, &menu) != noErr)
        return nullptr;
    if (CFStringRef title = StringOf(description, CFSTR("Title")))
        SetMenuTitleWithCFString(menu, title);
    CFTypeRef items = CFDictionaryGetValue(description, CFSTR("Items"));
    if (items && CFGetTypeID(items) == CFArrayGetTypeID())
        for (CFIndex i = 0; i < CFArrayGetCount(CFArrayRef(items)); i++) {
            CFTypeRef item = CFArrayGetValueAtIndex(CFArrayRef(items), i);
            if (CFGetTypeID(item) == CFDictionaryGetTypeID())
                AppendItem(menu, CFDictionaryRef(item), submenu);
        }
    return menu;
}

MenuRef MakeMenu(Bar& bar, CFDictionaryRef description) {
    MenuRef menu = MakeMenuOf(description, [&](MenuID id) {
        auto found = bar.byID.find(id);
        return found == bar.byID.end() ? nullptr : found->second;
    });
    if (menu)
        bar.byID[GetMenuID(menu)] = menu;
    return menu;
}

// The property list of a file of the bundle's Menus folder.
OSStatus ReadMenuFile(const std::string& name, CFRef<CFPropertyListRef>* held) {
    FSRef file;
    std::string path = PXGetBundleResourcesPath() + "/Menus/" + name;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &file, nullptr) != noErr)
        return resNotFound;
    CFPropertyListRef list = nullptr;
    OSStatus err = ReadPropertyListFile(&file, &list, kCFPropertyListImmutable);
    if (err)
        return err;
    held->reset(list);
    if (!list || CFGetTypeID(list) != CFDictionaryGetTypeID())
        return resNotFound;
    return noErr;
}

// Every menu of a list of descriptions; each is kept (retained) by the bar.
void MakeMenus(Bar& bar, CFDictionaryRef resource, CFStringRef key, bool ofBar) {
    CFTypeRef list = CFDictionaryGetValue(resource, key);
    if (!list || CFGetTypeID(list) != CFArrayGetTypeID())
        return;
    for (CFIndex i = 0; i < CFArrayGetCount(CFArrayRef(list)); i++) {
        CFTypeRef d = CFArrayGetValueAtIndex(CFArrayRef(list), i);
        if (CFGetTypeID(d) != CFDictionaryGetTypeID())
            continue;
        if (MenuRef menu = MakeMenu(bar, CFDictionaryRef(d)); menu && ofBar)
            bar.menus.push_back(menu);
    }
}

OSStatus ReadMenus(Bar& bar) {
    CFRef<CFPropertyListRef> list;
    if (OSStatus err = ReadMenuFile("128.plist", &list))
        return err;
    CFDictionaryRef menus = CFDictionaryRef(list.get());
    MakeMenus(bar, menus, CFSTR("Submenus"), false);
    MakeMenus(bar, menus, CFSTR("MenuBar"), true);
    if (CFTypeRef help = CFDictionaryGetValue(menus, CFSTR("Help"));
        help && CFGetTypeID(help) == CFDictionaryGetTypeID())
        if (MenuRef menu = MakeMenu(bar, CFDictionaryRef(help)))
            bar.menus.push_back(menu);
    return bar.menus.empty() ? resNotFound : noErr;
}

UInt16 KeyStringCharacter(UInt16 position) {
    CFRef<CFStringRef> keys(CopyIndStringAsCFString(128, kKeyStringIndex));
    if (!keys || CFStringGetLength(keys) < CFIndex(position))
        return 0;
    return CFStringGetCharacterAtIndex(keys, CFIndex(position - 1));
}

UInt16 CycleVirtualKey() {
    Handle resource = Get1Resource(FourCC("MenK"), 128);
    if (resource && GetHandleSize(resource) >= 2)
        return UInt16((UInt8((*resource)[0]) << 8) | UInt8((*resource)[1]));
    return kGraveAccentVirtualKey;
}

enum : UInt8 { kShift = kMenuShiftModifier, kOption = kMenuOptionModifier };
constexpr MenuItemAttributes kAlternate = kMenuItemAttrDynamic;
constexpr MenuItemAttributes kNewGroup = kMenuItemAttrDynamic | kMenuItemAttrNotPreviousAlternate;

struct KeyRule {
    const char* command; // four characters, or null for a numbered command
    CommandT number;
    UInt8 modifiers;
    MenuItemAttributes attributes;
};

// The program's keys, glyphs and alternates, as the bar is made.
constexpr KeyRule kKeyRules[] = {
    {"ETra", 0, 0, 0},
    {"ETra", 0, kShift, kNewGroup},
    {"ETrN", 0, kShift | kOption, kAlternate},
    {"SETr", 0, 0, kNewGroup},
    {"SETN", 0, kOption, kAlternate},
    {"Cycl", 0, 0, kNewGroup},
    {"CycB", 0, kShift, kAlternate},
    {"DelR", 0, kShift, 0},
    {"DelC", 0, kShift, 0},
    {"Mini", 0, 0, kAlternate},
    {"MinA", 0, kOption, kAlternate},
    {"OpnD", 0, kShift, 0},
    {"Dupl", 0, kShift, kAlternate},
    {"Rota", 0, kShift, 0},
    {"DupE", 0, kShift | kOption, kAlternate},
    {nullptr, 5, 0, kAlternate},
    {"SavA", 0, kOption, kAlternate},
    {"HidW", 0, kShift, 0},
    {nullptr, 6, kShift, 0},
    {"Expo", 0, 0, kAlternate},
    {"ExpF", 0, kOption, kAlternate},
    {nullptr, 14, 0, kAlternate},
    {"PasC", 0, kOption, kAlternate},
    {"NFil", 0, kShift, 0},
    {"OpnW", 0, kOption, 0},
};

void ApplyKeyRules() {
    for (const KeyRule& rule : kKeyRules) {
        CommandT command = rule.command ? Code(rule.command) : rule.number;
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        if (!FindMenuCommand(command, &menu, &item))
            continue;
        SetMenuItemModifiers(menu, item, rule.modifiers);
        if (rule.attributes)
            ChangeMenuItemAttributes(menu, item, rule.attributes, 0);
    }
    auto setKey = [](CommandT command, UInt16 key, UInt8 modifiers) {
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        if (!key || !FindMenuCommand(command, &menu, &item))
            return;
        SetItemCmd(menu, item, key);
        SetMenuItemModifiers(menu, item, modifiers);
    };
    setKey(kRedoCommand, KeyStringCharacter(kRedoKeyPosition), kShift);
    for (const char* trash : {"Tras", "ETra", "ETrN"}) {
        MenuRef menu = nullptr;
        MenuItemIndex item = 0;
        if (FindMenuCommand(Code(trash), &menu, &item)) {
            SetItemCmd(menu, item, kDeleteCharacter);
            SetMenuItemKeyGlyph(menu, item, kDeleteLeftGlyph);
        }
    }
    for (const char* cycle : {"Cycl", "CycB"}) {
        WithCommandItem(Code(cycle), [](MenuRef menu, MenuItemIndex item) {
            SetMenuItemCommandKey(menu, item, true, CycleVirtualKey());
        });
    }
    setKey(kPreferencesCommand, ',', 0);
}

void AppendCharacterPalette() {
    MenuRef edit = GetMenuBarMenu(kEditMenuID);
    CFRef<CFStringRef> text(CopyIndStringAsCFString(128, kCharacterPaletteText));
    if (!edit || !text)
        return;
    AppendMenuItemTextWithCFString(edit, nullptr, kMenuItemAttrSeparator, 0, nullptr);
    AppendMenuItemTextWithCFString(edit, text, kMenuItemAttrIgnoreMeta, FourCC("chrp"), nullptr);
}

// The Label item becomes the label picker. It keeps the item's command, so
// that the front dock's status reaches it; a pick goes to the application's
// handler with the picker as its user data.
void MakeLabelPicker() {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (!FindMenuCommand(kLabelPickerCommand, &menu, &item))
        return;
    DeleteMenuItem(menu, item);
    HIViewRef view = nullptr;
    if (REPORT(HILabelView::Create(menu, item, 0, nullptr, false, &view)))
        return;
    CFRef<HIViewRef> held(view); // the item keeps the view
    SetMenuItemCommandID(menu, item, kLabelPickerCommand);
    static const EventTypeSpec kPicked = {kEventClassControl, kEventControlValueFieldChanged};
    REPORT(InstallEventHandler(GetControlEventTarget(view), HandleApplicationEvent, 1, &kPicked,
                               HILabelView::FromMenuItem(menu, item), nullptr));
}

void Chosen(MenuRef menu, MenuItemIndex item, void*) {
    // A view in an item takes its choices itself (the label picker's pick).
    if (PXGetMenuItemView(menu, item))
        return;
    ProcessMenuCommand(CommandOfMenuItem(menu, item));
}

void UpdateMenu(MenuRef menu, void*) {
    if (GetMenuID(menu) == kOpenRecentMenuID)
        BringRecentItemsMenuUpToDate();
    if (GetMenuID(menu) == kApplicationsMenuID) {
        FillRunningApplicationsMenu(menu, !CommandKeysDisabled());
        return;
    }
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); item++) {
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, item, &attributes);
        if (attributes & kMenuItemAttrSeparator)
            continue;
        MenuRef sub = nullptr;
        if (GetMenuItemHierarchicalMenu(menu, item, &sub) == noErr && sub) {
            EnableMenuItem(menu, item);
            continue;
        }
        PXCommandStatus status;
        FindCommandStatus(CommandOfMenuItem(menu, item), &status);
        if (status.enabled)
            EnableMenuItem(menu, item);
        else
            DisableMenuItem(menu, item);
        if (status.usesMark)
            SetItemMark(menu, item, status.mark);
        if (status.name)
            SetMenuItemTextWithCFString(menu, item, status.name);
    }
}

// A command key as menu items hold it: the character, upper case, and the
// Shift and Option modifiers.
struct ItemKey {
    UInt16 character = 0;
    UInt8 modifiers = 0;
};

ItemKey ItemKeyOf(const EventRecord& event) {
    ItemKey key;
    key.character = UInt16(std::toupper(int(event.message & charCodeMask)));
    if (event.modifiers & shiftKey)
        key.modifiers |= kMenuShiftModifier;
    if (event.modifiers & optionKey)
        key.modifiers |= kMenuOptionModifier;
    return key;
}

bool SameKey(UInt16 character, UInt8 modifiers, const ItemKey& typed) {
    return character && UInt16(std::toupper(int(character))) == typed.character &&
           (modifiers & (kMenuShiftModifier | kMenuOptionModifier)) == typed.modifiers;
}

bool ItemHasKey(MenuRef menu, MenuItemIndex item, const ItemKey& typed) {
    UInt16 character = 0;
    UInt8 modifiers = 0;
    GetItemCmd(menu, item, &character);
    GetMenuItemModifiers(menu, item, &modifiers);
    return SameKey(character, modifiers, typed);
}

// The Applications menu's items are made as it is filled: it may hold the
// key when that is its first item's key.
bool MenuMayHoldKey(MenuID id, MenuRef menu, const ItemKey& typed) {
    if (id == kApplicationsMenuID) {
        UInt16 character = 0;
        UInt8 modifiers = 0;
        return GetRunningApplicationKey(&character, &modifiers) &&
               SameKey(character, modifiers, typed);
    }
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); item++)
        if (ItemHasKey(menu, item, typed))
            return true;
    return false;
}

bool IsFunctionKeyCommand(const EventRecord& key) {
    const UInt16 virtualKey = UInt16((key.message & keyCodeMask) >> 8);
    return !(key.modifiers & (cmdKey | shiftKey | optionKey | controlKey)) &&
           (virtualKey == kF1 || virtualKey == kF2 || virtualKey == kF3 || virtualKey == kF4);
}

// A key that the window it was typed in left over: the command whose key it
// is, enabled as its menu would show it now.
Boolean MenuKey(const EventRecord& key, void*) {
    if (!gMenuBar || (!(key.modifiers & cmdKey) && !IsFunctionKeyCommand(key)))
        return false;
    // Only the menus holding the key are brought up to date: a function
    // key's command is looked at by itself, and the Applications menu is
    // filled (a walk of every process) only for its own key.
    if (key.modifiers & cmdKey) {
        const ItemKey typed = ItemKeyOf(key);
        for (auto& [id, menu] : gMenuBar->byID)
            if (MenuMayHoldKey(id, menu, typed))
                UpdateMenu(menu, nullptr);
    }
    SInt32 choice = 0;
    const CommandT command = FindKeyCommand(key, &choice);
    if (!command)
        return false;
    PXCommandStatus status;
    FindCommandStatus(command, &status);
    return status.enabled && ProcessMenuCommand(command);
}

// Items of a menu that are not separators.
template <typename F> void ForEachItem(MenuRef menu, F f) {
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); item++) {
        MenuItemAttributes attributes = 0;
        GetMenuItemAttributes(menu, item, &attributes);
        if (!(attributes & kMenuItemAttrSeparator))
            f(item, attributes);
    }
}

// Hides every item but the separators and clears their alternates.
void HideAllItems(MenuRef menu) {
    ChangeMenuItemAttributes(menu, 0, 0, 0);
    ForEachItem(menu, [&](MenuItemIndex item, MenuItemAttributes) {
        ChangeMenuItemAttributes(menu, item, kMenuItemAttrHidden,
                                 kMenuItemAttrDynamic | kMenuItemAttrCustomDraw);
    });
}

void SetCommandKey(CommandT command, Boolean enabled, UInt16 key) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (!FindMenuCommand(command, &menu, &item))
        return;
    if (enabled && !CommandKeysDisabled())
        SetItemCmd(menu, item, key);
    else
        RemoveMenuItemCommandKey(menu, item);
}

} // namespace

// ---- Menu resources ----

OSStatus GetMenuResource(MenuID id, const std::function<MenuRef(MenuID)>& submenu,
                         MenuRef* outMenu) {
    if (!outMenu)
        return paramErr;
    *outMenu = nullptr;
    CFRef<CFPropertyListRef> list;
    if (ReadMenuFile(std::to_string(id) + ".plist", &list) != noErr)
        return resNotFound;
    *outMenu = MakeMenuOf(CFDictionaryRef(list.get()),
                          [&](MenuID sub) { return submenu ? submenu(sub) : nullptr; });
    return *outMenu ? noErr : resNotFound;
}

// ---- The bar ----

MenuRef GetMenuBarMenu(MenuID id) {
    if (!gMenuBar)
        return nullptr;
    auto found = gMenuBar->byID.find(id);
    return found == gMenuBar->byID.end() ? nullptr : found->second;
}

Boolean FindMenuCommand(CommandT command, MenuRef* menu, MenuItemIndex* item) {
    if (!gMenuBar || command == 0)
        return false;
    for (auto& [id, m] : gMenuBar->byID)
        for (MenuItemIndex i = 1; i <= CountMenuItems(m); i++) {
            MenuCommand c = 0;
            if (GetMenuItemCommandID(m, i, &c) == noErr && CommandT(c) == command) {
                *menu = m;
                *item = i;
                return true;
            }
        }
    return false;
}

CommandT CommandOfMenuItem(MenuRef menu, MenuItemIndex item) {
    MenuCommand command = 0;
    GetMenuItemCommandID(menu, item, &command);
    if (command)
        return CommandT(command);
    return -(SInt32(GetMenuID(menu)) * 65536 + SInt32(item));
}

OSStatus MakeMenuBar() {
    DisposeMenuBar();
    gMenuBar = new Bar;
    OSStatus err = ReadMenus(*gMenuBar);
    if (REPORT(err)) {
        DisposeMenuBar();
        return err;
    }
    ApplyKeyRules();
    MakeLabelPicker();
    if (gSystemVersion < 0x1050) {
        HideMenuCommand(CommandT(FourCC("SETr")));
        HideMenuCommand(CommandT(FourCC("SETN")));
    }
    AppendCharacterPalette();
    // The strip offers its titles whenever it shows: Open Recent, sorted by
    // the locale, is built only when its own pop-up opens.
    if (MenuRef recent = GetMenuBarMenu(kOpenRecentMenuID))
        PXSetMenuOpeningProc(
            recent, [](MenuRef, void*) { BringRecentItemsMenuUpToDate(); }, nullptr);
    err = PXSetMenuBar(gMenuBar->menus, Chosen, UpdateMenu, nullptr);
    PXSetMenuKeyProc(MenuKey, nullptr);
    if (err == unimpErr)
        err = noErr; // no display: the bar's commands still reach their code through keys
    return REPORT(err);
}

void DisposeMenuBar() {
    if (!gMenuBar)
        return;
    PXSetMenuKeyProc(nullptr, nullptr);
    PXClearMenuBar();
    for (auto& [id, menu] : gMenuBar->byID)
        ReleaseMenu(menu);
    ReleaseFolderMenus();
    delete gMenuBar;
    gMenuBar = nullptr;
}

OSStatus RebuildMenuBar() {
    OSStatus err = MakeMenuBar();
    if (err == noErr)
        err = RebuildDocksMenu();
    if (err == noErr)
        err = BuildScriptsMenu();
    if (err == noErr)
        err = BuildStationeryMenu();
    if (err == noErr)
        err = SetCommandKeyQuit(!gPrefs.DisableCommandQ);
    if (err == noErr)
        err = SetCommandKeyNew(!gPrefs.DisableCommandN);
    if (err == noErr)
        err = SetCommandKeysHide(!gPrefs.DisableCommandH);
    if (err == noErr && gPrefs.ClassroomLockInForce)
        err = RestrictMenusForClassroom();
    PXMenuBarChanged();
    return err;
}

OSStatus RebuildDocksMenu() {
    MenuRef docks = GetMenuBarMenu(kDocksMenuID);
    if (!docks)
        return noErr;
    if (CountMenuItems(docks) >= kFirstDockListItem)
        DeleteMenuItems(docks, kFirstDockListItem, CountMenuItems(docks) - kFirstDockListItem + 1);
    int listed = 0;
    for (SInt16 i = 1; i <= CountDocks(); i++) {
        DockHandle dock = GetIndDock(i);
        CFRef<CFStringRef> name;
        if (IsSpecialDock(dock) || CopyDockName(dock, name.adopt()) != noErr || !name)
            continue;
        if (listed == 0)
            AppendMenuItemTextWithCFString(docks, nullptr, kMenuItemAttrSeparator, 0, nullptr);
        MenuItemIndex item = 0;
        OSStatus err =
            AppendMenuItemTextWithCFString(docks, name, kMenuItemAttrIgnoreMeta, 0, &item);
        if (REPORT(err))
            return err;
        SetMenuItemRefCon(docks, item, UInt32(i));
        if (++listed <= kDockKeys && !CommandKeysDisabled())
            SetItemCmd(docks, item, UInt16(kFirstDockKey + listed - 1));
    }
    PXMenuBarChanged();
    return noErr;
}

Boolean CommandKeysDisabled() {
    return gPrefs.DisableAllCommandKeyShortcuts || gPrefs.DockIconHidden;
}

OSStatus RemoveCommandKeysFromMenu(MenuID id) {
    MenuRef menu = GetMenuBarMenu(id);
    if (!menu)
        return noErr;
    OSStatus err = noErr;
    ForEachItem(menu, [&](MenuItemIndex item, MenuItemAttributes) {
        if (err == noErr && MenuItemHasCommandKey(menu, item))
            err = RemoveMenuItemCommandKey(menu, item);
    });
    return REPORT(err);
}

OSStatus RemoveAllCommandKeys() {
    for (MenuID id : {kAppMenuID, kFileMenuID, kStationeryMenuID, kEditMenuID, kViewMenuID,
                      kDocksMenuID, kScriptsMenuID})
        if (OSStatus err = RemoveCommandKeysFromMenu(id))
            return err;
    for (const char* command : {"pref", "hide", "hido", "quit"}) {
        WithCommandItem(Code(command), [](MenuRef menu, MenuItemIndex item) {
            RemoveMenuItemCommandKey(menu, item);
        });
    }
    WithCommandItem(kPreferencesCommand,
                    [](MenuRef menu, MenuItemIndex item) { RemoveMenuItemCommandKey(menu, item); });
    PXMenuBarChanged();
    return noErr;
}

void ShowMenuCommand(CommandT command) {
    WithCommandItem(command, [](MenuRef menu, MenuItemIndex item) { ShowMenuItem(menu, item); });
}

void HideMenuCommand(CommandT command) {
    WithCommandItem(command, [](MenuRef menu, MenuItemIndex item) { HideMenuItem(menu, item); });
}

OSStatus RestrictMenusForClassroom() {
    if (!gMenuBar)
        return noErr;
    for (const char* command : {"DOpt", "LOpt", "IOpt"})
        HideMenuCommand(Code(command));
    if (MenuRef file = GetMenuBarMenu(kFileMenuID)) {
        HideAllItems(file);
        for (CommandT shown : {CommandT(4), CommandT(3), CommandT(FourCC("Info")),
                               CommandT(FourCC("Show")), CommandT(FourCC("Ejec"))})
            ShowMenuCommand(shown);
    }
    if (MenuRef edit = GetMenuBarMenu(kEditMenuID)) {
        HideAllItems(edit);
        for (CommandT shown : {11, 28, 12, 13, 14, 15, 16})
            ShowMenuCommand(shown);
    }
    if (MenuRef docks = GetMenuBarMenu(kDocksMenuID))
        ForEachItem(docks, [&](MenuItemIndex item, MenuItemAttributes) {
            ChangeMenuItemAttributes(docks, item, 0,
                                     kMenuItemAttrDynamic | kMenuItemAttrCustomDraw);
        });
    for (const char* command : {"Rota", "Mini", "MinA", "DPnt"})
        HideMenuCommand(Code(command));
    // The View and Scripts menus go whole.
    for (MenuID id : {kViewMenuID, kScriptsMenuID})
        if (MenuRef menu = GetMenuBarMenu(id))
            ForEachItem(menu,
                        [&](MenuItemIndex item, MenuItemAttributes) { HideMenuItem(menu, item); });
    for (const char* command : {"Cycl", "CycB"}) {
        WithCommandItem(Code(command), [](MenuRef menu, MenuItemIndex item) {
            ChangeMenuItemAttributes(menu, item, kMenuItemAttrDynamic, 0);
        });
    }
    for (const char* command : {"quit", "hide"}) {
        WithCommandItem(Code(command),
                        [](MenuRef menu, MenuItemIndex item) { DeleteMenuItem(menu, item); });
    }
    PXMenuBarChanged();
    return noErr;
}

CFStringRef CopyCommandMenuTitle(CommandT command) {
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    CFStringRef text = nullptr;
    if (FindMenuCommand(command, &menu, &item))
        CopyMenuItemTextAsCFString(menu, item, &text);
    return text;
}

OSStatus SetCommandKeyQuit(Boolean enabled) {
    SetCommandKey(CommandT(FourCC("quit")), enabled, 'q');
    return noErr;
}

OSStatus SetCommandKeyNew(Boolean enabled) {
    SetCommandKey(kNewCommand, enabled, 'n');
    return noErr;
}

OSStatus SetCommandKeysHide(Boolean enabled) {
    SetCommandKey(CommandT(FourCC("hide")), enabled, 'h');
    return noErr;
}

CommandT FindKeyCommand(const EventRecord& event, SInt32* menuChoice) {
    if (menuChoice)
        *menuChoice = 0;
    const UInt16 virtualKey = UInt16((event.message & keyCodeMask) >> 8);
    const bool plain = !(event.modifiers & (cmdKey | shiftKey | optionKey | controlKey));
    CommandT command = 0;
    if (plain) {
        switch (virtualKey) {
        case kF1:
            command = kUndoCommand;
            break;
        case kF2:
            command = kCutCommand;
            break;
        case kF3:
            command = kCopyCommand;
            break;
        case kF4:
            command = kPasteCommand;
            break;
        default:
            break;
        }
    }
    MenuRef menu = nullptr;
    MenuItemIndex item = 0;
    if (command) {
        if (menuChoice && FindMenuCommand(command, &menu, &item))
            *menuChoice = (SInt32(GetMenuID(menu)) << 16) | item;
        return command;
    }
    if (!(event.modifiers & cmdKey) || !gMenuBar)
        return 0;
    const ItemKey typed = ItemKeyOf(event);
    for (auto& [id, m] : gMenuBar->byID)
        for (MenuItemIndex i = 1; i <= CountMenuItems(m); i++) {
            if (!ItemHasKey(m, i, typed) || !IsMenuItemEnabled(m, i))
                continue;
            if (menuChoice)
                *menuChoice = (SInt32(id) << 16) | i;
            return CommandOfMenuItem(m, i);
        }
    return 0;
}

OSStatus UpdateMenuStrip() {
    if (!gMenuBar)
        return noErr;
    // Without a panel for the status item and with the Dock icon hidden, the
    // strip is the only place left for the menus: it stays shown.
    return PXShowMenuStrip(gMenuStripRequested || (!gInBackground && !gPrefs.DockIconHidden));
}
