/*
 * Runs two companion programs, a desktop trash and a helper that reports application badge counts,
 * and trades Apple events with them. A launch is asynchronous: it returns at once, and a folder
 * watch, a process-end notice or a timer later settles it in EndLaunch, which calls the waiting
 * callbacks. Outgoing events go through Send, which checks that the started process still lives
 * and attaches its launch token; incoming ones pass FromCompanion before they touch preferences or
 * the badge table. Requests to empty trash or open preferences are only noted in gTrashRequests,
 * so ServeTrashRequests has to be called regularly for them to take effect.
 * InstallCompanionEventHandlers must have run before any companion event can be received.
 */
#include "scripting/PXCompanions.h"

#include "app/PXEmptyTrash.h"
#include "app/PXInit.h"
#include "app/PXItemRefresh.h"
#include "autodocks/PXProcessLookups.h"
#include "companions/link/PelorixLink.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "foundation/PXTrash.h"
#include "foundation/PXVolumeSearches.h"
#include "model/PXDocks.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/files/FolderWatch.h"
#include "platform/launch/Companions.h"
#include "platform/launch/Launch.h"
#include "platform/memory/Memory.h"
#include "platform/ui/Windows.h"
#include "scripting/PXAppleEvents.h"
#include "settings/PXDesktopTrash.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#include <string>
#include <vector>

namespace {

// ---- Finding and launching ----

struct Companion {
    Companion(CFStringRef bundleFile, AEEventClass events) : file(bundleFile), eventClass(events) {}
    CFStringRef file;
    AEEventClass eventClass;
    bool running = false;
    // The process this program started, and the token of that launch: only
    // that process is sent events, and only its events are taken.
    ProcessSerialNumber psn = {0, 0};
    // Set together with psn by a successful Spawn and cleared together with it when a launch
    // fails, so the two describe the same launch.
    std::string token;
    // While a launch waits for the companion to take events: the watch on
    // the event sockets' folder, the time limit, who is told the outcome,
    // and a quit asked for meanwhile.
    bool launching = false;
    PXFolderWatchRef socketWatch = nullptr;
    EventLoopTimerRef deadline = nullptr;
    std::vector<CompanionReadyProc> waiting;
    // Set by Quit while launching; EndLaunch clears it and then carries the quit out.
    bool quitWhenUp = false;
};
// Pointers to these two objects are handed to the folder watch, the timer and the process-end
// notice as refcon, so they must stay at a fixed address for the whole run.
Companion gTrash(CFSTR("Pelorix Trash.app"), kTrashEventClass);
Companion gHelper(CFSTR("Pelorix Helper.app"), kHelperEventClass);

// The companion this program started is still running: its pid still
// belongs to the process of the same start.
Boolean Find(const Companion& c, ProcessSerialNumber* psn) {
    // The low half of the number holds the pid and the high half tells apart processes that get
    // the same pid in turn. With a stored {7, 400}, a later process 400 reported as {9, 400} does
    // not match. A low half of 0 means no launch is on record.
    ProcessSerialNumber now;
    if (c.psn.lowLongOfPSN == 0 ||
        PXGetProcessSerialNumberForPid(SInt32(c.psn.lowLongOfPSN), &now) != noErr ||
        now.highLongOfPSN != c.psn.highLongOfPSN)
        return false;
    // Callers that only need the yes or no pass null; on false, *psn is left unwritten.
    if (psn)
        *psn = c.psn;
    return true;
}

// The companion takes events once its event socket is there.
bool Listens(const Companion& c) {
    // Only the existence of the socket's path is tested; no connection is tried. A path that
    // doesn't fit the buffer or can't be worked out counts as not listening.
    char path[512];
    FSRef socket;
    return PXAEGetSocketPath(&c.psn, path, sizeof path) == noErr &&
           FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &socket, nullptr) == noErr;
}

// Declared early because EndLaunch carries out a postponed quit, while Quit itself looks at the
// launch state.
OSStatus Quit(Companion& c);

// The fill step for events that consist of their class and ID alone.
OSStatus NoParameters(AppleEvent*) {
    return noErr;
}

