/*
 * Decides how a failure reaches the user, and runs the alerts and modal dialogs that tell of it.
 * ReportError sorts a status into silence, a debug string, a quit-or-continue alert or the general
 * error dialog. Alert texts are looked up by index in a string list, filled in by
 * ShowAlertFromStrings and shown by RunAlertWithTexts, which first tries to bring the program to
 * the front. The launch and locked-dock explanations choose indexes and go through the same path.
 * The global flags for debug mode, background state, finished start-up and work in progress steer
 * what is shown, and QuitApplicationNow saves before it ends the process.
 */
#include "foundation/PXErrors.h"

#include "app/PXHotKeys.h"
#include "dockwindow/PXDockWindowCommands.h"
#include "dockwindow/PXSelectionCommands.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "model/PXDocks.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "platform/resources/StringLists.h"
#include "scripting/PXAppleEvents.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The error alert.
constexpr SInt16 kErrorDialogID = 139;

// The longest wait for the program to come to the front before an alert: the
// desktop may refuse to bring it forward, and the alert must still appear.
constexpr UInt32 kComeToFrontMaxTicks = 180;

// The list is a local static, built at the first call, so a hook can be registered from another
// file's static initializer whatever the order of initialization.
std::vector<PXQuitSaveHook>& QuitSaveHooks() {
    static std::vector<PXQuitSaveHook> hooks;
    return hooks;
}

// Appends text (a C string, at most 255 characters of it) to a Pascal string.
void AppendCString(Str255 s, const char* text) {
    Str255 part;
    CStringToPString(text ? text : "", part);
    AppendPascalString(s, part, s);
}

void AppendNumber(Str255 s, SInt32 value) {
    Str255 number;
    NumToString(value, number);
    AppendPascalString(s, number, s);
}

void WriteDebugString(OSStatus err, const char* sourcePath, SInt32 line) {
    Str255 text = {0};
    AppendCString(text, "Pelorix routine in ");
    AppendCString(text, sourcePath);
    AppendCString(text, " at line ");
    AppendNumber(text, line);
    AppendCString(text, " returning a non-zero error code; error #");
    AppendNumber(text, err);
    DebugStr(text);
}

// One flag is enough to make the program busy; ReportError then drops the alert but still returns
// 1.
bool BusyFlagSet() {
    return gDragInProgress || gHandlingAppleEvent || gInEventHandler || gScriptRunning;
}

// The caution alert of the two codes with their own texts: the first button
// quits, any other continues.
void ShowQuitOrContinueAlert(SInt16 message, SInt16 explanation) {
    SInt16 hit = ShowStandardAlert(kAlertCautionAlert, message, explanation, 2, 13, 0, false,
                                   nullptr, false);
    // A result of 0, when the alert could not be made, counts as continue, so a failed alert does
    // not end the program.
    if (hit == 1)
        QuitApplicationNow(0);
}

void ShowGeneralErrorDialog(OSStatus err, const char* sourcePath, SInt32 line) {
    Str255 number, path, lineText;
    // A Pascal string of length zero for the fourth ParamText slot. The dialog's ^0, ^1 and ^2
    // stand for the error number, the path and the line.
    static const UInt8 kEmpty[1] = {0};
    NumToString(err, number);
    CStringToPString(sourcePath ? sourcePath : "", path);
    NumToString(line, lineText);
    ParamText(number, path, lineText, kEmpty);
    // If the lookup fails the filter stays null, and RunModalDialog looks it up again, returning 0
    // when that fails too. Only item 1 quits, so the program then goes on.
    ModalFilterUPP filter = nullptr;
    GetStdFilterProc(&filter);
    if (RunModalDialog(kErrorDialogID, filter, true, false, nullptr, nullptr) == 1)
        QuitApplicationNow(0);
}

// Index 0 means no text and gives null. Otherwise the caller owns the new string, which is why the
// callers put it straight into a CFRef.
CFStringRef CopyAlertString(SInt16 index) {
    return index ? CopyIndStringAsCFString(kAlertStrings, index) : nullptr;
}

