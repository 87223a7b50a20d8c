/*
 * Moves dock items to and from the clipboard. Copying walks the selected slots of the current
 * layer and either puts the clippings' flavour lists on the pasteboard or gathers slots, URIs and
 * text into one set of offers. Pasting reads the clipboard into a PXDropData and turns it into
 * items for a layer or a single slot. The shared walk uses the dock handle unchecked, so the
 * public functions test it first.
 */
#include "dockwindow/PXSlotClipboard.h"

#include "app/DockUndoer.h"
#include "app/SlotAction.h"
#include "dockwindow/PXClipboardPasteboard.h"
#include "dockwindow/PXSelectionEdits.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "items/PXDrag.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotFilePaths.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Clipboard.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXItemOptionsShowing.h"

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// Calls visit for every selected filled slot of the current layer, row by
// row, until it answers an error.
template <typename Visit> OSStatus ForEachSelectedItem(DockHandle dock, Visit visit) {
    // The layer is read once, so the whole walk stays on it, while the row and column counts are
    // read again at each step. An error from visit ends both loops.
    const SInt16 layer = (*dock)->currentLayer;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column) {
            const SlotPosition position = MakeSlotPosition(row, column);
            const SlotRecord* slot = GetSlotRecord(dock, position, layer);
            if (!slot || !slot->selected || slot->creator == kEmptySlotCode)
                continue;
            if (OSStatus err = visit(position, layer, *slot))
                return err;
        }
    return noErr;
}

// The line of one item: its address, its path, or its name.
CFStringRef CopyItemLine(DockHandle dock, SlotPosition position, SInt16 layer,
                         const SlotRecord& slot) {
    // A URL item without an address gives null and gets no line; it does not fall back to its
    // name.
    if (slot.urlItem)
        return slot.url ? CFStringCreateCopy(nullptr, slot.url) : nullptr;
    CFStringRef text = nullptr;
    // A path that cannot be had leaves text null, and the display name takes its place.
    if ((*dock)->fullPath)
        CopySlotFilePath(dock, position, layer, &text, gPrefs.UseSlashesInsteadOfColons);
    if (!text)
        CopySlotDisplayName(dock, position, layer, true, false, &text);
    return text;
}

// What a copy of the selection offers: the slots themselves (for docks of
// this program), their files and addresses (for file managers), and the text.
struct SelectionTransfer {
    PXSlotTransfer slots;
    // Plain paths as FSRefMakePath writes them; they become URIs only when the offers are built.
    std::vector<std::string> files;
    // Each address already ends in CR LF, so the string can be appended to the encoded file list
    // as it stands.
    std::string addresses;
};

void NoteTransferredSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                         const SlotRecord& slot, SelectionTransfer* transfer) {
    const SInt16 row = SlotPositionRow(position), column = SlotPositionColumn(position);
    // The first slot noted becomes the anchor. The walk goes row by row, so with row 0, column 3
    // and row 1, column 1 selected the anchor is row 0, column 3, not the leftmost column.
    if (transfer->slots.slots.empty())
        transfer->slots.anchorRow = row, transfer->slots.anchorColumn = column;
    transfer->slots.slots.emplace_back(row, column);
    if (slot.urlItem) {
        if (slot.url)
            transfer->addresses += PXStringUTF8(slot.url) + "\r\n";
        return;
    }
    FSRef file;
    Boolean changed = false;
    UInt8 path[4096];
    // An item whose file cannot be found or named is left out of the files only; its slot has been
    // noted above and stays in the transfer.
    if (ResolveSlotToFile(dock, position, layer, &file, &changed, false) == noErr &&
        FSRefMakePath(&file, path, sizeof path) == noErr)
        transfer->files.emplace_back(reinterpret_cast<const char*>(path));
}

// The slots are offered in every case, while the URI list and the text are added only when they
// hold something. Callers must therefore not come here without a selected item.
void AddSelectionOffers(const SelectionTransfer& transfer, CFStringRef text,
                        PXClipboardOffers* offers) {
    offers->emplace_back(kPXSlotsTarget, PXEncodeSlotTransfer(transfer.slots));
    const std::string uris = PXEncodeURIList(transfer.files) + transfer.addresses;
    if (!uris.empty())
        offers->emplace_back(kPXURIListTarget, uris);
    if (CFStringGetLength(text) > 0) {
        // The same text goes out under two target names, so a reader that asks for either one
        // finds it.
        offers->emplace_back(kPXUTF8StringTarget, PXStringUTF8(text));
        offers->emplace_back(kPXUTF8TextTarget, PXStringUTF8(text));
    }
}

} // namespace

