#include "app/SlotAction.h"

#include "app/PXSounds.h"
#include "foundation/PXErrors.h"
#include "foundation/PXHandles.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "model/PXDockFiles.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotDictionaries.h"
#include "platform/memory/Memory.h"
#include "settings/PXPrefs.h"
#include "settings/PXPropertySchemas.h"

#include <algorithm>
#include <cstring>

#define THROW_IF(err) ThrowIfActionFailed((err), "SlotAction", __LINE__)

namespace {

bool Shown(DockHandle dock, SInt16 layer) {
    return dock && *dock && (*dock)->currentLayer == layer;
}

void RedrawIfShown(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (Shown(dock, layer))
        RedrawSlot(dock, position, layer);
}

void PlayItemSound(OSType sound) {
    if (gPrefs.UseSounds == kUseCustomSounds)
        PlaySoundForEvent(sound);
}

template <typename List, typename Refers> bool AnyRecord(const List& list, Refers refers) {
    for (const auto& record : list) {
        if (refers(record))
            return true;
    }
    return false;
}

} // namespace

void SelectRemadeSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (Shown(dock, layer)) {
        SelectSlot(dock, position, layer, false, false, false);
        RedrawSlot(dock, position, layer);
    } else if (SlotRecord* slot = GetSlotRecord(dock, position, layer)) {
        slot->selected = false;
    }
}

// ---- One property ----

TSlotAction::TSlotAction(DockHandle dock, SInt16 layer, SlotPosition position, OSType code,
                         CFTypeRef oldValue, CFTypeRef newValue, Boolean done)
    : TValuePairAction(kUndoItemProperty, oldValue, newValue, done), mCode(code), mDock(dock),
      mPosition(position), mLayer(layer) {}

// The item stands for the file of the URL string value again.
OSStatus TSlotAction::SetFileOf(CFTypeRef value) {
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return paramErr;
    CFRef<CFURLRef> url(CFURLCreateWithString(nullptr, static_cast<CFStringRef>(value), nullptr));
    FSRef file;
    if (!url || !CFURLGetFSRef(url, &file))
        return fnfErr;
    return SetSlotFile(mDock, mPosition, mLayer, &file, true);
}

void TSlotAction::Apply(CFTypeRef value) {
    if (!mDock)
        return;
    const OSType kind = ItemPropertyType(mCode);
    const SInt32 number = NumberOf(value);
    OSStatus err = noErr;
    if (kind == FourCC("bool")) {
        err = SetSlotBooleanProperty(mDock, mPosition, mLayer, mCode, Boolean(number), true);
    } else if (kind == FourCC("long")) {
        err = SetSlotLongProperty(mDock, mPosition, mLayer, mCode, number, true, false);
    } else if (kind == FourCC("HotK")) {
        HotKeyChord hotKey{};
        hotKey.none = true;
        if (value && CFDataGetLength(static_cast<CFDataRef>(value)) == CFIndex(sizeof hotKey))
            std::memcpy(&hotKey, CFDataGetBytePtr(static_cast<CFDataRef>(value)), sizeof hotKey);
        err = SetSlotHotKeyProperty(mDock, mPosition, mLayer, mCode, &hotKey, true, false);
    } else if (kind == FourCC("icns")) {
        Handle family = NewHandleOf(value);
        err = SetSlotIconProperty(mDock, mPosition, mLayer, mCode, family, true);
        if (family)
            DisposeHandle(family);
    } else if (kind == FourCC("enum")) {
        err = SetSlotEnumProperty(mDock, mPosition, mLayer, mCode, OSType(number), true, false);
    } else if (mCode == FourCC("pLCT")) {
        err = SetFileOf(value);
    } else if (mCode == FourCC("pCLP")) {
        err = SetSlotClippingProperty(mDock, mPosition, mLayer, mCode,
                                      static_cast<CFArrayRef>(value), true);
    } else {
        err = SetSlotStringProperty(mDock, mPosition, mLayer, mCode,
                                    static_cast<CFStringRef>(value), true, false);
    }
    THROW_IF(err);
}

OSStatus PostSlotPropertyAction(DockHandle dock, SInt16 layer, SlotPosition position, OSType code,
                                CFTypeRef oldValue, CFTypeRef newValue) {
    return PostUndoAction(new TSlotAction(dock, layer, position, code, oldValue, newValue, true));
}

// ---- Moves and copies ----