// Cancels whatever part of the wait exists, so it also serves a StartLaunch that failed halfway.
// Resetting both references makes a second call harmless. It may run from inside the watch's or
// the timer's own callback, by way of EndLaunch.
void StopWaiting(Companion& c) {
    if (c.socketWatch)
        PXFolderWatchDispose(c.socketWatch);
    if (c.deadline)
        RemoveEventLoopTimer(c.deadline);
    c.socketWatch = nullptr;
    c.deadline = nullptr;
}

// The launch's outcome: the companion takes events (noErr) or will not
// (procNotFound: it ended, or did not show up in time). Everyone who asked
// for it is told, in the order they asked; a quit asked for meanwhile
// follows.
void EndLaunch(Companion& c, OSStatus err) {
    // Socket watch, process end and deadline can each report; the first one settles the launch and
    // later ones stop here.
    if (!c.launching)
        return;
    // Cleared before any callback runs, so that a callback calling Launch or Quit meets a finished
    // launch and not one whose waiting list has already been handed out.
    c.launching = false;
    StopWaiting(c);
    c.running = err == noErr;
    // With the number zeroed, Find answers false, so the next Launch starts a new process and
    // events from the abandoned one are refused.
    if (err != noErr) {
        c.psn = {0, 0};
        c.token.clear();
    }
    // The list is moved to a local first because a callback may call Launch again and append to
    // c.waiting, which would invalidate the iterators of this loop.
    std::vector<CompanionReadyProc> waiting;
    waiting.swap(c.waiting);
    for (const CompanionReadyProc& ready : waiting)
        ready(err);
    // Runs after the callbacks, so whatever they sent goes out before the quit. After a failed
    // launch Quit finds no process and does nothing; if a callback has already begun another
    // launch, Quit sets the flag again and the request carries over to that one.
    if (c.quitWhenUp) {
        c.quitWhenUp = false;
        Quit(c);
    }
}

// Any change in the folder triggers this, including sockets of other programs, hence the check for
// this companion's own socket.
void SocketsChanged(const char*, void* refcon) {
    Companion& c = *static_cast<Companion*>(refcon);
    if (Listens(c))
        EndLaunch(c, noErr);
}

// The companion ended before it took events (it found no program of ours
// to serve); a companion of an earlier launch ending is no news.
void CompanionEnded(SInt32 pid, void* refcon) {
    // The pid comparison keeps a late notice about an older process from failing the current
    // launch. Once a launch has succeeded nothing is done here; Find notices the end the next time
    // it is asked.
    Companion& c = *static_cast<Companion*>(refcon);
    if (c.launching && SInt32(c.psn.lowLongOfPSN) == pid)
        EndLaunch(c, procNotFound);
}

void DeadlinePassed(EventLoopTimerRef, void* refcon) {
    Companion& c = *static_cast<Companion*>(refcon);
    // Looks for the socket one last time, so a companion that is ready but whose folder change was
    // not reported still counts as launched.
    EndLaunch(c, Listens(c) ? noErr : procNotFound);
}

// The executable of the companion's bundle.
OSStatus CompanionExecutable(const FSRef* bundleRef, char* path, UInt32 size) {
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, bundleRef));
    CFRef<CFBundleRef> bundle(url ? CFBundleCreate(nullptr, url) : nullptr);
    CFRef<CFURLRef> executable(bundle ? CFBundleCopyExecutableURL(bundle) : nullptr);
    if (!executable ||
        !CFURLGetFileSystemRepresentation(executable, true, reinterpret_cast<UInt8*>(path), size))
        return fnfErr;
    return noErr;
}

// Starts the companion's process with a new launch token.
OSStatus Spawn(Companion& c, const char* executable) {
    std::string token = PXMakeLaunchToken();
    if (token.empty())
        return ioErr;
    SInt32 pid = 0;
    ProcessSerialNumber own, psn;
    OSStatus err = PXGetOwnProcessSerialNumber(&own);
    if (err == noErr)
        err = PXStartDetachedProgram(
            executable,
            {std::string(kPXLaunchTokenVariable) + "=" + token,
             std::string(kPXLauncherPidVariable) + "=" + std::to_string(own.lowLongOfPSN)},
            &pid);
    if (err == noErr && PXGetProcessSerialNumberForPid(pid, &psn) != noErr)
        err = procNotFound;
    // The watch gets the address of the Companion, not of a local, since the notice arrives long
    // after this function has returned.
    if (err == noErr && PXWatchProcessEnd(pid, CompanionEnded, &c) != noErr)
        err = procNotFound;
    if (err == noErr) {
        c.psn = psn;
        c.token = token;
    }
    return err;
}

