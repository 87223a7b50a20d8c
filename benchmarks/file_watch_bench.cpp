// A change to a previewed item's file, redrawn: a shown dock that shows
// icon previews holds a picture file; the program's file-change watch
// (a monitor of the file's folder, on the main loop) sees the file written
// anew, refreshes the slot from it (its preview made again) and redraws it.
// Each iteration's time runs from the moment the new file is closed to the
// moment the X server reports the slot's pixels drawn. Previews are read
// from the desktop's thumbnail cache: the benchmark keeps the picture's
// thumbnail there as a thumbnailer would, at once after each change. The
// counters "idle CPU" are what the process spends in a second of waiting,
// with the watch running and without it.
//
// Run under the test environment (a display for the toolkit):
//   ./scripts/with-test-env build/benchmarks/file_watch_bench
#include "BenchSupport.h"
#include "XDamageWatch.h"
#include "bench_artwork.h"
#include "dockwindow/DockWindow.h"
#include "model/PXDocks.h"
#include "model/PXFileWatch.h"
#include "model/PXSlots.h"
#include "platform/files/Files.h"
#include "platform/images/Images.h"
#include "platform/ui/Windows.h"

#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <time.h>

namespace {

constexpr int kPictureSide = 256, kThumbnailSide = 128;
const SlotPosition kSlot = MakeSlotPosition(0, 1);

// What the desktop's thumbnailer keeps of the picture's present version, in
// the shared thumbnail cache that previews are read from.
bool StoreThumbnail(const std::string& picture) {
    struct stat st {};
    gchar* uri = g_filename_to_uri(picture.c_str(), nullptr, nullptr);
    GdkPixbuf* pb =
        gdk_pixbuf_new_from_file_at_size(picture.c_str(), kThumbnailSide, kThumbnailSide, nullptr);
    bool stored = false;
    if (uri && pb && stat(picture.c_str(), &st) == 0) {
        const std::string path = PXThumbnailPath(uri, "normal");
        g_mkdir_with_parents(path.substr(0, path.rfind('/')).c_str(), 0700);
        const std::string mtime = std::to_string((long long)st.st_mtime);
        stored = gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, "tEXt::Thumb::URI", uri,
                                 "tEXt::Thumb::MTime", mtime.c_str(), nullptr);
    }
    if (pb)
        g_object_unref(pb);
    g_free(uri);
    return stored;
}

struct Watched {
    DockHandle dock = nullptr;
    std::string picture;
};

// A shown dock of four slots, the second a picture whose preview it shows,
// and the program's watch of the picture's folder.
bool MakeWatchedDock(Watched* w) {
    char pattern[] = "/tmp/px-watch-bench-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    w->picture = std::string(pattern) + "/Picture.png";
    WriteArtworkPNG(w->picture, kPictureSide, kPictureSide, 1);
    FSRef file;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(w->picture.c_str()), &file, nullptr) !=
            noErr ||
        NewEmptyDock(&w->dock, CFSTR("Watched"), 4, 1, 1) != noErr || !(*w->dock)->window)
        return false;
    (*w->dock)->showIconPreview = true;
    if (!StoreThumbnail(w->picture) ||
        ReplaceSlotWithDescription(w->dock, kSlot, 1, &file, false) != noErr ||
        !GetSlotRecord(w->dock, kSlot, 1)->previewImage)
        return false;
    PXBenchShowDockWindow(w->dock);
    return StartFileWatch() == noErr && CountWatchedFolders() == 1;
}

// The process's CPU time over a second of the main loop with nothing to do
// but the watch.
double IdleCPUPerSecond() {
    timespec before{}, after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    bool over = false;
    g_timeout_add(
        1000,
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &over);
    while (!over)
        g_main_context_iteration(nullptr, TRUE);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    return double(after.tv_sec - before.tv_sec) * 1e3 +
           double(after.tv_nsec - before.tv_nsec) / 1e6;
}

void BM_PreviewedFileChangeRedrawn(benchmark::State& state) {
    Watched w;
    if (!MakeWatchedDock(&w)) {
        state.SkipWithError("no watched dock");
        return;
    }
    XDamageWatch damage(PXGetNativeWindowFromWindowRef((*w.dock)->window->GetMacWindow()));
    if (!damage.Usable()) {
        state.SkipWithError("the X server reports no damage");
        return;
    }
    PXRunEventLoopFor(0.2); // the window's first drawing
    unsigned seed = 2;
    for (auto _ : state) {
        WriteArtworkPNG(w.picture, kPictureSide, kPictureSide, seed++);
        const auto written = std::chrono::steady_clock::now();
        // A thumbnailer that keeps up at once: its time counts.
        if (!StoreThumbnail(w.picture)) {
            state.SkipWithError("no thumbnail");
            break;
        }
        if (!damage.WaitForDamage()) {
            state.SkipWithError("the change was not redrawn");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - written).count());
        // Later events of the same write find the slot up to date.
        PXRunEventLoopFor(0.05);
    }
    PXRunEventLoopFor(0.5); // what the last change left to do
    state.counters["idle CPU ms/s, watching"] = IdleCPUPerSecond();
    StopFileWatch();
    state.counters["idle CPU ms/s, not watching"] = IdleCPUPerSecond();
    DisposeDock(w.dock);
}
BENCHMARK(BM_PreviewedFileChangeRedrawn)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    return PXBenchRunForDocks(argc, argv);
}
