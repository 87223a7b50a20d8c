#include "autodocks/PXAutoDockServices.h"

#include "model/PXDocks.h"

OSStatus RebuildProcessDock() {
    return gProcessDock ? unimpErr : noErr;
}
UInt32 GetProcessListPosition(UInt32, UInt32) {
    return 0;
}
UInt32 GetWindowListPosition(AXUIElementRef) {
    return 0;
}
