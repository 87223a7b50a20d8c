/*
 * Carries out undo and redo for whole docks by putting kept states back through the model's
 * setters. A property action holds its old value at [0] and its new one at [1], and its kind picks
 * the setter; grid actions hold slot dictionaries, sizes and window places instead. Resizes and
 * drag insertions suspend screen updates, change slots and grid, place the window and resume
 * updates, and raise an error only after that. The slot snapshot functions here serve the resize
 * action, and the byte counts tell the undoer how much an action keeps.
 */
#include "app/DockAction.h"

#include "app/DockApp.h"
#include "app/PXSounds.h"
#include "app/SlotAction.h"
#include "model/PXLayers.h"
#include "settings/PXPrefs.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXDockShowing.h"
#include "foundation/PXErrors.h"
#include "foundation/PXHandles.h"
#include "foundation/PXScreens.h"
#include "model/PXDockFiles.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotGrid.h"
#include "platform/memory/Memory.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXStowlineImport.h"

#include <algorithm>
#include <cstring>

#define THROW_IF(err) ThrowIfActionFailed((err), "DockAction", __LINE__)

// ---- The window's place ----

Point DockWindowTopLeft(DockHandle dock) {
    Rect bounds{0, 0, 0, 0};
    WindowRef window = dock && *dock ? GetDockWindowRef((*dock)->window) : nullptr;
    if (window)
        GetWindowBounds(window, kWindowStructureRgn, &bounds);
    // Point stores the vertical coordinate first, so a window with left 300 and top 40 gives {40,
    // 300}.
    return Point{bounds.top, bounds.left};
}

OSStatus PutDockWindowAt(DockHandle dock, Point topLeft) {
    // The dock is read without a test, so the caller must pass a live one.
    if (!(*dock)->window)
        return noErr;
    OSStatus err = MoveDockWindowOnScreen(dock, topLeft, true, false);
    if (!err)
        err = DrawDockWindow(dock);
    // The bounds are saved only when both the move and the drawing worked; otherwise the first
    // error is returned and the dock keeps the bounds it had.
    return err ? err : SaveDockWindowBounds(dock, true);
}

// ---- Slot snapshots ----

SlotItemList CopyDockSlotSnapshot(DockHandle dock) {
    SlotItemList items;
    if (!dock || !*dock)
        return items;
    for (SInt16 index = 0; index < (*dock)->slotCount; index++) {
        // The record names the slot by position and layer, not by index, because
        // RestoreDockSlotSnapshot looks the index up again in the grid of that moment.
        SlotItemRecord item{dock, 0, 0, {}};
        GetSlotPosition(dock, index, &item.position, &item.layer);
        item.dictionary.reset(CopySlotDictionary(dock, item.position, item.layer, false, false));
        items.push_back(std::move(item));
    }
    return items;
}

OSStatus RestoreDockSlotSnapshot(DockHandle dock, const SlotItemList& snapshot) {
    OSStatus first = noErr;
    for (const SlotItemRecord& item : snapshot) {
        SInt16 index = 0;
        // A position that has no index in the present grid is passed over without an error, so the
        // grid must have the snapshot's size before this runs.
        if (!GetSlotIndex(dock, item.position, item.layer, &index))
            continue;
        // The slot is emptied before it is filled, so a record without a dictionary leaves an
        // empty slot behind. An occupied slot goes through RemoveSlot, an empty one only through
        // ClearSlot.
        OSStatus err = IsSlotEmpty(dock, item.position, item.layer)
                           ? ClearSlot(dock, index, false)
                           : RemoveSlot(dock, item.position, item.layer, true, false);
        if (!err && item.dictionary)
            err = SetSlotFromDictionary(dock, item.position, item.layer, item.dictionary.get(),
                                        false, false, kCurrentSlotDataVersion);
        if (!first)
            first = err;
    }
    return first;
}

namespace {

// Runs once for each dictionary entry, with context pointing at the running total in CFValueBytes.
// It calls that function again for key and value, so nested containers are counted too.
void AddDictionaryEntryBytes(const void* key, const void* value, void* context) {
    *static_cast<size_t*>(context) += CFValueBytes(key) + CFValueBytes(value);
}

} // namespace

