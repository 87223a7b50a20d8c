// Which dock and which filled slot the mouse is over: the hovered slot
// drives the name bar (the item's name instead of the dock's), the floating
// name label and the docks' opaque-on-hover behaviour. The dock windows'
// motion and crossing events track it, and while the pointer rests over a
// dock, a pass of the event loop when one of the label's delays runs out;
// nothing runs while the pointer rests with no delay running, or is
// elsewhere.
// The keyboard sets the same state when it moves the selection: Tab steps
// through the items of the shown layer in name order, typing selects the
// item whose name best matches what was typed.
//
// The label's state is the hover label's (PXDockShowing.h).
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The hovered dock and the dock under the mouse; null when none.
extern DockHandle gHoveredDock;
extern DockHandle gDockUnderMouse;
// The hovered slot of the hovered dock.
extern UInt32 gHoveredSlotPosition;
extern SInt16 gHoveredSlotLayer;

// Where the mouse was last seen by the tracking (global); (-1, -1) after the
// hover state was cleared.
extern Point gHoverLastMouse;

// Makes the slot the hovered one (an invalid position clears the state and
// restores the dock's name in its name bar). 0.
OSStatus SetHoveredSlot(DockHandle dock, SlotPosition position, SInt16 layer);
// Tracks the mouse at the global point: the dock under it and the filled
// slot under it, the name bars of the docks left and entered, and the docks'
// mouse-inside state. Nothing while docks are hidden or when the point is
// where the last call saw it.
OSStatus TrackMouseOverDocks(Point where, Boolean duringDrag);
// The Tab key: selects the next item of the current layer by name
// (backwards: the previous one), wrapping at the ends.
OSStatus SelectNextItemByName(DockHandle dock, Boolean backwards);
// Type-ahead: selects the item of the layer whose name best matches typed.
OSStatus SelectItemByTypedName(DockHandle dock, SInt16 layer, CFStringRef typed);
// Forgets the hover state and tracks again at the mouse: after anything that
// changes what lies under it (minimising, resizing, layer switches, items
// dragged in, opening items).
OSStatus UpdateHoverAtMouse(DockHandle dock);
// After the keyboard selected a slot: its name label comes up when the
// docks follow the mouse.
OSStatus HoverSelectedSlot(DockHandle dock, SlotPosition position, SInt16 layer);

// One pass of the event loop while the pointer rests over a dock: the
// hovered item is tracked at the mouse and its label comes up once the
// delay has passed.
OSStatus ServeHoverTracking(Point mouse, UInt32 now);
