// Emptying the trash as the user asks for it: every trash the program counts,
// or one volume's, each first asking the user when "ShowTrashWarning" is on.
#pragma once

#include "platform/files/Files.h"

// Empties every counted trash (secure emptying is not offered on this
// desktop: a secure request empties plainly). With "ShowTrashWarning" on and
// noWarning off, asks first with the number of items; any answer but the
// first button leaves the trash as it was. 0, or the first emptying error
// (which has been shown to the user).
OSStatus EmptyTrash(Boolean secure, Boolean noWarning);
// Empties the trash of one volume, asking first when "ShowTrashWarning" is
// on; a failure is shown to the user. 0.
OSStatus EmptyVolumeTrash(FSVolumeRefNum volume);
