#include "model/PXLayerInfo.h"

#include "app/LayerAction.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXErrors.h"
#include "foundation/PXHandles.h"
#include "foundation/PXStrings.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "platform/memory/Memory.h"
#include "scripting/PXPropertyEnumerations.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXColourSets.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXSettingsWindows.h"

#define REPORT(err) ReportError((err), "PXLayerInfo", __LINE__)

namespace {

// One appearance value at its three levels.
struct AppearanceKind {
    OSType layerCode;
    OSType nameBarCode;
    UInt8 LayerRecord::*value;
    Boolean LayerRecord::*ownNameBar;
    UInt8 LayerRecord::*nameBarValue;
    UInt8 SlotRecord::*slotOwn;
    UInt8 SlotRecord::*slotValue;
    OSType (*toEnum)(UInt8);
    UInt8 (*fromEnum)(OSType);
};

const AppearanceKind kColour{FourCC("pCLR"),
                             FourCC("pNBC"),
                             &LayerRecord::colour,
                             &LayerRecord::ownNameBarColour,
                             &LayerRecord::nameBarColour,
                             &SlotRecord::ownColour,
                             &SlotRecord::colour,
                             ColourIndexToEnum,
                             EnumToColourIndex};
const AppearanceKind kStyle{FourCC("pSTY"),
                            FourCC("pNBS"),
                            &LayerRecord::slotStyle,
                            &LayerRecord::ownNameBarStyle,
                            &LayerRecord::nameBarStyle,
                            &SlotRecord::ownStyle,
                            &SlotRecord::style,
                            SlotStyleToEnum,
                            EnumToSlotStyle};
const AppearanceKind kTexture{FourCC("pTXT"),
                              FourCC("pNBT"),
                              &LayerRecord::texture,
                              &LayerRecord::ownNameBarTexture,
                              &LayerRecord::nameBarTexture,
                              &SlotRecord::ownTexture,
                              &SlotRecord::texture,
                              TextureIndexToEnum,
                              EnumToTextureIndex};
const AppearanceKind kTextureMode{FourCC("pTXM"),
                                  FourCC("pNTM"),
                                  &LayerRecord::textureMode,
                                  &LayerRecord::ownNameBarTextureMode,
                                  &LayerRecord::nameBarTextureMode,
                                  &SlotRecord::ownTextureMode,
                                  &SlotRecord::textureMode,
                                  TextureModeToEnum,
                                  EnumToTextureMode};

const AppearanceKind* const kKinds[] = {&kColour, &kStyle, &kTexture, &kTextureMode};

const AppearanceKind* KindOfLayerCode(OSType code) {
    for (const AppearanceKind* kind : kKinds)
        if (kind->layerCode == code)
            return kind;
    return nullptr;
}

const AppearanceKind* KindOfNameBarCode(OSType code) {
    for (const AppearanceKind* kind : kKinds)
        if (kind->nameBarCode == code)
            return kind;
    return nullptr;
}

// The slot records of one layer, looked up afresh for each position.
template <typename Fn> void ForEachSlotOfLayer(DockHandle dock, SInt16 layer, Fn fn) {
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            SInt16 index = 0;
            if (GetSlotIndex(dock, MakeSlotPosition(row, column), layer, &index))
                fn(*GetSlotRecordAtIndex(dock, index));
        }
    }
}

bool HasOverrides(DockHandle dock, SInt16 layer, const AppearanceKind& kind) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record)
        return false;
    bool any = record->*kind.ownNameBar;
    ForEachSlotOfLayer(dock, layer, [&](SlotRecord& slot) { any = any || slot.*kind.slotOwn; });
    return any;
}

bool OverridesShare(DockHandle dock, SInt16 layer, const AppearanceKind& kind) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record || !(record->*kind.ownNameBar))
        return false;
    const UInt8 value = record->*kind.nameBarValue;
    bool all = true;
    ForEachSlotOfLayer(dock, layer, [&](SlotRecord& slot) {
        all = all && slot.*kind.slotOwn && slot.*kind.slotValue == value;
    });
    return all;
}

