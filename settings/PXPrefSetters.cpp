/*
 * Changes one application preference at a time, identified by a four-character code, with one
 * setter for each kind of value. A setter first passes the request to script recording, then
 * checks the code, stores the value, runs the side effects that belong to the code and ends in
 * Finish, which informs the settings windows and handles undo. Side effects read the new value
 * from gPrefs or the field accessors, so the store has to come before them. An error from a store
 * or an effect leaves the setter before Finish. While gHandlingAppleEvent is set, the questions
 * and alerts shown directly here are skipped.
 */
#include "settings/PXPrefSetters.h"

#include "app/DockApp.h"
#include "app/PXAutoSave.h"
#include "app/PXHotKeys.h"
#include "app/PXInit.h"
#include "app/PXSounds.h"
#include "app/PXVersionCheck.h"
#include "app/PrefsAction.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXVolumeDock.h"
#include "autodocks/PXWindowDock.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXIconPreviews.h"
#include "foundation/PXAdministrator.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXHandles.h"
#include "foundation/PXLateBoundSymbols.h"
#include "foundation/PXLoginItems.h"
#include "foundation/PXStrings.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXSlotRecentItems.h"
#include "model/PXSlots.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/cf/CFRef.h"
#include "scripting/PXCompanions.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXDockFont.h"
#include "settings/PXDockIcon.h"
#include "settings/PXGlobalTheme.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySchemas.h"
#include "settings/PXRecentItems.h"
#include "settingsui/PXListWindows.h"
#include "settingsui/PXSettingsWindows.h"
#include "theme/PXThemes.h"
#include "windows/PXNameWindow.h"

#include <algorithm>
#include <cstring>

// A macro, so that __LINE__ names the calling line. Setters also use its result as a condition:
// they pass err even when it is noErr, and leave early only if ReportError gives back something
// nonzero.
#define REPORT(err) ReportError((err), "PXPrefs", __LINE__)

namespace {
// Items of the error string list (131).
constexpr SInt16 kStrDockIconNeedsAdmin = 96;
constexpr SInt16 kStrOKButton = 16;
constexpr SInt16 kStrHideDockIconMessage = 90, kStrHideDockIconExplanation = 91;
constexpr SInt16 kStrHideDockIconButton = 92, kStrCancelButton = 3;
// The result of ShowStandardAlert that means consent. The questions below treat any other result
// as a refusal.
constexpr SInt16 kFirstButton = 1;
constexpr SInt16 kStrPlaySoundsMessage = 114, kStrPlaySoundsExplanation = 115;
constexpr SInt16 kStrPlaySoundsButton = 93;
} // namespace

