/*
 * Runs badge scripts for the applications they are named after, sends changed counts to Pelorix,
 * shows a splash on request, and starts Pelorix again if it ends while monitored. Initialize
 * installs the handlers and fills gRecords before the event loop runs. Apple events then set the
 * global state, and launch and end events mark records as running or stopped. One timer drives
 * either the splash or the script checks, so code that changes a running flag or the splash must
 * settle the timer afterwards. The state has no locks: it counts on its callbacks coming one at a
 * time from the main event loop.
 */
#include "companions/helper/Helper.h"

#include "companions/helper/HelperSplash.h"
#include "companions/link/PelorixLink.h"
#include "foundation/PXProcesses.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/launch/Companions.h"
#include "platform/ui/Windows.h"
#include "scripting/PXAppleEvents.h"
#include "scripting/PXCompanions.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace helper {

namespace {

constexpr AEKeyword keyQuitEvent = FourCC("quit");

// One badge script and the application it belongs to.
struct AppScriptRecord {
    // A script has either a creator or a bundle identifier, never both: ApplicationOfScript sets
    // one of them, and AddScriptsOf drops a script that yields neither.
    OSType creator = 0;
    CFRef<CFStringRef> bundleIdentifier;
    std::string script; // its path
    std::string name;   // its file name
    bool running = false;
    ProcessSerialNumber process = {0, 0};
    // The last count handed to the dock, 0 while the application isn't running; a script result
    // equal to it isn't sent again.
    SInt32 lastCount = 0;
    std::string lastErrorLine;
};

// Filled once, in Initialize, and not resized after that, so the loops below may hold references
// to records while they run scripts and send events.
std::vector<AppScriptRecord> gRecords;
bool gChecking = false;
// The handler of other applications' launches and ends, given back when the
// helper ends.
ApplicationEventHandlerRef gApplicationHandler = nullptr;
// Whether the end of Pelorix leads to a new start of it; in either case the helper itself ends.
bool gMonitoring = false;
double gCheckInterval = kDefaultCheckInterval;
// Null exactly when no timer is wanted or installed; CheckIfNeedToRunTimer and
// HandleCheckDelayChange test it to tell whether one is running.
EventLoopTimerRef gTimer = nullptr;
bool gScriptExecuting = false;
// A quit asked for while the splash shows, waiting for its end.
bool gQuitRequested = false;

bool SameProcess(const ProcessSerialNumber& a, const ProcessSerialNumber& b) {
    return a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
}

// Counts from an arbitrary point and doesn't jump when the wall clock is set, which suits splash
// steps and relaunch intervals. The values are no dates, hence the separate CurrentDateString for
// messages.
double MonotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string CurrentDateString() {
    std::time_t now = std::time(nullptr);
    char text[64];
    std::tm local;
    localtime_r(&now, &local);
    // strftime gives 0 when the text doesn't fit, and the buffer's contents are then undefined, so
    // an empty string is returned instead.
    return std::strftime(text, sizeof text, "%x %X", &local) ? text : "";
}

// ---- Telling the dock ----

struct CountChange {
    OSType creator;
    CFStringRef identifier;
    SInt32 count;
};

// Fills the event from a CountChange: the application as the direct object, by identifier when
// there is one, else by creator, then the count. An error skips the remaining parameters, but the
// descriptor is disposed of on either path.
OSStatus FillCountChange(AppleEvent* event, const void* data) {
    const auto* change = static_cast<const CountChange*>(data);
    AEDesc app = {typeNull, nullptr};
    OSStatus err = change->identifier ? CFStringToDesc(change->identifier, &app)
                                      : TypeToDesc(change->creator, &app);
    if (err == noErr)
        err = AEPutParamDesc(event, keyDirectObject, &app);
    AEDisposeDesc(&app);
    return err == noErr ? AEPutParamLong(event, keyBadgeCount, change->count) : err;
}

OSStatus TellPelorixAppNumberChanged(OSType creator, CFStringRef identifier, SInt32 count) {
    if (!creator && !identifier)
        return noErr;
    // Lives on this stack frame and merely borrows the identifier, so FillCountChange has to run
    // before SendToPelorix returns.
    CountChange change = {creator, identifier, count};
    return companion::SendToPelorix(kHelperEventClass, kHelperCountChanged, FillCountChange,
                                    &change);
}

// ---- The timer ----

// One timer serves both: the splash's steps while it animates, else the
// badge checks while a watched application runs.
void TimerProc(EventLoopTimerRef, void*);

void RemoveTimer() {
    if (gTimer)
        RemoveEventLoopTimer(gTimer);
    gTimer = nullptr;
}

// Replaces whatever timer there is, as the interval is fixed when it is installed. The first delay
// is 0, so a check or splash step comes at the next turn of the event loop rather than a whole
// interval later.
OSStatus StartTimer() {
    RemoveTimer();
    return InstallEventLoopTimer(GetMainEventLoop(), 0,
                                 SplashAnimating() ? kSplashStepSeconds : gCheckInterval,
                                 NewEventLoopTimerUPP(TimerProc), nullptr, &gTimer);
}

void CheckIfNeedToRunTimer() {
    // The timer belongs to the splash just now; HideSplash calls this function again afterwards,
    // so applications that started meanwhile still get their checks.
    if (SplashAnimating())
        return;
    bool anyRunning = false;
    for (const AppScriptRecord& r : gRecords)
        anyRunning = anyRunning || r.running;
    if (anyRunning && !gTimer)
        StartTimer();
    else if (!anyRunning && gTimer)
        RemoveTimer();
}

// The splash is gone: the timer goes back to the badge checks (or none).
void HideSplash() {
    // Read before the splash is hidden, since hiding it can change the answer. A timer that was
    // already doing badge checks is left alone; one with the splash's short step is removed, so
    // that CheckIfNeedToRunTimer can install one with the check interval.
    const bool wasAnimating = SplashAnimating();
    HandleHideSplash();
    if (wasAnimating)
        RemoveTimer();
    if (gChecking)
        CheckIfNeedToRunTimer();
}

void TimerProc(EventLoopTimerRef, void*) {
    if (!SplashAnimating()) {
        CheckForUnread();
        return;
    }
    // True means that more steps follow. Otherwise the splash is taken down first, and a quit that
    // Quit had put off is carried out.
    if (DoAnimation(MonotonicSeconds()))
        return;
    HideSplash();
    if (gQuitRequested) {
        gQuitRequested = false;
        QuitApplicationEventLoop();
    }
}

void ShowSplash(const AppleEvent* event) {
    AEDesc desc = {typeNull, nullptr};
    CFStringRef version = nullptr;
    if (AEGetParamDesc(event, keyHelperVersion, typeWildCard, &desc) == noErr)
        DescToCFString(&desc, &version);
    AEDisposeDesc(&desc);
    CFRef<CFStringRef> held(version);
    // StartTimer asks SplashAnimating for the interval, so the splash has to be showing by then. A
    // badge timer already running is replaced, and checks pause until the splash is gone.
    if (HandleShowSplash(version, MonotonicSeconds()))
        StartTimer();
}

// A quit while the splash animates waits for its end; a second one, or one
// without a splash, quits at once.
void Quit() {
    if (SplashAnimating() && !gQuitRequested) {
        gQuitRequested = true;
        return;
    }
    gQuitRequested = false;
    HideSplash();
    QuitApplicationEventLoop();
}

void HandleCheckDelayChange(double seconds) {
    gCheckInterval = seconds;
    // Without a timer the new interval just waits for the next start. During a splash the timer is
    // restarted with the splash's step, and the new interval takes effect once the badge checks
    // resume.
    if (gTimer)
        StartTimer();
}

// ---- Scripts ----

void AddScriptsOf(const std::string& folder) {
    for (const std::string& path : PXTrustedProgramsInFolder(folder.c_str())) {
        AppScriptRecord record;
        record.script = path;
        // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is then the name.
        record.name = path.substr(path.rfind('/') + 1);
        CFStringRef identifier = nullptr;
        ApplicationOfScript(record.name, &record.creator, &identifier);
        record.bundleIdentifier.reset(identifier);
        // Inserted at the front, so scripts from the folder read last come first.
        // CheckForApplicationOpening takes the first match, which lets a user's script win over
        // one in the helper's resources for the same application.
        if (record.creator || record.bundleIdentifier)
            gRecords.insert(gRecords.begin(), std::move(record));
    }
}

std::string PathOf(CFURLRef url) {
    char path[4096];
    return url && CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path),
                                                   sizeof path)
               ? path
               : "";
}

