#include "app/PXInit.h"

#include "app/DockApp.h"
#include "app/PXAutoSave.h"
#include "app/PXHotKeys.h"
#include "app/PXHotSpots.h"
#include "app/PXMenuBar.h"
#include "app/PXMenuFolders.h"
#include "app/PXProgramIcons.h"
#include "app/PXSounds.h"
#include "app/PXStatusItem.h"
#include "app/PXSystemDockImport.h"
#include "app/PXVersionCheck.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXProcessTracking.h"
#include "autodocks/PXRunningMarks.h"
#include "autodocks/PXVolumeDock.h"
#include "autodocks/PXWindowDock.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockThemes.h"
#include "dockwindow/PXShowForApplication.h"
#include "dockwindow/PXUnifiedTitleBarFrame.h"
#include "foundation/PXBundles.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXFolders.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXKeyNames.h"
#include "foundation/PXLateBoundSymbols.h"
#include "foundation/PXLoginItems.h"
#include "foundation/PXPixels.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "items/PXDraggedSlots.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/Preferences.h"
#include "platform/desktop/Desktop.h"
#include "platform/events/Events.h"
#include "platform/files/FileBytes.h"
#include "platform/files/Files.h"
#include "platform/processes/Processes.h"
#include "platform/resources/ResourceManager.h"
#include "platform/resources/StringLists.h"
#include "platform/ui/Windows.h"
#include "scripting/PXCompanions.h"
#include "scripting/PXScriptingTables.h"
#include "settings/PXDockFont.h"
#include "settings/PXDockIcon.h"
#include "settings/PXGlobalTheme.h"
#include "settings/PXLegacyPreferences.h"
#include "settings/PXPrefs.h"
#include "settings/PXPrefsLoad.h"
#include "settings/PXRecentItems.h"
#include "settings/PXStowlineImport.h"
#include "settingsui/PXSettingsWindows.h"
#include "theme/PXThemeImageCache.h"
#include "theme/PXThemes.h"
#include "theme/primitives/PXGradients.h"
#include "windows/PXNameWindow.h"

#include <cstdio>
#include <ctime>
#include <utility>
#include <vector>

#define REPORT(err) ReportError((err), "PXInit", __LINE__)
// Passes a step's status to the reporter and ends the routine on a failure.
#define STEP(expr)                                                                                 \
    do {                                                                                           \
        OSStatus stepErr_ = (expr);                                                                \
        if (REPORT(stepErr_))                                                                      \
            return stepErr_;                                                                       \
    } while (0)

Boolean gProgramInitialising = false;
Boolean gQuitRequested = false;
Boolean gRestartRequested = false;
Boolean gFrontIsFileManager = false;
ProcessSerialNumber gOwnProcess = {0, 0};
ProcessSerialNumber gFrontProcess = {0, 0};
FSRef gApplicationBundleRef = {};
Boolean gContextualMenusAvailable = false;
Boolean gJapaneseTextEncoding = false;
Boolean gAccessibilityForMenus = false;
Boolean gAccessibilityForWindowDock = false;
Boolean gVersionCheckAvailable = false;
Boolean gVersionCheckScheduled = false;
UInt32 gNextVersionCheckTick = 0;
Boolean gShowPreferencesRequested = false;
AEDesc gNullDescriptor = {typeNull, nullptr};
AEDesc gSelfAddressDescriptor = {typeNull, nullptr};
FSRef gSystemDiskRoot = {};
FSRef gHomeFolder = {};
SInt16 gLayerTabHeightLarge = 0;
SInt16 gLayerTabHeightSmall = 0;
CFStringRef gTextSample = nullptr;
RGBColor gLightGrey, gPaleGrey, gGrey, gMidGrey, gDarkGrey, gNearBlack;
CFStringRef gMenuCommandKeys = nullptr;
WindowGroupRef gWindowGroups[kPXWindowGroupCount] = {};

