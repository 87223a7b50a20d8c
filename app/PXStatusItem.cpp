/*
 * Offers the program's main commands from a status item when the desktop has a place for one, and
 * otherwise asks for the menu strip. InstallStatusItem decides between the two, and
 * RebuildStatusItemMenu fills the item's menu and may be called again whenever the command texts
 * change. A chosen item calls back into a small function, which mostly passes a command on to the
 * application. The two flags tell the rest of the program which way was taken.
 */
#include "app/PXStatusItem.h"

#include "app/DockApp.h"
#include "app/PXCommands.h"
#include "app/PXMenuBar.h"
#include "foundation/PXErrors.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXStrings.h"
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

// Opens the window directly instead of sending a command, so it does not depend on the application
// object as SendCommand does.
void StatusItemShowPreferences(UInt32) {
    ComeToFrontForAlert();
    REPORT(ShowPreferencesWindow());
}

// The dock commands of the menu bar, sent to the application as if chosen
// there: the program comes to the front first, for the windows they open.
void SendCommand(CommandT command) {
    ComeToFrontForAlert();
    // A choice made while there is no application object is dropped, as there is nobody to handle
    // the command.
    if (PXApplicationObjectExists())
        ProcessMenuCommand(command);
}

void StatusItemAbout(UInt32) {
    SendCommand(kAboutCommand);
}

void StatusItemNewDock(UInt32) {
    SendCommand(kNewCommand);
}

void StatusItemOpenDock(UInt32) {
    SendCommand(CommandT(FourCC("OpnD")));
}

void StatusItemSaveAll(UInt32) {
    SendCommand(CommandT(FourCC("SavA")));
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
    // The copied name belongs to this function; held releases it once the title has been made. The
    // caller owns the title.
    CFRef<CFStringRef> held(name);
    return CreateStringWithParam(name, templ);
}

// Takes over the title and releases it, so callers can pass a fresh copy straight in. A null title
// adds no item and counts as success, which is how a command missing from the bar is left out
// without ending the rebuild.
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
    // Must be set before the menu is built, because RebuildStatusItemMenu does nothing while it is
    // false.
    gStatusItemShown = true;
    return RebuildStatusItemMenu();
}

// The items of the bar's commands take the bar's texts; an item whose
// command is not in the bar is left out.
OSStatus RebuildStatusItemMenu() {
    if (!gStatusItemShown)
        return noErr;
    // Emptied first, or a second rebuild would add the same items again.
    OSStatus err = ClearStatusItemMenus();
    if (err != noErr)
        return err;
    // The separator belongs to About and is left out together with it.
    if (CFStringRef about = CopyCommandMenuTitle(kAboutCommand)) {
        err = Append(about, StatusItemAbout);
        if (err == noErr)
            err = AppendSeparator();
    }
    if (err == noErr)
        err = Append(CopyIndStringAsCFString(kMenuStrings, kPreferencesText),
                     StatusItemShowPreferences);
    // Under the classroom lock the menu ends here, so it has no Quit item either.
    if (err != noErr || gPrefs.ClassroomLockInForce)
        return err;
    const struct {
        bool separatorBefore;
        CommandT command;
        PXStatusItemCallback callback;
    } kCommands[] = {
        {true, kNewCommand, StatusItemNewDock},
        {false, CommandT(FourCC("OpnD")), StatusItemOpenDock},
        {true, CommandT(FourCC("SavA")), StatusItemSaveAll},
    };
    // From here on err carries the first failure through the remaining steps: each is skipped once
    // it is set, and it is returned at the end.
    for (const auto& entry : kCommands) {
        if (err == noErr && entry.separatorBefore)
            err = AppendSeparator();
        if (err == noErr)
            err = Append(CopyCommandMenuTitle(entry.command), entry.callback);
    }
    if (err == noErr)
        err = AppendSeparator();
    if (err == noErr)
        err = Append(CopyQuitTitle(), StatusItemQuit);
    return err;
}
