// Undo and redo of one change to 400 items of a 20 x 20 dock: a sort of the
// layer, a paste of 400 items (each kept as its slot dictionary), and a drop
// of 200 items that grew the grid by ten rows and shifted the other 200
// down. Each undo and each redo is to take at most 20 ms.
#include "app/DockAction.h"
#include "app/DockUndoer.h"
#include "app/SlotAction.h"
#include "model/PXDocks.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotSorting.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr SInt16 kColumns = 20, kRows = 20;
constexpr size_t kIconBytes = 1024;

IconRef MakeIcon(int seed) {
    return PXBenchMakeNoiseIcon(seed, kIconBytes);
}

DockHandle MakeFullDock() {
    DockHandle dock = PXBenchNewDock(kColumns, kRows);
    for (SInt16 index = 0; index < kColumns * kRows; index++) {
        SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        // Names in a scrambled order, so that the sort moves nearly every item.
        const std::string name = "item " + std::to_string((index * 7919) % 400);
        slot->creator = FourCC("ABCD");
        slot->fileType = FourCC("APPL");
        slot->name = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
        slot->kind = CFStringCreateWithCString(nullptr, "kind", kCFStringEncodingUTF8);
        slot->icon = MakeIcon(index);
    }
    return dock;
}

struct Shared {
    TDockUndoer undoer;
    Shared() {
        PXBenchSetUp();
        gDockUndoer = &undoer;
    }
};

Shared& State() {
    static Shared shared;
    return shared;
}

// Times the undo (or the redo) of the newest entry; the other step runs
// untimed between iterations.
void UndoAndRedo(benchmark::State& state, bool timeUndo) {
    TDockUndoer& undoer = State().undoer;
    for (auto _ : state) {
        if (!timeUndo) {
            state.PauseTiming();
            undoer.Undo();
            state.ResumeTiming();
            undoer.Redo();
        } else {
            undoer.Undo();
            state.PauseTiming();
            undoer.Redo();
            state.ResumeTiming();
        }
    }
}

void SortOnce(DockHandle dock) {
    State().undoer.ClearHistory();
    if (SortDockSlots(dock, 1, kSortByName, false, false, true) || State().undoer.GetCount() != 1)
        std::exit(1);
}

// The paste: every item removed, then 400 made again from their
// dictionaries, and posted as one addition.
void PasteOnce(DockHandle dock) {
    State().undoer.ClearHistory();
    SlotItemList items;
    for (SInt16 index = 0; index < kColumns * kRows; index++) {
        SlotItemRecord item{dock, 0, 1, {}};
        SInt16 layer = 0;
        GetSlotPosition(dock, index, &item.position, &layer);
        item.dictionary.reset(CopySlotDictionary(dock, item.position, 1, false, false));
        items.push_back(std::move(item));
    }
    PostUndoAction(new TSlotAddRemoveAction(kUndoItemsAdded, std::move(items), true, true));
    if (State().undoer.GetCount() != 1)
        std::exit(1);
}

// The drop: the grid grew from 20 x 10 to 20 x 20, the items of the first ten
// rows moved ten rows down, and 200 items were added in their place.
void InsertOnce(DockHandle dock) {
    State().undoer.ClearHistory();
    constexpr SInt16 kOldRows = kRows / 2;
    SlotItemList inserted;
    SlotMoveList moves;
    for (SInt16 row = 0; row < kOldRows; row++) {
        for (SInt16 column = 0; column < kColumns; column++) {
            const SlotPosition at = MakeSlotPosition(row, column);
            inserted.push_back(
                {dock, at, 1,
                 CFRef<CFDictionaryRef>(CopySlotDictionary(dock, at, 1, false, false))});
            moves.push_back(
                {dock, at, 1, dock, MakeSlotPosition(SInt16(row + kOldRows), column), 1});
        }
    }
    PostUndoAction(new TDockInsertionAction(kUndoItemsAdded, dock, {kColumns, kOldRows, {0, 0}},
                                            {kColumns, kRows, {0, 0}}, false, std::move(inserted),
                                            std::move(moves), true));
    if (State().undoer.GetCount() != 1)
        std::exit(1);
}

void BM_UndoSort(benchmark::State& state) {
    DockHandle dock = MakeFullDock();
    SortOnce(dock);
    UndoAndRedo(state, true);
    DisposeDock(dock);
}

void BM_RedoSort(benchmark::State& state) {
    DockHandle dock = MakeFullDock();
    SortOnce(dock);
    UndoAndRedo(state, false);
    DisposeDock(dock);
}

void BM_UndoPaste(benchmark::State& state) {
    DockHandle dock = MakeFullDock();
    PasteOnce(dock);
    UndoAndRedo(state, true);
    DisposeDock(dock);
}

void BM_RedoPaste(benchmark::State& state) {
    DockHandle dock = MakeFullDock();
    PasteOnce(dock);
    UndoAndRedo(state, false);
    DisposeDock(dock);
}

void BM_UndoInsertion(benchmark::State& state) {
    DockHandle dock = MakeFullDock();
    InsertOnce(dock);
    UndoAndRedo(state, true);
    DisposeDock(dock);
}

void BM_RedoInsertion(benchmark::State& state) {
    DockHandle dock = MakeFullDock();
    InsertOnce(dock);
    UndoAndRedo(state, false);
    DisposeDock(dock);
}

BENCHMARK(BM_UndoSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoInsertion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoInsertion)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return PXBenchRun(
        argc, argv, [] { State(); }, [] { gDockUndoer = nullptr; });
}
