/*
 * Opens what a dock slot holds. OpenSlot checks the slot and fills an Opening, ChooseRoad picks
 * one route by the slot's kind, and that route resolves its target, applies the hiding preferences
 * where they concern it, and opens it. Most successful routes end in AfterOpen, which does the
 * dock's own follow-up work. Failures the user has already been told about come back as noErr, so
 * that OpenSlot does not report them again. Modifier keys and gPrefs are read along the way and
 * change both the route and what is hidden.
 */
#include "items/PXOpening.h"
#include "foundation/PXStrings.h"

#include "app/DockApp.h"
#include "app/PXSounds.h"
#include "autodocks/PXAppListMatching.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXProcessTracking.h"
#include "autodocks/PXWindowDock.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXScreens.h"
#include "foundation/PXTrash.h"
#include "foundation/PXURLs.h"
#include "items/PXClippingFiles.h"
#include "items/PXClippingShowing.h"
#include "items/PXSlotClippings.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/events/Keyboard.h"
#include "platform/processes/Applications.h"
#include "scripting/PXAppleScript.h"
#include "settings/PXPrefs.h"

namespace {

// A failed query counts as not an application, which sends the file on to the normal open.
bool IsApplication(const FSRef* file) {
    LSItemInfoRecord info = {};
    return LSCopyItemInfoForRef(file, kLSRequestAllFlags, &info) == noErr &&
           (info.flags & kLSItemInfoIsApplication);
}

// Launch Services brings a running application forward instead of starting
// it again; the desktop's launcher starts a new instance, so this is done
// here. False when it does not run or cannot come forward.
bool BringRunningApplicationForward(const FSRef* application) {
    ProcessSerialNumber psn;
    // The tests run in this order because psn is filled only by a successful
    // IsFSRefRunningProcess. A background-only process has no window to bring forward, so it is
    // left to the normal open.
    return IsApplication(application) && IsFSRefRunningProcess(application, &psn) &&
           !IsProcessBackgroundOnly(&psn) && SetFrontProcess(&psn) == noErr;
}

// Open modes ('pOPM').
constexpr OSType kOpenDefault = FourCC("DEFB");
constexpr OSType kOpenForEditing = FourCC("OPNE");
constexpr OSType kPerformAction = FourCC("PERA");

// 'pUSN' UseSounds.
constexpr UInt8 kCustomSounds = 1, kAppearanceSounds = 2;
constexpr ThemeSoundKind kSwitchSound = FourCC("flap");

// String list 131 of the alerts here.
enum : SInt16 {
    kBackgroundOnlyMessage = 19,
    kBackgroundOnlyExplanation = 20,
    kCannotActivateMessage = 23,
    kInTrashMessage = 46,
    kInTrashExplanation = 53,
};

// One request on its way through the routes. type and creator are filled by OpenSlot and read
// again by NoteDrift after a refresh, which is why the file route takes the Opening without const.
struct Opening {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    Boolean print;
    OSType type = 0, creator = 0;
};

const SlotRecord* SlotOf(const Opening& o) {
    return GetSlotRecord(o.dock, o.position, o.layer);
}

// The mode starts as the default and the call's result is ignored, so a slot without a mode of its
// own is not an error.
OSType OpenModeOf(const Opening& o) {
    OSType mode = kOpenDefault;
    GetSlotOpenMode(o.dock, o.position, o.layer, &mode);
    return mode;
}

// Caps lock suspends the hiding of other applications in each of the three hide helpers below.
bool CapsLockDown() {
    return GetCurrentKeyModifiers() & alphaLock;
}

// The kCurrentProcess constant already stands for this process, so the value is usable even if the
// call fails.
ProcessSerialNumber OwnProcess() {
    ProcessSerialNumber own = {0, kCurrentProcess};
    GetCurrentProcess(&own);
    return own;
}

// Hides the other applications when the preferences ask it for every opening.
void ApplyHideRule() {
    if (gPrefs.HideApplicationsOnSwitch && gPrefs.OnlyHideWhenSwitchingUsingPelorix &&
        !CapsLockDown()) {
        ProcessSerialNumber own = OwnProcess();
        ShowHideOtherProcesses(&own, false);
    }
}

// Each step runs only if the one before succeeded, and the first error becomes the result of the
// whole opening, even though the item itself is already open.
OSStatus AfterOpen(const Opening& o) {
    OSStatus err = MinimiseDocksInBackground();
    if (err == noErr)
        err = NoteSlotOpened(o.dock, o.position, o.layer);
    if (err == noErr)
        err = ApplyItemOpenAction(o.dock);
    return err;
}

// The slot's open-with application, when it names one that exists.
bool OpenWithApplication(const Opening& o, FSRef* application) {
    return GetSlotOpenWithApplication(o.dock, o.position, o.layer, application) == noErr;
}

bool IsFinderFolderOrDisk(OSType type, OSType creator) {
    return creator == FourCC("MACS") && (type == FourCC("fold") || type == FourCC("disk"));
}

// ---- Window items ----

OSStatus OpenWindowItem(const Opening& o) {
    AXUIElementRef element = nullptr;
    UInt32 high = 0, low = 0;
    if (GetSlotUIElement(o.dock, o.position, o.layer, &element) != noErr || !element ||
        !IsUIElementValid(element)) {
        RequestProcessCheck(true); // the window is gone: the idle task drops its item
        return noErr;
    }
    GetSlotProcessSerialNumber(o.dock, o.position, o.layer, &high, &low);
    ProcessSerialNumber psn = {high, low};
    // A window that cannot be raised is passed over quietly: noErr, but none of the after-open
    // steps.
    if (RaiseUIElementWindow(element, &psn) != noErr)
        return noErr;
    return AfterOpen(o);
}

// ---- Clipping items ----

// A clipping without contents has nothing to copy or paste.
bool HasContents(const Opening& o) {
    CFArrayRef flavors = nullptr;
    GetSlotClipping(o.dock, o.position, o.layer, &flavors);
    return flavors && CFArrayGetCount(flavors) > 0;
}

OSStatus CopyClipping(const Opening& o) {
    // An empty clipping yields noErr, so OpenClippingItem still goes on to AfterOpen.
    return HasContents(o) ? CopyClippingToClipboard(o.dock, o.position, o.layer) : noErr;
}

OSStatus PasteClipping(const Opening& o) {
    return HasContents(o) ? PasteClippingIntoFrontApp(o.dock, o.position, o.layer) : noErr;
}

OSStatus OpenClippingItem(const Opening& o) {
    const OSType mode = OpenModeOf(o);
    const bool perform = mode == kPerformAction, edit = mode == kOpenForEditing;
    OSStatus err;
    // kPerformAction pastes whatever the preference or the option key says, and kOpenForEditing
    // shows the window in either branch. In the other modes the option key swaps the action: with
    // the paste preference on, a plain open pastes and option shows the window; with it off, a
    // plain open shows the window and option copies.
    if (gPrefs.PasteClippingsWhenOpening || perform)
        err = edit || (gOptionKeyDown && !perform) ? ShowClippingWindow(o.dock, o.position, o.layer)
                                                   : PasteClipping(o);
    else if (!edit && gOptionKeyDown)
        err = CopyClipping(o);
    else
        err = ShowClippingWindow(o.dock, o.position, o.layer);
    return err != noErr ? err : AfterOpen(o);
}

// ---- Process items ----

bool IsBackgroundOnlyItem(const Opening& o) {
    // True sends the item past the process route in ChooseRoad, to be opened as a disk item or a
    // file instead. Items in gProcessDock are exempt and stay on the process route, where
    // ActivateProcess explains that the process only runs in the background.
    UInt32 high = 0, low = 0;
    if (o.dock == gProcessDock || !IsProcessSlot(o.dock, o.position, o.layer) ||
        GetSlotProcessSerialNumber(o.dock, o.position, o.layer, &high, &low) != noErr)
        return false;
    ProcessSerialNumber psn = {high, low};
    ProcessInfoRec info{};
    // GetProcessInfo requires the record's length to be set before the call.
    info.processInfoLength = sizeof info;
    // This program itself can count as background-only while its Dock icon is hidden, yet it can
    // still be activated, so it is not treated as such.
    return GetProcessInfo(&psn, &info) == noErr && (info.processMode & modeOnlyBackground) &&
           !(IsCurrentProcess(&psn) && gPrefs.DockIconHidden);
}

// Returns noErr so that callers can end with it: the user has been told, and the opening must not
// be reported as failed a second time.
OSStatus ShowProcessAlert(AlertType kind, SInt16 message, SInt16 explanation, CFStringRef name) {
    ShowStandardAlert(kind, message, explanation, kOKButton, 0, 0, false, name, true);
    return noErr;
}

// Covers the option-click, and only while HideApplicationsOnSwitch is off. HideOthersAfterSwitch
// needs that preference on, so one switch never hides through both.
void HideOthersOnSwitch(const ProcessSerialNumber* psn) {
    if (!gPrefs.HideApplicationsOnSwitch && gOptionKeyDown &&
        gPrefs.OptionClickHidesAllApplications && !CapsLockDown())
        ShowHideOtherProcesses(psn, false);
}

void HideOthersAfterSwitch(const ProcessSerialNumber* psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (gPrefs.HideApplicationsOnSwitch && gPrefs.OnlyHideWhenSwitchingUsingPelorix &&
        !CapsLockDown() && GetProcessInfo(psn, &info) == noErr &&
        !IsInDontHideOthersList(psn, &info))
        ShowHideOtherProcesses(psn, false);
}

// Brings a process to the front. Both refusals come before the sound and the hiding, so a process
// that is gone or only runs in the background changes nothing on screen but the alert.
OSStatus ActivateProcess(const Opening& o, const ProcessSerialNumber* psn, CFStringRef name) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    if (GetProcessInfo(psn, &info) != noErr)
        return ShowProcessAlert(kAlertStopAlert, kCannotActivateMessage, 0, name);
    if ((info.processMode & modeOnlyBackground) && !IsCurrentProcess(psn))
        return ShowProcessAlert(kAlertNoteAlert, kBackgroundOnlyMessage, kBackgroundOnlyExplanation,
                                name);
    if (gPrefs.UseSounds == kAppearanceSounds)
        PlayThemeSound(kSwitchSound);
    // Runs before the switch, so the others are hidden even if SetFrontProcess then fails.
    HideOthersOnSwitch(psn);
    if (SetFrontProcess(psn) != noErr)
        return ShowProcessAlert(kAlertStopAlert, kCannotActivateMessage, 0, name);
    if (gPrefs.ProcessDockSendsReopenAppleEvent)
        SendReopenApplicationEvent(psn); // programs that take no events are forward already
    HideOthersAfterSwitch(psn);
    OSStatus err = AfterOpen(o);
    // Done whether or not AfterOpen succeeded, since the process has come forward by now; err is
    // returned afterwards.
    if (gPrefs.ProcessDockVisible)
        gLastProcessPoll = 0;
    return err;
}