namespace {

constexpr int kScratchRegionCount = 21;
RgnHandle gScratchRegions[kScratchRegionCount] = {};
SInt16 gProgramResourceFile = 0;

UInt32 SecondsSince1904() {
    UInt32 seconds = 0;
    GetDateTime(&seconds);
    return seconds;
}

void ReadOwnAndFrontProcess() {
    GetCurrentProcess(&gOwnProcess);
    if (GetFrontProcess(&gFrontProcess) != noErr)
        gFrontProcess = ProcessSerialNumber{0, kNoProcess};
    Boolean same = false;
    SameProcess(&gOwnProcess, &gFrontProcess, &same);
    gInBackground = !same;
    gFrontIsFileManager = IsFileManagerProcess(&gFrontProcess);
}

void FindApplicationBundle() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    const CFRef<CFURLRef> url(bundle ? CFBundleCopyBundleURL(bundle) : nullptr);
    UInt8 path[4096];
    if (url && CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
        FSPathMakeRef(path, &gApplicationBundleRef, nullptr);
    // The login items and the bundles know this copy by the same ref.
    gApplicationFSRef = gApplicationBundleRef;
}

OSStatus MakeDescriptors() {
    AEDisposeDesc(&gNullDescriptor);
    AEDisposeDesc(&gSelfAddressDescriptor);
    OSStatus err = AECreateDesc(typeNull, nullptr, 0, &gNullDescriptor);
    gLayerTabHeightLarge = 26;
    gLayerTabHeightSmall = 22;
    ProcessSerialNumber self = {0, kCurrentProcess};
    if (err == noErr)
        err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &gSelfAddressDescriptor);
    return err;
}

void FindSystemFolders() {
    if (FSFindFolder(kOnSystemDisk, kVolumeRootFolderType, false, &gSystemDiskRoot) != noErr)
        gSystemDiskRoot = FSRef{};
    if (FSFindFolder(kUserDomain, kCurrentUserFolderType, false, &gHomeFolder) != noErr)
        gHomeFolder = FSRef{};
}

OSStatus AllocateScratchRegions() {
    for (RgnHandle& region : gScratchRegions) {
        if (!region)
            region = NewRgn();
        if (!region)
            return memFullErr;
    }
    return noErr;
}

void SetSharedColours() {
    gLightGrey = RGBColor{0xF767, 0xF767, 0xF767};
    gPaleGrey = RGBColor{0xDDFF, 0xDDFF, 0xDDFF};
    gGrey = RGBColor{0xABFF, 0xABFF, 0xABFF};
    gMidGrey = RGBColor{0x7FFF, 0x7FFF, 0x7FFF};
    gDarkGrey = RGBColor{0x7400, 0x7400, 0x7400};
    gNearBlack = RGBColor{1, 1, 1};
}

OSStatus CreateWindowGroups() {
    for (int i = 0; i < kPXWindowGroupCount; ++i) {
        if (gWindowGroups[i])
            continue;
        OSStatus err = CreateWindowGroup(0, &gWindowGroups[i]);
        if (err == noErr)
            err = SetWindowGroupLevel(gWindowGroups[i], PXWindowGroupLevel(i + 1));
        if (err != noErr)
            return err;
    }
    return noErr;
}

void ReadModifierKeysAtLaunch() {
    GetModifierKeys(&gOptionKeyDown, &gCommandKeyDown, &gControlKeyDown, &gShiftKeyDown);
}

} // namespace

CGWindowLevel PXWindowGroupLevel(int group) {
    switch (group) {
    case 1:
        return CGWindowLevelForKey(kCGDesktopIconWindowLevelKey) + 7;
    case 2:
        return CGWindowLevelForKey(kCGNormalWindowLevelKey) + 1;
    case 3:
        return CGWindowLevelForKey(kCGDraggingWindowLevelKey) + 1;
    case 4:
        return CGWindowLevelForKey(kCGPopUpMenuWindowLevelKey);
    case 5:
        return CGWindowLevelForKey(kCGMainMenuWindowLevelKey) - 40;
    default:
        return kCGNormalWindowLevel;
    }
}

// ---- InitializeProgram --------------------------------------------------------------

