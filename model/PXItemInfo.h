// Item properties: everything outside the slot store reads and changes an
// item by four-character property code, in three layers over the slot
// record: getters without side effects, raw stores that only write a value
// (used by the slot-dictionary reader), and setters with effects that record
// the change for scripting, store it, redraw, re-register hot keys, tell the
// item's open windows, mark the dock dirty and post an undo action.
//
// Getters and raw stores answer -50 for a position outside the grid or a code
// not of their kind; setters with effects answer -1728 (no such object) for
// both, so that scripting can pass it on unchanged.
#pragma once

#include "app/PXHotKeys.h"
#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// ---- Getters ----
// 'pEMP' answers whether the slot is empty.
OSStatus GetSlotBooleanProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                Boolean* flag);
// 'ID  ', 'pITI', 'pLBL', 'pUSE', 'pVRN', 'pWGI', 'pidx'. 'IcnR' answers -50:
// an in-memory icon has no 32-bit form.
OSStatus GetSlotLongProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             SInt32* value);
// 'pCRE', 'pTYP' (0xADADADAD for an empty slot).
OSStatus GetSlotOSTypeProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               OSType* value);
// Appearance codes give the effective values; 'kSKD' answers -50 for an
// empty slot.
OSStatus GetSlotEnumProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             OSType* enumerator);
// 'pOPP', 'pCWP', 'pCWS'.
OSStatus GetSlotPointProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                              Point* point);
// The five hot-key codes: the eight bytes of the hot-key record.
OSStatus GetSlotHotKeyProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               HotKeyChord* specRec);
// 'pICd', 'pIMd'.
OSStatus GetSlotDateProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             UTCDateTime* date);
// 'pIOd'.
OSStatus GetSlotTimeProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             double* time);
// A new copy; -50 for an empty slot or an absent string ('pOPW' always gives
// a string).
OSStatus CopySlotStringProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                CFStringRef* string);
// 'pQLI', 'pCLP', 'pRCI', 'pOPA', 'pUIE'; owned by the caller.
OSStatus CopySlotCFProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                            CFTypeRef* value);
// 'Icon': a new icon-family handle.
OSStatus CopySlotIconProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                              Handle* family);
// 'pALI', 'pLCT': a copy of the alias.
OSStatus CopySlotAliasProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               AliasHandle* alias);

// ---- Raw stores ----
OSStatus StoreSlotBooleanProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                  Boolean flag);
// 'pLBL', 'pITI', 'pVRN', 'pWGI', 'pUSE'. 'IcnR' answers -50: a number never
// becomes a live icon reference.
OSStatus StoreSlotLongProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               SInt32 value);
OSStatus StoreSlotEnumProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               OSType enumerator);
// Copies the hot-key record; the enabled byte stays as it was.
OSStatus StoreSlotHotKeyProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                 const HotKeyChord& specRec);
OSStatus StoreSlotStringProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                 CFStringRef string);
// 'pCLP' and 'pRCI' store a mutable copy of an array, 'pOPA' a copy of a
// string or dictionary, 'pQLI' retains data; a value of another type stores
// nothing (-50). 'pUIE' retains the given element: only the program's own
// callers pass one; the slot-dictionary reader never does.
OSStatus StoreSlotCFProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             CFTypeRef value);
// 'pALI': a copy of the alias (the old one disposed).
OSStatus StoreSlotAliasProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                AliasHandle alias);

// ---- Setters with effects ----
OSStatus SetSlotStringProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               CFStringRef string, Boolean noUndo, Boolean refreshOpenWithMenu);
OSStatus SetSlotLongProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             SInt32 value, Boolean noUndo, Boolean noRedraw);
OSStatus SetSlotIconProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             Handle family, Boolean noUndo);
OSStatus SetSlotHotKeyProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                               const HotKeyChord* specRec, Boolean noUndo, Boolean noRegistering);
OSStatus SetSlotBooleanProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                Boolean value, Boolean noUndo);
OSStatus SetSlotEnumProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                             OSType enumerator, Boolean noUndo, Boolean noRedraw);
OSStatus SetSlotClippingProperty(DockHandle dock, SlotPosition position, SInt16 layer, OSType code,
                                 CFArrayRef flavors, Boolean noUndo);
