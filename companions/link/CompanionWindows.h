// The window definition the companions' own windows share: a borderless
// window whose whole rectangle is its structure and its content, so every
// point of it belongs to the content.
#pragma once

#include "platform/ui/Windows.h"

namespace companion {

SInt32 WholeWindowDefProc(SInt16 variant, WindowRef window, SInt16 message, void* param);

} // namespace companion
