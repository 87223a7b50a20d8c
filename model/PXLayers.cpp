#include "model/PXLayers.h"

#include "app/DockApp.h"
#include "app/DockUndoer.h"
#include "app/LayerAction.h"
#include "app/PXDockShadows.h"
#include "app/PXProgramIcons.h"
#include "app/PXSounds.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "dockwindow/PXLayerTabDrawing.h"
#include "dockwindow/PXLayerTransitions.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXAccessibilityObjects.h"
#include "items/PXClippingWindow.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSpringLoadedWindows.h"
#include "model/PXDockFolders.h"
#include "model/PXDocks.h"
#include "model/PXLayerDictionaries.h"
#include "model/PXRecordIcons.h"
#include "model/PXSlotGrid.h"
#include "platform/accessibility/HIAccessibility.h"
#include "platform/desktop/Desktop.h"
#include "platform/memory/Memory.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#include <cstring>

#define REPORT(err) ReportError((err), "PXLayers", __LINE__)

UInt32 gLayerIDCounter = 0;
Boolean gLayerArrangePending = false;

namespace {
constexpr SInt16 kDefaultLayerNameItem = 73;
} // namespace

CFStringRef CopyDefaultLayerName() {
    CFStringRef name = CopyIndStringAsCFString(kMainStrings, kDefaultLayerNameItem);
    return name ? name : CFStringCreateWithCString(kCFAllocatorDefault, "", kCFStringEncodingUTF8);
}

// Layer records own their references raw (the records live in a handle,
// moved and cleared as plain memory), so their disposal releases each field.
void ReleaseLayerReferences(LayerRecord* record) {
    CFResetField(record->name);
    CFResetField(record->unknownKeys);
    if (record->icon)
        ReleaseIconRef(record->icon);
    record->icon = nullptr;
}

namespace {

LayerRecord* LayerAt(DockHandle dock, SInt16 layer) {
    return reinterpret_cast<LayerRecord*>(*(*dock)->layerRecords) + (layer - 1);
}

bool HasLayerRecords(DockHandle dock) {
    return dock && *dock && (*dock)->layerRecords && *(*dock)->layerRecords;
}

bool TabsShown(DockHandle dock) {
    return (*dock)->layerTabs && (!(*dock)->minimised || (*dock)->isDrawer);
}

// Redraws the dock with the hover state refreshed around the drawing.
OSStatus RedrawWithHover(DockHandle dock) {
    if (gNeedMouseTracking)
        ClearHoverState();
    OSStatus err = DrawDockWindow(dock);
    if (REPORT(err))
        return err;
    if (gNeedMouseTracking) {
        err = UpdateHoverAtMouse(dock);
        if (!REPORT(err))
            err = ResetHoverTracking();
    }
    return err;
}

// Exchanges neighbours until the layer at from sits at to.
OSStatus StepLayer(DockHandle dock, SInt16 from, SInt16 to, Boolean keepUndoHistory) {
    while (from != to) {
        SInt16 next = from < to ? from + 1 : from - 1;
        OSStatus err = SwapLayers(dock, from, next, keepUndoHistory);
        if (REPORT(err))
            return err;
        from = next;
    }
    return noErr;
}

} // namespace

LayerRecord* GetLayerRecord(DockHandle dock, SInt16 layer) {
    if (!HasLayerRecords(dock) || layer < 1 || layer > (*dock)->layerCount)
        return nullptr;
    if (GetHandleSize((*dock)->layerRecords) < Size(sizeof(LayerRecord)) * layer)
        return nullptr;
    return LayerAt(dock, layer);
}

OSStatus InitLayerRecord(LayerRecord* record) {
    if (!record)
        return paramErr;
    std::memset(static_cast<void*>(record), 0, sizeof(LayerRecord));
    record->layerID = ++gLayerIDCounter;
    record->name = CopyDefaultLayerName();
    AcquireDefaultFolderIcon(&record->icon);
    record->colour = kDefaultLayerColour;
    record->slotStyle = kDefaultLayerSlotStyle;
    record->pane = 1;
    return noErr;
}

OSStatus NewLayerRecords(DockHandle dock, Handle* layers) {
    if (!dock || !*dock || !layers)
        return paramErr;
    *layers = nullptr;
    const SInt16 count = (*dock)->layerCount;
    if (count < 1)
        return paramErr;
    Handle h = NewHandleClear(Size(sizeof(LayerRecord)) * count);
    if (!h)
        return memFullErr;
    for (SInt16 i = 0; i < count; i++)
        InitLayerRecord(reinterpret_cast<LayerRecord*>(*h) + i);
    *layers = h;
    return noErr;
}

