// A whole small file read by path into memory, for the readers of whole
// files (resource forks, string lists, bundle and table property lists); the
// safe save of a whole file, and the temporary files every save makes.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <string>
#include <vector>

// The bytes of the regular file at path. noErr; the status of a failed open;
// ioErr for what is not a regular file and for a read that fails or ends
// early (the file shrank); fsDataTooBigErr for a file of more than limit
// bytes. out is empty unless the whole file was read. The open and the read
// pass the fault hook (kPXFaultOpen, kPXFaultRead).
OSErr PXReadFileBytes(const std::string& path, size_t limit, std::vector<UInt8>& out);

// The property list in the regular file at path (either format), made with
// the mutability options; null when the file is missing, unreadable, larger
// than limit bytes or not a property list. *status (may be null) tells which:
// noErr, fnfErr for no file, the read's status, or ioErr for bytes that are
// not a property list.
CFPropertyListRef PXCreatePropertyListFromFile(const std::string& path, size_t limit,
                                               OSErr* status = nullptr,
                                               CFOptionFlags options = kCFPropertyListImmutable);

// The property list in the file at path, immutable, read as
// PXCreatePropertyListFromFile reads it, but parsed only when the file's
// bytes differ from those of the last parse of that path: callers that ask
// for the same unchanged file again (a theme's description, asked by every
// check and every load of the theme) share one parse. The file is read each
// time, so no change is ever missed. A new reference (caller releases), or
// null.
CFPropertyListRef PXCopyCachedPropertyListFromFile(const std::string& path, size_t limit);
// How many times PXCopyCachedPropertyListFromFile has parsed a file in this
// run.
UInt32 PXCountCachedPropertyListParses();
// Lets every kept parse go (lists still referenced elsewhere stay alive
// there): once a burst of asks is over, such as the start-up's checks and
// loads of the chosen themes, the next ask parses its file again.
void PXForgetCachedPropertyLists();

// ---- Save temporaries ----
// Every save writes its new data into a temporary file beside the old one.
// Temporaries are named with this prefix, which no document of the program
// carries (hidden, no extension, no type), and a running save holds a lock
// (flock) on each file it may leave under such a name, so that the cleanup
// of another run can tell a stale temporary from a save in progress.
#define kPXSaveTemporaryPrefix ".pelorix-save-"

// The locks of one running save, released when the holder goes.
class PXSaveLocks {
public:
    PXSaveLocks() = default;
    ~PXSaveLocks();
    PXSaveLocks(const PXSaveLocks&) = delete;
    PXSaveLocks& operator=(const PXSaveLocks&) = delete;
    // Locks the file at path as well (the old data a save exchanges into its
    // temporary's name); false when it cannot be opened or locked.
    bool Hold(const std::string& path);
    bool Hold(const FSRef* file);
    // Takes over an open descriptor that holds a lock.
    void Adopt(int fd);

private:
    std::vector<int> fds_;
};

// Makes a new empty temporary in folder: exclusive, with the prefix and an
// unpredictable name, mode `mode` less the umask, locked by locks before it
// has a name where the file system allows. The first save into a folder in
// a run removes the folder's stale temporaries first. The descriptor (read
// and write, the caller closes it), or -1 with errno set; *path is its path.
// Creation passes the fault hook (kPXFaultCreate).
int PXCreateSaveTemporary(const std::string& folder, unsigned mode, PXSaveLocks& locks,
                          std::string* path);

// The same for a folder given by reference (mode 0666 less the umask); the
// file is referred to by *made.
OSStatus PXCreateSaveTemporaryFile(const FSRef* folder, PXSaveLocks& locks, FSRef* made);

// Removes every file of folder named with the prefix that no running save
// holds; files of other names are never touched. The number removed.
int PXRemoveStaleSaveTemporaries(const std::string& folder);
int PXRemoveStaleSaveTemporaries(const FSRef* folder);

// mkdir -p: makes the folder and every missing folder above it (mode less
// the umask). 0, or the errno of the step that failed.
int PXMakeFolderPath(const std::string& folder, unsigned mode);

// The safe save of a whole file: a save temporary is made beside the old file,
// written, given the old file's mode and owner (newFileMode where there is no
// old file), synced and renamed over it, and the folder synced; the old file
// survives any failure and no temporary file is left (one left by a process
// killed in the middle is removed as stale later). 0, or the errno of the
// step that failed.
int PXWriteFileSafely(const std::string& path, const void* bytes, size_t size,
                      unsigned newFileMode);