// The scripts of the helper's own resources, then the user's: read only
// from folders nobody else may change, and never written.
void CheckScriptsFolder() {
    CFBundleRef own = CFBundleGetMainBundle();
    CFRef<CFURLRef> resources(own ? CFBundleCopyResourcesDirectoryURL(own) : nullptr);
    std::string bundleFolder = PathOf(resources);
    if (!bundleFolder.empty())
        AddScriptsOf(bundleFolder + "/Scripts");
    FSRef support;
    UInt8 path[4096];
    if (FSFindFolder(kUserDomain, kApplicationSupportFolderType, kDontCreateFolder, &support) ==
            noErr &&
        FSRefMakePath(&support, path, sizeof path) == noErr)
        AddScriptsOf(std::string(reinterpret_cast<char*>(path)) + "/pelorix/Badge Scripts");
}

bool Matches(const AppScriptRecord& r, OSType signature, CFStringRef identifier) {
    if (r.creator)
        return r.creator == signature;
    return identifier && r.bundleIdentifier && CFEqual(r.bundleIdentifier, identifier);
}

void NoteError(AppScriptRecord* r, const std::string& error) {
    std::string line = "Pelorix script \"" + r->name + "\" error: " + error;
    // Compared before the date is added, or no two lines would be equal. A script failing the same
    // way at each tick thus writes one line, not one per tick.
    if (line == r->lastErrorLine)
        return;
    std::fprintf(stderr, "%s (%s)\n", line.c_str(), CurrentDateString().c_str());
    r->lastErrorLine = line;
}