namespace {

// The common tail: the preferences window is told; a change posts its undo
// action (destroyed instead when none is wanted).
OSStatus Finish(OSType code, bool changed, Boolean noUndo, LAction* action) {
    // Both kinds of windows are told even when changed is false, for instance when the new value
    // equals the old one or the user declined to turn sounds on.
    TellPrefsWindowPropertyChanged(code);
    TellListWindowsPrefChanged(code);
    // Finish owns action from here on: it is either handed to PostUndoAction or deleted, so
    // callers must not use it afterwards. Callers with nothing to undo pass nullptr, which delete
    // accepts.
    if (changed && !noUndo && action)
        return PostUndoAction(action);
    delete action;
    return noErr;
}

// The dock font's line height, the item names laid out with it and the
// docks sized for them.
OSStatus LabelFontChanged() {
    // Each step builds on the one before: labels are laid out with the new height and docks are
    // sized around the labels. A failure stops the chain and is returned.
    OSStatus err = UpdateDockFontHeight();
    if (!err)
        err = InvalidateCachedLabels();
    return err ? err : ResizeAllDocks();
}

// Redraws the name bar of every dock that shows one.
OSStatus RedrawShownNameBars() {
    // Remembers the first failure but keeps going, so one dock that can't be redrawn doesn't leave
    // the docks after it with an old name bar.
    OSStatus first = noErr;
    // Dock indexes start at 1, hence the <= against the count.
    for (SInt16 n = 1; n <= CountDocks(); n++) {
        DockHandle dock = GetIndDock(n);
        OSStatus err = (*dock)->currentItemName ? RedrawDockNameBar(dock) : noErr;
        if (!first)
            first = err;
    }
    return first;
}

// Ticks until the first version check after it is turned on: soon when the
// update host can be reached, else in an hour.
constexpr UInt32 kSoonCheckTicks = 300, kLaterCheckTicks = 216000;

// Automatic version checks turned on or off: the schedule follows.
void ScheduleVersionChecks(Boolean on) {
    // A tick is about a sixtieth of a second, so 300 ticks are about five seconds and 216000 ticks
    // an hour. The time is worked out and passed even when on is false.
    ScheduleVersionCheckAt(on, TickCount() +
                                   (IsUpdateHostReachable() ? kSoonCheckTicks : kLaterCheckTicks));
}

// Hiding the Dock icon takes a restart: the program quits through its
// ordinary path and the restarter brings it back.
void QuitToRestart() {
    // Set before the quit is requested, so that whatever runs during quitting already finds the
    // flag.
    gRestartRequested = true;
    RequestQuit();
}

bool Among(OSType code, std::initializer_list<OSType> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// ---- Booleans ----

// Stored without any further effect.
constexpr OSType kPlainBooleans[] = {
    FourCC("pACA"), FourCC("pASB"), FourCC("pBAF"), FourCC("pBAW"), FourCC("pCDA"), FourCC("pCFT"),
    FourCC("pCMI"), FourCC("pCOM"), FourCC("pDCK"), FourCC("pDDF"), FourCC("pDDO"), FourCC("pDEA"),
    FourCC("pDET"), FourCC("pDHP"), FourCC("pDHW"), FourCC("pDIS"), FourCC("pDMP"), FourCC("pDPF"),
    FourCC("pDSU"), FourCC("pDTD"), FourCC("pDUF"), FourCC("pDZM"), FourCC("pEDA"), FourCC("pFAA"),
    FourCC("pFCS"), FourCC("pFFA"), FourCC("pFMI"), FourCC("pFSF"), FourCC("pFST"), FourCC("pFTF"),
    FourCC("pFUD"), FourCC("pHDC"), FourCC("pHMB"), FourCC("pHPS"), FourCC("pICD"), FourCC("pIFM"),
    FourCC("pLDC"), FourCC("pLIM"), FourCC("pMNM"), FourCC("pOCH"), FourCC("pOHD"), FourCC("pOMB"),
    FourCC("pOSL"), FourCC("pPCO"), FourCC("pPDR"), FourCC("pQIR"), FourCC("pSBW"), FourCC("pSCC"),
    FourCC("pSFM"), FourCC("pSGI"), FourCC("pSLA"), FourCC("pSLM"), FourCC("pSPL"), FourCC("pSPV"),
    FourCC("pSSA"), FourCC("pUIB"), FourCC("pUNB"), FourCC("pUOI"), FourCC("pUSF"), FourCC("pUSI")};

// An event's sound plays the file of its new name from now on.
OSStatus SoundRenamed(SInt16 index) {
    // The old sound is released before the same index is registered again. If the release fails,
    // nothing new is registered.
    OSStatus err = ReleaseSound(index);
    return err ? err : RegisterSound(index);
}

// Booleans of the record that only the raw accessors write.
constexpr OSType kRawOnlyBooleans[] = {FourCC("pASL"), FourCC("pAVC"), FourCC("pCDD"),
                                       FourCC("pIOP"), FourCC("pPDI"), FourCC("pVDI"),
                                       FourCC("pWDI")};

// Reached from the default case of BooleanSwitchEffect, so codes in kPlainBooleans don't get here.
// The groups are tried in order and a match normally returns at once; pVDT is the exception, as it
// needs two updates. A new switch that affects the docks belongs in one of these groups, otherwise
// it is stored and nothing on screen follows.
OSStatus BooleanEffect(OSType code) {
    if (Among(code, {FourCC("pAHP"), FourCC("pDDI"), FourCC("pDLI"), FourCC("pDTG"), FourCC("pHMD"),
                     FourCC("pMCA"), FourCC("pPHH"), FourCC("pRTG"), FourCC("pTRT"), FourCC("pUFS"),
                     FourCC("pIBW"), FourCC("pDTY"), FourCC("pSTC")}))
        return RedrawAllDocks();
    if (Among(code, {FourCC("pDUB"), FourCC("pHRP"), FourCC("pINB"), FourCC("pLIT"), FourCC("pOSI"),
                     FourCC("pZNB")}))
        return ResizeAllDocks();
    if (code == FourCC("pUAF"))
        return LabelFontChanged();
    if (Among(code, {FourCC("pSTT"), FourCC("pTTN")}))
        return UpdateNeedMouseTracking();
    if (code == FourCC("pUNT")) {
        // Made again in the new look when next needed.
        DeleteNameWindows();
        return ResetHoverTracking();
    }
    if (code == FourCC("pDCM")) {
        AdjustCursorNow();
        return noErr;
    }
    // Four of these (pUHH, pUHK, pUCT, pUWT) are the group switches that HotKeyGroupSwitch
    // returns. SetHotKeyPref only stores a chord while its switch is off, so turning the switch on
    // must register the chords here.
    if (Among(code,
              {FourCC("pDKH"), FourCC("pUHH"), FourCC("pUHK"), FourCC("pUCT"), FourCC("pUWT")}))
        return RegisterHotKeys();
    if (Among(code, {FourCC("pDSP"), FourCC("pPDB")}))
        return RebuildProcessDock();
    // Touches both the process dock and the trash state. The trash state is updated only after the
    // dock has been rebuilt without error.
    if (code == FourCC("pPDT")) {
        OSStatus err = RebuildProcessDock();
        return err ? err : UpdateNeedTrashState();
    }
    if (Among(code, {FourCC("pVDD"), FourCC("pVDH"), FourCC("pVDM"), FourCC("pVDN"), FourCC("pVDO"),
                     FourCC("pVDR"), FourCC("pVDT")})) {
        OSStatus err = SyncVolumeDock();
        // For pVDT a successful sync does not return but falls through to the trash update below.
        // pVDH, for example, ends here with the result of the sync.
        if (err || code != FourCC("pVDT"))
            return err;
    }
    if (Among(code, {FourCC("pVDT"), FourCC("pDTC")}))
        return UpdateNeedTrashState();
    if (Among(code, {FourCC("pKNB"), FourCC("pNBV"), FourCC("pNNB"), FourCC("pTNB")}))
        return RedrawShownNameBars();
    if (code == FourCC("pCIR"))
        return SetAllDocksDirty(true);
    // Also the way out for switches that matter only to the desktop trash, such as pSTW: no dock
    // work is done, and TellDesktopTrash then passes the value on.
    return noErr;
}

// The desktop trash's own switches go to the running trash at once. Locking
// its place has the trash record where it stands and place itself again.
OSStatus TellDesktopTrash(OSType code, Boolean value) {
    // Called for each changed switch, so a code outside this list must count as success. Some
    // codes, such as pIBW and pDTC, are also in BooleanEffect, because they concern both this
    // program and the trash.
    if (!Among(code,
               {FourCC("pSTW"), FourCC("pDTE"), FourCC("pDTA"), FourCC("pDTM"), FourCC("pSCT"),
                FourCC("pDTL"), FourCC("pDTB"), FourCC("pDTC"), FourCC("pDTY"), FourCC("pFDT"),
                FourCC("pDTN"), FourCC("pIBW"), FourCC("pPFS"), FourCC("pSCM"), FourCC("pCMC"),
                FourCC("pDIM"), FourCC("pSTC")}))
        return noErr;
    // The value goes first, then for pDTL the request to save the position, then the one to
    // reposition; each is sent only if the one before succeeded. Only the code is tested, so
    // unlocking sends the same three messages as locking.
    OSStatus err = SendTrashPreferenceBoolean(code, value);
    if (!err && code == FourCC("pDTL"))
        err = SendTrashSavePosition();
    return err || code != FourCC("pDTL") ? err : SendTrashReposition();
}

// The desktop trash shown starts its companion, which is given every
// setting once it runs; hidden, the companion quits.
OSStatus SwitchDesktopTrash(Boolean on) {
    // Done in both directions and before the companion is started or told to quit; if it fails,
    // the companion is left as it is.
    OSStatus err = UpdateNeedTrashState();
    if (err)
        return err;
    if (!on)
        return QuitTrashApp();
    // The launch result is not known here, so noErr does not mean that the companion is running.
    // DesktopTrashLaunched is handed over for what has to follow the launch.
    LaunchTrashApp(DesktopTrashLaunched);
    return noErr;
}

// The effects that depend on the value turned on or off.
OSStatus BooleanSwitchEffect(OSType code, Boolean value) {
    Boolean found = false;
    // Takes the codes that need the value or an effect of their own and leaves the others to
    // BooleanEffect. Codes in kPlainBooleans are filtered out by SetBoolPref, so a case added here
    // for one of them would not run.
    switch (code) {
    case FourCC("pSDT"):
        return SwitchDesktopTrash(value);
    case FourCC("pHTD"):
        return value ? EnableSystemDockAutoHide() : DisableSystemDockAutoHide();
    case FourCC("pOAS"):
        // RemoveSelfLoginItems reports through found whether there was an item; the answer isn't
        // needed here, but the call takes the argument.
        return value ? AddSelfToLoginItems() : RemoveSelfLoginItems(false, &found);
    // Matters only while the Dock icon is hidden; then the program has to quit and come back for
    // the change to show. Otherwise the stored value is enough.
    case FourCC("pHIM"):
        if (gPrefs.DockIconHidden)
            QuitToRestart();
        return noErr;
    case FourCC("pSUP"):
        ScheduleVersionChecks(value);
        return noErr;
    // The switch means hidden, so true hides the dock windows and false brings them back.
    case FourCC("pDSH"):
        return value ? HideAllDockWindows() : ShowAllDockWindows();
    case FourCC("pTFC"):
        return RefreshClippingIcons();
    case FourCC("pLDR"):
        // The sliders track live or not from the panels' making on.
        return RefreshDockOptionsWindows();
    default:
        return BooleanEffect(code);
    }
}

// String list 131: the note that the window dock needs accessibility, and
// its button that opens the desktop's accessibility settings.
enum : SInt16 {
    kNeedsAccessibilityMessage = 137,
    kNeedsAccessibilityExplanation = 138,
    kOpenSettingsButton = 139,
};

// The accessibility interface must be on before these can be turned on;
// unless a script asks, the user is told and may open the settings that
// turn it on.
bool AccessibilityRefuses(OSType code, Boolean value) {
    // Turning either switch off is always allowed. The accessibility state is asked for only when
    // pWDV or pSWA is being turned on, so other codes don't depend on it.
    if (!value || !Among(code, {FourCC("pWDV"), FourCC("pSWA")}) || AXAPIEnabled())
        return false;
    if (!gHandlingAppleEvent &&
        ShowStandardAlert(kAlertNoteAlert, kNeedsAccessibilityMessage,
                          kNeedsAccessibilityExplanation, kOpenSettingsButton, kCancelButton, 0,
                          true, nullptr, true) == 1)
        OpenSystemPreferences("Accessibility");
    // Refused whichever button was chosen: opening the settings doesn't turn the interface on by
    // itself, so the switch has to be set again later. A script is refused in the same way,
    // without the alert.
    return true;
}

} // namespace

namespace {

// The Dock-icon switch has no field of the raw accessors: it is stored as the
// user's own setting and takes effect on the windows at once, so no restart
// is needed. A switch that cannot be stored keeps the old value.
OSStatus SwitchDockIcon(Boolean hidden) {
    OSStatus err = SetLSUIElement(hidden);
    if (!err)
        gPrefs.DockIconHidden = hidden;
    return err;
}

} // namespace

// The order of the tests matters: an unchanged value leaves before any question is asked, and the
// questions come before the store, so that a refusal leaves nothing to take back. A refusal for
// lack of accessibility or administrator rights, or by the user's choice, returns noErr, so noErr
// alone does not prove that the value was changed.
OSStatus SetBoolPref(OSType code, Boolean value, Boolean noUndo) {
    if (OSStatus err = RecordApplicationBooleanProperty(code, value ? 1 : 0)) {
        REPORT(err);
        return err;
    }
    // Reduces any nonzero Boolean to 1, since the test against the old value compares numbers: 255
    // sent for a switch stored as 1 must count as no change.
    value = value ? 1 : 0;
    // The Dock-icon switch has no key of its own, so no schema row.
    const bool rawOnly = std::find(std::begin(kRawOnlyBooleans), std::end(kRawOnlyBooleans),
                                   code) != std::end(kRawOnlyBooleans);
    // A code is accepted if its schema type is bool and it isn't reserved for the raw accessors.
    // pHDI is let in by name, and for the same reason is read from gPrefs and stored through
    // SwitchDockIcon below.
    const bool known =
        code == FourCC("pHDI") || (ApplicationPropertyType(code) == FourCC("bool") && !rawOnly);
    if (!known) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
    }
    const Boolean old = code == FourCC("pHDI") ? gPrefs.DockIconHidden : GetBoolPrefField(code);
    if (old == value)
        return Finish(code, false, noUndo, nullptr);
    if (AccessibilityRefuses(code, value))
        return noErr;
    // Administrator rights are needed in both directions, for hiding the icon and for showing it;
    // the question further down is asked only for hiding. A script gets the refusal without an
    // alert.
    if (code == FourCC("pHDI") && !IsAdminUser()) {
        // Said in a caution alert: the general error dialog's first button
        // would quit the program.
        if (!gHandlingAppleEvent)
            ShowStandardAlert(kAlertCautionAlert, kStrDockIconNeedsAdmin, 0, kStrOKButton, 0, 0,
                              false, nullptr, false);
        return noErr;
    }
    // Hiding the Dock icon is asked first, unless a script asks for it.
    if (code == FourCC("pHDI") && value && !gHandlingAppleEvent &&
        ShowStandardAlert(kAlertCautionAlert, kStrHideDockIconMessage, kStrHideDockIconExplanation,
                          kStrHideDockIconButton, kStrCancelButton, 0, true, nullptr,
                          false) != kFirstButton)
        return noErr;
    OSStatus err = code == FourCC("pHDI") ? SwitchDockIcon(value) : StoreBoolPrefField(code, value);
    // Debug mode is applied right here. pDBG then also passes through BooleanSwitchEffect, which
    // finds nothing more to do for it.
    if (!err && code == FourCC("pDBG"))
        SetDebugMode(value);
    if (!err && std::find(std::begin(kPlainBooleans), std::end(kPlainBooleans), code) ==
                    std::end(kPlainBooleans))
        err = BooleanSwitchEffect(code, value);
    // The trash is told last, once the value is stored and the effects in this program have
    // succeeded.
    if (!err)
        err = TellDesktopTrash(code, value);
    if (REPORT(err))
        return err;
    // Debug mode can't be undone: its action is still created, but Finish is told noUndo and
    // deletes it.
    const bool posts = code != FourCC("pDBG");
    return Finish(code, true, noUndo || !posts,
                  new TPrefsAction(code, TPrefsAction::kBoolean, old, value, true));
}

