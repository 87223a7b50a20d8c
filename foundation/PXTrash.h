// The trash of each volume (the freedesktop.org layout: the home trash, and
// $topdir/.Trash-$uid on other volumes): how many items it holds, whether an
// item lies in it, and emptying one volume's trash with its error alert.
#pragma once

#include "platform/files/Files.h"

#include <vector>

// The items in the volume's trash; 0 when it is missing or unreadable. A
// trash holding only ".DS_Store" (left by a Mac) counts as empty; with
// ignoreDSStore that file never counts.
UInt32 CountFilesInVolumeTrashFolder(FSVolumeRefNum volume, Boolean ignoreDSStore);
// Over every volume the user sees, leaving out read-only volumes and network
// volumes other than the one holding the home folder.
Boolean TrashHasFiles();
UInt32 CountFilesInTrash();
// The volumes those two count, in the system's order.
std::vector<FSVolumeRefNum> TrashVolumes();
// The trash state as last counted (at start-up, and when the trash changes).
extern UInt32 gTrashItemCount;
extern Boolean gTrashHasFiles;

// True when dirID is the item's parent or any further folder up to the
// volume's root.
Boolean FSHasAncestorDirID(const FSRef* item, UInt32 dirID);
// True when the item lies (at any depth) inside folder, on the same volume.
Boolean FSIsInsideFolder(const FSRef* item, const FSRef* folder);
// True when the item lies inside its volume's trash (not the trash itself).
Boolean FSIsInTrash(const FSRef* item);

// Deletes everything in the volume's trash (locked items are unlocked first)
// with their trash records; -128 when the user cancelled.
OSStatus EmptyVolumeTrashFolder(FSVolumeRefNum volume);
// Empties the trash of every volume the user sees (as TrashHasFiles counts
// them); a volume whose trash could not be emptied gets its own alert
// (ReportVolumeTrashError) and the others are still emptied. The first
// failure other than a cancel, already shown to the user; else 0.
OSStatus EmptyAllTrashFolders();
// The alert after a failed emptying; nothing for a cancel. Always 0.
OSStatus ReportVolumeTrashError(FSVolumeRefNum volume, OSStatus error);
