// The desktop around the program: the screen saver's state (the desktop's
// org.freedesktop.ScreenSaver service), bringing the program's own windows to
// the front, whether one of them is active, theme sounds, and notification
// requests, and requests to the desktop's file manager.
#pragma once

#include "platform/core/Core.h"

// True while the desktop's screen saver is active; false when the service is
// absent or does not answer.
Boolean PXDesktopScreenSaverActive();
// Presents the program's own shown windows so that it becomes the front
// program. noErr; procNotFound when it has no shown window that could come to
// the front; unimpErr when there is no display.
OSErr PXBringOwnWindowsToFront();
// True when one of the program's own windows is the active window.
Boolean PXOwnWindowIsActive();

// Waits up to maxMilliseconds for the main loop's next event or timer,
// dispatches it and whatever else is pending, and returns.
void PXRunEventsFor(UInt32 maxMilliseconds);

// The desktop's event-sound setting (GtkSettings gtk-enable-event-sounds, as
// the session's XSETTINGS give it); true where there is no toolkit to ask.
bool PXEventSoundsEnabled();

// Theme sounds: 'aopn' an alert opens, 'altc' an alert closes. Played through
// the desktop's sound theme (nothing, noErr, while event sounds are off);
// unimpErr when the desktop has no sound service.
typedef UInt32 ThemeSoundKind;
OSStatus PlayThemeSound(ThemeSoundKind kind);

// Notification requests (a mark in the application menu, a blinking icon and
// a sound while the program is in the background) have no counterpart on
// Linux: NMInstall gives unimpErr and installs nothing.
struct NMRec {
    SInt16 nmMark;
    Handle nmIcon;
    Handle nmSound;
    StringPtr nmStr;
    void* nmResp;
    long nmRefCon;
};
typedef NMRec* NMRecPtr;
OSErr NMInstall(NMRecPtr request);
OSErr NMRemove(NMRecPtr request);

// Requests to the desktop's file manager.
enum PXFileManagerRequest {
    kPXShowItems,          // the item selected in its folder's window
    kPXShowFolders,        // the folder's own window
    kPXShowItemProperties, // the item's information window
};
// Asks the desktop's file manager (org.freedesktop.FileManager1: ShowItems,
// ShowFolders, ShowItemProperties) for the request about the item at path.
// Where no file manager takes it (none on the bus, or it refuses), the folder
// opens in the desktop's default application for folders instead: the
// item's own folder, or for kPXShowFolders the folder itself. noErr once one
// of the two took the request; otherwise the default application's failure
// (kLSApplicationNotFoundErr when nothing opens folders); paramErr for a path
// that is not absolute.
OSStatus PXAskFileManager(PXFileManagerRequest request, const char* path);