OSStatus OpenProcessItem(const Opening& o) {
    UInt32 high = 0, low = 0;
    OSStatus err = GetSlotProcessSerialNumber(o.dock, o.position, o.layer, &high, &low);
    if (err != noErr)
        return err;
    ProcessSerialNumber psn = {high, low};
    CFStringRef rawName = nullptr;
    // The name serves only the alerts in ActivateProcess. It stays null if the copy fails, and the
    // CFRef releases it otherwise.
    CopyProcessDisplayName(&psn, &rawName);
    CFRef<CFStringRef> name(rawName);
    return ActivateProcess(o, &psn, name);
}

// ---- Trash, URL and disk items ----

OSStatus OpenTrashItem(const Opening& o) {
    // Opening, activating and the after-open steps form a chain, so when no file manager runs,
    // AfterOpen is skipped although the result is noErr.
    ApplyHideRule();
    OSStatus err = OpenTrashInFileManager();
    if (err == noErr)
        err = ActivateFileManager();
    if (err == noErr)
        err = AfterOpen(o);
    return err == procNotFound ? OSStatus(noErr) : err; // no file manager: nothing to tell
}

OSStatus OpenURLItem(const Opening& o) {
    CFStringRef rawURL = nullptr;
    OSStatus err = CopySlotURLString(o.dock, o.position, o.layer, &rawURL);
    CFRef<CFStringRef> url(rawURL);
    // A slot that gives no address without an error ends here with noErr and nothing opened.
    if (err != noErr || !url)
        return err;
    FSRef application;
    bool opened = false;
    ApplyHideRule();
    if (OpenWithApplication(o, &application)) {
        err = OpenURLStringWithApplication(url, &application);
        opened = err == noErr;
    } else {
        // OpenURLString can succeed without opening anything, which it tells through opened;
        // AfterOpen then must not run. With a chosen application, success alone counts as opened.
        err = OpenURLString(url, &opened);
    }
    if (err != noErr)
        return err;
    return opened ? AfterOpen(o) : noErr;
}

