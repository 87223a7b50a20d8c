#include "app/LayerAction.h"

#include "app/PXDockShadows.h"
#include "app/PXSounds.h"
#include "autodocks/PXRunningMarks.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXLayerDictionaries.h"
#include "model/PXLayerInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "platform/memory/Memory.h"
#include "scripting/PXPropertyEnumerations.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySchemas.h"

#include <string>

#define THROW_IF(err) ThrowIfActionFailed((err), "LayerAction", __LINE__)

TLayerAction::TLayerAction(DockHandle dock, SInt16 layer, OSType code, CFTypeRef oldValue,
                           CFTypeRef newValue, Boolean done)
    : TValuePairAction(kUndoLayerProperty, oldValue, newValue, done), mCode(code), mDock(dock),
      mLayer(layer) {}

TLayerAction::TLayerAction(SInt16 index, DockHandle dock, SInt16 layer,
                           LayerAppearanceList oldRecords, LayerAppearanceList newRecords,
                           Boolean done)
    : TValuePairAction(index, nullptr, nullptr, done), mDock(dock), mLayer(layer),
      mHasRecords(true), mRecords{std::move(oldRecords), std::move(newRecords)} {}

size_t TLayerAction::KeptBytes() const {
    return TValuePairAction::KeptBytes() +
           (mRecords[0].size() + mRecords[1].size()) * sizeof(LayerAppearanceRecord);
}

void TLayerAction::RedoSelf() {
    if (mHasRecords)
        ApplyRecords(mRecords[1]);
    else
        TValuePairAction::RedoSelf();
}

void TLayerAction::UndoSelf() {
    if (mHasRecords)
        ApplyRecords(mRecords[0]);
    else
        TValuePairAction::UndoSelf();
}

namespace {

OSType AppearanceEnum(int which, UInt8 value) {
    switch (which) {
    case 0:
        return ColourIndexToEnum(value);
    case 1:
        return SlotStyleToEnum(value);
    case 2:
        return TextureIndexToEnum(value);
    default:
        return TextureModeToEnum(value);
    }
}

// The four values of a record in the order colour, style, texture, mode.
void ValuesOf(const LayerAppearanceRecord& r, UInt8 (&values)[4]) {
    values[0] = r.colour;
    values[1] = r.style;
    values[2] = r.texture;
    values[3] = r.textureMode;
}

constexpr OSType kLayerAppearanceCodes[4] = {FourCC("pCLR"), FourCC("pSTY"), FourCC("pTXT"),
                                             FourCC("pTXM")};
constexpr OSType kNameBarAppearanceCodes[4] = {FourCC("pNBC"), FourCC("pNBS"), FourCC("pNBT"),
                                               FourCC("pNTM")};

} // namespace

OSStatus ReadLayerAppearance(DockHandle dock, SInt16 layer, LayerAppearanceRecord* r) {
    if (r->layer)
        return GetLayerAppearance(dock, layer, &r->colour, &r->style, &r->texture, &r->textureMode);
    if (r->nameBar) {
        OSStatus err = GetNameBarColour(dock, layer, &r->colour);
        if (!err)
            err = GetNameBarStyle(dock, layer, &r->style);
        if (!err)
            err = GetNameBarTexture(dock, layer, &r->texture);
        return err ? err : GetNameBarTextureMode(dock, layer, &r->textureMode);
    }
    if (!GetSlotRecord(dock, r->position, layer))
        return paramErr;
    return GetSlotAppearance(dock, r->position, layer, &r->colour, &r->style, &r->texture,
                             &r->textureMode);
}

// A layer's new look keeps its items' own looks: what was painted on them
// stays.
OSStatus ApplyLayerAppearance(DockHandle dock, SInt16 layer, const LayerAppearanceRecord& want,
                              Boolean* changed) {
    *changed = false;
    LayerAppearanceRecord now = want;
    OSStatus err = ReadLayerAppearance(dock, layer, &now);
    if (err)
        return err;
    UInt8 have[4], wanted[4];
    ValuesOf(now, have);
    ValuesOf(want, wanted);
    const OSType(&codes)[4] =
        want.nameBar && !want.layer ? kNameBarAppearanceCodes : kLayerAppearanceCodes;
    for (int k = 0; k < 4 && !err; k++) {
        if (have[k] == wanted[k])
            continue;
        const OSType value = AppearanceEnum(k, wanted[k]);
        err = want.layer || want.nameBar
                  ? SetLayerEnumProperty(dock, layer, codes[k], value, true, true, true)
                  : SetSlotEnumProperty(dock, want.position, layer, codes[k], value, true, true);
        *changed = *changed || !err;
    }
    return err;
}

// Records after a failing one are not applied.
void TLayerAction::ApplyRecords(const LayerAppearanceList& records) {
    if (!mDock)
        return;
    for (const LayerAppearanceRecord& r : records) {
        if (!r.layer && !r.nameBar && !GetSlotRecord(mDock, r.position, mLayer))
            continue;
        Boolean changed = false;
        THROW_IF(ApplyLayerAppearance(mDock, mLayer, r, &changed));
        if (!changed)
            continue;
        if (r.layer)
            DrawDockWindow(mDock);
        else if (r.nameBar)
            RedrawDockNameBar(mDock);
        else
            RedrawSlot(mDock, r.position, mLayer);
    }
}

