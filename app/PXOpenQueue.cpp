#include "app/PXOpenQueue.h"

#include "app/DockApp.h"
#include "foundation/PXErrors.h"
#include "items/PXOpening.h"
#include "platform/events/Events.h"
#include "scripting/PXPropertyRecording.h"

#include <algorithm>

namespace {
std::vector<QueuedSlotOpening> gOpenQueue;
} // namespace

OSStatus QueueSlotToOpen(DockHandle dock, SlotPosition position, SInt16 layer) {
    gOpenQueue.push_back({dock, position, layer});
    PXWakeEventLoop();
    return noErr;
}

std::vector<QueuedSlotOpening> TakeQueuedSlotOpenings() {
    std::vector<QueuedSlotOpening> taken;
    taken.swap(gOpenQueue);
    return taken;
}

void ForgetQueuedSlotOpenings(DockHandle dock) {
    std::erase_if(gOpenQueue, [dock](const QueuedSlotOpening& o) { return o.dock == dock; });
}

namespace {

// The modifier keys read as up while a queued item opens: the keys down now
// have nothing to do with the press that queued it.
class ModifiersUp {
public:
    ModifiersUp() : saved_{gOptionKeyDown, gCommandKeyDown, gControlKeyDown, gShiftKeyDown} {
        gOptionKeyDown = gCommandKeyDown = gControlKeyDown = gShiftKeyDown = false;
    }
    ~ModifiersUp() {
        gOptionKeyDown = saved_[0];
        gCommandKeyDown = saved_[1];
        gControlKeyDown = saved_[2];
        gShiftKeyDown = saved_[3];
    }
    ModifiersUp(const ModifiersUp&) = delete;
    ModifiersUp& operator=(const ModifiersUp&) = delete;

private:
    Boolean saved_[4];
};

} // namespace

OSStatus OpenQueuedSlots() {
    for (const QueuedSlotOpening& o : TakeQueuedSlotOpenings()) {
        SInt16 index = 0;
        if (!GetSlotIndex(o.dock, o.position, o.layer, &index))
            continue; // the dock was made smaller since
        OSStatus err = RecordOpenSlot(o.dock, o.position, o.layer);
        if (err == noErr) {
            ModifiersUp up;
            err = OpenSlot(o.dock, o.position, o.layer, false);
        }
        if (err != noErr) {
            ReportError(err, "OpenQueuedSlots", __LINE__);
            return err;
        }
    }
    return noErr;
}
