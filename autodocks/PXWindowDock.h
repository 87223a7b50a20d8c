// The window dock: the open windows of other applications as window items.
// One observer per application reports its windows created, destroyed,
// minimised, restored and retitled, and its main-window changes; the dock
// lists the windows that its options allow, marks the front application's
// main window, and keeps the order in which windows last became main.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"
#include "platform/processes/Processes.h"

// Makes the dock (no slot until a window is listed) and its window; -108
// when the window cannot be made.
OSStatus CreateWindowDock();
// Keeps the dock's settings without its items; -50 without a dock.
OSStatus SaveWindowDockSettings();
// Makes the dock when there is none (observing every application and, with
// window-name following on, their titles), then shows it.
OSStatus ShowWindowDock();
// Turns the dock off, keeps its settings, disposes it and forgets every
// window and observer; -50 without a dock.
OSStatus RemoveWindowDock();

// Observes every running application (start-up, showing the dock).
OSStatus ObserveAllApplications();
// Observes one application: only a foreground process, once; its windows
// are tracked and offered to the dock.
OSStatus ObserveApplication(const ProcessSerialNumber* psn);
// Forgets the application and its windows (they leave the dock).
OSStatus StopObservingApplication(const ProcessSerialNumber* psn);
// Forgets every window and observer without touching the dock.
void ForgetAllWindows();
void StopObservingAllApplications();

// Titles follow the windows' own title changes (no polling) while this is
// installed: each change renames the window's slot.
OSStatus InstallWindowTitleTimer();
void RemoveWindowTitleTimer();

// Asks the idle task to forget windows that have gone (after a window
// action failed on one).
void RequestProcessCheck(Boolean check);
// The idle task's share: forgets gone windows when asked, and retries
// failed observer registrations (at most once per 64 ticks).
void ServeWindowChecks(UInt32 now);
// Removes every tracked window whose element is no longer valid.
OSStatus ForgetInvalidWindows();

// Re-filters every tracked window (the listing options changed, or the front
// application changed with only its windows listed).
OSStatus RebuildWindowDock();
// The main-window marks follow the front application.
OSStatus UpdateFrontApplicationWindows(const ProcessSerialNumber* front);

// Whether the window belongs in the dock under its options.
Boolean ShouldListWindow(AXUIElementRef window, const ProcessSerialNumber* psn, Boolean minimised);
// The index of the filled slot that shows the window; false when none.
Boolean FindWindowSlot(AXUIElementRef window, SInt16* index);
// The 1-based position of a window in the order windows last became main
// (the most recent last); 0 when absent.
UInt32 GetWindowRecencyRank(AXUIElementRef element);
// How many windows are tracked (tests).
UInt32 CountTrackedWindows();