namespace {

// Steps 1 to 12: process-wide state.
void InitializeProcessState() {
    gProgramResourceFile = CurResFile();
    gJapaneseTextEncoding = GetAppTextEncoding() == 1;
    InitThemeImageCache();
    InitGradientCache();
    ResetSoundTable();
    SetRandomSeed(SecondsSince1904());
    ReadOwnAndFrontProcess();
    NoteApplicationActivated(&gFrontProcess);
    FindApplicationBundle();
    gContextualMenusAvailable = true;
    ProbeAccessibility();
    PXDesktopFollowScreenSaver();
    if (!gTextSample)
        gTextSample = CFSTR("!?");
    // The transfer library is linked in: checks are always possible.
    gVersionCheckAvailable = true;
    ReadModifierKeysAtLaunch();
}

} // namespace

OSStatus InitializeProgram() {
    gProgramInitialising = true;
    gStartupFinished = false;
    Boolean firstRun = false, questionHandled = false;
    InitializeProcessState();
    STEP(MakeDescriptors());
    FindSystemFolders();
    SetWatchCursor();
    STEP(AllocateScratchRegions());
    SetSharedColours();
    ClearApplicationNameCache();
    if (!gMenuCommandKeys)
        gMenuCommandKeys = PXCopyIndString(128, 28);
    STEP(BuildDesktopRegion());
    STEP(AEObjectInit());
    STEP(InstallAppleEventHandlers());
    PXUpdateInstanceLock(PXAEListeningPath(), false);
    STEP(LoadProgramIcons());
    STEP(RegisterMetalWindowClass());
    STEP(RegisterUnifiedWindowClass());
    STEP(CreateWindowGroups());
    STEP(CleanDragTemporaryFolder());
    STEP(EnsureProgramFolders());
    RemoveStaleSaveTemporaries();
    STEP(CreateUserThemesFolder());
    STEP(LoadPreferencesAndDocks(false, nullptr, &firstRun, &questionHandled));
    if (!gQuitRequested) {
        if (!questionHandled && gPrefs.FinderToFront)
            ActivateFileManager();
        if (gPrefs.UseSounds == 1)
            PlaySoundForEvent(FourCC("pSST"));
    }
    gProgramInitialising = false;
    AdjustCursorNow();
    return noErr;
}

// ---- LoadPreferencesAndDocks ----------------------------------------------------------

