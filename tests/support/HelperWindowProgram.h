// A small window program for the tests of other programs' windows: a test
// executable that links this file becomes that program instead of running its
// tests when PX_HELPER_WINDOW is set in its environment. It shows one window
// titled by the variable, puts the keys typed into it in its title
// ("typed 1: ctrl+v", counting them) and quits (status 0) when its window is
// closed. With PX_HELPER_MARK also set, it first appends a line to that file:
// its process ID and its arguments.
#pragma once

// The name of the variable; calling this also keeps the program linked in.
const char* PXHelperWindowVariable();
