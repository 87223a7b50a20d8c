// Icons for a full dock: 400 items of 100 kinds (50 desktop applications
// and 50 document types, four items each) under an icon theme with the
// usual sizes, at 48 and 128 pixels, from empty caches (cold) and with the
// caches filled (warm); and one slot drawn whole: icon, badge and label.
//
// Run under the test environment (a display for the toolkit):
//   ./scripts/with-test-env build/benchmarks/icons_bench
#include "foundation/PXLabelText.h"
#include "platform/files/Files.h"
#include "platform/graphics/CGRef.h"
#include "platform/icons/Icons.h"
#include "platform/ui/Toolkit.h"
#include "theme/primitives/PXCountBadges.h"

#include <benchmark/benchmark.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The first 50 kinds are desktop entries and the other 50 are taken from kExtensions by index k -
// 50, so that table must hold at least kKinds / 2 names.
constexpr int kKinds = 100, kItemsPerKind = 4;
const int kThemeSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

const char* const kExtensions[] = {
    "txt",  "png",  "jpg",  "gif", "pdf", "html", "c",   "cpp", "h",   "py",  "sh",   "xml", "json",
    "zip",  "tar",  "gz",   "mp3", "ogg", "wav",  "mp4", "odt", "ods", "odp", "svg",  "css", "js",
    "java", "rb",   "pl",   "php", "csv", "md",   "tex", "iso", "deb", "rpm", "epub", "ttf", "otf",
    "bmp",  "tiff", "webm", "mkv", "avi", "flac", "xcf", "doc", "xls", "ppt", "rtf"};

// The colour is packed as 0xRRGGBBAA, the order gdk_pixbuf_fill takes.
void WritePNG(const std::string& path, int side, guint32 rgba) {
    GdkPixbuf* pb = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, side, side);
    gdk_pixbuf_fill(pb, rgba);
    gdk_pixbuf_save(pb, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pb);
}

// Finds the icon name the desktop would use for a file with this extension. The type is guessed
// from the name "x.ext" alone, with no file contents. The first name of a themed icon is the most
// specific one, so a picture saved under it is the first a lookup by type tries.
std::string IconNameOfExtension(const char* extension) {
    std::string name = std::string("x.") + extension;
    gchar* type = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
    GIcon* icon = g_content_type_get_icon(type);
    // The name is copied into a string here because the array belongs to the icon, which is
    // released next.
    std::string first =
        G_IS_THEMED_ICON(icon) ? g_themed_icon_get_names(G_THEMED_ICON(icon))[0] : "text-x-generic";
    g_object_unref(icon);
    g_free(type);
    return first;
}

struct Dock {
    std::vector<FSRef> items;
};

// The theme in a private data folder and the 400 items.
const Dock& TheDock() {
    // Built on the first call and kept for the life of the process. Google Benchmark may call a
    // benchmark function several times while it settles the iteration count, and the files must
    // not be written again each time.
    static Dock dock;
    if (!dock.items.empty())
        return dock;
    // mkdtemp writes the final name into its argument, so this has to be a writable array and not
    // a string literal.
    char pattern[] = "/tmp/px-icons-bench-XXXXXX";
    std::string root = mkdtemp(pattern);
    std::string theme = root + "/data/icons/PelorixBench";
    std::vector<std::string> names;
    for (int k = 0; k < kKinds / 2; ++k)
        names.push_back("bench-app-" + std::to_string(k));
    for (const char* extension : kExtensions)
        names.push_back(IconNameOfExtension(extension));
    // Collects the comma-separated list for the Directories key, "16x16/all,22x22/all" and so on.
    // Each entry must match a section name written further down, or the size is not found.
    std::string dirs;
    for (int size : kThemeSizes) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size) + "/all";
        g_mkdir_with_parents((theme + "/" + dir).c_str(), 0755);
        dirs += (dirs.empty() ? "" : ",") + dir;
        // The index is added to the green byte, so each name has its own colour: i = 0 gives green
        // 64 and i = 99 gives 163, which never carries into red.
        for (size_t i = 0; i < names.size(); ++i)
            WritePNG(theme + "/" + dir + "/" + names[i] + ".png", size,
                     0x204080FFu + guint32(i << 16));
    }
    std::ofstream(theme + "/index.theme") << "[Icon Theme]\nName=PelorixBench\nComment=b\n"
                                          << "Directories=" << dirs << "\n";
    // The first stream was a temporary and closed at the end of its statement, so these can append
    // to a finished header. Type=Fixed makes a directory match its own size only; 48 and 128, the
    // sides measured, both have one.
    for (int size : kThemeSizes)
        std::ofstream(theme + "/index.theme", std::ios::app)
            << "\n[" << size << "x" << size << "/all]\nSize=" << size << "\nType=Fixed\n";
    std::string items = root + "/items";
    g_mkdir_with_parents(items.c_str(), 0755);
    // The four items of a kind are separate files that lead to the same icon, so 400 lookups meet
    // at most 100 different icons.
    for (int k = 0; k < kKinds; ++k)
        for (int i = 0; i < kItemsPerKind; ++i) {
            std::string path = items + "/item-" + std::to_string(k) + "-" + std::to_string(i);
            // For example k = 7 writes a desktop entry that names bench-app-7, while k = 53 writes
            // a file ending in ".gif". Both branches extend path itself, so the full name is there
            // for the reference below.
            if (k < kKinds / 2)
                std::ofstream(path += ".desktop")
                    << "[Desktop Entry]\nType=Application\nName=A\nExec=true\nIcon=bench-app-" << k
                    << "\n";
            else
                std::ofstream(path += std::string(".") + kExtensions[k - kKinds / 2]) << "x";
            FSRef ref;
            FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
            dock.items.push_back(ref);
        }
    // The search path is the folder above PelorixBench, since a theme is found by its folder name.
    // The theme must be complete on disk before the setting names it.
    gtk_icon_theme_append_search_path(gtk_icon_theme_get_default(), (root + "/data/icons").c_str());
    g_object_set(gtk_settings_get_default(), "gtk-icon-theme-name", "PelorixBench", nullptr);
    // Handles whatever the theme change queued, without waiting for more, so that this work does
    // not fall into the first timed pass.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    return dock;
}