namespace {

// The lock says "ready" once loading has finished and every companion
// launched on the way has answered, so that whoever waits for the program
// (another copy, a script) finds its companions set up.
int gStartupLaunchesWaiting = 0;
bool gLoadingFinished = false;

void SayReadyWhenSettled() {
    if (gLoadingFinished && gStartupLaunchesWaiting == 0)
        PXUpdateInstanceLock(nullptr, true);
}

// A companion launch of the start-up: then runs when it is answered.
CompanionReadyProc StartupLaunch(CompanionReadyProc then) {
    ++gStartupLaunchesWaiting;
    return [then = std::move(then)](OSStatus err) {
        then(err);
        --gStartupLaunchesWaiting;
        SayReadyWhenSettled();
    };
}

struct LoadState {
    UInt32 startTick = 0;
    UInt32 startSeconds = 0;
    bool legacyImport = false;
    CFRef<CFArrayRef> legacyDocks;
    bool helperLaunched = false;
    bool stowlineFound = false;
    FSRef stowlineFile = {};
    bool stowlineImported = false;
    bool forcedRefresh = false;
};

OSStatus ImportLegacyFile(const FSRef* file, LoadState* state) {
    CFRef<CFDictionaryRef> prefs;
    CFArrayRef docks = nullptr;
    OSStatus err = ImportLegacyPreferences(file, prefs.adopt(), &docks);
    if (prefs)
        ApplyPreferencesDictionary(prefs);
    state->legacyDocks.reset(docks);
    state->legacyImport = true;
    return err;
}

// Step 3: the stored preferences, or an older file once.
OSStatus LoadPreferenceSource(Boolean importGivenFile, const FSRef* file, LoadState* state) {
    if (importGivenFile)
        return ImportLegacyFile(file, state);
    OSStatus err = LoadPreferences();
    FSRef legacy;
    if (err == noErr && !gPrefs.TriedToImportOldPrefs && FindLegacyPreferencesFile(&legacy))
        err = ImportLegacyFile(&legacy, state);
    return err;
}

// Steps 4 and 5: the helper's splash and classroom monitoring. The helper
// starts beside the loading: what it is sent follows once it takes events.
void StartHelperFeatures(LoadState* state) {
    if (gPrefs.ShowSplashScreen && gPrefs.TriedToImportOldPrefs) {
        state->helperLaunched = true;
        LaunchHelperApp(StartupLaunch([](OSStatus err) {
            if (err == noErr)
                REPORT(SendHelperStartSplash());
            else
                gPrefs.ShowSplashScreen = false;
        }));
    }
    if (gPrefs.ClassroomLockInForce) {
        state->helperLaunched = true;
        LaunchHelperApp(StartupLaunch([](OSStatus err) {
            if (err == noErr)
                REPORT(SendHelperStartMonitoring());
        }));
    }
}

// Step 8: settings that follow the system's version.
void AdjustForSystemVersion() {
    if (gSystemVersion > 0x104F && gPrefs.TabStyle == 0)
        gPrefs.TabStyle = 1;
    if (gSystemVersion >= 0x1050 && gSystemVersion <= 0x105F)
        gPrefs.DesktopTrashIgnoreExpose = false;
}

OSStatus CountTrash() {
    if (!gPrefs.ShowNumberOfItemsInDesktopTrash) {
        gTrashItemCount = 0;
        return noErr;
    }
    gTrashItemCount = CountFilesInTrash();
    gTrashHasFiles = gTrashItemCount != 0;
    return noErr;
}

// A companion launched once the docks are shown and the loop has settled:
// starting another program costs the machine time the first showing of the
// docks would wait for. The lock counts it as waiting from now on.
void LaunchOnceSettled(void (*launch)(CompanionReadyProc), CompanionReadyProc then) {
    PXCallWhenLoopSettles(
        [launch, ready = StartupLaunch(std::move(then))]() mutable { launch(std::move(ready)); });
}

// The desktop trash gets its settings once it takes events; one that never
// does is turned off.
void StartDesktopTrash() {
    if (!gPrefs.ShowTrashOnDesktop)
        return;
    LaunchOnceSettled(LaunchTrashApp, DesktopTrashLaunched);
}

OSStatus SetUpMenus() {
    if (!CommandKeysDisabled()) {
        STEP(SetCommandKeyQuit(!gPrefs.DisableCommandQ));
        STEP(SetCommandKeyNew(!gPrefs.DisableCommandN));
        STEP(SetCommandKeysHide(!gPrefs.DisableCommandH));
    } else {
        STEP(RemoveAllCommandKeys());
    }
    if (gPrefs.ClassroomLockInForce)
        STEP(RestrictMenusForClassroom());
    return noErr;
}

// Step 19 with an older file's docks: each becomes a new dock file.
OSStatus OpenLegacyDocks(CFArrayRef docks) {
    DelayBusyCursor();
    CFIndex count = CFArrayGetCount(docks);
    for (CFIndex i = 0; i < count; ++i) {
        CFTypeRef value = CFArrayGetValueAtIndex(docks, i);
        if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID())
            continue;
        DockHandle dock = nullptr;
        STEP(NewDockFromPropertyList(CFDictionaryRef(value), &dock, false, true, 0, true));
        STEP(SetDockDirty(dock, true));
        Boolean saved = false;
        STEP(SaveDock(dock, &saved));
        STEP(UpdateNeedMouseTracking());
        STEP(UpdateAnyOffscreenDrawer());
        STEP(RegisterHotKeys());
    }
    if (count > 0)
        gPrefs.HaveImportedAppleDock = true;
    return noErr;
}