namespace {

// Keeps values within the range their setting can use; codes not listed pass unchanged. For pPVS,
// 2000 becomes 1024 and 10 becomes 64; for pVOL, -5 becomes 0; for pCMD, 3 becomes 10, with no
// upper limit.
SInt32 ClampLong(OSType code, SInt32 value) {
    switch (code) {
    case FourCC("pCMD"):
        return std::max<SInt32>(value, 10);
    case FourCC("pDTS"):
        return std::max<SInt32>(value, 1);
    case FourCC("pNRI"):
    case FourCC("pVOL"):
        return std::clamp<SInt32>(value, 0, 255);
    case FourCC("pPVS"):
        return std::clamp<SInt32>(value, 64, 1024);
    default:
        return value;
    }
}

// The codes SetLongPref accepts; others get errAENoSuchObject. A new integer setting has to be
// added here as well as to the field accessors.
constexpr OSType kLongCodes[] = {FourCC("pCFS"), FourCC("pCMD"), FourCC("pDMD"), FourCC("pDTS"),
                                 FourCC("pHSD"), FourCC("pLSD"), FourCC("pNRI"), FourCC("pPAN"),
                                 FourCC("pPVS"), FourCC("pSFD"), FourCC("pSIZ"), FourCC("pTRS"),
                                 FourCC("pTSt"), FourCC("pTTD"), FourCC("pVOL")};

// Gets the value after clamping, so the trash is sent the same number that was stored.
OSStatus LongEffect(OSType code, SInt32 value) {
    switch (code) {
    case FourCC("pCMD"):
    case FourCC("pDTS"):
    case FourCC("pTRS"):
        return SendTrashPreferenceLong(code, value);
    // Trims the program's own list first, then the lists kept in docks. It runs whenever the limit
    // changes, also when it was raised.
    case FourCC("pNRI"): {
        OSStatus err = TrimRecentItems();
        return err ? err : TrimRecentItemsInAllDocks();
    }
    // These two count only while the appearance font is off. pAFS in SetDoublePref and pAPF in
    // SetEnumPref are the counterparts that count only while it is on.
    case FourCC("pSIZ"):
    case FourCC("pTSt"):
        return gPrefs.UseAppearanceFont ? noErr : LabelFontChanged();
    default:
        return noErr;
    }
}

} // namespace

