// The keyboard: the program's stored virtual key codes, what each key types on
// the current X keyboard layout, and the state of the modifier keys.
//
// Virtual key codes are the codes stored in hot keys and settings files. Each
// names a physical key position; one table maps them to X key codes by that
// position, so a stored hot key means the same key on any layout.
#pragma once

#include "platform/core/Core.h"

#include <string>

// Modifier bits as the program's events carry them. Command is Ctrl, Option is
// Alt, Control is Super, Shift is Shift.
enum : UInt32 {
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// The X key code of a virtual key code, 0 when the key has no X counterpart.
UInt32 PXXKeyCodeForVirtualKey(UInt16 virtualKey);
// The virtual key code of an X key code; false when no virtual key sits there.
bool PXVirtualKeyForXKeyCode(UInt32 xKeyCode, UInt16* virtualKey);

// True when a keyboard layout can be read (there is a display).
bool PXKeyboardLayoutAvailable();
// The characters the key types on the current layout with no modifier keys,
// in UTF-16. Keys that type control characters give the program's control
// characters (Return 13, Enter 3, Tab 9, Delete 8, Escape and Clear 27, the
// arrows 28 to 31, Home 1, End 4, Page Up 11, Page Down 12, Forward Delete
// 127, Help 5, function keys 16). Empty when the key types nothing or there is
// no layout.
std::u16string PXTranslateVirtualKey(UInt16 virtualKey);

// The characters a key symbol (an X keysym) types, with the same control
// characters as above; empty when it types nothing.
std::u16string PXCharactersForKeySymbol(UInt32 keySymbol);
// The modifier keys held now, as the bits above (0 without a display).
UInt32 GetCurrentKeyModifiers();

// Tests: make the translation use this X keyboard layout (e.g. "us", "fr")
// instead of the display's current one; an empty name goes back to the
// display's own layout. False when the layout cannot be loaded.
bool PXUseKeyboardLayoutForTesting(const char* layout);
