/*
 * Keeps the item records of a dock: finds them, clears, removes, replaces, moves, swaps and copies
 * them, and reads or sets single fields. The records lie in one array behind the dock's header,
 * and GetSlotIndex and GetSlotPosition convert between a place in that array and a position in a
 * layer, so nearly every accessor passes through GetSlotRecord. A record owns its references,
 * which are released before it is cleared, while moves and swaps carry the raw bytes and with them
 * the ownership. Code that calls out of here looks its record up again afterwards, since the
 * dock's block may move. Appearance values belong to the slot only while its own flag is set;
 * otherwise the layer's value applies.
 */
#include "model/PXSlots.h"
#include "model/PXSlotDictionaries.h"

#include "app/DockUndoer.h"
#include "autodocks/PXProcessLookups.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXAccessibility.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "items/PXAccessibilityObjects.h"
#include "items/PXClippingWindow.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDockFiles.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "model/PXLayers.h"
#include "model/PXRecordIcons.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/Graphics.h"
#include "platform/memory/Memory.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#include <cstring>

// An expression, so that it can stand alone as a statement or be the condition of an early return.
// It has to be a macro: __LINE__ must give the line where the error was met.
#define REPORT(err) ReportError((err), "PXSlots", __LINE__)

// Raised before it is used, so the first serial number given out is 1 and a cleared record's 0 is
// not handed out at the start.
UInt32 gSlotSerialCounter = 0;

namespace {

bool DockUsable(DockHandle dock) {
    return dock && *dock;
}

// Does no checking: the dock and the index must already have been tested, as GetSlotIndex and
// GetSlotRecordAtIndex do. The pointer leads into the dock's relocatable block, so it must not be
// kept across a call that could move memory.
SlotRecord* SlotAt(DockHandle dock, SInt16 index) {
    return reinterpret_cast<SlotRecord*>(reinterpret_cast<char*>(*dock) + sizeof(DockRecord)) +
           index;
}

// The creator code alone decides whether a slot holds an item; the other fields may still carry
// values, such as an appearance, while the slot is empty. The pointer must not be null.
bool IsFilled(const SlotRecord* slot) {
    return slot->creator != kEmptySlotCode;
}

// Takes the field by reference, so that the record itself loses the handle and a second call does
// nothing.
void DisposeAliasField(AliasHandle& alias) {
    if (alias)
        DisposeHandle(reinterpret_cast<Handle>(alias));
    alias = nullptr;
}

void ReleasePreview(CGImageRef& image) {
    if (image)
        CGImageRelease(image);
    image = nullptr;
}

// The values of the item that disposing and removing both release: names and
// texts, the clipping, the preview, the recent items and the kept unknown keys.
void ReleaseItemValues(SlotRecord* slot) {
    // The icon, the alias, openWith and the window element are not released here; both callers do
    // that themselves, because releasing the icon can fail and has to be reported.
    CFResetField(slot->name);
    CFResetField(slot->identifier);
    CFResetField(slot->note);
    CFResetField(slot->clipping);
    ReleasePreview(slot->previewImage);
    CFResetField(slot->previewData);
    CFResetField(slot->version);
    CFResetField(slot->url);
    CFResetField(slot->lastParentPath);
    CFResetField(slot->kind);
    CFResetField(slot->recentItems);
    CFResetField(slot->unknownKeys);
}

// The appearance pairs: own flags and values that may stay with a position.
struct Appearance {
    // A value counts only while its own flag is set, so flags and values have to travel together.
    // Copying a colour without ownColour would leave the slot showing its layer's colour.
    UInt8 ownColour, ownStyle, ownTexture, ownTextureMode;
    UInt8 colour, style, texture, textureMode;
};

Appearance GetAppearanceOf(const SlotRecord* s) {
    return {s->ownColour, s->ownStyle, s->ownTexture, s->ownTextureMode,
            s->colour,    s->style,    s->texture,    s->textureMode};
}

void SetAppearanceOf(SlotRecord* s, const Appearance& a) {
    s->ownColour = a.ownColour;
    s->ownStyle = a.ownStyle;
    s->ownTexture = a.ownTexture;
    s->ownTextureMode = a.ownTextureMode;
    s->colour = a.colour;
    s->style = a.style;
    s->texture = a.texture;
    s->textureMode = a.textureMode;
}

// Steps shared by disposing and removing: the undo history of the slot and
// the file-change watch of a shown preview.
OSStatus ForgetSlotHistoryAndPreview(DockHandle dock, SInt16 index, Boolean keepHistory) {
    // The undoer knows slots by position and layer, not by index, hence the conversion. Callers
    // that put another item into the same slot pass keepHistory, so that the earlier actions can
    // still be undone.
    if (!keepHistory) {
        SlotPosition position = 0;
        SInt16 layer = 0;
        if (GetSlotPosition(dock, index, &position, &layer) && gDockUndoer)
            gDockUndoer->PurgeSlotActions(dock, position, layer);
    }
    const SlotRecord* slot = SlotAt(dock, index);
    // The watch matters only from system 10.5 on, in a dock that shows previews, and for an item
    // that has one. The test has to come before the preview is released, as it looks at
    // previewImage.
    if (kPXSystemVersionBCD >= 0x1050 && (*dock)->showIconPreview && IsFilled(slot) &&
        slot->previewImage) {
        OSStatus err = RequestFileWatchRebuild();
        // An error returned from here stops both callers before they have released anything of the
        // item.
        if (REPORT(err))
            return err;
    }
    return noErr;
}

// An item's windows hold their own copy of dock, layer and position, which goes out of date when
// the record moves. Call this after the record has reached its new place, since the windows are
// found through the record at that place.
void TellSlotWindows(DockHandle dock, SlotPosition position, SInt16 layer) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !IsFilled(slot))
        return;
    // Both window pointers are read before the first call, so the record is not needed again
    // should the dock's block move meanwhile.
    TItemOptionsWindow* options = slot->itemOptionsWindow;
    TClippingWindow* clipping = slot->clippingWindow;
    if (options) {
        ItemOptionsWindowSetDock(options, dock);
        ItemOptionsWindowSetLayer(options, layer);
        ItemOptionsWindowSetSlotPosition(options, position);
    }
    if (clipping) {
        ClippingWindowSetDock(clipping, dock);
        ClippingWindowSetLayer(clipping, layer);
        ClippingWindowSetSlotPosition(clipping, position);
    }
}

} // namespace

