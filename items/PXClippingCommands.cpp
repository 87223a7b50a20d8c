/*
 * Carries out the commands on clippings and URL items. Conversions of one slot or of the selection
 * meet in ConvertSlot, which gets the new description from a given maker, swaps the slot's content
 * and notes the old and new descriptions for undo. Edits in place go through
 * ForEachSelectedClipping, which checks the dock, its lock and the slot's flavours before it runs
 * the given action. The selection tests use the same lookup, ClippingLists, so a clipping without
 * flavours fails the tests and is skipped by the edits. The two transfer commands answer a failed
 * transfer with a sound and still return noErr.
 */
#include "items/PXClippingCommands.h"

#include "app/DockApp.h"
#include "app/DockUndoer.h"
#include "app/SlotAction.h"
#include "dockwindow/PXClipboardPasteboard.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXSelectionEdits.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "items/PXClippingFiles.h"
#include "items/PXClippingShowing.h"
#include "items/PXFlavorLists.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <functional>

// A macro and not a function, so that __LINE__ is the line of the use. Its value stands for the
// error itself, which lets it sit inside a condition.
#define REPORT(err) ReportAndPass((err), "PXDocks", __LINE__)

namespace {

// The clipping's flavour lists (not retained), null when it holds none.
CFArrayRef ClippingLists(DockHandle dock, SlotPosition position, SInt16 layer) {
    // The lists still belong to the slot, so a caller must be done with them before it replaces
    // the slot's content.
    CFArrayRef lists = nullptr;
    if (!IsClippingSlot(dock, position, layer) ||
        GetSlotClipping(dock, position, layer, &lists) != noErr || !lists ||
        CFArrayGetCount(lists) == 0)
        return nullptr;
    return lists;
}

// Every selected item passes the test; false without a selection.
Boolean AllSelectedPass(DockHandle dock, const std::function<bool(SlotPosition)>& test) {
    // An empty selection has to be refused separately, as the loop below would let it pass and
    // enable a command with nothing to work on.
    const std::vector<SlotPosition> selected = SelectedFilledSlots(dock);
    if (selected.empty())
        return false;
    for (SlotPosition position : selected)
        if (!test(position))
            return false;
    return true;
}

// The description a slot becomes; null when the slot is not converted.
using MakeConverted = std::function<CFDictionaryRef(DockHandle, SlotPosition, SInt16)>;

CFDictionaryRef ClippingOfURL(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!IsURLSlot(dock, position, layer))
        return nullptr;
    // Both pointers start as null so that the holders have nothing to release if a copy call
    // writes no result.
    CFStringRef rawURL = nullptr, rawName = nullptr;
    CopySlotURLString(dock, position, layer, &rawURL);
    CFRef<CFStringRef> url(rawURL);
    CopySlotDisplayName(dock, position, layer, true, false, &rawName);
    CFRef<CFStringRef> name(rawName);
    CFRef<CFArrayRef> lists(CopyFlavorListsForURL(url, name));
    return lists ? CopyItemDescriptionFromFlavors(lists, true, false, false) : nullptr;
}

CFDictionaryRef URLOfClipping(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFArrayRef lists = ClippingLists(dock, position, layer);
    return lists ? CopyItemDescriptionFromFlavors(lists, false, true, false) : nullptr;
}