// The file manager forward after it opened an item; where none runs, the
// folder opened in the default application for folders, which came forward
// by itself.
OSStatus BringFileManagerForward() {
    OSStatus err = ActivateFileManager();
    return err == procNotFound ? OSStatus(noErr) : err;
}

OSStatus ExplainOpenFailure(const FSRef* file, OSStatus err) {
    if (err == noErr)
        return noErr;
    // A script's request is answered with the failure: an alert would hold
    // the answer back until someone closed it, and the script gives up
    // waiting long before.
    if (gHandlingAppleEvent)
        return err;
    ReportOpenFailure(file, nullptr, err);
    return noErr; // explained to the user
}

OSStatus OpenDiskItem(const Opening& o) {
    FSRef file;
    Boolean changed = false;
    // Unlike OpenFileItem, a disk that cannot be resolved passes its error on to OpenSlot, which
    // reports it.
    OSStatus err = ResolveSlotToFile(o.dock, o.position, o.layer, &file, &changed, true);
    if (err != noErr)
        return err;
    FSRef application;
    const bool with = OpenWithApplication(o, &application);
    ApplyHideRule();
    err = with ? OpenFileWithApplication(&file, &application) : OpenFileRef(&file, o.print, false);
    // Only without an open-with application does the file manager do the opening. It is then
    // brought forward for 'cdev' items, folders and disks, and the three clipping types of creator
    // 'drag'.
    const bool fileManager =
        !with &&
        (o.type == FourCC("cdev") || IsFinderFolderOrDisk(o.type, o.creator) ||
         (o.creator == FourCC("drag") &&
          (o.type == FourCC("clpt") || o.type == FourCC("clpp") || o.type == FourCC("clpu"))));
    if (err == noErr && fileManager)
        err = BringFileManagerForward();
    if (err == noErr)
        err = AfterOpen(o);
    return ExplainOpenFailure(&file, err);
}