OSStatus Apply(DockHandle dock, SInt16 layer, UInt8 value, Boolean keep,
               const AppearanceKind& kind) {
    LayerRecord* record = GetLayerRecord(dock, layer);
    if (!record)
        return paramErr;
    record->*kind.value = value;
    if (!keep || record->*kind.nameBarValue == value)
        record->*kind.ownNameBar = 0;
    ForEachSlotOfLayer(dock, layer, [&](SlotRecord& slot) {
        if (!keep || slot.*kind.slotValue == value)
            slot.*kind.slotOwn = 0;
    });
    return noErr;
}

OSStatus ApplyKind(DockHandle dock, SInt16 layer, UInt8 value, Boolean keep,
                   const AppearanceKind& kind) {
    if (&kind == &kColour)
        return ApplyLayerColour(dock, layer, value, keep);
    if (&kind == &kStyle)
        return ApplyLayerSlotStyle(dock, layer, value, keep);
    if (&kind == &kTexture)
        return ApplyLayerTexture(dock, layer, value, keep);
    return ApplyLayerTextureMode(dock, layer, value, keep);
}

void TellOptionsWindow(DockHandle dock, SInt16 layer, OSType code) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (record && record->optionsWindow)
        LayerOptionsWindowPropertyChanged(record->optionsWindow, code);
}

// The tail of the undoable setters; the values are released here.
OSStatus FinishLayerChange(DockHandle dock, SInt16 layer, OSType code, bool changed, Boolean noUndo,
                           CFTypeRef oldValue, CFTypeRef newValue) {
    const CFRef<CFTypeRef> oldHeld(oldValue), newHeld(newValue);
    TellOptionsWindow(dock, layer, code);
    OSStatus err = noErr;
    if (changed)
        REPORT(err = SetDockDirty(dock, true));
    if (!err && changed && !noUndo)
        REPORT(err = PostLayerPropertyAction(dock, layer, code, oldValue, newValue));
    return err;
}

CFTypeRef EnumValue(OSType enumerator) {
    SInt32 value = SInt32(enumerator);
    return CFNumberCreate(nullptr, kCFNumberSInt32Type, &value);
}

OSStatus Redraw(DockHandle dock, Boolean noRedraw) {
    if (noRedraw)
        return noErr;
    OSStatus err = DrawDockWindow(dock);
    REPORT(err);
    return err;
}

OSStatus SetLayerValue(DockHandle dock, SInt16 layer, const AppearanceKind& kind, OSType enumerator,
                       Boolean noUndo, Boolean noRedraw, Boolean keep) {
    const LayerRecord* record = GetLayerRecord(dock, layer);
    const UInt8 value = kind.fromEnum(enumerator);
    const UInt8 current = record->*kind.value;
    if (value == current && !HasOverrides(dock, layer, kind))
        return FinishLayerChange(dock, layer, kind.layerCode, false, noUndo, nullptr, nullptr);
    const OSType oldEnum = kind.toEnum(current);
    OSStatus err = ApplyKind(dock, layer, value, keep, kind);
    if (REPORT(err) || (err = Redraw(dock, noRedraw)))
        return err;
    if (&kind == &kTextureMode && OverridesShare(dock, layer, kind)) {
        err = SetLayerEnumProperty(dock, layer, kind.layerCode, enumerator, noUndo, false, false);
        if (!err)
            TellOptionsWindow(dock, layer, kind.layerCode);
        return err;
    }
    return FinishLayerChange(dock, layer, kind.layerCode, true, noUndo, EnumValue(oldEnum),
                             EnumValue(enumerator));
}

