#include "dockwindow/PXDockWindowCommands.h"

#include "autodocks/PXFileManagerRequests.h"

OSStatus ShowFileInfoInFileManager(DockHandle, const FSRef* item) {
    return ShowInfoForFile(item);
}

OSStatus ProcessDockWindowCommand(DockHandle, UInt32) {
    return unimpErr;
}
