/*
 * Waits in an event loop until the program has ended, looking at once and then every second, and
 * then launches its bundle. Main calls Initialize, whose timer leads to HandleTimer; the look that
 * finds no process removes the timer and quits the loop, and control falls through to
 * LaunchPelorix.
 */
#include "companions/restarter/Restarter.h"

#include "companions/link/PelorixLink.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/Launch.h"
#include "platform/ui/Windows.h"

namespace restarter {

namespace {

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
    // A timer already installed goes first; otherwise its reference in gTimer would be overwritten
    // and it could no longer be removed.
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
    return companion::DoesPelorixExist(pelorix);
}

Boolean IsPelorixRunning(ProcessSerialNumber* psn) {
    return companion::IsPelorixRunning(psn);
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
    // When Initialize fails no timer is there to quit the loop, so the loop is skipped.
    if (Initialize() == noErr)
        RunApplicationEventLoop();
    // Nobody is there to hear of a failed launch: the restarter only ends.
    (void)LaunchPelorix();
    return 0;
}

} // namespace restarter
