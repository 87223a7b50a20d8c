/*
 * Routes a menu or key command to the first part of the program that takes it, and finds the
 * state, mark and name of its menu item along a matching chain. ProcessMenuCommand tries the
 * windows and the target dock before falling back to Perform, by way of ObeyApplicationCommand.
 * FindCommandStatus asks in the same order, so a new link belongs at the same place in both;
 * otherwise an item could show one taker's state while another performs it. Commands below zero
 * stand for menu items without a command of their own and carry their menu and item numbers.
 */
#include "app/PXCommands.h"

#include "app/DockApp.h"
#include "app/DockUndoer.h"
#include "app/PXEmptyTrash.h"
#include "app/PXInit.h"
#include "app/PXMenuBar.h"
#include "app/PXMenuFolders.h"
#include "autodocks/PXAppSwitching.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXRunningApplicationsMenu.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockMinimising.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFolders.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "items/PXClippingWindow.h"
#include "model/PXDockFiles.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/processes/Processes.h"
#include "platform/ui/Windows.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsSave.h"
#include "settings/PXRecentItems.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXDockPaintWindow.h"
#include "settingsui/PXListWindows.h"
#include "settingsui/PXOpenLocationWindow.h"
#include "settingsui/PXSettingsPanels.h"
#include "settingsui/PXSettingsWindows.h"
#include "windows/EditTextControl.h"

// Has a value, so it can be used inside an assignment as ObeyApplicationCommand does. Being a
// macro, it records the line where it is used.
#define REPORT(err) ReportAndPass((err), "PXMain", __LINE__)

