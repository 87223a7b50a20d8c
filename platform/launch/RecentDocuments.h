// The desktop's list of recently used files (recently-used.xbel in the
// user's data folder, kept by GTK and the other toolkits): each file with
// the applications that opened it, by name and by the command that opened
// it, and when.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

struct FSRef;

// The files the application opened, newest first, at most limit: file URLs
// of files that still exist. The application (a desktop entry or an
// executable) is known in the list by its entry's file name, its name or its
// program. An empty array when the list names none (or there is no list);
// null for no application. The caller releases it.
CFArrayRef PXCopyRecentDocumentsOfApplication(const FSRef* application, CFIndex limit);
// Takes the application off the entries of every file it opened; a file
// that no other application opened leaves the list. The list is written
// back whole, and stays as it was when that fails (ioErr). noErr when it
// names none or there is no list; ioErr when the list cannot be read.
OSStatus PXForgetRecentDocumentsOfApplication(const FSRef* application);
