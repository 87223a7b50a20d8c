// The file manager's side of the desktop: who it is, its trash window, and
// the copies, moves and ejections that a file manager would run for the user.
#include "platform/appleevents/AppleEvents.h"
#include "platform/desktop/Desktop.h"
#include "platform/desktop/FileTransfers.h"
#include "platform/launch/Launch.h"
#include "platform/launch/LaunchRules.h"

#include <gio/gio.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr char kFileManagerName[] = "org.freedesktop.FileManager1";
// Counts transfers and ejections that were accepted and have not ended yet. It is raised when the
// work starts and lowered just before the caller's done function runs.
UInt32 gPendingWork = 0;
// The copies and moves running now.
std::vector<PXFileTransfer*> gTransfers;
constexpr int kBusTimeoutMs = 5000;

// Blocks the caller for up to kBusTimeoutMs and drops the error, so null stands for every kind of
// failure. The caller owns the reply. The no-auto-start flag keeps a mere question from launching
// the service it is sent to.
GVariant* CallBus(GDBusConnection* bus, const char* destination, const char* path,
                  const char* interface, const char* method, GVariant* parameters,
                  const GVariantType* replyType) {
    return g_dbus_connection_call_sync(bus, destination, path, interface, method, parameters,
                                       replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START, kBusTimeoutMs,
                                       nullptr, nullptr);
}

// Takes ownership of the error and frees it, so callers must not touch it afterwards. Null, errors
// of another domain and codes not listed all come out as ioErr.
OSStatus StatusOf(GError* error) {
    OSStatus status = ioErr;
    if (error && error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_EXISTS:
            status = dupFNErr;
            break;
        case G_IO_ERROR_NOT_FOUND:
            status = fnfErr;
            break;
        case G_IO_ERROR_PERMISSION_DENIED:
            status = permErr;
            break;
        case G_IO_ERROR_NO_SPACE:
            status = dskFulErr;
            break;
        case G_IO_ERROR_CANCELLED:
        case G_IO_ERROR_FAILED_HANDLED:
            status = userCanceledErr;
            break;
        case G_IO_ERROR_BUSY:
            status = fBsyErr;
            break;
        default:
            break;
        }
    }
    if (error)
        g_error_free(error);
    return status;
}

// ---- Copies and moves ----

constexpr GFileCopyFlags kNoOverwrite =
    GFileCopyFlags(G_FILE_COPY_NOFOLLOW_SYMLINKS | G_FILE_COPY_ALL_METADATA);

// The bytes of the item and everything in a folder, links not followed.
guint64 SizeOfTree(GFile* file, GCancellable* cancel) {
    GFileInfo* info =
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
                          G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, cancel, nullptr);
    // Items that cannot be read count as 0 instead of failing, so the total is an estimate for the
    // progress display and does not decide whether the transfer succeeds.
    if (!info)
        return 0;
    const bool folder = g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY;
    guint64 size = folder ? 0 : guint64(g_file_info_get_size(info));
    g_object_unref(info);
    if (!folder)
        return size;
    GFileEnumerator* children = g_file_enumerate_children(
        file, G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, cancel, nullptr);
    if (!children)
        return 0;
    while (GFileInfo* child = g_file_enumerator_next_file(children, cancel, nullptr)) {
        GFile* item = g_file_get_child(file, g_file_info_get_name(child));
        size += SizeOfTree(item, cancel);
        g_object_unref(item);
        g_object_unref(child);
    }
    g_object_unref(children);
    return size;
}

// GLib calls this on the worker thread with the bytes of the current file alone, so the files
// already through are added. With 100 bytes finished and 50 of the next file copied, doneBytes
// becomes 150.
void Progressed(goffset current, goffset, gpointer data) {
    auto* t = static_cast<PXFileTransfer*>(data);
    t->currentBytes = guint64(current);
    t->doneBytes = t->finishedBytes + t->currentBytes;
}

// Moves the current file's count into the finished total once the file is copied, so that the next
// file's progress starts from there. With 100 finished and 50 current, the total becomes 150 and
// the current count 0.
void FileThrough(PXFileTransfer* t) {
    t->finishedBytes += t->currentBytes;
    t->currentBytes = 0;
    t->doneBytes = t->finishedBytes;
}

