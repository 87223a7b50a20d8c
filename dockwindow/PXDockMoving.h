// Moving a dock window by dragging it: the window follows the mouse,
// snapping to screen edges, screen centres and other docks (command held:
// no snapping); the anchor mark shows which corner, edge middle or centre
// of the screen the dock will keep its place from (shift held: the old one
// stays); a hint says so; with control held one-pixel alignment guides show
// where its edges may line up. At the end the dock records where it now
// sits: its (minimised) position, or for a drawer its place along its
// screen edge, a move to another edge, or leaving the edge to become a free
// dock. A move is one undo action.
//
// The drag follows the mouse only while the button is held; nothing of it
// runs otherwise.
#pragma once

#include "platform/core/Core.h"
#include "platform/services/EventQueue.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Moves the dock's window with the mouse from the mouse-down event and
// records the result. 0 without a window, when the move is refused (a locked
// position or classroom restrictions: the alert sound plays once the mouse
// moves more than 2 pixels) and when nothing changed; otherwise the first
// failure of recording the result (reported).
OSStatus DragDockWindow(DockHandle dock, const EventRecord* event);

// What a drawer released away from its edge asks of the idle task: a new
// edge ('Botm', 'Top ', 'Rigt', 'Left'), or to stop being a drawer.
struct DrawerMoveRequests {
    DockHandle edgeDock;
    OSType edge;
    Boolean edgeSet;
    DockHandle freeDock;
    Boolean freeSet;
};
extern DrawerMoveRequests gDrawerMoveRequests;
// Serves the requests (each once; a dock gone in between is skipped).
void ServeDrawerRequests();

// The anchor the dock keeps when a drag starts: its ("Minimised")
// "OffsetType", or for a drawer the anchor its edge and "DrawerOffsetType"
// stand for (0 for values outside the table).
UInt8 DragStartAnchor(DockHandle dock);
// Stores the anchor a drag ended with as the dock's fixed positioning mode
// (minimised, normal or drawer).
void StoreDragAnchor(DockHandle dock, UInt8 anchor);
// Where a drawer released with its window's outer bounds on the screen
// (menu bar cut off) goes: 0 to stay on its edge, the enumerator of another
// edge, or 'free' to leave the edges.
OSType DrawerEdgeAfterMove(UInt8 edge, const Rect& window, const Rect& screen);