OSStatus AddLayerToDock(DockHandle dock, CFStringRef name) {
    if (!HasLayerRecords(dock) || !name)
        return paramErr;
    const SInt16 count = (*dock)->layerCount;
    Handle records = (*dock)->layerRecords;
    SetHandleSize(records, Size(sizeof(LayerRecord)) * (count + 1));
    OSStatus err = MemError();
    if (REPORT(err))
        return err;
    LayerRecord* added = LayerAt(dock, count + 1);
    std::memset(static_cast<void*>(added), 0, sizeof(LayerRecord));
    if (count >= 1) {
        const LayerRecord* last = LayerAt(dock, count);
        added->colour = last->colour;
        added->slotStyle = last->slotStyle;
        added->texture = last->texture;
        added->textureMode = last->textureMode;
        added->arrangeAutomatically = last->arrangeAutomatically;
        added->arrangeKind = last->arrangeKind;
        added->reverseOrder = last->reverseOrder;
        added->sortByColumn = last->sortByColumn;
    }
    added->layerID = ++gLayerIDCounter;
    added->name = CFStringRef(CFRetain(name));
    added->pane = 1;
    IconRef icon = nullptr;
    AcquireDefaultFolderIcon(&icon);
    LayerAt(dock, count + 1)->icon = icon;
    err = SetDockGridSize(dock, (*dock)->columns, (*dock)->rows, count + 1, false, false, false,
                          false, false);
    if (REPORT(err)) {
        // The grid did not grow: take the new record back again.
        ReleaseLayerReferences(LayerAt(dock, count + 1));
        SetHandleSize((*dock)->layerRecords, Size(sizeof(LayerRecord)) * count);
        return err;
    }
    err = UpdateDockShadow(dock);
    REPORT(err);
    return err;
}

OSStatus DeleteLayer(DockHandle dock, SInt16 layer, Boolean redraw, Boolean keepUndoHistory) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    OSStatus err = noErr;
    if (!keepUndoHistory && gDockUndoer)
        gDockUndoer->PurgeLayerActions(dock, layer);
    const SInt16 count = (*dock)->layerCount;
    if (count <= 1)
        return paramErr;
    LayerRecord* record = LayerAt(dock, layer);
    if (TLayerOptionsWindow* window = record->optionsWindow) {
        record->optionsWindow = nullptr;
        DeleteLayerOptionsWindow(window);
        record = LayerAt(dock, layer);
    }
    // The icon goes with the name: nothing else owns it once the layer is gone.
    ReleaseLayerReferences(record);
    ReleaseKeptElement(record->tabElement);
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            SInt16 index = 0;
            if (!GetSlotIndex(dock, MakeSlotPosition(row, column), layer, &index))
                return paramErr;
            SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
            TItemOptionsWindow* options = slot->itemOptionsWindow;
            TClippingWindow* clipping = slot->clippingWindow;
            slot->itemOptionsWindow = nullptr;
            slot->clippingWindow = nullptr;
            if (options)
                DeleteItemOptionsWindow(options);
            if (clipping)
                DeleteClippingWindow(clipping);
        }
    }
    err = StepLayer(dock, layer, count, keepUndoHistory);
    if (err)
        return err;
    if ((*dock)->currentLayer == count)
        (*dock)->currentLayer = count - 1;
    err = SetDockGridSize(dock, (*dock)->columns, (*dock)->rows, count - 1, false, false, false,
                          keepUndoHistory, false);
    if (REPORT(err))
        return err;
    SetHandleSize((*dock)->layerRecords, Size(sizeof(LayerRecord)) * (count - 1));
    err = MemError();
    if (REPORT(err))
        return err;
    if (redraw) {
        err = RedrawWithHover(dock);
        if (err)
            return err;
    }
    err = PurgeUnusedTextureGWorlds();
    REPORT(err);
    return err;
}

