#include "model/PXModelServices.h"

Boolean gFileWatchRebuildRequested = false;

OSStatus RequestFileWatchRebuild() {
    gFileWatchRebuildRequested = true;
    return noErr;
}
