// File operations that must not lose data: the exchange of two files'
// contents behind every safe save, the removal of a file that may be busy,
// recursive deletion, copies of files and folders with their data, dates,
// modes and extended attributes (with an update mode), and the choice of free
// names for temporary and new files.
//
// None of them reports an error itself; each returns the first status it meets.
#pragma once

#include "foundation/PXCursors.h"

#include "platform/cf/CF.h"
#include "platform/files/FileBytes.h"
#include "platform/files/Files.h"

#include <functional>

enum : OSStatus {
    kPXExchangeFoldersErr = -1302, // an exchange of folders
    kPXExchangeVolumesErr = -1303, // an exchange across volumes
    kPXCopyIntoItselfErr = -1234,  // a folder copied into itself
};

// The program's unique-name counter: it starts at an unpredictable value each
// run and only grows.
extern UInt32 gUniqueNameCounter;

// ---- Names ----
// Eight upper-case hexadecimal digits of the counter that no item in the
// folder has; the counter ends one past the name returned.
OSStatus MakeUniqueHexName(UInt32* counter, const FSRef* folder, HFSUniStr255* name);
OSStatus MakeUniqueHexNameWithExtension(UInt32* counter, const FSRef* folder, CFStringRef extension,
                                        HFSUniStr255* name);
OSStatus MakeUniqueHexNameInTwoFolders(UInt32* counter, const FSRef* folderA, const FSRef* folderB,
                                       HFSUniStr255* name);
// The name as one file name in a folder: a slash or NUL would name another
// place, so each becomes a hyphen; an empty name, "." and ".." become "-".
// Null for a null name. The caller releases it.
CFStringRef CopyPathSafeFileName(CFStringRef name);
// "base.ext", then "base 2.ext", "base 3.ext" ... each at most 255 characters.
OSStatus CopyUniqueFileNameWithExtension(const FSRef* folder, CFStringRef base,
                                         CFStringRef extension, CFStringRef* outName);
// name, then "name 2" ...; with copy, "name copy", then "name copy 2" ...
OSStatus CopyUniqueFileName(Boolean copy, const FSRef* folder, CFStringRef name,
                            CFStringRef* outName);

// ---- Exchange and removal ----
// Afterwards newDestination names the file at the destination's place, which
// holds the source's former data, and newSource the file at the source's place,
// which holds the destination's former data. Each place keeps its permissions,
// owner where allowed, and Finder information; the data keeps its dates.
// A failure at any step leaves both files whole at their places.
OSStatus ExchangeFileContents(const FSRef* source, const FSRef* destination, FSRef* newSource,
                              FSRef* newDestination);
OSStatus DeleteObjectOrMoveToTrash(const FSRef* ref);
OSStatus DeleteObjectRecursive(const FSRef* ref);
// Everything inside the folder; -128 when the user asked to cancel.
OSStatus DeleteFolderContents(const FSRef* folder);
// Moves the item to the desktop's trash.
OSStatus MoveObjectToTrash(const FSRef* ref);

// A new file in folder holding bytes, synced, under a save temporary's name
// (platform/files/FileBytes.h: never a document's name or type), locked by
// locks while they live. On failure nothing is left.
OSStatus WriteSaveTemporary(const FSRef* folder, const void* bytes, Size length, PXSaveLocks* locks,
                            FSRef* made);
// The whole safe save: writes bytes as the new contents of file (an existing
// file) through a new file made exclusively in the same folder, synced, then
// exchanged with the old one, the folder synced and the old data removed. On
// any failure the old file is whole and the temporary file is gone. newRef
// (may be null) names the file afterwards.
OSStatus SafeSaveFileData(const FSRef* file, const void* bytes, Size length, FSRef* newRef);
// The same for a file that may not exist yet: folder and name.
OSStatus SafeSaveFileDataNamed(const FSRef* folder, CFStringRef name, const void* bytes,
                               Size length, FSRef* newRef);

// ---- Copying ----
// update: items already present are replaced only when the source is newer;
// the user's own items stay, and none is removed before its copy is complete.
// Every copied file's data is on the disk when it answers 0: a replacement
// before it takes the old item's place, new files together at the end
// (inside CopyTreesFlushedTogether, at the end of that).
OSStatus CopyTreeToFolder(const FSRef* source, const FSRef* destFolder, Boolean update,
                          FSRef* newRef);
// Runs copies (CopyTreeToFolder called directly or deep inside) and flushes
// the new files of all their trees together at the end: one wait for the
// disk instead of one for each tree. Until then a tree's answer does not
// include its flush. What copies answers, else the first failure to flush
// (what could not be flushed is removed as CopyTreeToFolder removes it).
// Inside another such call, the outer one flushes.
OSStatus CopyTreesFlushedTogether(const std::function<OSStatus()>& copies);
// One file under a new name; -50 for a folder.
OSStatus CopyObjectToFolder(const FSRef* source, const FSRef* destFolder, const HFSUniStr255* name,
                            FSRef* newRef);

// ---- Volumes ----
OSStatus GetVolumeOfRef(const FSRef* ref, FSVolumeRefNum* volume);
OSStatus GetVolumeParms(FSVolumeRefNum volume, GetVolParmsInfoBuffer* buffer, UInt32 bufferSize,
                        UInt32* actualSize);
// The kind of a volume from its parameters: a fixed local disk (no server
// address, not ejectable), a network volume (a server address), an
// ejectable local disk, automounted, or not to be displayed. Every output
// starts false and stays so on an error, which is returned.
struct VolumeKindFlags {
    Boolean fixedLocal;
    Boolean network;
    Boolean ejectable;
    Boolean automounted;
    Boolean hidden;
};
OSStatus GetVolumeKindFlags(FSVolumeRefNum volume, VolumeKindFlags* flags);
OSStatus FSMakeFSRefFromDirID(FSVolumeRefNum volume, UInt32 dirID, ConstStr255Param name,
                              FSRef* ref);

// CheckForUserCancel (foundation/PXCursors.h) stops long copies and deletions.

// Text of the copy suffix (" copy") and alias suffix (" alias").
enum : SInt16 { kPXStrCopySuffix = 31 };
