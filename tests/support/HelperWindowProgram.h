// A small window program for the tests of other programs' windows: a test
// executable that links this file becomes that program instead of running its
// tests when PX_HELPER_WINDOW is set in its environment. It shows one window
// titled by the variable, puts the keys typed into it in its title
// ("typed 1: ctrl+v", counting them) and quits (status 0) when its window is
// closed. With PX_HELPER_MARK also set, it first appends a line to that file:
// its process ID and its arguments. PX_HELPER_CLASS names its WM_CLASS;
// PX_HELPER_STUBBORN has it refuse to close its window;
// PX_HELPER_NO_CLASS leaves its window without one; PX_HELPER_MACHINE gives
// its window another client machine; PX_HELPER_SPAM opens a window every 10 ms
// and closes the one opened ten before (and never quits by itself);
// PX_HELPER_DRAG_FILE has a press and move in its window drag that file's URI
// (PX_HELPER_DRAG_TARGETS, targets separated by commas, and
// PX_HELPER_DRAG_DATA, a folder holding the n-th target's bytes in the file
// named n, offer those instead), telling in the file PX_HELPER_DRAG_OUT names
// when a target took the drag ("accepted") and when the drag is over
// ("ended"); PX_HELPER_DRAG_ACTION names a file that holds the action the
// target last answered ("copy", "move", "link" or "none").
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// The name of the variable; calling this also keeps the program linked in.
const char* PXHelperWindowVariable();

// The running test executable (which becomes the helper with the variable
// set).
std::string PXTestExecutable();
// Starts argv[0] (looked up on PATH when it has no "/") with the arguments
// and the test's environment plus extraEnv ("NAME=value" each); its output
// goes nowhere, so that a child left behind by a failed test never keeps the
// runner waiting. 0 when it cannot be started.
pid_t PXSpawnQuietly(const std::vector<std::string>& argv,
                     const std::vector<std::string>& extraEnv);

// With the pointer, presses in the middle of the helper's window (one
// started with PX_HELPER_DRAG_FILE) and drags to the root point (x, y) in
// steps, keeps the pointer moving a little there until the helper writes
// "accepted" to its PX_HELPER_DRAG_OUT file (a target passed on the way
// does not count), then lets go. Fails when the
// window has no place or the goal never took the drag.
bool PXTestDragFromHelper(unsigned long helperWindow, int x, int y, const std::string& helperOut);