// ---- Addressing ----

Boolean GetSlotIndex(DockHandle dock, SlotPosition position, SInt16 layer, SInt16* index) {
    // Layers count from 1, rows and columns from 0. With 5 columns and 3 rows, column 2 of row 1
    // in layer 2 gives 2 + 1*5*3 + 1*5 = 22.
    if (!DockUsable(dock) || !index)
        return false;
    const DockRecord* d = *dock;
    long column = SlotPositionColumn(position);
    long row = SlotPositionRow(position);
    long i = column + (long(layer) - 1) * d->columns * d->rows + row * d->columns;
    *index = SInt16(UInt16(UInt32(i) & 0xFFFF));
    // Testing the index alone would not do: with 5 columns, column 5 of row 0 has the same index
    // as column 0 of row 1. The index has been written by now even if false is returned, so
    // callers must go by the result.
    return *index >= 0 && *index < d->slotCount && column >= 0 && column < d->columns && row >= 0 &&
           row < d->rows && layer >= 1 && layer <= d->layerCount;
}

// The reverse of GetSlotIndex. On false neither position nor layer has been written.
Boolean GetSlotPosition(DockHandle dock, SInt16 index, SlotPosition* position, SInt16* layer) {
    if (!DockUsable(dock) || !position || !layer)
        return false;
    const DockRecord* d = *dock;
    // Columns and rows of at least 1 are needed because the lines below divide by them.
    if (index < 0 || index >= d->slotCount || d->columns < 1 || d->rows < 1)
        return false;
    // With 5 columns and 3 rows, index 22 gives column 22 % 5 = 2, row (22 / 5) % 3 = 1 and layer
    // 22 / 15 + 1 = 2.
    SInt16 column = SInt16(index % d->columns);
    SInt16 row = SInt16((index / d->columns) % d->rows);
    *position = MakeSlotPosition(row, column);
    *layer = SInt16(index / (d->columns * d->rows) + 1);
    return true;
}

// The checked way to a record by index: null for a missing dock or an index outside the dock. The
// warning about keeping the pointer holds here too.
SlotRecord* GetSlotRecordAtIndex(DockHandle dock, SInt16 index) {
    if (!DockUsable(dock) || index < 0 || index >= (*dock)->slotCount)
        return nullptr;
    return SlotAt(dock, index);
}

SlotRecord* GetSlotRecord(DockHandle dock, SlotPosition position, SInt16 layer) {
    SInt16 index = 0;
    return GetSlotIndex(dock, position, layer, &index) ? SlotAt(dock, index) : nullptr;
}

// ---- Whole records ----

OSStatus ClearSlot(DockHandle dock, SInt16 index, Boolean newSerial) {
    // Releases nothing: whatever references the record still holds are simply forgotten. The
    // caller must have released them first, or hold a copy of the record that now owns them.
    SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
    if (!slot)
        return paramErr;
    // A full copy is taken because the reserved fields, parts of the hot keys, and depending on
    // newSerial the serial number and appearance, are put back after everything has been zeroed.
    const SlotRecord old = *slot;
    std::memset(static_cast<void*>(slot), 0, sizeof(SlotRecord));
    slot->serialNumber = newSerial ? ++gSlotSerialCounter : old.serialNumber;
    std::memcpy(slot->reserved1, old.reserved1, sizeof old.reserved1);
    slot->reserved2 = old.reserved2;
    std::memcpy(slot->reserved3, old.reserved3, sizeof old.reserved3);
    slot->reserved4 = old.reserved4;
    std::memcpy(slot->reserved5, old.reserved5, sizeof old.reserved5);
    slot->openMode = FourCC("DEFB");
    slot->folderMenuSorting = FourCC("SNam");
    slot->fileType = kEmptySlotCode;
    // This is what makes the slot count as empty; zeroing alone would not, unless the code
    // happened to be 0.
    slot->creator = kEmptySlotCode;
    slot->clippingReadOnly = 1;
    slot->pane = 1;
    slot->lastOpenDate = 0.0;
    for (int k = 0; k < kItemHotKeyCount; k++) {
        // Zeroed bytes alone would not mark the key as none, so the mark is set for each hot key.
        // Bytes 6 and 7 keep what they held before.
        slot->hotKeys[k].key[kHotKeyNoneByte] = 1;
        slot->hotKeys[k].key[6] = old.hotKeys[k].key[6];
        slot->hotKeys[k].key[7] = old.hotKeys[k].key[7];
    }
    // With a new serial the own flags stay zero and the slot follows its layer again. When the
    // serial is kept, the look of the position is kept as well.
    if (!newSerial)
        SetAppearanceOf(slot, GetAppearanceOf(&old));
    return noErr;
}

// For a slot whose item has gone elsewhere together with its serial number. ClearSlot ties the
// appearance to the old serial, so the slot is cleared with the old number to keep its look, and
// only then given a new one.
OSStatus ClearVacatedSlot(DockHandle dock, SInt16 index) {
    OSStatus err = ClearSlot(dock, index, false);
    if (err == noErr)
        SlotAt(dock, index)->serialNumber = ++gSlotSerialCounter;
    return err;
}

// Acts only if the slot is empty and still bears the number of the item that left. If an item with
// serial 12 moved away and its old slot still says 12, the slot gets a fresh number; a slot that
// was refilled or already renewed is left alone.
void RenewVacatedSerial(DockHandle dock, SlotPosition position, SInt16 layer, UInt32 itemSerial) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (slot && slot->creator == kEmptySlotCode && slot->serialNumber == itemSerial)
        slot->serialNumber = ++gSlotSerialCounter;
}

OSStatus ClearSlotAtPosition(DockHandle dock, SlotPosition position, SInt16 layer,
                             Boolean newSerial) {
    SInt16 index = 0;
    if (!GetSlotIndex(dock, position, layer, &index))
        return paramErr;
    return ClearSlot(dock, index, newSerial);
}

