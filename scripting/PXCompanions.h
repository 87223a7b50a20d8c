// The program's side of its companions: the desktop trash ("Pelorix
// Trash.app") and the helper ("Pelorix Helper.app") in the bundle's
// resources. They are found by their files, launched without waiting, sent
// their events (class 'DokT' for the trash, 'DokH' for the helper; never
// answered, never queued for a companion that does not run) and quit; the
// helper's badge counts arrive here and are kept in the badge table.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/processes/Processes.h"

#include <functional>

enum : AEEventClass { kTrashEventClass = FourCC("DokT"), kHelperEventClass = FourCC("DokH") };
enum : AEEventID {
    kHelperStartSplash = FourCC("StaS"),
    kHelperStopSplash = FourCC("StoS"),
    kHelperStartMonitoring = FourCC("StaM"),
    kHelperStopMonitoring = FourCC("StoM"),
    kHelperStartChecking = FourCC("Star"),
    kHelperCheckInterval = FourCC("Time"),
    kHelperStopChecking = FourCC("Stop"),
    kHelperCountChanged = FourCC("Chan"),
    kTrashInit = FourCC("Init"),
    kTrashPreference = FourCC("Pref"),
    kTrashState = FourCC("Tras"),
    kTrashReposition = FourCC("RepT"),
    kTrashSavePosition = FourCC("SavP"),
    kTrashPositionChanged = FourCC("TrsP"),
    kTrashOpenPreferences = FourCC("OTrP"),
    kTrashEmpty = FourCC("ETra"),
    kTrashEmptyVolume = FourCC("EVTr"),
};
enum : AEKeyword {
    keyHelperVersion = FourCC("VERS"),
    keyCheckInterval = FourCC("CHKI"),
    keyBadgeCount = FourCC("AUMC"),
    keyTrashPreference = FourCC("Pref"),
    keyTrashValue = FourCC("Valu"),
    keyTrashFull = FourCC("Tras"),
    keyTrashCount = FourCC("TNum"),
    keyEmptySecurely = FourCC("SDel"),
    keyEmptyWithoutWarning = FourCC("NoDl"),
    keyTrashVolume = FourCC("TVol"),
};

// The trash companion's texts (string list 136) and the preferences pane of
// the desktop trash.
constexpr SInt16 kEjectNameText = 13;
constexpr SInt32 kDesktopTrashPanel = 9;

// Seconds a launched companion has to show up.
constexpr double kCompanionWaitSeconds = 10.0;

// Whether the companion runs, and its process.
Boolean FindTrashProcess(ProcessSerialNumber* psn);
Boolean FindHelperProcess(ProcessSerialNumber* psn);
// Told once whether a launched companion takes events: 0, fnfErr without
// its file, procNotFound (-600) when it ended or did not show up in time, or
// a launch error as it came.
typedef std::function<void(OSStatus err)> CompanionReadyProc;
// Starts the companion and returns at once; ready is called from the event
// loop when the companion's event socket appears, it ends or the time runs
// out, and at once when it runs already or cannot be started. A launch asked
// for while one waits joins it.
void LaunchTrashApp(CompanionReadyProc ready);
void LaunchHelperApp(CompanionReadyProc ready);
// Companions are started with a token of their launch in their environment;
// the events between them carry it, and each side takes events only from
// the other process with that token.
// Asks a running companion to quit (not forced); its status, or 0. One still
// starting quits once its launch has been answered.
OSStatus QuitTrashApp();
OSStatus QuitHelperApp();

// The trash companion's events; 0 without sending when it does not run.
// Every desktop-trash setting with the trash's state (its first one makes
// the window appear).
OSStatus SendTrashInit();
// One setting changed: a Boolean, an integer, a text, or the bytes of an
// icon family (none: the system icon).
OSStatus SendTrashPreferenceBoolean(OSType code, Boolean value);
OSStatus SendTrashPreferenceLong(OSType code, SInt32 value);
OSStatus SendTrashPreferenceString(OSType code, CFStringRef text);
OSStatus SendTrashPreferenceHandle(OSType code, Handle data);
// The window is placed again from the stored offset type, offset and
// position.
OSStatus SendTrashReposition();
// The window's place is recorded by the companion, which reports it back.
OSStatus SendTrashSavePosition();
// Told once whether the trash companion started: the settings go to it
// (its window appears); one that cannot start turns the desktop trash off.
void DesktopTrashLaunched(OSStatus err);
// The trash became full or empty, or holds another number of items.
OSStatus SendTrashState();
// The trash companion's events ('TrsP', 'OTrP', 'ETra', 'EVTr'; refcon the
// event's ID): stored or queued for the idle task. Events of any other
// process than the companion this program started are refused
// (errAEPrivilegeError).
OSErr HandleTrashAppEvent(const AppleEvent* event, AppleEvent* reply, SRefCon refcon);
// Empties the trash, or one volume's, as the companion asked; each request
// once.
void ServeTrashRequests();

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
// creator or a bundle identifier, and its count). Refused
// (errAEPrivilegeError) from any process but the helper this program
// started, with the token of that launch.
OSErr HandleHelperCountChanged(const AppleEvent* event, AppleEvent* reply, SRefCon);
OSStatus InstallCompanionEventHandlers();

// The badge table: one count per application (by creator, or by bundle
// identifier when the creator is 0), never 0 while it is listed.
UInt32 FindAppBadgeCount(OSType creator, CFStringRef bundleIdentifier);
// Count 0 removes the application's badge; the items follow. Always 0.
OSStatus SetAppBadgeCount(OSType creator, CFStringRef bundleIdentifier, UInt32 count);