// Step 20: the earlier product's preferences, asked about once.
void AskAboutStowline(LoadState* state) {
    if (gPrefs.AskedAboutImportingSLPrefs || !state->stowlineFound)
        return;
    // The message asks the user to quit the earlier product first while it
    // runs, since it may write its preferences again.
    ProcessSerialNumber running;
    SInt16 message = IsStowlineRunning(&running) ? 192 : 188;
    SInt16 answer =
        ShowStandardAlert(kAlertNoteAlert, message, 189, 155, 120, 0, true, nullptr, true);
    if (answer == 1)
        state->stowlineImported = ImportStowlinePreferences(&state->stowlineFile, false) == noErr;
    gPrefs.AskedAboutImportingSLPrefs = true;
}

// Step 22: the automatic docks.
OSStatus OpenAutomaticDocks() {
    if (gPrefs.ProcessDockVisible) {
        STEP(CreateProcessDock());
        STEP(RebuildProcessDock());
        STEP(CheckFrontProcess(nullptr));
    }
    if (gPrefs.VolumeDockVisible) {
        STEP(CreateVolumeDock());
        STEP(SyncVolumeDock());
    }
    if (gPrefs.ShowWindowsInApplicationContextualMenus && !gAccessibilityForMenus)
        gPrefs.ShowWindowsInApplicationContextualMenus = false;
    if (gPrefs.WindowDockVisible) {
        if (!gAccessibilityForWindowDock) {
            gPrefs.WindowDockVisible = false;
        } else {
            STEP(CreateWindowDock());
            STEP(ObserveAllApplications());
            if (gPrefs.KeepCheckingForWindowNameChanges)
                STEP(InstallWindowTitleTimer());
        }
    }
    return noErr;
}

// Step 23: hot keys, the dock list's flags, the docks for the front program.
OSStatus ArrangeDocksForFront() {
    STEP(RegisterHotKeys());
    STEP(UpdateNeedMouseTracking());
    STEP(UpdateAnyOffscreenDrawer());
    STEP(UpdateNeedTrashState());
    STEP(ApplyShowForApplicationToAllDocks(&gFrontProcess, true, true));
    STEP(MarkRunningApplicationsInAllDocks());
    if (gInBackground)
        STEP(MinimiseOtherDocksInBackground(nullptr));
    else
        STEP(MaximiseOtherDocksInForeground(nullptr));
    return noErr;
}

// Step 25: the helper that keeps application icons up to date, told to
// start checking once it takes events (launched once the docks are shown).
void StartIconUpdates(const LoadState& state) {
    if (gPrefs.UpdateApplicationIcons == 0) {
        if (state.helperLaunched && !gPrefs.ClassroomLockInForce)
            QuitHelperApp();
        return;
    }
    LaunchOnceSettled(LaunchHelperApp, [](OSStatus err) {
        if (err != noErr || SendHelperStartChecking() != noErr)
            gPrefs.UpdateApplicationIcons = 0;
    });
}

// Step 26: whether to look for new versions, asked until answered: left
// unanswered (Escape, or the session ending while it waits) it comes again
// at the next start.
void AskAboutVersionChecking(Boolean* questionHandled) {
    if (!gVersionCheckAvailable || gPrefs.AskedAboutVersionChecking)
        return;
    SInt16 answer = ShowQuestionAlert(kAlertNoteAlert, 131, 132, 122, 123, 116);
    if (answer == 0)
        return;
    gPrefs.AutomaticallyCheckForNewVersions = answer == 1;
    if (answer == 3) {
        StoreLongPrefField(FourCC("pPAN"), 10);
        gShowPreferencesRequested = true;
        if (questionHandled)
            *questionHandled = true;
    }
    gPrefs.AskedAboutVersionChecking = true;
}

// Step 28: when the first version check is due.
void ScheduleVersionCheck(const LoadState& state) {
    if (!gVersionCheckAvailable || !gPrefs.AutomaticallyCheckForNewVersions ||
        gPrefs.ClassroomLockInForce) {
        ScheduleVersionCheckAt(false, 0);
        return;
    }
    UInt32 last = gPrefs.LastCheckedForNewVersionTime;
    if (state.startSeconds - last > 604800)
        ScheduleVersionCheckAt(true, state.startTick + (IsUpdateHostReachable() ? 18000 : 216000));
    else
        ScheduleVersionCheckAt(true, state.startTick + (last - state.startSeconds) * 60 + 36288000);
}