OSStatus SetLongPref(OSType code, SInt32 value, Boolean noUndo) {
    // Recorded before clamping, so a recorded script holds the number that was asked for, not the
    // one stored.
    if (OSStatus err = RecordApplicationLongProperty(code, value)) {
        REPORT(err);
        return err;
    }
    if (std::find(std::begin(kLongCodes), std::end(kLongCodes), code) == std::end(kLongCodes))
        return errAENoSuchObject;
    value = ClampLong(code, value);
    const SInt32 old = GetLongPrefField(code);
    // Stored and announced without an effect or an undo action, even if the value is the same as
    // before.
    if (code == FourCC("pPAN")) {
        StoreLongPrefField(code, value);
        return Finish(code, false, true, nullptr);
    }
    // Compared after clamping: with pPVS at 1024, a request for 5000 becomes 1024 and counts as no
    // change, so no undo step appears.
    if (old == value)
        return Finish(code, false, noUndo, nullptr);
    OSStatus err = StoreLongPrefField(code, value);
    if (!err)
        err = LongEffect(code, value);
    if (REPORT(err))
        return err;
    return Finish(code, true, noUndo,
                  new TPrefsAction(code, TPrefsAction::kLong, old, value, true));
}

OSStatus SetDoublePref(OSType code, double value, Boolean noUndo) {
    if (OSStatus err = RecordApplicationDoubleProperty(code, value)) {
        REPORT(err);
        return err;
    }
    // The only two fractional settings; a third needs its code here and, if it has an effect, a
    // branch below.
    if (code != FourCC("pAFS") && code != FourCC("pTTS"))
        return errAENoSuchObject;
    const double old = GetDoublePrefField(code);
    if (old == value)
        return Finish(code, false, noUndo, nullptr);
    OSStatus err = StoreDoublePrefField(code, value);
    // With the appearance font off, a new pAFS is stored but the labels stay as they are, because
    // they aren't drawn with it.
    if (!err && code == FourCC("pAFS") && gPrefs.UseAppearanceFont)
        err = LabelFontChanged();
    else if (!err && code == FourCC("pTTS"))
        err = ResetHoverTracking();
    if (REPORT(err))
        return err;
    return Finish(code, true, noUndo, new TPrefsAction(code, old, value, true));
}

