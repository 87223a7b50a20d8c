// The key-entry dialog of the options and preferences panels: a modal dialog
// that records the next key combination pressed as a hot key. While it is
// open the program's own hot keys do not run; each press of one is answered
// with the alert sound.
#pragma once

#include "app/PXHotKeys.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

#include <functional>

// Shows the key being edited in words and runs the dialog on the screen of
// parent (the main screen when null). Each key pressed (modifier keys alone
// do not count) replaces *chord with that key and the modifiers held.
// True when the caller is to store *chord: the dialog's OK, or None, which
// leaves *chord with no key. Cancel answers false; the caller then keeps its
// stored key, so it passes a copy. False for a null chord.
Boolean RunHotKeyDialog(HotKeyChord* chord, WindowRef parent);

// Runs the dialog for a copy of chord with the program's hot keys off (so
// the key being replaced reaches the dialog rather than acting), hands the
// key chosen to store, and turns the hot keys on again. The first failure
// is the answer; nothing is stored when the keys cannot be turned off.
OSStatus EnterHotKey(HotKeyChord chord, WindowRef parent,
                     const std::function<OSStatus(const HotKeyChord&)>& store);
