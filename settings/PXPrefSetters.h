// The preference setters with effects: each compares the new value with the
// stored one, stores it, makes the running program follow the change, tells
// the preferences window and, unless noUndo, posts an undo action. An equal
// value only tells the window. A failing effect is reported and returned;
// the new value stays stored and no undo is posted.
//
// Unknown codes give -1728; an enumerator a code does not accept gives -50.
#pragma once

#include "app/PXHotKeys.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

OSStatus SetBoolPref(OSType code, Boolean value, Boolean noUndo);
// Bounded codes are clamped first ('pCMD' at least 10, 'pDTS' at least 1,
// 'pNRI' and 'pVOL' 0-255, 'pPVS' 64-1024).
OSStatus SetLongPref(OSType code, SInt32 value, Boolean noUndo);
OSStatus SetDoublePref(OSType code, double value, Boolean noUndo);
OSStatus SetEnumPref(OSType code, OSType enumerator, Boolean noUndo);
OSStatus SetTypePref(OSType code, OSType value, Boolean noUndo);
OSStatus SetTextPref(OSType code, CFStringRef text, Boolean noUndo);
// dontRegister leaves the registered hot keys as they are.
OSStatus SetHotKeyPref(OSType code, const HotKeyChord* hotKey, Boolean noUndo,
                       Boolean dontRegister);
// The application lists 'pPDX', 'pDHL', 'pDHO', 'pWPD', 'pPPR', 'pVPR',
// 'pWPR'; every call counts as a change.
OSStatus SetAppListPref(OSType code, CFArrayRef list, Boolean noUndo);
// 'pETI', 'pFTI', 'pEJI': icon-family data (null for the system icon); the
// caller keeps its handle.
OSStatus SetIconPref(OSType code, Handle family, Boolean noUndo);
// Whether a theme identifier may be chosen: the no-theme identifier always;
// any other only for an installed theme this program can use (unless a script
// asks, the user is told why one cannot be used).
Boolean AcceptsThemeIdentifier(CFStringRef identifier);
