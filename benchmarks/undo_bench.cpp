// Undo and redo of one change to 400 items of a 20 x 20 dock: a sort of the
// layer, and a paste of 400 items (each kept as its slot dictionary). Each
// undo and each redo is to take at most 20 ms.
#include "app/DockAction.h"
#include "app/DockUndoer.h"
#include "app/SlotAction.h"
#include "model/PXDocks.h"
#include "model/PXIconServices.h"
#include "model/PXModelServices.h"
#include "model/PXSlotDictionaries.h"
#include "model/PXSlotSorting.h"
#include "model/PXSlots.h"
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
    std::vector<UInt8> family(kIconBytes);
    std::memcpy(family.data(), "icns", 4);
    for (int i = 0; i < 4; i++)
        family[size_t(4 + i)] = UInt8(UInt32(kIconBytes) >> (24 - 8 * i));
    UInt32 state = UInt32(seed) * 2654435761u + 1;
    for (size_t i = 8; i < family.size(); i++) {
        state = state * 1103515245u + 12345u;
        family[i] = UInt8(state >> 16);
    }
    IconRef icon = nullptr;
    GetIconRefFromIconFamilyPtr(family.data(), Size(family.size()), &icon);
    return icon;
}

DockHandle MakeFullDock() {
    DockHandle dock =
        reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(long(kColumns) * kRows)));
    if (InitDockRecord(dock, kOrdinaryDockType, kColumns, kRows, 1) || AddDockToList(dock))
        std::exit(1);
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

BENCHMARK(BM_UndoSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoSort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RedoPaste)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    State();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDockUndoer = nullptr;
    return 0;
}
