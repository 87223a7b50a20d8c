#include "app/PXUndo.h"

TDockUndoer* gDockUndoer = nullptr;

// The undoer keeps no actions yet, so there is never one to remove.
OSStatus TDockUndoer::PurgeDockActions(TDockUndoer* undoer, DockHandle dock) {
    return undoer && dock ? noErr : paramErr;
}

OSStatus TDockUndoer::PurgeLayerActions(TDockUndoer* undoer, DockHandle dock, SInt16) {
    return undoer && dock ? noErr : paramErr;
}

OSStatus TDockUndoer::PurgeSlotActions(TDockUndoer* undoer, DockHandle dock, SlotPosition, SInt16) {
    return undoer && dock ? noErr : paramErr;
}
