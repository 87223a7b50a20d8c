// Redrawing a shown dock: a 20 x 20 dock in the shipped Classic theme whose
// items have 48-pixel icons, names and count badges. The whole dock redrawn
// (as after a theme or layer change), and one slot redrawn (as when the
// pointer moves over it), each from the program's drawing through to the X
// server: an iteration ends when the X server reports the window's pixels
// changed. CPU time is the program's own work; real time also holds the
// toolkit's frame pacing. The counter "X pixels" is what the X server was
// sent per redraw (from the damage it reports), "slot pixels" the area the
// redrawn part covers: the two match when only the damaged region is sent;
// "picture misses" counts the theme pictures drawn anew for want of a kept
// one; "active" whether the dock looked active.
// The whole dock drawn into an offscreen bitmap gives the drawing alone.
// Ten docks of 100 items drawn give the memory the kept pictures hold.
//
// Run under the test environment (a display for the toolkit):
//   ./scripts/with-test-env build/benchmarks/slot_redraw_bench
#include "BenchSupport.h"
#include "XDamageWatch.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXDockPlacement.h"
#include "dockwindow/PXKeptDockFrames.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/text/ThemeText.h"
#include "platform/ui/Windows.h"
#include "theme/PXThemeImageCache.h"
#include "theme/PXThemes.h"
#include "theme/primitives/PXImageSources.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr SInt16 kSide = 20; // columns and rows
constexpr UInt16 kIconSize = 48;
constexpr int kIconKinds = 40; // distinct icons, as a dock of many applications has
constexpr UInt32 kBadge = 12;
const SlotPosition kHovered = MakeSlotPosition(9, 11);

IconRef MakeIcon(int kind) {
    return PXBenchMakeDiscIcon(0.1 + 0.02 * kind, 0.9 - 0.02 * kind);
}

// A shown, themed dock of side x side items, each with a name (the same
// name, or each its own) and a badge; null when it cannot be made.
DockHandle MakeThemedDock(SInt16 side, bool ownNames) {
    DockHandle dock = nullptr;
    if (NewEmptyDock(&dock, CFSTR("Bench"), side, side, 1) != noErr || !(*dock)->window)
        return nullptr;
    (*dock)->iconSize = kIconSize;
    (*dock)->showName = true;
    (*dock)->useCustomTheme = true;
    (*dock)->theme = CopyThemeDictionary(CFSTR("example.orrinworks.pelorix.theme.classic"));
    IconRef icons[kIconKinds];
    for (int i = 0; i < kIconKinds; ++i)
        icons[i] = MakeIcon(i);
    static int named = 0;
    for (SInt16 row = 0; row < side; ++row)
        for (SInt16 column = 0; column < side; ++column) {
            SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), 1);
            slot->creator = FourCC("ABCD");
            slot->fileType = FourCC("APPL");
            slot->name =
                ownNames
                    ? CFStringCreateWithFormat(nullptr, nullptr, CFSTR("Application %d"), ++named)
                    : CFStringCreateWithCString(nullptr, "Text Editor", kCFStringEncodingUTF8);
            slot->icon = icons[(row * side + column) % kIconKinds];
            AcquireIconRef(slot->icon);
            slot->badgeCount = kBadge;
        }
    for (IconRef icon : icons)
        ReleaseIconRef(icon);
    if (!(*dock)->theme || ResizeDockWindow(dock, false) != noErr)
        return nullptr;
    PXBenchShowDockWindow(dock);
    return dock;
}

DockHandle TheDock() {
    static DockHandle dock = MakeThemedDock(kSide, false);
    return dock;
}

// Runs redraw once per iteration, through to the X server.
template <typename Redraw>
void RedrawThroughX(benchmark::State& state, double area, Redraw redraw) {
    DockHandle dock = TheDock();
    if (!dock) {
        state.SkipWithError("no themed dock window");
        return;
    }
    WindowRef window = (*dock)->window->GetMacWindow();
    XDamageWatch watch(PXGetNativeWindowFromWindowRef(window));
    if (!watch.Usable()) {
        state.SkipWithError("the X server reports no damage");
        return;
    }
    // What the dock's showing left to do is done before the first count.
    redraw(dock);
    if (!watch.WaitForDamage()) {
        state.SkipWithError("the window was not drawn");
        return;
    }
    PXRunEventLoopFor(0.1);
    const double before = watch.Pixels();
    const ThemeImageCacheCounts counts = GetThemeImageCacheCounts();
    const KeptDockFrameCounts frames = GetKeptDockFrameCounts();
    for (auto _ : state) {
        // What the server still had to report of the last redraw (a shaped
        // window's put is damage in several rectangles) is read first, out
        // of the count: the wait below must end on this redraw's own pixels,
        // else this redraw's put would join the next one's.
        state.PauseTiming();
        watch.Reports();
        state.ResumeTiming();
        if (redraw(dock) != noErr) {
            state.SkipWithError("redraw failed");
            break;
        }
        // The changed pixels go out as in the program: from the put that the
        // redraw left to the main loop, which the wait runs. Flushing the
        // port here would read the window's opaque pixels a second time,
        // which the program never does.
        if (!watch.WaitForDamage()) {
            state.SkipWithError("the redraw did not reach the window");
            break;
        }
    }
    const double iterations = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["X pixels"] = (watch.Pixels() - before) / iterations;
    state.counters["slot pixels"] = area;
    state.counters["picture misses"] =
        (GetThemeImageCacheCounts().misses - counts.misses) / iterations;
    state.counters["frames kept"] = (GetKeptDockFrameCounts().hits - frames.hits) / iterations;
    state.counters["frames composed"] =
        (GetKeptDockFrameCounts().misses - frames.misses) / iterations;
    // An inactive dock shows its theme's inactive look (a translucent frame
    // in the shipped one), which a window that cannot blend makes opaque.
    state.counters["active"] = IsWindowActive(window) ? 1 : 0;
}

