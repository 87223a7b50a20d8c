// The clean-up the application object runs last when the program quits.
#pragma once

#include "platform/core/Core.h"

// Called last by the application object: remembers the quit, stops the file
// watch (and the helper's monitoring under classroom restrictions), saves the
// preferences (only when loading had finished, so a failed start never
// overwrites the stored preferences with defaults), lets go of every dock,
// the caches, the window groups, the program icons, the hot keys and the
// sounds, and stops listening for events.
OSStatus CleanUpAtQuit();