namespace {

// Items of the alert string list (131) that asks before a layer is deleted.
constexpr SInt16 kStrDeleteLayerMessage = 24, kStrDeleteLayerExplanation = 25;
constexpr SInt16 kStrDeleteButton = 9, kStrCancelButton = 3, kStrSaveAsFolderButton = 26;
constexpr SInt16 kAlertDefault = 1, kAlertOther = 3;

// Asks before a layer with items goes: 0 to go on, -128 when the user
// declined, or the error of saving its items in a folder first.
OSStatus ConfirmLayerDeletion(DockHandle dock, SInt16 layer) {
    CFStringRef name = nullptr;
    if (CopyLayerName(dock, layer, &name) != noErr)
        return userCanceledErr;
    CFRef<CFStringRef> held(name);
    const SInt16 answer = ShowStandardAlert(
        kAlertCautionAlert, kStrDeleteLayerMessage, kStrDeleteLayerExplanation, kStrDeleteButton,
        kStrCancelButton, kStrSaveAsFolderButton, true, name, true);
    if (answer == kAlertDefault)
        return noErr;
    if (answer != kAlertOther)
        return userCanceledErr;
    UpdatePendingWindows();
    return SaveLayerAsFolder(dock, layer);
}

} // namespace

OSStatus ConfirmAndDeleteLayer(DockHandle dock, SInt16 layer, Boolean fromUndo) {
    if (!GetLayerRecord(dock, layer) || (*dock)->layerCount <= 1)
        return paramErr;
    if (IsDockReadOnly(dock)) {
        ShowDockLockedAlert(dock);
        return noErr;
    }
    if (!IsLayerEmpty(dock, layer)) {
        OSStatus err = ConfirmLayerDeletion(dock, layer);
        if (err == userCanceledErr)
            return noErr;
        if (REPORT(err))
            return err;
    }
    CFRef<CFMutableDictionaryRef> kept(CopyLayerDictionary(dock, layer, false));
    OSStatus err = RecordDeleteLayer(dock, layer);
    if (err == noErr)
        err = DeleteLayer(dock, layer, true, fromUndo);
    if (REPORT(err))
        return err;
    UpdateDockShadow(dock);
    if (gPrefs.UseSounds == kUseCustomSounds)
        PlaySoundForEvent(FourCC("pSIR"));
    return PostUndoAction(new TRemoveLayerAction(dock, layer, kept.get(), true));
}

OSStatus SwapLayers(DockHandle dock, SInt16 layerA, SInt16 layerB, Boolean keepUndoHistory) {
    if (!GetLayerRecord(dock, layerA) || !GetLayerRecord(dock, layerB))
        return paramErr;
    if (!keepUndoHistory && gDockUndoer) {
        gDockUndoer->PurgeLayerActions(dock, layerA);
        gDockUndoer->PurgeLayerActions(dock, layerB);
    }
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            OSStatus err = SwapSlots(dock, column, row, layerA, dock, column, row, layerB,
                                     keepUndoHistory, true);
            if (REPORT(err))
                return err;
        }
    }
    LayerRecord* a = LayerAt(dock, layerA);
    LayerRecord* b = LayerAt(dock, layerB);
    LayerRecord temporary;
    std::memcpy(static_cast<void*>(&temporary), a, sizeof(LayerRecord));
    std::memmove(static_cast<void*>(a), b, sizeof(LayerRecord));
    std::memcpy(static_cast<void*>(b), &temporary, sizeof(LayerRecord));
    if (TLayerOptionsWindow* window = LayerAt(dock, layerA)->optionsWindow)
        LayerOptionsWindowSetLayerIndex(window, layerA);
    if (TLayerOptionsWindow* window = LayerAt(dock, layerB)->optionsWindow)
        LayerOptionsWindowSetLayerIndex(window, layerB);
    return noErr;
}