// Starts the companion and the wait for its socket, without blocking: the
// folder is watched before the process starts, so that the socket cannot
// appear unseen.
OSStatus StartLaunch(Companion& c) {
    // The executable is looked up before anything is set up, so a missing bundle needs no cleanup.
    // From the watch onwards, each step runs only if the one before succeeded, and a failure
    // undoes the wait through StopWaiting.
    FSRef file;
    char executable[4096], folder[512];
    if (!GetBundleResourceFSRef(c.file, &file) ||
        CompanionExecutable(&file, executable, sizeof executable) != noErr)
        return fnfErr;
    OSStatus err = PXAEGetSocketFolder(folder, sizeof folder);
    if (err == noErr && !(c.socketWatch = PXFolderWatchCreate(folder, SocketsChanged, &c)))
        err = ioErr;
    // An interval of 0 makes the timer fire once, so the deadline is not repeated.
    if (err == noErr)
        err = InstallEventLoopTimer(GetMainEventLoop(), kCompanionWaitSeconds, 0, DeadlinePassed,
                                    &c, &c.deadline);
    if (err == noErr)
        err = Spawn(c, executable);
    if (err != noErr)
        StopWaiting(c);
    // EndLaunch ignores reports until this is true, and a failed start leaves it false so that the
    // next Launch can try again.
    c.launching = err == noErr;
    return err;
}

// Calls ready exactly once per request that gets an outcome: before returning if the companion
// already runs or can't be started, otherwise later from EndLaunch. Callers must therefore cope
// with ready running inside this call. A request made during a launch joins the list and starts no
// second process.
void Launch(Companion& c, CompanionReadyProc ready) {
    if (c.launching) {
        c.waiting.push_back(std::move(ready));
        return;
    }
    if (Find(c, nullptr)) {
        ready(noErr);
        return;
    }
    OSStatus err = StartLaunch(c);
    if (err != noErr) {
        ready(err);
        return;
    }
    c.waiting.push_back(std::move(ready));
}

// During a launch the companion may not yet take events, so the quit is only noted and noErr
// returned. A companion that isn't running counts as already quit. The psn and token stay on
// record, so Find keeps answering true until the process has really ended.
OSStatus Quit(Companion& c) {
    if (c.launching) {
        c.quitWhenUp = true;
        return noErr;
    }
    // The companion takes only events that carry its launch's token.
    ProcessSerialNumber psn;
    OSStatus err = Find(c, &psn)
                       ? companion::SendEventWithToken(psn, kCoreEventClass, kAEQuitApplication,
                                                       c.token, NoParameters)
                       : noErr;
    c.running = false;
    return err;
}

// Whether an event comes from the companion: one that arrived over the event
// socket names its sender (the listener sets that from the socket's
// credentials) and must name the process this program started, with that
// launch's token; one dispatched inside the program names none.
bool FromCompanion(const AppleEvent* event, const Companion& c) {
    SInt32 pid = 0;
    if (AEGetAttributePtr(event, keySenderPIDAttr, typeSInt32, nullptr, &pid, sizeof pid,
                          nullptr) != noErr)
        return true;
    ProcessSerialNumber psn;
    // Find comes first, so an event that arrives after its sender has ended is refused. Spawn
    // already stores psn and token, so events sent before the launch is settled can pass.
    return Find(c, &psn) && pid == SInt32(psn.lowLongOfPSN) &&
           companion::EventCarriesToken(event, c.token);
}

// ---- Sending ----

// Sends the event, made by fill, to the companion when it runs.
template <typename Fill> OSStatus Send(const Companion& c, AEEventID id, Fill fill) {
    ProcessSerialNumber psn;
    if (!Find(c, &psn))
        return noErr;
    return companion::SendEventWithToken(psn, c.eventClass, id, c.token, fill);
}