// Releases what the record owns but does not clear it: creator, serial number and plain values
// stay, so the slot still counts as filled. The caller must clear or overwrite the record next, as
// ReplaceSlotWithDescription does.
OSStatus DisposeSlotContents(DockHandle dock, SInt16 index, Boolean keepHistory) {
    if (!GetSlotRecordAtIndex(dock, index))
        return paramErr;
    OSStatus err = ForgetSlotHistoryAndPreview(dock, index, keepHistory);
    if (err)
        return err;
    // An assistive program may have been given the slot's element.
    ReleaseKeptElement(SlotAt(dock, index)->slotElement);
    SlotRecord* slot = SlotAt(dock, index);
    if (TItemOptionsWindow* options = slot->itemOptionsWindow) {
        // The field is nulled before the window is deleted, so nothing that runs during the
        // deletion can find the window through the slot. The record is looked up again afterwards
        // for the next field.
        slot->itemOptionsWindow = nullptr;
        DeleteItemOptionsWindow(options);
    }
    slot = SlotAt(dock, index);
    if (TClippingWindow* clipping = slot->clippingWindow) {
        slot->clippingWindow = nullptr;
        DeleteClippingWindow(clipping);
    }
    slot = SlotAt(dock, index);
    if (IconRef icon = slot->icon) {
        slot->icon = nullptr;
        // A failure here is reported and returned at the end, but the remaining references are
        // still released.
        err = ReleaseIconRef(icon);
        REPORT(err);
    }
    ReleaseItemValues(slot);
    CFResetField(slot->openWith);
    CFResetField(slot->windowElement);
    DisposeAliasField(slot->alias);
    return err;
}

OSStatus RemoveSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean keepHistory,
                    Boolean newSerial) {
    SInt16 index = 0;
    if (!GetSlotIndex(dock, position, layer, &index))
        return paramErr;
    return RemoveSlotAtIndex(dock, index, keepHistory, newSerial);
}

// Every field is nulled as it is released, so that a failure part-way never
// leaves a released reference behind in the record.
OSStatus RemoveSlotAtIndex(DockHandle dock, SInt16 index, Boolean keepHistory, Boolean newSerial) {
    // Unlike DisposeSlotContents, this closes the item's windows rather than deleting them, stops
    // if the icon cannot be released, and ends with an empty slot.
    if (!GetSlotRecordAtIndex(dock, index))
        return paramErr;
    OSStatus err = ForgetSlotHistoryAndPreview(dock, index, keepHistory);
    if (err)
        return err;
    SlotRecord* slot = SlotAt(dock, index);
    // Both pointers are taken before either window is closed, and the record is looked up afresh
    // below, because closing a window runs code that may move the dock's block.
    TItemOptionsWindow* options = slot->itemOptionsWindow;
    TClippingWindow* clipping = slot->clippingWindow;
    if (options)
        CloseItemOptionsWindow(options);
    if (clipping)
        CloseClippingWindow(clipping);
    slot = SlotAt(dock, index);
    ReleaseItemValues(slot);
    ReleaseKeptElement(slot->slotElement);
    slot = SlotAt(dock, index);
    if (IconRef icon = slot->icon) {
        slot->icon = nullptr;
        err = ReleaseIconRef(icon);
        if (REPORT(err))
            return err;
    }
    DisposeAliasField(slot->alias);
    CFResetField(slot->openWith);
    CFResetField(slot->windowElement);
    // Clearing comes last: it wipes the fields without releasing them, so each reference must be
    // gone by now. With newSerial false the slot keeps its number and its look.
    return ClearSlot(dock, index, newSerial);
}

// Makes room for an item while the slot keeps its undo history, serial number and appearance. A
// bad position does not count as empty, so it goes on to RemoveSlot, which answers paramErr.
OSStatus EmptySlotForNewItem(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (IsSlotEmpty(dock, position, layer)) {
        // Clearing forgets the record's fields: an element kept for the
        // empty slot is given up first, not lost.
        if (SlotRecord* slot = GetSlotRecord(dock, position, layer))
            ReleaseKeptElement(slot->slotElement);
        return ClearSlotAtPosition(dock, position, layer, false);
    }
    return RemoveSlot(dock, position, layer, true, false);
}

