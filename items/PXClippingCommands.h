// Commands that turn URL items into clippings and back (one slot, or the
// selection with one undo), rewrite the selected clippings in place (paste
// the clipboard into them, reduce them to plain text, make them editable and
// open them), paste them into a chosen program, and put a clipping file on
// the clipboard; and the selection tests that enable them.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

struct ProcessSerialNumber;

// Every selected item of the shown layer is a clipping holding flavours, and
// those hold text and at least one other flavour (text) or a URL (URL);
// false without a selection.
Boolean AllSelectedAreTextClippings(DockHandle dock);
Boolean AllSelectedAreURLClippings(DockHandle dock);

// A URL item becomes a clipping of its URL titled by its name ('urln', 'url
// ', 'utxt'); a clipping holding a URL becomes a URL item named by its title
// (one without URL text stays a clipping). Any other slot is left alone (0).
// The slot stays selected if it was; with undoable, one undo brings the old
// item back. -50 for a null dock or a bad position.
OSStatus ConvertURLSlotToClipping(DockHandle dock, SlotPosition position, SInt16 layer,
                                  Boolean undoable);
OSStatus ConvertClippingSlotToURL(DockHandle dock, SlotPosition position, SInt16 layer,
                                  Boolean undoable);
// The same for every selected URL item, or every selected clipping holding
// flavours, with one undo for all. A locked dock shows its alert instead; a
// failure ends the command, what was converted stays without an undo.
OSStatus ConvertSelectedURLItemsToClippings(DockHandle dock);
OSStatus ConvertSelectedClippingsToURLItems(DockHandle dock);

// Each selected clipping takes the clipboard's flavour lists (nothing changes
// for an empty clipboard), or keeps only its text flavours; each with undo.
// A locked dock shows its alert instead.
OSStatus PasteIntoSelectedClippings(DockHandle dock);
OSStatus MakeSelectedClippingsPlainText(DockHandle dock);
// Each selected clipping holding flavours becomes editable and its viewer
// opens. A locked dock shows its alert instead.
OSStatus EditSelectedClippings(DockHandle dock);
// When every selected item is a clipping: they go on the clipboard and are
// pasted into the process, which is brought to the front; the alert sounds
// when nothing could be pasted. 0; -50 for a null dock or process.
OSStatus PasteSelectedClippingsIntoProcess(DockHandle dock, const ProcessSerialNumber* process);
// The flavour lists of the clipping file on the clipboard; the alert sounds
// when the file holds none. 0; -50 for a null file.
OSStatus CopyClippingFileToClipboard(const FSRef* file);
