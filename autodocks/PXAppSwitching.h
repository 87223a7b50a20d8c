// Switching between applications: to the one used before, to the next one
// after hiding, and cycling through the automatic docks with hot keys.
#pragma once

#include "platform/core/Core.h"

struct ProcessSerialNumber;

// The application that was in front before the front one: the
// second-to-last of the recent-use list, else the first application that is
// not in front; procNotFound (-600) when there is none.
OSErr GetPreviousApplication(ProcessSerialNumber* psn);
// Brings the previous application to the front, and hides the others when
// the preferences ask it for the program's own switches.
OSErr SwitchToPreviousApplication();
// The same, waiting until it is in front and sending it the reopen request
// when the preferences say so (before pasting into it).
OSErr ActivatePreviousApplicationForPaste();
// Switches between the two front applications (the previous one comes
// forward).
OSErr SwitchBetweenFrontApplications();
// After hiding: brings the most recently used visible application other
// than hidden forward; the program itself when none is left.
OSErr ActivateNextVisibleApplication(const ProcessSerialNumber* hidden);

struct DockRecord;
typedef DockRecord** DockHandle;

// Cycles to the dock after from in the dock list (backwards: before it),
// wrapping at the ends; with no from, the first (last) dock. Hidden docks
// are passed over while some dock is shown; the dock left is minimised when
// it minimises in the background and another dock is shown. The dock come
// to is maximised (undoably), brought to the front, and its first item
// selected unless it is a button or single-click dock. 0 with no dock at all
// or nothing else to go to; the first failure of a step (reported), leaving
// the docks as far as they got.
OSStatus CycleDocks(DockHandle from, Boolean backwards);

// Queues the file manager's selection as a drop on the item, or beeps when
// it holds nothing the item takes. The desktop's file managers cannot be
// asked for their selection: nothing is dropped, it beeps (unimpErr).
OSStatus DropFileManagerSelectionOnSlot(DockHandle dock, UInt32 position, SInt16 layer);