// One desktop-trash setting, its value put by putValue as 'Valu'.
template <typename PutValue> OSStatus SendTrashPreference(OSType code, PutValue putValue) {
    return Send(gTrash, kTrashPreference, [&](AppleEvent* e) {
        OSStatus err = AEPutParamType(e, keyTrashPreference, code);
        return err == noErr ? OSStatus(putValue(e)) : err;
    });
}

// Icon-family bytes travel as raw bytes in a text descriptor; none is the
// system icon.
OSStatus PutIconBytes(AppleEvent* e, AEKeyword key, Handle data) {
    const Size size = data ? GetHandleSize(data) : 0;
    return AEPutParamPtr(e, key, typeChar, size > 0 ? *data : nullptr, size);
}

OSStatus SendInterval(AEEventID id) {
    // An index outside the table gives 0 and sends nothing. An UpdateApplicationIcons of 4 sends
    // 30 seconds.
    const SInt32 seconds = BadgeCheckIntervalSeconds(gPrefs.UpdateApplicationIcons);
    if (seconds == 0)
        return noErr;
    return Send(gHelper, id,
                [&](AppleEvent* e) { return AEPutParamLong(e, keyCheckInterval, seconds); });
}

// ---- The badge table ----

struct AppBadgeRecord {
    OSType creator;
    CFRef<CFStringRef> bundleIdentifier;
    UInt32 count;
};
// Never holds a count of 0, because SetAppBadgeCount turns 0 into a removal. A lookup that finds
// nothing therefore means the same as no badge.
std::vector<AppBadgeRecord> gBadges;

// One agreeing key is enough, so a shared creator matches even when the identifiers differ.
// Unknown keys never match each other: a creator of 0 does not find a record whose creator is 0.
bool Matches(const AppBadgeRecord& r, OSType creator, CFStringRef identifier) {
    if (creator && r.creator == creator)
        return true;
    return identifier && r.bundleIdentifier && CFEqual(r.bundleIdentifier, identifier);
}

// If the creator fits one record and the identifier another, the one added earlier wins.
std::vector<AppBadgeRecord>::iterator FindBadge(OSType creator, CFStringRef identifier) {
    for (auto it = gBadges.begin(); it != gBadges.end(); ++it)
        if (Matches(*it, creator, identifier))
            return it;
    return gBadges.end();
}

// The identifier is preferred when both keys are given; the creator is used only without one,
// together with the application file type.
void RefreshItems(OSType creator, CFStringRef identifier, UInt32 count) {
    if (identifier)
        SetBadgeCountForBundleID(identifier, count);
    else if (creator)
        SetBadgeCountForTypeCreator(FourCC("APPL"), creator, count);
}

// An unchanged count returns early and spares the redraw. An existing record gets only the new
// count and keeps the keys it was added with, even if the caller now knows another one. With
// neither key there is nothing to store or refresh.
void AddOrUpdateAppBadge(OSType creator, CFStringRef identifier, UInt32 count) {
    auto it = FindBadge(creator, identifier);
    if (it != gBadges.end()) {
        if (it->count == count)
            return;
        it->count = count;
    } else if (creator || identifier) {
        gBadges.push_back({creator, CFRef<CFStringRef>::Retain(identifier), count});
    } else {
        return;
    }
    RefreshItems(creator, identifier, count);
}

// Items are refreshed with 0 only if a record was there, so clearing an absent badge costs
// nothing.
void RemoveAppBadge(OSType creator, CFStringRef identifier) {
    auto it = FindBadge(creator, identifier);
    if (it == gBadges.end())
        return;
    gBadges.erase(it);
    RefreshItems(creator, identifier, 0);
}

// Marks an Apple Event as being handled for the scope.
class HandlingAppleEvent {
public:
    HandlingAppleEvent() : was_(gHandlingAppleEvent) { gHandlingAppleEvent = true; }
    ~HandlingAppleEvent() { gHandlingAppleEvent = was_; }
    HandlingAppleEvent(const HandlingAppleEvent&) = delete;
    HandlingAppleEvent& operator=(const HandlingAppleEvent&) = delete;

private:
    Boolean was_;
};

