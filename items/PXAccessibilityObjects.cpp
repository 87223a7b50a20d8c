/*
 * Makes, keeps and finds the accessibility elements of a dock's slots, layer tabs and the dock
 * itself. The copying functions work out a part's id and the record field for its element, then
 * share CopyKeptElement, which fills the field and returns a retained reference. The finding
 * functions go the other way, from the kind and id packed in an identifier to the part: slots
 * through a shared table of places, layers and docks by a plain search. ReleaseKeptElement ends an
 * element's stay in its record, after which the next request makes a new one.
 */
#include "items/PXAccessibilityObjects.h"

#include "dockwindow/DockWindow.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/accessibility/HIAccessibility.h"
#include "platform/cf/CFRef.h"

#include <unordered_map>

namespace {

WindowRef DockWindowRef(DockHandle dock) {
    return dock && *dock && (*dock)->window ? GetDockWindowRef((*dock)->window) : nullptr;
}

// The element kept in field, made on first use; retained for the caller. An
// element kept for an earlier window of the dock is made anew for this one.
template <typename FieldOf>
AXUIElementRef CopyKeptElement(DockHandle dock, UInt32 kind, UInt32 id, FieldOf field) {
    // field is not called without a window, so the callbacks may read through the dock without
    // testing it again.
    WindowRef window = DockWindowRef(dock);
    AXUIElementRef* kept = window ? field() : nullptr;
    if (!kept)
        return nullptr;
    // The record keeps its element as a raw reference; the holder takes a stale one.
    if (*kept && AXUIElementGetHIObject(*kept) != window) {
        const CFRef<AXUIElementRef> stale(std::exchange(*kept, nullptr));
    }
    // The reference from the creation call stays in the field, which owns it; the caller's is the
    // extra one retained at the end. The field is asked for its address again after the call, so
    // that a record that moved meanwhile is still written in its present place.
    if (!*kept) {
        AXUIElementRef made = AXUIElementCreateWithHIObjectAndIdentifier(
            window, MakeAccessibilityIdentifier(kind, id));
        if (!made)
            return nullptr;
        *field() = made;
        kept = field();
    }
    return static_cast<AXUIElementRef>(CFRetain(*kept));
}

// Reads through the handle untested, so the caller must have checked the dock first.
bool IsMinimisedDock(DockHandle dock) {
    return (*dock)->minimised && !(*dock)->isDrawer;
}

void AppendElement(CFMutableArrayRef list, AXUIElementRef element) {
    // Takes over the caller's reference. The array retains what it is given, so releasing the
    // holder leaves the array's reference in place.
    const CFRef<AXUIElementRef> held(element);
    if (held)
        CFArrayAppendValue(list, held);
}

// Where each slot id was last seen, so that an assistive program's questions
// about a dock's many items do not each search every slot. An entry is
// checked against the records before use; a stale or missing one has the
// table read anew from the docks.
struct SlotPlace {
    // May name a dock that is no longer open, so it must not be read through before IsListedDock
    // has found it.
    DockHandle dock;
    SInt16 index;
};

std::unordered_map<UInt32, SlotPlace>& SlotPlaces() {
    static std::unordered_map<UInt32, SlotPlace> places;
    return places;
}

// Compares handles without reading through the one given, which lets a handle of a closed dock be
// tested. The list counts from 1.
bool IsListedDock(DockHandle dock) {
    for (SInt16 n = 1; n <= CountDocks(); ++n)
        if (GetIndDock(n) == dock)
            return true;
    return false;
}

// The order of the tests matters: the dock must be known to be listed before its slot count is
// read, and the index must be in range before the record is fetched. The serial number then shows
// whether the slot at that index is still the same one.
bool PlaceHoldsSlot(const SlotPlace& place, UInt32 id) {
    if (!IsListedDock(place.dock) || place.index >= (*place.dock)->slotCount)
        return false;
    const SlotRecord* slot = GetSlotRecordAtIndex(place.dock, place.index);
    return slot && slot->serialNumber == id;
}

// The first slot with an id wins, in the docks' list order, as a search would.
void IndexSlotPlaces() {
    SlotPlaces().clear();
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        DockHandle dock = GetIndDock(n);
        // emplace leaves an entry that is already there alone, which is what lets the first slot
        // with an id win.
        for (SInt16 i = 0; dock && i < (*dock)->slotCount; ++i)
            if (const SlotRecord* slot = GetSlotRecordAtIndex(dock, i))
                SlotPlaces().emplace(slot->serialNumber, SlotPlace{dock, i});
    }
}

} // namespace

OSStatus GetSlotID(DockHandle dock, SlotPosition position, SInt16 layer, UInt32* id) {
    if (!dock || !*dock || !id)
        return paramErr;
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    *id = slot->serialNumber;
    return noErr;
}