// The script's count; an error counts 0. False when the script printed
// something that is not a count (which is refused: nothing changes).
bool GetScriptResultAsNumber(AppScriptRecord* r, SInt32* count) {
    *count = 0;
    // Refuses a nested call while a script is running; the caller then skips that record and its
    // count stays as it was.
    if (gScriptExecuting)
        return false;
    gScriptExecuting = true;
    PXCountRun run;
    OSStatus err =
        PXRunCountingProgram(r->script.c_str(), kScriptTimeoutMs, kScriptMaxOutput, &run);
    gScriptExecuting = false;
    // The order matters: a run cut short for its output or its time is reported as such, before
    // its exit status is looked at. In these cases the count stays 0 and true is returned, so
    // CheckForUnread clears the badge.
    if (err != noErr)
        NoteError(r, "it could not be run (" + std::to_string(err) + ")");
    else if (run.truncated)
        NoteError(r, "it printed more than " + std::to_string(kScriptMaxOutput) + " bytes");
    else if (run.timedOut)
        NoteError(r, "it did not finish within " + std::to_string(kScriptTimeoutMs / 1000) +
                         " seconds");
    else if (!run.exited || run.status != 0)
        NoteError(r, "it ended with status " + std::to_string(run.status));
    else if (!ParseCount(run.output, count)) {
        NoteError(r, "its result is not a count");
        return false;
    }
    return true;
}