bool CopyTree(PXFileTransfer* t, GFile* source, GFile* target, GError** error);

// Copies each entry through CopyTree, which calls back here for folders, and stops at the first
// failure. The caller has to pass a real error pointer that is still clear, because the check
// after the loop relies on it.
bool CopyChildren(PXFileTransfer* t, GFile* source, GFile* target, GError** error) {
    GFileEnumerator* children =
        g_file_enumerate_children(source, G_FILE_ATTRIBUTE_STANDARD_NAME,
                                  G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, t->cancel, error);
    if (!children)
        return false;
    bool ok = true;
    GFileInfo* info = nullptr;
    while (ok && (info = g_file_enumerator_next_file(children, t->cancel, error))) {
        GFile* from = g_file_get_child(source, g_file_info_get_name(info));
        GFile* to = g_file_get_child(target, g_file_info_get_name(info));
        ok = CopyTree(t, from, to, error);
        g_object_unref(to);
        g_object_unref(from);
        g_object_unref(info);
    }
    // The enumerator returns null both at the end of the folder and on a failure, and only the
    // error tells the two apart. Without this check, a folder read in part would pass for a
    // complete copy.
    if (ok && error && *error)
        ok = false;
    g_object_unref(children);
    return ok;
}

// A folder is made anew (never merged into an existing one) and filled;
// anything else is copied without overwriting.
bool CopyTree(PXFileTransfer* t, GFile* source, GFile* target, GError** error) {
    GFileType type = g_file_query_file_type(source, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, t->cancel);
    // A source that is missing, or whose query was cancelled, has an unknown type and also takes
    // this branch, where g_file_copy reports the actual error.
    if (type != G_FILE_TYPE_DIRECTORY) {
        if (!g_file_copy(source, target, kNoOverwrite, t->cancel, Progressed, t, error))
            return false;
        FileThrough(t);
        return true;
    }
    if (!g_file_make_directory(target, t->cancel, error))
        return false;
    if (!CopyChildren(t, source, target, error))
        return false;
    // The attributes come after the children: a read-only mode set earlier could block filling the
    // folder, and adding entries would change its modification time again. A failure here does not
    // fail the copy.
    g_file_copy_attributes(source, target, G_FILE_COPY_NOFOLLOW_SYMLINKS, nullptr, nullptr);
    return true;
}

// Never stopped half way: a removal runs to its end.
bool DeleteTree(GFile* file, GError** error) {
    GFileType type = g_file_query_file_type(file, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr);
    if (type == G_FILE_TYPE_DIRECTORY) {
        GFileEnumerator* children =
            g_file_enumerate_children(file, G_FILE_ATTRIBUTE_STANDARD_NAME,
                                      G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, error);
        if (!children)
            return false;
        GFileInfo* info = nullptr;
        bool ok = true;
        while (ok && (info = g_file_enumerator_next_file(children, nullptr, error))) {
            GFile* child = g_file_get_child(file, g_file_info_get_name(info));
            ok = DeleteTree(child, error);
            g_object_unref(child);
            g_object_unref(info);
        }
        g_object_unref(children);
        if (!ok || (error && *error))
            return false;
    }
    return g_file_delete(file, nullptr, error);
}

// A name in the target's folder for the copy while it is made, so that a
// partial copy never stands under the item's name.
GFile* StagingFileFor(GFile* target) {
    static std::atomic<unsigned> made{0};
    GFile* folder = g_file_get_parent(target);
    gchar* name = g_file_get_basename(target);
    gchar* staged = g_strdup_printf(".%s.partial-%d-%u", name, int(getpid()), made++);
    GFile* file = g_file_get_child(folder, staged);
    g_free(staged);
    g_free(name);
    g_object_unref(folder);
    return file;
}

