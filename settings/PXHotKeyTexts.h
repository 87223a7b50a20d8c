// Hot keys in words, as the settings panels, the key-entry dialog and the
// scripting classes show them: the name of a key code, and a whole hot key
// with its modifier names.
#pragma once

#include "app/PXHotKeys.h"
#include "platform/core/Core.h"

// The name of a key: the name string list 128 gives it (the special keys, and
// the keys typing Tab, Return, Enter, Delete, an arrow or Space), else what it
// types on the current keyboard layout (one character upper-cased); empty
// when it types nothing.
void GetKeyNameText(SInt16 keyCode, Str255 text);
// The modifier names (items 169 control, 167 option, 168 shift, 166 command of
// string list 128) joined by item 170, then the key's name; a record with the
// none flag gives item 204.
void GetHotKeyText(HotKeyChord specRec, Str255 text);
// A new string describing the key (the caller releases it): without glyphs
// the text of GetHotKeyText; with glyphs the "Keys" table's glyphs of the
// modifiers held (control, option, shift, command, with nothing between
// them) and then the key's name, item 204 for none. Null when no string
// can be made.
CFStringRef CopyHotKeyDescription(HotKeyChord specRec, Boolean glyphs);