// Shows an alert from texts already made (the caller releases them).
SInt16 RunAlertWithTexts(AlertType alertType, CFStringRef message, CFStringRef explanation,
                         CFStringRef defaultTitle, CFStringRef cancelTitle, CFStringRef otherTitle,
                         bool cancelKey, UInt32 flags) {
    ComeToFrontForAlert();
    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    param.movable = true;
    param.helpButton = false;
    param.defaultText = defaultTitle ? defaultTitle : kAlertDefaultOKText;
    param.cancelText = cancelTitle;
    param.otherText = otherTitle;
    param.defaultButton = kAlertStdAlertOKButton;
    // Without cancelKey no button is named as the cancel button, even when cancelTitle gives the
    // alert a second button.
    param.cancelButton = cancelKey ? kAlertStdAlertCancelButton : 0;
    param.position = kWindowDefaultPosition;
    param.flags = flags;
    DialogRef alert = nullptr;
    // Stays 0 when the alert cannot be created, which callers tell apart from the buttons 1, 2 and
    // 3.
    DialogItemIndex hit = 0;
    // The program's alert filter is not built yet; the toolkit's dialog
    // handles the alert's events itself either way.
    if (CreateStandardAlert(alertType, message, explanation, &param, &alert) == noErr)
        RunStandardAlert(alert, nullptr, &hit);
    return hit;
}

SInt16 ShowAlertFromStrings(AlertType alertType, SInt16 messageIndex, SInt16 explanationIndex,
                            SInt16 defaultIndex, SInt16 cancelIndex, SInt16 otherIndex,
                            bool cancelKey, CFStringRef param0, CFStringRef param1, bool twoParams,
                            UInt32 flags = 0) {
    CFRef<CFStringRef> message(CopyAlertString(messageIndex));
    // Substitution needs the message and all the parameters it was asked for. With twoParams set
    // and param1 null nothing is replaced, and the message is shown with its placeholders.
    if (message && param0 && (!twoParams || param1)) {
        CFStringRef substituted = twoParams ? CreateStringWithTwoParams(param0, param1, message)
                                            : CreateStringWithParam(param0, message);
        // If the new string cannot be made, the message without substitution is kept, so the alert
        // still has a text.
        if (substituted)
            message.reset(substituted);
    }
    // These holders must outlive the call below: the alert runs inside it and its parameter record
    // keeps plain references to the titles.
    const CFRef<CFStringRef> explanation(CopyAlertString(explanationIndex));
    const CFRef<CFStringRef> defaultTitle(CopyAlertString(defaultIndex));
    const CFRef<CFStringRef> cancelTitle(CopyAlertString(cancelIndex));
    const CFRef<CFStringRef> otherTitle(CopyAlertString(otherIndex));
    return RunAlertWithTexts(alertType, message, explanation, defaultTitle, cancelTitle, otherTitle,
                             cancelKey, flags);
}

bool AppearanceSoundsOn() {
    // The preference is read only once start-up has finished; the && stops before it otherwise.
    // QuitApplicationNow clears the same flag, which silences these sounds again.
    return gStartupFinished && GetEnumPrefField(FourCC("pUSN")) == FourCC("SApp");
}

} // namespace

// ---- Reporting ----

SInt16 ReportError(OSStatus err, const char* sourcePath, SInt32 line) {
    if (err == noErr)
        return 0;
    // An alert must be able to draw on screen even when the failure came
    // from inside an offscreen drawing block.
    ResetOffscreenDrawing();
    // Debug mode is tested before the busy flags, so the debug string is written even during a
    // drag or a script. A cancel writes nothing but still returns 1, so the caller sees that the
    // operation did not complete.
    if (gDebugMode) {
        if (err != userCanceledErr)
            WriteDebugString(err, sourcePath, line);
        return 1;
    }
    // A modal alert must not interrupt a drag, an Apple Event, an event
    // handler or a script; and a cancel is the user's own choice, never an
    // error to show.
    if (BusyFlagSet() || err == userCanceledErr)
        return 1;
    if (err == memFullErr) {
        ShowQuitOrContinueAlert(11, 12);
        // Reached only when the user chose to continue. MaxMem compacts the heap and purges what
        // can be purged, to give the program room to go on; the size it reports is not used.
        Size grow = 0;
        MaxMem(&grow);
        return 1;
    }
    if (err == addResFailed) {
        ShowQuitOrContinueAlert(62, 63);
        return 1;
    }
    ShowGeneralErrorDialog(err, sourcePath, line);
    return 1;
}