namespace {

// string list 128
enum : SInt16 {
    // Each number is an index into the list, so it must stay in step with the list's order. Most
    // come in pairs, between which the status code chooses by the current state.
    kShowPaintPaletteText = 7,
    kHidePaintPaletteText = 8,
    kCloseClassroomText = 55,
    kMaximiseAllText = 36,
    kMinimiseAllText = 37,
    kEmptyTrashText = 69,
    kEmptyTrashAskingText = 70,
    kSecureEmptyText = 71,
    kSecureEmptyAskingText = 72,
};
// Marks a dock with unsaved changes in the Docks menu, where it takes the place of the check or
// diamond.
constexpr UInt16 kBulletMark = 0xA5;

// Null has two meanings: the command names no automatic dock, or that dock does not exist at the
// moment. Callers test the command with IsAutomaticDockCommand first, so for them it means the
// second.
DockHandle AutomaticDockOf(CommandT command) {
    switch (command) {
    case FourCC("Proc"):
        return gProcessDock;
    case FourCC("Disk"):
        return gVolumeDock;
    case FourCC("Wind"):
        return gWindowDock;
    default:
        return nullptr;
    }
}

// The window dock's preference is also the answer for any unknown command, so call this only after
// IsAutomaticDockCommand has said yes.
OSType VisibilityPreferenceOf(CommandT command) {
    switch (command) {
    case FourCC("Proc"):
        return FourCC("pPDV");
    case FourCC("Disk"):
        return FourCC("pVDV");
    default:
        return FourCC("pWDV");
    }
}

bool IsAutomaticDockCommand(CommandT command) {
    return command == FourCC("Proc") || command == FourCC("Disk") || command == FourCC("Wind");
}

// The mark of a dock in the menus: a check for the front window, a diamond
// for a minimised one.
UInt16 DockMark(DockHandle dock) {
    // A dock without a window gets no mark, even when it is minimised.
    if (!dock || !(*dock)->window)
        return noMark;
    DockHandle front = GetCommandTargetDock();
    // Being in front is tested first, so a front dock that is also minimised shows the check and
    // not the diamond.
    if (front == dock)
        return checkMark;
    return (*dock)->minimised ? UInt16(diamondMark) : UInt16(noMark);
}

OSStatus ShowAutomaticDock(CommandT command) {
    OSType preference = VisibilityPreferenceOf(command);
    Boolean visible = command == FourCC("Proc")   ? gPrefs.ProcessDockVisible
                      : command == FourCC("Disk") ? gPrefs.VolumeDockVisible
                                                  : gPrefs.WindowDockVisible;
    // The preference is set only when it is off, so choosing the item for a dock already shown
    // does not set it again.
    OSStatus err = visible ? noErr : SetBoolPref(preference, true, true);
    // The dock is looked up after the preference was set, so the global is read as the setter left
    // it. When there is still no dock, the result stays 0.
    if (err == noErr)
        if (DockHandle dock = AutomaticDockOf(command))
            err = BringDockForward(dock, true, true);
    return err;
}

// An item of the dock list of the Docks menu: its reference constant is the
// dock's place in the dock list.
DockHandle DockOfDocksMenuItem(CommandT command) {
    if (command >= 0)
        return nullptr;
    // The command is -(menu * 65536 + item). With menu 5 and item 3 that is -327683; negated and
    // split again, 327683 / 65536 gives 5 and the remainder is 3.
    SInt32 synthetic = -command;
    MenuID menu = MenuID(synthetic / 65536);
    MenuItemIndex item = MenuItemIndex(synthetic % 65536);
    MenuRef docks = GetMenuBarMenu(kDocksMenuID);
    UInt32 index = 0;
    // Items up to and including kFirstDockListItem are not docks. The reference constant is used
    // rather than the item number, so the dock's place does not depend on where its item stands in
    // the menu.
    if (menu != kDocksMenuID || item <= kFirstDockListItem || !docks ||
        GetMenuItemRefCon(docks, item, &index) != noErr)
        return nullptr;
    return GetIndDock(SInt16(index));
}

OSStatus ToggleAllDocksMinimised() {
    // One dock that is not minimised is enough to minimise them all; they are maximised only when
    // none is left open. Three docks with one open therefore all end up minimised.
    OSErr err = AnyDockNotMinimised() ? MinimiseAllDocks() : MaximiseAllDocks();
    return err ? OSStatus(err) : RedrawAllDocks();
}

OSStatus SaveEverything() {
    Boolean allSaved = false;
    OSStatus err = SaveAllDocks(&allSaved);
    // A failed dock save stops here: the preferences are not written, and the action is recorded
    // only when both saves succeeded.
    if (!err)
        err = SavePreferences();
    return err ? err : RecordSaveAll();
}

OSStatus HideProgram(bool others) {
    // Starts as the constant pair that means the calling process, so it is usable even before
    // GetCurrentProcess fills it in.
    ProcessSerialNumber own = {0, kCurrentProcess};
    GetCurrentProcess(&own);
    return others ? ShowHideOtherProcesses(&own, false) : OSStatus(ShowHideProcess(&own, false));
}

// An item of the Applications menu brings its application forward.
bool IsApplicationsMenuItem(CommandT command, MenuItemIndex* item) {
    // Uses the same packing as DockOfDocksMenuItem. The item number is written only on true, so
    // callers must not read it after false.
    if (command >= 0 || MenuID(-command / 65536) != kApplicationsMenuID)
        return false;
    *item = MenuItemIndex(-command % 65536);
    return true;
}

// The palette closes when it is open, and opens otherwise.
OSStatus ToggleDockPaintWindow() {
    if (TDockPaintWindow* palette = GetDockPaintWindow()) {
        // Only an attempt to close: the palette may still be open afterwards, and the result is 0
        // either way.
        palette->AttemptClose();
        return noErr;
    }
    return ShowDockPaintWindow() ? noErr : memFullErr;
}

// Tries the menu items that carry numbers before the named commands, and the folder menus last.
// The flag handled starts as true, so each early return counts as taken even when it returns an
// error; only the end of the function can clear it.
OSStatus Perform(CommandT command, bool* handled) {
    *handled = true;
    if (MenuItemIndex item = 0; IsApplicationsMenuItem(command, &item))
        return ActivateRunningApplicationItem(GetMenuBarMenu(kApplicationsMenuID), item);
    if (IsAutomaticDockCommand(command))
        return ShowAutomaticDock(command);
    if (DockHandle dock = DockOfDocksMenuItem(command))
        return BringDockForward(dock, true, true);
    switch (command) {
    case kNewCommand: {
        DockHandle dock = nullptr;
        // Recorded before the dock is made; when recording fails, no dock is made.
        OSStatus err = RecordNewDock();
        return err ? err : MakeNewDock(&dock);
    }
    case kPreferencesCommand:
        return ShowPreferencesWindow();
    case kAboutCommand:
        return ShowAboutWindow();
    case FourCC("OURL"):
        return ShowOpenLocationWindow();
    case FourCC("DPnt"):
        return ToggleDockPaintWindow();
    case FourCC("SavA"):
        return SaveEverything();
    case FourCC("MinA"):
        return ToggleAllDocksMinimised();
    case FourCC("Cycl"):
    case FourCC("CycB"):
        // Both directions share one call, and its last argument is true only for 'CycB'.
        return CycleDocks(GetCommandTargetDock(), command == FourCC("CycB"));
    case FourCC("quit"):
        gQuitRequested = true;
        // The line above only sets a flag, so a waiting loop is woken to notice it.
        PXWakeEventLoop();
        return noErr;
    case FourCC("hide"):
        return HideProgram(false);
    case FourCC("hido"):
        return HideProgram(true);
    case kClearRecentItemsCommand:
        return ClearRecentItems();
    case FourCC("ETra"):
    case FourCC("ETrN"):
        // The second argument is true only for 'ETrN'.
        return EmptyTrash(false, command == FourCC("ETrN"));
    default:
        break;
    }
    OSStatus err = noErr;
    if (ObeyFolderMenuCommand(command, &err))
        return err;
    // Any other item without a command of its own is consumed.
    *handled = command < 0;
    return noErr;
}

// 'ETrN' passes through without a name, so its item keeps the title it has. The other two use the
// asking text while ShowTrashWarning is on.
void TrashNames(CommandT command, PXCommandStatus* status) {
    if (command == FourCC("ETra"))
        status->name.reset(CopyIndStringAsCFString(
            128, gPrefs.ShowTrashWarning ? kEmptyTrashAskingText : kEmptyTrashText));
    else if (command == FourCC("SETr"))
        status->name.reset(CopyIndStringAsCFString(
            128, gPrefs.ShowTrashWarning ? kSecureEmptyAskingText : kSecureEmptyText));
}

void AutomaticDockStatus(CommandT command, PXCommandStatus* status) {
    DockHandle dock = AutomaticDockOf(command);
    status->usesMark = true;
    status->mark = DockMark(dock);
    // Under the classroom lock the item is on only for a dock that exists and is not hidden;
    // without the lock it is on even when there is no dock yet.
    status->enabled = !gPrefs.ClassroomLockInForce || (dock && !(*dock)->hidden);
    CFStringRef name = nullptr;
    if (dock && CopyDockName(dock, &name) == noErr && name)
        status->name.reset(name);
}

} // namespace

