/*
 * Keeps the preview pictures of a dock's slots and answers smaller questions about docks, layers
 * and slots. LoadIconPreviews makes thumbnails for slots that want one and have not been tried;
 * DiscardIconPreviews releases them and clears the tried mark, so a later load starts afresh. Both
 * then ask for the file watch to be rebuilt. The remaining functions stand apart from these: they
 * reset clipping icons, list a layer's appearance, count empty slots and hold one pending
 * empty-slot request.
 */
#include "dockwindow/PXIconPreviews.h"

#include "app/DockApp.h"
#include "foundation/PXBundles.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "model/PXLayers.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXImageSources.h"

#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

PendingEmptySlotRequest gPendingEmptySlot{nullptr, 0, 0, false};

namespace {

constexpr CGFloat kPreviewSide = 128;

bool IsFilled(const SlotRecord* slot) {
    return slot && slot->creator != kEmptySlotCode;
}

// Items that stand for a file of their own: not web addresses, clippings or
// the trash.
bool HasFile(const SlotRecord* slot) {
    // Takes a slot that is not null; WantsPreview makes sure of that by testing IsFilled first.
    return !slot->urlItem && !slot->clippingItem && !slot->trashItem;
}

bool WantsPreview(const SlotRecord* slot) {
    return IsFilled(slot) && !IsApplicationFileType(slot->fileType) && !slot->previewImage &&
           !slot->previewTried && HasFile(slot);
}

void MakePreview(DockHandle dock, SInt16 index) {
    SlotPosition position = 0;
    SInt16 layer = 0;
    FSRef file;
    Boolean changed = false;
    // A file that does not resolve leaves previewTried at 0, so the next load tries it again.
    if (!ResolveSlotAtIndexQuietly(dock, index, &position, &layer, &file, &changed))
        return;
    CGImageRef image =
        CreateQuickLookThumbnail(nullptr, &file, CGSizeMake(kPreviewSide, kPreviewSide), true);
    // The record is looked up after the file is resolved and the thumbnail made, so no pointer to
    // it is held across those calls. The slot takes over the image, which may be null;
    // previewTried is set even then, so a file without a thumbnail is not asked for again until
    // the previews are discarded.
    SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
    slot->previewImage = image;
    slot->previewTried = 1;
}

} // namespace

OSStatus LoadIconPreviews(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    DelayBusyCursor();
    for (SInt16 i = 0; i < (*dock)->slotCount; ++i) {
        if (WantsPreview(GetSlotRecordAtIndex(dock, i)))
            MakePreview(dock, i);
        // Keeps the busy cursor turning; previews are not stopped halfway.
        CheckForUserCancel();
    }
    AdjustCursorNow();
    REPORT(RequestFileWatchRebuild());
    return noErr;
}

OSStatus DiscardIconPreviews(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    for (SInt16 i = 0; i < (*dock)->slotCount; ++i) {
        SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
        if (!IsFilled(slot))
            continue;
        if (slot->previewImage)
            CGImageRelease(slot->previewImage);
        // The record owns its preview as a raw reference; the holder takes it.
        const CFRef<CFDataRef> data(std::exchange(slot->previewData, nullptr));
        slot->previewImage = nullptr;
        slot->previewTried = 0;
    }
    REPORT(RequestFileWatchRebuild());
    return noErr;
}

OSStatus RefreshClippingIcons() {
    for (SInt16 d = 1, count = CountDocks(); d <= count; ++d) {
        DockHandle dock = GetIndDock(d);
        for (SInt16 i = 0; i < (*dock)->slotCount; ++i) {
            const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            SlotPosition position = 0;
            SInt16 layer = 0;
            if (!IsFilled(slot) || !slot->clippingItem || slot->customIcon ||
                !GetSlotPosition(dock, i, &position, &layer))
                continue;
            // Icons are reset in all layers, but the redraw is for slots of the layer on show. The
            // first failure of either step ends the walk, with the earlier slots already reset.
            OSStatus err = ResetSlotIcon(dock, position, layer);
            if (!REPORT(err) && layer == (*dock)->currentLayer)
                err = RedrawSlot(dock, position, layer);
            if (REPORT(err))
                return err;
        }
    }
    return noErr;
}

