#include "autodocks/PXRunningApplicationsMenu.h"
#include "foundation/PXProcesses.h"

#include "autodocks/PXAppSwitching.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"

#include <algorithm>
#include <vector>

namespace {

constexpr PropertyCreator kDockCreator = FourCC("Dock");
constexpr PropertyTag kProcessProperty = FourCC("psn ");
constexpr SInt16 kKeyStringIndex = 28;
constexpr CFIndex kApplicationKeyPosition = 6;

struct Running {
    CFRef<CFStringRef> name;
    ProcessSerialNumber psn;
};

bool SameRunningProcess(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    Boolean same = false;
    return SameProcess(&a, &b, &same) == noErr && same;
}

CFStringRef CopyName(const ProcessSerialNumber& psn) {
    CFStringRef name = nullptr;
    if (CopyProcessDisplayName(&psn, &name) != noErr)
        return nullptr;
    return name;
}

// The applications with a window, but the program and the previous one.
std::vector<Running> OtherApplications(const ProcessSerialNumber* previous) {
    ProcessSerialNumber own{};
    GetCurrentProcess(&own);
    std::vector<Running> found;
    ProcessSerialNumber psn = {0, kNoProcess};
    while (GetNextProcess(&psn) == noErr) {
        ProcessInfoRec info{};
        info.processInfoLength = sizeof info;
        if (GetProcessInformation(&psn, &info) != noErr ||
            (info.processMode & modeOnlyBackground) || SameRunningProcess(psn, own) ||
            (previous && SameRunningProcess(psn, *previous)))
            continue;
        if (CFStringRef name = CopyName(psn))
            found.push_back({CFRef<CFStringRef>(name), psn});
    }
    std::sort(found.begin(), found.end(), [](const Running& a, const Running& b) {
        return CFStringCompareForSorting(a.name, b.name) == kCFCompareLessThan;
    });
    return found;
}

OSStatus Append(MenuRef menu, CFStringRef name, MenuItemIndex* item) {
    return AppendMenuItemTextWithCFString(menu, name, kMenuItemAttrIgnoreMeta, 0, item);
}

void GiveApplicationKey(MenuRef menu, MenuItemIndex item) {
    UInt16 character = 0;
    UInt8 modifiers = 0;
    if (!GetRunningApplicationKey(&character, &modifiers))
        return;
    SetItemCmd(menu, item, character);
    SetMenuItemModifiers(menu, item, modifiers);
}

} // namespace

bool GetRunningApplicationKey(UInt16* character, UInt8* modifiers) {
    CFRef<CFStringRef> keys(CopyIndStringAsCFString(128, kKeyStringIndex));
    if (!keys || CFStringGetLength(keys) < kApplicationKeyPosition)
        return false;
    *character = CFStringGetCharacterAtIndex(keys, kApplicationKeyPosition - 1);
    *modifiers = kMenuShiftModifier;
    return true;
}

OSStatus FillRunningApplicationsMenu(MenuRef menu, Boolean withKey) {
    if (!menu)
        return paramErr;
    DeleteMenuItems(menu, 1, CountMenuItems(menu));
    ProcessSerialNumber previous;
    const bool hasPrevious = GetPreviousApplication(&previous) == noErr;
    CFRef<CFStringRef> previousName(hasPrevious ? CopyName(previous) : nullptr);
    if (previousName) {
        MenuItemIndex item = 0;
        if (OSStatus err = Append(menu, previousName, &item))
            return err;
        if (withKey)
            GiveApplicationKey(menu, item);
        AppendMenuItemTextWithCFString(menu, nullptr, kMenuItemAttrSeparator, 0, nullptr);
    }
    for (const Running& application : OtherApplications(hasPrevious ? &previous : nullptr)) {
        MenuItemIndex item = 0;
        if (OSStatus err = Append(menu, application.name, &item))
            return err;
        SetMenuItemProperty(menu, item, kDockCreator, kProcessProperty, sizeof application.psn,
                            &application.psn);
    }
    return noErr;
}

OSStatus GetRunningApplicationItemProcess(MenuRef menu, MenuItemIndex item,
                                          ProcessSerialNumber* psn) {
    if (GetMenuItemProperty(menu, item, kDockCreator, kProcessProperty, sizeof *psn, nullptr,
                            psn) != noErr &&
        GetPreviousApplication(psn) != noErr)
        return procNotFound;
    return noErr;
}

OSStatus ActivateRunningApplicationItem(MenuRef menu, MenuItemIndex item) {
    ProcessSerialNumber psn;
    OSStatus err = GetRunningApplicationItemProcess(menu, item, &psn);
    return err ? err : SetFrontProcess(&psn);
}
