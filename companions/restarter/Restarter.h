// The restarter: a small background program that the dock starts while it
// quits for a restart. It waits until the dock has gone and starts it again,
// once. It finds the dock by its own place inside the dock's bundle.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/processes/Processes.h"

namespace restarter {

// Seconds between two looks at whether the dock is still running.
constexpr double kCheckInterval = 1.0;

// The own process, then the timer; the first error.
OSStatus Initialize();
// (Re)installs the timer: a first look at once, then every check interval.
OSStatus StartTimer();
void StopTimer();
Boolean IsTimerRunning();
// One look: once the dock is gone the timer stops and the wait ends.
void HandleTimer();
// The dock's bundle: three folders above the restarter's own bundle.
Boolean DoesPelorixExist(FSRef* pelorix);
Boolean IsPelorixRunning(ProcessSerialNumber* psn);
// Starts the dock with no documents; fnfErr when its bundle is not found.
OSStatus LaunchPelorix();
// The whole run: wait (unless that cannot start), launch, and the exit code.
int Main();

} // namespace restarter
