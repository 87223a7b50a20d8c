// Keyboard names: key codes to the names users see and back, the key that
// types a character, and the modifier keys held now. Key codes are the
// program's virtual key codes (see platform/events/Keyboard.h).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// The four modifier keys held now; always 0.
OSStatus GetModifierKeys(Boolean* option, Boolean* command, Boolean* control, Boolean* shift);
// The first key (0..127) that types exactly the one character c on the current
// layout with no modifiers; false when none does.
Boolean FindKeyCodeForCharacter(unsigned char c, UInt8* keyCode);
// The key a user or a script names: a key name of the program's string list,
// or a single character. keyCode is untouched when the answer is false.
Boolean GetKeyCodeFromName(ConstStr255Param name, UInt8* keyCode);
// The character upper-cased for the current locale.
UniChar UppercaseCharacter(UniChar ch);
// The display name of a character: the "Keys" table's name for the control
// characters and space, else the character itself upper-cased.
CFStringRef CopyCharacterKeyName(UniChar ch);
// The display name of a key code; null when the layout gives no single character.
CFStringRef CopyKeyCodeName(UInt16 keyCode);
// The item of string list 128 that names the key: its own name (Escape, the
// function keys, Clear, Help, Home, End, the page keys, Forward Delete), else
// the name of the character it types on the current layout (Tab, Return,
// Enter, Delete, the arrows, Space); 0 when it has neither.
SInt16 GetListedKeyNameItem(UInt16 keyCode);
