/*
 * Keeps the edits in a list with a position that splits it: entries up to the position can be
 * undone, those after it redone. A posted action is performed if it is not yet done, replaces the
 * redo entries, may merge with its predecessor, and then the list is trimmed. The list owns its
 * actions, so removing an entry deletes it. While an undo or redo runs, a busy flag makes new
 * actions be dropped and purges be queued; the end of the step clears the flag and runs the queue.
 */
#include "app/DockUndoer.h"

#include "foundation/PXErrors.h"
#include "platform/resources/StringLists.h"

#include <algorithm>
#include <utility>

TDockUndoer* gDockUndoer = nullptr;

// ---- Actions ----

void LAction::Redo() {
    // An action posted as already done skips RedoSelf here, so its change is not applied twice. If
    // RedoSelf throws, the line that sets the flag is not reached.
    if (CanRedo())
        RedoSelf();
    mIsDone = true;
}

void LAction::Undo() {
    if (CanUndo())
        UndoSelf();
    mIsDone = false;
}

void LAction::GetDescription(Str255 redoText, Str255 undoText) const {
    GetIndString(redoText, kRedoTextsListID, mDescriptionIndex);
    GetIndString(undoText, kUndoTextsListID, mDescriptionIndex);
}

void ThrowIfActionFailed(OSStatus err, const char* file, SInt32 line) {
    if (err == noErr)
        return;
    ReportError(err, file, line);
    throw ExceptionCode(err);
}

// ---- The history ----

TDockUndoer::~TDockUndoer() {
    DeleteActions(1, mHistory.size());
}

LAction* TDockUndoer::GetAction(size_t position) const {
    // Position 0 and size + 1 give null, which Undo and Redo rely on at the two ends of the list.
    return position >= 1 && position <= mHistory.size() ? mHistory[position - 1] : nullptr;
}

// Destroys the entries first..last (1-based, clipped to the list), newest
// first; the others keep their order.
void TDockUndoer::DeleteActions(size_t first, size_t last) {
    first = std::max<size_t>(first, 1);
    // Going downwards keeps the numbers of the entries still to be deleted valid after each erase.
    // A first beyond last, as when there is nothing to redo, deletes nothing.
    for (size_t n = std::min(last, mHistory.size()); n >= first && n >= 1; n--) {
        delete mHistory[n - 1];
        mHistory.erase(mHistory.begin() + std::ptrdiff_t(n - 1));
    }
}

void TDockUndoer::ClearHistory() {
    DeleteActions(1, mHistory.size());
    mPosition = 0;
    mCommandStatusChanged = true;
}

void TDockUndoer::PostAction(LAction* action) {
    if (!action) {
        ClearHistory();
        return;
    }
    if (!action->IsPostable()) {
        // An action that is not postable is performed but never entered. The failure is held back
        // so that the action is finalized and deleted before it is thrown.
        OSStatus failure = noErr;
        try {
            action->Redo();
        } catch (ExceptionCode code) {
            failure = code;
        }
        action->Finalize();
        delete action;
        if (failure)
            throw ExceptionCode(failure);
        return;
    }
    mCommandStatusChanged = true;
    try {
        // This runs before the redo entries are deleted, so a failure leaves the list and position
        // as they were.
        action->Redo();
    } catch (...) {
        action->Finalize();
        delete action;
        throw;
    }
    // With 5 entries and position 3, entries 5 and 4 go and the new action becomes entry 4.
    DeleteActions(mPosition + 1, mHistory.size());
    mHistory.push_back(action);
    mPosition++;
    MergeNewest();
    TrimToBounds();
}

// Runs of one slider-like value merge into one entry; a run that came back to
// its start leaves none.
void TDockUndoer::MergeNewest() {
    if (mPosition <= 1)
        return;
    LAction* newest = mHistory[mPosition - 1];
    LAction* previous = mHistory[mPosition - 2];
    switch (newest->MergeInto(*previous)) {
    case UndoMerge::kKeepBoth:
        break;
    case UndoMerge::kMerged:
        DeleteActions(mPosition, mPosition);
        mPosition--;
        break;
    case UndoMerge::kCancelledOut:
        // The pair is the last two entries: at position 5, entries 5 and 4 go and the position
        // becomes 3.
        DeleteActions(mPosition - 1, mPosition);
        mPosition -= 2;
        break;
    }
}

// At most kUndoDepth entries; beyond the newest, at most kUndoByteBound bytes
// of kept values. The oldest entries go first.
void TDockUndoer::TrimToBounds() {
    size_t bytes = 0;
    for (LAction* action : mHistory)
        bytes += action->KeptBytes();
    // The newest entry stays even when it alone exceeds the byte bound.
    while (mHistory.size() > 1 && (mHistory.size() > kUndoDepth || bytes > kUndoByteBound)) {
        // The size must be subtracted while the entry still exists.
        bytes -= mHistory.front()->KeptBytes();
        DeleteActions(1, 1);
        if (mPosition > 0)
            mPosition--;
    }
}