OSStatus LoadDocks(LoadState* state) {
    if (!state->legacyImport)
        STEP(ReopenDocks());
    else if (state->legacyDocks)
        STEP(OpenLegacyDocks(state->legacyDocks));
    AskAboutStowline(state);
    if (state->forcedRefresh)
        gPrefs.UpdateDockItemInformationFromDisk = false;
    if (!gPrefs.HaveImportedAppleDock) {
        if (state->stowlineImported) {
            gPrefs.ProcessDockVisible = false;
            gPrefs.VolumeDockVisible = false;
            gPrefs.WindowDockVisible = false;
        }
        gPrefs.HaveEverDisplayedProcessDock = 0;
        gPrefs.HaveEverDisplayedDiskDock = 0;
        gPrefs.HaveEverDisplayedWindowDock = 0;
        gPrefs.HaveEverDisplayedDesktopTrash = 0;
    }
    STEP(OpenAutomaticDocks());
    STEP(ArrangeDocksForFront());
    if (gPrefs.OpenAtStartup)
        REPORT(AddSelfToLoginItems());
    StartIconUpdates(*state);
    return noErr;
}

OSStatus FinishLoading(LoadState* state, Boolean* firstRun, Boolean* questionHandled) {
    AskAboutVersionChecking(questionHandled);
    CheckSelectedThemes();
    WatchThemesInUse();
    // The themes in use are loaded, checked and watched: their descriptions'
    // parses need not be kept through the docks' first drawing.
    PXForgetCachedPropertyLists();
    ScheduleVersionCheck(*state);
    if (firstRun)
        *firstRun = !gPrefs.HaveImportedAppleDock;
    if (!gPrefs.HaveImportedAppleDock) {
        if (!state->legacyImport && !state->stowlineImported)
            STEP(ImportSystemDockItems(nullptr));
        gPrefs.HaveImportedAppleDock = true;
    }
    STEP(RequestFileWatchRebuild());
    REPORT(UpdateFileWatch()); // previews that cannot follow their files are no reason to stop
    STEP(ShowAllDockWindows());
    STEP(ScheduleAutoSave());
    if (gPrefs.DockIconHidden) {
        if (!gPrefs.HideIconInMenubar)
            REPORT(InstallStatusItem());
        STEP(RemoveAllCommandKeys());
        if (gInBackground)
            ComeToFrontForAlert();
    }
    gStartupFinished = true;
    gLoadingFinished = true;
    SayReadyWhenSettled();
    return noErr;
}

} // namespace

OSStatus LoadPreferencesAndDocks(Boolean importGivenFile, const FSRef* file, Boolean* firstRun,
                                 Boolean* questionHandled) {
    LoadState state;
    state.startTick = TickCount();
    state.startSeconds = SecondsSince1904();
    // Queued first, so that the memory of the docks' last image goes before
    // the companions are started.
    PXCallWhenLoopSettles(PXLetSpareWindowImageGo);
    PreparePreferencesFile();
    STEP(SetDefaultPreferences());
    OSStatus err = LoadPreferenceSource(importGivenFile, file, &state);
    if (REPORT(err))
        return err;
    StartHelperFeatures(&state);
    ApplyDockIconSwitch();
    err = UpdateAppearanceFont();
    // The item names' line height sizes every dock's cells; without an
    // appearance font it comes from the dock font. A font that cannot be
    // measured is reported and the height stays as it was.
    if (!gPrefs.UseAppearanceFont)
        UpdateDockFontHeight();
    if (err == noErr) {
        gPrefs.TriedToImportOldPrefs = true;
        AdjustForSystemVersion();
        state.stowlineFound = FindStowlinePreferencesFile(&state.stowlineFile);
        if (gPrefs.DebugMode)
            SetDebugMode(true);
        ProcessSerialNumber other;
        if (gPrefs.QuitIfAnotherCopyIsRunning && IsAnotherCopyRunning(&other)) {
            SetFrontProcess(&other);
            QuitApplicationNow(0);
        }
        err = CountTrash();
    }
    if (err == noErr) {
        StartDesktopTrash();
        err = SetUpMenus();
    }
    if (err == noErr) {
        RebuildRecentItemsMenuWhenShown();
        err = RebuildTextures();
    }
    if (err == noErr)
        err = LoadGlobalTheme();
    if (err == noErr && gPrefs.UseSounds == 1)
        err = RegisterAllSounds();
    if (err == noErr) {
        if (!gPrefs.UpdateDockItemInformationFromDisk && gOptionKeyDown && gCommandKeyDown) {
            gPrefs.UpdateDockItemInformationFromDisk = true;
            state.forcedRefresh = true;
        }
        ReadOwnAndFrontProcess();
        if (gPrefs.HideOSXDock)
            err = EnableSystemDockAutoHide();
    }
    if (err == noErr)
        err = LoadDocks(&state);
    if (err == noErr)
        err = FinishLoading(&state, firstRun, questionHandled);
    REPORT(err);
    return err;
}

