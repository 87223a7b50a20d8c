// The undo history: one linear, multi-level list of every edit the user
// made (dock, layer and item properties, the grid, items added, removed,
// moved, copied and converted, layers, preferences and colour sets), kept in
// memory for the whole run. A poster makes its change first, then hands an
// action that remembers the old and the new value to PostUndoAction, which
// enters it done. Undo and Redo step through the list; the history is trimmed
// when a dock, layer, slot or text field its actions name goes away, and
// runs of changes of one slider-like value merge into one entry.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/ui/Views.h"

#include <cstddef>
#include <vector>

// The string list of the redo texts; the undo texts are the next list, with
// the same item numbers.
constexpr SInt16 kRedoTextsListID = 132;
constexpr SInt16 kUndoTextsListID = 133;
// The menu texts when nothing can be undone (list 151) or redone (list 150).
constexpr SInt16 kCantUndoListID = 151;
constexpr SInt16 kCantRedoListID = 150;

// The history keeps at most this many entries ...
constexpr size_t kUndoDepth = 32;
// ... and, beyond the newest entry, no more than this many bytes of kept
// values (icons, clippings, slot dictionaries).
constexpr size_t kUndoByteBound = size_t(32) << 20;

// What a merge check decided about the newest entry and the one before it.
enum class UndoMerge {
    kKeepBoth,    // different steps: both stay
    kMerged,      // the previous entry took the newest's new value
    kCancelledOut // the run came back to its start: both go
};

// One undoable change, made by its poster before it is posted (done).
// Undo and Redo throw the ExceptionCode of a failure; the action's done
// state then stays as it was.
class LAction {
public:
    LAction(SInt16 descriptionIndex, Boolean alreadyDone)
        : mDescriptionIndex(descriptionIndex), mIsDone(alreadyDone) {}
    virtual ~LAction() = default;
    LAction(const LAction&) = delete;
    LAction& operator=(const LAction&) = delete;

    virtual void Finalize() {}
    // When CanRedo, re-applies the new state; afterwards the action is done.
    virtual void Redo();
    // When CanUndo, puts the old state back; afterwards it is not done.
    virtual void Undo();
    virtual Boolean CanRedo() const { return !mIsDone; }
    virtual Boolean CanUndo() const { return mIsDone; }
    virtual Boolean IsPostable() const { return true; }
    Boolean IsDone() const { return mIsDone; }
    SInt16 GetDescriptionIndex() const { return mDescriptionIndex; }
    // The redo text (list 132) and the undo text (list 133) of the action.
    void GetDescription(Str255 redoText, Str255 undoText) const;

    // What the purges ask: does the action name this dock, layer, slot or
    // text control?
    virtual Boolean RefersToDock(DockHandle) const { return false; }
    virtual Boolean RefersToLayer(DockHandle, SInt16) const { return false; }
    virtual Boolean RefersToSlot(DockHandle, SlotPosition, SInt16) const { return false; }
    virtual Boolean RefersToEditText(const void*) const { return false; }
    // When this (the newest entry) and previous change the same slider-like
    // value one after the other: kMerged after previous took this action's
    // new value, kCancelledOut when previous's old value equals this one's
    // new value. Any other pair: kKeepBoth.
    virtual UndoMerge MergeInto(LAction&) { return UndoMerge::kKeepBoth; }
    // The bytes the action keeps beyond its own object (for the byte bound).
    virtual size_t KeptBytes() const { return 0; }

protected:
    virtual void RedoSelf() = 0;
    virtual void UndoSelf() = 0;

private:
    SInt16 mDescriptionIndex;
    Boolean mIsDone;
};

class TDockUndoer {
public:
    TDockUndoer() = default;
    ~TDockUndoer();
    TDockUndoer(const TDockUndoer&) = delete;
    TDockUndoer& operator=(const TDockUndoer&) = delete;

    // Enters a done action (a null action clears the history). A failure of
    // performing a not yet done action destroys it and is thrown.
    void PostAction(LAction* action);
    void ClearHistory();
    // Undo the entry at the position / redo the one after it; a failure is
    // thrown with the position unchanged.
    void Undo();
    void Redo();
    // The Edit menu's state: enabled and the entry's text, or disabled with
    // the undoer's own text.
    void FindUndoStatus(Boolean* enabled, Str255 text) const;
    void FindRedoStatus(Boolean* enabled, Str255 text) const;

    void PurgeDockActions(DockHandle dock);
    void PurgeLayerActions(DockHandle dock, SInt16 layer);
    void PurgeSlotActions(DockHandle dock, SlotPosition position, SInt16 layer);
    void PurgeEditTextActions(const void* control);

    Boolean IsBusy() const { return mBusy; }
    size_t GetCount() const { return mHistory.size(); }
    size_t GetPosition() const { return mPosition; }
    // The entry at a 1-based position, or null.
    LAction* GetAction(size_t position) const;
    // Raised whenever the Edit menu's state may have changed.
    Boolean mCommandStatusChanged = false;

private:
    struct PendingLayer {
        DockHandle dock;
        SInt16 layer;
    };
    struct PendingSlot {
        DockHandle dock;
        SlotPosition position;
        SInt16 layer;
    };
    template <typename Refers> void PurgeThrough(Refers refers);
    void DeleteActions(size_t first, size_t last);
    void MergeNewest();
    void TrimToBounds();
    void RunPendingPurges();
    void FinishStep();

    std::vector<LAction*> mHistory;
    size_t mPosition = 0;
    Boolean mBusy = false;
    std::vector<DockHandle> mPendingDocks;
    std::vector<PendingLayer> mPendingLayers;
    std::vector<PendingSlot> mPendingSlots;
    std::vector<const void*> mPendingTextControls;
};

// The application's undoer (made by the application object); null while
// none exists.
extern TDockUndoer* gDockUndoer;

// The one entry point of posters; takes the action. Without an undoer the
// action is destroyed without effect; while an undo or redo runs, actions
// posted by the operations it calls are destroyed too (the step being
// undone already covers them). A null action clears the history. A failure
// to perform a not yet done action is returned.
OSStatus PostUndoAction(LAction* action);

// Reports err with the action file's name and line and throws it; nothing
// for 0.
void ThrowIfActionFailed(OSStatus err, const char* file, SInt32 line);
