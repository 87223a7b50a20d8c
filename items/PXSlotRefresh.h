// Refreshing a slot from its file: the slot's item is rebuilt from the file
// while what the user set by hand stays (a custom name and icon, the
// application to open with, the recent items, the note, the item's hot keys,
// the label and the usage count). With it go the changes of one part of an
// item: its name, its icon, the URL of a URL item and the contents of a
// clipping.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// -50 for a bad position. When the file cannot be read or the rebuild fails,
// the slot stays exactly as it was and the error is reported and returned.
OSStatus RefreshSlotFromFile(DockHandle dock, SlotPosition position, SInt16 layer,
                             const FSRef* file);

// The item stands for file from now on, rebuilt from it as
// RefreshSlotFromFile rebuilds it (what the user set stays); its open
// options window stays open and shows the new item. Posts an undo step,
// which puts the old file back the same way, unless noUndo or the old file
// cannot be found. -50 for a bad position, an empty slot or a null file; a
// file that describes no item leaves the slot as it was and answers why.
OSStatus SetSlotFile(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* file,
                     Boolean noUndo);

// Gives the item a name of the user's own (an empty name stands for the
// default name of its kind); the slot is redrawn when its dock shows names.
// -50 for null arguments, a bad position or an empty slot.
OSStatus SetSlotName(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef name);
// Without rebuild, a URL item takes the new URL (its icon changes with the
// URL's scheme class); otherwise, or for any other slot, the slot becomes a
// new URL item (redrawn with redraw). The dock is marked dirty. -50 for a
// null dock or URL; 0 for a bad position.
OSStatus SetSlotURLString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef url,
                          Boolean rebuild, Boolean redraw);

// Gives the item the default icon of its kind: a clipping its thumbnail (when
// the user wants them) or the icon of its clipping kind; a URL item the icon
// of its scheme's location type; a file item its file's icon, found without
// asking; otherwise the trash, generic, folder, disk or type icon. -50 for a
// null dock; 0 for a bad position.
OSStatus ResetSlotIcon(DockHandle dock, SlotPosition position, SInt16 layer);
// The item's icon from icon-family data (markCustom sets the custom-icon
// flag); no or empty family gives the default icon again (markCustom clears
// the flag). A family that makes no icon leaves the item without one. -50
// for a null dock or a bad position.
OSStatus SetSlotIconFromFamily(DockHandle dock, SlotPosition position, SInt16 layer,
                               Boolean markCustom, Handle family);
// The clipping's new contents (big-endian from now on). An item still named
// after its old contents takes the name of the new ones; then the default
// icon again, whose status is the answer. -50 for null arguments or a bad
// position.
OSStatus SetSlotClipping(DockHandle dock, SlotPosition position, SInt16 layer,
                         CFArrayRef flavorLists);
// Rebuilds the slot from its file when resolving it reported a change or the
// file's stationery mark differs from the slot's; a hovered dock's hover
// display follows. A failed rebuild leaves the slot and has been reported.
void RefreshSlotIfDrifted(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* file,
                          Boolean changed, Boolean stationery);
// What ShowSlotInFileManager asks of the file manager.
enum : SInt16 { kShowSlotInformation = 1, kRevealSlot = 2 };
// Shows the slot's file in the file manager: its information window
// (kShowSlotInformation) or the file selected in its folder (kRevealSlot);
// any other mode only brings the file manager forward. A slot outside the
// automatic docks whose file drifted is rebuilt from it first. 0 for a slot
// that stands for no file or cannot be found, and when no file manager runs;
// -50 for a null dock; otherwise the first failure, reported.
OSStatus ShowSlotInFileManager(DockHandle dock, SlotPosition position, SInt16 layer, SInt16 mode);