// ---- File items ----

struct FileFacts {
    // file must be resolved before ReadFileFacts runs; script is set separately by OpenFileItem.
    FSRef file;
    bool stationery = false;
    bool script = false;
};

// The folder with the bundle bit that is no package stands for the first
// alias inside it; the stationery mark is read from what stands for it.
void ReadFileFacts(FileFacts* facts) {
    Boolean folder = false, bundleBit = false, package = false;
    // Starts as the file itself, so the label is read from there unless the file is a bundle-bit
    // folder that is no package.
    FSRef target = facts->file;
    if (FSIsBundle(&facts->file, nullptr, &folder, &bundleBit, &package, nullptr) == noErr &&
        folder && bundleBit && !package)
        ResolveFirstAliasInFolder(&facts->file, &target);
    UInt8 label = 0;
    Boolean stationery = false;
    GetFileLabel(&target, &label, &stationery);
    facts->stationery = stationery;
}

// After a successful open: the launch feedback, or the file manager forward
// when it opened the item; then the after-open steps.
OSStatus FinishFileOpen(const Opening& o, bool withApplication) {
    const bool fileManagerOpened =
        !withApplication && (IsClippingFile(o.type, o.creator) || o.type == FourCC("cdev") ||
                             IsFinderFolderOrDisk(o.type, o.creator));
    // With the file manager in front no launch animation plays. Otherwise it plays unless
    // DontUseAnimations is set, and an error from it keeps AfterOpen from running.
    OSStatus err = fileManagerOpened ? BringFileManagerForward()
                   : gPrefs.DontUseAnimations
                       ? noErr
                       : PlayLaunchAnimationForSlot(o.dock, o.position, o.layer);
    return err == noErr ? AfterOpen(o) : err;
}

