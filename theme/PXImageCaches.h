// Every cache of drawn images at once, for when what they were drawn with
// changes under them (the displays' colour profiles).
#pragma once

#include "platform/core/Core.h"

// Flushes, in this order, the theme image cache, the gradient cache, the
// coloured metal backgrounds, the badge picture and the calendar picture,
// stopping at and returning the first failure; 0 when all succeed. Each is
// drawn again on its next use.
OSStatus FlushImageCaches();