namespace {

// The clipboard's contents handed to put; an empty clipboard, an offer
// refused (its reason told) or a refused paste beeps.
template <typename Put> OSStatus PasteClipboard(Put put) {
    PXDropData data;
    OSStatus err = PXCopyClipboardData(&data);
    if (err == noTypeErr || err == paramErr) {
        PlayAlertSound();
        return err;
    }
    if (!err)
        err = put(data);
    // Only these two refusals by put beep. A paramErr from put goes on to the report, unlike a
    // paramErr from reading the clipboard above.
    if (err == dragNotAcceptedErr || err == noTypeErr) {
        PlayAlertSound();
        return err;
    }
    REPORT(err);
    return err;
}

} // namespace

OSStatus PasteClipboardIntoDock(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    return PasteClipboardIntoLayer(dock, (*dock)->currentLayer);
}

OSStatus PasteClipboardIntoLayer(DockHandle dock, SInt16 layer) {
    // Layers count from 1: with a layerCount of 3, layers 1 to 3 pass and 0 and 4 are refused.
    if (!dock || !*dock || layer < 1 || layer > (*dock)->layerCount)
        return paramErr;
    return PasteClipboard(
        [&](const PXDropData& data) { return InsertDataIntoLayer(dock, layer, data); });
}

OSStatus PasteClipboardIntoSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                                Boolean noFile, Boolean preferURL) {
    if (!dock || !*dock || !GetSlotRecord(dock, position, layer))
        return paramErr;
    // This refusal comes before the clipboard is read and outside PasteClipboard, so it makes no
    // sound.
    if (IsDockReadOnly(dock) || IsSpecialDock(dock))
        return dragNotAcceptedErr;
    return PasteClipboard([&](const PXDropData& data) {
        // Copied slots win over other contents, and just the first of them is used, since there is
        // one slot to fill.
        CFRef<CFDictionaryRef> item(data.hasSlots
                                        ? CopyFirstSlotDescription(data)
                                        : CopyDragItemDescription(&data, noFile, preferURL));
        // This answer makes PasteClipboard beep.
        if (!item)
            return OSStatus(noTypeErr);
        // The item it replaces comes back with an undo of its own.
        if (!IsSlotEmpty(dock, position, layer)) {
            // The old item must be described and its undo posted before the new item goes in,
            // while the slot still holds it.
            SlotItemList removed{
                {dock, position, layer,
                 CFRef<CFDictionaryRef>(CopySlotDictionary(dock, position, layer, false, false))}};
            PostUndoAction(
                new TSlotAddRemoveAction(kUndoItemsRemoved, std::move(removed), false, true));
        }
        OSStatus err = AddItemDescriptionToSlot(dock, position, layer, item);
        // An item without a name of its own opens its window to be named.
        if (err != noErr || !ItemDescriptionWantsName(item.get()))
            return err;
        // The opening is recorded before the window is shown, and a failure to record keeps it
        // closed. The new item stays in its slot either way.
        err = RecordOpenSelectionOptions();
        return err != noErr ? err : ShowSlotOptionsWindow(dock, position, layer);
    });
}

namespace {

// The clipboard's content flavours for a clipping: its own lists, else its
// text as one list. Null with why when there is nothing to make one of.
CFArrayRef CopyClipboardFlavorListsForClipping(OSStatus* why) {
    PXDropData data;
    *why = PXCopyClipboardData(&data);
    // These two errors end the attempt. Other failures, noTypeErr among them, still go on to try
    // the clipboard's text.
    if (*why == paramErr || *why == unimpErr)
        return nullptr;
    // Flavour lists that come along with files or copied slots are passed over in favour of the
    // text.
    if (*why == noErr && data.flavorLists && data.files.empty() && !data.hasSlots)
        return CFArrayCreateCopy(nullptr, data.flavorLists.get());
    CFRef<CFStringRef> text(PXCopyClipboardText());
    PXDropData textData;
    const std::string utf8 = text ? PXStringUTF8(text) : std::string();
    *why = utf8.empty()
               ? OSStatus(noTypeErr)
               : PXReadDropTarget(kPXUTF8TextTarget, reinterpret_cast<const UInt8*>(utf8.data()),
                                  utf8.size(), false, &textData);
    if (*why || !textData.flavorLists)
        return nullptr;
    // The caller owns this copy, which outlives textData and the lists it holds.
    return CFArrayCreateCopy(nullptr, textData.flavorLists.get());
}

} // namespace

OSStatus PasteClipboardAsClipping(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!dock || !*dock)
        return paramErr;
    OSStatus err = noErr;
    CFRef<CFArrayRef> lists(CopyClipboardFlavorListsForClipping(&err));
    if (!lists) {
        PlayAlertSound();
        // The lists can be missing while err is still 0; noTypeErr then keeps the caller from
        // taking that for success.
        return err ? err : OSStatus(noTypeErr);
    }
    // A null description needs no test here, as AddItemDescriptionToSlot answers memFullErr for
    // it.
    CFRef<CFDictionaryRef> item(CopyItemDescriptionFromFlavors(lists, true, false, false));
    return AddItemDescriptionToSlot(dock, position, layer, item); // reports its own failure
}

