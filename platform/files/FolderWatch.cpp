#include "platform/files/FolderWatch.h"

#include <gio/gio.h>

#include <string>

struct OpaquePXFolderWatch {
    GFileMonitor* monitor = nullptr;
    gulong handler = 0;
    guint pending = 0; // the idle source that hands the change over, or 0
    std::string path;
    PXFolderWatchCallback callback = nullptr;
    void* context = nullptr;
};

namespace {

int gWatchCount = 0;

gboolean HandOver(gpointer data) {
    auto* watch = static_cast<OpaquePXFolderWatch*>(data);
    watch->pending = 0;
    watch->callback(watch->path.c_str(), watch->context);
    return G_SOURCE_REMOVE;
}

// Every event of a folder until the next pass is one change.
void Changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer data) {
    auto* watch = static_cast<OpaquePXFolderWatch*>(data);
    if (!watch->pending)
        watch->pending = g_idle_add(HandOver, watch);
}

} // namespace

PXFolderWatchRef PXFolderWatchCreate(const char* folderPath, PXFolderWatchCallback callback,
                                     void* context) {
    if (!folderPath || !callback)
        return nullptr;
    GFile* folder = g_file_new_for_path(folderPath);
    GFileMonitor* monitor =
        g_file_monitor_directory(folder, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr);
    g_object_unref(folder);
    if (!monitor)
        return nullptr;
    auto* watch = new OpaquePXFolderWatch;
    watch->monitor = monitor;
    watch->path = folderPath;
    watch->callback = callback;
    watch->context = context;
    watch->handler = g_signal_connect(monitor, "changed", G_CALLBACK(Changed), watch);
    gWatchCount++;
    return watch;
}

void PXFolderWatchDispose(PXFolderWatchRef watch) {
    if (!watch)
        return;
    if (watch->pending)
        g_source_remove(watch->pending);
    g_signal_handler_disconnect(watch->monitor, watch->handler);
    g_file_monitor_cancel(watch->monitor);
    g_object_unref(watch->monitor);
    gWatchCount--;
    delete watch;
}

int PXFolderWatchCount() {
    return gWatchCount;
}
