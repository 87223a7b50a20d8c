// The work of one application launch and one quit while 60 other
// applications with 200 windows in all run: the process dock's new or lost
// item, the tracking record and the running marks of an ordinary dock, and
// the coalesced window update that follows. The benchmark starts copies of
// itself as the window programs. Run it on a display with a window manager:
//
//   scripts/with-test-env sh -c 'openbox & build/benchmarks/process_dock_bench'
#include "BenchSupport.h"

#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessDock.h"
#include "autodocks/PXProcessTracking.h"
#include "model/PXDocks.h"
#include "platform/processes/Processes.h"
#include "platform/ui/Windows.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kApplications = 60;
constexpr int kWindows = 200;
constexpr const char* kWindowsVariable = "PX_BENCH_WINDOWS";

// A window program with the given number of windows.
int RunWindowProgram(int count) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (!gtk_init_check(nullptr, nullptr))
        return 2;
    for (int i = 0; i < count; ++i) {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window), ("Bench " + std::to_string(i)).c_str());
        gtk_window_set_default_size(GTK_WINDOW(window), 60, 40);
        gtk_widget_show_all(window);
    }
    gtk_main();
    return 0;
}

pid_t StartWindowProgram(int windows) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv(kWindowsVariable, std::to_string(windows).c_str(), 1);
        execl("/proc/self/exe", "process_dock_bench", nullptr);
        _exit(127);
    }
    return pid;
}

int CountListed() {
    int n = 0;
    for (ProcessSerialNumber w = {0, kNoProcess}; GetNextProcess(&w) == noErr;)
        ++n;
    return n;
}

struct Running {
    std::vector<pid_t> pids;
    ProcessSerialNumber extra{};
    bool ready = false;

    Running() {
        // 200 windows over 60 programs, and one more program that launches
        // and quits in the measured steps.
        for (int i = 0; i < kApplications; ++i)
            pids.push_back(StartWindowProgram(kWindows / kApplications +
                                              (i < kWindows % kApplications ? 1 : 0)));
        pids.push_back(StartWindowProgram(1));
        constexpr int kWaitPasses = 600;
        for (int pass = 0; pass < kWaitPasses && CountListed() < kApplications + 2; ++pass)
            PXRunEventLoopFor(0.05);
        ready =
            CountListed() >= kApplications + 2 && GetProcessForPID(pids.back(), &extra) == noErr;
    }
    ~Running() {
        for (pid_t pid : pids) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

Running* gRunning = nullptr;

bool SetUpDock(benchmark::State& state) {
    if (!gRunning || !gRunning->ready) {
        state.SkipWithError("the window programs did not all show");
        return false;
    }
    if (!gProcessDock && (CreateProcessDock() != noErr || RebuildProcessDock() != noErr)) {
        state.SkipWithError("no process dock");
        return false;
    }
    FlushAutomaticDockRedraws();
    return true;
}

void BM_ApplicationLaunched(benchmark::State& state) {
    if (!SetUpDock(state))
        return;
    ProcessSerialNumber extra = gRunning->extra;
    for (auto _ : state) {
        state.PauseTiming();
        ApplicationTerminated(&extra);
        FlushAutomaticDockRedraws();
        state.ResumeTiming();
        ApplicationLaunched(&extra);
    }
    state.counters["slots"] = (*gProcessDock)->slotCount;
}
BENCHMARK(BM_ApplicationLaunched)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_ApplicationTerminated(benchmark::State& state) {
    if (!SetUpDock(state))
        return;
    ProcessSerialNumber extra = gRunning->extra;
    for (auto _ : state) {
        state.PauseTiming();
        ApplicationLaunched(&extra);
        FlushAutomaticDockRedraws();
        state.ResumeTiming();
        ApplicationTerminated(&extra);
    }
}
BENCHMARK(BM_ApplicationTerminated)->Unit(benchmark::kMillisecond)->Iterations(200);

// The one window update a burst of changes leaves for the next frame.
void BM_CoalescedDockUpdate(benchmark::State& state) {
    if (!SetUpDock(state))
        return;
    for (auto _ : state) {
        RequestAutomaticDockRedraw(gProcessDock);
        FlushAutomaticDockRedraws();
    }
}
BENCHMARK(BM_CoalescedDockUpdate)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    if (const char* windows = getenv(kWindowsVariable))
        return RunWindowProgram(atoi(windows));
    if (!PXBenchSetUpForDocks())
        return 1;
    benchmark::Initialize(&argc, argv);
    gRunning = new Running;
    benchmark::RunSpecifiedBenchmarks();
    if (gProcessDock)
        DisposeDock(gProcessDock);
    delete gRunning;
    benchmark::Shutdown();
    return 0;
}