// The source copied whole under a staging name, then renamed to the target
// (which is never overwritten). What a failed or stopped copy made goes
// again; the source is never changed.
bool CopyThroughStaging(PXFileTransfer* t, GError** error) {
    GFile* staging = StagingFileFor(t->target);
    // The rename gets no cancellable, so a stop that arrives after the copy is complete no longer
    // undoes it. It also refuses an existing target, in case something took the name while the
    // copy ran; the staged copy is then deleted like any failed one.
    bool ok = CopyTree(t, t->source, staging, error) &&
              g_file_move(staging, t->target,
                          GFileCopyFlags(kNoOverwrite | G_FILE_COPY_NO_FALLBACK_FOR_MOVE), nullptr,
                          nullptr, nullptr, error);
    if (!ok)
        DeleteTree(staging, nullptr);
    g_object_unref(staging);
    return ok;
}

// A move within one file system is a rename. Across file systems it is a
// whole copy first; the original goes only once the copy stands under its
// name, and that removal is not stopped half way.
bool MoveTree(PXFileTransfer* t, GError** error) {
    GError* moveError = nullptr;
    if (g_file_move(t->source, t->target,
                    GFileCopyFlags(kNoOverwrite | G_FILE_COPY_NO_FALLBACK_FOR_MOVE), t->cancel,
                    Progressed, t, &moveError))
        return true;
    // Only these two errors mean that a plain rename cannot do the move, so only they lead on to
    // copying. Any other, such as a name already taken or a cancellation, is handed to the caller,
    // who then owns it.
    if (!g_error_matches(moveError, G_IO_ERROR, G_IO_ERROR_WOULD_RECURSE) &&
        !g_error_matches(moveError, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED)) {
        g_propagate_error(error, moveError);
        return false;
    }
    g_error_free(moveError);
    // The order protects the original: DeleteTree runs only if the staged copy has reached its
    // final name. If the removal then fails, the finished copy stays and the move reports the
    // error.
    return CopyThroughStaging(t, error) && DeleteTree(t->source, error);
}

// Runs on a worker thread. The total is stored before counted is set, so a reader that sees
// counted true also sees the finished total. The task itself was made without a cancellable, so
// stopping works through t->cancel, which the copy and move calls check. A failure passes its
// error to the task, which then owns it.
void RunTransfer(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* t = static_cast<PXFileTransfer*>(data);
    t->totalBytes = SizeOfTree(t->source, t->cancel);
    t->counted = true;
    GError* error = nullptr;
    const bool ok = t->copy ? CopyThroughStaging(t, &error) : MoveTree(t, &error);
    if (ok)
        g_task_return_boolean(task, TRUE);
    else
        g_task_return_error(task, error);
}

// Runs when the task drops its data, which makes the task the owner of the transfer. Other
// pointers to it, in gTransfers or the timer, are borrowed.
void FreeTransfer(gpointer data) {
    auto* t = static_cast<PXFileTransfer*>(data);
    g_object_unref(t->source);
    g_object_unref(t->target);
    g_object_unref(t->cancel);
    delete t;
}

gboolean ShowLongTransfer(gpointer data) {
    auto* t = static_cast<PXFileTransfer*>(data);
    // Returning G_SOURCE_REMOVE ends this timer, so its id is cleared first and nobody tries to
    // remove a source that no longer exists.
    t->showTimer = 0;
    PXShowFileTransfer(t);
    return G_SOURCE_REMOVE;
}

// Runs on the main loop after the worker has returned its result. The transfer leaves the window,
// the list and the pending count before done is called, so the callback sees the work as over and
// may start another. The task still holds the transfer at this point, so t remains valid
// throughout.
void TransferEnded(GObject*, GAsyncResult* result, gpointer) {
    GTask* task = G_TASK(result);
    auto* t = static_cast<PXFileTransfer*>(g_task_get_task_data(task));
    GError* error = nullptr;
    OSStatus status = g_task_propagate_boolean(task, &error) ? OSStatus(noErr) : StatusOf(error);
    PXForgetFileTransfer(t);
    std::erase(gTransfers, t);
    --gPendingWork;
    if (t->done)
        t->done(status, t->context);
}

