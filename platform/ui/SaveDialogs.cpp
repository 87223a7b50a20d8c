/*
 * Asks the user for a folder and a new name, through a GTK file chooser or an installed responder
 * that stands in for it. The reply is cleared first, and a responder is asked before the toolkit
 * is started, so it can answer where there is no display. When the dialog is accepted, the chosen
 * path is split into a folder reference and a plain name.
 */
#include "platform/ui/SaveDialogs.h"

#include "platform/ui/Toolkit.h"

#include <gtk/gtk.h>
#include <string>
#include <sys/stat.h>

namespace {

PXSaveResponder gSaveResponder = nullptr;
void* gSaveResponderContext = nullptr;

// The chosen path split into its folder and its name.
OSStatus ReplyFromPath(const std::string& path, PXSaveReply* reply) {
    const size_t slash = path.rfind('/');
    // A path without a slash, or ending in one, has no name to give. "/a/b.txt" splits into "/a"
    // and "b.txt", and "/b.txt" into "/" and "b.txt".
    if (slash == std::string::npos || slash + 1 >= path.size())
        return bdNamErr;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    reply->name = path.substr(slash + 1);
    struct stat info;
    // lstat does not follow links, so a symbolic link whose target is gone still counts as an
    // existing item.
    reply->replacing = lstat(path.c_str(), &info) == 0;
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &reply->folder, nullptr);
}

} // namespace

OSStatus PXRunSaveDialog(const PXSaveRequest& request, PXSaveReply* reply) {
    if (!reply)
        return paramErr;
    *reply = PXSaveReply{};
    if (gSaveResponder)
        return gSaveResponder(request, reply, gSaveResponderContext) ? noErr : userCanceledErr;
    if (!PXToolkitInit())
        return unimpErr;
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        request.message.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SAVE, "_Cancel",
        GTK_RESPONSE_CANCEL, "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (request.hasStartFolder) {
        char path[4096];
        if (FSRefMakePath(&request.startFolder, reinterpret_cast<UInt8*>(path), sizeof path) ==
            noErr)
            gtk_file_chooser_set_current_folder(chooser, path);
    }
    gtk_file_chooser_set_current_name(chooser, request.suggestedName.c_str());
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    OSStatus err = userCanceledErr;
    if (PXRunToolkitDialog(dialog) == GTK_RESPONSE_ACCEPT) {
        gchar* path = gtk_file_chooser_get_filename(chooser);
        err = path ? ReplyFromPath(path, reply) : userCanceledErr;
        g_free(path);
    }
    gtk_widget_destroy(dialog);
    return err;
}

void PXSetSaveResponder(PXSaveResponder responder, void* context) {
    gSaveResponder = responder;
    gSaveResponderContext = context;
}
