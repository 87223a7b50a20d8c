// Changing how a slot looks and showing the change at once: redrawing one
// slot in its dock window, selecting and deselecting slots (with the
// selection sounds), and clearing the drop highlight that drag tracking puts
// on slots. The selection lives in the slot records; the drop-target,
// eject-on-drop and drop-highlight flags are transient drag state.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Repaints the slot into its window's surface (restoring the background
// under it) and marks only the slot's rectangle for showing. 0 without
// drawing for another layer than the shown one, a minimised dock that is
// not a drawer, a dock without a window, or a window that is hidden or
// fading, moving or in a transition. -50 for a null dock or a position or
// layer outside the grid; the drawing's error (reported).
OSStatus RedrawSlot(DockHandle dock, SlotPosition position, SInt16 layer);

// Selects the slot (with the selection sound and a redraw when it was not
// selected); then, selected before or not, the keep-selected mark takes
// keep. -50 for a null dock or a position or layer outside the grid.
OSStatus SelectSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean asDropTarget,
                    Boolean ejectOnDrop, Boolean keep);
// Clears the selection and the drop flags; only on the shown layer with
// redraw set is the change drawn (and the deselection sound played when
// sound is set). A slot that is not selected is left alone.
OSStatus DeselectSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean redraw,
                      Boolean sound);
// Deselects every slot of the shown layer, row by row, sparing the slots of
// dragList (when given), the spring-opened slot (with exceptSpringSlot) and
// the slots marked keep-selected (with respectKeep). The first error ends
// it.
OSStatus DeselectAllSlots(DockHandle dock, Boolean redraw, Handle dragList, Boolean sound,
                          Boolean exceptSpringSlot, Boolean respectKeep);
// Every dock but except (every dock when it is null) loses its selection on
// its shown layer, redrawn; the first error ends it.
OSStatus DeselectSlotsInOtherDocks(DockHandle except);
// Clears the slot's drop highlight, redrawing it when redraw is set; 0 when
// it had none.
OSStatus ClearSlotHighlight(DockHandle dock, SlotPosition position, SInt16 layer, Boolean redraw);
OSStatus ClearAllSlotHighlights(DockHandle dock, Boolean redraw);