// Acts only when the opened file is itself a running application. The result is ignored, because
// the open has already succeeded.
void BringItsApplicationForward(const FSRef* file) {
    ProcessSerialNumber psn;
    if (!gPrefs.BringAllWindowsToTheFrontWhenSwitching && IsFSRefRunningProcess(file, &psn) &&
        !IsProcessBackgroundOnly(&psn))
        SetFrontProcess(&psn);
}

// A script that is not run is opened like a document: with its handler,
// never as a program.
OSStatus OpenDocumentOrApplication(Opening& o, const FSRef* file, bool script) {
    // Folders and disks may be opened from the Trash; other items are refused with an alert before
    // anything is hidden or launched.
    if (FSIsInTrash(file) && !IsFinderFolderOrDisk(o.type, o.creator))
        return RefuseItemInTrash(file);
    // force makes OpenFileRef go through the file manager, which keeps a script from being started
    // as a program. It has no effect when the slot names its own application.
    const bool force = script || MustOpenThroughFinder(o.type, o.creator);
    FSRef application;
    const bool with = OpenWithApplication(o, &application);
    ApplyHideRule();
    OSStatus err =
        with ? OpenFileWithApplication(file, &application) : OpenFileRef(file, o.print, force);
    if (err == noErr)
        err = FinishFileOpen(o, with);
    if (err == noErr)
        BringItsApplicationForward(file);
    return ExplainOpenFailure(file, err);
}

// The refresh may change what the slot records, so type and creator are read again; the decisions
// that follow in OpenFileItem depend on the new values.
void NoteDrift(Opening& o, Boolean changed, const FileFacts& facts) {
    RefreshSlotIfDrifted(o.dock, o.position, o.layer, &facts.file, changed, facts.stationery);
    GetSlotTypeCreator(o.dock, o.position, o.layer, &o.creator, &o.type);
}

// A script runs when its open mode asks for that, or by default while
// ExecuteAppleScripts differs from the option key.
bool RunsAsScript(const Opening& o) {
    const OSType mode = OpenModeOf(o);
    // With ExecuteAppleScripts on, a plain open runs the script and option opens it as a document;
    // with it off, the two are reversed. The bool casts matter because two true Booleans may hold
    // different nonzero values.
    return mode == kPerformAction ||
           (mode == kOpenDefault && bool(gPrefs.ExecuteAppleScripts) != bool(gOptionKeyDown));
}

// Does the same follow-up as AfterOpen except MinimiseDocksInBackground, so running a script
// leaves the docks as they are.
OSStatus RunScriptItem(const Opening& o, const FSRef* file) {
    if (gPrefs.UseSounds == kAppearanceSounds)
        PlayThemeSound(kSwitchSound);
    // The program comes forward and its pending windows are drawn before the script starts, as
    // they may not be redrawn while it runs.
    if (!gPrefs.AllowScriptsToRunInBackground) {
        ComeToFrontForAlert();
        UpdatePendingWindows();
    }
    OSStatus err = RunScriptFile(file);
    if (err == kScriptFailureExplained)
        return noErr; // the script-error alert has spoken
    if (err == noErr)
        err = NoteSlotOpened(o.dock, o.position, o.layer);
    if (err == noErr)
        err = ApplyItemOpenAction(o.dock);
    return err;
}