namespace {

OSStatus MoveLayerWithinDock(DockHandle dock, SInt16 from, SInt16 to, Boolean redraw,
                             Boolean keepUndoHistory) {
    if (!GetLayerRecord(dock, from) || !GetLayerRecord(dock, to))
        return paramErr;
    if (from == to)
        return noErr;
    OSStatus err = StepLayer(dock, from, to, keepUndoHistory);
    if (err)
        return err;
    (*dock)->currentLayer = to;
    if (redraw) {
        err = DrawDockWindow(dock);
        if (REPORT(err))
            return err;
    }
    err = UpdateDockShadow(dock);
    REPORT(err);
    return err;
}

// Where the items of a moved layer go in the target grid: kept in place,
// transposed, or packed in reading order.
OSStatus MoveLayerItems(DockHandle source, SInt16 sourceLayer, DockHandle target,
                        SInt16 targetLayer, Boolean keepUndoHistory) {
    const SInt16 sourceColumns = (*source)->columns, sourceRows = (*source)->rows;
    const SInt16 targetColumns = (*target)->columns, targetRows = (*target)->rows;
    const bool keep = targetColumns >= sourceColumns && targetRows >= sourceRows;
    const bool transpose = !keep && targetColumns >= sourceRows && targetRows >= sourceColumns;
    long packed = 0;
    for (SInt16 row = 0; row < sourceRows; row++) {
        for (SInt16 column = 0; column < sourceColumns; column++) {
            if (IsSlotEmpty(source, MakeSlotPosition(row, column), sourceLayer))
                continue;
            SInt16 toRow = row, toColumn = column;
            if (transpose) {
                toRow = column;
                toColumn = row;
            } else if (!keep) {
                toRow = SInt16(packed / targetColumns);
                toColumn = SInt16(packed % targetColumns);
                packed++;
            }
            OSStatus err = SwapSlots(source, column, row, sourceLayer, target, toColumn, toRow,
                                     targetLayer, keepUndoHistory, false);
            if (REPORT(err))
                return err;
        }
    }
    return noErr;
}

OSStatus CopyLayerIconInto(DockHandle source, SInt16 sourceLayer, DockHandle target,
                           SInt16 targetLayer) {
    IconRef sourceIcon = nullptr, defaultIcon = nullptr;
    GetLayerIcon(source, sourceLayer, &sourceIcon);
    AcquireDefaultFolderIcon(&defaultIcon);
    const bool isDefault = sourceIcon == defaultIcon;
    if (defaultIcon)
        ReleaseIconRef(defaultIcon);
    if (isDefault)
        return noErr; // the new layer has the default icon already
    Handle family = nullptr;
    OSStatus err = CopyLayerIconFamily(source, sourceLayer, &family);
    if (!err)
        err = SetLayerIconFromFamily(target, targetLayer, family, false);
    if (family)
        DisposeHandle(family);
    return err;
}

OSStatus MoveLayerToOtherDock(DockHandle source, SInt16 sourceLayer, DockHandle target,
                              SInt16 targetLayer, Boolean redraw, Boolean keepUndoHistory) {
    const LayerRecord* from = GetLayerRecord(source, sourceLayer);
    if (!from || !HasLayerRecords(target) || (*source)->layerCount <= 1 ||
        CountLayerItems(source, sourceLayer) > long((*target)->columns) * (*target)->rows)
        return paramErr;
    const LayerRecord kept = *from;
    OSStatus err = DeselectAllSlots(target, true, nullptr, false, false, false);
    if (REPORT(err))
        return err;
    CFRef<CFStringRef> name;
    if (CopyLayerName(source, sourceLayer, name.adopt()) != noErr)
        return noErr;
    err = AddLayerToDock(target, name);
    if (err)
        return err;
    const SInt16 added = (*target)->layerCount;
    if (REPORT(CopyLayerIconInto(source, sourceLayer, target, added)))
        return paramErr;
    LayerRecord* record = LayerAt(target, added);
    record->colour = kept.colour;
    record->slotStyle = kept.slotStyle;
    record->texture = kept.texture;
    record->textureMode = kept.textureMode;
    record->drawIconInTab = kept.drawIconInTab;
    if (targetLayer < 1 || targetLayer > added)
        targetLayer = added;
    (*target)->currentLayer = added;
    err = StepLayer(target, added, targetLayer, keepUndoHistory);
    if (err)
        return err;
    (*target)->currentLayer = targetLayer;
    err = MoveLayerItems(source, sourceLayer, target, targetLayer, keepUndoHistory);
    if (err)
        return err;
    err = DeleteLayer(source, sourceLayer, redraw, keepUndoHistory);
    if (REPORT(err))
        return err;
    if (redraw) {
        ClearHoverState();
        err = ResizeDockWindow(source, true);
        if (!REPORT(err))
            err = ResizeDockWindow(target, true);
        REPORT(err);
    }
    return err;
}

} // namespace

OSStatus MoveLayer(DockHandle sourceDock, SInt16 sourceLayer, DockHandle targetDock,
                   SInt16 targetLayer, Boolean redraw, Boolean keepUndoHistory) {
    if (!HasLayerRecords(sourceDock) || !targetDock)
        return paramErr;
    if (sourceDock == targetDock)
        return MoveLayerWithinDock(sourceDock, sourceLayer, targetLayer, redraw, keepUndoHistory);
    return MoveLayerToOtherDock(sourceDock, sourceLayer, targetDock, targetLayer, redraw,
                                keepUndoHistory);
}

