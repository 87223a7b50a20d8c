/*
 * Turns the events of a GIO directory monitor into one callback per burst. Changed queues an idle
 * source unless one is already waiting, and HandOver runs the callback from it. Both receive the
 * watch as their data pointer, so the watch must stay at one address and be detached from both
 * before it is freed.
 */
#include "platform/files/FolderWatch.h"

#include "platform/files/Files.h"
#include "platform/files/FilesInternal.h"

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
    // Cleared before the callback, which may dispose of this watch: the disposal must not remove
    // the source now running, and nothing here may touch the watch afterwards. A change arriving
    // during the callback can also queue a new pass.
    watch->pending = 0;
    watch->callback(watch->path.c_str(), watch->context);
    return G_SOURCE_REMOVE;
}

// Every event of a folder until the next pass is one change.
void Changed(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer data) {
    auto* watch = static_cast<OpaquePXFolderWatch*>(data);
    // Ten events before the idle source runs leave one source and give one callback.
    if (!watch->pending)
        watch->pending = g_idle_add(HandOver, watch);
}

} // namespace

PXFolderWatchRef PXFolderWatchCreate(const char* folderPath, PXFolderWatchCallback callback,
                                     void* context, OSStatus* error) {
    OSStatus ignored;
    // Lets the code below set a status whether or not the caller asked for one.
    OSStatus& status = error ? *error : ignored;
    status = noErr;
    int injected = 0;
    if (!folderPath || !callback) {
        status = paramErr;
        return nullptr;
    }
    if (pxfiles::FaultFires(kPXFaultWatch, &injected)) {
        status = PXErrnoToOSStatus(injected);
        return nullptr;
    }
    GFile* folder = g_file_new_for_path(folderPath);
    GError* failure = nullptr;
    GFileMonitor* monitor =
        g_file_monitor_directory(folder, G_FILE_MONITOR_WATCH_MOVES, nullptr, &failure);
    g_object_unref(folder);
    if (!monitor) {
        status = failure && g_error_matches(failure, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)
                     ? OSStatus(unimpErr)
                     : OSStatus(ioErr);
        g_clear_error(&failure);
        return nullptr;
    }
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
    // A source left queued would run HandOver on the freed watch.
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
