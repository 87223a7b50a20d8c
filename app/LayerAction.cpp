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

// The four appearance values in the order colour, style, texture, mode.
struct Appearance {
    UInt8 value[4];
};

Appearance AppearanceOf(const LayerAppearanceRecord& r) {
    return {{r.colour, r.style, r.texture, r.textureMode}};
}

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

// Sets, through set(code, enumerator), each value of want that differs from
// now; true when one was set. A failure is thrown.
template <typename Set>
bool SetDiffering(const Appearance& now, const Appearance& want, const OSType (&codes)[4],
                  Set set) {
    bool changed = false;
    for (int k = 0; k < 4; k++) {
        if (now.value[k] == want.value[k])
            continue;
        THROW_IF(set(codes[k], AppearanceEnum(k, want.value[k])));
        changed = true;
    }
    return changed;
}

constexpr OSType kLayerAppearanceCodes[4] = {FourCC("pCLR"), FourCC("pSTY"), FourCC("pTXT"),
                                             FourCC("pTXM")};
constexpr OSType kNameBarAppearanceCodes[4] = {FourCC("pNBC"), FourCC("pNBS"), FourCC("pNBT"),
                                               FourCC("pNTM")};

} // namespace

// Records after a failing one are not applied.
void TLayerAction::ApplyRecords(const LayerAppearanceList& records) {
    if (!mDock)
        return;
    auto setLayer = [this](OSType code, OSType value) {
        return SetLayerEnumProperty(mDock, mLayer, code, value, true, true, false);
    };
    for (const LayerAppearanceRecord& r : records) {
        Appearance now{};
        if (r.layer) {
            GetLayerAppearance(mDock, mLayer, &now.value[0], &now.value[1], &now.value[2],
                               &now.value[3]);
            if (SetDiffering(now, AppearanceOf(r), kLayerAppearanceCodes, setLayer))
                DrawDockWindow(mDock);
        } else if (r.nameBar) {
            GetNameBarColour(mDock, mLayer, &now.value[0]);
            GetNameBarStyle(mDock, mLayer, &now.value[1]);
            GetNameBarTexture(mDock, mLayer, &now.value[2]);
            GetNameBarTextureMode(mDock, mLayer, &now.value[3]);
            if (SetDiffering(now, AppearanceOf(r), kNameBarAppearanceCodes, setLayer))
                RedrawDockNameBar(mDock);
        } else if (GetSlotRecord(mDock, r.position, mLayer) &&
                   GetSlotAppearance(mDock, r.position, mLayer, &now.value[0], &now.value[1],
                                     &now.value[2], &now.value[3]) == noErr) {
            auto setSlot = [&](OSType code, OSType value) {
                return SetSlotEnumProperty(mDock, r.position, mLayer, code, value, true, true);
            };
            if (SetDiffering(now, AppearanceOf(r), kLayerAppearanceCodes, setSlot))
                RedrawSlot(mDock, r.position, mLayer);
        }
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