// Replaces the slot's item by the description; *before and *after (when
// given) get its dictionaries. A slot that is not converted gives 0.
OSStatus ConvertSlot(DockHandle dock, SlotPosition position, SInt16 layer,
                     const MakeConverted& make, SlotItemList* before, SlotItemList* after) {
    if (!dock || !*dock || !GetSlotRecord(dock, position, layer))
        return paramErr;
    // The new description is made before anything is changed, so a slot that is not converted
    // stays untouched. It also adds nothing to the lists, and that is how the callers tell it from
    // a converted one, since both return noErr.
    CFRef<CFDictionaryRef> converted(make(dock, position, layer));
    if (!converted)
        return noErr;
    // The selection state and the old description must be read before the slot is emptied;
    // afterwards they could no longer be taken from the old item.
    const bool selected = IsSlotSelected(dock, position, layer);
    CFRef<CFDictionaryRef> old(CopySlotDictionary(dock, position, layer, false, false));
    OSStatus err = EmptySlotForNewItem(dock, position, layer);
    if (!err)
        err = SetSlotFromDictionary(dock, position, layer, converted, false, false,
                                    kCurrentSlotDataVersion);
    if (REPORT(err))
        return err;
    SetDockDirty(dock, true);
    if (selected)
        SelectSlot(dock, position, layer, false, false, false);
    else
        RedrawSlot(dock, position, layer);
    // The item under the mouse may be the one just replaced, so the cursor and the hover state are
    // worked out anew.
    AdjustCursorNow();
    UpdateHoverAtMouse(dock);
    SetLayerNeedsArranging(dock, layer, true);
    // Moving hands the references over to the lists, so this has to come after the last use of
    // both descriptions. The two lists grow together: entry n of one and entry n of the other
    // describe the same slot.
    before->push_back({dock, position, layer, std::move(old)});
    after->push_back({dock, position, layer, std::move(converted)});
    return noErr;
}

OSStatus ConvertOne(DockHandle dock, SlotPosition position, SInt16 layer, Boolean undoable,
                    const MakeConverted& make, SInt16 undoText) {
    SlotItemList before, after;
    const OSStatus err = ConvertSlot(dock, position, layer, make, &before, &after);
    // An empty list means the slot was not of the kind to convert, and then no undo action is
    // posted. The dock's lock is not tested here, unlike in ConvertSelected.
    if (!err && undoable && !before.empty())
        PostUndoAction(new TSlotConvertAction(undoText, std::move(before), std::move(after), true));
    return err;
}

// Covers both the lock set in the dock's record and a dock that is read-only. The handle must have
// been checked before.
bool Locked(DockHandle dock) {
    return (*dock)->locked || IsDockReadOnly(dock);
}

OSStatus ConvertSelected(DockHandle dock, const MakeConverted& make, SInt16 undoText) {
    if (!dock || !*dock)
        return paramErr;
    if (Locked(dock))
        return ShowDockLockedAlert(dock);
    const SInt16 layer = (*dock)->currentLayer;
    SlotItemList before, after;
    for (SlotPosition position : SelectedFilledSlots(dock))
        if (OSStatus err = ConvertSlot(dock, position, layer, make, &before, &after))
            return err;
    // With five items selected of which two are URL items, both lists hold two entries and one
    // action takes back the two conversions together.
    if (!before.empty())
        PostUndoAction(new TSlotConvertAction(undoText, std::move(before), std::move(after), true));
    return noErr;
}

// Runs act on each selected clipping holding flavours, in row order, until
// one fails; a locked dock shows its alert instead.
OSStatus
ForEachSelectedClipping(DockHandle dock,
                        const std::function<OSStatus(SlotPosition, SInt16, CFArrayRef)>& act) {
    if (!dock || !*dock)
        return paramErr;
    if (Locked(dock))
        return ShowDockLockedAlert(dock);
    const SInt16 layer = (*dock)->currentLayer;
    for (SlotPosition position : SelectedFilledSlots(dock)) {
        // A selected item that is no clipping, or one without flavours, is passed over and is not
        // an error.
        CFArrayRef lists = ClippingLists(dock, position, layer);
        if (lists)
            if (OSStatus err = REPORT(act(position, layer, lists)))
                return err;
    }
    return noErr;
}

// Each selected clipping holding flavours gets the new lists (null: left as
// it is), with undo.
OSStatus RewriteSelectedClippings(DockHandle dock,
                                  const std::function<CFArrayRef(CFArrayRef)>& rewrite) {
    return ForEachSelectedClipping(
        dock, [&](SlotPosition position, SInt16 layer, CFArrayRef lists) {
            // rewrite must return a reference of its own, because the holder releases it once the
            // property is set. A null result counts as success, so the remaining clippings still
            // get their turn.
            CFRef<CFArrayRef> rewritten(rewrite(lists));
            return rewritten ? SetSlotClippingProperty(dock, position, layer, FourCC("pCLP"),
                                                       rewritten, false)
                             : OSStatus(noErr);
        });
}

} // namespace

