// Slot dictionaries: the property-list form of one slot, keyed by the key
// strings of the item properties. CopySlotDictionary writes one; the reader
// SetSlotFromDictionary applies one to a (cleared) slot, repairs codes of
// older or byte-swapped data, decides the kind of item, brings a clipping's
// text into big-endian order and completes the slot from its file, which it
// resolves at most once per call. Keys it does not know are kept with the
// slot and written back unchanged; values of the wrong type are skipped; keys
// that name in-memory references ("IconRef", "UIElementRef") are never taken
// from a dictionary, and a process serial number is taken only when it names
// a process the program knows.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// The version of the data the program writes itself ("5.9.6").
constexpr UInt32 kCurrentSlotDataVersion = 0x596;

// A new dictionary of the slot that the caller releases (mutable underneath);
// an empty one for a position outside the grid; null only when none can be
// made.
CFDictionaryRef CopySlotDictionary(DockHandle dock, SlotPosition position, SInt16 layer,
                                   Boolean appearanceOnly, Boolean withoutAppearance);

// Applies the dictionary to the slot and completes it. Returns 0, or the
// error of the file-watch request.
OSStatus SetSlotFromDictionary(DockHandle dock, SlotPosition position, SInt16 layer,
                               CFDictionaryRef dictionary, Boolean busyCursor,
                               Boolean lookUpProcess, UInt32 fileVersion);

// The system icon of a generic icon index ('pWGI'): 0 document, 2 hard
// disk, 3 application, 4 preferences, 5 script, any other folder.
OSType GenericIconType(UInt8 index, OSType* creator);
// A date as the item properties store it: the eight bytes of the date (high
// seconds, low seconds, fraction) read as one signed 64-bit number.
SInt64 DateAsNumber(const UTCDateTime& date);

// What every entry of one read sees.
struct SlotReadContext {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    CFMutableArrayRef unknownKeys;
};
// Applies one entry (the callback of CFDictionaryApplyFunction).
void ApplySlotDictionaryEntry(const void* key, const void* value, void* context);
// Keys the slot, layer and dock readers do not know are kept as key-value
// pairs and written back unchanged (SetDictionaryValuesFromPairs). The first
// appends one pair (nothing for a null list); the second hands a non-empty
// list to the record's field, releasing the field's old list, and releases
// an empty one.
void KeepUnknownEntry(CFMutableArrayRef unknownKeys, const void* key, const void* value);
void StoreUnknownKeys(CFArrayRef* field, CFMutableArrayRef unknownKeys);
// Puts the value of one item property under its key; nothing when the getter
// fails or the value has no stored form.
void CopySlotPropertyValue(CFMutableDictionaryRef dictionary, OSType code, DockHandle dock,
                           SlotPosition position, SInt16 layer);