namespace {

// Turning sounds on is asked first, unless a script asks for it; false when
// the user declined.
bool SoundsAgreed(OSType code, OSType old) {
    // Asks only when the stored value is SNon, that is, when the change leaves that state.
    // Switching between two other values needs no consent, nor does going back to SNon.
    if (code != FourCC("pUSN") || old != FourCC("SNon") || gHandlingAppleEvent)
        return true;
    return ShowStandardAlert(kAlertCautionAlert, kStrPlaySoundsMessage, kStrPlaySoundsExplanation,
                             kStrPlaySoundsButton, kStrCancelButton, 0, true, nullptr,
                             false) == kFirstButton;
}

} // namespace

OSStatus SetEnumPref(OSType code, OSType enumerator, Boolean noUndo) {
    if (OSStatus err = RecordApplicationEnumProperty(code, enumerator)) {
        REPORT(err);
        return err;
    }
    if (ApplicationPropertyType(code) != FourCC("enum"))
        return errAENoSuchObject;
    // An unknown code and a wrong value give different errors: errAENoSuchObject for a code that
    // isn't an enumeration, paramErr for an enumerator its field doesn't take.
    if (!EnumPrefFieldAccepts(code, enumerator))
        return paramErr;
    const OSType old = GetEnumPrefField(code);
    // Equality is tested first, so setting the same value again doesn't bring up the sound
    // question. Declining ends as no change: noErr, no undo, but the windows are told and can show
    // the old value again.
    if (old == enumerator || !SoundsAgreed(code, old))
        return Finish(code, false, noUndo, nullptr);
    OSStatus err = StoreEnumPrefField(code, enumerator);
    // At most one branch runs for a code. An enumeration named in none of them is simply stored.
    if (!err && Among(code, {FourCC("pAPF")}) && gPrefs.UseAppearanceFont)
        err = LabelFontChanged();
    else if (!err && Among(code, {FourCC("pTBG"), FourCC("pTBS")}))
        err = ResizeAllDocks();
    else if (!err && code == FourCC("pVTD"))
        err = RedrawAllDocks();
    else if (!err && code == FourCC("pUSN"))
        err = UpdateNeedTrashState();
    else if (!err && code == FourCC("pASV"))
        err = ScheduleAutoSave();
    else if (!err && code == FourCC("pTNP"))
        err = SendTrashPreferenceLong(code, gPrefs.DesktopTrashNamePosition);
    if (REPORT(err))
        return err;
    return Finish(
        code, true, noUndo,
        new TPrefsAction(code, TPrefsAction::kEnum, SInt32(old), SInt32(enumerator), true));
}

