// The desktop around the program: the screen saver's state (the desktop's
// org.freedesktop.ScreenSaver service), bringing the program's own windows to
// the front, whether one of them is active, theme sounds, and notification
// requests, and requests to the desktop's file manager.
#pragma once

#include "platform/core/Core.h"

struct ProcessSerialNumber;

// Starts following the desktop's screen saver (org.freedesktop.ScreenSaver,
// org.gnome.ScreenSaver and org.mate.ScreenSaver, whichever are on the
// session bus, now or later): each is asked once when it appears, without
// waiting, and then followed by its ActiveChanged signal. A change of the
// answer wakes the event loop. Later calls do nothing.
void PXDesktopFollowScreenSaver();
// True while one of the desktop's screen savers is active, as last heard;
// false when none is on the bus or none has answered yet. Never waits on the
// bus (starts following on its first call).
Boolean PXDesktopScreenSaverActive();
// Presents the program's own shown windows so that it becomes the front
// program. noErr; procNotFound when it has no shown window that could come to
// the front; unimpErr when there is no display.
OSErr PXBringOwnWindowsToFront();
// True when one of the program's own windows is the active window.
Boolean PXOwnWindowIsActive();

// The desktop's event-sound setting (GtkSettings gtk-enable-event-sounds, as
// the session's XSETTINGS give it); true where there is no toolkit to ask.
bool PXEventSoundsEnabled();

// Theme sounds: 'aopn' an alert opens, 'altc' an alert closes, 'wopn' a
// window opens, 'wcls' a window closes. Played through the desktop's sound
// theme (nothing, noErr, while event sounds are off); unimpErr when the
// desktop has no sound service; paramErr for another kind.
typedef UInt32 ThemeSoundKind;
OSStatus PlayThemeSound(ThemeSoundKind kind);
// For tests: told of every theme sound asked for, before it plays (null:
// nobody).
typedef void (*PXThemeSoundListener)(ThemeSoundKind kind);
void PXSetThemeSoundListener(PXThemeSoundListener listener);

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

// Opens the desktop's settings for a topic: the first desktop entry whose
// categories hold both "Settings" and the topic (a freedesktop category such
// as "Accessibility"), looked for in the applications folders in the order
// the data folders are searched (the user's own first), by file name within
// one. kLSApplicationNotFoundErr when the desktop has none; kLSNoExecutableErr
// when its program could not be started; paramErr without a topic.
OSStatus PXOpenDesktopSettings(const char* topic);

// The process of the file manager that owns org.freedesktop.FileManager1 on
// the session bus (none is started for the question); procNotFound when
// none owns it.
OSErr PXGetFileManagerProcess(ProcessSerialNumber* psn);
// Shows the user's trash (trash:///) in the file manager's window, or in the
// default application for folders where no file manager takes the request.
// noErr once one of them took it.
OSStatus PXShowTrashInFileManager();

// The end of a copy, move or eject that runs on after the request returned:
// called on the main loop with the status of the work.
typedef void (*PXFileWorkDone)(OSStatus status, void* context);
// Copies or moves the item at itemPath into the folder at folderPath, keeping
// its name. An item of that name in the folder is never overwritten unless
// replacing is set; then the old item goes to the trash first (so it can be
// taken back) and a failure to trash it stops the request. Checks, and a
// name already taken without replacing (dupFNErr), are answered at once; the
// copying runs on without holding up the program, and done (may be null)
// receives its status. Folders are copied whole; a move within one file
// system is a rename; a copy (and a move across file systems) is made under
// a name of its own beside the target and given the item's name once whole,
// so that no partial copy ever stands under that name. A transfer still
// running after a second is shown in a window of copies and moves, with its
// progress and a button that stops it (the transfer then ends with
// userCanceledErr). A failed or stopped transfer removes what it made of the
// target and leaves the source whole.
// paramErr for paths that are not absolute, for a folder that is no folder,
// and for an item moved or copied onto itself or into itself.
OSStatus PXTransferItemToFolder(const char* itemPath, const char* folderPath, Boolean copy,
                                Boolean replacing, PXFileWorkDone done, void* context);
// Ejects the volume whose root folder is at path (or unmounts it where it
// cannot be ejected); the desktop may ask the user. paramErr when the path is
// not the root of a mounted volume or the volume can be neither ejected nor
// unmounted. done (may be null) receives the status of the ejection and,
// for a failure, the reason the desktop gave (UTF-8, empty when none).
typedef void (*PXEjectionDone)(OSStatus status, const char* reason, void* context);
OSStatus PXEjectVolumeAt(const char* path, PXEjectionDone done, void* context);
// Stops every copy and move, as their Stop button does, and waits until each
// has removed what it made and ended (its done callback called), or until
// seconds have passed, so that a quit leaves no partial copy behind.
void PXStopFileTransfers(double seconds);
// How many copies, moves and ejections have not ended yet (their done
// callbacks not yet called).
UInt32 PXPendingFileWork();
// How many of those the user asked to stop (they end at their next read or
// write).
UInt32 PXFileWorkBeingStopped();
