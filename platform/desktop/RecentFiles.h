// The desktop's list of recently used files (the freedesktop.org
// recently-used list that file choosers and file managers show).
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Adds the file to the list, or makes it the newest entry when it is there
// already. paramErr for a null or invalid file; unimpErr without a display
// (the list belongs to the desktop session); 0 once the list has it (it is
// written out when the event loop next runs).
OSStatus PXAddToRecentlyUsedFiles(const FSRef* file);
