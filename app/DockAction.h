// Undo actions of a whole dock: one property (TDockAction), and the grid
// changes rotate, new dock, resize, items inserted by a drag, and a row or
// column inserted. Each names
// its dock by its handle as it was when made; the undoer destroys the action
// when that dock goes away.
#pragma once

#include "app/DockUndoer.h"
#include "app/PXHotKeys.h"
#include "model/PXSlotGrid.h"
#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <vector>

// What a slot was, for putting it back: its place and its dictionary.
struct SlotItemRecord {
    DockHandle dock;
    SlotPosition position;
    SInt16 layer;
    CFRef<CFDictionaryRef> dictionary;
};
typedef std::vector<SlotItemRecord> SlotItemList;

// The global top-left of the dock's window, its frame included; (0, 0)
// without a window.
Point DockWindowTopLeft(DockHandle dock);
// Puts the dock's window at once at topLeft, sized for the grid it has now,
// and keeps its new bounds in the dock; nothing without a window.
OSStatus PutDockWindowAt(DockHandle dock, Point topLeft);

// Every slot of the dock, empty ones included, as dictionaries.
SlotItemList CopyDockSlotSnapshot(DockHandle dock);
// Makes every slot of the dock what the snapshot says (the dock's grid must
// be the snapshot's); the first failure is returned after all were tried.
OSStatus RestoreDockSlotSnapshot(DockHandle dock, const SlotItemList& snapshot);
// Roughly the bytes a property-list value keeps (for the undo byte bound).
size_t CFValueBytes(CFTypeRef value);
size_t SlotItemBytes(const SlotItemList& items);

// An action that keeps one old and one new value in property-list form
// (numbers, Booleans, strings, data, arrays), retained.
class TValuePairAction : public LAction {
public:
    TValuePairAction(SInt16 index, CFTypeRef oldValue, CFTypeRef newValue, Boolean done);
    size_t KeptBytes() const override {
        return CFValueBytes(mValue[0].get()) + CFValueBytes(mValue[1].get());
    }

protected:
    // The value as a number (a Boolean gives 0 or 1; anything else 0).
    static SInt32 NumberOf(CFTypeRef value);
    // Icon data as a new handle the caller disposes (null for no data).
    static Handle NewHandleOf(CFTypeRef value);
    void RedoSelf() override { Apply(mValue[1].get()); }
    void UndoSelf() override { Apply(mValue[0].get()); }
    virtual void Apply(CFTypeRef value) = 0;

private:
    CFRef<CFTypeRef> mValue[2];
};

// Undo texts of the dock actions (items of lists 132 and 133).
enum : SInt16 {
    kUndoDockProperty = 1,
    kUndoItemProperty = 3,
    kUndoPreference = 4,
    kUndoRotate = 11,
    kUndoNewDock = 12,
    kUndoResize = 18,
    kUndoAddRow = 25,
    kUndoAddColumn = 26
};

class TDockAction : public LAction {
public:
    enum Kind { kBoolean, kLong, kEnum, kPoint, kArray, kString, kIcon, kHotKey, kDouble };
    TDockAction(SInt16 index, DockHandle dock, OSType code, Boolean oldValue, Boolean newValue,
                Boolean done);
    TDockAction(SInt16 index, DockHandle dock, OSType code, SInt32 oldValue, SInt32 newValue,
                Boolean done);
    // The enumerated kind (OSType values).
    TDockAction(SInt16 index, DockHandle dock, OSType code, OSType oldValue, OSType newValue,
                Boolean isEnum, Boolean done);
    TDockAction(SInt16 index, DockHandle dock, OSType code, Point oldValue, Point newValue,
                Boolean done);
    // Strings ('pnam', 'pTID', 'pFNT', 'pTFN') or the visibility list
    // ('pVPL', arrays); retained.
    TDockAction(SInt16 index, DockHandle dock, OSType code, CFTypeRef oldValue, CFTypeRef newValue,
                Boolean done);
    // Icon-family data; copies are kept.
    TDockAction(SInt16 index, DockHandle dock, OSType code, Handle oldValue, Handle newValue,
                Boolean done);
    TDockAction(SInt16 index, DockHandle dock, OSType code, const HotKeyChord& oldValue,
                const HotKeyChord& newValue, Boolean done);
    TDockAction(SInt16 index, DockHandle dock, OSType code, double oldValue, double newValue,
                Boolean done);
    ~TDockAction() override;

    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }
    UndoMerge MergeInto(LAction& previous) override;
    size_t KeptBytes() const override;
    Kind GetKind() const { return mKind; }
    OSType GetCode() const { return mCode; }

protected:
    void RedoSelf() override { Apply(false); }
    void UndoSelf() override { Apply(true); }

