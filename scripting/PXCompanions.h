// The program's side of its companions: the desktop trash ("Pelorix
// Trash.app") and the helper ("Pelorix Helper.app") in the bundle's
// resources. They are found by their files, launched and waited for, sent
// their events (class 'DokT' for the trash, 'DokH' for the helper; never
// answered, never queued for a companion that does not run) and quit; the
// helper's badge counts arrive here and are kept in the badge table.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/processes/Processes.h"

enum : AEEventClass { kTrashEventClass = FourCC("DokT"), kHelperEventClass = FourCC("DokH") };
enum : AEEventID {
    kHelperStartSplash = FourCC("StaS"),
    kHelperStartMonitoring = FourCC("StaM"),
    kHelperStopMonitoring = FourCC("StoM"),
    kHelperStartChecking = FourCC("Star"),
    kHelperCheckInterval = FourCC("Time"),
    kHelperStopChecking = FourCC("Stop"),
    kHelperCountChanged = FourCC("Chan"),
};
enum : AEKeyword {
    keyHelperVersion = FourCC("VERS"),
    keyCheckInterval = FourCC("CHKI"),
    keyBadgeCount = FourCC("AUMC"),
};

// Seconds a launched companion has to show up.
constexpr double kCompanionWaitSeconds = 10.0;

// Whether the companion runs, and its process.
Boolean FindTrashProcess(ProcessSerialNumber* psn);
Boolean FindHelperProcess(ProcessSerialNumber* psn);
// 0 at once when it runs already; fnfErr without its file; procNotFound
// (-600) when it does not show up in time; a launch error as it came.
OSStatus LaunchTrashApp();
OSStatus LaunchHelperApp();
// Asks a running companion to quit (not forced); its status, or 0.
OSStatus QuitTrashApp();
OSStatus QuitHelperApp();

// The helper's events; 0 without sending when it does not run.
OSStatus SendHelperStartSplash();
OSStatus SendHelperStartMonitoring();
OSStatus SendHelperStopMonitoring();
OSStatus SendHelperStartChecking();
OSStatus SendHelperCheckInterval();
OSStatus SendHelperStopChecking();
// Seconds between badge checks for the "UpdateApplicationIcons" index (1 to
// 10); 0 for never or any other value, which sends nothing.
SInt32 BadgeCheckIntervalSeconds(SInt32 index);

// A badge count the helper reported ('DokH' 'Chan': the application as a
// creator or a bundle identifier, and its count).
OSErr HandleHelperCountChanged(const AppleEvent* event, AppleEvent* reply, SRefCon);
OSStatus InstallCompanionEventHandlers();

// The badge table: one count per application (by creator, or by bundle
// identifier when the creator is 0), never 0 while it is listed.
UInt32 FindAppBadgeCount(OSType creator, CFStringRef bundleIdentifier);
// Count 0 removes the application's badge; the items follow. Always 0.
OSStatus SetAppBadgeCount(OSType creator, CFStringRef bundleIdentifier, UInt32 count);
