/*
 * Lets the user pick one existing file or folder in the toolkit's chooser and hands it back as an
 * FSRef. Both entry points refuse a null result pointer, then let a responder answer if one is
 * set, and only otherwise start the toolkit, build a chooser and leave it to RunChooser, which
 * runs and destroys it. The responder and its context are shared by the two. A choice not made, by
 * user or responder, comes back as userCanceledErr.
 */
#include "platform/ui/ChooseDialog.h"

#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>

namespace {

PXChooseObjectResponder gChooseResponder = nullptr;
void* gChooseResponderContext = nullptr;

// Preselects the item. With none given, or one whose path cannot be made, the chooser opens where
// the toolkit puts it.
void ShowItem(GtkFileChooser* chooser, const FSRef* shown) {
    UInt8 path[4096];
    if (!shown || FSRefMakePath(shown, path, sizeof path) != noErr)
        return;
    gtk_file_chooser_select_filename(chooser, reinterpret_cast<const char*>(path));
}

// Runs the chooser modally and takes the chosen item; the dialog goes.
OSStatus RunChooser(GtkWidget* dialog, FSRef* chosen) {
    // Stays so when the dialog is cancelled or closed, and also when the accepted item has no
    // local file name.
    OSStatus result = userCanceledErr;
    if (PXRunToolkitDialog(dialog) == GTK_RESPONSE_ACCEPT) {
        gchar* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
        if (file)
            result = FSPathMakeRef(reinterpret_cast<const UInt8*>(file), chosen, nullptr);
        g_free(file);
    }
    gtk_widget_destroy(dialog);
    return result;
}

} // namespace

// Null brings the real dialogs back. The context is only stored, so it must stay valid while the
// responder may be called.
void PXSetChooseObjectResponder(PXChooseObjectResponder responder, void* context) {
    gChooseResponder = responder;
    gChooseResponderContext = context;
}

OSStatus PXRunChooseObjectDialog(const char* prompt, const FSRef* shown, Boolean folder,
                                 FSRef* chosen) {
    if (!chosen)
        return paramErr;
    // Asked before the toolkit is started, so an answer needs no display.
    if (gChooseResponder)
        return gChooseResponder(prompt ? prompt : "", shown, folder, chosen,
                                gChooseResponderContext)
                   ? noErr
                   : userCanceledErr;
    if (!PXToolkitInit())
        return unimpErr;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        prompt, nullptr,
        folder ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Choose", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    ShowItem(chooser, shown);
    return RunChooser(dialog, chosen);
}

namespace {

// Folders are shown whatever the filter says, so that the user can walk into them; the caller's
// filter judges the rest. An item whose catalog information cannot be read counts as no folder and
// goes to the filter.
gboolean FilterAccepts(const GtkFileFilterInfo* info, gpointer data) {
    auto filter = reinterpret_cast<PXChooseFilter>(data);
    FSRef item;
    // Entries without a local path, or whose path gives no FSRef, are hidden, as the filter could
    // not be asked about them.
    if (!info->filename ||
        FSPathMakeRef(reinterpret_cast<const UInt8*>(info->filename), &item, nullptr) != noErr)
        return FALSE;
    Boolean folder = false;
    FSCatalogInfo catalog{};
    if (FSGetCatalogInfo(&item, kFSCatInfoNodeFlags, &catalog, nullptr, nullptr, nullptr) == noErr)
        folder = (catalog.nodeFlags & kFSNodeIsDirectoryMask) != 0;
    return folder || filter(&item);
}

} // namespace

OSStatus PXRunChooseFileDialog(const PXChooseRequest& request, FSRef* chosen) {
    if (!chosen)
        return paramErr;
    const char* message = request.message ? request.message : "";
    if (gChooseResponder)
        return gChooseResponder(message, request.startFolder, request.orFolder, chosen,
                                gChooseResponderContext)
                   ? noErr
                   : userCanceledErr;
    if (!PXToolkitInit())
        return unimpErr;
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(message, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_select_multiple(chooser, FALSE);
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    UInt8 path[4096];
    if (request.startFolder && FSRefMakePath(request.startFolder, path, sizeof path) == noErr)
        gtk_file_chooser_set_current_folder(chooser, reinterpret_cast<const char*>(path));
    if (request.filter) {
        // The chooser takes over the new filter's floating reference, so it is not released here.
        // The filter function itself travels as the data pointer, which is why no destroy callback
        // is given.
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_FILENAME, FilterAccepts,
                                   reinterpret_cast<gpointer>(request.filter), nullptr);
        gtk_file_chooser_set_filter(chooser, filter);
    }
    return RunChooser(dialog, chosen);
}
