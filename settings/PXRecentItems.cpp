#include "settings/PXRecentItems.h"

#include "app/PXMenuBar.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/RecentFiles.h"
#include "platform/menus/Menus.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <vector>

#define REPORT(err) ReportAndPass((err), "PXPrefs", __LINE__)

namespace {

constexpr PropertyCreator kDockCreator = FourCC("Dock");
constexpr PropertyTag kFileProperty = FourCC("fsrf");
constexpr SInt16 kClearMenuText = 25;

// The list changed since the submenu was last built.
bool gRecentMenuWaits = false;

CFMutableArrayRef List() {
    if (!gPrefs.RecentItems)
        gPrefs.RecentItems = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    return gPrefs.RecentItems;
}

// Removes the first entry for the file; true when there was one.
bool RemoveEntryFor(const FSRef* file) {
    CFMutableArrayRef list = List();
    for (CFIndex i = 0; i < CFArrayGetCount(list); i++) {
        FSRef entry;
        if (ResolveFileReference(CFArrayGetValueAtIndex(list, i), &entry) &&
            IsEqualFSRef(&entry, file)) {
            CFArrayRemoveValueAtIndex(list, i);
            return true;
        }
    }
    return false;
}

struct MenuEntry {
    CFRef<CFStringRef> name;
    FSRef file;
};

std::vector<MenuEntry> ShownEntries() {
    std::vector<MenuEntry> entries;
    CFArrayRef list = List();
    for (CFIndex i = 0; i < CFArrayGetCount(list); i++) {
        FSRef file;
        if (!ResolveFileReference(CFArrayGetValueAtIndex(list, i), &file))
            continue; // kept in the list, not shown
        CFRef<CFStringRef> name(CopyFSRefNameAsCFString(&file, false));
        if (!name)
            continue;
        CFRef<CFStringRef> shown(CopyFileNameWithoutExtension(name));
        if (shown)
            entries.push_back({std::move(shown), file});
    }
    std::sort(entries.begin(), entries.end(), [](const MenuEntry& a, const MenuEntry& b) {
        return CompareStringsAscending(a.name, b.name);
    });
    return entries;
}

OSStatus AppendEntries(MenuRef menu) {
    MenuItemIndex appended = 0;
    for (const MenuEntry& entry : ShownEntries()) {
        MenuItemIndex item = 0;
        if (AppendMenuItemTextWithCFString(menu, entry.name, kMenuItemAttrIgnoreMeta, 0, &item))
            continue;
        SetMenuItemProperty(menu, item, kDockCreator, kFileProperty, sizeof entry.file,
                            &entry.file);
        appended++;
    }
    if (appended == 0)
        return noErr;
    AppendMenuItemTextWithCFString(menu, nullptr, kMenuItemAttrSeparator, 0, nullptr);
    CFRef<CFStringRef> clear(CopyIndStringAsCFString(kMenuStrings, kClearMenuText));
    return AppendMenuItemTextWithCFString(menu, clear ? clear.get() : CFSTR(""),
                                          kMenuItemAttrIgnoreMeta, kClearRecentItemsCommand,
                                          nullptr);
}

// Whether an entry of the list names a file that can be found, as the built
// submenu would list it.
bool AnyEntryFound() {
    CFArrayRef list = List();
    for (CFIndex i = 0; i < CFArrayGetCount(list); i++) {
        FSRef file;
        if (ResolveFileReference(CFArrayGetValueAtIndex(list, i), &file))
            return true;
    }
    return false;
}

void ShowOpenRecent(bool hasEntries) {
    if (!gPrefs.ClassroomLockInForce && hasEntries)
        ShowMenuCommand(FourCC("OpnR"));
    else
        HideMenuCommand(FourCC("OpnR"));
}

} // namespace

Boolean CompareStringsAscending(CFStringRef a, CFStringRef b) {
    return CFStringCompareForSorting(a, b) == kCFCompareLessThan;
}

OSStatus RememberRecentItem(const FSRef* file) {
    if (!file)
        return paramErr;
    const CFIndex bound = gPrefs.NumberOfRecentItems;
    if (bound == 0)
        return noErr;
    CFRef<CFMutableDictionaryRef> reference(CreateFileReference(file));
    if (!reference)
        return paramErr;
    CFMutableArrayRef list = List();
    if (!RemoveEntryFor(file))
        while (CFArrayGetCount(list) >= bound)
            CFArrayRemoveValueAtIndex(list, 0);
    CFArrayAppendValue(list, reference.get());
    PXAddToRecentlyUsedFiles(file); // the desktop's list is a convenience: no failure to tell
    return noErr;
}

OSStatus AddToRecentItems(const FSRef* file) {
    OSStatus err = RememberRecentItem(file);
    if (err != noErr || gPrefs.NumberOfRecentItems == 0)
        return err;
    return REPORT(RebuildRecentItemsMenu());
}

OSStatus ClearRecentItems() {
    CFArrayRemoveAllValues(List());
    return REPORT(RebuildRecentItemsMenu());
}

OSStatus TrimRecentItems() {
    CFMutableArrayRef list = List();
    while (CFArrayGetCount(list) > CFIndex(gPrefs.NumberOfRecentItems))
        CFArrayRemoveValueAtIndex(list, 0);
    return REPORT(RebuildRecentItemsMenu());
}

OSStatus RebuildRecentItemsMenu() {
    MenuRef menu = GetMenuBarMenu(kOpenRecentMenuID);
    if (!menu)
        return noErr;
    gRecentMenuWaits = false;
    OSStatus err = noErr;
    if (CountMenuItems(menu) > 0)
        err = DeleteMenuItems(menu, 1, CountMenuItems(menu));
    if (err == noErr)
        err = AppendEntries(menu);
    ShowOpenRecent(CountMenuItems(menu) > 0);
    return REPORT(err);
}

void RebuildRecentItemsMenuWhenShown() {
    if (!GetMenuBarMenu(kOpenRecentMenuID))
        return;
    gRecentMenuWaits = true;
    ShowOpenRecent(AnyEntryFound());
}

void BringRecentItemsMenuUpToDate() {
    // Built as its menu opens, where no caller waits for the answer: a
    // failure is told here.
    if (gRecentMenuWaits)
        REPORT(RebuildRecentItemsMenu());
}
