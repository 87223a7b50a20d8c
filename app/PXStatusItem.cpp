#include "app/PXStatusItem.h"

#include "app/DockApp.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "foundation/PXSystemServices.h"
#include "platform/cf/CFRef.h"
#include "platform/processes/Processes.h"
#include "platform/statusitem/StatusItem.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#define REPORT(err) ReportError((err), "PXMain", __LINE__)

Boolean gStatusItemShown = false;
Boolean gMenuStripRequested = false;

namespace {
constexpr SInt16 kPreferencesText = 38;
constexpr SInt16 kQuitTemplate = 39;

void StatusItemShowPreferences(UInt32) {
    ComeToFrontForAlert();
    REPORT(ShowPreferencesWindow());
}

void StatusItemQuit(UInt32) {
    RequestQuit();
}

// "Quit " and the program's own name.
CFStringRef CopyQuitTitle() {
    CFRef<CFStringRef> templ(CopyIndStringAsCFString(kMenuStrings, kQuitTemplate));
    CFStringRef name = nullptr;
    ProcessSerialNumber own;
    if (!templ || GetCurrentProcess(&own) != noErr ||
        CopyProcessDisplayName(&own, &name) != noErr || !name)
        return nullptr;
    CFRef<CFStringRef> held(name);
    return CreateStringWithParam(name, templ);
}

OSStatus Append(CFStringRef title, PXStatusItemCallback callback) {
    if (!title)
        return noErr;
    CFRef<CFStringRef> held(title);
    OSStatus err = AppendMenuItemToStatusItem(title, callback);
    REPORT(err);
    return err;
}

OSStatus AppendSeparator() {
    OSStatus err = AppendSeparatorToStatusItem();
    REPORT(err);
    return err;
}

} // namespace

OSStatus InstallStatusItem() {
    if (!PXStatusNotifierWatcherPresent()) {
        // No panel shows status items: the menus go to the menu strip window.
        gMenuStripRequested = gPrefs.DockIconHidden;
        return noErr;
    }
    OSStatus err = ShowStatusItem();
    if (err != noErr)
        return err;
    gStatusItemShown = true;
    return RebuildStatusItemMenu();
}

// The menu bar's commands (About, New Dock, Open Dock, Save All) have no
// texts while the program has no menu bar; an item whose command is not in
// the bar is left out, so the menu holds Preferences and Quit.
OSStatus RebuildStatusItemMenu() {
    if (!gStatusItemShown)
        return noErr;
    OSStatus err = ClearStatusItemMenus();
    if (err != noErr)
        return err;
    err = Append(CopyIndStringAsCFString(kMenuStrings, kPreferencesText),
                 CanShowSettingsWindow(kPreferencesSettingsWindow) ? StatusItemShowPreferences
                                                                   : nullptr);
    if (err != noErr || gPrefs.ClassroomLockInForce)
        return err;
    err = AppendSeparator();
    if (err == noErr)
        err = Append(CopyQuitTitle(), StatusItemQuit);
    return err;
}