namespace {

// Why no description of the file could be made: its catalogue error, or no
// memory.
OSStatus DescriptionFailure(const FSRef* file) {
    FSCatalogInfo info;
    // Only the result code is wanted; the info is thrown away. If the catalogue can be read, the
    // file was not the cause, and memory is taken to be.
    OSStatus err = FSGetCatalogInfo(file, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
    return err != noErr ? err : memFullErr;
}

} // namespace

// The new item is built in the slot while the old record is kept aside; only
// when it is complete is the old item removed. A failure puts the old record
// back exactly as it was, so no item is lost to a file that cannot be read.
OSStatus ReplaceSlotWithDescription(DockHandle dock, SlotPosition position, SInt16 layer,
                                    const FSRef* file, Boolean markDirty) {
    SInt16 index = 0;
    if (!file || !GetSlotIndex(dock, position, layer, &index))
        return paramErr;
    // Made before the slot is touched, so a file that cannot be described leaves the old item and
    // its windows alone.
    CFRef<CFDictionaryRef> description(
        CopyItemDescriptionForFile(file, false, false, false, false, false, false, false));
    if (!description) {
        OSStatus err = DescriptionFailure(file);
        REPORT(err);
        return err;
    }
    // From here on this copy owns the old item's references, which is why ClearSlot may wipe the
    // record without releasing them.
    const SlotRecord old = *SlotAt(dock, index);
    // The serial number and appearance stay in the slot, so the new item starts out with those of
    // its predecessor.
    ClearSlot(dock, index, false);
    OSStatus err = SetSlotFromDictionary(dock, position, layer, description, false, true,
                                         kCurrentSlotDataVersion);
    if (err != noErr) {
        // Releases whatever the new item had gathered before it failed. The history is kept,
        // because the actions recorded for this position belong to the old item that is about to
        // return.
        DisposeSlotContents(dock, index, true);
        *SlotAt(dock, index) = old;
        REPORT(err);
        return err;
    }
    // RemoveSlotAtIndex works only on a record inside the dock. The finished item is therefore
    // lifted out, the old one put back to be released with its windows, and the finished one then
    // written over the cleared slot.
    const SlotRecord fresh = *SlotAt(dock, index);
    *SlotAt(dock, index) = old;
    err = RemoveSlotAtIndex(dock, index, true, false);
    *SlotAt(dock, index) = fresh;
    // Tested only after the new record is back in place, so the slot holds the new item even if
    // removing the old one failed.
    if (REPORT(err))
        return err;
    if (markDirty) {
        err = SetDockDirty(dock, true);
        REPORT(err);
    }
    return err;
}

// Copies the raw bytes and leaves the source as it was, so for the moment both records hold the
// same references. The caller must then clear the source without releasing them, as
// ClearVacatedSlot does, and must have emptied the target beforehand, since its references are
// overwritten.
OSStatus MoveSlotRecord(DockHandle sourceDock, SInt16 sourceColumn, SInt16 sourceRow,
                        SInt16 sourceLayer, DockHandle targetDock, SInt16 targetColumn,
                        SInt16 targetRow, SInt16 targetLayer, Boolean takeAppearance) {
    // The arguments come column first, but MakeSlotPosition takes the row first.
    SlotPosition sourcePosition = MakeSlotPosition(sourceRow, sourceColumn);
    SlotPosition targetPosition = MakeSlotPosition(targetRow, targetColumn);
    SInt16 sourceIndex = 0, targetIndex = 0;
    if (!GetSlotIndex(sourceDock, sourcePosition, sourceLayer, &sourceIndex) ||
        !GetSlotIndex(targetDock, targetPosition, targetLayer, &targetIndex))
        return paramErr;
    SlotRecord* target = SlotAt(targetDock, targetIndex);
    // Must be read before the copy overwrites it; it is put back when the look is to stay with the
    // position. The copy is a memmove because source and target may be the same slot.
    const Appearance kept = GetAppearanceOf(target);
    std::memmove(static_cast<void*>(target), SlotAt(sourceDock, sourceIndex), sizeof(SlotRecord));
    if (!takeAppearance)
        SetAppearanceOf(target, kept);
    TellSlotWindows(targetDock, targetPosition, targetLayer);
    return noErr;
}

OSStatus SwapSlots(DockHandle dockA, SInt16 columnA, SInt16 rowA, SInt16 layerA, DockHandle dockB,
                   SInt16 columnB, SInt16 rowB, SInt16 layerB, Boolean keepHistory,
                   Boolean appearanceTravels) {
    if (IsSpecialDock(dockA) || IsSpecialDock(dockB))
        return paramErr;
    SlotPosition positionA = MakeSlotPosition(rowA, columnA);
    SlotPosition positionB = MakeSlotPosition(rowB, columnB);
    // The purge comes before the records are looked up, so that the pointers below are taken after
    // the undoer has run.
    if (!keepHistory && gDockUndoer) {
        gDockUndoer->PurgeSlotActions(dockA, positionA, layerA);
        gDockUndoer->PurgeSlotActions(dockB, positionB, layerB);
    }
    SInt16 indexA = 0, indexB = 0;
    if (!GetSlotIndex(dockA, positionA, layerA, &indexA) ||
        !GetSlotIndex(dockB, positionB, layerB, &indexB))
        return paramErr;
    SlotRecord* a = SlotAt(dockA, indexA);
    SlotRecord* b = SlotAt(dockB, indexB);
    // With one and the same slot there is nothing to exchange, and its windows already know where
    // it is.
    if (a == b)
        return noErr;
    // Exchanging the appearances first lets the exchange of whole records bring them back to their
    // positions. If A has colour 3 and B colour 7, A's record gets 7 and B's 3; after the swap,
    // position A holds B's item with colour 3 again.
    if (!appearanceTravels) {
        const Appearance appearanceA = GetAppearanceOf(a);
        SetAppearanceOf(a, GetAppearanceOf(b));
        SetAppearanceOf(b, appearanceA);
    }
    SlotRecord temporary;
    // A bytewise exchange retains and releases nothing: every reference still has exactly one
    // owning record.
    std::memcpy(static_cast<void*>(&temporary), a, sizeof(SlotRecord));
    std::memcpy(static_cast<void*>(a), b, sizeof(SlotRecord));
    std::memcpy(static_cast<void*>(b), &temporary, sizeof(SlotRecord));
    UpdateSlotWindowsLocation(dockA, positionA, layerA);
    UpdateSlotWindowsLocation(dockB, positionB, layerB);
    return noErr;
}

OSStatus CopySlotIntoDock(DockHandle sourceDock, SlotPosition sourcePosition, SInt16 sourceLayer,
                          DockHandle targetDock, SlotPosition targetPosition, SInt16 targetLayer) {
    SInt16 sourceIndex = 0, targetIndex = 0;
    if (!GetSlotIndex(sourceDock, sourcePosition, sourceLayer, &sourceIndex) ||
        !GetSlotIndex(targetDock, targetPosition, targetLayer, &targetIndex))
        return paramErr;
    // The target is emptied before it is known whether the source can be described, so every exit
    // below this point leaves it without its former item.
    OSStatus err = EmptySlotForNewItem(targetDock, targetPosition, targetLayer);
    if (REPORT(err))
        return err;
    CFRef<CFDictionaryRef> dictionary;
    // Taken only after the target was emptied, because that may have moved the dock's block.
    const SlotRecord* source = SlotAt(sourceDock, sourceIndex);
    if (source->windowItem) {
        FSRef document;
        if (!GetWindowDocumentFSRef(source->windowElement, &document))
            return noErr; // a window without a document copies nothing
        dictionary.reset(
            CopyItemDescriptionForFile(&document, false, false, false, false, false, false, false));
    } else {
        // The copy goes through a dictionary, since copying raw bytes would leave two slots owning
        // the same references.
        dictionary.reset(CopySlotDictionary(sourceDock, sourcePosition, sourceLayer, false, true));
    }
    if (!dictionary) {
        err = memFullErr;
        REPORT(err);
        return err;
    }
    err = SetSlotFromDictionary(targetDock, targetPosition, targetLayer, dictionary, false, true,
                                kCurrentSlotDataVersion);
    if (!REPORT(err))
        err = SetDockDirty(targetDock, true);
    return err;
}

// Only a missing dock is an error; an empty slot or a bad position has no windows to tell and
// gives noErr.
OSStatus UpdateSlotWindowsLocation(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!DockUsable(dock))
        return paramErr;
    TellSlotWindows(dock, position, layer);
    return noErr;
}

