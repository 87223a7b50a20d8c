// Operations of the dock model that the records, slots and layers call and
// that belong to its later areas: the file-change watch request
// (model/PXFileWatch.h), and slot and dock dictionaries (declared here for
// the records' use; built in PXSlotDictionaries and PXDockDictionary).
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// Declared again here for the records' use: the dirty flag and the dock name
// (model/PXDockFiles.h) and the font line heights (model/PXDockInfo.h).
OSStatus SetDockDirty(DockHandle dock, Boolean dirty);
OSStatus SetDockName(DockHandle dock, CFStringRef name);
OSStatus CalcDockFontLineHeights(DockHandle dock);

// Applies a slot dictionary to a cleared slot (model/PXSlotDictionaries.h).
OSStatus SetSlotFromDictionary(DockHandle dock, SlotPosition position, SInt16 layer,
                               CFDictionaryRef dictionary, Boolean busyCursor,
                               Boolean lookUpProcess, UInt32 fileVersion);
// A new dictionary of the slot (model/PXSlotDictionaries.h).
CFDictionaryRef CopySlotDictionary(DockHandle dock, SlotPosition position, SInt16 layer,
                                   Boolean itemsOnly, Boolean withoutAppearance);
// Reads a whole dock from its dictionary (model/PXDockDictionary.h).
OSStatus ReadDockFromDictionary(DockHandle dock, CFDictionaryRef dictionary, Boolean skipSlots,
                                UInt32 slotOption);
