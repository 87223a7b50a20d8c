// Start-up and quit items: the scripts and programs the user keeps in the
// "Start-up Items" and "Quit Items" folders of the program's Scripts folder,
// run each time the program starts and each time it quits, in name order.
//
// A "#!" script runs through the script runner; a compiled program is
// started. Only items the user owns, in a folder the user owns, neither
// writable by group or others, are run: anyone else able to change them
// could make the program run what they like. Links, documents, desktop
// entries and compiled AppleScript files are left alone.
#pragma once

#include "platform/core/Core.h"

// Runs the items of the start-up folder (atStart) or the quit folder; 0, or
// the first error, which ends the walk (the items after it do not run). Every
// failure has been told to the user by then.
OSStatus LaunchStartupOrQuitItems(Boolean atStart);