void PXAddQuitSaveHook(PXQuitSaveHook hook) {
    auto& hooks = QuitSaveHooks();
    // A null hook is refused here because QuitApplicationNow calls the entries without testing
    // them.
    if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end())
        hooks.push_back(hook);
}

void PXRemoveQuitSaveHook(PXQuitSaveHook hook) {
    auto& hooks = QuitSaveHooks();
    // Removing a hook that was not registered leaves the list as it was.
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
}

void StopFileTransfersForQuit() {
    // A copy stops at its next read or write; only a stuck device would take
    // longer, and then the program quits without waiting for it.
    constexpr double kStopSeconds = 5;
    PXStopFileTransfers(kStopSeconds);
}

// The order matters: transfers stop first, then preferences and hooks save, then the hot keys are
// given back. The hooks run from a copy of the list, so one that adds or removes a hook does not
// disturb the loop; a hook removed meanwhile still runs.
void QuitApplicationNow(long) {
    StopFileTransfersForQuit();
    // Before start-up has finished neither the preferences nor the hooks run, so half-loaded state
    // is not written over what was saved.
    if (gStartupFinished) {
        SavePreferences();
        // Edits not yet saved (dirty docks) are saved by the hooks their
        // owners registered, rather than lost.
        for (PXQuitSaveHook hook : std::vector<PXQuitSaveHook>(QuitSaveHooks()))
            hook();
        // Cleared only after the saving, so that a later entry does not save a second time.
        gStartupFinished = false;
    }
    // Internet Config, the appearance client, the generic scripting component
    // and QuickTime are never started on this system, so only the hot keys
    // are left to give back before the process ends.
    UnregisterHotKeys();
    exit(0);
}

// ---- Sound, debug mode, coming to the front ----

void PlayAlertSound() {
    // The mute state of the sound output cannot be read here; it counts as
    // not muted, so the alert sound always plays.
    AlertSoundPlay();
}

void SetDebugMode(bool on) {
    PlayAlertSound();
    gPrefs.DebugMode = on;
    // ReportError tests this global and not the preference, so both must be set for the switch to
    // take effect at once and the two to agree.
    gDebugMode = on;
}

void ComeToFrontForAlert() {
    if (!gInBackground)
        return;
    // Lives until the function returns, so it covers the early return and the wait loop alike. It
    // comes after the foreground test, so no wait is marked when none is needed.
    PXModalWaitHolder waiting;
    NMRec request = {};
    bool notified = false;
    OSErr err;
    // With the dock icon hidden the notification is not used, even under a screen saver, and the
    // windows are brought forward instead.
    if (!gPrefs.DockIconHidden && IsScreenSaverRunning()) {
        // Ask for attention without breaking into the running screen saver.
        request.nmMark = 1;
        // For the Notification Manager a sound handle of -1 means the system alert sound.
        request.nmSound = reinterpret_cast<Handle>(intptr_t(-1));
        err = NMInstall(&request);
        // Only a request that was installed may be removed below. It must be removed before
        // returning, because the Notification Manager queues the record itself, and this one is on
        // the stack.
        notified = err == noErr;
    } else {
        err = PXBringOwnWindowsToFront();
    }
    if (err != noErr)
        return; // the alert shows where the program is
    // The unsigned subtraction holds even when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ticks. The limit of 180 ticks is about three seconds. It is checked only between events, so
    // handling a slow event can lengthen the wait.
    UInt32 start = TickCount();
    while (gInBackground && TickCount() - start < kComeToFrontMaxTicks)
        WaitAndDispatchEvent(16);
    // A request that cannot be taken back leaves nothing else to undo here.
    if (notified)
        NMRemove(&request);
}

// ---- Standard alerts ----

