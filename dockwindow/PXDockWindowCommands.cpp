#include "dockwindow/PXDockWindowCommands.h"

#include "platform/desktop/Desktop.h"
#include "platform/files/Files.h"

#include <climits>

OSStatus ShowFileInfoInFileManager(DockHandle, const FSRef* item) {
    if (!item)
        return paramErr;
    char path[PATH_MAX];
    OSStatus err = FSRefMakePath(item, reinterpret_cast<UInt8*>(path), sizeof path);
    if (err != noErr)
        return err;
    return PXAskFileManager(kPXShowItemProperties, path);
}

OSStatus ProcessDockWindowCommand(DockHandle, UInt32) {
    return unimpErr;
}
