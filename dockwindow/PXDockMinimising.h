// Minimising a dock to its small strip (a drawer: closing it, so that only
// its lip shows at the screen edge) and maximising it again, with their
// sounds, titles, placement and fades; bringing a dock to the user; the
// docks that follow the program between foreground and background, and those
// brought up during the current pass of the event loop; and the
// drawer that opens while the mouse rests at it and closes again once the
// mouse has left.
//
// The pop-up follows the pointer's crossing and motion events on the dock
// windows (which drive the hover tracking); a drawer waiting for its delay
// to open, or to close after the mouse left, is timed by a one-shot timer,
// so nothing runs while the pointer is elsewhere and no drawer waits.
#pragma once

#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The extra pop-up bytes among a dock's drawer and pop-up tracking bytes
// (next to the mouse-over bytes of dockwindow/PXDockShowing.h).
enum : int {
    kTrackEntered = 3,           // the mouse came in since the drawer last closed
    kTrackMouseHasLeft = 4,      // the mouse left since the drawer last closed
    kTrackShownTemporarily = 5,  // opened by a hot spot or a drag
    kTrackMouseHasBeenInside = 6 // the mouse has been in it since
};

// -50 for a missing dock; 0 when not minimised. Unhides a hidden dock,
// plays the maximise sound (not while starting up), shows the name in the
// title, sizes and places the window (a drawer slides out), redraws it and
// fades it to its translucency unless dontFade or the mouse is in it.
// dontSelect leaves the window order alone.
OSStatus MaximiseDock(DockHandle dock, Boolean dontSelect, Boolean dontFade);
// -50 for a missing dock; 0 when already minimised. The same the other way.
OSStatus MinimiseDock(DockHandle dock, Boolean dontFade);
// Turns "DocksHidden" off, unhides the dock and brings its window forward,
// maximising it when asked; with selectFirstItem the first item of its shown
// layer becomes the selection (not for button and single-click docks).
OSStatus BringDockForward(DockHandle dock, Boolean maximise, Boolean selectFirstItem);
// Every dock of the list in order; the first failure ends it.
OSErr MaximiseAllDocks();
OSErr MinimiseAllDocks();
// The program came to the front: every other minimised dock with
// "MaximiseInForeground" is maximised and noted as brought up for this pass
// of the event loop (a click that brought it up acts on nothing else).
OSErr MaximiseOtherDocksInForeground(DockHandle exceptDock);
// The docks brought up from the minimised state during the current pass of
// the event loop: a click that brought its dock up does not also act on the
// dock's selection. ForgetDocksBroughtUp empties the list for the next pass.
void NoteDockBroughtUp(DockHandle dock);
Boolean DockWasJustBroughtUp(DockHandle dock);
void ForgetDocksBroughtUp();
// Set while some dock is marked as opened by a drag.
extern Boolean gSomeDockOpenedByDrag;
// Once a drag is over: every other dock a drag opened is minimised again
// and unmarked; the flag stays only while exceptDock is still marked.
OSStatus MinimiseDocksMaximisedByDrag(DockHandle exceptDock);
// The program went to the back: every other dock with
// "MinimiseInBackground" that is not minimised is minimised.
OSStatus MinimiseOtherDocksInBackground(DockHandle exceptDock);
// Makes the first filled slot of the shown layer the only selection, tells
// who follows the focus and shows its label when the docks follow the mouse;
// an empty layer leaves nothing selected.
OSStatus SelectFirstItemOfDock(DockHandle dock);

// The pop-up of one dock with the mouse inside it, and the closing of one
// with the mouse outside it.
OSStatus PopUpDrawerUnderMouse(DockHandle dock);
OSStatus ReminimiseDrawerAfterMouse(DockHandle dock);
// One pass over every dock: the pop-up for the dock under the mouse, the
// closing for the others; arms the one-shot timer for the earliest drawer
// that waits to open or close. Nothing before start-up has finished, while
// docks are hidden or while nothing follows the mouse.
OSStatus ServeDrawerPopUps();
// Whether some drawer waits for its time to open or close.
Boolean DrawerWatchWaits();
