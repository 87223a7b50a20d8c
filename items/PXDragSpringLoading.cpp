#include "items/PXDragSpringLoading.h"

#include "dockwindow/PXDockSelection.h"
#include "foundation/PXBundles.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "items/PXDrag.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSpringLoadedWindows.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"

#include <string>
#include <vector>

#define REPORT(err) ReportError((err), "PXDragSpringLoading", __LINE__)

namespace {

// The slot a resting drag would spring open: after the delay it flashes
// twice and springs open; the space bar springs it open at once. Its timers
// run only while a drag rests on such a slot.
struct SpringCandidate {
    DockHandle dock = nullptr;
    SlotPosition position = 0;
    SInt16 layer = 0;
    bool accepts = false; // the slot takes the drop: the flash ends lit
    std::vector<std::string> files;
    EventLoopTimerRef timer = nullptr;    // the delay, then each step of the flash
    EventLoopTimerRef keyCheck = nullptr; // after the space bar: whether the drag still rests
    int flashStep = 0;
};
SpringCandidate gSpring;

constexpr double kTicksPerSecond = 60.0;
constexpr UInt32 kFlashStepTicks = 4;
// A drag source that takes the space bar as its own drop key (as the
// toolkit's do) has ended the drag by this time after the press.
constexpr double kKeyCheckSeconds = 0.1;
constexpr UInt16 kSpaceBarKey = 49;
// The flash: off, on, off, on, and off once more for a slot that does not
// take the drop.
constexpr int kFlashSteps = 4;

void SpringOpenCandidate() {
    const SpringCandidate candidate = gSpring; // its timers go with the disarming
    DisarmSpring();
    if (!CheckDockHandle(candidate.dock))
        return;
    Boolean opened = false;
    REPORT(SpringOpenSlot(candidate.dock, candidate.position, candidate.layer, candidate.files,
                          &opened));
}

// Each firing after the delay is one step of the flash; the step after the
// last springs the slot open.
void SpringTimerFired(EventLoopTimerRef, void*) {
    DockHandle dock = gSpring.dock;
    if (!CheckDockHandle(dock)) {
        DisarmSpring();
        return;
    }
    const int steps = kFlashSteps + (gSpring.accepts ? 0 : 1);
    if (gSpring.flashStep >= steps)
        return SpringOpenCandidate();
    const bool lit = gSpring.flashStep % 2 == 1;
    ++gSpring.flashStep;
    OSStatus err = ClearDropHighlights(dock, nullptr);
    if (!err && lit)
        err = SelectSlot(dock, gSpring.position, gSpring.layer, true, false, false);
    REPORT(err);
}

// The drag still rests on the item a while after the space bar: its source
// left the key alone, and the item springs open.
void SpringKeyChecked(EventLoopTimerRef, void*) {
    SpringOpenCandidate(); // which removes this timer with the others
}

// Another program holds the keyboard during its drag, so the space bar is
// heard through the raw key presses of every keyboard. A source that takes
// it as its drop key drops at once, which ends the drag and this wait with
// it; the item springs open only when the drag outlasts the wait.
void SpringKeyPressed(UInt16 virtualKey, void*) {
    if (virtualKey != kSpaceBarKey || gSpring.keyCheck || !gSpring.timer)
        return;
    REPORT(InstallEventLoopTimer(GetMainEventLoop(), kKeyCheckSeconds, 0, SpringKeyChecked, nullptr,
                                 &gSpring.keyCheck));
}

} // namespace

void DisarmSpring() {
    if (gSpring.timer)
        RemoveEventLoopTimer(gSpring.timer);
    if (gSpring.keyCheck)
        RemoveEventLoopTimer(gSpring.keyCheck);
    PXStopRawKeyWatch();
    gSpring = SpringCandidate{};
}

// Files (never the program's own slots) resting on a folder item, or an
// application item where those spring too, open it after the delay.
void ArmSpring(DockHandle dock, SlotPosition position, SInt16 layer, const PXDropData* data,
               bool accepts) {
    DisarmSpring();
    OSType creator = 0, type = 0;
    if (!data || data->hasSlots || data->files.empty() || !gPrefs.SpringLoadedDockItems ||
        IsSlotEmpty(dock, position, layer) || IsTrashSlot(dock, position, layer) ||
        GetSlotTypeCreator(dock, position, layer, &creator, &type) != noErr)
        return;
    const bool folder = IsFolderType(type) || IsContainerAliasType(type);
    if (!((folder && gPrefs.SpringLoadedFolders) ||
          (IsApplicationFileType(type) && gPrefs.SpringLoadedApplications)))
        return;
    gSpring = SpringCandidate{dock, position, layer, accepts, data->files, nullptr, nullptr, 0};
    EventLoopRef loop = GetMainEventLoop();
    if (InstallEventLoopTimer(loop, gPrefs.SpringLoadedFolderDelay / kTicksPerSecond,
                              kFlashStepTicks / kTicksPerSecond, SpringTimerFired, nullptr,
                              &gSpring.timer) != noErr)
        return DisarmSpring();
    // Without a way to hear keys the item still springs open after the delay.
    REPORT(PXStartRawKeyWatch(SpringKeyPressed, nullptr));
}

bool SpringTimersRunning() {
    return gSpring.timer || gSpring.keyCheck || PXRawKeyWatchRunning();
}