// A descriptor disposed with its scope.
struct ScopedDesc {
    AEDesc d = {typeNull, nullptr};
    ~ScopedDesc() { AEDisposeDesc(&d); }
};

// ---- The desktop trash ----

// The settings of the trash companion: Booleans, then integers, in the order
// the first settings event carries them.
struct BooleanSetting {
    OSType code;
    const Boolean* field;
};
const BooleanSetting kTrashBooleans[] = {
    {FourCC("pDTN"), &gPrefs.ShowDesktopTrashName},
    {FourCC("pDTB"), &gPrefs.DrawDesktopTrashDarkBackground},
    {FourCC("pDTY"), &gPrefs.DrawDesktopTrashNumberWithDarkBackground},
    {FourCC("pDTC"), &gPrefs.ShowNumberOfItemsInDesktopTrash},
    {FourCC("pIBW"), &gPrefs.DrawIconsInBlackAndWhite},
    {FourCC("pSCT"), &gPrefs.UseSingleClickToOpenDesktopTrash},
    {FourCC("pSTC"), &gPrefs.UseSmarterLabelTextColours},
    {FourCC("pDTE"), &gPrefs.DesktopTrashIgnoreExpose},
    {FourCC("pDTA"), &gPrefs.DesktopTrashShowInAllSpaces},
    {FourCC("pFDT"), &gPrefs.FloatDesktopTrash},
    {FourCC("pPFS"), &gPrefs.EnablePathFinderSupport},
    {FourCC("pDTL"), &gPrefs.LockDesktopTrashPosition},
    {FourCC("pDTM"), &gPrefs.ShowSeparateDisksInTrashContextualMenu},
};
// Kept apart from the first table because PutTrashSettings puts 'pDDT' between the two.
const BooleanSetting kTrashLaterBooleans[] = {
    {FourCC("pCMC"), &gPrefs.ShowContextualMenuOnClickAndHold},
    {FourCC("pSCM"), &gPrefs.UseSmallContextualMenuFont},
    {FourCC("pSTW"), &gPrefs.ShowTrashWarning},
    {FourCC("pDIM"), &gPrefs.DrawIconsInMenus},
};

// Uses the same three keys that HandleTrashAppEvent reads when the companion reports a move; a
// change to one side needs the other changed too.
OSStatus PutTrashPlacement(AppleEvent* e) {
    OSStatus err = AEPutParamLong(e, FourCC("pDOT"), gPrefs.DesktopTrashOffsetType);
    if (err == noErr)
        err = AEPutParamPoint(e, FourCC("pDTO"), gPrefs.DesktopTrashOffset);
    return err == noErr ? AEPutParamPoint(e, FourCC("pTRP"), gPrefs.DesktopTrashPosition) : err;
}

// Once a put fails the remaining ones are skipped, so the error returned is the first that
// occurred.
OSStatus PutTrashSettings(AppleEvent* e) {
    OSStatus err = noErr;
    for (const BooleanSetting& b : kTrashBooleans)
        if (err == noErr)
            err = AEPutParamBoolean(e, b.code, *b.field);
    if (err == noErr)
        err = AEPutParamBoolean(e, FourCC("pDDT"), gPrefs.HaveEverDisplayedDesktopTrash != 0);
    for (const BooleanSetting& b : kTrashLaterBooleans)
        if (err == noErr)
            err = AEPutParamBoolean(e, b.code, *b.field);
    if (err == noErr)
        err = AEPutParamBoolean(e, FourCC("pCRM"), gPrefs.ClassroomLockInForce);
    const std::pair<OSType, SInt32> longs[] = {
        {FourCC("pCMD"), gPrefs.ContextualMenuShowDelay},
        {FourCC("pTRS"), gPrefs.DesktopTrashIconSize},
        {FourCC("pDTS"), gPrefs.DesktopTrashTextSize},
        {FourCC("pTNP"), gPrefs.DesktopTrashNamePosition},
    };
    for (const auto& [code, value] : longs)
        if (err == noErr)
            err = AEPutParamLong(e, code, value);
    return err == noErr ? PutTrashPlacement(e) : err;
}