// ---- Reopening, tearing down, small steps ----------------------------------------------

namespace {

// Opens each file as a dock (one already open comes forward) and adds it to
// the recent items; the menu is left for the caller to rebuild.
OSStatus ReopenDockFiles(const std::vector<FSRef>& files) {
    for (const FSRef& file : files) {
        if (FSIsInTrash(&file)) {
            HFSUniStr255 name;
            CFRef<CFStringRef> text;
            if (FSGetCatalogInfo(&file, 0, nullptr, &name, nullptr, nullptr) == noErr)
                text.reset(CFStringCreateWithCharacters(nullptr, name.unicode, name.length));
            ShowStandardAlert(kAlertStopAlert, 46, 53, 16, 0, 0, false, text, true);
            continue;
        }
        DockHandle dock = nullptr;
        if (FindDockWithFile(&file, &dock) == noErr && dock) {
            STEP(BringDockForward(dock, true, false));
            continue;
        }
        STEP(OpenDockFile(&file, false, false, false, 0, false, false, false, &dock));
        RememberRecentItem(&file);
    }
    return noErr;
}

} // namespace

OSStatus ReopenDocks() {
    if (!gOpenDockList)
        return noErr;
    CFIndex count = CFArrayGetCount(gOpenDockList);
    std::vector<FSRef> files;
    for (CFIndex i = 0; i < count; ++i) {
        FSRef ref;
        if (ResolveFileReference(CFArrayGetValueAtIndex(gOpenDockList, i), &ref))
            files.push_back(ref);
    }
    if (files.empty())
        return noErr;
    DelayBusyCursor();
    OSStatus err = ReopenDockFiles(files);
    // Built once for all the reopened docks rather than once for each, and
    // also when one of them failed, so that those opened before it are
    // listed; built when first shown, as a start has no need of it.
    RebuildRecentItemsMenuWhenShown();
    return err;
}

OSStatus TearDownForReload() {
    DeleteNameWindows();
    DeletePrefsWindow();
    DisposeAllDocks();
    for (int i = 0; i < kPXSoundTableSize; ++i)
        SetSoundName(i, nullptr);
    ClearApplicationNameCache();
    ReleasePreferences();
    return noErr;
}

void PreparePreferencesFile() {
    PXPreferencesUnlockDomainFile(CFSTR("example.orrinworks.pelorix"));
}

OSStatus ProbeAccessibility() {
    gAccessibilityForMenus = gAccessibilityForWindowDock = AXAPIEnabled();
    return noErr;
}

SInt16 ReportStartupError(OSStatus err) {
    if (err == noErr)
        return 0;
    if (gPrefs.DebugMode) {
        fprintf(stderr, ";Pelorix got a non-zero error code during startup; error #%d\n", int(err));
        return 1;
    }
    CFRef<CFStringRef> text(LongToCFString(err));
    ShowStandardAlert(kAlertCautionAlert, 17, 18, 2, 0, 0, false, text.get(), false);
    return 1;
}