void CheckForApplicationOpening(const ProcessSerialNumber& psn) {
    if (!gChecking || gRecords.empty())
        return;
    ProcessInfoRec info = {};
    info.processInfoLength = sizeof info;
    if (GetProcessInformation(&psn, &info) != noErr || info.processType != FourCC("APPL"))
        return;
    CFRef<CFStringRef> identifier(CopyProcessBundleIdentifier(&psn));
    for (AppScriptRecord& r : gRecords) {
        if (r.running || !Matches(r, info.processSignature, identifier))
            continue;
        // Taking the first idle match ties one process to one record; a second process of the same
        // application can take only another matching record. With lastCount at 0, a first result
        // of 0 sends nothing.
        r.running = true;
        r.lastCount = 0;
        r.process = psn;
        CheckIfNeedToRunTimer();
        return;
    }
}

void StopRecord(AppScriptRecord* r) {
    r->running = false;
    r->process = {0, 0};
    // The dock is told only if it was last given something other than 0. The timer is left to the
    // caller, which may be stopping several records.
    if (r->lastCount != 0) {
        r->lastCount = 0;
        TellPelorixAppNumberChanged(r->creator, r->bundleIdentifier, 0);
    }
}

void CheckForApplicationQuitting(const ProcessSerialNumber& psn) {
    for (AppScriptRecord& r : gRecords) {
        if (r.running && SameProcess(r.process, psn)) {
            StopRecord(&r);
            CheckIfNeedToRunTimer();
            return;
        }
    }
}

void CheckForApplication() {
    if (gChecking) {
        // kNoProcess starts the walk at the first process. It finds applications already open when
        // checking begins, for which no launch event will come.
        ProcessSerialNumber walk = {0, kNoProcess};
        while (GetNextProcess(&walk) == noErr)
            CheckForApplicationOpening(walk);
    } else {
        for (AppScriptRecord& r : gRecords)
            if (r.running)
                StopRecord(&r);
    }
    CheckIfNeedToRunTimer();
}

OSStatus ApplicationEventHandler(ApplicationEventCallRef next, ApplicationEventRef event, void*) {
    ProcessSerialNumber psn;
    // An event without a process number can't be matched to a record and goes on to the next
    // handler. Any kind but a launch counts as an end, which holds because Initialize registers
    // for just those two.
    if (GetEventParameter(event, kEventParamProcessID, typeProcessSerialNumber, nullptr, sizeof psn,
                          nullptr, &psn) != noErr)
        return CallNextEventHandler(next, event);
    if (GetEventKind(event) == kEventAppLaunched)
        CheckForApplicationOpening(psn);
    else
        CheckForApplicationQuitting(psn);
    return noErr;
}

double IntervalOf(const AppleEvent* event) {
    AEDesc desc = {typeNull, nullptr};
    SInt32 seconds = 0;
    // A missing, unreadable, zero or negative interval falls back to the default, so the timer
    // never gets an interval of 0.
    bool read = AEGetParamDesc(event, keyCheckInterval, typeWildCard, &desc) == noErr &&
                DescToLong(&desc, &seconds) == noErr && seconds > 0;
    AEDisposeDesc(&desc);
    return read ? double(seconds) : kDefaultCheckInterval;
}

// ---- Relaunching the dock ----

std::string PelorixExecutable() {
    FSRef pelorix;
    if (!companion::DoesPelorixExist(&pelorix))
        return "";
    // Each step passes a null on to the next, and PathOf turns it into an empty string, which
    // RelaunchPelorix reports as a file not found.
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &pelorix));
    CFRef<CFBundleRef> bundle(url ? CFBundleCreate(nullptr, url) : nullptr);
    CFRef<CFURLRef> executable(bundle ? CFBundleCopyExecutableURL(bundle) : nullptr);
    return PathOf(executable);
}