OSStatus SetNameBarValue(DockHandle dock, SInt16 layer, const AppearanceKind& kind,
                         OSType enumerator, Boolean noUndo, Boolean noRedraw) {
    LayerRecord* record = GetLayerRecord(dock, layer);
    const UInt8 value = kind.fromEnum(enumerator);
    const UInt8 effective =
        record->*kind.ownNameBar ? record->*kind.nameBarValue : record->*kind.value;
    if (value == effective)
        return FinishLayerChange(dock, layer, kind.nameBarCode, false, noUndo, nullptr, nullptr);
    const OSType oldEnum = kind.toEnum(effective);
    if (value != record->*kind.value) {
        record->*kind.nameBarValue = value;
        record->*kind.ownNameBar = 1;
    } else {
        record->*kind.ownNameBar = 0;
    }
    OSStatus err = noErr;
    if (&kind == &kTexture && REPORT(err = PurgeUnusedTextureGWorlds()))
        return err;
    if (&kind != &kTextureMode && OverridesShare(dock, layer, kind)) {
        err = SetLayerEnumProperty(dock, layer, kind.layerCode, enumerator, noUndo, false, false);
        if (!err)
            TellOptionsWindow(dock, layer, kind.nameBarCode);
        return err;
    }
    if ((err = Redraw(dock, noRedraw)))
        return err;
    return FinishLayerChange(dock, layer, kind.nameBarCode, true, noUndo, EnumValue(oldEnum),
                             EnumValue(enumerator));
}

// 'ArrN' 0, 'ArrT' 1, 'ArrC' 2, 'ArrL' 3, 'ArrF' 4, 'ArrK' 5.
bool ArrangeKindOf(OSType enumerator, UInt8* kind) {
    const OSType codes[] = {FourCC("ArrN"), FourCC("ArrT"), FourCC("ArrC"),
                            FourCC("ArrL"), FourCC("ArrF"), FourCC("ArrK")};
    for (UInt8 i = 0; i < 6; i++) {
        if (codes[i] == enumerator) {
            *kind = i;
            return true;
        }
    }
    return false;
}

OSStatus SetArrangeKind(DockHandle dock, SInt16 layer, OSType enumerator, Boolean noUndo) {
    const OSType code = FourCC("pARK");
    if (IsSpecialDock(dock))
        return FinishLayerChange(dock, layer, code, false, noUndo, nullptr, nullptr);
    UInt8 kind = 0;
    LayerRecord* record = GetLayerRecord(dock, layer);
    if (!ArrangeKindOf(enumerator, &kind) || record->arrangeKind > 5)
        return paramErr;
    if (kind == record->arrangeKind)
        return FinishLayerChange(dock, layer, code, false, noUndo, nullptr, nullptr);
    OSType oldEnum = 0;
    ArrangeKindToEnum(record->arrangeKind, &oldEnum);
    record->arrangeKind = kind;
    OSStatus err = SetLayerNeedsArranging(dock, layer, true);
    if (REPORT(err))
        return err;
    return FinishLayerChange(dock, layer, code, true, noUndo, EnumValue(oldEnum),
                             EnumValue(enumerator));
}

Boolean LayerRecord::*BooleanField(OSType code) {
    switch (code) {
    case FourCC("pDTI"):
        return &LayerRecord::translucentLabels;
    case FourCC("pDIL"):
        return &LayerRecord::drawIconInTab;
    case FourCC("pARA"):
        return &LayerRecord::arrangeAutomatically;
    case FourCC("pRAR"):
        return &LayerRecord::reverseOrder;
    case FourCC("pSOV"):
        return &LayerRecord::sortByColumn;
    default:
        return nullptr;
    }
}

OSStatus AfterBooleanChange(DockHandle dock, SInt16 layer, OSType code) {
    OSStatus err = noErr;
    if (code == FourCC("pDTI"))
        REPORT(err = DrawDockWindow(dock));
    else if (code == FourCC("pDIL"))
        REPORT(err = ResizeDockWindow(dock, true));
    else if (REPORT(err = SetLayerNeedsArranging(dock, layer, true)))
        return err;
    else if (code == FourCC("pARA") && gPrefs.ShowStatusIconsInNameBar &&
             (*dock)->currentItemName && layer == (*dock)->currentLayer)
        REPORT(err = RedrawDockNameBar(dock));
    return err;
}

} // namespace

// ---- Raw appliers ----

OSStatus ApplyLayerColour(DockHandle dock, SInt16 layer, UInt8 value, Boolean keepOverrides) {
    return Apply(dock, layer, value, keepOverrides, kColour);
}

OSStatus ApplyLayerSlotStyle(DockHandle dock, SInt16 layer, UInt8 value, Boolean keepOverrides) {
    return Apply(dock, layer, value, keepOverrides, kStyle);
}