void ReportVolumeFailure(CFStringRef volumeName, OSStatus error, SInt16 refusedMessage,
                         SInt16 failedMessage, CFStringRef reason) {
    if (error == noErr || error == userCanceledErr)
        return;
    const bool refused = error == fLckdErr || error == fBsyErr || error == permErr;
    CFRef<CFStringRef> text(CopyAlertString(refused ? refusedMessage : failedMessage));
    CFRef<CFStringRef> number(LongToCFString(error));
    // Error -47 on a volume named Backup takes the refused message with the name alone; -36 takes
    // the failed message with the name and "-36". Without a text or a name this is null, and the
    // bare text is shown below.
    CFRef<CFStringRef> message(!text || !volumeName ? nullptr
                               : refused
                                   ? CreateStringWithParam(volumeName, text)
                                   : CreateStringWithTwoParams(volumeName, number.get(), text));
    CFRef<CFStringRef> ok(CopyAlertString(kOKButton));
    // An empty reason counts as none, so the alert gets no blank explanation.
    const bool hasReason = reason && CFStringGetLength(reason) > 0;
    RunAlertWithTexts(kAlertCautionAlert, message ? message.get() : text.get(),
                      hasReason ? reason : nullptr, ok.get(), nullptr, nullptr, false, 0);
}

SInt16 ShowStandardAlert(AlertType alertType, SInt16 messageIndex, SInt16 explanationIndex,
                         SInt16 defaultButtonIndex, SInt16 cancelButtonIndex,
                         SInt16 otherButtonIndex, bool cancelKey, CFStringRef substitution, bool) {
    // The unnamed last parameter has no effect. With twoParams false the null second parameter
    // does not block the substitution.
    return ShowAlertFromStrings(alertType, messageIndex, explanationIndex, defaultButtonIndex,
                                cancelButtonIndex, otherButtonIndex, cancelKey, substitution,
                                nullptr, false);
}

SInt16 ShowStandardAlertWithParams(AlertType alertType, SInt16 messageIndex,
                                   SInt16 explanationIndex, SInt16 defaultButtonIndex,
                                   SInt16 cancelButtonIndex, SInt16 otherButtonIndex,
                                   bool cancelKey, CFStringRef param0, CFStringRef param1, bool) {
    return ShowAlertFromStrings(alertType, messageIndex, explanationIndex, defaultButtonIndex,
                                cancelButtonIndex, otherButtonIndex, cancelKey, param0, param1,
                                true);
}

SInt16 ShowQuestionAlert(AlertType alertType, SInt16 messageIndex, SInt16 explanationIndex,
                         SInt16 defaultButtonIndex, SInt16 cancelButtonIndex,
                         SInt16 otherButtonIndex) {
    // No cancel key is set; the flag is what lets Escape leave the question unanswered.
    return ShowAlertFromStrings(alertType, messageIndex, explanationIndex, defaultButtonIndex,
                                cancelButtonIndex, otherButtonIndex, false, nullptr, nullptr, false,
                                kPXStdAlertEscapeLeavesUnanswered);
}

OSStatus ShowStopAlert(SInt16 index) {
    // The text comes from the main string list, not from the alert list the standard alerts use.
    // The button hit is dropped, and a failure is returned to the caller without being reported.
    const CFRef<CFStringRef> message(CopyIndStringAsCFString(kMainStrings, index));
    ComeToFrontForAlert();
    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    DialogRef alert = nullptr;
    DialogItemIndex hit = 0;
    OSStatus err = CreateStandardAlert(kAlertStopAlert, message, nullptr, &param, &alert);
    if (err == noErr)
        err = RunStandardAlert(alert, nullptr, &hit);
    return err;
}

SInt16 ShowScriptErrorAlert(const AEDesc* error) {
    Str255 title, otherTitle, text;
    GetIndString(title, kMainStrings, 154);
    GetIndString(otherTitle, kMainStrings, 286);
    // The general text stands in for a missing descriptor, a null one, or one that cannot be
    // turned into text. The limit of 255 is what a Str255 can hold.
    if (!error || error->descriptorType == typeNull || DescToPString(error, text, 255) != noErr)
        GetIndString(text, kMainStrings, 153);
    ComeToFrontForAlert();
    // There is no cancel title and no cancel button, so the possible answers are the default
    // button and the third one, whose title is otherTitle.
    AlertStdAlertParamRec param = {true,
                                   false,
                                   nullptr,
                                   kAlertDefaultOKPText,
                                   nullptr,
                                   otherTitle,
                                   kAlertStdAlertOKButton,
                                   0,
                                   kWindowDefaultPosition};
    SInt16 hit = 0;
    if (StandardAlert(kAlertNoteAlert, title, text, &param, &hit) != noErr)
        return 0;
    return hit;
}