OSStatus SwitchToLayer(DockHandle dock, SInt16 layer, Boolean adjustCursor, Boolean noTransition) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    if ((*dock)->currentLayer == layer)
        return noErr;
    OSStatus err = CloseAllSpringLoadedWindows();
    if (!REPORT(err))
        err = DeselectAllSlots(dock, true, nullptr, false, false, false);
    if (REPORT(err))
        return err;
    if (gStartupFinished) {
        if (gPrefs.UseSounds == 1)
            PlaySoundForEvent(FourCC("pSLY"));
        else if (gPrefs.UseSounds == 2)
            PlayThemeSound(FourCC("tabr"));
    }
    if (!noTransition && (*dock)->layerTransition != 0 && (*dock)->window) {
        err = SwitchLayerWithTransition(dock, layer);
    } else {
        (*dock)->currentLayer = layer;
        err = RedrawWithHover(dock);
    }
    if (err)
        return err;
    if (adjustCursor && (noTransition || (*dock)->layerTransition == 0 || !(*dock)->window))
        AdjustCursorNow();
    err = ReleaseHiddenAccessibilityElements(dock);
    if (!REPORT(err))
        err = NotifyDockFocusChanged(dock);
    REPORT(err);
    return err;
}

OSStatus NotifyDockFocusChanged(DockHandle dock) {
    if (!dock || !*dock)
        return paramErr;
    if (gPrefs.EnableDockAccessibility && (*dock)->window)
        AXNotificationHIObjectNotify(kAXFocusedUIElementChangedNotification,
                                     GetDockWindowRef((*dock)->window), 0);
    return noErr;
}

// ---- Names and icons ----

OSStatus CopyLayerName(DockHandle dock, SInt16 layer, CFStringRef* name) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !name || !record->name)
        return paramErr;
    *name = CFStringRef(CFRetain(record->name));
    return noErr;
}

OSStatus GetLayerTabTextSize(DockHandle dock, SInt16 layer, Point* size) {
    LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !size || !record->name)
        return paramErr;
    if (!record->tabLabelSizeValid) {
        Point measured{0, 0};
        GetDockTextDimensions(dock, record->name, &measured, kPXTextTargetTabs);
        record = LayerAt(dock, layer);
        record->tabLabelWidth = measured.h;
        record->tabLabelHeight = measured.v;
        record->tabLabelSizeValid = 1;
    }
    size->h = record->tabLabelWidth;
    size->v = record->tabLabelHeight;
    return noErr;
}

OSStatus SetLayerName(DockHandle dock, SInt16 layer, CFStringRef name, Boolean redraw) {
    Point before{0, 0}, after{0, 0};
    if (!name || !GetLayerRecord(dock, layer))
        return paramErr;
    const bool measuredBefore = GetLayerTabTextSize(dock, layer, &before) == noErr;
    LayerRecord* record = LayerAt(dock, layer);
    CFStringRef stored =
        CFStringGetLength(name) < 1 ? CopyDefaultLayerName() : CFStringRef(CFRetain(name));
    // The record owns its name as a raw reference; the holder takes the old one.
    const CFRef<CFStringRef> old(std::exchange(record->name, stored));
    record->tabLabelSizeValid = 0;
    const bool measuredAfter = GetLayerTabTextSize(dock, layer, &after) == noErr;
    OSStatus err = noErr;
    if (redraw) {
        if (measuredBefore && measuredAfter && before == after) {
            if (TabsShown(dock))
                err = RedrawDockLayerTabs(dock, false);
        } else {
            err = ResizeDockWindow(dock, true);
        }
        if (REPORT(err))
            return err;
    }
    err = UpdateDockShadow(dock);
    REPORT(err);
    return err;
}

OSStatus GetLayerIcon(DockHandle dock, SInt16 layer, IconRef* icon) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !icon)
        return paramErr;
    *icon = record->icon;
    return *icon ? noErr : paramErr;
}

OSStatus CopyLayerIconFamily(DockHandle dock, SInt16 layer, Handle* family) {
    IconRef icon = nullptr;
    if (!family || GetLayerIcon(dock, layer, &icon) != noErr)
        return paramErr;
    *family = nullptr;
    return CopyIconFamilyOrBrokenItem(icon, family);
}

