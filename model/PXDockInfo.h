// Typed dock properties: every per-dock setting in the dock header, read and
// stored by its four-character property code. Getters have no side effects;
// raw stores only write a value (no range check, no recording, redraw, dirty
// flag or undo) and are what the dock-file reader uses. Also the font line
// heights derived from the font settings, the notices that tell a dock's open
// windows about a changed property, and the lookups from a window to its dock.
//
// Every operation answers -50 for a code that is not of its kind (nothing is
// stored then) and for a null or vanished dock.
#pragma once

#include "app/PXHotKeys.h"
#include "model/PXDocks.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

// ---- Getters ----
// The 51 Boolean codes: the stored byte.
OSStatus GetDockBooleanProperty(DockHandle dock, OSType code, Boolean* flag);
// The writable long codes, 'ID  ' and 'pidx': the field widened to 32 bits
// (unsigned fields zero-extended, signed ones sign-extended).
OSStatus GetDockLongProperty(DockHandle dock, OSType code, SInt32* value);
// 'pAFS', 'pTFS', 'pTPS'.
OSStatus GetDockDoubleProperty(DockHandle dock, OSType code, double* value);
// The enumerated codes: the stored value turned into its enumerator; 'kDKD'
// gives the dock kind itself.
OSStatus GetDockEnumProperty(DockHandle dock, OSType code, OSType* enumerator);
// 'pnam', 'pFNT', 'pTFN', 'pTID': a new copy the caller releases.
OSStatus CopyDockStringProperty(DockHandle dock, OSType code, CFStringRef* string);
// 'pVPL': a new immutable copy the caller releases.
OSStatus CopyDockArrayProperty(DockHandle dock, OSType code, CFArrayRef* array);
// 'pMOF', 'pMPS', 'pOFF', 'pOPP', 'pPOS'.
OSStatus GetDockPointProperty(DockHandle dock, OSType code, Point* point);
// 'pBHK', 'pHHK', 'pMHK': the stored key.
OSStatus GetDockHotKeyProperty(DockHandle dock, OSType code, HotKeyChord* hotKey);
// The header's place of that hot key; null for another code.
UInt8* DockHotKeyField(DockRecord* record, OSType code);
// 'Icon': fills the given handle with the dock icon's family data.
OSStatus GetDockIconProperty(DockHandle dock, OSType code, Handle family);

// ---- Raw stores ----
// The Boolean codes ('pPRC' and 'pUWP' share one byte): the low byte.
OSStatus StoreDockBooleanProperty(DockHandle dock, OSType code, Boolean flag);
// The writable long codes: the value cut to the field's width.
OSStatus StoreDockLongProperty(DockHandle dock, OSType code, SInt32 value);
// 'kDKD' stores the kind code; every other code its value by the property's
// map (an unknown enumerator stores the map's fall-back value).
OSStatus StoreDockEnumProperty(DockHandle dock, OSType code, OSType enumerator);
// 'pnam', 'pTID', 'pFNT', 'pTFN': the string retained (the old one
// released); the fonts also set their font number (0 when not found).
OSStatus StoreDockStringProperty(DockHandle dock, OSType code, CFStringRef string);
// 'pVPL': a mutable copy of the array.
OSStatus StoreDockArrayProperty(DockHandle dock, OSType code, CFArrayRef array);
// 'pAFS', 'pTFS', 'pTPS'.
OSStatus StoreDockDoubleProperty(DockHandle dock, OSType code, double value);
// 'pMOF', 'pMPS', 'pOFF', 'pOPP', 'pPOS'.
OSStatus StoreDockPointProperty(DockHandle dock, OSType code, Point point);

// ---- Derived fields ----
// Both line heights (label font, then tab font) from the font settings;
// the first font error is reported and returned.
OSStatus CalcDockFontLineHeights(DockHandle dock);

// ---- Windows of a dock ----
// Tells the dock's open dock, layer and item options windows and clipping
// windows that the property changed. Always 0.
OSStatus NotifyDockWindows(DockHandle dock, OSType code);
// Tells every open layer options window of every dock. Always 0.
OSStatus NotifyLayerOptionsWindows(OSType code);
// Sets the modified mark of the dock's open options windows. Always 0.
OSStatus SetDockWindowsModified(DockHandle dock, Boolean modified);
// Records the dock's visibility list for scripting while recording is on.
OSStatus RecordDockVisibilityList(DockHandle dock);
// True when the window is a dock window whose dock is sound; the dock is
// stored as soon as the window's dock object is found.
Boolean GetDockFromWindow(WindowRef window, DockHandle* dock);
// The same, for ordinary docks only.
Boolean GetNormalDockFromWindow(WindowRef window, DockHandle* dock);
// Brings the dock's options window forward, opening it when needed.
OSStatus ShowDockOptionsWindow(DockHandle dock);
