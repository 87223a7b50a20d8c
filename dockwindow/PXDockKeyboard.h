// The keyboard in a dock window: Tab and the arrows move the selection,
// Return opens it, Enter shows its options, forward delete and backspace
// remove it (once per key press, never on repeat), Command with the left and
// right arrows switches layers, and typing selects the item whose name best
// matches what was typed. The function keys F1 to F4 and Help pass on.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;
class TDockWindow;

// The raw key event's kind.
enum : UInt8 { kDockKeyDown = 1, kDockKeyRepeat = 2, kDockKeyUp = 3 };

// One key in the dock window: its virtual key code, what it typed (UTF-16,
// length units), the modifier keys, the kind and the event's time in
// seconds. True when the dock took the key.
Boolean HandleDockKey(TDockWindow* window, UInt16 keyCode, const UniChar* text, UInt32 length,
                      UInt32 modifiers, UInt8 kind, double when);
// Type-ahead starts a new text after a pause of more than twice the
// double-click time; the text typed so far (tests).
CFStringRef CopyTypeSelectText();
