#include "dockwindow/PXSlotClipboard.h"

#include "dockwindow/PXClipboardPasteboard.h"
#include "foundation/PXErrors.h"
#include "items/PXSlotFilePaths.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/ui/Clipboard.h"
#include "settings/PXPrefs.h"

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// Calls visit for every selected filled slot of the current layer, row by
// row, until it answers an error.
template <typename Visit> OSStatus ForEachSelectedSlot(DockHandle dock, Visit visit) {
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
    if (slot.urlItem)
        return slot.url ? CFStringCreateCopy(nullptr, slot.url) : nullptr;
    CFStringRef text = nullptr;
    if ((*dock)->fullPath)
        CopySlotFilePath(dock, position, layer, &text, gPrefs.UseSlashesInsteadOfColons);
    if (!text)
        CopySlotDisplayName(dock, position, layer, true, false, &text);
    return text;
}

} // namespace

Boolean AllSelectedAreClippings(DockHandle dock) {
    if (!dock || !*dock)
        return false;
    bool any = false;
    OSStatus other = ForEachSelectedSlot(dock, [&](SlotPosition, SInt16, const SlotRecord& slot) {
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
    return ForEachSelectedSlot(dock, [&](SlotPosition, SInt16, const SlotRecord& slot) {
        if (slot.clippingItem && slot.clipping)
            PutFlavorListsOnPasteboard(clipboard, slot.clipping);
        return noErr;
    });
}

OSStatus CopySelectionToClipboard(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    OSStatus err = noErr;
    if (AllSelectedAreClippings(dock)) {
        err = CopySelectedClippingsToClipboard(dock);
    } else {
        CFRef<CFMutableStringRef> text(CFStringCreateMutable(nullptr, 0));
        if (!text)
            return memFullErr;
        ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer, const SlotRecord& slot) {
            CFRef<CFStringRef> line(CopyItemLine(dock, position, layer, slot));
            if (!line)
                return noErr;
            // A line feed, the line end of this desktop's text.
            if (CFStringGetLength(text) > 0)
                CFStringAppend(text, CFSTR("\n"));
            CFStringAppend(text, line);
            return noErr;
        });
        if (CFStringGetLength(text) > 0)
            err = PXPutClipboardText(text);
    }
    if (REPORT(err))
        return err;
    err = NoteSelectedSlotsUsed(dock);
    REPORT(err);
    return err;
}

OSStatus NoteSelectedSlotsUsed(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    return ForEachSelectedSlot(dock, [&](SlotPosition position, SInt16 layer, const SlotRecord&) {
        return NoteSlotOpened(dock, position, layer);
    });
}