// ---- One-field accessors ----

OSStatus GetSlotTypeCreator(DockHandle dock, SlotPosition position, SInt16 layer, OSType* creator,
                            OSType* type) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !creator || !type)
        return paramErr;
    *creator = slot->creator;
    *type = slot->fileType;
    return noErr;
}

namespace {

// The flag is picked at compile time through a member pointer, so each query below is one line. A
// bad position answers false, and any nonzero byte counts as true.
template <UInt8 SlotRecord::*Flag>
Boolean SlotFlag(DockHandle dock, SlotPosition position, SInt16 layer) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    return slot && slot->*Flag;
}

// Reads a stored byte into out; 0 and nothing for a bad position.
template <UInt8 SlotRecord::*Field>
OSStatus GetByteOrZero(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* out) {
    // For a bad position the result is noErr while out keeps what it held, so callers should
    // preset it. A null out is an error only when the slot exists.
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (slot && out)
        *out = slot->*Field;
    return slot && !out ? paramErr : noErr;
}

// A bad position is passed over silently, so noErr does not prove that anything was stored.
template <UInt8 SlotRecord::*Field>
OSStatus SetByteOrZero(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 value) {
    if (SlotRecord* slot = GetSlotRecord(dock, position, layer))
        slot->*Field = value;
    return noErr;
}

// Hands out the field without retaining it: the record remains the owner, and the caller must
// retain the value to keep it beyond the next change to the slot. With absentIsError a null field
// gives paramErr, though the null is still written to out.
template <typename T> OSStatus GetBorrowed(T field, T* out, bool absentIsError) {
    if (!out)
        return paramErr;
    *out = field;
    return absentIsError && !field ? paramErr : noErr;
}

} // namespace

// False for a bad position as well, so a false answer does not prove that the slot holds an item.
Boolean IsSlotEmpty(DockHandle dock, SlotPosition position, SInt16 layer) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    return slot && !IsFilled(slot);
}

Boolean IsURLSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::urlItem>(d, p, l);
}
Boolean IsClippingSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::clippingItem>(d, p, l);
}
Boolean IsProcessSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::processItem>(d, p, l);
}
Boolean IsWindowItemSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::windowItem>(d, p, l);
}
Boolean IsDiskSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::diskItem>(d, p, l);
}
Boolean IsTrashSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::trashItem>(d, p, l);
}
Boolean IsHomeSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::homeItem>(d, p, l);
}
Boolean IsDesktopSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::desktopItem>(d, p, l);
}
Boolean IsNetworkSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::networkItem>(d, p, l);
}
// Reads the live flag, not processItem: a slot can stand for a process item without being marked
// live.
Boolean IsRunningSlot(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::live>(d, p, l);
}
Boolean IsSlotSelected(DockHandle d, SlotPosition p, SInt16 l) {
    return SlotFlag<&SlotRecord::selected>(d, p, l);
}

// The element is borrowed from the record, not retained. True says only that this is a window
// item; the element may still be null.
Boolean GetSlotWindowElement(DockHandle dock, SlotPosition position, SInt16 layer,
                             AXUIElementRef* element) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !element || !slot->windowItem)
        return false;
    *element = slot->windowElement;
    return true;
}

OSStatus GetSlotUIElement(DockHandle dock, SlotPosition position, SInt16 layer,
                          AXUIElementRef* element) {
    return GetSlotWindowElement(dock, position, layer, element) ? noErr : paramErr;
}

OSStatus GetSlotProcessSerialNumber(DockHandle dock, SlotPosition position, SInt16 layer,
                                    UInt32* high, UInt32* low) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // Trash, network, home and desktop items are refused even if processItem is set on them, so
    // that no process number is reported for these places.
    if (!slot || !high || !low || !(slot->processItem || slot->windowItem) || slot->trashItem ||
        slot->networkItem || slot->homeItem || slot->desktopItem)
        return paramErr;
    *high = slot->processSerialNumber[0];
    *low = slot->processSerialNumber[1];
    return noErr;
}

OSStatus GetSlotVolumeRefNum(DockHandle dock, SlotPosition position, SInt16 layer, SInt16* volume) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !volume || !slot->diskItem)
        return paramErr;
    *volume = slot->volume;
    return noErr;
}

OSStatus GetSlotIdentifier(DockHandle d, SlotPosition p, SInt16 l, CFStringRef* out) {
    const SlotRecord* slot = GetSlotRecord(d, p, l);
    // Identifier, kind and clipping may be missing without error: the result is then noErr with a
    // null value, which the caller must test for.
    return slot ? GetBorrowed(slot->identifier, out, false) : paramErr;
}

OSStatus GetSlotKindString(DockHandle d, SlotPosition p, SInt16 l, CFStringRef* out) {
    const SlotRecord* slot = GetSlotRecord(d, p, l);
    return slot ? GetBorrowed(slot->kind, out, false) : paramErr;
}

OSStatus GetSlotClipping(DockHandle d, SlotPosition p, SInt16 l, CFArrayRef* out) {
    const SlotRecord* slot = GetSlotRecord(d, p, l);
    return slot ? GetBorrowed(CFArrayRef(slot->clipping), out, false) : paramErr;
}

OSStatus GetSlotNote(DockHandle d, SlotPosition p, SInt16 l, CFStringRef* out) {
    const SlotRecord* slot = GetSlotRecord(d, p, l);
    // A missing note is an error here, unlike a missing identifier; GetSlotVersion treats a
    // missing version the same way.
    return slot ? GetBorrowed(slot->note, out, true) : paramErr;
}

OSStatus GetSlotVersion(DockHandle d, SlotPosition p, SInt16 l, CFStringRef* out) {
    const SlotRecord* slot = GetSlotRecord(d, p, l);
    return slot ? GetBorrowed(slot->version, out, true) : paramErr;
}

