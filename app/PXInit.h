// Start-up: InitializeProgram carries the program from a built application
// object to a running system (process-wide state, Apple Event handling,
// icons, window groups, the program's folders), then LoadPreferencesAndDocks
// fills the preferences (defaults, then the stored ones), opens the saved
// docks and the automatic docks, imports the desktop's favourite
// applications on the first run, shows the docks and, as its very last step,
// marks the program ready. Until then the application declines every event.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/ui/Windows.h"

// ---- Program-wide state set at start-up -------------------------------------
// (ProgramReady is gStartupFinished and ProgramInBackground gInBackground,
// foundation/PXGlobals.h.)

extern Boolean gProgramInitialising;
extern Boolean gQuitRequested;
extern Boolean gRestartRequested;
// The front process is the file manager.
extern Boolean gFrontIsFileManager;
extern ProcessSerialNumber gOwnProcess;
extern ProcessSerialNumber gFrontProcess;
// The application bundle (also gApplicationFSRef of the bundles).
extern FSRef gApplicationBundleRef;
extern Boolean gContextualMenusAvailable;
extern Boolean gJapaneseTextEncoding;
extern Boolean gAccessibilityForMenus;
extern Boolean gAccessibilityForWindowDock;
extern Boolean gVersionCheckAvailable;
extern Boolean gVersionCheckScheduled;
extern UInt32 gNextVersionCheckTick;
extern Boolean gShowPreferencesRequested;
// The 'null' descriptor and the address of this program ({0, current}).
extern AEDesc gNullDescriptor;
extern AEDesc gSelfAddressDescriptor;
// The system disk's root and the user's home folder.
extern FSRef gSystemDiskRoot;
extern FSRef gHomeFolder;
// The two layer-tab heights.
extern SInt16 gLayerTabHeightLarge;
extern SInt16 gLayerTabHeightSmall;
// The sample text measured for line heights ("!?").
extern CFStringRef gTextSample;
// The shared colours.
extern RGBColor gLightGrey, gPaleGrey, gGrey, gMidGrey, gDarkGrey, gNearBlack;
// The command-key characters of the menu items (string 28 of list 128).
extern CFStringRef gMenuCommandKeys;
// The five window groups.
constexpr int kPXWindowGroupCount = 5;
extern WindowGroupRef gWindowGroups[kPXWindowGroupCount];
// The level of window group n (1-5).
CGWindowLevel PXWindowGroupLevel(int group);

// ---- Start-up ---------------------------------------------------------------

// Once, from the application's start-up: 0 or the first failing step's
// status (reported with this file and line; the program stays not ready).
OSStatus InitializeProgram();
// Defaults, stored (or given older) preferences, companions, docks, the
// automatic docks, the first-run import, the request for the file watch
// (not yet served), showing the docks;
// sets the ready flag last. firstRun receives whether the desktop's
// favourites had not been imported yet; questionHandled is set only when the
// version-check question's third answer was given.
OSStatus LoadPreferencesAndDocks(Boolean importGivenFile, const FSRef* file, Boolean* firstRun,
                                 Boolean* questionHandled);
// Disposes everything loading made, before loading again; 0.
OSStatus TearDownForReload();
// Opens the dock files of the stored open-docks list ("Docks"); the first
// failing open ends it with its status.
OSStatus ReopenDocks();
// Makes the stored preferences file readable and writable by its owner when
// it exists; failures are ignored.
void PreparePreferencesFile();
// Whether other applications' windows can be read (for menus and the window
// dock); 0.
OSStatus ProbeAccessibility();

// Shows the start-up failure (an alert unless alerts are suppressed); 1 when
// err is not 0, which ends the program, else 0.
SInt16 ReportStartupError(OSStatus err);
