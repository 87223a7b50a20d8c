// Showing item menus: the contextual menu of a file item, and the folder
// pop-up menu of a folder of 512 files (the most one menu reads), each from
// the call that opens it until the toolkit has drawn the shown menu. The
// time is measured per showing (manual time); the menu is then dismissed.
//
// Run under the test environment (a display for the toolkit):
//   ./scripts/with-test-env build/benchmarks/menus_bench
#include "BenchSupport.h"
#include "dockwindow/PXContextMenu.h"
#include "dockwindow/PXDockPlacement.h"
#include "items/PXFolderMenus.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "settings/PXPrefs.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The record of one showing. It lives on the stack of ShowMenu, and the timer and draw handlers
// write to it through a pointer, so it must outlast the menu.
struct Showing {
    Clock::time_point start;
    double seconds = 0;
    bool drawn = false;
};

// Stops the clock at the first drawing; drawn makes later ones do nothing. It is connected to run
// after the menu's own handler, so the time includes the drawing itself.
gboolean MenuDrawn(GtkWidget* menu, cairo_t*, gpointer data) {
    auto* s = static_cast<Showing*>(data);
    if (!s->drawn) {
        s->drawn = true;
        s->seconds = std::chrono::duration<double>(Clock::now() - s->start).count();
        // The menu is dismissed from an idle callback, once this draw has finished, and not from
        // inside its own draw handler.
        g_idle_add(
            +[](gpointer m) -> gboolean {
                gtk_menu_shell_cancel(GTK_MENU_SHELL(m));
                return G_SOURCE_REMOVE;
            },
            menu);
    }
    // FALSE lets other draw handlers run as usual.
    return FALSE;
}

// Watches for the shown menu and hooks its first drawing.
gboolean WatchForMenu(gpointer data) {
    GList* windows = gtk_window_list_toplevels();
    bool hooked = false;
    for (GList* w = windows; w && !hooked; w = w->next) {
        GtkWidget* child = GTK_IS_BIN(w->data) ? gtk_bin_get_child(GTK_BIN(w->data)) : nullptr;
        // A menu sits in a toplevel window of its own. Requiring that window to be mapped passes
        // over menus that exist but are not on screen.
        if (child && GTK_IS_MENU(child) && gtk_widget_get_mapped(GTK_WIDGET(w->data))) {
            g_signal_connect_after(child, "draw", G_CALLBACK(MenuDrawn), data);
            hooked = true;
        }
    }
    // Frees the list only; the windows belong to the toolkit.
    g_list_free(windows);
    // Asks to be called again until a menu is found, then removes the timer.
    return hooked ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

struct Fixture {
    DockHandle dock = nullptr;
    fs::path root;

    // Clears what an interrupted run may have left, then writes both the file and the full folder,
    // whichever the slot will point at. On failure it returns early, and ShowMenu checks for a
    // null dock.
    explicit Fixture(bool folder) {
        const char* home = getenv("HOME");
        root = fs::path(home ? home : "/tmp") / "menus-bench";
        fs::remove_all(root);
        fs::create_directories(root / "Folder");
        std::ofstream(root / "Notes.txt") << "notes";
        for (UInt32 i = 0; i < kFolderMenuMaxEntries; i++)
            std::ofstream(root / "Folder" / ("Document " + std::to_string(i) + ".txt")) << i;
        if (NewEmptyDock(&dock, CFSTR("Bench"), 3, 1, 1) != noErr || !dock)
            return;
        FSRef file;
        fs::path item = folder ? root / "Folder" : root / "Notes.txt";
        FSPathMakeRef(reinterpret_cast<const UInt8*>(item.c_str()), &file, nullptr);
        ReplaceSlotWithDescription(dock, MakeSlotPosition(0, 0), 1, &file, false);
        ResizeDockWindow(dock, false);
        SelectSlot(dock, MakeSlotPosition(0, 0), 1, false, false, false);
    }
    // The dock goes before the files its slot points at.
    ~Fixture() {
        if (dock)
            DisposeDock(dock);
        fs::remove_all(root);
    }
};

void ShowMenu(benchmark::State& state, bool folder) {
    if (!PXBenchSetUpForDocks()) {
        state.SkipWithError("no display");
        return;
    }
    gPrefs.ShowContentsInFolderContextualMenus = true;
    gPrefs.ShowFolderContentsInSubmenu = false;
    Fixture fixture(folder);
    if (!fixture.dock) {
        state.SkipWithError("no dock");
        return;
    }
    for (auto _ : state) {
        Showing showing;
        showing.start = Clock::now();
        // The timer is set before the call because BuildDockContextMenu is expected to run the
        // event loop until the menu closes; the result is read straight after it returns.
        g_timeout_add(1, WatchForMenu, &showing);
        BuildDockContextMenu(fixture.dock, MakeSlotPosition(0, 0), 1, Point{});
        // Resets the global choice so that nothing carries over into the next showing.
        gPendingMenuChoice = PendingMenuChoice{};
        if (!showing.drawn) {
            state.SkipWithError("the menu was not shown");
            return;
        }
        // Only the time up to the first drawing is reported; dismissing the menu is left out.
        state.SetIterationTime(showing.seconds);
    }
}

void BM_ContextMenuOfAFile(benchmark::State& state) {
    ShowMenu(state, false);
}
void BM_FolderMenuOf512Files(benchmark::State& state) {
    ShowMenu(state, true);
}

} // namespace

// The count is fixed at 20, so the function runs once per repetition and all its showings share
// one fixture.
BENCHMARK(BM_ContextMenuOfAFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FolderMenuOf512Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