namespace {

// The member pointer picks the field to store into. A null value is refused, so a string can be
// replaced here but not taken away.
OSStatus StoreSlotString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef value,
                         CFStringRef SlotRecord::*field) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !value)
        return paramErr;
    // The record owns its field as a raw reference; the holder takes the old one.
    const CFRef<CFStringRef> old(
        std::exchange(slot->*field, static_cast<CFStringRef>(CFRetain(value))));
    // The name bar shows the hovered item's note: refresh it.
    if ((*dock)->currentItemName && gPrefs.ShowNotesInNameBar && gHoveredDock == dock &&
        gHoveredSlotPosition == position && gHoveredSlotLayer == layer) {
        // This runs for a new version too, as both setters come through here. The string is
        // already stored by now, so an error returned from here concerns only the hover display.
        OSStatus err = UpdateHoverAtMouse(dock);
        if (REPORT(err))
            return err;
        err = ResetHoverTracking();
        REPORT(err);
        return err;
    }
    return noErr;
}

} // namespace

OSStatus SetSlotNote(DockHandle d, SlotPosition p, SInt16 l, CFStringRef note) {
    return StoreSlotString(d, p, l, note, &SlotRecord::note);
}

OSStatus SetSlotVersion(DockHandle d, SlotPosition p, SInt16 l, CFStringRef version) {
    return StoreSlotString(d, p, l, version, &SlotRecord::version);
}

// Unlike the borrowed getters above, this retains the string, and the caller must release it. A
// slot without a URL gives paramErr and a null url.
OSStatus CopySlotURLString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef* url) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !url)
        return paramErr;
    *url = slot->url;
    if (!*url)
        return paramErr;
    CFRetain(*url);
    return noErr;
}

OSStatus CopySlotAliasTargetName(DockHandle dock, SlotPosition position, SInt16 layer,
                                 CFStringRef* name) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !name)
        return paramErr;
    *name = nullptr;
    // A slot without an alias is no error, and neither is an alias that cannot be read: both give
    // noErr and a null name. Otherwise the caller owns the new string.
    if (!slot->alias)
        return noErr;
    HFSUniStr255 target;
    // Takes the name recorded in the alias without resolving it, so the target need not be
    // reachable.
    if (FSCopyAliasInfo(slot->alias, &target, nullptr, nullptr, nullptr, nullptr) == noErr)
        *name = CFStringCreateWithCharacters(kCFAllocatorDefault, target.unicode, target.length);
    return noErr;
}

OSStatus GetSlotOpenWithApplication(DockHandle dock, SlotPosition position, SInt16 layer,
                                    FSRef* application) {
    if (!dock || !*dock || !application)
        return paramErr;
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    // A bad position, a slot with no openWith and a reference that no longer resolves all give
    // fnfErr; paramErr is kept for a missing dock or output.
    if (!slot || !slot->openWith || !ResolveFileReference(slot->openWith, application))
        return fnfErr;
    return noErr;
}

CFStringRef CopySlotOpenWithURLString(DockHandle dock, SlotPosition position, SInt16 layer) {
    FSRef application;
    if (dock && GetSlotOpenWithApplication(dock, position, layer, &application) == noErr) {
        const CFRef<CFURLRef> url(CFURLCreateFromFSRef(kCFAllocatorDefault, &application));
        // CFURLGetString lends a string that belongs to the URL, and the URL is released on
        // leaving, so a copy is returned. Each failure falls through to the constant below; the
        // caller owns the result either way.
        if (url)
            if (CFStringRef text = CFStringCreateCopy(kCFAllocatorDefault, CFURLGetString(url)))
                return text;
    }
    return CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
}

OSStatus GetSlotLabel(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* label,
                      Boolean* stationery) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !label || !stationery)
        return paramErr;
    *label = slot->label;
    *stationery = slot->stationery;
    return noErr;
}

OSStatus SetSlotLabel(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 label,
                      Boolean stationery) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    // Changes the record only; calling SetDockDirty is left to the caller.
    slot->label = label;
    slot->stationery = stationery;
    return noErr;
}

OSStatus GetSlotUsage(DockHandle dock, SlotPosition position, SInt16 layer, UInt32* usage) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !usage)
        return paramErr;
    *usage = slot->usage;
    return noErr;
}

OSStatus GetSlotFolderMenuSorting(DockHandle dock, SlotPosition position, SInt16 layer,
                                  OSType* sorting) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !sorting)
        return paramErr;
    *sorting = slot->folderMenuSorting;
    return noErr;
}

OSStatus SetSlotFolderMenuSorting(DockHandle dock, SlotPosition position, SInt16 layer,
                                  OSType sorting) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    slot->folderMenuSorting = sorting;
    return noErr;
}

// More lenient than GetSlotFolderMenuSorting: a bad position gives noErr and leaves mode as it
// was.
OSStatus GetSlotOpenMode(DockHandle dock, SlotPosition position, SInt16 layer, OSType* mode) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (slot && mode)
        *mode = slot->openMode;
    return slot && !mode ? paramErr : noErr;
}

OSStatus SetSlotOpenMode(DockHandle dock, SlotPosition position, SInt16 layer, OSType mode) {
    if (SlotRecord* slot = GetSlotRecord(dock, position, layer))
        slot->openMode = mode;
    return noErr;
}

OSStatus GetSlotClippingEndianness(DockHandle d, SlotPosition p, SInt16 l, UInt8* v) {
    return GetByteOrZero<&SlotRecord::clippingEndianness>(d, p, l, v);
}
OSStatus GetSlotArchitecture(DockHandle d, SlotPosition p, SInt16 l, UInt8* v) {
    return GetByteOrZero<&SlotRecord::architecture>(d, p, l, v);
}
OSStatus GetSlot64BitStatus(DockHandle d, SlotPosition p, SInt16 l, UInt8* v) {
    return GetByteOrZero<&SlotRecord::native64BitStatus>(d, p, l, v);
}
OSStatus SetSlotClippingEndianness(DockHandle d, SlotPosition p, SInt16 l, UInt8 v) {
    return SetByteOrZero<&SlotRecord::clippingEndianness>(d, p, l, v);
}
OSStatus SetSlotArchitecture(DockHandle d, SlotPosition p, SInt16 l, UInt8 v) {
    return SetByteOrZero<&SlotRecord::architecture>(d, p, l, v);
}
OSStatus SetSlot64BitStatus(DockHandle d, SlotPosition p, SInt16 l, UInt8 v) {
    return SetByteOrZero<&SlotRecord::native64BitStatus>(d, p, l, v);
}