void BM_RedrawWholeDock(benchmark::State& state) {
    DockHandle dock = TheDock();
    Rect bounds{};
    if (dock)
        GetWindowPortBounds((*dock)->window->GetMacWindow(), &bounds);
    RedrawThroughX(state, double(bounds.right - bounds.left) * (bounds.bottom - bounds.top),
                   [](DockHandle d) { return DrawDockWindow(d); });
}
BENCHMARK(BM_RedrawWholeDock)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_RedrawOneSlot(benchmark::State& state) {
    DockHandle dock = TheDock();
    Rect slot{};
    if (dock)
        GetSlotRect(dock, kHovered, &slot);
    RedrawThroughX(state, double(slot.right - slot.left) * (slot.bottom - slot.top),
                   [](DockHandle d) { return RedrawSlot(d, kHovered, 1); });
}
BENCHMARK(BM_RedrawOneSlot)->Unit(benchmark::kMicrosecond)->Iterations(400);

// One slot drawn into the window's backing surface alone: the drawing of
// the slot without the toolkit's frame and the copy to the X server.
void BM_DrawOneSlotIntoWindow(benchmark::State& state) {
    DockHandle dock = TheDock();
    if (!dock) {
        state.SkipWithError("no themed dock");
        return;
    }
    const KeptDockFrameCounts frames = GetKeptDockFrameCounts();
    for (auto _ : state)
        if (RedrawSlot(dock, kHovered, 1) != noErr) {
            state.SkipWithError("drawing failed");
            break;
        }
    state.counters["frames kept"] = double(GetKeptDockFrameCounts().hits - frames.hits);
    PXRunEventLoopFor(0.1);
}
BENCHMARK(BM_DrawOneSlotIntoWindow)->Unit(benchmark::kMicrosecond);

// The whole dock drawn into an offscreen bitmap of the window's size.
void BM_DrawWholeDockOffscreen(benchmark::State& state) {
    DockHandle dock = TheDock();
    if (!dock) {
        state.SkipWithError("no themed dock");
        return;
    }
    WindowRef window = (*dock)->window->GetMacWindow();
    Rect bounds{};
    GetWindowPortBounds(window, &bounds);
    CGrafPtr port = PXCreatePixelPort(&bounds, nullptr, 0);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    CGContextRef context = nullptr;
    QDBeginCGContext(port, &context);
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    const KeptDockFrameCounts frames = GetKeptDockFrameCounts();
    for (auto _ : state)
        if (DrawDock(dock, context, info, true) != noErr) {
            state.SkipWithError("drawing failed");
            break;
        }
    state.counters["frames kept"] = double(GetKeptDockFrameCounts().hits - frames.hits);
    state.counters["frames composed"] = double(GetKeptDockFrameCounts().misses - frames.misses);
    QDEndCGContext(port, &context);
    SetPort(saved);
    PXDisposePort(port);
}
BENCHMARK(BM_DrawWholeDockOffscreen)->Unit(benchmark::kMillisecond);

// What the kept pictures hold once ten docks of 100 items, each item named
// apart, are shown, and once they are redrawn: the frames' pictures (at
// most six are kept) and the names' pictures (within their bound).
void BM_KeptPicturesOfTenDocks(benchmark::State& state) {
    constexpr int kDocks = 10;
    constexpr SInt16 kTenBy = 10;
    FlushKeptDockFrames();
    PXFlushKeptText();
    DockHandle docks[kDocks] = {};
    for (DockHandle& dock : docks)
        if (!(dock = MakeThemedDock(kTenBy, true))) {
            state.SkipWithError("no themed dock");
            return;
        }
    PXRunEventLoopFor(0.2);
    state.counters["frame MB shown"] = GetKeptDockFrameCounts().bytes / (1024 * 1024);
    state.counters["name KB shown"] = double(PXGetKeptTextCounts().bytes) / 1024;
    for (auto _ : state)
        for (DockHandle dock : docks)
            if (DrawDockWindow(dock) != noErr) {
                state.SkipWithError("drawing failed");
                break;
            }
    const KeptDockFrameCounts frames = GetKeptDockFrameCounts();
    const PXKeptTextCounts text = PXGetKeptTextCounts();
    state.counters["frame pictures"] = frames.pictures;
    state.counters["frame MB"] = frames.bytes / (1024 * 1024);
    state.counters["name pictures"] = text.pictures;
    state.counters["name KB"] = double(text.bytes) / 1024;
    for (DockHandle dock : docks)
        DisposeDock(dock);
    state.counters["frame MB after"] = GetKeptDockFrameCounts().bytes / (1024 * 1024);
}
BENCHMARK(BM_KeptPicturesOfTenDocks)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return PXBenchRunForDocks(argc, argv, [] {
        if (DockHandle dock = TheDock())
            DisposeDock(dock);
    });
}