// A missing trash name is sent as empty text, while a missing eject text leaves its parameter out.
OSStatus PutTrashNamesAndState(AppleEvent* e) {
    OSStatus err =
        AEPutParamCFString(e, FourCC("pCTN"), gDesktopTrashName ? gDesktopTrashName : CFSTR(""));
    CFRef<CFStringRef> eject(CopyIndStringAsCFString(kMenuStrings, kEjectNameText));
    if (err == noErr && eject)
        err = AEPutParamCFString(e, FourCC("pEJN"), eject);
    if (err == noErr)
        err = AEPutParamBoolean(e, keyTrashFull, gTrashHasFiles);
    if (err == noErr)
        err = AEPutParamLong(e, keyTrashCount, SInt32(gTrashItemCount));
    return err;
}

// The icons the user chose; the companion keeps the system's for the others.
OSStatus PutCustomTrashIcons(AppleEvent* e) {
    OSStatus err = noErr;
    // Each code serves both to look up the custom icon and as the parameter's key. An icon that
    // can't be copied is left out without an error.
    for (OSType code : {FourCC("pETI"), FourCC("pFTI"), FourCC("pEJI")}) {
        if (err != noErr || !HasCustomTrashIcon(code))
            continue;
        CFRef<CFDataRef> family(CopyTrashIconFamily(code));
        if (family)
            err =
                AEPutParamPtr(e, code, typeChar, CFDataGetBytePtr(family), CFDataGetLength(family));
    }
    return err;
}

// Requests of the trash companion, served by the idle task.
struct TrashRequests {
    bool empty = false;
    Boolean secure = false;
    Boolean noWarning = false;
    bool emptyVolume = false;
    FSRef volume;
    bool openPreferences = false;
} gTrashRequests;

// Parameters belonging to the request must be stored before this call, since the flag is what
// makes ServeTrashRequests read them. Waking the event loop keeps the request from waiting for
// some other event.
void RaiseRequest(bool* flag) {
    *flag = true;
    PXWakeEventLoop();
}

} // namespace

Boolean FindTrashProcess(ProcessSerialNumber* psn) {
    return Find(gTrash, psn);
}
Boolean FindHelperProcess(ProcessSerialNumber* psn) {
    return Find(gHelper, psn);
}
void LaunchHelperApp(CompanionReadyProc ready) {
    Launch(gHelper, std::move(ready));
}
OSStatus QuitHelperApp() {
    return Quit(gHelper);
}

OSStatus SendHelperStartSplash() {
    // The value belongs to the bundle and must not be released here.
    CFStringRef version = CFStringRef(
        CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), CFSTR("CFBundleVersion")));
    return Send(gHelper, kHelperStartSplash, [&](AppleEvent* e) {
        ScopedDesc text;
        OSStatus err = CFStringToDesc(version ? version : CFSTR(""), &text.d);
        return err == noErr ? OSStatus(AEPutParamDesc(e, keyHelperVersion, &text.d)) : err;
    });
}
OSStatus SendHelperStartMonitoring() {
    return Send(gHelper, kHelperStartMonitoring, NoParameters);
}
OSStatus SendHelperStopMonitoring() {
    return Send(gHelper, kHelperStopMonitoring, NoParameters);
}
OSStatus SendHelperStartChecking() {
    return SendInterval(kHelperStartChecking);
}
OSStatus SendHelperCheckInterval() {
    return SendInterval(kHelperCheckInterval);
}
OSStatus SendHelperStopChecking() {
    return Send(gHelper, kHelperStopChecking, NoParameters);
}

// The preference counts from 1: 1 gives 1 second, 5 gives 60 and 10 gives 86400. Values such as 0
// or 11 give 0, which SendInterval takes as nothing to send.
SInt32 BadgeCheckIntervalSeconds(SInt32 index) {
    static const SInt32 kSeconds[] = {1, 5, 15, 30, 60, 300, 900, 1800, 3600, 86400};
    const SInt32 count = SInt32(sizeof kSeconds / sizeof kSeconds[0]);
    return index >= 1 && index <= count ? kSeconds[index - 1] : 0;
}