// ---- Appearance ----

namespace {

typedef OSStatus (*LayerValueGetter)(DockHandle, SInt16, UInt8*);

// Ties a slot's flag and value to the getter of the matching layer value, so that GetEffective and
// SetEffective can serve all four properties. The three members must speak of the same property,
// or a slot would fall back on the wrong layer value.
struct AppearancePair {
    UInt8 SlotRecord::*own;
    UInt8 SlotRecord::*value;
    LayerValueGetter layerValue;
};

const AppearancePair kColourPair{&SlotRecord::ownColour, &SlotRecord::colour, GetLayerColour};
const AppearancePair kStylePair{&SlotRecord::ownStyle, &SlotRecord::style, GetLayerSlotStyle};
const AppearancePair kTexturePair{&SlotRecord::ownTexture, &SlotRecord::texture, GetLayerTexture};
const AppearancePair kTextureModePair{&SlotRecord::ownTextureMode, &SlotRecord::textureMode,
                                      GetLayerTextureMode};

// The effective value: the slot's own when its flag is set, else its layer's.
OSStatus GetEffective(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* out,
                      const AppearancePair& pair, OSStatus badPosition) {
    // What a bad position returns is up to the caller, because the public getters differ in this.
    // Nothing is written to out in that case.
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return badPosition;
    if (!out)
        return paramErr;
    if (slot->*pair.own) {
        *out = slot->*pair.value;
        return noErr;
    }
    return pair.layerValue(dock, layer, out);
}

OSStatus SetEffective(DockHandle dock, SlotPosition position, SInt16 layer, UInt8 value,
                      const AppearancePair& pair) {
    UInt8 layerValue = 0;
    // Asked for before the slot is looked up, so that no record pointer is held across the call. A
    // failing layer getter also ends the setter before anything has changed.
    OSStatus err = pair.layerValue(dock, layer, &layerValue);
    if (err)
        return err;
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return noErr;
    // Choosing the layer's own value means following the layer. With layer colour 4, setting 6
    // stores 6 and raises the flag; setting 4 then only drops the flag, the stored 6 no longer
    // counts, and the slot will take on a later change of the layer's colour.
    if (value != layerValue) {
        slot->*pair.value = value;
        slot->*pair.own = 1;
    } else {
        slot->*pair.own = 0;
    }
    return noErr;
}

} // namespace

OSStatus GetSlotColour(DockHandle d, SlotPosition p, SInt16 l, UInt8* v) {
    return GetEffective(d, p, l, v, kColourPair, noErr);
}
// The only one of the four getters that answers paramErr for a bad position; the others give noErr
// and write nothing.
OSStatus GetSlotStyle(DockHandle d, SlotPosition p, SInt16 l, UInt8* v) {
    return GetEffective(d, p, l, v, kStylePair, paramErr);
}
OSStatus GetSlotTexture(DockHandle d, SlotPosition p, SInt16 l, UInt8* v) {
    return GetEffective(d, p, l, v, kTexturePair, noErr);
}
OSStatus GetSlotTextureMode(DockHandle d, SlotPosition p, SInt16 l, UInt8* v) {
    return GetEffective(d, p, l, v, kTextureModePair, noErr);
}
OSStatus SetSlotColour(DockHandle d, SlotPosition p, SInt16 l, UInt8 v) {
    return SetEffective(d, p, l, v, kColourPair);
}
OSStatus SetSlotStyle(DockHandle d, SlotPosition p, SInt16 l, UInt8 v) {
    return SetEffective(d, p, l, v, kStylePair);
}
OSStatus SetSlotTexture(DockHandle d, SlotPosition p, SInt16 l, UInt8 v) {
    OSStatus err = SetEffective(d, p, l, v, kTexturePair);
    if (err)
        return err;
    // The slot may have been the last user of its former texture, so unused ones are dropped after
    // the change, not before it.
    return PurgeUnusedTextureGWorlds();
}
OSStatus SetSlotTextureMode(DockHandle d, SlotPosition p, SInt16 l, UInt8 v) {
    return SetEffective(d, p, l, v, kTextureModePair);
}

OSStatus GetSlotAppearance(DockHandle dock, SlotPosition position, SInt16 layer, UInt8* colour,
                           UInt8* style, UInt8* texture, UInt8* textureMode) {
    // Checked up front so that a bad position gives noErr throughout; otherwise GetSlotStyle would
    // turn it into paramErr.
    if (!GetSlotRecord(dock, position, layer))
        return noErr;
    OSStatus err = GetSlotColour(dock, position, layer, colour);
    // The first error ends the chain, leaving the values read before it written and the later ones
    // untouched.
    if (!err)
        err = GetSlotStyle(dock, position, layer, style);
    if (!err)
        err = GetSlotTexture(dock, position, layer, texture);
    if (!err)
        err = GetSlotTextureMode(dock, position, layer, textureMode);
    return err;
}

OSStatus GetLayerAppearance(DockHandle dock, SInt16 layer, UInt8* colour, UInt8* style,
                            UInt8* texture, UInt8* textureMode) {
    OSStatus err = GetLayerColour(dock, layer, colour);
    if (!err)
        err = GetLayerSlotStyle(dock, layer, style);
    if (!err)
        err = GetLayerTexture(dock, layer, texture);
    if (!err)
        err = GetLayerTextureMode(dock, layer, textureMode);
    return err;
}

OSStatus CopySlotIconFamily(DockHandle dock, SlotPosition position, SInt16 layer, Handle* family) {
    if (!family)
        return paramErr;
    *family = nullptr;
    IconRef icon = nullptr;
    Rect where{};
    OSStatus err = GetSlotIcon(dock, position, layer, &where, &icon);
    // Any failure to get an icon, whatever its code, comes out as paramErr, with family already
    // set to null.
    if (err || !icon)
        return paramErr;
    return CopyIconFamilyOrBrokenItem(icon, family);
}

