// What the picture writer (Pictures.cpp) and the picture reader
// (PICTImages.cpp) share of QuickDraw's version 2 picture data: the opcodes
// both use and the flag that marks a pixel map (platform only).
#pragma once

#include "platform/core/Core.h"

constexpr UInt16 kOpClip = 0x0001, kOpVersion = 0x0011, kOpHeader = 0x0C00, kOpEnd = 0x00FF,
                 kOpDirectBitsRect = 0x009A;
constexpr UInt16 kPixMapFlag = 0x8000;