OSErr HandleHelperCountChanged(const AppleEvent* event, AppleEvent*, SRefCon) {
    if (!FromCompanion(event, gHelper))
        return errAEPrivilegeError;
    HandlingAppleEvent handling;
    ScopedDesc app, count;
    // An event lacking the application or the count is ignored and not reported as an error.
    if (AEGetParamDesc(event, keyDirectObject, typeWildCard, &app.d) != noErr ||
        AEGetParamDesc(event, keyBadgeCount, typeWildCard, &count.d) != noErr)
        return noErr;
    OSType creator = 0;
    CFStringRef identifier = nullptr;
    // The descriptor's type tells how the application is named: a type code is read as its
    // creator, anything else as text holding its bundle identifier.
    OSStatus err = app.d.descriptorType == typeType ? DescToType(&app.d, &creator)
                                                    : DescToCFString(&app.d, &identifier);
    // Releases the string when the handler ends; the badge table retains its own reference if it
    // stores it.
    CFRef<CFStringRef> kept(identifier);
    SInt32 value = 0;
    if (err == noErr && (creator || identifier) && DescToLong(&count.d, &value) == noErr)
        SetAppBadgeCount(creator, identifier, UInt32(value));
    return OSErr(err);
}

OSStatus InstallCompanionEventHandlers() {
    OSStatus err = AEInstallEventHandler(kHelperEventClass, kHelperCountChanged,
                                         HandleHelperCountChanged, 0, false);
    // The event ID doubles as the refcon, which lets one handler serve all four events and switch
    // on it. Installing stops at the first failure, and handlers installed before it stay in
    // place.
    for (AEEventID id :
         {kTrashPositionChanged, kTrashOpenPreferences, kTrashEmpty, kTrashEmptyVolume})
        if (err == noErr)
            err = AEInstallEventHandler(kTrashEventClass, id, HandleTrashAppEvent, SRefCon(id),
                                        false);
    return err;
}

UInt32 FindAppBadgeCount(OSType creator, CFStringRef bundleIdentifier) {
    auto it = FindBadge(creator, bundleIdentifier);
    return it == gBadges.end() ? 0 : it->count;
}

// Sending 0 to the removal branch is what keeps zero counts out of the table.
OSStatus SetAppBadgeCount(OSType creator, CFStringRef bundleIdentifier, UInt32 count) {
    if (count == 0)
        RemoveAppBadge(creator, bundleIdentifier);
    else
        AddOrUpdateAppBadge(creator, bundleIdentifier, count);
    return noErr;
}

// ---- The desktop trash ----

void LaunchTrashApp(CompanionReadyProc ready) {
    Launch(gTrash, std::move(ready));
}

OSStatus QuitTrashApp() {
    return Quit(gTrash);
}

OSStatus SendTrashInit() {
    return Send(gTrash, kTrashInit, [](AppleEvent* e) {
        OSStatus err = PutTrashSettings(e);
        if (err == noErr)
            err = PutTrashNamesAndState(e);
        return err == noErr ? PutCustomTrashIcons(e) : err;
    });
}

// On failure the preference is switched off and the need for trash tracking worked out again, and
// the settings window is told so that it shows the new state.
void DesktopTrashLaunched(OSStatus err) {
    if (err == noErr) {
        // Sent before the flag below is set, so the first settings event ever sent still carries
        // 'pDDT' as false.
        ReportError(SendTrashInit(), "PXCompanions", __LINE__);
        gPrefs.HaveEverDisplayedDesktopTrash = 1;
        return;
    }
    gPrefs.ShowTrashOnDesktop = false;
    ReportError(UpdateNeedTrashState(), "PXCompanions", __LINE__);
    TellPrefsWindowPropertyChanged(FourCC("pSDT"));
}

// This and the three functions after it differ only in the type of the value; the setting's code
// travels beside it under its own key.
OSStatus SendTrashPreferenceBoolean(OSType code, Boolean value) {
    return SendTrashPreference(
        code, [&](AppleEvent* e) { return AEPutParamBoolean(e, keyTrashValue, value); });
}

OSStatus SendTrashPreferenceLong(OSType code, SInt32 value) {
    return SendTrashPreference(
        code, [&](AppleEvent* e) { return AEPutParamLong(e, keyTrashValue, value); });
}

OSStatus SendTrashPreferenceString(OSType code, CFStringRef text) {
    return SendTrashPreference(code, [&](AppleEvent* e) {
        return AEPutParamCFString(e, keyTrashValue, text ? text : CFSTR(""));
    });
}