OSStatus ApplyLayerTexture(DockHandle dock, SInt16 layer, UInt8 value, Boolean keepOverrides) {
    OSStatus err = Apply(dock, layer, value, keepOverrides, kTexture);
    if (!err)
        err = PurgeUnusedTextureGWorlds();
    return err;
}

OSStatus ApplyLayerTextureMode(DockHandle dock, SInt16 layer, UInt8 value, Boolean keepOverrides) {
    return Apply(dock, layer, value, keepOverrides, kTextureMode);
}

// ---- Override tests ----

Boolean LayerHasColourOverrides(DockHandle d, SInt16 l) {
    return HasOverrides(d, l, kColour);
}
Boolean LayerHasStyleOverrides(DockHandle d, SInt16 l) {
    return HasOverrides(d, l, kStyle);
}
Boolean LayerHasTextureOverrides(DockHandle d, SInt16 l) {
    return HasOverrides(d, l, kTexture);
}
Boolean LayerHasTextureModeOverrides(DockHandle d, SInt16 l) {
    return HasOverrides(d, l, kTextureMode);
}
Boolean LayerOverridesShareColour(DockHandle d, SInt16 l) {
    return OverridesShare(d, l, kColour);
}
Boolean LayerOverridesShareStyle(DockHandle d, SInt16 l) {
    return OverridesShare(d, l, kStyle);
}
Boolean LayerOverridesShareTexture(DockHandle d, SInt16 l) {
    return OverridesShare(d, l, kTexture);
}
Boolean LayerOverridesShareTextureMode(DockHandle d, SInt16 l) {
    return OverridesShare(d, l, kTextureMode);
}

// ---- Setters with effects ----

OSStatus SetLayerEnumProperty(DockHandle dock, SInt16 layer, OSType code, OSType enumerator,
                              Boolean noUndo, Boolean noRedraw, Boolean keepOverrides) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    OSStatus err = RecordLayerEnumProperty(dock, layer, code, enumerator);
    if (REPORT(err))
        return err;
    if (const AppearanceKind* kind = KindOfLayerCode(code))
        return SetLayerValue(dock, layer, *kind, enumerator, noUndo, noRedraw, keepOverrides);
    if (const AppearanceKind* kind = KindOfNameBarCode(code))
        return SetNameBarValue(dock, layer, *kind, enumerator, noUndo, noRedraw);
    if (code == FourCC("pARK"))
        return SetArrangeKind(dock, layer, enumerator, noUndo);
    return errAENoSuchObject;
}

OSStatus SetLayerBooleanProperty(DockHandle dock, SInt16 layer, OSType code, Boolean value,
                                 Boolean noUndo) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    OSStatus err = RecordLayerBooleanProperty(dock, layer, code, value);
    if (REPORT(err))
        return err;
    Boolean LayerRecord::*field = BooleanField(code);
    if (!field)
        return errAENoSuchObject;
    LayerRecord* record = GetLayerRecord(dock, layer);
    const Boolean old = record->*field;
    const bool arranging = code != FourCC("pDTI") && code != FourCC("pDIL");
    if (old == value || (arranging && IsSpecialDock(dock)))
        return FinishLayerChange(dock, layer, code, false, noUndo, nullptr, nullptr);
    record->*field = value;
    if ((err = AfterBooleanChange(dock, layer, code)))
        return err;
    return FinishLayerChange(dock, layer, code, true, noUndo,
                             CFRetain(old ? kCFBooleanTrue : kCFBooleanFalse),
                             CFRetain(value ? kCFBooleanTrue : kCFBooleanFalse));
}

OSStatus SetLayerNameProperty(DockHandle dock, SInt16 layer, OSType code, CFStringRef name,
                              Boolean noUndo) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    OSStatus err = RecordLayerNameProperty(dock, layer, code, name);
    if (REPORT(err))
        return err;
    if (code != FourCC("pnam"))
        return errAENoSuchObject;
    if (!name)
        return paramErr;
    CFRef<CFStringRef> old;
    err = CopyLayerName(dock, layer, old.adopt());
    if (REPORT(err))
        return err;
    if (CFStringIsEquivalent(old, name))
        return FinishLayerChange(dock, layer, code, false, noUndo, nullptr, nullptr);
    err = SetLayerName(dock, layer, name, true);
    if (REPORT(err))
        return err;
    return FinishLayerChange(dock, layer, code, true, noUndo, old.release(), CFRetain(name));
}

