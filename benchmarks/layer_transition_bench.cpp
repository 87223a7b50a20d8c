// A layer switch of a shown 20 x 20 dock of 48-pixel slots (with item icons
// and names, themed), animated on its window by the fader's 1/60 s timer
// exactly as a user's switch is: the layer pictures are made, then every
// tick draws a frame into the window. Each run lasts one second (speed 0),
// 60 ticks. Counters: "frames_per_second" (frames drawn over the run's
// length), "frames" (per run) and "missed_deadlines" (per run: gaps between
// frames longer than one and a half ticks, where a tick went by without a
// frame), "pictures_ms" (per run: the switch's own time, making both layer
// pictures, before the first tick) and "animation_fps" (frames over the
// time from the switch's return to the last frame). 60 frames a second with
// no missed deadline is the aim.
//
// After each switch the idle case runs the loop for a second more:
// "timer_gone_ms" (from the transition's end until the fader's timer is
// removed), "wakes_after" (the loop's wake-ups in that second) and
// "cpu_ms_after" (the program's processor time in it, user and system).
// An animation that is over should cost nothing.
#include "BenchSupport.h"
#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockPlacement.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"
#include "theme/PXThemes.h"
#include "windows/WindowFader.h"

#include <benchmark/benchmark.h>
#include <glib.h>
#include <sys/resource.h>

#include <algorithm>

namespace {

constexpr SInt16 kSide = 20, kIconSize = 48, kLayers = 2;
constexpr int kIconKinds = 40;
constexpr double kTickSeconds = 1.0 / 60.0;
constexpr double kLateGap = 1.5 * kTickSeconds;

void FillLayer(DockHandle dock, SInt16 layer, const IconRef (&icons)[kIconKinds]) {
    for (SInt16 row = 0; row < kSide; ++row)
        for (SInt16 column = 0; column < kSide; ++column) {
            SlotRecord* slot = GetSlotRecord(dock, MakeSlotPosition(row, column), layer);
            slot->creator = FourCC("ABCD");
            slot->fileType = FourCC("APPL");
            slot->name = CFStringCreateWithCString(nullptr, "Text Editor", kCFStringEncodingUTF8);
            slot->icon = icons[(row * kSide + column + layer * 7) % kIconKinds];
            AcquireIconRef(slot->icon);
        }
}

// The shown dock of two full layers; null when it cannot be made.
DockHandle MakeDock() {
    DockHandle dock = nullptr;
    if (NewEmptyDock(&dock, CFSTR("Bench"), kSide, kSide, kLayers) != noErr || !(*dock)->window)
        return nullptr;
    (*dock)->iconSize = kIconSize;
    (*dock)->showName = true;
    (*dock)->useCustomTheme = true;
    (*dock)->theme = CopyThemeDictionary(CFSTR("example.orrinworks.pelorix.theme.classic"));
    (*dock)->transitionSpeed = 0;
    IconRef icons[kIconKinds];
    for (int i = 0; i < kIconKinds; ++i)
        icons[i] = PXBenchMakeDiscIcon(0.1 + 0.02 * i, 0.9 - 0.02 * i);
    for (SInt16 layer = 1; layer <= kLayers; ++layer)
        FillLayer(dock, layer, icons);
    for (IconRef icon : icons)
        ReleaseIconRef(icon);
    if (!(*dock)->theme || ResizeDockWindow(dock, false) != noErr)
        return nullptr;
    PXBenchShowDockWindow(dock);
    // Each layer is shown once, so that the first effect measured does not
    // pay alone for drawing the other layer's icons and frame the first time.
    for (SInt16 layer : {kLayers, SInt16(1)})
        SwitchToLayer(dock, layer, false, true);
    return dock;
}

double Now() {
    return double(g_get_monotonic_time()) / 1e6;
}

struct RunFigures {
    int frames = 0, missed = 0;
    double seconds = 0, pictures = 0, animation = 0;
};

// Switches to the other layer and runs the loop until the transition ends,
// noting each tick that moved the transition on (each draws a frame).
RunFigures SwitchAndWatch(DockHandle dock) {
    TDockWindow* window = (*dock)->window;
    RunFigures figures;
    const double start = Now();
    SwitchToLayer(dock, (*dock)->currentLayer == 1 ? 2 : 1, false, false);
    figures.pictures = Now() - start;
    float last = window->GetTransitionPoint();
    double lastFrame = 0;
    while (window->IsTransitionRunning()) {
        g_main_context_iteration(nullptr, TRUE);
        const float point = window->GetTransitionPoint();
        if (point == last)
            continue;
        const double now = Now();
        if (lastFrame != 0 && now - lastFrame > kLateGap)
            ++figures.missed;
        lastFrame = now;
        last = point;
        ++figures.frames;
    }
    figures.seconds = Now() - start;
    figures.animation = lastFrame - start - figures.pictures;
    return figures;
}

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct IdleFigures {
    double timerGone = 0, processor = 0;
    int wakes = 0;
};

// Runs the loop for a second after an animation ended.
IdleFigures WatchIdleSecond() {
    IdleFigures figures;
    const double start = Now(), processor = ProcessorSeconds();
    bool over = false;
    // The deadline is removed by its own end.
    g_timeout_add(
        1000,
        [](gpointer data) -> gboolean {
            *static_cast<bool*>(data) = true;
            return G_SOURCE_REMOVE;
        },
        &over);
    bool timerGone = !TCustomWindowFader::IsTimerInstalled();
    while (!over) {
        g_main_context_iteration(nullptr, TRUE);
        ++figures.wakes;
        if (!timerGone && !TCustomWindowFader::IsTimerInstalled()) {
            timerGone = true;
            figures.timerGone = Now() - start;
        }
    }
    figures.wakes -= 1; // the deadline's own
    figures.processor = ProcessorSeconds() - processor;
    return figures;
}

void BM_LayerTransitionOnWindow(benchmark::State& state) {
    static DockHandle dock = MakeDock();
    if (!dock) {
        state.SkipWithError("the dock could not be made");
        return;
    }
    (*dock)->layerTransition = UInt8(state.range(0));
    RunFigures total;
    IdleFigures idle;
    for (auto _ : state) {
        const RunFigures run = SwitchAndWatch(dock);
        total.frames += run.frames;
        total.missed += run.missed;
        total.seconds += run.seconds;
        total.pictures += run.pictures;
        total.animation += run.animation;
        state.PauseTiming();
        const IdleFigures after = WatchIdleSecond();
        idle.timerGone = std::max(idle.timerGone, after.timerGone);
        idle.wakes += after.wakes;
        idle.processor += after.processor;
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["frames_per_second"] = total.seconds > 0 ? total.frames / total.seconds : 0;
    state.counters["frames"] = total.frames / runs;
    state.counters["missed_deadlines"] = total.missed / runs;
    state.counters["pictures_ms"] = total.pictures * 1000 / runs;
    state.counters["animation_fps"] = total.animation > 0 ? total.frames / total.animation : 0;
    state.counters["timer_gone_ms"] = idle.timerGone * 1000;
    state.counters["wakes_after"] = idle.wakes / runs;
    state.counters["cpu_ms_after"] = idle.processor * 1000 / runs;
}
// Cross-fade, push, zoom and radial wipe: blending, moving, scaling and
// clipping the whole picture.
BENCHMARK(BM_LayerTransitionOnWindow)
    ->Arg(1)
    ->Arg(7)
    ->Arg(2)
    ->Arg(11)
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return PXBenchRunForDocks(argc, argv);
}
