// A key press given to one of the program's own windows, as the toolkit
// hands the display's key events to it (without asking the window manager
// for the keyboard focus first).
#pragma once

// Presses the key (a key name such as "n", with "ctrl+" or "shift+" in
// front as wanted) in the program's window of that X id; false when the id
// names no window of the program.
bool PXTestPressKeyInWindow(unsigned long xid, const char* key);
