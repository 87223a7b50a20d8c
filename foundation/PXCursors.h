// The program's cursors: theme cursors, its own cursor resources, and the
// animated busy cursor that long loops advance, with the check for the user
// cancelling such a loop.
#pragma once

#include "platform/core/Core.h"
#include "platform/cursors/Cursors.h"

void SetArrowCursor();
void SetWatchCursor();
void SetContextualMenuCursor();
void SetResizeUpDownCursor();
void SetResizeLeftRightCursor();
// The program's own cursors ('CURS' 258, 264, 266 to 274).
void SetDragAreaCursor();
void SetDraggingCursor();
void SetPaintBrushCursor();
void SetPencilCursor();
void SetEraserCursor();
void SetColourPickerCursor();
void SetCannotPaintCursor();
void SetResizeTopLeftCursor();
void SetResizeTopRightCursor();
void SetResizeBottomLeftCursor();
void SetResizeBottomRightCursor();

// Keeps acur (or loads animated cursor 0 when null; nothing more when it is
// missing), loads each frame's cursor and sets the frame counter to 0. The
// last frame's cursor, or null.
CursHandle LoadAnimatedCursor(Handle acur);
// Advances the frame counter by step (32 is one frame; modulo frames x 32)
// and shows that frame; loads animated cursor 0 first when none is loaded.
void SpinAnimatedCursor(SInt32 step);
// Puts the busy cursor's next step one second ahead, so that shorter work
// never shows it.
void DelayBusyCursor();
// One frame every 5 ticks at most; 0.
OSStatus AnimateBusyCursor();
// Every 30 ticks looks whether Command-period or Escape was pressed (false
// in between without looking); advances the busy cursor in both cases.
// Always true once the session ends (PXModalDialogsCancelled).
Boolean CheckForUserCancel();

// The loaded animated cursor, for tests: frame count and counter (0, 0 when
// none is loaded).
void PXGetAnimatedCursorState(SInt16* frames, SInt16* counter);