OSStatus SetTypePref(OSType code, OSType value, Boolean noUndo) {
    if (OSStatus err = RecordApplicationTypeProperty(code, value)) {
        REPORT(err);
        return err;
    }
    // pGIS is the only setting of this kind, and storing it has no further effect here.
    if (code != FourCC("pGIS"))
        return errAENoSuchObject;
    const OSType old = GetTypePrefField(code);
    if (old == value)
        return Finish(code, false, noUndo, nullptr);
    OSStatus err = StoreTypePrefField(code, value);
    if (REPORT(err))
        return err;
    return Finish(code, true, noUndo,
                  new TPrefsAction(code, TPrefsAction::kType, SInt32(old), SInt32(value), true));
}

OSStatus SetTextPref(OSType code, CFStringRef text, Boolean noUndo) {
    if (OSStatus err = RecordApplicationStringProperty(code, text)) {
        REPORT(err);
        return err;
    }
    // Copied before the store, because the undo action needs the old text. A null copy also shows
    // that the code isn't a text setting.
    CFRef<CFMutableStringRef> old(CopyTextPrefField(code));
    // pnam and vers can be read as text but not set, so they are refused here like an unknown
    // code, and so is a null text.
    if (!old || code == FourCC("pnam") || code == FourCC("vers") || !text) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
    }
    // The comparison is exact, so a change of case alone counts as a change. A theme identifier
    // that can't be used is dropped quietly: the old theme stays and the result is noErr.
    if (CFStringCompare(old.get(), text, 0) == kCFCompareEqualTo ||
        (code == FourCC("pTID") && !AcceptsThemeIdentifier(text)))
        return Finish(code, false, noUndo, nullptr);
    // The trash's name is kept outside the text fields, in gDesktopTrashName, and is sent to the
    // companion from there after it has been set.
    OSStatus err =
        code == FourCC("pCTN") ? SetDesktopTrashName(text) : StoreTextPrefField(code, text);
    if (!err && code == FourCC("pCTN"))
        err = SendTrashPreferenceString(code, gDesktopTrashName);
    if (!err && IsSoundCode(code))
        err = SoundRenamed(GetSoundIndexForCode(code));
    // The theme must be loaded before the labels are laid out again below. A new theme redoes them
    // in any case; a new pFNT does so only while the appearance font is off.
    if (!err && code == FourCC("pTID"))
        err = LoadGlobalTheme();
    if (!err && (code == FourCC("pTID") || (code == FourCC("pFNT") && !gPrefs.UseAppearanceFont)))
        err = LabelFontChanged();
    else if (!err && (code == FourCC("pSTF") || code == FourCC("pSTE")))
        err = UpdateNeedTrashState();
    if (REPORT(err))
        return err;
    return Finish(
        code, true, noUndo,
        new TPrefsAction(code, TPrefsAction::kText, CFTypeRef(old.get()), CFTypeRef(text), true));
}

