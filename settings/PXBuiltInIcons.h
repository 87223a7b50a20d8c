// The six item icons every item's icon is compared against: the system's
// folder, hard disk, document, application and preferences icons and the
// compiled-script icon.
#pragma once

#include "model/PXModelTypes.h"
#include "platform/core/Core.h"

constexpr SInt16 kBuiltInIconCount = 6;

// True and the icon's place (0 to 5) when it is one of the six; false and 0
// otherwise.
Boolean GetBuiltInIconIndex(IconRef icon, SInt16* index);