DockHandle GetCommandTargetDock() {
    DockHandle dock = nullptr;
    // Walks from the front window to the back and skips hidden windows and those that belong to no
    // dock. With a settings window in front of two docks, the nearer dock is the target.
    for (WindowRef w = FrontWindow(); w; w = GetNextWindow(w))
        if (IsWindowVisible(w) && GetDockFromWindow(w, &dock))
            return dock;
    return nullptr;
}

// The returned flag says whether the command was taken, not whether it succeeded: a command that
// fails still returns true, with its error in err.
Boolean ObeyApplicationCommand(CommandT command, OSStatus* err) {
    bool handled = false;
    OSStatus result = Perform(command, &handled);
    if (err)
        *err = REPORT(result);
    return handled;
}

// Tests the automatic docks, dock items and folder menus before the switch, as Perform does, so an
// item gets its state from the same group that performs it.
void FindApplicationCommandStatus(CommandT command, PXCommandStatus* status) {
    if (IsAutomaticDockCommand(command)) {
        AutomaticDockStatus(command, status);
        return;
    }
    if (DockHandle dock = DockOfDocksMenuItem(command)) {
        status->enabled = status->usesMark = true;
        // Unsaved changes win over the other marks, so a front dock that needs saving shows the
        // bullet and not the check.
        status->mark = DockNeedsSaving(dock) ? kBulletMark : DockMark(dock);
        return;
    }
    if (FindFolderMenuCommandStatus(command, status))
        return;
    switch (command) {
    case kAboutCommand:
    case FourCC("OURL"):
    case kNewCommand:
    case FourCC("NDck"):
    case FourCC("OpnR"):
    case kClearRecentItemsCommand:
    case FourCC("SavA"):
    case FourCC("quit"):
    case FourCC("hide"):
    case FourCC("hido"):
    case kPreferencesCommand:
        status->enabled = true;
        return;
    case FourCC("Cycl"):
    case FourCC("CycB"):
        // Cycling needs at least one dock that is not hidden.
        status->enabled = AnyDockNotHidden();
        return;
    case kCloseCommand:
        status->enabled = true;
        status->name.reset(CopyIndStringAsCFString(128, kCloseClassroomText));
        return;
    case FourCC("DPnt"):
        // Painting needs a dock drawn without a theme; an open palette can
        // always be closed.
        status->enabled = GetDockPaintWindow() || !AllDocksHaveTheme();
        status->name.reset(CopyIndStringAsCFString(
            128, GetDockPaintWindow() ? kHidePaintPaletteText : kShowPaintPaletteText));
        return;
    case FourCC("MinA"):
        status->enabled = true;
        // Asks the same question as ToggleAllDocksMinimised, so the title names what choosing the
        // item will do. Change both together.
        status->name.reset(CopyIndStringAsCFString(128, AnyDockNotMinimised() ? kMinimiseAllText
                                                                              : kMaximiseAllText));
        return;
    case FourCC("ETra"):
    case FourCC("ETrN"):
    case FourCC("SETr"):
        // Nothing is erased securely on this desktop: that item stays off.
        status->enabled = command != FourCC("SETr") && gTrashHasFiles;
        TrashNames(command, status);
        return;
    default:
        // Items without a command of their own are on; commands nothing
        // performs stay off.
        status->enabled = command < 0;
        return;
    }
}