Boolean AllSelectedAreTextClippings(DockHandle dock) {
    return AllSelectedPass(dock, [&](SlotPosition position) {
        CFArrayRef lists = ClippingLists(dock, position, (*dock)->currentLayer);
        return lists && FlavorListHasTextAndOtherFlavors(lists);
    });
}

Boolean AllSelectedAreURLClippings(DockHandle dock) {
    return AllSelectedPass(dock, [&](SlotPosition position) {
        CFArrayRef lists = ClippingLists(dock, position, (*dock)->currentLayer);
        return lists && FlavorListContainsURL(lists);
    });
}

OSStatus ConvertURLSlotToClipping(DockHandle dock, SlotPosition position, SInt16 layer,
                                  Boolean undoable) {
    return ConvertOne(dock, position, layer, undoable, ClippingOfURL, kUndoToClippings);
}

OSStatus ConvertClippingSlotToURL(DockHandle dock, SlotPosition position, SInt16 layer,
                                  Boolean undoable) {
    return ConvertOne(dock, position, layer, undoable, URLOfClipping, kUndoToURLItems);
}

OSStatus ConvertSelectedURLItemsToClippings(DockHandle dock) {
    return ConvertSelected(dock, ClippingOfURL, kUndoToClippings);
}

OSStatus ConvertSelectedClippingsToURLItems(DockHandle dock) {
    return ConvertSelected(dock, URLOfClipping, kUndoToURLItems);
}

OSStatus PasteIntoSelectedClippings(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    // Tested before the clipboard is read, so that a locked dock shows its alert even when there
    // is nothing to paste.
    if (Locked(dock))
        return ShowDockLockedAlert(dock);
    CFRef<CFArrayRef> clipboard(CopyClipboardFlavorLists(false));
    if (!clipboard)
        return noErr;
    // All the clippings share one set of lists. It is retained anew for each, since
    // RewriteSelectedClippings releases what it gets after every slot.
    return RewriteSelectedClippings(
        dock, [&](CFArrayRef) { return CFArrayRef(CFRetain(clipboard.get())); });
}

OSStatus MakeSelectedClippingsPlainText(DockHandle dock) {
    return RewriteSelectedClippings(
        dock, [](CFArrayRef lists) -> CFArrayRef { return CopyTextOnlyFlavorLists(lists); });
}

OSStatus EditSelectedClippings(DockHandle dock) {
    return ForEachSelectedClipping(dock, [&](SlotPosition position, SInt16 layer, CFArrayRef) {
        // The property is changed before the viewer opens, so that the window finds the clipping
        // already editable. If the change fails, no window opens and the remaining clippings are
        // left alone.
        OSStatus err = SetSlotBooleanProperty(dock, position, layer, FourCC("pROC"), false, true);
        return err ? err : ShowClippingWindow(dock, position, layer);
    });
}

OSStatus PasteSelectedClippingsIntoProcess(DockHandle dock, const ProcessSerialNumber* process) {
    if (!dock || !*dock || !process)
        return paramErr;
    // A selection with anything else in it does nothing, without a sound.
    if (!AllSelectedAreClippings(dock))
        return noErr;
    // The paste is tried only once the copy has succeeded; otherwise the process would be given
    // whatever the clipboard held before.
    if (CopySelectedClippingsToClipboard(dock) != noErr || PasteIntoProcess(process) != noErr)
        PlayAlertSound();
    return noErr;
}

OSStatus CopyClippingFileToClipboard(const FSRef* file) {
    if (!file)
        return paramErr;
    CFRef<CFArrayRef> lists(CopyFlavorListsFromClippingFile(file, false));
    // The clipboard is not fetched for a file without lists. That case, a missing clipboard and a
    // failed write all end in the same sound.
    PasteboardRef clipboard = lists ? GetClipboardPasteboard() : nullptr;
    if (!clipboard || PutFlavorListsOnPasteboard(clipboard, lists) != noErr)
        PlayAlertSound();
    return noErr;
}
