/*
 * Lists the windows of an application and brings one of them forward by its number. Both entry
 * points first ask whether the process is this program: its own windows come from the dock list,
 * another application's from the accessibility array. The number goes from the listing into the
 * menu item's reference constant and returns to the raising call, which walks the list afresh. It
 * therefore names a place in the list, not a window that is held on to. The collected entries live
 * just for one call.
 */
#include "dockwindow/PXApplicationWindows.h"

#include "dockwindow/PXDockMinimising.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <vector>

namespace {

struct WindowEntry {
    CFRef<CFStringRef> title;
    UInt32 number; // the window's place in its list, from 1
    bool main;
    bool minimised;
    DockHandle dock; // the program's own windows: the dock shown
};

// If either process call fails, the answer is false and the process is treated as another
// application.
bool IsOwnProcess(const ProcessSerialNumber* psn) {
    ProcessSerialNumber own;
    Boolean same = false;
    return GetCurrentProcess(&own) == noErr && SameProcess(psn, &own, &same) == noErr && same;
}

// The docks whose windows are shown, in the order of the dock list.
std::vector<DockHandle> ShownDocks() {
    std::vector<DockHandle> docks;
    // A minimised dock still counts as shown; a dock without a window or a hidden one does not.
    for (DockHandle dock = GetNextDock(nullptr); dock; dock = GetNextDock(dock))
        if ((*dock)->window && !(*dock)->hidden)
            docks.push_back(dock);
    return docks;
}

// Docks without a name are passed over before the number is raised, so the numbers have no gaps:
// docks A, unnamed and B give A 1 and B 2. RaiseApplicationWindow calls this again to find a
// number, so both uses must skip the same docks.
std::vector<WindowEntry> OwnWindows() {
    std::vector<WindowEntry> entries;
    UInt32 number = 0;
    for (DockHandle dock : ShownDocks()) {
        CFStringRef name = nullptr;
        if (CopyDockName(dock, &name) != noErr || !name)
            continue;
        // Takes over the copied name, so it is released when the empty-name test below skips the
        // dock.
        CFRef<CFStringRef> held(name);
        if (CFStringGetLength(name) == 0)
            continue;
        entries.push_back({std::move(held), ++number, false, (*dock)->minimised != 0, dock});
    }
    return entries;
}

// The caller owns the array. Null covers accessibility being off, a process without a pid, a
// refused request and an answer that is not an array.
CFArrayRef CopyWindowElements(const ProcessSerialNumber* psn) {
    pid_t pid = 0;
    if (!AXAPIEnabled() || GetProcessPID(psn, &pid) != noErr)
        return nullptr;
    CFRef<AXUIElementRef> application(AXUIElementCreateApplication(pid));
    CFRef<CFTypeRef> windows;
    if (!application || AXUIElementCopyAttributeValue(application, CFSTR("AXWindows"),
                                                      windows.adopt()) != kAXErrorSuccess)
        return nullptr;
    if (windows && CFGetTypeID(windows) != CFArrayGetTypeID())
        return nullptr;
    return static_cast<CFArrayRef>(windows.release());
}

// A missing, unreadable or non-boolean attribute reads as false.
bool BooleanAttribute(AXUIElementRef element, CFStringRef attribute) {
    CFTypeRef value = nullptr;
    if (AXUIElementCopyAttributeValue(element, attribute, &value) != kAXErrorSuccess || !value)
        return false;
    CFRef<CFTypeRef> held(value);
    return CFGetTypeID(value) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(static_cast<CFBooleanRef>(value));
}

// The number is the index in the accessibility array plus one, so untitled windows leave gaps:
// titles "a", none and "b" give 1 and 3. RaiseApplicationWindow indexes that array directly and
// needs those gaps.
std::vector<WindowEntry> OtherWindows(const ProcessSerialNumber* psn) {
    std::vector<WindowEntry> entries;
    CFRef<CFArrayRef> windows(CopyWindowElements(psn));
    for (CFIndex i = 0; windows && i < CFArrayGetCount(windows); i++) {
        auto window = (AXUIElementRef)CFArrayGetValueAtIndex(windows, i);
        CFTypeRef title = nullptr;
        if (AXUIElementCopyAttributeValue(window, CFSTR("AXTitle"), &title) != kAXErrorSuccess ||
            !title)
            continue;
        CFRef<CFStringRef> held(static_cast<CFStringRef>(title));
        if (CFGetTypeID(title) != CFStringGetTypeID() || CFStringGetLength(held) == 0)
            continue;
        const bool main = BooleanAttribute(window, CFSTR("AXMain"));
        // The main window is not asked whether it is minimised, so it cannot carry both states.
        entries.push_back(
            {std::move(held), UInt32(i + 1), main, !main && IsUIElementMinimized(window), nullptr});
    }
    return entries;
}

std::vector<WindowEntry> WindowsOf(const ProcessSerialNumber* psn) {
    return IsOwnProcess(psn) ? OwnWindows() : OtherWindows(psn);
}

} // namespace

OSStatus FillApplicationWindowsMenu(MenuRef menu, const ProcessSerialNumber* psn) {
    if (!menu || !psn)
        return paramErr;
    std::vector<WindowEntry> entries = WindowsOf(psn);
    // Sorting changes just the display order, since the number stays with its entry. Windows with
    // equal titles keep their list order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const WindowEntry& a, const WindowEntry& b) {
                         return CFStringCompareForSorting(a.title, b.title) == kCFCompareLessThan;
                     });
    for (const WindowEntry& entry : entries) {
        MenuItemIndex item = 0;
        // The attribute keeps characters in a title from being read as menu formatting.
        OSStatus err =
            AppendMenuItemTextWithCFString(menu, entry.title, kMenuItemAttrIgnoreMeta, 0, &item);
        if (err)
            return err;
        SetMenuItemRefCon(menu, item, entry.number);
        if (entry.main)
            SetItemMark(menu, item, checkMark);
        else if (entry.minimised)
            SetItemMark(menu, item, diamondMark);
    }
    return noErr;
}

// Zero is refused because numbers start at 1; it would also wrap around in the n - 1 below.
OSStatus RaiseApplicationWindow(const ProcessSerialNumber* psn, UInt32 n) {
    if (!psn || n == 0)
        return paramErr;
    if (IsOwnProcess(psn)) {
        for (const WindowEntry& entry : OwnWindows())
            if (entry.number == n)
                return BringDockForward(entry.dock, true, false);
        return errAENoSuchObject;
    }
    CFRef<CFArrayRef> windows(CopyWindowElements(psn));
    // The array is fetched anew and may be shorter than when the menu was made, so the bound is
    // tested before indexing.
    if (!windows || n > UInt32(CFArrayGetCount(windows)))
        return errAENoSuchObject;
    auto window = (AXUIElementRef)CFArrayGetValueAtIndex(windows, CFIndex(n - 1));
    if (!window || CFGetTypeID(window) != AXUIElementGetTypeID())
        return errAENoSuchObject;
    return RaiseUIElementWindow(window, psn);
}
