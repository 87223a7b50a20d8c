#include "autodocks/PXAutoDockServices.h"

#include "model/PXDocks.h"

OSStatus RebuildProcessDock() {
    return gProcessDock ? unimpErr : noErr;
}