// ---- Launch failures ----

namespace {

// The texts for one launch error, as indexes into the alert string list. An explanation of 0 shows
// none.
struct LaunchFailureTexts {
    OSStatus err;
    SInt16 withName, withoutName, explanation;
};

const LaunchFailureTexts kLaunchFailures[] = {
    {kLSIncompatibleSystemVersionErr, 157, 156, 0},
    {kLSAppInTrashErr, 158, 159, 160},
    {kLSNoLaunchPermissionErr, 162, 161, 163},
    {kLSNoClassicEnvironmentErr, 165, 164, 0},
    {kLSIncorrectExecutableErr, 165, 164, 0},
    {kLSMultipleSessionsNotSupportedErr, 167, 166, 168},
    {kLSLaunchInProgressErr, 173, 172, 0},
    {kLSNoExecutableErr, 175, 174, 0},
    {kPXUntrustedLauncherErr, 280, 281, 282},
};

void ShowApplicationNotFound(const FSRef* item, CFStringRef documentName) {
    // Without a name there is also no offer to choose an application. A name is made only from an
    // item, so in the second case item is not null.
    if (!documentName) {
        ShowStandardAlert(kAlertStopAlert, 169, 0, 16, 0, 0, false, nullptr, true);
        return;
    }
    // The second button lets the user choose an application in the file
    // manager's information window.
    if (ShowStandardAlert(kAlertStopAlert, 170, 0, 16, 171, 0, false, documentName, true) == 2)
        ReportError(ShowFileInfoInFileManager(nullptr, item), __FILE__, __LINE__);
}

void ShowOtherLaunchFailure(OSStatus err, CFStringRef name) {
    // The number becomes ^1 after a name, but ^0 when there is no name, so messages 37 and 36
    // place it differently.
    const CFRef<CFStringRef> number(LongToCFString(err));
    if (name)
        ShowStandardAlertWithParams(kAlertStopAlert, 37, 0, 16, 0, 0, false, name, number, true);
    else
        ShowStandardAlert(kAlertStopAlert, 36, 0, 16, 0, 0, false, number, true);
}

} // namespace

OSStatus ReportOpenFailure(const FSRef* item, const FSRef* application, OSStatus err) {
    if (err == noErr || err == userCanceledErr)
        return 0;
    CFRef<CFStringRef> documentName, applicationName;
    LSItemInfoRecord info = {};
    // When the item's information cannot be read, the item is treated as a document.
    bool itemIsApplication = item &&
                             LSCopyItemInfoForRef(item, kLSRequestAllFlags, &info) == noErr &&
                             (info.flags & kLSItemInfoIsApplication);
    // An application with no other application given is itself what failed to launch, so its name
    // goes into the application messages. When an application is given, the item counts as the
    // document to open, even if it is a program too.
    if (itemIsApplication && !application) {
        applicationName.reset(CopyFSRefNameAsCFString(item, true));
    } else {
        if (item)
            documentName.reset(CopyFSRefNameAsCFString(item, true));
        if (application)
            applicationName.reset(CopyFSRefNameAsCFString(application, true));
    }
    ComeToFrontForAlert();
    const LaunchFailureTexts* texts = nullptr;
    for (const LaunchFailureTexts& t : kLaunchFailures)
        if (t.err == err)
            texts = &t;
    if (texts) {
        // For kLSAppInTrashErr this picks 158 with an application name and 159 without, both with
        // explanation 160. The message without a name needs no substitution, which fits the null
        // name passed on.
        SInt16 message = applicationName ? texts->withName : texts->withoutName;
        ShowStandardAlert(kAlertStopAlert, message, texts->explanation, 16, 0, 0, false,
                          applicationName, true);
    } else if (err == kLSApplicationNotFoundErr) {
        ShowApplicationNotFound(item, documentName);
    } else {
        // The document's name is preferred, and the application's serves when there is none. With
        // neither, only the error number is shown.
        ShowOtherLaunchFailure(err, documentName ? documentName.get() : applicationName.get());
    }
    return 0;
}

