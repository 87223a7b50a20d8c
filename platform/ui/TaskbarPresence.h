// Whether the program shows itself in the desktop's task bar and pager, in
// place of an application bundle's "LSUIElement" switch: while it is hidden,
// every top-level window of the program, open now or made later, carries
// the skip-task-bar and skip-pager hints; shown again, each window gets back
// the hints it had of its own.
#pragma once

#include "platform/core/Core.h"

void PXSetApplicationInTaskbar(Boolean shown);
Boolean PXApplicationInTaskbar();

// For tests: the skip hints the X server holds for a mapped top-level
// window; false when the id is not a window of the display.
bool PXQueryXWindowSkipHints(unsigned long xid, bool* skipsTaskbar, bool* skipsPager);
