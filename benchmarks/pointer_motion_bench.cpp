// The pointer moving across a shown 20 x 20 dock through XTest, as a user's
// pointer does: one sweep along the middle row, from outside the left edge to
// outside the right edge, 8 pixels every 16 ms (the X server paces the
// motion). The dock shows the hovered item's name in its name bar, so every
// change of the hovered item redraws that bar, and nothing else. Counters
// per second of motion: the drawings the X server reports in the window
// ("redraws/s"), the pixels they cover, the program's processor time
// ("CPU s/s", user and system) and the hovered-item changes. The idle case
// runs the loop for a second with the pointer away from every dock: its
// processor time and drawings should be nothing.
//
// Run under the test environment (a display for the toolkit):
//   ./scripts/with-test-env build/benchmarks/pointer_motion_bench
#include "BenchSupport.h"
#include "XDamageWatch.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockPlacement.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXImageSources.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>

namespace {

constexpr SInt16 kSide = 20;
constexpr int kStepPixels = 8;
constexpr unsigned kStepMillis = 16;

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

DockHandle MakeDock() {
    DockHandle dock = nullptr;
    if (NewEmptyDock(&dock, CFSTR("Motion"), kSide, kSide, 1) != noErr || !(*dock)->window)
        return nullptr;
    (*dock)->iconSize = 32;
    (*dock)->showName = false;
    (*dock)->currentItemName = true;
    (*dock)->position = Point{40, 40};
    IconRef icon = PXBenchMakeDiscIcon(0.1, 0.9); // the pointer finds items by their icons
    for (SInt16 row = 0; row < kSide; ++row)
        for (SInt16 column = 0; column < kSide; ++column) {
            SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), 1);
            slot->creator = FourCC("ABCD");
            slot->fileType = FourCC("APPL");
            char name[32];
            std::snprintf(name, sizeof name, "Item %d-%d", row, column);
            slot->name = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
            slot->icon = icon;
            AcquireIconRef(icon);
        }
    ReleaseIconRef(icon);
    gPrefs.ShowToolTips = false;
    UpdateNeedMouseTracking();
    if (ResizeDockWindow(dock, false) != noErr)
        return nullptr;
    (*dock)->window->DoSetPosition(Point{40, 40});
    PXBenchShowDockWindow(dock);
    DrawDockWindow(dock);
    PXRunEventLoopFor(0.3);
    return dock;
}

DockHandle TheDock() {
    static DockHandle dock = MakeDock();
    return dock;
}

struct Sweep {
    Point from, to;
};

// The middle row, from just outside the window's left edge to just outside
// its right edge.
Sweep MiddleRow(DockHandle dock) {
    Rect bounds;
    (*dock)->window->GetGlobalBounds(bounds);
    Rect cell{};
    GetSlotRect(dock, MakeSlotPosition(kSide / 2, 0), &cell);
    const SInt16 v = SInt16(bounds.top + (cell.top + cell.bottom) / 2);
    return Sweep{Point{v, SInt16(bounds.left - 10)}, Point{v, SInt16(bounds.right + 10)}};
}

// Queues the whole sweep with the server's own pacing, then runs the loop
// until the last point has been seen by the window's motion handling (or
// the pointer has left the window at the end).
long gHoverChanges = 0;

void RunSweep(Display* x, const Sweep& s) {
    for (int h = s.from.h; h <= s.to.h; h += kStepPixels)
        XTestFakeMotionEvent(x, -1, h, s.from.v, kStepMillis);
    XTestFakeMotionEvent(x, -1, s.to.h, s.to.v, kStepMillis);
    XFlush(x);
    const double end = Now() + 30;
    UInt32 hovered = gHoveredSlotPosition;
    for (;;) {
        PXRunEventLoopFor(0.01);
        if (gHoveredDock && gHoveredSlotPosition != hovered) {
            hovered = gHoveredSlotPosition;
            ++gHoverChanges;
        }
        Point mouse{};
        GetGlobalMouse(&mouse);
        if ((mouse == s.to && gDockUnderMouse == nullptr) || Now() > end)
            break;
    }
}

// The dock and a display connection of the benchmark's own for XTest;
// false, with the benchmark skipped, when either is missing.
bool DockAndDisplay(benchmark::State& state, DockHandle* dock, Display** x) {
    *dock = TheDock();
    *x = XOpenDisplay(nullptr);
    if (*dock && *x)
        return true;
    if (*x)
        XCloseDisplay(*x);
    state.SkipWithError("no dock window or display");
    return false;
}

void BM_PointerAcrossDock(benchmark::State& state) {
    DockHandle dock = nullptr;
    Display* x = nullptr;
    if (!DockAndDisplay(state, &dock, &x))
        return;
    XDamageWatch watch(PXGetNativeWindowFromWindowRef((*dock)->window->GetMacWindow()));
    const Sweep sweep = MiddleRow(dock);
    XTestFakeMotionEvent(x, -1, sweep.from.h, sweep.from.v, 0);
    XFlush(x);
    PXRunEventLoopFor(0.2);
    const long reports = watch.Reports();
    const double pixels = watch.Pixels();
    double motion = 0, processor = 0;
    gHoverChanges = 0;
    for (auto _ : state) {
        const double t0 = Now(), c0 = ProcessorSeconds();
        RunSweep(x, sweep);
        motion += Now() - t0;
        processor += ProcessorSeconds() - c0;
        XTestFakeMotionEvent(x, -1, sweep.from.h, sweep.from.v, 0);
        XFlush(x);
        PXRunEventLoopFor(0.05);
    }
    const double seconds = motion > 0 ? motion : 1;
    state.counters["redraws/s"] = double(watch.Reports() - reports) / seconds;
    state.counters["X pixels/s"] = (watch.Pixels() - pixels) / seconds;
    state.counters["CPU s/s"] = processor / seconds;
    state.counters["hover changes/s"] = double(gHoverChanges) / seconds;
    XCloseDisplay(x);
}
BENCHMARK(BM_PointerAcrossDock)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_PointerElsewhere(benchmark::State& state) {
    DockHandle dock = nullptr;
    Display* x = nullptr;
    if (!DockAndDisplay(state, &dock, &x))
        return;
    XDamageWatch watch(PXGetNativeWindowFromWindowRef((*dock)->window->GetMacWindow()));
    XTestFakeMotionEvent(x, -1, 1, 1, 0);
    XFlush(x);
    PXRunEventLoopFor(0.3);
    const long reports = watch.Reports();
    double processor = 0, elapsed = 0;
    for (auto _ : state) {
        const double t0 = Now(), c0 = ProcessorSeconds();
        PXRunEventLoopFor(1.0);
        processor += ProcessorSeconds() - c0;
        elapsed += Now() - t0;
    }
    state.counters["redraws/s"] = double(watch.Reports() - reports) / elapsed;
    state.counters["CPU s/s"] = processor / elapsed;
    XCloseDisplay(x);
}
BENCHMARK(BM_PointerElsewhere)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return PXBenchRunForDocks(argc, argv, [] {
        if (DockHandle dock = TheDock())
            DisposeDock(dock);
    });
}