namespace {

// The switch that must be on for a global hot key to be registered.
OSType HotKeyGroupSwitch(OSType code) {
    // Serves as the list of valid hot key codes too: SetHotKeyPref refuses a code for which this
    // returns 0. A new hot key must therefore be placed in a group.
    if (Among(code,
              {FourCC("pSAK"), FourCC("pHAK"), FourCC("pHOK"), FourCC("pQAA"), FourCC("pBWF")}))
        return FourCC("pUHH");
    if (Among(code, {FourCC("pHHK"), FourCC("pFHK"), FourCC("pBHK"), FourCC("pMHK"), FourCC("pXHK"),
                     FourCC("pTBA"), FourCC("pTGH")}))
        return FourCC("pUHK");
    if (Among(code, {FourCC("pSFK"), FourCC("pSBK"), FourCC("pSBT")}))
        return FourCC("pUCT");
    if (Among(code, {FourCC("pWFK"), FourCC("pWBK")}))
        return FourCC("pUWT");
    return 0;
}

} // namespace

OSStatus SetHotKeyPref(OSType code, const HotKeyChord* hotKey, Boolean noUndo,
                       Boolean dontRegister) {
    if (OSStatus err = RecordApplicationHotKeyProperty(code, hotKey)) {
        REPORT(err);
        return err;
    }
    const OSType groupSwitch = HotKeyGroupSwitch(code);
    if (!groupSwitch)
        return errAENoSuchObject;
    if (!hotKey)
        return paramErr;
    PrefsHotKey old{};
    GetHotKeyPrefField(code, &old);
    if (EqualHotKeyChords(old, *hotKey))
        return Finish(code, false, noUndo, nullptr);
    OSStatus err = StoreHotKeyPrefField(code, *hotKey);
    // The chord is stored even if its group is off. With pUCT off, a new pSFK is only kept, and is
    // registered when BooleanEffect handles pUCT being turned on. With dontRegister the caller has
    // to see to the registration itself.
    if (!err && !dontRegister && GetBoolPrefField(groupSwitch))
        err = RegisterHotKeys();
    if (REPORT(err))
        return err;
    return Finish(code, true, noUndo, new TPrefsAction(code, old, *hotKey, true));
}

