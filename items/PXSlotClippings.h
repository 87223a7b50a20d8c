// A clipping item's contents on the clipboard, and pasted from there into
// the program the user works in.
#pragma once

#include "model/PXSlots.h"

struct ProcessSerialNumber;

// Puts the flavour lists on the clipboard; unimpErr without one, else the
// clipboard's status.
OSStatus PutOnClipboard(CFArrayRef lists);
// Puts the clipping item's flavour lists on the clipboard. -50 for a null
// dock, a bad position, an empty slot, a slot that is not a clipping item or
// one without flavour lists; the clipboard's failure; else 0.
OSStatus CopyClippingToClipboard(DockHandle dock, SlotPosition position, SInt16 layer);
// Puts the clipping item's flavour lists on the clipboard and pastes them
// into the front application (the one the user came from when this program
// is in front) by its Paste menu item, else by typing Command-V, into the
// window that was active when the paste began. When that window is no
// longer the active one, when there is none, or when the clipboard cannot
// take the clipping, nothing is pasted and the alert sounds. -50 as above;
// else 0.
OSStatus PasteClippingIntoFrontApp(DockHandle dock, SlotPosition position, SInt16 layer);
// The same into the given process: it is brought to the front, and its
// active window then takes the paste. -50 as above and for a null process;
// else 0 (the alert sounds when nothing could be pasted).
OSStatus PasteClippingIntoProcess(DockHandle dock, SlotPosition position, SInt16 layer,
                                  const ProcessSerialNumber* process);
