// Opening the selected items of a dock: all of them in row order, after the
// user agreed when there are more than nine.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

// Opens (or with print, prints) every selected item of the dock's current
// layer, row by row. With 'pCOM' ConfirmOpeningMultipleItems on, more than
// nine items are opened only after the caution alert (whose third button
// also turns the question off); a dock without a name then opens nothing.
// 0, or the first failure (items opened before it stay open).
OSStatus OpenSelection(DockHandle dock, Boolean print);