// Appends to the list without emptying it: first the layer's own look, then the name bar and the
// slots that differ from it in colour, style, texture or mode. A layer with a matching name bar
// and one odd slot gives two records. After a failure, the records added so far stay in the list.
OSStatus SnapshotLayerAppearance(DockHandle dock, SInt16 layer, LayerAppearanceList* records) {
    if (!dock || !*dock || !records)
        return noErr;
    LayerAppearanceRecord whole{false, true, 0, 0, 0, 0, 0};
    OSStatus err = GetLayerAppearance(dock, layer, &whole.colour, &whole.style, &whole.texture,
                                      &whole.textureMode);
    if (REPORT(err))
        return err;
    records->push_back(whole);
    auto differs = [&](const LayerAppearanceRecord& r) {
        return r.colour != whole.colour || r.style != whole.style || r.texture != whole.texture ||
               r.textureMode != whole.textureMode;
    };
    LayerAppearanceRecord bar{true, false, 0, 0, 0, 0, 0};
    // The chain stops at the first getter that fails and leaves its error in err for the return.
    if (REPORT(err = GetNameBarColour(dock, layer, &bar.colour)) ||
        REPORT(err = GetNameBarStyle(dock, layer, &bar.style)) ||
        REPORT(err = GetNameBarTexture(dock, layer, &bar.texture)) ||
        REPORT(err = GetNameBarTextureMode(dock, layer, &bar.textureMode)))
        return err;
    if (differs(bar))
        records->push_back(bar);
    for (SInt16 column = 0; column < (*dock)->columns; ++column)
        for (SInt16 row = 0; row < (*dock)->rows; ++row) {
            LayerAppearanceRecord slot{false, false, MakeSlotPosition(row, column), 0, 0, 0, 0};
            err = GetSlotAppearance(dock, slot.position, layer, &slot.colour, &slot.style,
                                    &slot.texture, &slot.textureMode);
            if (REPORT(err))
                return err;
            if (differs(slot))
                records->push_back(slot);
        }
    return noErr;
}

SInt16 CountEmptySlotsInLayer(DockHandle dock, SInt16 layer) {
    if (!dock || !*dock)
        return 0;
    SInt16 empty = 0;
    for (SInt16 row = 0; row < (*dock)->rows; ++row)
        for (SInt16 column = 0; column < (*dock)->columns; ++column) {
            // A slot without a record makes the whole answer 0, not the count so far. A full walk
            // over 2 rows and 3 columns with 4 filled slots gives 2.
            const SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), layer);
            if (!slot)
                return 0;
            if (!IsFilled(slot))
                ++empty;
        }
    return empty;
}

OSStatus ClearDocksHiddenPref() {
    return gPrefs.DocksHidden ? SetBoolPref(FourCC("pDSH"), false, true) : noErr;
}

// There is room for one request, so a new one replaces the last; the final true marks it as
// waiting.
OSStatus SetPendingEmptySlotRequest(DockHandle dock, SlotPosition position, SInt16 layer) {
    gPendingEmptySlot = {dock, position, layer, true};
    return noErr;
}

OSStatus GetDockSerialNumber(DockHandle dock, UInt32* serial) {
    if (!dock || !*dock || !serial)
        return paramErr;
    *serial = (*dock)->serialNumber;
    return noErr;
}

// The bounds are tested first because CFArrayGetValueAtIndex is undefined outside them. The value
// is not retained, so it is good as long as the array holds it; on false, also for a null element,
// the caller's variable keeps its old content.
Boolean GetArrayValueAt(CFArrayRef array, CFIndex index, const void** value) {
    if (!array || !value || index < 0 || index >= CFArrayGetCount(array))
        return false;
    const void* found = CFArrayGetValueAtIndex(array, index);
    if (!found)
        return false;
    *value = found;
    return true;
}