OSStatus SetLayerIconFromFamily(DockHandle dock, SInt16 layer, Handle family, Boolean redraw) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    IconRef icon = NewIconFromFamilyOrDefault(family);
    LayerRecord* record = LayerAt(dock, layer);
    if (record->icon)
        ReleaseIconRef(record->icon);
    record->icon = icon;
    if (redraw && TabsShown(dock)) {
        OSStatus err = RedrawDockLayerTabs(dock, false);
        REPORT(err);
        return err;
    }
    return noErr;
}

OSStatus SetLayerIconFromIconRef(DockHandle dock, SInt16 layer, IconRef icon, Boolean redraw) {
    if (!GetLayerRecord(dock, layer) || !icon)
        return paramErr;
    Handle family = nullptr;
    if (IconRefToIconFamily(icon, 0xFFFFFFFF, &family) != noErr && gBrokenItemIcon)
        IconRefToIconFamily(gBrokenItemIcon, 0xFFFFFFFF, &family);
    OSStatus err = SetLayerIconFromFamily(dock, layer, family, redraw);
    if (family)
        DisposeHandle(family);
    return err;
}

OSStatus ShowLayerOptionsWindow(DockHandle dock, SInt16 layer) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    ComeToFrontForAlert();
    LayerRecord* record = LayerAt(dock, layer);
    if (record->optionsWindow) {
        SelectLayerOptionsWindow(record->optionsWindow);
        return noErr;
    }
    TLayerOptionsWindow* window = OpenLayerOptionsWindow(dock, layer);
    LayerAt(dock, layer)->optionsWindow = window;
    return noErr;
}

// ---- Values ----
// Every accessor checks the layer number against the count: a layer past the
// end would read outside the layer records.

OSStatus GetLayerID(DockHandle dock, SInt16 layer, UInt32* layerID) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !layerID)
        return paramErr;
    *layerID = record->layerID;
    return noErr;
}

namespace {

template <UInt8 LayerRecord::*Field>
OSStatus GetLayerByte(DockHandle dock, SInt16 layer, UInt8* value) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !value)
        return paramErr;
    *value = record->*Field;
    return noErr;
}

template <UInt8 LayerRecord::*Field, Boolean LayerRecord::*Own, UInt8 LayerRecord::*NameBar>
OSStatus GetNameBarByte(DockHandle dock, SInt16 layer, UInt8* value) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !value)
        return paramErr;
    *value = record->*Own ? record->*NameBar : record->*Field;
    return noErr;
}

} // namespace

OSStatus GetLayerColour(DockHandle d, SInt16 l, UInt8* v) {
    return GetLayerByte<&LayerRecord::colour>(d, l, v);
}
OSStatus GetLayerSlotStyle(DockHandle d, SInt16 l, UInt8* v) {
    return GetLayerByte<&LayerRecord::slotStyle>(d, l, v);
}
OSStatus GetLayerTexture(DockHandle d, SInt16 l, UInt8* v) {
    return GetLayerByte<&LayerRecord::texture>(d, l, v);
}
OSStatus GetLayerTextureMode(DockHandle d, SInt16 l, UInt8* v) {
    return GetLayerByte<&LayerRecord::textureMode>(d, l, v);
}
OSStatus GetNameBarColour(DockHandle d, SInt16 l, UInt8* v) {
    return GetNameBarByte<&LayerRecord::colour, &LayerRecord::ownNameBarColour,
                          &LayerRecord::nameBarColour>(d, l, v);
}
OSStatus GetNameBarStyle(DockHandle d, SInt16 l, UInt8* v) {
    return GetNameBarByte<&LayerRecord::slotStyle, &LayerRecord::ownNameBarStyle,
                          &LayerRecord::nameBarStyle>(d, l, v);
}
OSStatus GetNameBarTexture(DockHandle d, SInt16 l, UInt8* v) {
    return GetNameBarByte<&LayerRecord::texture, &LayerRecord::ownNameBarTexture,
                          &LayerRecord::nameBarTexture>(d, l, v);
}
OSStatus GetNameBarTextureMode(DockHandle d, SInt16 l, UInt8* v) {
    return GetNameBarByte<&LayerRecord::textureMode, &LayerRecord::ownNameBarTextureMode,
                          &LayerRecord::nameBarTextureMode>(d, l, v);
}

