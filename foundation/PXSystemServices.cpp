/*
 * Reaches system services that may be absent and wraps them so that callers get an error, null or
 * a default instead. Framework functions and constants are looked up by name at run time, mostly
 * once per symbol, behind a table of framework bundles. The rest finds display names for
 * processes, checks administrator rights, plays sound resources and opens movies from sound files.
 * Sound playback shares one channel and a few globals: starting a sound stops the previous one,
 * the channel's callback only marks the end, and a later call must release the finished sound.
 */
#include "foundation/PXSystemServices.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/processes/Processes.h"
#include "platform/resources/ResourceManager.h"
#include "platform/security/Authority.h"
#include "platform/services/Services.h"
#include "settings/PXPrefs.h"

#include <cstring>
#include <string>

FSRef gApplicationFSRef = {};

// ---- Frameworks and late-bound symbols -------------------------------------------

namespace {

// The order must match FrameworkIndex, whose values index both this table and gFrameworks.
const char* const kFrameworks[] = {"Carbon.framework", "ApplicationServices.framework",
                                   "CoreFoundation.framework", "CoreServices.framework"};
enum FrameworkIndex { kCarbon, kAppServices, kCoreFoundation, kCoreServices };

// One kept bundle per framework; a failed load is tried again next time.
CFBundleRef gFrameworks[4] = {};

CFBundleRef Framework(FrameworkIndex which) {
    if (!gFrameworks[which]) {
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kFrameworks[which], kCFStringEncodingUTF8));
        // The result is not checked here: on failure the slot stays null, which is what makes the
        // next call try again. The reference gained on success is held in the table and not
        // released.
        LoadFrameworkBundle(name, false, &gFrameworks[which]);
    }
    return gFrameworks[which];
}

// The symbol in the framework (the running program); null when either is
// missing.
void* Symbol(FrameworkIndex which, const char* name) {
    // The framework only decides whether to look at all; the lookup itself takes nothing but the
    // name.
    return Framework(which) ? PXLookUpSymbol(name) : nullptr;
}

// A symbol looked up once and kept (missing stays missing).
struct KeptSymbol {
    FrameworkIndex framework;
    const char* name;
    bool tried = false;
    void* address = nullptr;
    void* Get() {
        if (!tried) {
            address = Symbol(framework, name);
            // A miss is final only when the framework itself was there. If the framework could not
            // be loaded, tried stays false and the next Get() searches again.
            tried = address != nullptr || Framework(framework) != nullptr;
        }
        return address;
    }
};

CFStringRef DataString(KeptSymbol& symbol) {
    // The symbol is the address of a variable that holds the string, so it is read through once.
    // The string is not retained, and callers must not release it.
    void* p = symbol.Get();
    return p ? *static_cast<CFStringRef*>(p) : nullptr;
}

} // namespace

OSStatus LoadFrameworkBundle(CFStringRef frameworkName, bool privateFramework,
                             CFBundleRef* outBundle) {
    if (!outBundle)
        return paramErr;
    *outBundle = nullptr;
    if (privateFramework)
        return coreFoundationUnknownErr; // this desktop has no private frameworks
    std::string name = PXStringUTF8(frameworkName);
    for (const char* known : kFrameworks) {
        if (name != known)
            continue;
        CFBundleRef main = CFBundleGetMainBundle();
        if (!main)
            return coreFoundationUnknownErr;
        // The known framework names all stand for the running program's own bundle. It is retained
        // because CFBundleGetMainBundle gives no ownership, while the caller of this function
        // receives a reference.
        CFRetain(main);
        *outBundle = main;
        return noErr;
    }
    return coreFoundationUnknownErr;
}

void* GetCarbonFrameworkFunctionPtr(CFStringRef name) {
    return Symbol(kCarbon, PXStringUTF8(name).c_str());
}

void* GetAppServicesFrameworkFunctionPtr(CFStringRef name) {
    return Symbol(kAppServices, PXStringUTF8(name).c_str());
}

// Gives the address of the named variable, not its value; a caller after a string constant must
// read through the pointer, as DataString does.
void* GetApplicationServicesData(CFStringRef name) {
    return Symbol(kAppServices, PXStringUTF8(name).c_str());
}

void* GetCoreFoundationData(CFStringRef name) {
    return Symbol(kCoreFoundation, PXStringUTF8(name).c_str());
}

void* GetCoreServicesData(CFStringRef name) {
    return Symbol(kCoreServices, PXStringUTF8(name).c_str());
}

OSStatus SetSystemDockAutoHide(bool on) {
    // Looked up again on every call while missing.
    auto set =
        reinterpret_cast<void (*)(Boolean)>(Symbol(kAppServices, "CoreDockSetAutoHideEnabled"));
    if (!set)
        return cfragNoSymbolErr;
    set(on);
    return noErr;
}