private:
    TDockAction(SInt16 index, DockHandle dock, OSType code, Kind kind, Boolean done);
    void Apply(bool old);

    OSType mCode;
    DockHandle mDock;
    Kind mKind;
    // The values of the kind, [0] old and [1] new.
    SInt32 mLong[2] = {0, 0};
    Point mPoint[2] = {};
    double mDouble[2] = {0, 0};
    HotKeyChord mHotKey[2] = {};
    CFRef<CFTypeRef> mValue[2];
    Handle mHandle[2] = {nullptr, nullptr};
};

// A rotation is its own inverse.
class TDockRotateAction : public LAction {
public:
    TDockRotateAction(DockHandle dock, Boolean done) : LAction(kUndoRotate, done), mDock(dock) {}
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }

protected:
    void RedoSelf() override;
    void UndoSelf() override { RedoSelf(); }

private:
    DockHandle mDock;
};

// A new or imported dock: undo disposes it, redo makes it again (from its
// file while that still exists).
class TNewDockAction : public LAction {
public:
    TNewDockAction(DockHandle dock, const FSRef* file, Boolean done);
    Boolean CanUndo() const override { return IsDone() && mDock; }
    Boolean CanRedo() const override;
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }
    DockHandle GetDock() const { return mDock; }

protected:
    void RedoSelf() override;
    void UndoSelf() override;

private:
    DockHandle mDock;
    Boolean mHasFile;
    FSRef mFile{};
};

// A grid resize. Made before the change (it keeps every slot of the old
// grid and where the window stood), then Done() after it (every slot of the
// new grid, the window's new place); undo and redo rebuild the dock from the
// kept slots, so no item is lost either way, and put the window back at its
// place for that grid.
class TDockResizeAction : public LAction {
public:
    TDockResizeAction(DockHandle dock, SInt16 newColumns, SInt16 newRows, Boolean atTopLeft);
    // Takes the new state and returns the action, ready to post.
    TDockResizeAction* Done();
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }
    size_t KeptBytes() const override { return SlotItemBytes(mOld) + SlotItemBytes(mNew); }

protected:
    void RedoSelf() override { Rebuild(mNewColumns, mNewRows, mNew, mWindowAt[1]); }
    void UndoSelf() override { Rebuild(mOldColumns, mOldRows, mOld, mWindowAt[0]); }

private:
    void Rebuild(SInt16 columns, SInt16 rows, const SlotItemList& slots, Point windowAt);

    DockHandle mDock;
    SInt16 mOldColumns, mOldRows, mNewColumns, mNewRows;
    Boolean mAtTopLeft;
    SlotItemList mOld, mNew;
    Point mWindowAt[2]; // old, new
};

// A row or column inserted at a 0-based place.
class TDockAddLineAction : public LAction {
public:
    TDockAddLineAction(DockHandle dock, SInt16 line, Boolean isRow, Boolean done)
        : LAction(isRow ? kUndoAddRow : kUndoAddColumn, done), mDock(dock), mLine(line),
          mIsRow(isRow) {}
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }

protected:
    void RedoSelf() override;
    void UndoSelf() override;

private:
    DockHandle mDock;
    SInt16 mLine;
    Boolean mIsRow;
};

// Items inserted by a drag: the grid it grew, the items it shifted to make
// room and the items it added. Undo removes the added items, puts the
// shifted ones back and shrinks the grid again; redo does it all again,
// selecting the added items on the shown layer.
class TDockInsertionAction : public LAction {
public:
    // A grid size with the window's global top-left for it.
    struct Grid {
        SInt16 columns;
        SInt16 rows;
        Point windowPosition;
    };
    // index: 17 when items were added, else 15 when items were moved, else 18.
    TDockInsertionAction(SInt16 index, DockHandle dock, Grid oldGrid, Grid newGrid,
                         Boolean atTopLeft, SlotItemList inserted, SlotMoveList moves, Boolean done)
        : LAction(index, done), mDock(dock), mGrid{oldGrid, newGrid}, mAtTopLeft(atTopLeft),
          mInserted(std::move(inserted)), mMoves(std::move(moves)) {}
    Boolean RefersToDock(DockHandle dock) const override { return dock == mDock; }
    size_t KeptBytes() const override {
        return SlotItemBytes(mInserted) + mMoves.size() * sizeof(SlotMove);
    }

protected:
    void RedoSelf() override;
    void UndoSelf() override;

private:
    bool GridChanged() const {
        return mGrid[0].columns != mGrid[1].columns || mGrid[0].rows != mGrid[1].rows;
    }
    OSStatus SizeGrid(const Grid& grid);
    void Finish(const std::vector<DockHandle>& affected);

    DockHandle mDock;
    Grid mGrid[2]; // old, new
    Boolean mAtTopLeft;
    SlotItemList mInserted;
    SlotMoveList mMoves;
};
