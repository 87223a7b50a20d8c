// A drop of 1,000 files onto an empty dock of 10 x 10 slots, through the
// dock window's drop handler: the files are described, sorted by name, the
// grid grows and the slots are filled, with the undo kept. The whole drop is
// to take at most 300 ms.
#include "app/DockUndoer.h"
#include "dockwindow/DockWindow.h"
#include "items/PXDrag.h"
#include "model/PXDocks.h"
#include "platform/dragdrop/DropData.h"
#include "platform/ui/Windows.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 1000;

const std::vector<std::string>& DroppedFiles() {
    static std::vector<std::string> files = [] {
        const fs::path folder =
            fs::temp_directory_path() / ("pelorix-drop-bench-" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::vector<std::string> paths;
        for (int i = 0; i < kFiles; ++i) {
            // Names out of order, so that the drop sorts them.
            const fs::path path = folder / ("file " + std::to_string((i * 7919) % kFiles) + ".txt");
            std::ofstream(path) << i;
            paths.push_back(path.string());
        }
        return paths;
    }();
    return files;
}

void BM_DropOfThousandFiles(benchmark::State& state) {
    PXDropData data;
    data.files = DroppedFiles();
    for (auto _ : state) {
        state.PauseTiming();
        DockHandle dock = nullptr;
        if (NewEmptyDock(&dock, CFSTR("Drop"), 10, 10, 1) != noErr || !(*dock)->window) {
            state.SkipWithError("no dock window");
            return;
        }
        Rect bounds{};
        WindowRef window = GetDockWindowRef((*dock)->window);
        GetWindowBounds(window, kWindowContentRgn, &bounds);
        const Point inside{SInt16(bounds.top + 10), SInt16(bounds.left + 10)};
        state.ResumeTiming();
        const OSStatus err = DockDragReceiveHandler(window, data, inside, 0);
        state.PauseTiming();
        SInt32 filled = 0;
        for (SInt16 i = 0; i < (*dock)->columns * (*dock)->rows; ++i)
            filled += GetSlotRecordAtIndex(dock, i)->creator != kEmptySlotCode;
        if (err || filled != kFiles) {
            state.SkipWithError("the drop did not fill a slot for every file");
            return;
        }
        DisposeAllDocks();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DropOfThousandFiles)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return PXBenchRunForDocks(argc, argv, [] {
        std::error_code ignored;
        if (!DroppedFiles().empty())
            fs::remove_all(fs::path(DroppedFiles()[0]).parent_path(), ignored);
    });
}
