// What the property setters ask of the undo history and the hot keys: an
// undo action for a changed item or layer property (its old and new values
// as property-list values), and the registration of every hot key after one
// changed.
//
// Least form until the undo history and the hot-key area are built.
#pragma once

#include "model/PXSlots.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// Least form until the undo history is built: the undoer keeps no actions
// yet, so no action is posted (0).
OSStatus PostSlotPropertyAction(DockHandle dock, SInt16 layer, SlotPosition position, OSType code,
                                CFTypeRef oldValue, CFTypeRef newValue);
OSStatus PostLayerPropertyAction(DockHandle dock, SInt16 layer, OSType code, CFTypeRef oldValue,
                                 CFTypeRef newValue);

// Raised by RegisterHotKeys. Not yet served: until the hot-key area is built
// nothing reads the flag and no hot key is registered with the desktop.
extern Boolean gHotKeysNeedRegistering;
OSStatus RegisterHotKeys();
