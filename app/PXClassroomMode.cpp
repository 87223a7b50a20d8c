/*
 * Switches the machine-wide lock by asking first, writing through the privileged helper, and then
 * reading the keys back. Both switches follow one path: the administrator check, the questions and
 * authorization, WriteThroughHelper, and last a fresh look at the rule. That look decides whether
 * the program restarts, because a cancelled helper run comes back as noErr. The answers for this
 * user come from MachineBoolean and IsAdminUser, and nothing is cached here.
 */
#include "app/PXClassroomMode.h"
#include "foundation/PXStrings.h"

#include "app/PXInit.h"
#include "foundation/PXAdministrator.h"
#include "foundation/PXErrors.h"
#include "foundation/PXModalWaits.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/security/Authority.h"
#include "scripting/PXCompanions.h"

namespace {

// Texts of string list 131.
constexpr SInt16 kOnlyAdministrators = 96;
constexpr SInt16 kTurnOnQuestion = 176, kTurnOnExplanation = 177, kTurnOnButton = 178;
constexpr SInt16 kRestrictAdminsQuestion = 179, kRestrictAdminsExplanation = 180;
constexpr SInt16 kRestrictEveryoneButton = 181, kExemptAdminsButton = 182;

constexpr const char* kHelper = "pelorix-classroom";

Boolean MachineBoolean(CFStringRef key) {
    // Reads the one any-user, current-host domain instead of searching them all, so a value of the
    // same name among the user's own preferences cannot stand in for the machine's.
    CFRef<CFPropertyListRef> value(CFPreferencesCopyValue(
        key, kCFPreferencesCurrentApplication, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
    return value && CFGetTypeID(value) == CFBooleanGetTypeID() &&
           CFBooleanGetValue(CFBooleanRef(value.get()));
}

// Step 1 of both switches: only an administrator may go on.
bool RefusedToNonAdministrator() {
    if (IsAdminUser())
        return false;
    ShowStandardAlert(kAlertCautionAlert, kOnlyAdministrators, 0, kOKButton, 0, 0, false, nullptr,
                      false);
    return true;
}

// Writes the keys through the helper; a refusal is the user's answer and is
// not an error, any other failure is told.
OSStatus WriteThroughHelper(const char* setting) {
    // The callback keeps events dispatched while the helper runs, so program state may change
    // before this call returns.
    OSStatus err = PXRunPrivilegedHelper(kHelper, {setting}, [] { WaitAndDispatchEvent(16); });
    if (err != noErr && err != userCanceledErr)
        ReportError(err, "PXClassroomMode", __LINE__);
    // Callers cannot tell a cancelled write from a finished one by this status; they have to read
    // the keys again.
    return err == userCanceledErr ? OSStatus(noErr) : err;
}

void RestartUnderTheNewRule() {
    // These are requests only: control returns to the caller, which still hands back its status.
    gRestartRequested = true;
    gQuitRequested = true;
}

} // namespace

Boolean IsClassroomModeOn() {
    CFPreferencesSynchronize(kCFPreferencesCurrentApplication, kCFPreferencesAnyUser,
                             kCFPreferencesCurrentHost);
    return MachineBoolean(CFSTR("ClassroomMode"));
}

Boolean ClassroomRestrictionsInForce() {
    if (!IsClassroomModeOn())
        return false;
    return !(MachineBoolean(CFSTR("ClassroomModeAllowsAdmins")) && IsAdminUser());
}

OSStatus TurnOnClassroomMode() {
    if (RefusedToNonAdministrator())
        return noErr;
    if (ShowStandardAlert(kAlertCautionAlert, kTurnOnQuestion, kTurnOnExplanation, kTurnOnButton,
                          kCancelButton, 0, true, nullptr, false) != 1)
        return noErr;
    if (!ObtainAdminAuthorization())
        return noErr;
    // Any answer but the first button, 1, exempts administrators.
    const bool restrictEveryone =
        ShowStandardAlert(kAlertCautionAlert, kRestrictAdminsQuestion, kRestrictAdminsExplanation,
                          kRestrictEveryoneButton, kExemptAdminsButton, 0, false, nullptr,
                          false) == 1;
    // Must be read before the write. An administrator going from exempt to restricted sees false,
    // then true, and restarts; choosing the exemption gives false both times and no restart.
    const bool wasInForce = ClassroomRestrictionsInForce();
    OSStatus err = WriteThroughHelper(restrictEveryone ? "on-restrict" : "on-exempt");
    if (err == noErr && !wasInForce && ClassroomRestrictionsInForce())
        RestartUnderTheNewRule();
    return err;
}

OSStatus TurnOffClassroomMode() {
    if (RefusedToNonAdministrator())
        return noErr;
    const bool inForce = ClassroomRestrictionsInForce();
    // A restricted administrator could only open the preferences with the
    // right, so it is not asked for a second time.
    if (!inForce && !ObtainAdminAuthorization())
        return noErr;
    OSStatus err = WriteThroughHelper("off");
    // After a cancelled write err is 0 but the mode is still on, so nothing more may happen.
    if (err != noErr || IsClassroomModeOn())
        return err;
    if (inForce) {
        ReportError(SendHelperStopMonitoring(), "PXClassroomMode", __LINE__);
        RestartUnderTheNewRule();
    }
    return noErr;
}
