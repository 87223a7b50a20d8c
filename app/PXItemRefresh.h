// Finding the items of all docks by what they stand for (an application's
// type and creator, a bundle identifier, a running process, the trash) and
// refreshing them when something outside the dock changes: the date, a count
// badge, a process, the trash icons and the trash name. With them go the
// program's own colours of the seven labels and the mapping between labels
// and the items of the label menu.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/processes/Processes.h"

// Redraw every slot on its dock's shown layer whose type and creator match,
// or whose identifier equals the given one (-50 for none). A redraw's error
// is reported and ends the walk.
OSStatus RedrawSlotsWithTypeCreator(OSType type, OSType creator);
OSStatus RedrawSlotsWithBundleID(CFStringRef bundleIdentifier);
// Redraws the shown running-process items of the process; 0 when the
// process cannot be read; -50 for none.
OSStatus ForEachSlotOfProcess(const ProcessSerialNumber* process);
// Stores the count in every matching item on any layer whose badge differs;
// items on the shown layer are redrawn, names that show the count measured
// again. -50 for no identifier.
OSStatus SetBadgeCountForTypeCreator(OSType type, OSType creator, UInt32 count);
OSStatus SetBadgeCountForBundleID(CFStringRef bundleIdentifier, UInt32 count);
// Every trash item gets the full or empty trash icon in use.
OSStatus RefreshTrashSlotIcons();
// Every trash item without a name of its own takes the desktop trash name.
OSStatus RefreshTrashSlotNames();

// The program's colour of a label (1 grey, 2 green, 3 purple, 4 blue,
// 5 yellow, 6 red, 7 orange); label 0 is black, as text without a label.
// This desktop has no label names: name, when given, is set to null.
void GetLabelColour(SInt16 label, RGBColor* colour, CFStringRef* name);
// The label menu: item 1 no label, items 3 to 9 red, orange, yellow, green,
// blue, purple, grey.
SInt16 LabelMenuItemForLabel(SInt16 label);
SInt16 LabelForLabelMenuItem(SInt16 item);
