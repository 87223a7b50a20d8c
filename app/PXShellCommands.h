// The shell's smaller commands: emptying the trash with its warning,
// arranging a dock's shown layer, and the clean-up the application object
// runs last when the program quits.
#pragma once

#include "model/PXDocks.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Empties every trash, first asking (unless noWarning) while "Warn before
// emptying the Trash" is on; a declined warning is 0. There is no secure
// erasing on this desktop: a secure empty is refused with unimpErr. A trash
// that could not be emptied is told by its own alert; 0 then.
OSStatus EmptyTrash(Boolean secure, Boolean noWarning);
// Empties one volume's trash, asking first as EmptyTrash does; a failure is
// told by its alert. Always 0.
OSStatus EmptyVolumeTrash(FSVolumeRefNum volume);
// The dock's "Clean Up" ('CnUp') and "Arrange by" commands ('ANam' name,
// 'ATyp' type, 'ACre' creator, 'AKin' kind, 'ALab' label, 'AMFU' most used)
// on its shown layer, by the layer's own order settings. A locked dock shows
// its alert and is left alone; any other command does nothing. Errors are
// reported and returned.
OSStatus ArrangeCurrentLayer(DockHandle dock, OSType command);

// Called last by the application object: remembers the quit, stops the file
// watch (and the helper's monitoring under classroom restrictions), saves the
// preferences (only when loading had finished, so a failed start never
// overwrites the stored preferences with defaults), lets go of every dock,
// the caches, the window groups, the program icons, the hot keys and the
// sounds, and stops listening for events.
OSStatus CleanUpAtQuit();
