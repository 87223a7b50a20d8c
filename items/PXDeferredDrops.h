// Drops whose work must wait until the drag is over: files dropped onto a
// slot (new items from there on, or handed to the item: opened by an
// application, moved, copied or aliased into a folder, put in the Trash),
// content dropped onto a folder (saved there as a clipping or location
// file), and the options window of a new item that needs a name. The idle
// task applies them, most recent first.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/dragdrop/DropTargets.h"
#include "platform/files/Files.h"

#include <string>
#include <vector>

// Queues files (absolute paths) dropped onto the slot, with the drop's
// modifier bits, and wakes the event loop; fromSlots tells that they are
// the files of dragged dock items. -50 for no file or a null dock.
OSStatus QueueDeferredDrop(const std::vector<std::string>& files, DockHandle dock,
                           SlotPosition target, SInt16 layer, UInt16 modifiers,
                           Boolean fromSlots = false);
// Queues dropped content for the folder of the slot (saved there); a later
// one replaces one not yet applied. -50 for null lists or dock.
OSStatus QueueFolderDrop(CFArrayRef flavorLists, DockHandle dock, SlotPosition target,
                         SInt16 layer);
// Queues dropped content for the application of the slot: with asURL the
// address it holds is opened with the application, else the flavours the
// application takes are handed to it (OpenContentsWithApplication). A
// later one replaces one not yet applied. -50 for null lists or dock.
OSStatus QueueApplicationDrop(CFArrayRef flavorLists, DockHandle dock, SlotPosition target,
                              SInt16 layer, Boolean asURL);
// The same for a folder of a spring-loaded window (the folder file).
OSStatus QueueClippingDrop(CFArrayRef flavorLists, const FSRef* folder);
// The new item's options window opens at the next pass, for naming it.
void RequestNewItemOptions(DockHandle dock, SlotPosition position, SInt16 layer);
// Queues files dropped onto an item of a spring-loaded folder window (the
// target file), handled by the idle task as DropFilesOnFile says. -50 for
// no file or target.
OSStatus QueuePendingFileDrop(const std::vector<std::string>& files, const FSRef* target,
                              UInt16 modifiers);
// Applies the queued spring-loaded drops, newest first; the first failure
// ends the pass.
OSStatus ProcessPendingFileDrops();
// Whether any of the above waits for the idle task.
Boolean DeferredDropsPending();
// Applies everything queued (called by the idle task), the spring-loaded
// drops last. The first failure
// ends the pass and is returned; drops queued while applying wait for the
// next pass. A drop whose dock went away is dropped.
OSStatus ApplyDeferredDrops();

// The dock item a drop is handed to; a drop onto an item of a
// spring-loaded folder window has none.
struct PXDropSlot {
    DockHandle dock = nullptr;
    SlotPosition position = 0;
    SInt16 layer = 0;
    Boolean fromSlots = false; // the files came from dragged dock items
};

// Files dropped onto a folder or an application (the target file), by the
// modifier bits: an application opens them; a folder takes them moved
// (Command alone, or on its own file system), copied (Option alone, or from
// another file system) or as aliases (Control, Command with Option, or
// files of dragged dock items). A file already in the folder is left
// alone; when an item of a dropped file's name is there, the user is asked
// first and, when confirmed, the old item goes to the trash. An application
// in the Trash is refused with an alert. For a dock item (slot): the
// documents go into its recent documents and usage, and the Trash folder
// among the dropped files keeps the whole drop from happening (stop alert).
// An item the folder does not take stays where it was (the alert sounds)
// while the others still go; the first refusal other than a name already
// taken is returned once all are done.
OSStatus DropFilesOnFile(const FSRef* target, const std::vector<FSRef>& files, UInt16 modifiers,
                         const PXDropSlot* slot = nullptr);

// The action a drop of the files (absolute paths) onto the folder takes, by
// the modifier bits as DropFilesOnFile chooses it: a link for aliases, a
// copy, or a move; left to the file systems, a copy when the first file
// lies on another one than the folder.
PXDropAction FolderDropAction(const FSRef* folder, const std::vector<std::string>& files,
                              UInt16 modifiers);

// The force gesture: Command and Option held without Shift or Control; an
// application then takes any dropped file.
Boolean IsForceDropGesture(UInt16 modifiers);
// The files (absolute paths, in order) the application (a desktop entry,
// bundle or executable) opens: every one with force or while file types are
// not checked ("CheckFileTypes" off); with firstOnly, at most the first.
std::vector<std::string> FilesApplicationOpens(const FSRef* application,
                                               const std::vector<std::string>& files, Boolean force,
                                               Boolean firstOnly);
