// Standard alerts (a message, an explanation and up to three buttons) shown
// as toolkit dialogs, the alert sound, and the debugger string.
//
// A test responder answers every alert and dialog while it is set: nothing is
// shown, and no display is needed.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/ui/Dialogs.h"

#include <string>
#include <vector>

typedef SInt16 AlertType;
enum : AlertType {
    kAlertStopAlert = 0,
    kAlertNoteAlert = 1,
    kAlertCautionAlert = 2,
    kAlertPlainAlert = 3
};

enum : DialogItemIndex {
    kAlertStdAlertOKButton = 1,
    kAlertStdAlertCancelButton = 2,
    kAlertStdAlertOtherButton = 3
};

enum : UInt16 {
    kWindowDefaultPosition = 0,
    kWindowAlertPositionMainScreen = 0x700A,
    kWindowAlertPositionParentWindowScreen = 0x700B
};

// A button title meaning "the usual title" ("OK", "Cancel", "Don't Save").
#define kAlertDefaultOKText ((CFStringRef)(intptr_t)-1)
#define kAlertDefaultCancelText ((CFStringRef)(intptr_t)-1)
#define kAlertDefaultOtherText ((CFStringRef)(intptr_t)-1)
constexpr UInt32 kStdCFStringAlertVersionOne = 1;

struct AlertStdCFStringAlertParamRec {
    UInt32 version;
    Boolean movable;
    Boolean helpButton;
    CFStringRef defaultText; // null: no default button title given, the usual one
    CFStringRef cancelText;  // null: no cancel button
    CFStringRef otherText;   // null: no other button
    SInt16 defaultButton;
    SInt16 cancelButton; // 0: Escape presses no button
    UInt16 position;
    UInt32 flags;
};
// A flag of AlertStdCFStringAlertParamRec: Escape (or closing the alert)
// leaves it unanswered, item 0, for a question that is asked again later.
enum : UInt32 { kPXStdAlertEscapeLeavesUnanswered = 1u << 16 };

// The Pascal-string form of the same.
#define kAlertDefaultOKPText ((StringPtr)(intptr_t)-1)
#define kAlertDefaultOtherPText ((StringPtr)(intptr_t)-1)
struct AlertStdAlertParamRec {
    Boolean movable;
    Boolean helpButton;
    ModalFilterUPP filterProc;
    ConstStringPtr defaultText;
    ConstStringPtr cancelText;
    ConstStringPtr otherText;
    SInt16 defaultButton;
    SInt16 cancelButton;
    UInt16 position;
};

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version);
// Makes the alert; an error (and no alert) when there is neither a display
// nor a test responder. The strings are copied.
OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert);
// Runs and disposes of the alert; *outItemHit is 1, 2 or 3, or 0 with
// userCanceledErr when it was left unanswered.
OSStatus RunStandardAlert(DialogRef alert, ModalFilterUPP filter, DialogItemIndex* outItemHit);

// The end of the session: every alert and modal dialog running now, and every
// one asked for from now on, is answered as cancelled (item 0) at once, so
// that nothing waits for a user who has gone and the quit can run. The
// layer's other waits for the user's answer (the authentication agent's)
// end as dismissed, and the program's waits that Command-period stops, stop.
void PXCancelModalDialogs();
Boolean PXModalDialogsCancelled();
// Makes, runs and disposes of an alert from Pascal strings (Mac Roman).
OSErr StandardAlert(AlertType alertType, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit);

// What a test responder is asked: an alert's type, texts and button titles
// (empty when absent), or a dialog's id and the texts of its items.
enum PXAlertKind { kPXAlertRequest = 0, kPXDialogRequest = 1 };
struct PXAlertRequest {
    PXAlertKind kind = kPXAlertRequest;
    AlertType alertType = kAlertPlainAlert; // alerts
    SInt16 dialogID = 0;                    // dialogs
    std::string message;                    // UTF-8
    std::string explanation;
    std::string defaultButton; // alerts: the three titles
    std::string cancelButton;
    std::string otherButton;
    std::vector<std::string> itemTexts; // dialogs: text of item 1, 2, ...
    DialogItemIndex defaultItem = 0;
    DialogItemIndex cancelItem = 0;
};
// Answers with the item hit (alerts: 1 default, 2 cancel, 3 other).
typedef DialogItemIndex (*PXAlertResponder)(const PXAlertRequest& request, void* context);
// Sets (or with null removes) the responder.
void PXSetAlertResponder(PXAlertResponder responder, void* context);
Boolean PXAlertResponderIsSet();

// The system alert sound (the display's bell).
void AlertSoundPlay();
// How often the alert sound was asked for (tests).
UInt64 PXCountAlertSounds();

// One line for the developer: the Pascal string (Mac Roman) on standard
// error, or to the sink while one is set.
void DebugStr(ConstStr255Param text);
typedef void (*PXDebugStrSink)(const char* utf8Line, void* context);
void PXSetDebugStrSink(PXDebugStrSink sink, void* context);