OSStatus SetLayerIconProperty(DockHandle dock, SInt16 layer, OSType code, Handle family,
                              Boolean noUndo) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    OSStatus err = RecordLayerIconProperty(dock, layer, code, family);
    if (REPORT(err))
        return err;
    if (code != FourCC("Icon"))
        return errAENoSuchObject;
    Handle old = nullptr;
    err = CopyLayerIconFamily(dock, layer, &old);
    if (REPORT(err))
        return err;
    if (EqualHandles(old, family)) {
        DisposeHandle(old);
        return FinishLayerChange(dock, layer, code, false, noUndo, nullptr, nullptr);
    }
    err = SetLayerIconFromFamily(dock, layer, family, true);
    if (!REPORT(err))
        err = FinishLayerChange(dock, layer, code, true, noUndo, CopyCFDataFromHandle(old),
                                family ? CopyCFDataFromHandle(family) : nullptr);
    DisposeHandle(old);
    return err;
}

OSStatus SetLayerPaneProperty(DockHandle dock, SInt16 layer, OSType code, SInt32 value) {
    if (!GetLayerRecord(dock, layer))
        return paramErr;
    OSStatus err = RecordLayerLongProperty(dock, layer, code, value);
    if (REPORT(err))
        return err;
    if (code != FourCC("pPAN"))
        return errAENoSuchObject;
    GetLayerRecord(dock, layer)->pane = UInt8(value);
    TellOptionsWindow(dock, layer, code);
    return noErr;
}

// ---- Getters ----

OSStatus GetLayerEnumProperty(DockHandle dock, SInt16 layer, OSType code, OSType* enumerator) {
    if (!GetLayerRecord(dock, layer) || !enumerator)
        return paramErr;
    const LayerRecord* record = GetLayerRecord(dock, layer);
    if (const AppearanceKind* kind = KindOfLayerCode(code)) {
        *enumerator = kind->toEnum(record->*kind->value);
        return noErr;
    }
    if (const AppearanceKind* kind = KindOfNameBarCode(code)) {
        const UInt8 value =
            record->*kind->ownNameBar ? record->*kind->nameBarValue : record->*kind->value;
        *enumerator = kind->toEnum(value);
        return noErr;
    }
    if (code == FourCC("pARK"))
        return ArrangeKindToEnum(record->arrangeKind, enumerator);
    return paramErr;
}

OSStatus GetLayerBooleanProperty(DockHandle dock, SInt16 layer, OSType code, Boolean* value) {
    Boolean LayerRecord::*field = BooleanField(code);
    if (!GetLayerRecord(dock, layer) || !value || !field)
        return paramErr;
    *value = GetLayerRecord(dock, layer)->*field;
    return noErr;
}

OSStatus GetLayerLongProperty(DockHandle dock, SInt16 layer, OSType code, SInt32* value) {
    if (!GetLayerRecord(dock, layer) || !value)
        return paramErr;
    if (code == FourCC("ID  "))
        *value = SInt32(GetLayerRecord(dock, layer)->layerID);
    else if (code == FourCC("pidx"))
        *value = layer;
    else
        return paramErr;
    return noErr;
}

OSStatus GetLayerTextProperty(DockHandle dock, SInt16 layer, OSType code, CFStringRef* text) {
    if (!GetLayerRecord(dock, layer) || !text || code != FourCC("pnam"))
        return paramErr;
    return CopyLayerName(dock, layer, text);
}

OSStatus GetLayerPointProperty(DockHandle dock, SInt16 layer, OSType code, Point* point) {
    if (!GetLayerRecord(dock, layer) || !point || code != FourCC("pOPP"))
        return paramErr;
    *point = GetLayerRecord(dock, layer)->optionsWindowPosition;
    return noErr;
}

OSStatus GetLayerIconProperty(DockHandle dock, SInt16 layer, OSType code, Handle* family) {
    if (!GetLayerRecord(dock, layer) || !family || code != FourCC("Icon"))
        return paramErr;
    return CopyLayerIconFamily(dock, layer, family);
}