bool GetSystemDockAutoHide() {
    auto get = reinterpret_cast<Boolean (*)()>(Symbol(kAppServices, "CoreDockGetAutoHideEnabled"));
    // A missing function reads as auto-hide off.
    return get ? get() != 0 : false;
}

OSStatus SetWindowTransformCompat(WindowRef window, CGAffineTransform transform) {
    // The static keeps the symbol between calls, so a found address is not looked up again. The
    // functions below do the same.
    static KeptSymbol symbol{kCarbon, "SetWindowTransform"};
    auto f = reinterpret_cast<OSStatus (*)(WindowRef, CGAffineTransform)>(symbol.Get());
    return f ? f(window, transform) : cfragNoSymbolErr;
}

CGSConnection PXGetDefaultConnection() {
    static KeptSymbol symbol{kAppServices, "_CGSDefaultConnection"};
    auto f = reinterpret_cast<CGSConnection (*)()>(symbol.Get());
    return f ? f() : 0;
}

namespace {

typedef OSStatus (*WindowTagsProc)(CGSConnection, CGSWindow, CGSWindowTag*, int);

// The three tag functions share this signature and differ only in their symbol, so each passes its
// own static KeptSymbol.
OSStatus CallTags(KeptSymbol& symbol, CGSConnection c, CGSWindow w, CGSWindowTag* tags, int size) {
    auto f = reinterpret_cast<WindowTagsProc>(symbol.Get());
    return f ? f(c, w, tags, size) : cfragNoSymbolErr;
}

} // namespace

OSStatus PXClearWindowTags(CGSConnection c, CGSWindow w, CGSWindowTag* tags, int tagSize) {
    static KeptSymbol symbol{kAppServices, "CGSClearWindowTags"};
    return CallTags(symbol, c, w, tags, tagSize);
}

OSStatus PXSetWindowTags(CGSConnection c, CGSWindow w, CGSWindowTag* tags, int tagSize) {
    static KeptSymbol symbol{kAppServices, "CGSSetWindowTags"};
    return CallTags(symbol, c, w, tags, tagSize);
}

OSStatus PXGetWindowTags(CGSConnection c, CGSWindow w, CGSWindowTag* tags, int tagSize) {
    static KeptSymbol symbol{kAppServices, "CGSGetWindowTags"};
    return CallTags(symbol, c, w, tags, tagSize);
}

CFStringRef GetNumberFormatterMaxFractionDigitsKey() {
    static KeptSymbol symbol{kCoreFoundation, "kCFNumberFormatterMaxFractionDigits"};
    return DataString(symbol);
}

CFStringRef GetNumberFormatterMinFractionDigitsKey() {
    static KeptSymbol symbol{kCoreFoundation, "kCFNumberFormatterMinFractionDigits"};
    return DataString(symbol);
}

CFStringRef GetUTTagClassOSType() {
    static KeptSymbol symbol{kAppServices, "kUTTagClassOSType"};
    return DataString(symbol);
}

CFStringRef GetMDItemPathKey() {
    static KeptSymbol symbol{kCoreServices, "kMDItemPath"};
    return DataString(symbol);
}

// ---- System Dock ------------------------------------------------------------------

// The system Dock applies a changed auto-hide when a distributed notification
// tells it so. No system Dock listens on this desktop, and its functions are
// not found here (the set answers -2802), so no announcement is posted.

OSStatus EnableSystemDockAutoHide() {
    // Where the Dock functions are missing, the state reads as off: this function then goes on to
    // the set and returns cfragNoSymbolErr, while DisableSystemDockAutoHide finds nothing to do
    // and returns noErr.
    if (GetSystemDockAutoHide())
        return noErr;
    return SetSystemDockAutoHide(true);
}

OSStatus DisableSystemDockAutoHide() {
    if (!GetSystemDockAutoHide())
        return noErr;
    return SetSystemDockAutoHide(false);
}

// ---- Processes and rights -----------------------------------------------------------