size_t CFValueBytes(CFTypeRef value) {
    if (!value)
        return 0;
    const CFTypeID type = CFGetTypeID(value);
    // Each value counts a flat 16 bytes plus its contents, with two bytes for each UTF-16 unit of
    // a string. A dictionary with the one key "ab" and a number gives 16 + 20 + 16 = 52.
    size_t bytes = 16;
    if (type == CFDataGetTypeID())
        bytes += size_t(CFDataGetLength(static_cast<CFDataRef>(value)));
    else if (type == CFStringGetTypeID())
        bytes += 2 * size_t(CFStringGetLength(static_cast<CFStringRef>(value)));
    else if (type == CFArrayGetTypeID()) {
        CFArrayRef array = static_cast<CFArrayRef>(value);
        for (CFIndex i = 0; i < CFArrayGetCount(array); i++)
            bytes += CFValueBytes(CFArrayGetValueAtIndex(array, i));
    } else if (type == CFDictionaryGetTypeID())
        CFDictionaryApplyFunction(static_cast<CFDictionaryRef>(value), AddDictionaryEntryBytes,
                                  &bytes);
    return bytes;
}

size_t SlotItemBytes(const SlotItemList& items) {
    size_t bytes = 0;
    // An item without a dictionary still counts its record, since CFValueBytes gives 0 for null.
    for (const SlotItemRecord& item : items)
        bytes += sizeof item + CFValueBytes(item.dictionary.get());
    return bytes;
}

// ---- Value pairs ----

TValuePairAction::TValuePairAction(SInt16 index, CFTypeRef oldValue, CFTypeRef newValue,
                                   Boolean done)
    : LAction(index, done) {
    // UndoSelf hands [0] to Apply and RedoSelf hands it [1], so the order of these two must not
    // change.
    mValue[0] = CFRef<CFTypeRef>::Retain(oldValue);
    mValue[1] = CFRef<CFTypeRef>::Retain(newValue);
}

SInt32 TValuePairAction::NumberOf(CFTypeRef value) {
    SInt32 number = 0;
    // The type is checked before each cast because the CF getters accept only their own type.
    if (value && CFGetTypeID(value) == CFNumberGetTypeID())
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
    else if (value && CFGetTypeID(value) == CFBooleanGetTypeID())
        number = CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    return number;
}

Handle TValuePairAction::NewHandleOf(CFTypeRef value) {
    Handle family = nullptr;
    // PtrToHand copies the bytes into a new handle, so the result does not depend on how long the
    // CFData lives.
    if (value && CFGetTypeID(value) == CFDataGetTypeID())
        PtrToHand(CFDataGetBytePtr(static_cast<CFDataRef>(value)), &family,
                  CFDataGetLength(static_cast<CFDataRef>(value)));
    return family;
}

// ---- One property ----

TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, Kind kind, Boolean done)
    : LAction(index, done), mCode(code), mDock(dock), mKind(kind) {}

TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, Boolean oldValue,
                         Boolean newValue, Boolean done)
    : TDockAction(index, dock, code, kBoolean, done) {
    mLong[0] = oldValue;
    mLong[1] = newValue;
}

TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, SInt32 oldValue,
                         SInt32 newValue, Boolean done)
    : TDockAction(index, dock, code, kLong, done) {
    mLong[0] = oldValue;
    mLong[1] = newValue;
}

// The unnamed Boolean only selects this overload, and its value is not read. The codes are kept as
// SInt32 and cast back to OSType in Apply, which preserves their bits.
TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, OSType oldValue,
                         OSType newValue, Boolean, Boolean done)
    : TDockAction(index, dock, code, kEnum, done) {
    mLong[0] = SInt32(oldValue);
    mLong[1] = SInt32(newValue);
}

TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, Point oldValue, Point newValue,
                         Boolean done)
    : TDockAction(index, dock, code, kPoint, done) {
    mPoint[0] = oldValue;
    mPoint[1] = newValue;
}

// The code alone decides between array and string, and Apply casts by that kind. A CFArray passed
// under a code other than 'pVPL' would be cast to a CFStringRef.
TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, CFTypeRef oldValue,
                         CFTypeRef newValue, Boolean done)
    : TDockAction(index, dock, code, code == FourCC("pVPL") ? kArray : kString, done) {
    mValue[0] = CFRef<CFTypeRef>::Retain(oldValue);
    mValue[1] = CFRef<CFTypeRef>::Retain(newValue);
}

TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, Handle oldValue,
                         Handle newValue, Boolean done)
    : TDockAction(index, dock, code, kIcon, done) {
    mHandle[0] = oldValue;
    mHandle[1] = newValue;
    // The entries first hold the caller's handles, and HandToHand replaces each with a copy. When
    // a copy fails the entry must become null, or the destructor would dispose a handle that
    // belongs to the caller.
    for (Handle& copy : mHandle) {
        if (copy && HandToHand(&copy) != noErr)
            copy = nullptr;
    }
}

TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, const HotKeyChord& oldValue,
                         const HotKeyChord& newValue, Boolean done)
    : TDockAction(index, dock, code, kHotKey, done) {
    mHotKey[0] = oldValue;
    mHotKey[1] = newValue;
}

TDockAction::TDockAction(SInt16 index, DockHandle dock, OSType code, double oldValue,
                         double newValue, Boolean done)
    : TDockAction(index, dock, code, kDouble, done) {
    mDouble[0] = oldValue;
    mDouble[1] = newValue;
}

TDockAction::~TDockAction() {
    for (Handle copy : mHandle) {
        if (copy)
            DisposeHandle(copy);
    }
}

// Counts just the values stored outside the object; kinds such as kLong or kPoint give 0 here.
size_t TDockAction::KeptBytes() const {
    size_t bytes = CFValueBytes(mValue[0].get()) + CFValueBytes(mValue[1].get());
    for (Handle copy : mHandle)
        bytes += copy ? size_t(GetHandleSize(copy)) : 0;
    return bytes;
}

void TDockAction::Apply(bool old) {
    if (!mDock)
        return;
    const int at = old ? 0 : 1;
    OSStatus err = noErr;
    // The constructor filled only the array that belongs to the kind, so a new kind needs its own
    // constructor and its own case here.
    switch (mKind) {
    case kBoolean:
        err = SetDockBooleanProperty(mDock, mCode, Boolean(mLong[at]), true);
        break;
    case kLong:
        err = SetDockLongProperty(mDock, mCode, mLong[at], true);
        break;
    case kEnum:
        err = SetDockEnumProperty(mDock, mCode, OSType(mLong[at]), true);
        break;
    case kPoint:
        err = SetDockPointProperty(mDock, mCode, mPoint[at], true);
        break;
    case kArray:
        err = SetDockArrayProperty(mDock, mCode, static_cast<CFArrayRef>(mValue[at].get()), true);
        break;
    case kString:
        err = SetDockStringProperty(mDock, mCode, static_cast<CFStringRef>(mValue[at].get()), true);
        break;
    case kIcon:
        err = SetDockIconProperty(mDock, mCode, mHandle[at], true);
        break;
    case kHotKey:
        err = SetDockHotKeyProperty(mDock, mCode, &mHotKey[at], true, false);
        break;
    case kDouble:
        err = SetDockDoubleProperty(mDock, mCode, mDouble[at], true);
        break;
    }
    THROW_IF(err);
}

namespace {

// Merging is limited to the codes in these two lists and to the dock's name. A kLong property
// whose code is missing here keeps a separate entry for each change.
constexpr OSType kMergedLongCodes[] = {FourCC("pISZ"), FourCC("pTXS"), FourCC("pIBR"),
                                       FourCC("pWTR"), FourCC("pMWT"), FourCC("pTRN"),
                                       FourCC("pDRS"), FourCC("pTrS")};
constexpr OSType kMergedDoubleCodes[] = {FourCC("pTPS"), FourCC("pAFS"), FourCC("pTFS")};

template <size_t N> bool Among(OSType code, const OSType (&codes)[N]) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

} // namespace

// Slider-like values of one dock (sizes, translucencies, speeds, scalings)
// and the dock's name merge into one entry.
UndoMerge TDockAction::MergeInto(LAction& previousAction) {
    // The previous entry may be of another action class, and then the cast gives null and both
    // stay.
    auto* previous = dynamic_cast<TDockAction*>(&previousAction);
    if (!previous || previous->mDock != mDock || previous->mCode != mCode ||
        previous->mKind != mKind)
        return UndoMerge::kKeepBoth;
    bool equal = false;
    if (mKind == kLong && Among(mCode, kMergedLongCodes)) {
        // The earlier entry keeps its old value and takes this one's new value. 32 to 48 followed
        // by 48 to 64 becomes 32 to 64; a further change from 64 to 32 ends where the entry began
        // and cancels it out.
        equal = mLong[1] == previous->mLong[0];
        previous->mLong[1] = mLong[1];
    } else if (mKind == kDouble && Among(mCode, kMergedDoubleCodes)) {
        // The comparison is exact, so a value that comes back only nearly to its start is merged
        // and not cancelled.
        equal = mDouble[1] == previous->mDouble[0];
        previous->mDouble[1] = mDouble[1];
    } else if (mKind == kString && mCode == FourCC("pnam") && mValue[1] && previous->mValue[0]) {
        // Both strings were tested for null above, as CFStringCompare needs two real strings. With
        // options 0 a change of case alone counts as a different name.
        equal = CFStringCompare(static_cast<CFStringRef>(mValue[1].get()),
                                static_cast<CFStringRef>(previous->mValue[0].get()),
                                0) == kCFCompareEqualTo;
        previous->mValue[1] = mValue[1];
    } else {
        // The previous action has not been touched on this path, so both entries stay whole.
        return UndoMerge::kKeepBoth;
    }
    return equal ? UndoMerge::kCancelledOut : UndoMerge::kMerged;
}

