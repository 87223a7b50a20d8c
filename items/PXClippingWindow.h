// The clipping window: the window that shows a clipping item's contents,
// opened from the item, kept in step with the item's properties, and closed,
// moved or deleted along with its slot, layer or dock.
//
// Stand-ins until the window is built: OpenClippingWindow answers null, since
// no clipping window can be made yet, and every other call does nothing.
// Callers may rely on that: no slot ever holds a clipping window, so there is
// never one to tell, select, move, close or delete. (A slot's clipping
// contents: items/PXSlotRefresh.h; a clipping's kind and thumbnail:
// items/PXClippingFiles.h.)
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/core/Core.h"

// Opens the clipping window of the slot at position on a dock's layer, or
// null when none can be made (always, for now).
TClippingWindow* OpenClippingWindow(DockHandle dock, SInt16 layer, SlotPosition position);
void SelectClippingWindow(TClippingWindow* window);
// Tells the window that the item's property code changed.
void ClippingWindowUpdateForProperty(TClippingWindow* window, OSType code);
// Where the window's slot now is, after the slot, its layer or its dock moved.
void ClippingWindowSetDock(TClippingWindow* window, DockHandle dock);
void ClippingWindowSetLayer(TClippingWindow* window, SInt16 layer);
void ClippingWindowSetSlotPosition(TClippingWindow* window, SlotPosition position);
void CloseClippingWindow(TClippingWindow* window);
void DeleteClippingWindow(TClippingWindow* window);
