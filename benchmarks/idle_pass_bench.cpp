// The work of one pass of the event loop after its wait: the idle task, the
// dock shadows and the deferred disposals, as the loop runs them each time it
// wakes, with 10 shown docks of 100 items each and the pointer away from them. The
// pass must stay cheap: every wake (a timer, an event of another program's
// window, a file change) pays for it once. Each iteration is a pass some
// seconds after the one before, so the timed checks (the process poll) are
// due in every pass, as after a long sleep.
//
// Run under the test environment (a display for the toolkit):
//   ./scripts/with-test-env build/benchmarks/idle_pass_bench
#include "BenchSupport.h"
#include "app/PXDockShadows.h"
#include "app/PXIdleTask.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDeferredDisposal.h"
#include "dockwindow/PXDockPlacement.h"
#include "foundation/PXGlobals.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int kDocks = 10;
constexpr SInt16 kColumns = 10, kRows = 10;
constexpr UInt32 kTicksBetweenPasses = 5 * 60;

DockHandle MakeDock(int number, IconRef icon) {
    char name[32];
    std::snprintf(name, sizeof name, "Bench %d", number);
    CFRef<CFStringRef> title(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
    DockHandle dock = nullptr;
    if (NewEmptyDock(&dock, title.get(), kColumns, kRows, 1) != noErr || !(*dock)->window)
        return nullptr;
    (*dock)->iconSize = 32;
    for (SInt16 row = 0; row < kRows; ++row)
        for (SInt16 column = 0; column < kColumns; ++column) {
            SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), 1);
            slot->creator = FourCC("ABCD");
            slot->fileType = FourCC("APPL");
            std::snprintf(name, sizeof name, "Item %d", row * kColumns + column);
            slot->name = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
            slot->icon = icon;
            AcquireIconRef(icon);
        }
    if (ResizeDockWindow(dock, false) != noErr)
        return nullptr;
    const SInt16 offset = SInt16(40 + 30 * number);
    (*dock)->window->DoSetPosition(Point{offset, offset});
    (*dock)->window->Show();
    return dock;
}

// The docks, shown and drawn, with the loop settled; false when any is missing.
bool MakeDocks() {
    IconRef icon = PXBenchMakeDiscIcon(0.2, 0.8);
    std::vector<DockHandle> docks;
    for (int i = 1; i <= kDocks; ++i)
        if (DockHandle dock = MakeDock(i, icon))
            docks.push_back(dock);
    ReleaseIconRef(icon);
    UpdateNeedMouseTracking();
    for (int i = 0; i < 200; ++i) {
        bool allShown = true;
        for (DockHandle dock : docks)
            allShown = allShown && IsWindowVisible((*dock)->window->GetMacWindow());
        if (allShown)
            break;
        PXRunEventLoopFor(0.02);
    }
    PXRunEventLoopFor(0.5);
    gStartupFinished = true;
    return docks.size() == size_t(kDocks);
}

void BM_IdlePass(benchmark::State& state) {
    EventRecord event{};
    event.what = nullEvent;
    event.where = Point{2, 2};
    event.when = TickCount();
    for (auto _ : state) {
        event.when += kTicksBetweenPasses;
        IdleTask(event);
        UpdateAllDockShadows();
        DisposeDeferredHandles();
    }
}
BENCHMARK(BM_IdlePass)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!PXBenchSetUpForDocks() || !MakeDocks()) {
        std::fprintf(stderr, "the docks could not be made and shown\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