// ---- Structure ----

void TDockRotateAction::RedoSelf() {
    if (mDock)
        THROW_IF(RotateDock(mDock));
}

TNewDockAction::TNewDockAction(DockHandle dock, const FSRef* file, Boolean done)
    : LAction(kUndoNewDock, done), mDock(dock), mHasFile(file != nullptr) {
    if (file)
        mFile = *file;
}

Boolean TNewDockAction::CanRedo() const {
    return !IsDone() && !mDock && (!mHasFile || FSIsFSRefValid(&mFile));
}

void TNewDockAction::UndoSelf() {
    DockHandle dock = mDock;
    // mDock is cleared before the disposal so that RefersToDock no longer matches. Otherwise the
    // undoer, which destroys the actions of a dock that goes away, could delete this one while it
    // runs. CanRedo also needs the null.
    mDock = nullptr;
    THROW_IF(DisposeDock(dock));
}

// A dock made from a file is made again the way it first was: a drawer of
// the earlier product through its own import, any other through the dock
// file import.
void TNewDockAction::RedoSelf() {
    DockHandle dock = nullptr;
    if (!mHasFile)
        THROW_IF(MakeNewDock(&dock));
    else if (IsStowlineDrawerFile(&mFile, nullptr))
        THROW_IF(ImportStowlineDrawer(&mFile, &dock, true, nullptr, false));
    else
        THROW_IF(ImportDockFile(&mFile, &dock));
    // A failure above throws before this line, so mDock stays null and does not stand in the way
    // of another redo.
    mDock = dock;
}

TDockResizeAction::TDockResizeAction(DockHandle dock, SInt16 newColumns, SInt16 newRows,
                                     Boolean atTopLeft)
    : LAction(kUndoResize, true), mDock(dock), mOldColumns((*dock)->columns),
      mOldRows((*dock)->rows), mNewColumns(newColumns), mNewRows(newRows), mAtTopLeft(atTopLeft),
      mOld(CopyDockSlotSnapshot(dock)), mWindowAt{DockWindowTopLeft(dock), {}} {}

TDockResizeAction* TDockResizeAction::Done() {
    // The size is read back from the dock, replacing the constructor's figures, so that it fits
    // the slots copied into mNew.
    mNewColumns = (*mDock)->columns;
    mNewRows = (*mDock)->rows;
    mNew = CopyDockSlotSnapshot(mDock);
    mWindowAt[1] = DockWindowTopLeft(mDock);
    return this;
}

// Every slot is emptied first (what it owns released, the history kept), the
// grid takes its size, and each slot is made again from the kept snapshot.
void TDockResizeAction::Rebuild(SInt16 columns, SInt16 rows, const SlotItemList& slots,
                                Point windowAt) {
    if (!mDock)
        return;
    SuspendScreenUpdates();
    OSStatus err = noErr;
    for (SInt16 index = 0; index < (*mDock)->slotCount && !err; index++) {
        SlotPosition position = 0;
        SInt16 layer = 0;
        GetSlotPosition(mDock, index, &position, &layer);
        err = IsSlotEmpty(mDock, position, layer) ? ClearSlot(mDock, index, false)
                                                  : RemoveSlot(mDock, position, layer, true, false);
    }
    // The size must be set before the slots are restored. When a dock goes back from 2 columns to
    // 4, the snapshot's slots in the last two have no index until then and would be skipped.
    if (!err)
        err = SetDockGridSize(mDock, columns, rows, (*mDock)->layerCount, false, mAtTopLeft, true,
                              true, false);
    if (!err)
        err = RestoreDockSlotSnapshot(mDock, slots);
    // The window comes last because PutDockWindowAt sizes it for the grid and draws it, which
    // needs the restored slots in place.
    if (!err)
        err = PutDockWindowAt(mDock, windowAt);
    ResumeScreenUpdates();
    // Raised only after updates have resumed, since throwing earlier would leave the screen
    // suspended.
    THROW_IF(err);
}