Boolean AllSelectedAreClippings(DockHandle dock) {
    if (!dock || !*dock)
        return false;
    bool any = false;
    // The paramErr only stops the walk at the first item that is no clipping and never reaches the
    // caller. The any flag is needed because a walk over no selection also ends with noErr.
    OSStatus other = ForEachSelectedItem(dock, [&](SlotPosition, SInt16, const SlotRecord& slot) {
        any = true;
        return slot.clippingItem ? noErr : paramErr;
    });
    return any && other == noErr;
}

OSStatus CopySelectedClippingsToClipboard(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    PasteboardRef clipboard = GetClipboardPasteboard();
    if (!clipboard)
        return noErr;
    return ForEachSelectedItem(dock, [&](SlotPosition, SInt16, const SlotRecord& slot) {
        // A clipping without contents is skipped and does not stop the others.
        if (slot.clippingItem && slot.clipping)
            PutFlavorListsOnPasteboard(clipboard, slot.clipping);
        return noErr;
    });
}

OSStatus PasteSelectedClippingsIntoFrontApplication(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (!AllSelectedAreClippings(dock))
        return noErr;
    // The window the paste is meant for is known before the clipboard
    // changes hands, so a window that comes forward meanwhile gets nothing.
    UInt32 target = 0;
    // The tests run from left to right and stop at the first failure, so when no target can be
    // prepared the clipboard keeps its contents. Any failure is told by the sound alone, not by
    // the result.
    if (PreparePasteIntoFrontProcess(&target) != noErr ||
        CopySelectedClippingsToClipboard(dock) != noErr || PasteIntoTargetWindow(target) != noErr)
        PlayAlertSound();
    return noErr;
}

OSStatus CollectSelectionOffers(DockHandle dock, const SlotPosition* anchor,
                                PXClipboardOffers* offers) {
    if (!dock || !*dock || !offers)
        return paramErr;
    CFRef<CFMutableStringRef> text(CFStringCreateMutable(nullptr, 0));
    if (!text)
        return memFullErr;
    SelectionTransfer transfer;
    transfer.slots.dockSerial = (*dock)->serialNumber;
    transfer.slots.layer = (*dock)->currentLayer;
    // The result can be dropped because this visitor answers noErr in every case.
    ForEachSelectedItem(dock, [&](SlotPosition position, SInt16 layer, const SlotRecord& slot) {
        NoteTransferredSlot(dock, position, layer, slot, &transfer);
        CFRef<CFStringRef> line(CopyItemLine(dock, position, layer, slot));
        // An item without a line is still offered as a slot; it just adds no text.
        if (!line)
            return noErr;
        // A line feed, the line end of this desktop's text.
        if (CFStringGetLength(text) > 0)
            CFStringAppend(text, CFSTR("\n"));
        CFStringAppend(text, line);
        return noErr;
    });
    // With nothing selected the offers stay as they were passed in, and the result is still 0.
    if (transfer.slots.slots.empty())
        return noErr;
    // The caller's anchor replaces the one taken from the first slot; the list of slots does not
    // change.
    if (anchor) {
        transfer.slots.anchorRow = SlotPositionRow(*anchor);
        transfer.slots.anchorColumn = SlotPositionColumn(*anchor);
    }
    AddSelectionOffers(transfer, text, offers);
    return noErr;
}

OSStatus CopySelectionToClipboard(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    OSStatus err = noErr;
    // An empty selection does not count as all clippings, so it takes the other branch, finds no
    // offers and leaves the clipboard alone.
    if (AllSelectedAreClippings(dock)) {
        err = CopySelectedClippingsToClipboard(dock);
    } else {
        PXClipboardOffers offers;
        err = CollectSelectionOffers(dock, nullptr, &offers);
        if (!err && !offers.empty())
            err = PXPutClipboardOffers(offers);
    }
    if (REPORT(err))
        return err;
    // Usage is counted only after the copy succeeded, so a failed copy does not change the items'
    // counts.
    err = NoteSelectedSlotsUsed(dock);
    REPORT(err);
    return err;
}

OSStatus NoteSelectedSlotsUsed(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    // The walk stops at the first failure; items before it keep their new date and count, and
    // later ones are not reached.
    return ForEachSelectedItem(dock, [&](SlotPosition position, SInt16 layer, const SlotRecord&) {
        return NoteSlotOpened(dock, position, layer);
    });
}