OSStatus OpenFileItem(Opening& o) {
    FileFacts facts;
    Boolean changed = false;
    if (ResolveSlotToFile(o.dock, o.position, o.layer, &facts.file, &changed, true) != noErr)
        return noErr; // the locate dialog has spoken
    // The facts are read before NoteDrift, which passes the stationery mark on to the refresh; the
    // type test below must come after it.
    ReadFileFacts(&facts);
    facts.script = IsScriptFile(&facts.file);
    NoteDrift(o, changed, facts);
    // This type is launched directly, without the Trash test, the open-with application or the
    // hide rule that other files go through.
    if (o.type == FourCC("FNDR")) {
        OSStatus err = LaunchApplicationFSRef(&facts.file);
        return err == noErr ? AfterOpen(o) : ExplainOpenFailure(&facts.file, err);
    }
    // A script without a runner here is opened like a document.
    if (facts.script && RunsAsScript(o) && CanRunScriptFile(&facts.file))
        return RunScriptItem(o, &facts.file);
    return OpenDocumentOrApplication(o, &facts.file, facts.script);
}

// The order decides when a slot carries more than one mark: a process item is tried before the
// disk and file routes, and whatever has no mark is opened as a file. slot is used without a test
// because OpenSlot has already refused a missing one.
OSStatus ChooseRoad(Opening& o) {
    const SlotRecord* slot = SlotOf(o);
    if (slot->windowItem)
        return OpenWindowItem(o);
    if (slot->clippingItem)
        return OpenClippingItem(o);
    if (slot->processItem && !IsBackgroundOnlyItem(o))
        return OpenProcessItem(o);
    if (slot->diskItem)
        return OpenDiskItem(o);
    if (slot->trashItem)
        return OpenTrashItem(o);
    if (slot->urlItem)
        return OpenURLItem(o);
    return OpenFileItem(o);
}

} // namespace

// Opens a file with no chosen application. Forced items and clipping or location files go to the
// file manager before the running-application test, so they never reach Launch Services here.
OSStatus OpenFileRef(const FSRef* file, Boolean print, Boolean force) {
    if (!file)
        return paramErr;
    if (print)
        return unimpErr; // no desktop takes print requests for files
    if (force || IsClippingOrLocationFile(file))
        return OpenThroughFileManager(file);
    // An application that could not be brought forward is not an error; it falls through to a
    // normal open.
    if (BringRunningApplicationForward(file))
        return noErr;
    return LSOpenFSRef(file, nullptr);
}

// The refusal counts as handled, so the result is noErr and callers can return it directly.
OSStatus RefuseItemInTrash(const FSRef* file) {
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(file, true));
    ShowStandardAlert(kAlertStopAlert, kInTrashMessage, kInTrashExplanation, kOKButton, 0, 0, false,
                      name, true);
    return noErr;
}

// Plays the custom or the theme sound according to UseSounds, and is silent for other values.
void PlayOpenSound() {
    if (gPrefs.UseSounds == kCustomSounds)
        PlaySoundForEvent(FourCC("pSOP"));
    else if (gPrefs.UseSounds == kAppearanceSounds)
        PlayThemeSound(kSwitchSound);
}

OSStatus OpenSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean print) {
    if (!dock || !*dock)
        return paramErr;
    // The custom sound plays before the slot is examined, so an empty slot sounds too. The theme
    // sound is left to ActivateProcess and RunScriptItem, which play it just before they act.
    if (gPrefs.UseSounds == kCustomSounds)
        PlaySoundForEvent(FourCC("pSOP"));
    Opening o{dock, position, layer, print};
    // The SlotOf test must come first, as ChooseRoad relies on the record being there. An empty
    // slot is refused with paramErr, and this return skips ReportError.
    if (!SlotOf(o) || GetSlotTypeCreator(dock, position, layer, &o.creator, &o.type) != noErr ||
        o.creator == kEmptySlotCode)
        return paramErr;
    OSStatus err = ChooseRoad(o);
    ReportError(err, __FILE__, __LINE__);
    return err;
}