void RelaunchPelorix() {
    // The history travels in the environment because the helper ends after this call: it is read
    // from the helper's own variable and passed, with the present time added, to the program
    // started.
    std::vector<double> times = ParseRelaunchTimes(std::getenv(kRelaunchTimesVariable));
    if (!MayRelaunch(&times, MonotonicSeconds())) {
        std::fprintf(stderr,
                     "Pelorix Helper: Pelorix ended again after being started again %d times "
                     "within %g seconds; it is not started again.\n",
                     kMaxRelaunches, kRelaunchWindowSeconds);
        return;
    }
    std::string executable = PelorixExecutable();
    SInt32 pid = 0;
    OSStatus err =
        executable.empty()
            ? OSStatus(fnfErr)
            : PXStartDetachedProgram(
                  executable.c_str(),
                  {std::string(kRelaunchTimesVariable) + "=" + FormatRelaunchTimes(times)}, &pid);
    if (err != noErr)
        std::fprintf(stderr, "Pelorix Helper: Pelorix could not be started again (%d).\n",
                     int(err));
}

void OnPelorixEnded() {
    HandlePelorixTerminated();
}

} // namespace

// Drops times outside the window and times later than now, which a monotonic clock can show after
// a restart of the machine. If kMaxRelaunches remain, the answer is no and now isn't added;
// otherwise now joins the list.
bool MayRelaunch(std::vector<double>* times, double now) {
    std::vector<double> recent;
    for (double t : *times)
        if (now - t < kRelaunchWindowSeconds && t <= now)
            recent.push_back(t);
    *times = recent;
    if (int(recent.size()) >= kMaxRelaunches)
        return false;
    times->push_back(now);
    return true;
}

std::vector<double> ParseRelaunchTimes(const char* text) {
    std::vector<double> times;
    const char* p = text;
    // A bounded number of entries: more than the bound never matters.
    while (p && *p && times.size() < size_t(kMaxRelaunches) * 4) {
        char* end = nullptr;
        double t = std::strtod(p, &end);
        // No number could be read, so parsing stops and keeps what it has: "12.5,13,x" gives 12.5
        // and 13. A null or empty text gives an empty list.
        if (end == p)
            break;
        times.push_back(t);
        p = *end == ',' ? end + 1 : end;
    }
    return times;
}

std::string FormatRelaunchTimes(const std::vector<double>& times) {
    std::string text;
    char number[64];
    for (double t : times) {
        // Milliseconds are enough for the window test; 1.5 and 20 become "1.500,20.000", which
        // ParseRelaunchTimes reads back.
        std::snprintf(number, sizeof number, "%.3f", t);
        text += (text.empty() ? "" : ",") + std::string(number);
    }
    return text;
}

