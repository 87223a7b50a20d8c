// Error reporting and the program's alerts. Almost every call is followed by
// ReportError with the status it returned and the caller's source file and
// line; ReportError decides whether and how the user hears of the failure.
// Beside it: the standard alerts with texts from string list 131, the stop
// and script-error alerts, the explanation of a failed launch, the alert for
// an edit refused by a locked dock, the modal-dialog runner, the alert sound,
// the debug-mode switch and the last-resort exit QuitApplicationNow.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Dialogs.h"

struct AEDesc;
struct FSRef;
struct DockRecord;
typedef DockRecord** DockHandle;

// 0 when err is 0; otherwise 1 after reporting err (debug string in debug
// mode, nothing while a drag, an Apple Event, an event handler or a script is
// in progress, an alert otherwise). User cancelled (-128) is never shown.
SInt16 ReportError(OSStatus err, const char* sourcePath, SInt32 line);
// A caution alert for a failed operation on the volume of that name (nothing
// for user cancelled): for an item locked, busy or not permitted (-45, -47,
// -54) the refused message of string list 131 (^0 the name), for any other
// error the failed message (^0 the name, ^1 the error's number). The reason
// the system gave, when there is one, explains it below.
void ReportVolumeFailure(CFStringRef volumeName, OSStatus error, SInt16 refusedMessage,
                         SInt16 failedMessage, CFStringRef reason = nullptr);
// Reports err as ReportError does and gives it back, for passing a failure
// on after reporting it.
inline OSStatus ReportAndPass(OSStatus err, const char* sourcePath, SInt32 line) {
    ReportError(err, sourcePath, line);
    return err;
}

// The last-resort exit: stops the copies and moves still running (each
// removes what it made), saves the preferences (when start-up had finished),
// runs every registered quit-save hook, releases what start-up made and ends
// the process. Never returns.
[[noreturn]] void QuitApplicationNow(long unused);

// Stops the copies and moves still running and waits a few seconds at most
// for each to remove what it made: every way to the quit runs it first.
void StopFileTransfersForQuit();

// Registers a last-resort save run by QuitApplicationNow before the process
// ends (the dock model registers the saving of docks with unsaved edits).
// Hooks run in the order registered; registering the same hook twice keeps
// one.
typedef void (*PXQuitSaveHook)();
void PXAddQuitSaveHook(PXQuitSaveHook hook);
void PXRemoveQuitSaveHook(PXQuitSaveHook hook);

// The system alert sound.
void PlayAlertSound();
// Plays the alert sound, then stores on into the DebugMode preference and
// gDebugMode.
void SetDebugMode(bool on);
// Called before every alert and modal dialog: when the program is in the
// background, asks to come to the front and waits (a bounded time) for it;
// gInModalWait is set only while it waits, whether or not the request went
// through.
void ComeToFrontForAlert();

// Alert of type alertType (0 stop, 1 note, 2 caution, 3 plain) with texts
// from string list 131 (0 = none: no message, no explanation, the default
// button's usual title, no cancel button, no other button). substitution,
// when given, replaces the first "^0" of the message. Result: 1 default,
// 2 cancel, 3 other button; 0 when the alert could not be made.
SInt16 ShowStandardAlert(AlertType alertType, SInt16 messageIndex, SInt16 explanationIndex,
                         SInt16 defaultButtonIndex, SInt16 cancelButtonIndex,
                         SInt16 otherButtonIndex, bool cancelKey, CFStringRef substitution,
                         bool useFilter);
// The same with two substitutions for "^0" and "^1" (used only when both are
// given).
SInt16 ShowStandardAlertWithParams(AlertType alertType, SInt16 messageIndex,
                                   SInt16 explanationIndex, SInt16 defaultButtonIndex,
                                   SInt16 cancelButtonIndex, SInt16 otherButtonIndex,
                                   bool cancelKey, CFStringRef param0, CFStringRef param1,
                                   bool useFilter);
// A question the user may leave for later: Escape, closing the alert and the
// end of the session answer 0, and the caller asks again another time.
SInt16 ShowQuestionAlert(AlertType alertType, SInt16 messageIndex, SInt16 explanationIndex,
                         SInt16 defaultButtonIndex, SInt16 cancelButtonIndex,
                         SInt16 otherButtonIndex);
// A stop alert whose only text is item index of string list 128.
OSStatus ShowStopAlert(SInt16 index);
// The note alert after a failed script: the script's error text (or a
// general text when it has none) and a third button that opens the script.
// 1 the default button, 3 the other button, 0 when the alert failed.
SInt16 ShowScriptErrorAlert(const AEDesc* error);
// Explains why an item could not be opened or launched; always 0. A failed
// request to show the item in the file manager, asked for from the alert,
// is reported in turn.
OSStatus ReportOpenFailure(const FSRef* item, const FSRef* application, OSStatus err);
// Explains why an edit of a dock was refused; -50 without a dock. A save
// under a new name, asked for from the alert, that cannot be made is
// reported.
OSStatus ShowDockLockedAlert(DockHandle dock);

// Runs dialog resource id modally and returns the item hit (0 on failure).
// parentBounds, when given, is the global bounds of the parent window whose
// screen the dialog is shown on; keyHandler, when given, sees raw key presses.
SInt16 RunModalDialog(SInt16 dialogID, ModalFilterUPP filter, bool setDefaultItem,
                      bool setCancelItem, const Rect* parentBounds, PXDialogKeyHandler keyHandler);
