// The accessibility objects of a dock window's parts, which it draws itself:
// one for each filled slot, one for each layer tab and one for the dock as a
// whole (shown while the dock is minimised). Each is an element of the dock's
// window whose identifier holds a kind in its upper 32 bits ('Slot', 'Layr',
// 'Dock') and in its lower 32 bits the slot's id, the layer's id or the dock's
// serial number. An object is made on the first request and kept in its
// record (slot, layer or dock header) until the record lets it go; every
// request returns it retained, for the caller to release.
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

constexpr UInt32 kSlotElementKind = FourCC("Slot");
constexpr UInt32 kLayerTabElementKind = FourCC("Layr");
constexpr UInt32 kDockElementKind = FourCC("Dock");

constexpr UInt64 MakeAccessibilityIdentifier(UInt32 kind, UInt32 id) {
    return (UInt64(kind) << 32) | id;
}
constexpr UInt32 AccessibilityIdentifierKind(UInt64 identifier) {
    return UInt32(identifier >> 32);
}
constexpr UInt32 AccessibilityIdentifierID(UInt64 identifier) {
    return UInt32(identifier & 0xFFFFFFFFu);
}

// Null without a window, for a position outside the grid or a layer the dock
// does not have.
AXUIElementRef CopySlotAccessibilityElement(DockHandle dock, SlotPosition position, SInt16 layer);
AXUIElementRef CopyLayerTabAccessibilityElement(DockHandle dock, SInt16 layer);
AXUIElementRef CopyDockAccessibilityElement(DockHandle dock);
// The children of the dock's window: for a minimised dock that is not a
// drawer only the dock's object; otherwise the tabs of every layer while tabs
// are shown, then the filled slots of the current layer row by row from the
// top, left to right. Objects that cannot be made are left out; never null
// (empty without a window).
CFArrayRef CopyDockAccessibilityChildren(DockHandle dock);

// The slot's unique id; -50 for a null dock or output or a bad position.
OSStatus GetSlotID(DockHandle dock, SlotPosition position, SInt16 layer, UInt32* id);
// The slot, layer tab or dock an identifier names, searching the docks in
// their list's order; false for another kind or when nothing has the id.
Boolean FindSlotForAccessibilityID(UInt64 identifier, DockHandle* dock, SlotPosition* position,
                                   SInt16* layer);
Boolean FindLayerForAccessibilityID(UInt64 identifier, DockHandle* dock, SInt16* layer);
Boolean FindDockForAccessibilityID(UInt64 identifier, DockHandle* dock);

// Tells assistive programs that the element is gone ("AXUIElementDestroyed"
// for its window and identifier); the caller still releases it.
void PostElementDestroyed(AXUIElementRef element);
// Empties a record's field that keeps an element, tells assistive programs
// the element is gone and releases it; nothing for an empty field. The
// field is emptied first, as telling may run code that reads the record.
void ReleaseKeptElement(AXUIElementRef& element);
