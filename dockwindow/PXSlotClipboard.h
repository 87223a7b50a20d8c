// The dock's selection on the clipboard: the contents of the selected
// clippings when every selected item is one; else the items themselves (for
// pasting into this program's docks), their files and addresses as a URI
// list (for file managers), and one line of text per selected item (a URL
// item's address, else the item's file path when the dock shows full paths,
// else its name). Paths are written as shell words
// while POSIX paths are in use, so that a path pasted into a terminal is one
// word and runs nothing.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/ui/Clipboard.h"

// True when the current layer has a selected item and every selected item
// is a clipping.
Boolean AllSelectedAreClippings(DockHandle dock);
// The selected clippings' flavour lists on the clipboard pasteboard; 0 (also
// when there is no pasteboard); -50 for a null dock.
OSStatus CopySelectedClippingsToClipboard(DockHandle dock);
// When every selected item is a clipping: puts them on the clipboard and
// pastes into the front application (the one the user came from when this
// program is in front), into the window that was active when the paste
// began, by its Paste item, else by typing Command-V; when that window is no
// longer the active one, or nothing can be pasted, the alert sounds. 0;
// -50 for a null dock.
OSStatus PasteSelectedClippingsIntoFrontApplication(DockHandle dock);
// What a copy or a drag of the selection offers, as above (without the
// clippings' own contents): the slots with the anchor (the first selected
// one when null), the URI list and the text. Nothing for no selection; -50
// for a null dock or output.
OSStatus CollectSelectionOffers(DockHandle dock, const SlotPosition* anchor,
                                PXClipboardOffers* offers);
// Copies the selection as above, lines joined by line feeds (no final one),
// then counts every selected item as used. -50 for a null dock; the
// clipboard's failure otherwise.
OSStatus CopySelectionToClipboard(DockHandle dock);
// Pastes the clipboard into the dock's shown layer: this program's copied
// items are copied here, files, addresses, text and pictures become new
// items, in the first free slots (the dock grows for them), with one undo.
// A clipboard with nothing readable, an offer refused (its reason is
// written out) or a dock that takes no items beeps and answers noTypeErr,
// paramErr or -1857.
OSStatus PasteClipboardIntoDock(DockHandle dock);
// The same into the given layer, shown or not; -50 for a layer the dock
// does not have.
OSStatus PasteClipboardIntoLayer(DockHandle dock, SInt16 layer);
// The clipboard's first item into the slot, which becomes the selection; an
// item it replaces can be brought back by undo. This program's copied items
// are copied; other contents become a file, URL or clipping item by the
// precedence of noFile and preferURL (CopyItemDescriptionFromFlavors). -1857 for a read-only or
// automatic dock, -50 for a position outside the grid; an empty clipboard
// beeps and answers noTypeErr.
OSStatus PasteClipboardIntoSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                                Boolean noFile, Boolean preferURL);
// Pastes the clipboard as a clipping into the slot (with one undo): its
// content flavours, or its text where it holds files or this program's
// items. A clipboard with nothing readable beeps and answers noTypeErr; an
// offer refused (its reason written out) beeps and answers paramErr.
OSStatus PasteClipboardAsClipping(DockHandle dock, SlotPosition position, SInt16 layer);
// Every selected item of the current layer gets its last-open date and usage
// count updated, as if opened; the first failure is returned.
OSStatus NoteSelectedSlotsUsed(DockHandle dock);
