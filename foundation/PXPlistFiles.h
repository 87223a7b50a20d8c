// Property-list files read and written whole, in either form (XML or binary),
// with stream errors turned into the status codes the program reports:
// -61 no permission or read-only file system, -34 disk full, -43 missing,
// -36 otherwise (also for data that is not a property list).
//
// Writing is a safe save: the new list goes into a new file beside the old one,
// which is exchanged with it only when the new file is complete and synced.
#pragma once

#include "platform/cf/CF.h"
#include "platform/files/FileBytes.h"
#include "platform/files/Files.h"

// Replaces the file's data with the list; XML (version 1.0) when xml is set,
// binary otherwise. The file must exist. newRef (may be null) names the file
// afterwards (its identity changes with a safe save).
OSStatus WritePropertyListToFile(CFPropertyListRef list, const FSRef* file, Boolean xml,
                                 FSRef* newRef = nullptr);
// The list written into a new save temporary in folder (WriteSaveTemporary,
// foundation/PXFileOps.h), for a caller that exchanges it with its file
// itself; statuses as above.
OSStatus WritePropertyListToSaveTemporary(CFPropertyListRef list, const FSRef* folder, Boolean xml,
                                          PXSaveLocks* locks, FSRef* temporary);
// *list is set to null first, then to the new list (the caller releases it).
// option: kCFPropertyListImmutable, ...MutableContainers, ...AndLeaves.
OSStatus ReadPropertyListFile(const FSRef* file, CFPropertyListRef* list, CFOptionFlags option);

// The status for an errno value met while reading (EBADF and ENOENT give -43)
// or writing (ENOENT gives -43 as well).
OSStatus PlistReadErrnoToOSStatus(int err);
OSStatus PlistWriteErrnoToOSStatus(int err);