OSStatus SendTrashPreferenceHandle(OSType code, Handle data) {
    return SendTrashPreference(code,
                               [&](AppleEvent* e) { return PutIconBytes(e, keyTrashValue, data); });
}

OSStatus SendTrashReposition() {
    return Send(gTrash, kTrashReposition, PutTrashPlacement);
}

OSStatus SendTrashSavePosition() {
    return Send(gTrash, kTrashSavePosition, NoParameters);
}

OSStatus SendTrashState() {
    return Send(gTrash, kTrashState, [](AppleEvent* e) {
        OSStatus err = AEPutParamBoolean(e, keyTrashFull, gTrashHasFiles);
        return err == noErr ? AEPutParamLong(e, keyTrashCount, SInt32(gTrashItemCount)) : err;
    });
}

OSErr HandleTrashAppEvent(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    if (!FromCompanion(event, gTrash))
        return errAEPrivilegeError;
    HandlingAppleEvent handling;
    switch (AEEventID(refcon)) {
    // Each parameter is optional, and a missing one leaves its preference alone. The values are
    // written straight to gPrefs and no event goes back, so a reported move does not cause another
    // reposition.
    case kTrashPositionChanged: {
        SInt32 offsetType;
        Point point;
        if (AEGetParamLong(event, FourCC("pDOT"), &offsetType) == noErr)
            gPrefs.DesktopTrashOffsetType = UInt8(offsetType);
        if (AEGetParamPoint(event, FourCC("pDTO"), &point) == noErr)
            gPrefs.DesktopTrashOffset = point;
        if (AEGetParamPoint(event, FourCC("pTRP"), &point) == noErr)
            gPrefs.DesktopTrashPosition = point;
        return noErr;
    }
    case kTrashOpenPreferences: {
        // The panel is stored before the request is raised, and if storing it fails the window is
        // not opened.
        OSStatus err = SetLongPref(FourCC("pPAN"), kDesktopTrashPanel, true);
        ReportError(err, "PXCompanions", __LINE__);
        if (err == noErr)
            RaiseRequest(&gTrashRequests.openPreferences);
        return OSErr(err);
    }
    case kTrashEmpty:
        // An absent option is set to false explicitly, because the slot may still hold the value
        // of an earlier request.
        if (AEGetParamBoolean(event, keyEmptySecurely, &gTrashRequests.secure) != noErr)
            gTrashRequests.secure = false;
        if (AEGetParamBoolean(event, keyEmptyWithoutWarning, &gTrashRequests.noWarning) != noErr)
            gTrashRequests.noWarning = false;
        RaiseRequest(&gTrashRequests.empty);
        return noErr;
    case kTrashEmptyVolume:
        // Without a readable volume no request is raised.
        if (AEGetParamFSRef(event, keyTrashVolume, &gTrashRequests.volume) == noErr)
            RaiseRequest(&gTrashRequests.emptyVolume);
        return noErr;
    default:
        return noErr;
    }
}

// Each flag is cleared before its work starts, so a request that arrives while the work is going
// on stays pending for the next call, and one that fails is reported but not tried again.
void ServeTrashRequests() {
    if (gTrashRequests.empty) {
        gTrashRequests.empty = false;
        ReportError(EmptyTrash(gTrashRequests.secure, gTrashRequests.noWarning), "PXIdle",
                    __LINE__);
    }
    if (gTrashRequests.emptyVolume) {
        gTrashRequests.emptyVolume = false;
        // Only the root of a volume the system knows as mounted: a folder
        // named by the companion never picks which folder is emptied.
        if (FSIsVolume(&gTrashRequests.volume))
            ReportError(EmptyVolumeTrash(FSGetVolumeRefNum(&gTrashRequests.volume)), "PXIdle",
                        __LINE__);
    }
    if (gTrashRequests.openPreferences) {
        gTrashRequests.openPreferences = false;
        // The program comes to the front first, so that the window does not open behind those of
        // other programs.
        ComeToFrontForAlert();
        ReportError(ShowPreferencesWindow(), "PXIdle", __LINE__);
    }
}