// True when the folder is the item itself or lies beneath it. Copying /a/b into /a/b/c would
// otherwise have the copy placed inside the tree being read.
bool IsSameOrInside(GFile* item, GFile* folder) {
    return g_file_equal(item, folder) || g_file_has_prefix(folder, item);
}

// ---- Ejecting ----

struct Ejection {
    PXEjectionDone done;
    void* context;
    bool eject; // else unmounted
};

void EjectionEnded(GObject* object, GAsyncResult* result, gpointer data) {
    auto* e = static_cast<Ejection*>(data);
    GMount* mount = G_MOUNT(object);
    GError* error = nullptr;
    gboolean ok = e->eject ? g_mount_eject_with_operation_finish(mount, result, &error)
                           : g_mount_unmount_with_operation_finish(mount, result, &error);
    --gPendingWork;
    // The desktop's own words for a refusal (a program still using the
    // volume, say) go with the status; StatusOf frees the error.
    const std::string reason = error && error->message ? error->message : "";
    const OSStatus status = ok ? OSStatus(noErr) : StatusOf(error);
    // The reason is empty on success, and its text lives only for the length of this call, so a
    // callback that wants to keep it must copy it.
    if (e->done)
        e->done(status, reason.c_str(), e->context);
    delete e;
}

} // namespace

OSErr PXGetFileManagerProcess(ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus)
        return procNotFound;
    // The bus itself is asked which process owns the file manager's name. When nobody owns it, the
    // call fails and the answer is procNotFound.
    GVariant* reply = CallBus(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                              g_variant_new("(s)", kFileManagerName), G_VARIANT_TYPE("(u)"));
    g_object_unref(bus);
    if (!reply)
        return procNotFound;
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    return pid > 0 ? PXGetProcessSerialNumberForPid(SInt32(pid), psn) : OSErr(procNotFound);
}

OSStatus PXShowTrashInFileManager() {
    constexpr char kTrash[] = "trash:///";
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus) {
        const gchar* uris[] = {kTrash, nullptr};
        // Unlike CallBus, this call lets the bus start a file manager that is not running. If it
        // fails, the default application for folders is launched with the trash URI instead.
        GVariant* reply = g_dbus_connection_call_sync(
            bus, kFileManagerName, "/org/freedesktop/FileManager1", kFileManagerName, "ShowFolders",
            g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs,
            nullptr, nullptr);
        g_object_unref(bus);
        if (reply) {
            g_variant_unref(reply);
            return noErr;
        }
    }
    GAppInfo* folders = g_app_info_get_default_for_type("inode/directory", FALSE);
    if (!folders)
        return kLSApplicationNotFoundErr;
    // A single list node on the stack is enough, because the list is only needed during the launch
    // call.
    GList uris = {const_cast<char*>(kTrash), nullptr, nullptr};
    GError* error = nullptr;
    GAppLaunchContext* context = PXNewAppLaunchContext();
    gboolean ok = g_app_info_launch_uris(folders, &uris, context, &error);
    g_object_unref(context);
    g_object_unref(folders);
    if (error)
        g_error_free(error);
    return ok ? OSStatus(noErr) : OSStatus(kLSApplicationNotFoundErr);
}