// ---- Locked docks ----

OSStatus ShowDockLockedAlert(DockHandle dock) {
    if (!dock)
        return paramErr;
    CFRef<CFStringRef> name;
    OSStatus err = CopyDockName(dock, name.adopt());
    if (!name) // a dock without a name has nothing to say the alert about
        return 0;
    if (err != noErr) {
        ReportError(err, __FILE__, __LINE__);
        return err;
    }
    // A file that can be written means the lock lies elsewhere, hence the separate texts. For a
    // read-only file, saving under a new name is offered only when the classroom lock is not in
    // force. That offer is the second button, so it answers 2.
    if (!IsDockFileReadOnly(dock)) {
        ShowStandardAlert(kAlertNoteAlert, 47, 48, 16, 0, 0, false, name, true);
    } else if (gPrefs.ClassroomLockInForce) {
        ShowStandardAlert(kAlertNoteAlert, 50, 0, 16, 0, 0, false, name, true);
    } else if (ShowStandardAlert(kAlertNoteAlert, 50, 51, 16, 52, 0, false, name, true) == 2) {
        ReportError(ProcessDockWindowCommand(dock, kDockWindowSaveAsCommand), __FILE__, __LINE__);
    }
    return 0;
}

// ---- Modal dialogs ----

SInt16 RunModalDialog(SInt16 dialogID, ModalFilterUPP filter, bool setDefaultItem,
                      bool setCancelItem, const Rect* parentBounds, PXDialogKeyHandler keyHandler) {
    ComeToFrontForAlert();
    // The filter is settled before the dialog is made, so this failure leaves nothing to dispose
    // of.
    if (!filter && GetStdFilterProc(&filter) != noErr)
        return 0;
    DialogRef dialog = GetNewDialog(dialogID, nullptr, nullptr);
    if (!dialog)
        return 0;
    for (DialogItemIndex item = 1; item <= CountDITL(dialog); item++) {
        DialogItemType type = 0;
        GetDialogItem(dialog, item, &type, nullptr, nullptr);
        // Matches only disabled push buttons and disabled user items, whose own type is 0. The
        // disable bit merely stops the Dialog Manager from reporting hits, so these items are
        // deactivated as well; other disabled items, such as static text, are left alone.
        if (type == (kItemDisableBit | kButtonDialogItem) || type == kItemDisableBit)
            PXDeactivateDialogItem(dialog, item);
    }
    OSErr err = noErr;
    if (setDefaultItem)
        err = SetDialogDefaultItem(dialog, 1);
    if (err == noErr && setCancelItem)
        err = SetDialogCancelItem(dialog, 2);
    if (err == noErr)
        err = AutoSizeDialog(dialog);
    if (err != noErr) {
        DisposeDialog(dialog);
        return 0;
    }
    // Placed after AutoSizeDialog, since the position depends on the final size, and before the
    // dialog is shown, so that it does not jump on screen.
    PXPositionDialogAsAlert(dialog, parentBounds);
    if (keyHandler) {
        OSStatus status = PXInstallDialogKeyHandler(dialog, keyHandler);
        if (status != noErr) {
            // The dialog goes first, because ReportError may run a modal dialog of its own and the
            // throw leaves no later chance to dispose of it. This failure leaves as a thrown
            // OSStatus, not as a result of 0.
            DisposeDialog(dialog);
            ReportError(status, __FILE__, __LINE__);
            throw status;
        }
    }
    if (AppearanceSoundsOn())
        PlayThemeSound(FourCC("aopn"));
    PXShowDialog(dialog);
    DialogItemIndex hit = 0;
    // Called once, so the first hit on an enabled item ends the dialog, whichever item it is.
    ModalDialog(filter, &hit);
    if (AppearanceSoundsOn())
        PlayThemeSound(FourCC("altc"));
    DisposeDialog(dialog);
    return hit;
}