namespace {

CFStringRef CreateUTF8String(const std::string& s) {
    return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

// The bundle name of the program's bundle (a program at
// NAME.app/Contents/MacOS/...); null when it has none.
CFStringRef CopyBundleNameOfProgram(const std::string& program) {
    // The search runs from the end, so a program inside a nested bundle gets the inner one:
    // /A.app/Contents/MacOS/B.app/Contents/MacOS/b gives /A.app/Contents/MacOS/B.app.
    size_t at = program.rfind("/Contents/MacOS/");
    if (at == std::string::npos)
        return nullptr;
    CFRef<CFStringRef> folder(CreateUTF8String(program.substr(0, at)));
    CFRef<CFURLRef> url(
        folder ? CFURLCreateWithFileSystemPath(nullptr, folder, kCFURLPOSIXPathStyle, true)
               : nullptr);
    CFRef<CFBundleRef> bundle(url ? CFBundleCreate(nullptr, url) : nullptr);
    if (!bundle)
        return nullptr;
    CFTypeRef name = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleName"));
    if (!name || CFGetTypeID(name) != CFStringGetTypeID())
        return nullptr;
    // The value belongs to the bundle, which is released on return, so the name needs a reference
    // of its own.
    return static_cast<CFStringRef>(CFRetain(name));
}

// The low half of the serial number is the process id. Asking for that id's current serial number
// and comparing the high half rejects a number that no longer matches the process.
bool SameProcess(const ProcessSerialNumber* psn) {
    ProcessSerialNumber now;
    return PXGetProcessSerialNumberForPid(SInt32(psn->lowLongOfPSN), &now) == noErr &&
           now.highLongOfPSN == psn->highLongOfPSN;
}

} // namespace

OSStatus CopyProcessDisplayName(const ProcessSerialNumber* psn, CFStringRef* outName) {
    if (!psn || !outName)
        return paramErr;
    *outName = nullptr;
    if (!SameProcess(psn))
        return procNotFound;
    SInt32 pid = SInt32(psn->lowLongOfPSN);
    std::string program;
    bool haveProgram = PXCopyProcessExecutablePath(pid, &program);
    // The process's name is its application's (the desktop entry's name for
    // a program the desktop knows), else its program's.
    CFStringRef processName = nullptr;
    if (CopyProcessName(psn, &processName) == noErr && processName) {
        CFRef<CFStringRef> name(processName);
        CFRef<CFStringRef> bundleName(haveProgram ? CopyBundleNameOfProgram(program) : nullptr);
        // The bundle's name wins only when it is strictly shorter: "Viewer" replaces "Viewer
        // Helper", but a name of equal length does not.
        if (bundleName && CFStringGetLength(bundleName) > 0 && name &&
            CFStringGetLength(bundleName) < CFStringGetLength(name))
            name = bundleName;
        if (name) {
            *outName = name.release();
            return noErr;
        }
    }
    if (!haveProgram)
        return procNotFound;
    // Without a process name the program's file name is used, which needs the path found above.
    FSRef ref;
    OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(program.c_str()), &ref, nullptr);
    if (err != noErr)
        return err;
    *outName = CopyFSRefNameAsCFString(&ref, true);
    return *outName ? OSStatus(noErr) : OSStatus(fnfErr);
}

bool IsAdminUser() {
    return PXProcessIsInGroup("sudo") || PXProcessIsInGroup("admin") || PXProcessIsInGroup("wheel");
}

bool ObtainAdminAuthorization() {
    // The program comes to the front before the authorization is requested. The function handed
    // over dispatches events, so other handlers may run before this call returns. Any result but
    // noErr counts as refusal.
    ComeToFrontForAlert();
    return PXCheckPolkitAuthorization("example.orrinworks.pelorix.admin",
                                      [] { WaitAndDispatchEvent(16); }) == noErr;
}

// ---- Resource sounds ------------------------------------------------------------------

Handle gPlayingSound = nullptr;
// True from the start of a sound until it is stopped or released, so it can still be true after
// the sound has ended; gSoundFinished tells the two apart.
Boolean gSoundPlaying = false;
Boolean gSoundFinished = false;

namespace {

SndChannelPtr gSoundChannel = nullptr;
UInt32 gReleasedSounds = 0;

void SoundChannelCallback(SndChannelPtr, SndCommand*) {
    // Only the flag is set here. Unlocking and releasing the resource is left to
    // PXReleaseFinishedResourceSound, outside the channel's callback.
    gSoundFinished = true;
}

void ReleaseSound(Handle sound) {
    if (!sound)
        return;
    // Undoes the HLockHi made when the sound was started, then gives the resource back.
    HUnlock(sound);
    ReleaseResource(sound);
    gReleasedSounds++;
}

} // namespace

SndChannelPtr PXGetResourceSoundChannel() {
    return gSoundChannel;
}

UInt32 PXCountReleasedResourceSounds() {
    return gReleasedSounds;
}

