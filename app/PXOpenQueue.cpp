#include "app/PXOpenQueue.h"

#include "platform/events/Events.h"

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
