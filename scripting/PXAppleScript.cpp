#include "scripting/PXAppleScript.h"

#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXStrings.h"
#include "items/PXOpening.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Programs.h"

#include <string>

namespace {

// Texts of string list 128.
enum : SInt16 { kEndedWithStatus = 156, kStoppedBySignal = 157, kCannotRun = 158 };
// The script-error alert's third button: edit the script.
constexpr SInt16 kEditScriptButton = 3;
// How long one pass of the wait sleeps at most: the cancel check's interval.
constexpr UInt32 kWaitPassTicks = 30;

// What a running script may ask of the program: its own file (its first
// argument holds it too) and the socket its events reach the program on, for
// pxevent --socket.
PXProgramEnvironment ScriptEnvironment(const std::string& path) {
    return {{"PELORIX_SCRIPT", path}, {"PELORIX_EVENT_SOCKET", PXAEListeningPath()}};
}

// One pass of the wait: the windows keep drawing; Command-period stops the
// script.
bool WaitPass(void* cancelled) {
    WaitAndDispatchEvent(kWaitPassTicks);
    if (!CheckForUserCancel())
        return false;
    *static_cast<bool*>(cancelled) = true;
    return true;
}

// What went wrong, for the alert; null when the run went well or the user
// stopped it.
CFStringRef CopyFailureText(const FSRef* file, OSStatus started, const PXProgramOutcome& outcome,
                            bool cancelled) {
    if (started == noErr && (cancelled || (outcome.exited && outcome.status == 0)))
        return nullptr;
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(file, true));
    if (started != noErr)
        return CopyIndStringWithParam(kMainStrings, kCannotRun, name);
    CFRef<CFStringRef> number(LongToCFString(outcome.exited ? outcome.status : outcome.signal));
    CFRef<CFStringRef> text(CopyIndStringAsCFString(
        kMainStrings, outcome.exited ? kEndedWithStatus : kStoppedBySignal));
    return text ? CreateStringWithTwoParams(name, number, text) : nullptr;
}

void ExplainFailure(const FSRef* file, CFStringRef text) {
    std::string utf8 = PXStringUTF8(text);
    AEDesc error;
    AEInitializeDesc(&error);
    AECreateDesc(typeChar, utf8.data(), Size(utf8.size()), &error);
    const SInt16 hit = ShowScriptErrorAlert(&error);
    AEDisposeDesc(&error);
    if (hit != kEditScriptButton)
        return;
    // Through the file manager: the script opens in its editor, never runs.
    OSStatus err = OpenFileRef(file, false, true);
    if (err != noErr)
        ReportOpenFailure(file, nullptr, err);
}

} // namespace

Boolean IsScriptFile(const FSRef* file) {
    return CanRunScriptFile(file) || IsAppleScriptFile(file);
}

Boolean CanRunScriptFile(const FSRef* file) {
    std::string path = FSRefPathString(file);
    return !path.empty() && PXIsScriptText(path.c_str());
}

OSStatus RunScriptFile(const FSRef* file) {
    if (!file)
        return paramErr;
    if (gScriptRunning)
        return noErr; // runs never nest
    std::string path = FSRefPathString(file);
    if (path.empty())
        return fnfErr;
    DelayBusyCursor();
    PXProgramOutcome outcome;
    bool cancelled = false;
    OSStatus started;
    {
        PXModalWaitHolder wait;
        gScriptRunning = true;
        started = PXRunProgramAndWait(path.c_str(), ScriptEnvironment(path), WaitPass, &cancelled,
                                      &outcome);
        gScriptRunning = false;
    }
    CFRef<CFStringRef> failure(CopyFailureText(file, started, outcome, cancelled));
    if (!failure)
        return noErr;
    ExplainFailure(file, failure);
    return kScriptFailureExplained;
}
