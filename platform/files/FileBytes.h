// A whole small file read by path into memory, for the readers of whole
// files (resource forks, string lists, bundle and table property lists).
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

#include <string>
#include <vector>

// The bytes of the regular file at path. noErr; the status of a failed open;
// ioErr for what is not a regular file and for a read that fails or ends
// early (the file shrank); fsDataTooBigErr for a file of more than limit
// bytes. out is empty unless the whole file was read.
OSErr PXReadFileBytes(const std::string& path, size_t limit, std::vector<UInt8>& out);

// The property list in the regular file at path (either format), immutable;
// null when the file is missing, unreadable, larger than limit bytes or not
// a property list.
CFPropertyListRef PXCreatePropertyListFromFile(const std::string& path, size_t limit);

// The safe save of a whole file: a new file is made beside the old one
// (exclusive create, unpredictable name), written, given the old file's mode
// and owner (newFileMode where there is no old file), synced and renamed over
// it, and the folder synced; the old file survives any failure and no
// temporary file is left. 0, or the errno of the step that failed.
int PXWriteFileSafely(const std::string& path, const void* bytes, size_t size,
                      unsigned newFileMode);