AXUIElementRef CopySlotAccessibilityElement(DockHandle dock, SlotPosition position, SInt16 layer) {
    UInt32 id = 0;
    if (!DockWindowRef(dock) || GetSlotID(dock, position, layer, &id) != noErr)
        return nullptr;
    // The record is looked up at each call instead of being captured, so the field's address is
    // current even after the element has been created.
    return CopyKeptElement(dock, kSlotElementKind, id, [&]() -> AXUIElementRef* {
        SlotRecord* slot = GetSlotRecord(dock, position, layer);
        return slot ? &slot->slotElement : nullptr;
    });
}

AXUIElementRef CopyLayerTabAccessibilityElement(DockHandle dock, SInt16 layer) {
    UInt32 id = 0;
    if (!DockWindowRef(dock) || GetLayerID(dock, layer, &id) != noErr)
        return nullptr;
    return CopyKeptElement(dock, kLayerTabElementKind, id, [&]() -> AXUIElementRef* {
        LayerRecord* record = GetLayerRecord(dock, layer);
        return record ? &record->tabElement : nullptr;
    });
}

AXUIElementRef CopyDockAccessibilityElement(DockHandle dock) {
    if (!DockWindowRef(dock))
        return nullptr;
    return CopyKeptElement(dock, kDockElementKind, (*dock)->serialNumber,
                           [&]() -> AXUIElementRef* { return &(*dock)->accessibilityElement; });
}

CFArrayRef CopyDockAccessibilityChildren(DockHandle dock) {
    CFMutableArrayRef children = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (!DockWindowRef(dock))
        return children;
    // A minimised dock ends here with at most one child; its tabs and slots are not listed.
    if (IsMinimisedDock(dock)) {
        AppendElement(children, CopyDockAccessibilityElement(dock));
        return children;
    }
    // Layers count from 1, rows and columns below from 0.
    if ((*dock)->layerTabs)
        for (SInt16 layer = 1; layer <= (*dock)->layerCount; ++layer)
            AppendElement(children, CopyLayerTabAccessibilityElement(dock, layer));
    const SInt16 current = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column) {
            const SlotPosition position = MakeSlotPosition(row, column);
            if (!IsSlotEmpty(dock, position, current))
                AppendElement(children, CopySlotAccessibilityElement(dock, position, current));
        }
    return children;
}

Boolean FindSlotForAccessibilityID(UInt64 identifier, DockHandle* dock, SlotPosition* position,
                                   SInt16* layer) {
    if (AccessibilityIdentifierKind(identifier) != kSlotElementKind || !dock || !position || !layer)
        return false;
    const UInt32 id = AccessibilityIdentifierID(identifier);
    auto found = SlotPlaces().find(id);
    // A known id whose place still holds costs one lookup. Otherwise the whole table is rebuilt
    // once, so an id that no slot has makes the docks be read again at each request.
    if (found == SlotPlaces().end() || !PlaceHoldsSlot(found->second, id)) {
        IndexSlotPlaces();
        found = SlotPlaces().find(id);
    }
    // After a rebuild the entry is fresh and needs no second check. The table holds an index,
    // which is turned back into a position and layer here.
    if (found == SlotPlaces().end() ||
        !GetSlotPosition(found->second.dock, found->second.index, position, layer))
        return false;
    *dock = found->second.dock;
    return true;
}

Boolean FindLayerForAccessibilityID(UInt64 identifier, DockHandle* dock, SInt16* layer) {
    if (AccessibilityIdentifierKind(identifier) != kLayerTabElementKind || !dock || !layer)
        return false;
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        DockHandle candidate = GetIndDock(n);
        // The null test sits in the loop condition, so a missing dock is passed over and the
        // search goes on with the next one.
        for (SInt16 l = 1; candidate && l <= (*candidate)->layerCount; ++l) {
            UInt32 id = 0;
            if (GetLayerID(candidate, l, &id) == noErr &&
                id == AccessibilityIdentifierID(identifier)) {
                *dock = candidate;
                *layer = l;
                return true;
            }
        }
    }
    return false;
}

Boolean FindDockForAccessibilityID(UInt64 identifier, DockHandle* dock) {
    if (AccessibilityIdentifierKind(identifier) != kDockElementKind || !dock)
        return false;
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        DockHandle candidate = GetIndDock(n);
        if (candidate && (*candidate)->serialNumber == AccessibilityIdentifierID(identifier)) {
            *dock = candidate;
            return true;
        }
    }
    return false;
}

void PostElementDestroyed(AXUIElementRef element) {
    // Window and identifier are both read from the element, so it must still be alive when this is
    // called.
    UInt64 identifier = 0;
    AXUIElementGetIdentifier(element, &identifier);
    AXNotificationHIObjectNotify(kAXUIElementDestroyedNotification, AXUIElementGetHIObject(element),
                                 identifier);
}

void ReleaseKeptElement(AXUIElementRef& element) {
    if (!element)
        return;
    // The holder takes over the field's reference and releases it when the function returns, which
    // keeps the element alive while the notification is posted.
    CFRef<AXUIElementRef> held(element);
    element = nullptr;
    PostElementDestroyed(held.get());
}