// The end of every undo and redo, also a failed one.
void TDockUndoer::FinishStep() {
    // The flag must fall first, because RunPendingPurges does nothing while it is set.
    mBusy = false;
    mCommandStatusChanged = true;
    RunPendingPurges();
}

void TDockUndoer::Undo() {
    // Queuing purges from here on keeps the running action from being deleted during its own call.
    mBusy = true;
    LAction* action = GetAction(mPosition);
    try {
        if (action && action->CanUndo()) {
            action->Undo();
            mPosition--;
        }
    } catch (...) {
        FinishStep();
        throw;
    }
    FinishStep();
}

void TDockUndoer::Redo() {
    mBusy = true;
    LAction* action = GetAction(mPosition + 1);
    try {
        if (action && action->CanRedo()) {
            action->Redo();
            mPosition++;
        }
    } catch (...) {
        FinishStep();
        throw;
    }
    FinishStep();
}

void TDockUndoer::FindUndoStatus(Boolean* enabled, Str255 text) const {
    const LAction* action = GetAction(mPosition);
    *enabled = action && action->CanUndo();
    // GetDescription fills both texts; the redo text lands here and is dropped.
    Str255 other;
    if (*enabled)
        action->GetDescription(other, text);
    else
        GetIndString(text, kCantUndoListID, 1);
}

void TDockUndoer::FindRedoStatus(Boolean* enabled, Str255 text) const {
    const LAction* action = GetAction(mPosition + 1);
    *enabled = action && action->CanRedo();
    Str255 other;
    if (*enabled)
        action->GetDescription(text, other);
    else
        GetIndString(text, kCantRedoListID, 1);
}

// ---- Purges ----

// Destroys the newest entry that refers to the target and every older one;
// the position falls by as many (not below 0), newer redo entries stay.
template <typename Refers> void TDockUndoer::PurgeThrough(Refers refers) {
    size_t newest = 0;
    for (size_t n = 1; n <= mHistory.size(); n++) {
        if (refers(*mHistory[n - 1]))
            newest = n;
    }
    if (!newest)
        return;
    DeleteActions(1, newest);
    // With position 4 and newest 3, the position becomes 1 and the former entry 4 is still the
    // next to undo. With newest 5 it becomes 0, and the former entry 6 is the next to redo.
    mPosition = newest <= mPosition ? mPosition - newest : 0;
    mCommandStatusChanged = true;
}

void TDockUndoer::PurgeDockActions(DockHandle dock) {
    if (mBusy) {
        mPendingDocks.push_back(dock);
        return;
    }
    PurgeThrough([&](const LAction& action) { return action.RefersToDock(dock); });
}

void TDockUndoer::PurgeLayerActions(DockHandle dock, SInt16 layer) {
    if (mBusy) {
        mPendingLayers.push_back({dock, layer});
        return;
    }
    PurgeThrough([&](const LAction& action) { return action.RefersToLayer(dock, layer); });
}

void TDockUndoer::PurgeSlotActions(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (mBusy) {
        mPendingSlots.push_back({dock, position, layer});
        return;
    }
    PurgeThrough([&](const LAction& action) { return action.RefersToSlot(dock, position, layer); });
}

void TDockUndoer::PurgeEditTextActions(const void* control) {
    if (mBusy) {
        mPendingTextControls.push_back(control);
        return;
    }
    PurgeThrough([&](const LAction& action) { return action.RefersToEditText(control); });
}

void TDockUndoer::RunPendingPurges() {
    if (mBusy)
        return;
    // The exchange empties the member list before the loop, which then walks its own copy.
    for (DockHandle dock : std::exchange(mPendingDocks, {}))
        PurgeDockActions(dock);
    for (const PendingLayer& target : std::exchange(mPendingLayers, {}))
        PurgeLayerActions(target.dock, target.layer);
    for (const PendingSlot& target : std::exchange(mPendingSlots, {}))
        PurgeSlotActions(target.dock, target.position, target.layer);
    for (const void* control : std::exchange(mPendingTextControls, {}))
        PurgeEditTextActions(control);
}

OSStatus PostUndoAction(LAction* action) {
    // While busy, a null action does not clear the history either.
    if (!gDockUndoer || gDockUndoer->IsBusy()) {
        delete action;
        return noErr;
    }
    try {
        gDockUndoer->PostAction(action);
    } catch (ExceptionCode code) {
        // PostAction has already destroyed the action, so the caller must not use it after a
        // failure.
        return OSStatus(code);
    }
    return noErr;
}