// Checks the request and returns at once; the work runs on a worker thread. The done function is
// called later, and only if this returned noErr. The item keeps its own name, so /a/b sent to /c
// becomes /c/b. Both paths must be absolute.
OSStatus PXTransferItemToFolder(const char* itemPath, const char* folderPath, Boolean copy,
                                Boolean replacing, PXFileWorkDone done, void* context) {
    if (!itemPath || !folderPath || itemPath[0] != '/' || folderPath[0] != '/')
        return paramErr;
    GFile* source = g_file_new_for_path(itemPath);
    GFile* folder = g_file_new_for_path(folderPath);
    gchar* name = g_file_get_basename(source);
    GFile* target = g_file_get_child(folder, name);
    g_free(name);
    OSStatus status = noErr;
    if (!g_file_query_exists(source, nullptr))
        status = fnfErr;
    else if (g_file_query_file_type(folder, GFileQueryInfoFlags(0), nullptr) !=
                 G_FILE_TYPE_DIRECTORY ||
             IsSameOrInside(source, folder) || g_file_equal(source, target))
        status = paramErr;
    else if (g_file_query_exists(target, nullptr)) {
        GError* error = nullptr;
        // When replacing, the existing item goes to the trash first, since the later steps refuse
        // to overwrite a name that is still taken. If it cannot be trashed, nothing is
        // transferred.
        status = !replacing                              ? dupFNErr
                 : g_file_trash(target, nullptr, &error) ? OSStatus(noErr)
                                                         : StatusOf(error);
    }
    g_object_unref(folder);
    if (status != noErr) {
        g_object_unref(source);
        g_object_unref(target);
        return status;
    }
    // From here the transfer owns the source and target references, and FreeTransfer releases
    // them.
    auto* t = new PXFileTransfer;
    t->source = source;
    t->target = target;
    t->copy = copy;
    t->done = done;
    t->context = context;
    t->cancel = g_cancellable_new();
    GTask* task = g_task_new(nullptr, nullptr, TransferEnded, nullptr);
    g_task_set_task_data(task, t, FreeTransfer);
    ++gPendingWork;
    gTransfers.push_back(t);
    t->showTimer = g_timeout_add(kPXTransferShownAfterMillis, ShowLongTransfer, t);
    g_task_run_in_thread(task, RunTransfer);
    // The running thread keeps its own reference to the task, so this one can go at once.
    g_object_unref(task);
    return noErr;
}

// Accepts only the root of a mounted volume, not a path inside one. Ejecting is preferred, and
// unmounting is used when the mount cannot be ejected. After noErr the outcome arrives through
// done.
OSStatus PXEjectVolumeAt(const char* path, PXEjectionDone done, void* context) {
    if (!path || path[0] != '/')
        return paramErr;
    GFile* file = g_file_new_for_path(path);
    GMount* mount = g_file_find_enclosing_mount(file, nullptr, nullptr);
    GFile* root = mount ? g_mount_get_root(mount) : nullptr;
    bool isRoot = root && g_file_equal(root, file);
    if (root)
        g_object_unref(root);
    g_object_unref(file);
    // A missing mount leaves isRoot false, which keeps the calls after it from receiving null.
    if (!isRoot || !(g_mount_can_eject(mount) || g_mount_can_unmount(mount))) {
        if (mount)
            g_object_unref(mount);
        return paramErr;
    }
    auto* e = new Ejection{done, context, bool(g_mount_can_eject(mount))};
    ++gPendingWork;
    if (e->eject)
        g_mount_eject_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, EjectionEnded,
                                     e);
    else
        g_mount_unmount_with_operation(mount, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr, EjectionEnded,
                                       e);
    g_object_unref(mount);
    return noErr;
}

// Asks every running transfer to stop, then runs the main loop itself, because TransferEnded
// empties gTransfers from there. Callers must therefore expect done functions and other loop
// events to run inside this call. With seconds at 1.5 the wait lasts at most about 1500 ms, apart
// from time spent in a handler.
void PXStopFileTransfers(double seconds) {
    for (PXFileTransfer* t : gTransfers)
        g_cancellable_cancel(t->cancel);
    // The wait ends with the last transfer, or with the time given.
    GSource* limit = g_timeout_source_new(guint(seconds * 1000));
    g_source_set_callback(
        limit, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(limit, nullptr);
    // The timer's callback removes its source, which marks it destroyed and ends the loop. The
    // timer also wakes an iteration that would otherwise block with no events.
    while (!gTransfers.empty() && !g_source_is_destroyed(limit))
        g_main_context_iteration(nullptr, TRUE);
    g_source_destroy(limit);
    g_source_unref(limit);
}

UInt32 PXPendingFileWork() {
    return gPendingWork;
}

// Counts transfers that were cancelled but have not ended yet. Ejections are not included, though
// PXPendingFileWork does count them.
UInt32 PXFileWorkBeingStopped() {
    return UInt32(std::count_if(gTransfers.begin(), gTransfers.end(), [](PXFileTransfer* t) {
        return g_cancellable_is_cancelled(t->cancel);
    }));
}
