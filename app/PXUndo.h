// The undo history of the program, as far as the dock model needs it: the
// history is trimmed when a dock, layer or slot that its actions name goes
// away.
//
// Least form until the undo history is built: the application's undoer
// keeps no actions yet, so the history holds no action to trim.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

class TDockUndoer {
public:
    // Least form until the undo history is built.
    static OSStatus PurgeDockActions(TDockUndoer* undoer, DockHandle dock);
    static OSStatus PurgeLayerActions(TDockUndoer* undoer, DockHandle dock, SInt16 layer);
    static OSStatus PurgeSlotActions(TDockUndoer* undoer, DockHandle dock, SlotPosition position,
                                     SInt16 layer);
};

// The application's undoer (made by the application object); null while
// none exists.
extern TDockUndoer* gDockUndoer;
