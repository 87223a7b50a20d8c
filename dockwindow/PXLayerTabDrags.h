// Dragging a layer out of its dock by its tab (Option and a move of the
// mouse): onto another place among the tabs or another dock's tabs, which
// moves the layer there; onto a file manager or the desktop, which gets a
// new folder named after the layer holding its items; onto the Trash, which
// deletes the layer (asking first when it holds items) with undo. The drag
// shows the tab under the mouse.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/events/Events.h"
#include "platform/graphics/Graphics.h"

// Drags tab n from the mouse-down event until the drag is over. 0 after a
// drag that ran, also one cancelled or refused; -50 for a null dock or
// event or a layer that is none.
OSStatus DragLayerTab(DockHandle dock, SInt16 n, const EventRecord* event);

// The picture of tab n at its size on screen, transparent outside the tab;
// null when it cannot be made.
CGImageRef CreateLayerTabDragImage(DockHandle dock, SInt16 n);
