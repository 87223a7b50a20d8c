#include "companions/restarter/Restarter.h"

#include "autodocks/PXProcessLookups.h"
#include "foundation/PXFileQueries.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Launch.h"
#include "platform/ui/Windows.h"

namespace restarter {

namespace {

// The bundle folders between the restarter's own bundle and the dock's:
// Resources, Contents and the dock's bundle.
constexpr int kFoldersUpToPelorix = 3;

ProcessSerialNumber gOwnProcess = {0, 0};
EventLoopTimerRef gTimer = nullptr;

void TimerProc(EventLoopTimerRef, void*) {
    HandleTimer();
}

} // namespace

OSStatus Initialize() {
    OSStatus err = GetCurrentProcess(&gOwnProcess);
    return err ? err : StartTimer();
}

OSStatus StartTimer() {
    StopTimer();
    return InstallEventLoopTimer(GetMainEventLoop(), 0, kCheckInterval,
                                 NewEventLoopTimerUPP(TimerProc), nullptr, &gTimer);
}

void StopTimer() {
    if (gTimer)
        RemoveEventLoopTimer(gTimer);
    gTimer = nullptr;
}

Boolean IsTimerRunning() {
    return gTimer != nullptr;
}

void HandleTimer() {
    ProcessSerialNumber psn;
    if (IsPelorixRunning(&psn))
        return;
    StopTimer();
    QuitApplicationEventLoop();
}

Boolean DoesPelorixExist(FSRef* pelorix) {
    CFBundleRef own = CFBundleGetMainBundle();
    CFRef<CFURLRef> url(own ? CFBundleCopyBundleURL(own) : nullptr);
    FSRef ref;
    if (!pelorix || !url || !CFURLGetFSRef(url, &ref))
        return false;
    for (int i = 0; i < kFoldersUpToPelorix; ++i) {
        FSRef parent;
        if (FSGetParent(&ref, &parent) != noErr)
            return false;
        ref = parent;
    }
    *pelorix = ref;
    return true;
}

Boolean IsPelorixRunning(ProcessSerialNumber* psn) {
    FSRef pelorix;
    return DoesPelorixExist(&pelorix) && IsFSRefRunningProcess(&pelorix, psn);
}

OSStatus LaunchPelorix() {
    FSRef pelorix;
    if (!DoesPelorixExist(&pelorix))
        return fnfErr;
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(nullptr, &pelorix));
    if (!url)
        return fnfErr;
    LSLaunchURLSpec launch = {url, nullptr, nullptr, kLSLaunchDefaults, nullptr};
    return LSOpenFromURLSpec(&launch, nullptr);
}

int Main() {
    if (Initialize() == noErr)
        RunApplicationEventLoop();
    // Nobody is there to hear of a failed launch: the restarter only ends.
    (void)LaunchPelorix();
    return 0;
}

} // namespace restarter