OSStatus CopySlotDisplayNameAtIndex(DockHandle dock, SInt16 index, Boolean plain,
                                    Boolean stripAppExtension, CFStringRef* name) {
    SlotPosition position = 0;
    SInt16 layer = 0;
    if (!GetSlotPosition(dock, index, &position, &layer))
        return paramErr;
    return CopySlotDisplayName(dock, position, layer, plain, stripAppExtension, name);
}

OSStatus GetSlotLaunchDate(DockHandle dock, SlotPosition position, SInt16 layer, UInt32* ticks) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !ticks)
        return paramErr;
    UInt32 high = 0, low = 0;
    // Items without a process get the largest UInt32 value, so in a comparison they come after
    // every real launch date.
    if (GetSlotProcessSerialNumber(dock, position, layer, &high, &low) != noErr) {
        *ticks = 0xFFFFFFFF;
        return noErr;
    }
    UInt32 launched = GetProcessLaunchDate(high, low);
    // Looked up again because asking for the process may have moved the dock's block.
    slot = GetSlotRecord(dock, position, layer);
    // A 0 means that no date was found; the date stored earlier then stays and is returned, so the
    // getter also serves as a cache.
    if (launched != 0)
        slot->launchDate = launched;
    *ticks = slot->launchDate;
    return noErr;
}

Boolean SlotRefersToFile(DockHandle dock, SlotPosition position, SInt16 layer,
                         Boolean includeWindows) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !IsFilled(slot))
        return false;
    // Being a window item outweighs the other flags: a clipping, URL or trash item is ruled out
    // only if it is not a window item too.
    if ((slot->clippingItem || slot->urlItem || slot->trashItem) && !slot->windowItem)
        return false;
    if (!slot->windowItem)
        return true;
    FSRef document;
    // A window counts only through its document, and only if the caller asked for windows;
    // includeWindows is tested first to spare the lookup.
    return includeWindows && GetWindowDocumentFSRef(slot->windowElement, &document);
}

// ---- Other operations ----

OSStatus NoteSlotOpened(DockHandle dock, SlotPosition position, SInt16 layer) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    slot->lastOpenDate = CFAbsoluteTimeGetCurrent();
    // Both counters stop at 2147483647, the largest SInt32 value, instead of running over.
    if (slot->usage < 2147483647u)
        slot->usage++;
    if (gPrefs.Usage < 2147483647)
        gPrefs.Usage++;
    // Opening an item in a special dock is counted like any other, but never leads to rearranging.
    if (IsSpecialDock(dock))
        return noErr;
    Boolean automatic = false, reverse = false, byColumn = false;
    UInt8 kind = 0;
    OSStatus err = GetLayerArrangeSettings(dock, layer, &automatic, &kind, &reverse, &byColumn);
    if (REPORT(err))
        return err;
    // The new count can change the order only in a layer that arranges itself by use. The layer is
    // merely marked here, not rearranged at once.
    if (automatic && kind == kArrangeByMostFrequentUse) {
        err = SetLayerNeedsArranging(dock, layer, true);
        REPORT(err);
    }
    return err;
}

OSStatus ApplyItemOpenAction(DockHandle dock) {
    if (!DockUsable(dock))
        return paramErr;
    OSStatus err = noErr;
    // Values other than 1 and 2 leave the dock as it is and give noErr.
    switch ((*dock)->itemOpenAction) {
    case 1:
        err = SetDockBooleanProperty(dock, FourCC("pMIN"), true, true);
        break;
    case 2:
        err = SetDockBooleanProperty(dock, FourCC("pHID"), true, true);
        break;
    default:
        break;
    }
    REPORT(err);
    return err;
}

Boolean IsSlotInDragList(DockHandle dock, SlotPosition position, SInt16 layer, Handle list) {
    if (!dock || !list || !*list)
        return false;
    // The list is a header followed by packed 4-byte positions. A handle too small for the header
    // is treated as a list without the slot.
    Size size = GetHandleSize(list);
    if (size < Size(sizeof(DraggedSlotsHeader)))
        return false;
    DraggedSlotsHeader header;
    std::memcpy(&header, *list, sizeof header);
    // Positions repeat from layer to layer and dock to dock, so they mean something only if both
    // match. The layer is widened with its sign before it is compared with the header's unsigned
    // field.
    if (header.dock != dock || header.layer != UInt32(SInt32(layer)))
        return false;
    // Reads whole positions only: with 10 bytes after the header it looks at two of them and
    // ignores the last 2 bytes. Copying with memcpy avoids any demand on alignment.
    for (Size at = sizeof header; at + 4 <= size; at += 4) {
        UInt32 dragged = 0;
        std::memcpy(&dragged, *list + at, 4);
        if (dragged == position)
            return true;
    }
    return false;
}

OSStatus InvalidateDockNameLayouts(DockHandle dock) {
    if (!DockUsable(dock))
        return paramErr;
    // Runs over the slots of every layer, which lie one after another from index 0, whereas the
    // layers below count from 1. Only the marks are cleared; other cached values are left in
    // place.
    for (SInt16 i = 0; i < (*dock)->slotCount; i++)
        SlotAt(dock, i)->nameLayoutCached = 0;
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++)
        if (LayerRecord* record = GetLayerRecord(dock, layer))
            record->tabLabelSizeValid = 0;
    return noErr;
}

OSStatus InvalidateCachedLabels() {
    // GetNextDock starts the walk when given null and ends it by returning null.
    for (DockHandle dock = GetNextDock(nullptr); dock; dock = GetNextDock(dock))
        InvalidateDockNameLayouts(dock);
    return noErr;
}

// Both codes must match: a listed creator on a file that is not an application gives false. The
// codes are compared as whole numbers, so upper and lower case differ.
Boolean MustOpenThroughFinder(OSType fileType, OSType creator) {
    if (fileType != FourCC("APPL"))
        return false;
    for (OSType c : {FourCC("TFRK"), FourCC("iFk3"), FourCC("AFID"), FourCC("JDOL"), FourCC("FFQT"),
                     FourCC("MFPd")})
        if (creator == c)
            return true;
    return false;
}

// Both ends belong to the range, which makes eight styles: 22 and 31 are already outside.
Boolean IsSystemSlotStyle(UInt8 style) {
    return style >= 23 && style <= 30;
}
