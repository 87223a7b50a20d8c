// Switching between applications, as the automatic docks offer it.
#pragma once

#include "platform/core/Core.h"

struct ProcessSerialNumber;

// Brings the previously active application to the front (with the reopen
// request): 0, the error of bringing it forward, or procNotFound (-600) when
// there is none.
// Least form until automatic docks are built: there is no recent-use list
// yet, so the previous application is the first process that is neither
// background-only nor the front one, and no other applications are hidden
// after the switch.
OSErr SwitchToPreviousApplication();

// The application switcher one item forwards, and a switch back to the
// previously front application. Least form until automatic docks are built:
// there is no switcher or recent-use list yet (unimpErr).
OSErr SwitchToNextApplication();
OSErr SwitchBetweenFrontApplications();
// The window switcher of the window dock, forwards and backwards. Least form
// until automatic docks are built: no switcher yet (unimpErr).
OSErr SwitchToNextWindow();
OSErr SwitchToPreviousWindow();
// After hiding: brings the most recently used visible application other than
// hidden forward. Least form until the recent-use list exists (unimpErr).
OSErr ActivateNextVisibleApplication(const ProcessSerialNumber* hidden);
// Hides every visible application but the front one and those the hide
// rules spare. Least form until the hide rules are built (unimpErr).
OSErr HideOtherApplications();
// Asks every application to quit but this program. Least form until the
// application lists are built (unimpErr).
OSErr QuitAllApplications();

struct DockRecord;
typedef DockRecord** DockHandle;
// Queues the file manager's selection as a drop on the item, or beeps when
// it holds nothing the item takes. Least form until the file manager is
// asked for its selection: nothing is dropped, it beeps (unimpErr).
OSStatus DropFileManagerSelectionOnSlot(DockHandle dock, UInt32 position, SInt16 layer);