namespace {

bool MoveNames(const SlotMove& move, DockHandle dock) {
    return move.sourceDock == dock || move.targetDock == dock;
}

bool MoveNames(const SlotMove& move, DockHandle dock, SInt16 layer) {
    return (move.sourceDock == dock && move.sourceLayer == layer) ||
           (move.targetDock == dock && move.targetLayer == layer);
}

bool MoveNames(const SlotMove& move, DockHandle dock, SlotPosition position, SInt16 layer) {
    return (move.sourceDock == dock && move.sourceLayer == layer &&
            move.sourcePosition == position) ||
           (move.targetDock == dock && move.targetLayer == layer &&
            move.targetPosition == position);
}

} // namespace

Boolean TSlotMoveAction::RefersToDock(DockHandle dock) const {
    return AnyRecord(mMoves, [&](const SlotMove& m) { return MoveNames(m, dock); });
}

Boolean TSlotMoveAction::RefersToLayer(DockHandle dock, SInt16 layer) const {
    return AnyRecord(mMoves, [&](const SlotMove& m) { return MoveNames(m, dock, layer); });
}

Boolean TSlotMoveAction::RefersToSlot(DockHandle dock, SlotPosition position, SInt16 layer) const {
    return AnyRecord(mMoves,
                     [&](const SlotMove& m) { return MoveNames(m, dock, position, layer); });
}

void NoteAffected(std::vector<DockHandle>* affected, DockHandle dock) {
    if (affected && std::find(affected->begin(), affected->end(), dock) == affected->end())
        affected->push_back(dock);
}

bool LiftSlotRecord(DockHandle dock, SlotPosition position, SInt16 layer, SlotRecord* record) {
    const SlotRecord* source = GetSlotRecord(dock, position, layer);
    if (!source)
        return false;
    *record = *source;
    // The emptied slot keeps the item's id until the item is placed, so a
    // recording made in between still names the item.
    ClearSlotAtPosition(dock, position, layer, false);
    RedrawIfShown(dock, position, layer);
    SetDockDirty(dock, true);
    return true;
}

bool PutSlotRecord(DockHandle dock, SlotPosition position, SInt16 layer, const SlotRecord& record) {
    SlotRecord* target = GetSlotRecord(dock, position, layer);
    if (!target)
        return false;
    std::memcpy(static_cast<void*>(target), &record, sizeof(SlotRecord));
    SetDockDirty(dock, true);
    UpdateSlotWindowsLocation(dock, position, layer);
    if (Shown(dock, layer))
        RedrawSlot(dock, position, layer);
    else
        GetSlotRecord(dock, position, layer)->selected = false;
    return true;
}

// Every source is read and cleared before any target is written.
void MoveListedSlots(const SlotMoveList& moves, bool backward, bool markArranging,
                     std::vector<DockHandle>* affected) {
    struct Kept {
        const SlotMove* move;
        SlotRecord record;
    };
    std::vector<Kept> kept;
    kept.reserve(moves.size());
    for (const SlotMove& m : moves) {
        DockHandle dock = backward ? m.targetDock : m.sourceDock;
        const SlotPosition position = backward ? m.targetPosition : m.sourcePosition;
        const SInt16 layer = backward ? m.targetLayer : m.sourceLayer;
        Kept k{&m, {}};
        if (!LiftSlotRecord(dock, position, layer, &k.record))
            continue;
        kept.push_back(k);
        if (markArranging)
            SetLayerNeedsArranging(dock, layer, true);
        NoteAffected(affected, dock);
    }
    for (const Kept& k : kept) {
        const SlotMove& m = *k.move;
        DockHandle dock = backward ? m.sourceDock : m.targetDock;
        const SlotPosition position = backward ? m.sourcePosition : m.targetPosition;
        const SInt16 layer = backward ? m.sourceLayer : m.targetLayer;
        if (!PutSlotRecord(dock, position, layer, k.record))
            continue;
        if (markArranging)
            SetLayerNeedsArranging(dock, layer, true);
        NoteAffected(affected, dock);
    }
    for (const Kept& k : kept) {
        const SlotMove& m = *k.move;
        RenewVacatedSerial(backward ? m.targetDock : m.sourceDock,
                           backward ? m.targetPosition : m.sourcePosition,
                           backward ? m.targetLayer : m.sourceLayer, k.record.serialNumber);
    }
}

void TSlotMoveAction::Move(bool backward) {
    MoveListedSlots(mMoves, backward, false, nullptr);
}

void TSlotCopyAction::RedoSelf() {
    for (const SlotMove& m : mMoves) {
        if (CopySlotIntoDock(m.sourceDock, m.sourcePosition, m.sourceLayer, m.targetDock,
                             m.targetPosition, m.targetLayer) == noErr)
            RedrawIfShown(m.targetDock, m.targetPosition, m.targetLayer);
    }
    PlayItemSound(FourCC("pSIA"));
}