OSStatus GetLayerArrangeSettings(DockHandle dock, SInt16 layer, Boolean* arrangeAutomatically,
                                 UInt8* arrangeKind, Boolean* reverse, Boolean* sortByColumn) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !arrangeAutomatically || !arrangeKind || !reverse || !sortByColumn)
        return paramErr;
    *arrangeAutomatically = record->arrangeAutomatically;
    *arrangeKind = record->arrangeKind;
    *reverse = record->reverseOrder;
    *sortByColumn = record->sortByColumn;
    return noErr;
}

Boolean LayerHasTranslucentLabels(DockHandle dock, SInt16 layer) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    return record && record->translucentLabels;
}

Boolean DockHasLayerTabIcons(DockHandle dock) {
    if (!HasLayerRecords(dock))
        return false;
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++)
        if (const LayerRecord* record = GetLayerRecord(dock, layer);
            record && record->drawIconInTab)
            return true;
    return false;
}

OSStatus GetLayerOptionsWindowPosition(DockHandle dock, SInt16 layer, Point* position) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !position)
        return paramErr;
    *position = record->optionsWindowPosition;
    return noErr;
}

OSStatus SetLayerOptionsWindowPosition(DockHandle dock, SInt16 layer, Point position) {
    LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record)
        return paramErr;
    record->optionsWindowPosition = position;
    return noErr;
}

OSStatus SetLayerNeedsArranging(DockHandle dock, SInt16 layer, Boolean flag) {
    LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record)
        return paramErr;
    if (IsSpecialDock(dock))
        return noErr;
    record->needsArranging = flag;
    if (flag)
        gLayerArrangePending = true;
    return noErr;
}

OSStatus SetAllLayersNeedArranging(DockHandle dock, Boolean flag) {
    if (!HasLayerRecords(dock))
        return paramErr;
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; layer++) {
        OSStatus err = SetLayerNeedsArranging(dock, layer, flag);
        if (err)
            return err;
    }
    return noErr;
}

// ---- Code tables ----

namespace {

constexpr OSType kSlotStyleCodes[] = {
    FourCC("StyN"), FourCC("StyR"), FourCC("StyF"), FourCC("StyI"), FourCC("StyC"), FourCC("StG1"),
    FourCC("StG2"), FourCC("StG3"), FourCC("StG4"), FourCC("StG5"), FourCC("StG6"), FourCC("StG7"),
    FourCC("StG8"), FourCC("StG9"), FourCC("St10"), FourCC("St11"), FourCC("St12"), FourCC("St13"),
    FourCC("St14"), FourCC("St15"), FourCC("St16"), FourCC("St17"), FourCC("St18"), FourCC("StSm"),
    FourCC("StRd"), FourCC("StWn"), FourCC("StMt"), FourCC("StMB"), FourCC("StMR"), FourCC("StBl"),
    FourCC("StWh"), FourCC("StCM"), FourCC("StCB"), FourCC("StCR"), FourCC("StCV"), FourCC("StCO"),
    FourCC("StCS")};

constexpr OSType kTextureModeCodes[] = {
    FourCC("TxNO"), FourCC("TxIN"), FourCC("TxFH"), FourCC("TxFV"), FourCC("TxRT"),
    FourCC("TxMS"), FourCC("TxTC"), FourCC("TxLC"), FourCC("TxBL"), FourCC("TxFL")};

template <size_t N> OSType ValueToCode(const OSType (&codes)[N], UInt8 value) {
    return value < N ? codes[value] : codes[0];
}

template <size_t N> UInt8 CodeToValue(const OSType (&codes)[N], OSType code) {
    for (size_t i = 0; i < N; i++)
        if (codes[i] == code)
            return UInt8(i);
    return 0;
}

} // namespace

OSType SlotStyleToEnum(UInt8 style) {
    return ValueToCode(kSlotStyleCodes, style);
}
UInt8 EnumToSlotStyle(OSType code) {
    return CodeToValue(kSlotStyleCodes, code);
}
OSType TextureModeToEnum(UInt8 mode) {
    return ValueToCode(kTextureModeCodes, mode);
}
UInt8 EnumToTextureMode(OSType code) {
    return CodeToValue(kTextureModeCodes, code);
}

SInt16 SlotStyleToMenuItem(UInt8 style) {
    return style < 23 ? style + 2 : style + 4;
}

UInt8 MenuItemToSlotStyle(SInt16 item) {
    if (item >= 2 && item <= 24)
        return UInt8(item - 2);
    if (item < 27)
        return 0;
    return UInt8(item - 4);
}
