#include "autodocks/PXAppSwitching.h"

#include "app/PXInit.h"
#include "foundation/PXProcesses.h"

// Least form until automatic docks are built.
OSErr SwitchToPreviousApplication() {
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr) {
        ProcessInfoRec info{};
        info.processInfoLength = sizeof info;
        if (GetProcessInfo(&walk, &info) != noErr || (info.processMode & modeOnlyBackground) ||
            IsFrontProcess(&walk))
            continue;
        return BringProcessToFront(&walk, true);
    }
    return procNotFound;
}