void TDockAddLineAction::RedoSelf() {
    if (mDock)
        THROW_IF(mIsRow ? InsertDockRow(mDock, mLine) : InsertDockColumn(mDock, mLine));
}

void TDockAddLineAction::UndoSelf() {
    // Deletes at the same mLine the insertion used, so the line must still be at that place when
    // undo runs.
    if (mDock)
        THROW_IF(mIsRow ? DeleteDockRow(mDock, mLine) : DeleteDockColumn(mDock, mLine));
}

// ---- Insertions by drag ----

// The grid takes the size and the window the place it had with that size.
OSStatus TDockInsertionAction::SizeGrid(const Grid& grid) {
    // The present layer count is passed back in, so only columns and rows change.
    OSStatus err = SetDockGridSize(mDock, grid.columns, grid.rows, (*mDock)->layerCount, false,
                                   mAtTopLeft, true, true, false);
    return err ? err : PutDockWindowAt(mDock, grid.windowPosition);
}

// The old hover state is cleared before any dock is redrawn and found again from the mouse
// afterwards, because the item under the pointer may have moved or gone.
void TDockInsertionAction::Finish(const std::vector<DockHandle>& affected) {
    ClearHoverState();
    for (DockHandle dock : affected) {
        DrawDockWindow(dock);
        SetDockDirty(dock, true);
        NotifyDockFocusChanged(dock);
        UpdateHoverAtMouse(dock);
    }
    if (!affected.empty()) {
        // A failure to record the selection is reported and goes no further; the undo or redo
        // still counts as done.
        ReportError(RecordSelection(), "DockAction", __LINE__);
        AdjustCursorNow();
        ResetHoverTracking();
    }
}

void TDockInsertionAction::RedoSelf() {
    if (!mDock)
        return;
    std::vector<DockHandle> affected;
    SuspendScreenUpdates();
    // The grid grows first, because shifted and added items may belong in the new row or column.
    // If that fails, nothing is moved or inserted and Finish does not run.
    OSStatus err = GridChanged() ? SizeGrid(mGrid[1]) : noErr;
    if (GridChanged())
        affected.push_back(mDock);
    if (!err) {
        // The shifted items move before the insertions, to free the places the added items take.
        MoveListedSlots(mMoves, false, false, &affected);
        for (const SlotItemRecord& item : mInserted) {
            // An item that fails is skipped without touching err, so the others are still inserted
            // and the action does not fail because of it.
            if (EmptySlotForNewItem(item.dock, item.position, item.layer) != noErr ||
                SetSlotFromDictionary(item.dock, item.position, item.layer, item.dictionary.get(),
                                      false, false, kCurrentSlotDataVersion) != noErr)
                continue;
            SelectRemadeSlot(item.dock, item.position, item.layer);
            NoteAffected(&affected, item.dock);
        }
        // One sound stands for the whole drag, however many items it added.
        if (!mInserted.empty() && gPrefs.UseSounds == kUseCustomSounds)
            PlaySoundForEvent(FourCC("pSIA"));
        Finish(affected);
    }
    ResumeScreenUpdates();
    THROW_IF(err);
}

void TDockInsertionAction::UndoSelf() {
    if (!mDock)
        return;
    std::vector<DockHandle> affected;
    SuspendScreenUpdates();
    // Undo runs in the reverse order of redo. The added items go first, so that their places are
    // free when the shifted ones move back.
    for (const SlotItemRecord& item : mInserted) {
        if (RemoveSlot(item.dock, item.position, item.layer, true, false) != noErr)
            continue;
        SetLayerNeedsArranging(item.dock, item.layer, true);
        NoteAffected(&affected, item.dock);
    }
    if (!mInserted.empty() && gPrefs.UseSounds == kUseCustomSounds)
        PlaySoundForEvent(FourCC("pSIR"));
    MoveListedSlots(mMoves, true, true, &affected);
    OSStatus err = noErr;
    // The grid shrinks last, once the items have left the row or column that disappears.
    if (GridChanged()) {
        err = SizeGrid(mGrid[0]);
        NoteAffected(&affected, mDock);
    }
    // Runs even when the sizing failed, because slots have already changed by then and their docks
    // must be redrawn and marked dirty.
    Finish(affected);
    ResumeScreenUpdates();
    THROW_IF(err);
}