bool ParseCount(const std::string& text, SInt32* count) {
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    size_t last = text.find_last_not_of(" \t\r\n");
    std::string digits = text.substr(first, last - first + 1);
    // Signs, inner spaces and points are refused, so " 12\n" gives 12 but "-3" and "1 2" fail. Ten
    // digits hold the largest SInt32, 2147483647, and keep stoll from overflowing; 9999999999 gets
    // past here and is refused below.
    if (digits.empty() || digits.size() > 10 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    long long value = std::stoll(digits);
    if (value > 0x7FFFFFFFLL)
        return false;
    *count = SInt32(value);
    return true;
}

// Takes one known extension off and reads the rest: four bytes are a creator, so "ABCD.sh" gives
// 0x41424344, and another length is a bundle identifier, as in "com.example.mail.py". The caller
// owns the identifier, which is null if the name isn't valid UTF-8.
void ApplicationOfScript(const std::string& fileName, OSType* creator, CFStringRef* identifier) {
    *creator = 0;
    *identifier = nullptr;
    std::string name = fileName;
    for (const char* extension : {".sh", ".py", ".pl", ".rb"}) {
        const size_t n = std::char_traits<char>::length(extension);
        // The name must be longer than the extension, so a file called just ".sh" keeps its name.
        if (name.size() > n && name.compare(name.size() - n, n, extension) == 0) {
            name.resize(name.size() - n);
            break;
        }
    }
    if (name.size() == 4)
        *creator = OSType(UInt8(name[0])) << 24 | OSType(UInt8(name[1])) << 16 |
                   OSType(UInt8(name[2])) << 8 | OSType(UInt8(name[3]));
    else if (!name.empty())
        *identifier = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
}

void CheckForUnread() {
    if (!gChecking)
        return;
    for (AppScriptRecord& r : gRecords) {
        SInt32 count;
        if (!r.running || !GetScriptResultAsNumber(&r, &count) || count == r.lastCount)
            continue;
        r.lastCount = count;
        if (TellPelorixAppNumberChanged(r.creator, r.bundleIdentifier, count) != noErr)
            return; // the next tick tries again
    }
}

OSErr AppAppleEventHandler(const AppleEvent* event, AppleEvent*, SRefCon refcon) {
    // The refcon carries the event's ID, which lets one handler serve all the events installed in
    // Initialize.
    switch (AEEventID(refcon)) {
    case kHelperStartChecking:
        if (!gChecking) {
            gChecking = true;
            // Set before CheckForApplication, which may start the timer with it. A repeated start
            // changes nothing, not even the interval; kHelperCheckInterval is for that.
            gCheckInterval = IntervalOf(event);
            CheckForApplication();
        }
        return noErr;
    case kHelperCheckInterval:
        HandleCheckDelayChange(IntervalOf(event));
        return noErr;
    case kHelperStopChecking:
        if (gChecking) {
            // Cleared first, because CheckForApplication reads it to choose between looking for
            // applications and stopping all records.
            gChecking = false;
            CheckForApplication();
        }
        return noErr;
    case kHelperStartSplash:
        ShowSplash(event);
        return noErr;
    case kHelperStopSplash:
        HideSplash();
        return noErr;
    case kHelperStartMonitoring:
        gMonitoring = true;
        return noErr;
    case kHelperStopMonitoring:
        gMonitoring = false;
        return noErr;
    case keyQuitEvent:
        Quit();
        return noErr;
    default:
        return noErr;
    }
}

void HandlePelorixTerminated() {
    // The new start comes before the quit, and the helper ends even when that start is refused or
    // fails.
    if (gMonitoring)
        RelaunchPelorix();
    QuitApplicationEventLoop();
}

OSStatus Initialize() {
    OSStatus err = companion::ConnectToPelorix(OnPelorixEnded);
    if (err != noErr)
        return err;
    static const AEEventID kHelperEvents[] = {
        kHelperStartChecking, kHelperStopChecking,    kHelperCheckInterval,  kHelperStartSplash,
        kHelperStopSplash,    kHelperStartMonitoring, kHelperStopMonitoring,
    };
    static const AEEventID kQuit[] = {keyQuitEvent};
    err = companion::InstallPelorixHandlers(kHelperEventClass, kHelperEvents,
                                            int(std::size(kHelperEvents)), AppAppleEventHandler);
    if (err == noErr)
        err = companion::InstallPelorixHandlers(FourCC("aevt"), kQuit, 1, AppAppleEventHandler);
    static const EventTypeSpec kApplicationEvents[] = {
        {kEventClassApplication, kEventAppLaunched},
        {kEventClassApplication, kEventAppTerminated},
    };
    if (err == noErr)
        err = InstallApplicationEventHandler(ApplicationEventHandler, 2, kApplicationEvents,
                                             nullptr, &gApplicationHandler);
    PXStartApplicationEventSources();
    // The folders are read this once, so a script added later is picked up at the helper's next
    // start.
    CheckScriptsFolder();
    return err;
}

int Main() {
    if (Initialize() == noErr) {
        RunApplicationEventLoop();
        // Stops the running records as kHelperStopChecking does, so that counts still shown are
        // set back to 0 before the helper ends.
        if (gChecking) {
            gChecking = false;
            CheckForApplication();
        }
    }
    // The handler is the helper's until it ends: given back here, not left
    // to the teardown of the event layer's statics.
    if (gApplicationHandler)
        RemoveEventHandler(gApplicationHandler);
    gApplicationHandler = nullptr;
    return 0;
}

} // namespace helper
