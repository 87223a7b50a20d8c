// Opening a slot: what a click, the accessibility press, a hot key, the
// item's menu command or a script does with an item. The road follows the
// slot's kind (window, clipping, running process, trash, URL, disk, file),
// its open mode and open-with application, the modifier keys and the
// preferences; failures are explained in alerts, and every successful open
// records the use of the item and applies the dock's after-open action.
//
// Nothing here runs an item's stored path, name or URL through a shell:
// applications start from an argument vector (a desktop entry's command line
// expanded by the desktop's own rules), documents and URLs go to their
// handlers, and only applications and the user's own executable scripts are
// run as programs.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Opens (or with print, prints) the item of the slot. -50 for a null dock, a
// position outside the grid or an empty slot; 0 when the failure has been
// shown to the user already (or needs no alert); otherwise the failure.
OSStatus OpenSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean print);
// Opens the file: an application is launched, or brought to the front when
// it runs already; a document or folder opens in its default application.
// With force, and for clipping and location files, the file manager opens
// it instead (a folder in its window, a file with its handler, never run as
// a program). Printing has no counterpart here (unimpErr). paramErr for null.
OSStatus OpenFileRef(const FSRef* file, Boolean print, Boolean force);
// The alert for an item that lies in the Trash (it is not used from there);
// always 0.
OSStatus RefuseItemInTrash(const FSRef* file);
// The sound of an item opened with dropped documents, as the sound
// preference chooses.
void PlayOpenSound();