OSErr PXStopResourceSound(Handle keep) {
    if (!gSoundPlaying || !gSoundChannel)
        return noErr;
    // Quiet stops the sound now playing, and flush then removes the commands still queued, among
    // them the callback. Left in the queue, that callback could mark the next sound as finished
    // while it plays. If quiet fails, the state is left as it was.
    SndCommand quiet = {quietCmd, 0, 0};
    OSErr err = SndDoImmediate(gSoundChannel, &quiet);
    if (err != noErr)
        return err;
    SndCommand flush = {flushCmd, 0, 0}; // its callback no longer applies
    SndDoImmediate(gSoundChannel, &flush);
    gSoundPlaying = false;
    // The caller passes as keep a sound it is about to play again; releasing that one would leave
    // it with a dead handle.
    if (gPlayingSound != keep)
        ReleaseSound(gPlayingSound);
    gPlayingSound = nullptr;
    return noErr;
}

OSErr PXReleaseFinishedResourceSound() {
    // A sound that ends by itself stays locked in memory until this call or a stop releases it, so
    // this must be called from time to time. With nothing finished it does nothing.
    if (gSoundPlaying && gSoundFinished) {
        ReleaseSound(gPlayingSound);
        gPlayingSound = nullptr;
        gSoundPlaying = gSoundFinished = false;
    }
    return noErr;
}

OSErr PlaySoundResource(Handle sound, bool async) {
    if (!sound)
        return paramErr;
    // The channel is made for the first sound and kept for later ones. After a failure it is set
    // back to null, so the next call tries again.
    if (!gSoundChannel) {
        OSErr err = SndNewChannel(&gSoundChannel, sampledSynth, 0, SoundChannelCallback);
        if (err != noErr) {
            gSoundChannel = nullptr;
            return err;
        }
    }
    // Passing the new sound as the one to keep lets a sound be restarted while it is already
    // playing.
    PXStopResourceSound(sound);
    gSoundPlaying = true;
    gPlayingSound = sound;
    // Cleared after the stop, so that the end of the previous sound is not taken for the end of
    // this one.
    gSoundFinished = false;
    UInt32 v = gPrefs.SoundVolume;
    UInt32 half = v < 255 ? v : 0x0100; // v/256 on each channel; 255 is full
    // The high and low halves hold the volumes of the two channels: a setting of 128 gives
    // 0x00800080, half volume on both, and 255 or more gives 0x01000100.
    SndCommand volume = {volumeCmd, 0, SInt32(half << 16 | half)};
    SndDoImmediate(gSoundChannel, &volume);
    // The handle must stay locked while the sound plays, because an asynchronous SndPlay returns
    // before its data has been used up.
    HLockHi(sound);
    OSErr err = SndPlay(gSoundChannel, sound, async);
    if (err != noErr) {
        // Nothing plays: the sound stays the caller's, and nothing waits
        // for it to finish.
        HUnlock(sound);
        gSoundPlaying = false;
        gPlayingSound = nullptr;
        return err;
    }
    // Queued after the sound, so the channel reaches it only when the sound is done. Passing false
    // makes SndDoCommand wait for room in a full queue rather than drop the command.
    SndCommand callback = {callBackCmd, 0, 0};
    SndDoCommand(gSoundChannel, &callback, false);
    return noErr;
}

OSErr PlayNamedSoundResource(CFStringRef name, bool async) {
    Str255 pascal;
    if (!name || !CFStringGetPascalString(name, pascal, sizeof pascal, GetAppTextEncoding()))
        return paramErr;
    // Get1NamedResource looks only in the current resource file. Once started, the sound belongs
    // to the playback code, which releases it after it ends or is stopped.
    Handle sound = Get1NamedResource(FourCC("snd "), pascal);
    return sound ? PlaySoundResource(sound, async) : OSErr(resNotFound);
}

// ---- Movies from sound files ----------------------------------------------------------

Movie NewMovieFromSoundFile(const FSRef* soundFile, Handle) {
    UInt8 path[4096];
    if (!soundFile || FSRefMakePath(soundFile, path, sizeof path) != noErr)
        return nullptr;
    Movie movie = PXNewMovieFromSoundFilePath(reinterpret_cast<const char*>(path));
    // Movie volumes are 8.8 fixed-point numbers, so 0x0100 is 1.0, full volume.
    if (movie)
        SetMovieVolume(movie, 0x0100);
    return movie;
}

void PrerollMovieAtCurrentTime(Movie movie) {
    // Prepares the movie from where it stands, at the rate it is meant to play, so that a
    // following start need not wait for data.
    if (movie)
        PrerollMovie(movie, GetMovieTime(movie, nullptr), GetMoviePreferredRate(movie));
}

SInt32 GetMovieDurationInSeconds(Movie movie) {
    TimeScale scale = GetMovieTimeScale(movie);
    // Durations are counted in units of the time scale and the division drops the fraction: 1500
    // units at 600 per second give 2. The test also keeps a scale of 0 from being divided by.
    return scale > 0 ? GetMovieDuration(movie) / scale : 0;
}
