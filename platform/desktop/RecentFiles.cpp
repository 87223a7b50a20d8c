/*
 * Turns the file reference into a path and then a file URI for GTK's default recent manager,
 * starting the toolkit first because that manager depends on it.
 */
#include "platform/desktop/RecentFiles.h"

#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

OSStatus PXAddToRecentlyUsedFiles(const FSRef* file) {
    if (!file)
        return paramErr;
    UInt8 path[4096];
    if (FSRefMakePath(file, path, sizeof path) != noErr)
        return paramErr;
    if (!PXToolkitInit())
        return unimpErr;
    gchar* uri = g_filename_to_uri(reinterpret_cast<const char*>(path), nullptr, nullptr);
    if (!uri)
        return paramErr;
    gboolean added = gtk_recent_manager_add_item(gtk_recent_manager_get_default(), uri);
    g_free(uri);
    return added ? noErr : paramErr;
}
