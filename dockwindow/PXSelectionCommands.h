// What the item menus do with a dock's selection and with the files their
// entries name: the file manager's windows for the selection, labels and
// folder-menu sorting of every selected item, and opening, revealing,
// trashing or copying one file chosen in a menu.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <functional>

// Calls act for every selected slot of the dock's current layer, row by row;
// the first failure ends the walk and is returned. -50 for a null dock.
OSStatus
ForEachSelectedSlot(DockHandle dock,
                    const std::function<OSStatus(SlotPosition position, SInt16 layer)>& act);
// The slot's file, found without asking the user; a slot whose file drifted
// is rebuilt from it. 0 with file valid, else why not.
OSStatus ResolveSlotQuietly(DockHandle dock, SlotPosition position, SInt16 layer, FSRef* file);
// Whether at least one slot of the current layer is selected and every
// selected one passes the test.
Boolean SelectionIsAll(DockHandle dock, const std::function<bool(const SlotRecord& slot)>& test);
SInt32 CountSelectedSlots(DockHandle dock);

// The file manager's information window (kShowSlotInformation) of every
// selected item, or every selected item revealed in its folder
// (kRevealSlot); the first failure is returned.
OSStatus ShowSelectionInFileManager(DockHandle dock, SInt16 mode);
// A file manager window on the contents of every selected package, the
// file manager brought forward once one opened; the first failure is
// returned. Selected items that are no packages are passed over.
OSStatus ShowSelectedPackageContents(DockHandle dock);
// Ejects the volume of every selected mounted disk; the first failure is
// returned.
OSStatus EjectSelection(DockHandle dock);
// Labels and folder-menu sorting of the selection: PXSelectionEdits.h.

// Opens a file chosen in a menu: an alias is followed first (a broken one is
// told in an alert), a script runs only with runScript or as the script
// preferences and the option key say, anything else opens in its handler
// (never run as a program). The dock, when given, applies its after-open
// action.
OSStatus OpenFileFromMenu(DockHandle dock, const FSRef* file, Boolean runScript);
// The file selected in its folder's window; then the dock's after-open action.
OSStatus RevealFileInFileManager(DockHandle dock, const FSRef* file);
// The file manager's information window of the file; where no file manager
// takes the request, the item's folder opens instead. The failure of both is
// returned for the caller to report.
OSStatus ShowFileInfoInFileManager(DockHandle dock, const FSRef* item);
// Moves the file to the trash; a file on a volume that is not a local disk
// only after the user agreed. A failure is returned for the caller to report.
OSStatus MoveFileToTrash(const FSRef* file);
// Copies the file onto the desktop; an item of that name there is replaced
// only after the user agreed.
OSStatus CopyFileToDesktop(const FSRef* file);

// The modifier rule of file choices in menus: command alone reveals the file,
// option alone shows its information window, anything else does the default.
OSStatus ApplyMenuFileModifierRule(DockHandle dock, const FSRef* file,
                                   const std::function<OSStatus()>& byDefault);
