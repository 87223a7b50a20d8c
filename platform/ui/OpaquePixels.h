// The rows of the image of a window that cannot blend: which of its pixels
// are opaque (alpha at least one half), as runs along each row, for the
// window's shape; and the covered pixels made wholly opaque first, in their
// own colours, so that the drawing shows whole where the window cannot
// blend it with what lies behind.
#pragma once

#include "platform/core/Core.h"

#include <utility>
#include <vector>

// Runs of pixels along a row: [first, past the last).
using PXPixelRuns = std::vector<std::pair<int, int>>;

// The runs of the row's opaque pixels from left to right (premultiplied
// pixels, alpha in the top byte).
void PXOpaqueRowRuns(const UInt32* row, int left, int right, PXPixelRuns& runs);

// Makes each pixel from left to right that is covered at all wholly opaque
// in its own colour (one left clear stays clear) and gives the runs of the
// opaque pixels that makes, in the same pass over the row.
void PXMakeRowOpaque(UInt32* row, int left, int right, PXPixelRuns& runs);