namespace {

// The automatic dock that shows what the list changes.
OSStatus RebuildDockOfList(OSType code) {
    // pDHL and pDHO are lists too, but no automatic dock is built from them here, so they end in
    // noErr.
    if (code == FourCC("pPDX") || code == FourCC("pPPR"))
        return RebuildProcessDock();
    if (code == FourCC("pVPR"))
        return SyncVolumeDock();
    if (code == FourCC("pWPD") || code == FourCC("pWPR"))
        return RebuildWindowDock();
    return noErr;
}

} // namespace

OSStatus SetAppListPref(OSType code, CFArrayRef list, Boolean noUndo) {
    if (OSStatus err = RecordApplicationArrayProperty(code, list)) {
        REPORT(err);
        return err;
    }
    if (!Among(code, {FourCC("pPDX"), FourCC("pDHL"), FourCC("pDHO"), FourCC("pWPD"),
                      FourCC("pPPR"), FourCC("pVPR"), FourCC("pWPR")}))
        return errAENoSuchObject;
    CFRef<CFArrayRef> old(CopyArrayPrefField(code));
    // Declared outside the if because list only borrows the array: empty has to own it until the
    // undo action has been made.
    CFRef<CFArrayRef> empty;
    if (!list) {
        empty.reset(CFArrayCreate(nullptr, nullptr, 0, &kCFTypeArrayCallBacks));
        list = empty.get();
    }
    // There is no test for an equal list, unlike in the other setters: storing the same list again
    // still rebuilds its dock and posts an undo action.
    OSStatus err = StoreArrayPrefField(code, list);
    if (!err)
        err = RebuildDockOfList(code);
    if (REPORT(err))
        return err;
    return Finish(code, true, noUndo,
                  new TPrefsAction(code, TPrefsAction::kAppList, CFTypeRef(old.get()),
                                   CFTypeRef(list), true));
}

OSStatus SetIconPref(OSType code, Handle family, Boolean noUndo) {
    if (OSStatus err = RecordApplicationIconProperty(code, family)) {
        REPORT(err);
        return err;
    }
    if (!Among(code, {FourCC("pETI"), FourCC("pFTI"), FourCC("pEJI")})) {
        REPORT(errAENoSuchObject);
        return errAENoSuchObject;
    }
    // Both icons are turned into CFData so that their bytes can be compared and kept for undo. A
    // null family means no icon and stays null; two missing icons are equal, while one missing and
    // one present is a change.
    CFRef<CFDataRef> old(CopyIconPrefField(code));
    CFRef<CFDataRef> now(family ? CopyCFDataFromHandle(family) : nullptr);
    const bool equal = (!old && !now) || (old && now && CFEqual(old.get(), now.get()));
    if (equal)
        return Finish(code, false, noUndo, nullptr);
    // The companion is sent the icon only after it has been stored here; if storing fails, the
    // trash keeps showing the old one.
    OSStatus err = SetTrashIconData(code, family);
    if (!err)
        err = SendTrashPreferenceHandle(code, family);
    if (REPORT(err))
        return err;
    return Finish(code, true, noUndo,
                  new TPrefsAction(code, TPrefsAction::kIcon, CFTypeRef(old.get()),
                                   CFTypeRef(now.get()), true));
}

Boolean AcceptsThemeIdentifier(CFStringRef identifier) {
    if (!identifier)
        return false;
    // The identifier for no theme has no bundle behind it, so it must be accepted before the
    // bundle lookup, which would otherwise refuse it.
    if (CFEqual(identifier, CFSTR(kPXThemeNoneIdentifier)))
        return true;
    CFRef<CFBundleRef> bundle(CopyThemeBundleWithIdentifier(identifier));
    // An identifier without a bundle is refused. The second argument tells the check whether the
    // request comes from somewhere other than a script.
    return bundle && IsUsableThemeBundle(bundle.get(), !gHandlingAppleEvent);
}
