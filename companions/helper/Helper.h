// The helper: a background program the dock starts. It runs badge scripts
// for running applications and reports their counts to the dock, and while
// it monitors (classroom mode) it starts the dock again when it ends, a
// bounded number of times.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/processes/Processes.h"

#include <string>
#include <vector>

namespace helper {

// Seconds between checks when the dock names none, or none that can be read.
constexpr double kDefaultCheckInterval = 10.0;
// A badge script has this long to answer, and may print this much.
constexpr int kScriptTimeoutMs = 10000;
constexpr size_t kScriptMaxOutput = 4096;
// Relaunching the dock: at most this many times within this many seconds.
constexpr int kMaxRelaunches = 3;
constexpr double kRelaunchWindowSeconds = 60.0;
// The environment variable that hands the times of the recent relaunches
// (seconds of the system's monotonic clock, comma-separated) to the dock
// started again, and through it to the next helper.
#define kRelaunchTimesVariable "PELORIX_RELAUNCH_TIMES"

// The dock found, the token, the handlers, the scripts; procNotFound when the
// dock does not run (the helper then ends at once).
OSStatus Initialize();
// The dock's events: 'Star', 'Time', 'Stop', 'StaS', 'StoS', 'StaM', 'StoM'
// and 'aevt'/'quit'.
OSErr AppAppleEventHandler(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
// Runs the script of every running application it watches and tells the dock
// each count that changed.
void CheckForUnread();
// The dock ended: started again when monitoring (within the bound), then
// the helper ends.
void HandlePelorixTerminated();

// Whether a relaunch at now is within the bound given the earlier relaunch
// times; the times kept (within the window, now added when allowed).
bool MayRelaunch(std::vector<double>* times, double now);
std::vector<double> ParseRelaunchTimes(const char* text);
std::string FormatRelaunchTimes(const std::vector<double>& times);

// A script's printed result as a count: decimal digits with optional blanks
// around them, at most 2^31 - 1; false for anything else.
bool ParseCount(const std::string& text, SInt32* count);
// The application a script names by its file name: the name without a
// ".sh", ".py", ".pl" or ".rb" extension; four characters name a creator,
// any other name a bundle identifier.
void ApplicationOfScript(const std::string& fileName, OSType* creator, CFStringRef* identifier);

int Main();

} // namespace helper
