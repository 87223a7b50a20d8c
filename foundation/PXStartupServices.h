// What start-up asks of the foundation beside its other areas: the program's
// random generator, the program's folders made at start, and the state of
// the user's trash (whether an item lies in it, how many items it holds).
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Seeds the program's own random generator (GetRandomNumber, PXStrings.h).
void SeedRandom(UInt32 seed);

// Makes sure the program's folders exist (Docks, Textures, Sounds, Scripts,
// Stationery); fnfErr when one cannot be had.
OSStatus EnsureProgramFolders();

// True when the item lies inside the user's trash (at any depth).
Boolean FSIsInTrash(const FSRef* item);
// The number of items in the user's trash; 0 when it is empty or missing.
OSStatus CountFilesInTrash(UInt32* count);
// The trash state start-up records.
extern UInt32 gTrashItemCount;
extern Boolean gTrashHasFiles;
