// Inside the windows layer: a window group's record, which the windows'
// stacking reads for their level.
#pragma once

#include "platform/ui/Windows.h"

struct OpaqueWindowGroupRef {
    int refs = 1;
    CGWindowLevel level = kCGNormalWindowLevel;
    UInt32 attributes = 0;
    bool permanent = false; // a window class's own group, kept for the whole run
};