void TSlotCopyAction::UndoSelf() {
    for (const SlotMove& m : mMoves) {
        if (RemoveSlot(m.targetDock, m.targetPosition, m.targetLayer, true, false) == noErr)
            RedrawIfShown(m.targetDock, m.targetPosition, m.targetLayer);
    }
    PlayItemSound(FourCC("pSIR"));
}

// ---- Added, removed and converted items ----

namespace {

bool ItemNames(const SlotItemRecord& item, DockHandle dock) {
    return item.dock == dock;
}

bool ItemNames(const SlotItemRecord& item, DockHandle dock, SInt16 layer) {
    return item.dock == dock && item.layer == layer;
}

bool ItemNames(const SlotItemRecord& item, DockHandle dock, SlotPosition position, SInt16 layer) {
    return ItemNames(item, dock, layer) && item.position == position;
}

OSStatus MakeItem(const SlotItemRecord& item, CFDictionaryRef dictionary) {
    OSStatus err = EmptySlotForNewItem(item.dock, item.position, item.layer);
    if (!err)
        err = SetSlotFromDictionary(item.dock, item.position, item.layer, dictionary, false, false,
                                    kCurrentSlotDataVersion);
    if (!err)
        SetDockDirty(item.dock, true);
    return err;
}

} // namespace

#define PX_ITEM_LIST_REFERS(Class, list)                                                           \
    Boolean Class::RefersToDock(DockHandle dock) const {                                           \
        return AnyRecord(list, [&](const SlotItemRecord& i) { return ItemNames(i, dock); });       \
    }                                                                                              \
    Boolean Class::RefersToLayer(DockHandle dock, SInt16 layer) const {                            \
        return AnyRecord(list,                                                                     \
                         [&](const SlotItemRecord& i) { return ItemNames(i, dock, layer); });      \
    }                                                                                              \
    Boolean Class::RefersToSlot(DockHandle dock, SlotPosition position, SInt16 layer) const {      \
        return AnyRecord(                                                                          \
            list, [&](const SlotItemRecord& i) { return ItemNames(i, dock, position, layer); });   \
    }

PX_ITEM_LIST_REFERS(TSlotAddRemoveAction, mItems)
PX_ITEM_LIST_REFERS(TSlotConvertAction, mOld)

void TSlotAddRemoveAction::ReAdd() {
    ReportError(DeselectSlotsInOtherDocks(nullptr), "SlotAction", __LINE__);
    for (const SlotItemRecord& item : mItems) {
        if (MakeItem(item, item.dictionary.get()) == noErr)
            SelectRemadeSlot(item.dock, item.position, item.layer);
    }
    PlayItemSound(FourCC("pSIA"));
}

void TSlotAddRemoveAction::Remove() {
    for (const SlotItemRecord& item : mItems) {
        if (RemoveSlot(item.dock, item.position, item.layer, true, false) == noErr) {
            SetDockDirty(item.dock, true);
            RedrawIfShown(item.dock, item.position, item.layer);
        }
    }
    PlayItemSound(FourCC("pSIR"));
}

void TSlotConvertAction::Rebuild(const SlotItemList& items) {
    for (const SlotItemRecord& item : items) {
        if (MakeItem(item, item.dictionary.get()) == noErr)
            RedrawIfShown(item.dock, item.position, item.layer);
    }
}

// ---- Labels and folder-menu sortings ----

namespace {

bool ChangeNames(const SlotValueChange& c, DockHandle dock, SInt16 layer) {
    return c.dock == dock && c.layer == layer;
}

} // namespace

Boolean TSlotValueChangeAction::RefersToDock(DockHandle dock) const {
    return AnyRecord(mChanges, [&](const SlotValueChange& c) { return c.dock == dock; });
}

Boolean TSlotValueChangeAction::RefersToLayer(DockHandle dock, SInt16 layer) const {
    return AnyRecord(mChanges,
                     [&](const SlotValueChange& c) { return ChangeNames(c, dock, layer); });
}

Boolean TSlotValueChangeAction::RefersToSlot(DockHandle dock, SlotPosition position,
                                             SInt16 layer) const {
    return AnyRecord(mChanges, [&](const SlotValueChange& c) {
        return ChangeNames(c, dock, layer) && c.position == position;
    });
}

void TSlotValueChangeAction::Apply(bool old) {
    for (const SlotValueChange& c : mChanges) {
        const OSType value = old ? c.oldValue : c.newValue;
        if (mIsLabel) {
            SlotRecord* slot = GetSlotRecord(c.dock, c.position, c.layer);
            if (!slot)
                continue;
            slot->label = UInt8(value);
            SetDockDirty(c.dock, true);
            RedrawIfShown(c.dock, c.position, c.layer);
        } else {
            THROW_IF(SetSlotEnumProperty(c.dock, c.position, c.layer, FourCC("pFMS"), value, true,
                                         false));
        }
    }
}
