// Undo actions of items: one property of one item (TSlotAction), and the
// batch changes items moved, added or removed, converted, copied, labelled
// and given a folder-menu sorting. Each record names its slot by the dock's
// handle, the slot position and the layer as they were when the action was
// made; the undoer destroys the actions whose records name a dock, layer or
// slot that goes away.
#pragma once

#include "app/DockAction.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"

#include <vector>

// Undo texts of the item actions (items of lists 132 and 133).
enum : SInt16 {
    kUndoItemsCopied = 8,
    kUndoItemsRemoved = 10,
    kUndoNewURLItem = 14,
    kUndoItemsMoved = 15,
    kUndoCleanUp = 16,
    kUndoItemsAdded = 17,
    kUndoToURLItems = 19,
    kUndoLabel = 20,
    kUndoSort = 21,
    kUndoToClippings = 27
};

// Adds dock to the list of docks a step changed, once.
void NoteAffected(std::vector<DockHandle>* affected, DockHandle dock);
// Takes the record out of its slot, which is left empty and redrawn; what
// the record refers to goes with the copy. false outside the grid.
bool LiftSlotRecord(DockHandle dock, SlotPosition position, SInt16 layer, SlotRecord* record);
// Puts a lifted record into the slot in place of what it holds (an empty
// slot), tells the item's windows their new place and redraws it; on a layer
// not shown it loses its selection. false outside the grid.
bool PutSlotRecord(DockHandle dock, SlotPosition position, SInt16 layer, const SlotRecord& record);
// Moves the items of the list (backward: from each target back to its
// source), reading every source before writing any target; an item that
// lands on a layer not shown loses its selection. markArranging marks the
// layers concerned for arranging; each dock that changed is added to
// affected (when given) once.
void MoveListedSlots(const SlotMoveList& moves, bool backward, bool markArranging,
                     std::vector<DockHandle>* affected);

// An item made again by an undo or redo: selected and redrawn when its layer
// is shown, else left unselected without a redraw.
void SelectRemadeSlot(DockHandle dock, SlotPosition position, SInt16 layer);

// One item property, its old and new value in their property-list form
// (strings, numbers, data of icons and hot keys, flavour arrays), put back
// through the item setter of the property's kind.
class TSlotAction : public TValuePairAction {
public:
    TSlotAction(DockHandle dock, SInt16 layer, SlotPosition position, OSType code,
                CFTypeRef oldValue, CFTypeRef newValue, Boolean done);
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override {
        return dock == mDock && layer == mLayer;
    }
    Boolean RefersToSlot(DockHandle dock, SlotPosition position, SInt16 layer) const override {
        return RefersToLayer(dock, layer) && position == mPosition;
    }

protected:
    void Apply(CFTypeRef value) override;

private:
    OSStatus SetFileOf(CFTypeRef value);

    OSType mCode;
    DockHandle mDock;
    SlotPosition mPosition;
    SInt16 mLayer;
};

// Posts a TSlotAction made by an item setter; the values stay the caller's.
OSStatus PostSlotPropertyAction(DockHandle dock, SInt16 layer, SlotPosition position, OSType code,
                                CFTypeRef oldValue, CFTypeRef newValue);

// Items moved: sources are read before any target is written, so exchanges
// and chains come out right.
class TSlotMoveAction : public LAction {
public:
    TSlotMoveAction(SInt16 index, const SlotMoveList& moves, Boolean done)
        : LAction(index, done), mMoves(moves) {}
    Boolean RefersToDock(DockHandle dock) const override;
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override;
    Boolean RefersToSlot(DockHandle dock, SlotPosition position, SInt16 layer) const override;

protected:
    void RedoSelf() override { Move(false); }
    void UndoSelf() override { Move(true); }
    void Move(bool backward);

    SlotMoveList mMoves;
};

// Items copied: redo copies again, undo removes only the copies.
class TSlotCopyAction : public TSlotMoveAction {
public:
    TSlotCopyAction(const SlotMoveList& copies, Boolean done)
        : TSlotMoveAction(kUndoItemsCopied, copies, done) {}

protected:
    void RedoSelf() override;
    void UndoSelf() override;
};

// Items added (added set) or removed, each kept as its dictionary.
class TSlotAddRemoveAction : public LAction {
public:
    TSlotAddRemoveAction(SInt16 index, SlotItemList items, Boolean added, Boolean done)
        : LAction(index, done), mItems(std::move(items)), mAdded(added) {}
    Boolean RefersToDock(DockHandle dock) const override;
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override;
    Boolean RefersToSlot(DockHandle dock, SlotPosition position, SInt16 layer) const override;
    size_t KeptBytes() const override { return SlotItemBytes(mItems); }

protected:
    void RedoSelf() override { mAdded ? ReAdd() : Remove(); }
    void UndoSelf() override { mAdded ? Remove() : ReAdd(); }

private:
    void ReAdd();
    void Remove();

    SlotItemList mItems;
    Boolean mAdded;
};

// Items turned into other items (URL items and clippings): each rebuilt
// from its old or its new dictionary.
class TSlotConvertAction : public LAction {
public:
    // old and new hold the same slots in the same order.
    TSlotConvertAction(SInt16 index, SlotItemList oldItems, SlotItemList newItems, Boolean done)
        : LAction(index, done), mOld(std::move(oldItems)), mNew(std::move(newItems)) {}
    Boolean RefersToDock(DockHandle dock) const override;
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override;
    Boolean RefersToSlot(DockHandle dock, SlotPosition position, SInt16 layer) const override;
    size_t KeptBytes() const override { return SlotItemBytes(mOld) + SlotItemBytes(mNew); }

protected:
    void RedoSelf() override { Rebuild(mNew); }
    void UndoSelf() override { Rebuild(mOld); }

private:
    void Rebuild(const SlotItemList& items);

    SlotItemList mOld, mNew;
};

// One slot's old and new value of a small field (a label or a sorting).
struct SlotValueChange {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    OSType oldValue;
    OSType newValue;
};
typedef std::vector<SlotValueChange> SlotValueChangeList;

// The label field is written directly; the folder-menu sorting through its
// setter.
class TSlotValueChangeAction : public LAction {
public:
    TSlotValueChangeAction(SInt16 index, SlotValueChangeList changes, Boolean isLabel, Boolean done)
        : LAction(index, done), mChanges(std::move(changes)), mIsLabel(isLabel) {}
    Boolean RefersToDock(DockHandle dock) const override;
    Boolean RefersToLayer(DockHandle dock, SInt16 layer) const override;
    Boolean RefersToSlot(DockHandle dock, SlotPosition position, SInt16 layer) const override;

protected:
    void RedoSelf() override { Apply(false); }
    void UndoSelf() override { Apply(true); }

private:
    void Apply(bool old);

    SlotValueChangeList mChanges;
    Boolean mIsLabel;
};

class TSlotLabelChangeAction : public TSlotValueChangeAction {
public:
    TSlotLabelChangeAction(SlotValueChangeList changes, Boolean done)
        : TSlotValueChangeAction(kUndoLabel, std::move(changes), true, done) {}
};

class TSlotFolderMenuSortingChangeAction : public TSlotValueChangeAction {
public:
    TSlotFolderMenuSortingChangeAction(SlotValueChangeList changes, Boolean done)
        : TSlotValueChangeAction(kUndoItemProperty, std::move(changes), false, done) {}
};