Boolean ProcessMenuCommand(CommandT command) {
    // An active clipping viewer's text undoes its own typing before the
    // undo history is asked.
    if (ObeyClippingWindowCommand(command))
        return true;
    // Without an undo history, Undo and Redo go on down the chain like other commands.
    TDockUndoer* undoer = gDockUndoer;
    if (undoer && (command == kUndoCommand || command == kRedoCommand)) {
        try {
            // An exception must not leave this function: it is reported and the command still
            // counts as taken, so nothing further down tries it again.
            command == kUndoCommand ? undoer->Undo() : undoer->Redo();
        } catch (ExceptionCode code) {
            REPORT(code);
        }
        return true;
    }
    // A focused field may decline, and the command then goes on to the windows.
    if (TEditTextControl* field = TEditTextControl::GetFocused())
        if (field->ObeyCommand(command))
            return true;
    // The active dialog window's own commands before any dock's: Close
    // closes that window, never the front dock.
    if (ObeyDialogWindowCommand(command) || ObeySettingsWindowCommand(command) ||
        ObeyDockPaintWindowCommand(command))
        return true;
    if (ObeyListWindowCommand(command))
        return true;
    if (DockHandle dock = GetCommandTargetDock()) {
        Boolean handled = false;
        // Only the handled flag decides whether the chain stops here.
        ObeyDockWindowCommand(dock, UInt32(command), &handled);
        if (handled)
            return true;
    }
    OSStatus err = noErr;
    if (ObeyApplicationCommand(command, &err))
        return true;
    // A command that reaches nothing here (a key for an item that is off)
    // is told, never dropped without a sound.
    PlayAlertSound();
    return false;
}

// The first link that knows the command fills in the status and ends the search. Keep the order
// the same as in ProcessMenuCommand.
void FindCommandStatus(CommandT command, PXCommandStatus* status) {
    if (FindClippingWindowCommandStatus(command, status))
        return;
    TDockUndoer* undoer = gDockUndoer;
    if (command == kUndoCommand || command == kRedoCommand) {
        // The status stays as the caller set it up.
        if (!undoer)
            return;
        Str255 text;
        if (command == kUndoCommand)
            undoer->FindUndoStatus(&status->enabled, text);
        else
            undoer->FindRedoStatus(&status->enabled, text);
        // The undo history gives its text as a Pascal string in Mac Roman; the status takes
        // ownership of the converted string.
        status->name.reset(
            CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman));
        return;
    }
    if (TEditTextControl* field = TEditTextControl::GetFocused())
        if (field->FindCommandStatus(command, &status->enabled))
            return;
    if (FindDialogWindowCommandStatus(command, status) ||
        FindSettingsWindowCommandStatus(command, status) ||
        FindDockPaintWindowCommandStatus(command, status))
        return;
    if (FindListWindowCommandStatus(command, status))
        return;
    if (DockHandle dock = GetCommandTargetDock())
        if (FindDockWindowCommandStatus(dock, UInt32(command), status))
            return;
    FindApplicationCommandStatus(command, status);
}
