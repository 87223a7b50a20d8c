// Spring-loading during a drag over a dock: files resting on a folder item
// (or an application item, where those spring too) flash it twice after the
// delay and spring it open; the space bar springs it open at once.
#pragma once

#include "model/PXSlots.h"
#include "platform/dragdrop/DropData.h"

// Arms the slot under a resting drag (accepts: the slot takes the drop, so
// the flash ends lit); anything else armed before is disarmed.
void ArmSpring(DockHandle dock, SlotPosition position, SInt16 layer, const PXDropData* data,
               bool accepts);
// Stops the timers and forgets the armed slot.
void DisarmSpring();
// Whether a drag rests on an item that would spring open, so that its
// timers (the delay and the space bar's check) run: never once the drag has
// left the dock or ended.
bool SpringTimersRunning();
