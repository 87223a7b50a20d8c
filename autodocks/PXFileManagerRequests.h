// File work on behalf of items, asked of the desktop's file manager so that
// the user sees its windows: revealing an item, its information window, a
// package's contents, the trash; opening files (with their default or a
// given application, a running application brought forward instead of
// started again); moving and copying into folders (an existing item is never
// overwritten unless replacing is asked), ejecting and moving to the trash.
// The file manager is the one that owns org.freedesktop.FileManager1 on the
// session bus; where none does, the item's folder opens in the default
// application for folders. Requests return once they are made; copies,
// moves and ejections run on and report their own failure.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"
#include "platform/processes/Processes.h"

// True with the file manager's process when one runs.
Boolean IsFinderRunning(ProcessSerialNumber* psn);
// Brings the file manager forward (only its front window unless 'pBAW'
// BringAllWindowsToTheFrontWhenSwitching is on); -600 when none runs; 0 when
// its window is not up yet (the request brings it up).
OSStatus ActivateFileManager();
// The file manager's way of opening: a folder in its window, a file with its
// handler (never run as a program).
OSStatus OpenThroughFileManager(const FSRef* file);
// Opens the list's files (items that are no files are skipped) with the
// application; its status.
OSStatus OpenDocumentsWithApplication(const AEDescList* documents, const FSRef* application);
OSStatus OpenFileWithApplication(const FSRef* file, const FSRef* application);
// The package's "Contents" folder (else the package) in a file manager window.
OSStatus ShowPackageContents(const FSRef* package);
// Copies or moves the items of the list, or the one item, into the folder.
// dupFNErr when an item of that name is there and replacing is off; with
// replacing, the old item goes to the trash. The first failure is returned.
OSStatus MoveOrCopyFilesToFolder(const AEDescList* items, const FSRef* folder, Boolean copy,
                                 Boolean replacing);
OSStatus MoveOrCopyFileToFolder(const FSRef* item, const FSRef* folder, Boolean copy,
                                Boolean replacing);
// The file's information window: the 'pGIS' application while 'pSGI' is on
// (the stop alert when there is none), else the file manager's.
OSStatus ShowInfoForFile(const FSRef* file);
// The file selected in its folder's window.
OSStatus RevealInFileManager(const FSRef* file);
// Ejects (or unmounts) the volume whose root folder is item; a failure at
// the end is told the user then (ReportEjectFailure).
OSStatus EjectWithFileManager(const FSRef* item);
// The alert for a volume of that name that could not be ejected: one in use,
// locked or not the user's to eject, or another error with its number;
// nothing for success or a cancel. The desktop's reason, when given,
// explains it.
void ReportEjectFailure(CFStringRef volumeName, OSStatus status, CFStringRef reason = nullptr);
OSStatus OpenTrashInFileManager();
// The desktop's settings for the topic (a freedesktop category such as
// "Accessibility"); a desktop without them, or whose settings program
// cannot start, is told in an alert. 0 once they opened, else why not.
OSStatus OpenSystemPreferences(const char* topic);
OSStatus MoveToTrashWithFileManager(const FSRef* file);
OSStatus MoveItemsToTrashWithFileManager(const AEDescList* items);
