// Resolving and refreshing the slots of a large dock, warm: 4,000 slots that
// point at 500 files in 25 folders, as start-up meets them. Resolving and
// refreshing every slot together is to take at most 200 ms.
#include "items/PXSlotRefresh.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "platform/files/Files.h"
#include "platform/memory/Memory.h"
#include "platform/resources/Bundle.h"
#include "platform/ui/Alerts.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// Layers count from 1, rows and columns from 0.
constexpr SInt16 kColumns = 40, kRows = 10, kLayers = 10; // 4,000 slots
// With 4,000 slots, each file stands behind eight of them.
constexpr int kFolders = 25, kFilesPerFolder = 20;        // 500 files

struct Shared {
    DockHandle dock = nullptr;
    std::string dir;

    // Makes the files first and then the slots that point at them. Any failure ends the process,
    // since timings of a partly filled dock would mean nothing.
    Shared() {
        PXBenchSetUp();
        char pattern[] = "/tmp/pelorix-items-bench.XXXXXX";
        if (!mkdtemp(pattern))
            std::exit(1);
        dir = pattern;
        std::vector<FSRef> files;
        for (int f = 0; f < kFolders; f++) {
            const std::string folder = dir + "/folder" + std::to_string(f);
            mkdir(folder.c_str(), 0755);
            for (int i = 0; i < kFilesPerFolder; i++) {
                const std::string path = folder + "/item" + std::to_string(i) + ".txt";
                std::ofstream(path) << "item " << i;
                FSRef ref{};
                if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr))
                    std::exit(1);
                files.push_back(ref);
            }
        }
        const long slots = long(kColumns) * kRows * kLayers;
        // The handle starts zeroed and is sized for the same slot count that InitDockRecord is
        // given as columns, rows and layers.
        dock = reinterpret_cast<DockHandle>(NewHandleClear(DockHandleSize(slots)));
        InitDockRecord(dock, kOrdinaryDockType, kColumns, kRows, kLayers);
        // The files are dealt out in turn: slots 0, 500, 1000 and so on get the same file. Slot
        // 500 is layer 2, row 2, column 20, as a layer has 400 slots.
        ForEachSlot([&](SlotPosition position, SInt16 layer, long n) {
            if (ReplaceSlotWithDescription(dock, position, layer, &files[size_t(n) % files.size()],
                                           false) != noErr)
                std::exit(1);
        });
    }

    // Visits layer by layer, then row by row, with n as the running number from 0 to 3,999.
    template <typename Visit> void ForEachSlot(Visit visit) {
        long n = 0;
        for (SInt16 layer = 1; layer <= kLayers; layer++)
            for (SInt16 row = 0; row < kRows; row++)
                for (SInt16 column = 0; column < kColumns; column++)
                    visit(MakeSlotPosition(row, column), layer, n++);
    }
};

// Built on first use. Both benchmarks call this before their loop, so the set-up is never timed.
Shared& State() {
    static Shared shared;
    return shared;
}

void ResolveAll(bool refresh) {
    Shared& s = State();
    // Lives until the function returns, so a single batch spans the whole pass over the slots.
    PXFileCheckBatch batch;
    s.ForEachSlot([&](SlotPosition position, SInt16 layer, long) {
        FSRef file;
        Boolean changed = false;
        if (ResolveSlotToFile(s.dock, position, layer, &file, &changed, false) != noErr)
            std::exit(1);
        // Refreshing uses the file that resolving has just filled in, so the order matters.
        if (refresh && RefreshSlotFromFile(s.dock, position, layer, &file) != noErr)
            std::exit(1);
    });
}

void BM_ResolveSlots(benchmark::State& state) {
    State();
    for (auto _ : state)
        ResolveAll(false);
}
// Wall-clock time is reported, so waiting on the file system counts as well as processor time.
BENCHMARK(BM_ResolveSlots)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ResolveAndRefreshSlots(benchmark::State& state) {
    State();
    for (auto _ : state)
        ResolveAll(true);
}
// The 200 ms limit leaves 50 microseconds a slot.
BENCHMARK(BM_ResolveAndRefreshSlots)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