// Every item's icon looked up and its picture made at side.
void IconsForDock(const Dock& dock, int side) {
    for (const FSRef& ref : dock.items) {
        IconRef icon = nullptr;
        GetIconRefFromFileInfo(&ref, &icon);
        // The image is released by its holder at the end of each turn and the icon by hand, so
        // between passes only the caches can keep a picture alive.
        CGRef<CGImageRef> image(PXIconRefCopyImage(icon, side));
        benchmark::DoNotOptimize(image.get());
        ReleaseIconRef(icon);
    }
}

void BM_DockIconsCold(benchmark::State& state) {
    const Dock& dock = TheDock();
    int side = int(state.range(0));
    for (auto _ : state) {
        // Emptying the cache is done with the clock stopped; only the lookups and the making of
        // pictures are timed.
        state.PauseTiming();
        PXFlushIconImages();
        state.ResumeTiming();
        IconsForDock(dock, side);
    }
    state.counters["cacheKB"] = double(PXIconImageCacheBytes()) / 1024;
}
BENCHMARK(BM_DockIconsCold)->Arg(48)->Arg(128)->Unit(benchmark::kMillisecond);

void BM_DockIconsWarm(benchmark::State& state) {
    const Dock& dock = TheDock();
    int side = int(state.range(0));
    // Flushing first drops pictures left by an earlier benchmark or the other side, so cacheKB
    // counts this side alone. The untimed pass then fills the cache.
    PXFlushIconImages();
    IconsForDock(dock, side);
    for (auto _ : state)
        IconsForDock(dock, side);
    state.counters["cacheKB"] = double(PXIconImageCacheBytes()) / 1024;
}
BENCHMARK(BM_DockIconsWarm)->Arg(48)->Arg(128)->Unit(benchmark::kMillisecond);

// One slot of a 48-pixel dock: its icon, a badge and its label.
void BM_SlotIconBadgeLabel(benchmark::State& state) {
    const Dock& dock = TheDock();
    IconRef icon = nullptr;
    GetIconRefFromFileInfo(&dock.items[0], &icon);
    CGContextRef c =
        CGBitmapContextCreate(nullptr, 80, 80, 8, 0, nullptr, kCGImageAlphaPremultipliedFirst);
    // The icon spans x 16 to 64, centred in the 80-pixel width, and y 24 to 72. The label takes y
    // 2 to 18, below it, as y grows upwards in a bitmap context.
    CGRect iconRect = {{16, 24}, {48, 48}}, labelRect = {{0, 2}, {80, 16}};
    // A bit mask: 7 passes all three tests, and the badge is drawn after the icon so that it lies
    // on top.
    int parts = int(state.range(0));
    for (auto _ : state) {
        if (parts & 1)
            PlotIconRefInContext(c, &iconRect, kAlignNone, kTransformNone, nullptr, 0, icon);
        if (parts & 2)
            CGContextDrawNumberOnIcon(c, iconRect, 3, false, false, false, 0, false, nullptr,
                                      false);
        if (parts & 4)
            DrawLabelText(nullptr, CFSTR("Text Editor"), labelRect, true, 0, c, kPXTextTargetLabels,
                          false, 0, true, false, 1, 1, 1, 1);
    }
    CGContextRelease(c);
    ReleaseIconRef(icon);
}
// Argument: the parts drawn (1 icon, 2 badge, 4 label; 7 the whole slot).
BENCHMARK(BM_SlotIconBadgeLabel)->Arg(1)->Arg(2)->Arg(4)->Arg(7)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The icon theme and settings used by TheDock need an initialised toolkit, so this comes
    // before any benchmark runs.
    if (!PXToolkitInit())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