void TLayerAction::Apply(CFTypeRef value) {
    if (!mDock)
        return;
    const OSType kind = LayerPropertyType(mCode);
    const SInt32 number = NumberOf(value);
    OSStatus err = noErr;
    if (kind == FourCC("enum")) {
        err = SetLayerEnumProperty(mDock, mLayer, mCode, OSType(number), true, false, true);
    } else if (kind == FourCC("bool")) {
        err = SetLayerBooleanProperty(mDock, mLayer, mCode, Boolean(number), true);
    } else if (kind == FourCC("icns")) {
        Handle family = NewHandleOf(value);
        err = SetLayerIconProperty(mDock, mLayer, mCode, family, true);
        if (family)
            DisposeHandle(family);
    } else {
        err = SetLayerNameProperty(mDock, mLayer, mCode, static_cast<CFStringRef>(value), true);
    }
    THROW_IF(err);
}

OSStatus PostLayerPropertyAction(DockHandle dock, SInt16 layer, OSType code, CFTypeRef oldValue,
                                 CFTypeRef newValue) {
    return PostUndoAction(new TLayerAction(dock, layer, code, oldValue, newValue, true));
}

void TMoveLayerAction::RedoSelf() {
    if (mSourceDock && mTargetDock)
        THROW_IF(MoveLayer(mSourceDock, mSourceLayer, mTargetDock, mTargetLayer, true, true));
}

void TMoveLayerAction::UndoSelf() {
    if (!mSourceDock || !mTargetDock)
        return;
    THROW_IF(MoveLayer(mTargetDock, mTargetLayer, mSourceDock, mSourceLayer, true, true));
    if (mSourceShown >= 1 && mSourceShown <= (*mSourceDock)->layerCount)
        (*mSourceDock)->currentLayer = mSourceShown;
}

// ---- New and deleted layers ----

namespace {
constexpr SInt16 kDefaultLayerNameItem = 73;
// No string could be made of the new layer's name.
constexpr OSStatus kNameNotMade = -4960;

} // namespace

// A delete that the user declined (or that a locked dock refused) leaves the
// layer: the undo is not done then, so the layer is not added a second time
// by the next Redo.
void TNewLayerAction::UndoSelf() {
    if (!mDock)
        return;
    const SInt16 count = (*mDock)->layerCount;
    THROW_IF(ConfirmAndDeleteLayer(mDock, mLayer, true));
    if ((*mDock)->layerCount == count)
        throw ExceptionCode(userCanceledErr);
}

void TNewLayerAction::RedoSelf() {
    if (!mDock)
        return;
    DockHandle dock = mDock;
    mDock = nullptr;
    const SInt16 n = SInt16((*dock)->layerCount + 1);
    CFRef<CFStringRef> base(CopyIndStringAsCFString(kMainStrings, kDefaultLayerNameItem));
    CFRef<CFStringRef> name(
        base ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%@ %d"), base.get(), int(n))
             : nullptr);
    OSStatus err = name ? AddLayerToDock(dock, name.get()) : kNameNotMade;
    mDock = dock;
    THROW_IF(err);
    DeselectAllSlots(dock, true, nullptr, false, false, false);
    (*dock)->currentLayer = n;
    ClearHoverState();
    DrawDockWindow(dock);
    // The layer is made; an options window that cannot open does not undo it.
    ShowLayerOptionsWindow(dock, n);
}

void TRemoveLayerAction::UndoSelf() {
    if (!mDock || !mDictionary)
        return;
    CFStringRef name =
        static_cast<CFStringRef>(CFDictionaryGetValue(mDictionary.get(), CFSTR("Name")));
    if (!name || CFGetTypeID(name) != CFStringGetTypeID())
        return;
    THROW_IF(AddLayerToDock(mDock, name));
    // Moving it back into place purges the entries of the layers it passes,
    // this one among them, once the undo has ended: a layer brought back
    // between others cannot be deleted again by Redo.
    THROW_IF(MoveLayer(mDock, (*mDock)->layerCount, mDock, mLayer, false, false));
    THROW_IF(ReadLayerFromDictionary(mDock, mLayer, mDictionary.get(), false, 0, false,
                                     kCurrentSlotDataVersion));
    MarkRunningApplicationsInAllDocks();
    if ((*mDock)->currentLayer == mLayer)
        DrawDockWindow(mDock);
    else
        THROW_IF(SwitchToLayer(mDock, mLayer, false, false));
}

void TRemoveLayerAction::RedoSelf() {
    if (!mDock)
        return;
    // Deleting closes the layer's options window and its items' windows.
    THROW_IF(RecordDeleteLayer(mDock, mLayer));
    THROW_IF(DeleteLayer(mDock, mLayer, true, true));
    UpdateDockShadow(mDock);
    if (gPrefs.UseSounds == kUseCustomSounds)
        PlaySoundForEvent(FourCC("pSIR"));
}
