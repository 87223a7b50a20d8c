#include "app/PXMain.h"

#include "app/DockApp.h"
#include "app/PXInit.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/files/Files.h"
#include "platform/menus/Menus.h"
#include "platform/ui/Alerts.h"
#include "platform/ui/Toolkit.h"

#include <cstdio>
#include <malloc.h>
#include <new>
#include <string>

namespace {

constexpr SInt16 kStrSystemRefused = 308;
constexpr const char* kInstanceLockName = "program.lock";

bool SystemIsRefused() {
    SInt32 values[4] = {};
    const OSType selectors[4] = {gestaltSystemVersion, gestaltSystemVersionMajor,
                                 gestaltSystemVersionMinor, gestaltSystemVersionBugFix};
    const SInt32* answers[4] = {};
    for (int i = 0; i < 4; ++i)
        answers[i] = Gestalt(selectors[i], &values[i]) == noErr ? &values[i] : nullptr;
    if (answers[0])
        gSystemVersion = UInt32(values[0]);
    return SystemVersionIsRefused(answers[0], answers[1], answers[2], answers[3]);
}

void RecordQuickTimeVersion() {
    SInt32 version = 0;
    gQuickTimeVersion = Gestalt(gestaltQuickTimeVersion, &version) == noErr
                            ? SInt32(SInt16(UInt32(version) >> 16))
                            : 0;
}

void CopyBundleLanguageCode() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    gBundleLanguageCode =
        bundle ? CFBundleCopyLocalizedString(bundle, CFSTR("LanguageCode"), nullptr, nullptr)
               : nullptr;
}

// The first quit signal is a quit request; a second one (the first could not
// be acted on) ends the program at once, still saving what has unsaved
// changes.
void OnQuitSignal(int, void*) {
    static int signals = 0;
    if (++signals > 1 || !TheApplication)
        QuitApplicationNow(0);
    // An open menu, alert or dialog would hold the request until the user
    // answered it: each is answered as cancelled, and so is every one the
    // way to the quit would ask.
    PXCancelOpenPopUps();
    PXCancelModalDialogs();
    RequestQuit();
}

// Asks the running copy to come forward (the reopen event, without waiting
// for an answer).
void BringOtherCopyForward(const std::string& socket) {
    AppleEvent event = {typeNull, nullptr}, reply = {typeNull, nullptr};
    AEAddressDesc target = {typeNull, nullptr};
    if (AECreateAppleEvent(kCoreEventClass, kAEReopenApplication, &target, kAutoGenerateReturnID,
                           kAnyTransactionID, &event) == noErr)
        PXAESendToSocket(socket.c_str(), &event, &reply, kAENoReply, 120);
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
}

// One running copy per user: two copies would overwrite each other's dock
// files and preferences. False when another copy runs (it was asked to come
// forward).
bool BecomeTheRunningCopy() {
    ProcessSerialNumber own;
    char socket[1024] = "";
    if (PXGetOwnProcessSerialNumber(&own) == noErr)
        PXAEGetSocketPath(&own, socket, sizeof socket);
    std::string other;
    switch (PXAcquireInstanceLock(kInstanceLockName, socket, &other)) {
    case kPXInstanceLockAcquired:
        return true;
    case kPXInstanceLockHeld:
        fprintf(stderr, "Pelorix is already running; bringing it forward.\n");
        if (!other.empty())
            BringOtherCopyForward(other);
        return false;
    case kPXInstanceLockFailed:
    default:
        fprintf(stderr,
                "Pelorix: the lock of the running copy cannot be made in %s; "
                "going on without it.\n",
                PXInstanceLockFolder().c_str());
        return true;
    }
}

int RunApplication() {
    TPelorixApp* app = nullptr;
    int status = 0;
    try {
        app = new TPelorixApp;
        app->Run();
    } catch (ExceptionCode code) {
        status = 1;
        fprintf(stderr, "Pelorix: start-up failed (error %d).\n", int(code));
    } catch (const std::bad_alloc&) {
        status = 1;
        fprintf(stderr, "Pelorix: out of memory.\n");
    }
    delete app;
    return status;
}

} // namespace

bool SystemVersionIsRefused(const SInt32* version, const SInt32* major, const SInt32* minor,
                            const SInt32* bugFix) {
    if (!version || *version <= 0x1048)
        return true;
    return major && minor && bugFix && *major == 10 && *minor == 4 && *bugFix <= 10;
}

int PelorixMain(int, char**) {
    // The toolkit's worker threads (the bus, settings, file watching) would
    // each get a heap of their own, half a megabyte of pages kept for a few
    // small blocks; they allocate seldom enough to share the main one.
    mallopt(M_ARENA_MAX, 1);
    PXSetMimeDatabaseFolders();
    bool refused = SystemIsRefused();
    RecordQuickTimeVersion();
    CopyBundleLanguageCode();
    if (!PXToolkitInit()) {
        fprintf(stderr, "Pelorix: no display to show the docks on (is DISPLAY set?).\n");
        return 1;
    }
    if (refused) {
        ShowStopAlert(kStrSystemRefused);
        return 1;
    }
    if (!BecomeTheRunningCopy())
        return 0;
    PXInstallQuitSignalHandler(OnQuitSignal, nullptr);
    PXStartApplicationEventSources();
    int status = RunApplication();
    PXInstallQuitSignalHandler(nullptr, nullptr);
    PXReleaseInstanceLock();
    // The program-wide code is a raw reference; the holder takes it at the end.
    const CFRef<CFStringRef> code(std::exchange(gBundleLanguageCode, nullptr));
    return status;
}
