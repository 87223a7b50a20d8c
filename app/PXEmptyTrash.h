// Emptying the trash, every volume's or one volume's, with the warning that
// asks first.
#pragma once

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
