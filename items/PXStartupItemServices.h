// What start-up asks of the items: the program's temporary folder (whether
// a file is an Internet location: items/PXClippingFiles.h).
#pragma once

#include "platform/core/Core.h"

// Least form until items are built: the program makes no temporary items
// yet, so there is nothing to clean (0).
OSStatus CleanTemporaryFolder();
