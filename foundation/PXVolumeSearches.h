// Volumes as the item code asks about them (mounted, local, their root
// folder) and the searches that find an item again by its name when its
// alias no longer resolves. The searches look at the home folder first, then
// at local volumes, one volume at a time, stop at the first match and test
// for the user's cancel keys between volumes.
#pragma once

#include "platform/cf/CF.h"
#include "platform/files/Files.h"

Boolean IsVolumeMounted(FSVolumeRefNum volume);
// True when the volume is mounted read-only; false when that cannot be read.
Boolean IsVolumeReadOnly(FSVolumeRefNum volume);
// True when the volume's parameters cannot be read or show no server.
Boolean IsVolumeLocalDisk(FSVolumeRefNum volume);
OSStatus FSGetVolumeFSRef(FSVolumeRefNum volume, FSRef* root);
// The index-th volume the user sees (from 1) and its root; nsvErr past the
// last.
OSStatus GetIndexedVolume(UInt32 index, FSVolumeRefNum* volume, FSRef* root);
// True when the item is the root of a volume.
Boolean FSIsVolume(const FSRef* item);
// The Trash folder of the item's own volume (looked up without creating it).
Boolean FSIsTrashFolder(const FSRef* item);

// An item of exactly that name (':' read as '-'); -43 when none was found or
// the user cancelled. localOnly skips network volumes.
OSStatus FindItemByNameOnVolumes(CFStringRef name, FSRef* ref, Boolean localOnly);
// The same, also matching a folder, or a file (never an alias file) of that
// type and creator.
OSStatus FindItemByNameAndTypeOnVolumes(CFStringRef name, OSType type, OSType creator,
                                        Boolean isFolder, FSRef* ref, Boolean localOnly);
