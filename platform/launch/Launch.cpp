/*
 * Opens items with desktop applications through GIO, tells which applications take an item, reads
 * link files and saves dropped data to new files. Launching with a named application goes from its
 * URL through AppInfoForURL, which applies the launch rules and yields a GAppInfo, to LaunchWith,
 * which hands over the items as URIs. The queries first turn an item into a content type, or a
 * scheme handler's type, then match it against GIO's registrations or an entry's own MimeType key.
 * GLib errors become OSStatus codes in StatusForGError. The functions share no changing state, so
 * they need no order of calls.
 */
#include "platform/launch/Launch.h"

#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"
#include "platform/launch/LaunchRules.h"
#include "platform/processes/ProcessesInternal.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Falls back to the URL as given when no absolute form can be made. The url must not be null;
// callers check that first.
std::string UriOf(CFURLRef url) {
    CFRef<CFURLRef> absolute(CFURLCopyAbsoluteURL(url));
    return PXStringUTF8(CFURLGetString(absolute ? absolute.get() : url));
}

// Takes ownership of the error and frees it, so a caller must not touch it afterwards. A null
// error, or one that fits no case below, gives kLSUnknownErr.
OSStatus StatusForGError(GError* error) {
    if (!error)
        return kLSUnknownErr;
    OSStatus status = kLSUnknownErr;
    if (error->domain == G_IO_ERROR &&
        (error->code == G_IO_ERROR_NOT_SUPPORTED || error->code == G_IO_ERROR_NOT_FOUND))
        status = kLSApplicationNotFoundErr;
    else if (error->domain == G_IO_ERROR && error->code == G_IO_ERROR_PERMISSION_DENIED)
        status = kLSNoLaunchPermissionErr;
    else if (error->domain == G_SPAWN_ERROR && error->code == G_SPAWN_ERROR_NOENT)
        status = kLSNoExecutableErr;
    g_error_free(error);
    return status;
}

// The application a URL names: a .desktop file, or an executable file that
// gets the items as its arguments. An application about to run is one the
// launch rules let run (a desktop entry as it was judged); one only asked
// about the items it opens is read as it is. desktopFile is the entry's path.
GAppInfo* AppInfoForURL(CFURLRef appURL, bool filesOnly, bool toRun, std::string* desktopFile,
                        OSStatus* status) {
    // The caller owns the returned object and releases it with g_object_unref. On a null return,
    // status holds the reason.
    UInt8 path[4096];
    if (!CFURLGetFileSystemRepresentation(appURL, true, path, sizeof path)) {
        *status = paramErr;
        return nullptr;
    }
    // p points into path or, for a bundle, into bundleProgram, so both buffers have to live as
    // long as p is used.
    const char* p = reinterpret_cast<const char*>(path);
    // A bundle starts as the program its Info.plist names.
    std::string bundleProgram;
    // Only p is replaced here, so a bundle's program still passes through the same checks below as
    // a program named directly.
    if (g_str_has_suffix(p, ".app") && g_file_test(p, G_FILE_TEST_IS_DIR)) {
        bundleProgram = pxproc::BundleExecutable(p);
        if (bundleProgram.empty()) {
            *status = kLSNotAnApplicationErr;
            return nullptr;
        }
        p = bundleProgram.c_str();
    }
    // desktopFile is filled in only on this branch. It stays empty for a plain executable, which
    // is how LaunchWith knows that there is no entry to name.
    if (g_str_has_suffix(p, ".desktop")) {
        *desktopFile = p;
        if (toRun)
            return G_APP_INFO(PXLoadDesktopEntryToRun(p, status));
        GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(p);
        *status = info ? noErr : kLSNotAnApplicationErr;
        return G_APP_INFO(info);
    }
    struct stat st;
    // Checked before the launch rules so that a missing file is told as fnfErr and not as
    // something that is no application.
    if (stat(p, &st) != 0) {
        *status = fnfErr;
        return nullptr;
    }
    if (!PXMayRunAsProgram(p)) {
        *status = kLSNotAnApplicationErr;
        return nullptr;
    }
    GError* error = nullptr;
    // The path is quoted into one argument; the items follow as further
    // arguments: paths when every item is a file, else URIs.
    const std::string commandLine = PXQuoteExecArgument(p) + (filesOnly ? " %F" : " %U");
    GAppInfo* info = g_app_info_create_from_commandline(
        commandLine.c_str(), nullptr,
        filesOnly ? G_APP_INFO_CREATE_NONE : G_APP_INFO_CREATE_SUPPORTS_URIS, &error);
    *status = info ? noErr : StatusForGError(error);
    return info;
}

// One item that is not a file makes the result false, and the program then gets URIs for its files
// too: a file URL with an https URL gives false. A null or empty list gives true, a null entry
// false. The scheme is compared without regard to case.
bool AllFileURLs(CFArrayRef items) {
    CFIndex count = items ? CFArrayGetCount(items) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        auto url = static_cast<CFURLRef>(CFArrayGetValueAtIndex(items, i));
        CFRef<CFStringRef> scheme(url ? CFURLCopyScheme(url) : nullptr);
        if (!scheme || CFStringCompare(scheme, CFSTR("file"), kCFCompareCaseInsensitive) != 0)
            return false;
    }
    return true;
}

OSStatus LaunchWith(GAppInfo* app, const std::string& desktopFile, CFArrayRef items) {
    // Done before anything is allocated, so this early return has nothing to free.
    const OSStatus startable = PXCheckCommandProgram(app);
    if (startable != noErr)
        return startable;
    GList* uris = nullptr;
    CFIndex count = items ? CFArrayGetCount(items) : 0;
    // Prepending is cheap but reverses the order, so the walk runs backwards: A, B, C are added as
    // C, B, A and the list reads A, B, C. With no items it starts at -1 and does nothing. Entries
    // that are null or no URL are left out.
    for (CFIndex i = count - 1; i >= 0; --i) {
        auto url = static_cast<CFURLRef>(CFArrayGetValueAtIndex(items, i));
        if (url && CFGetTypeID(url) == CFURLGetTypeID())
            uris = g_list_prepend(uris, g_strdup(UriOf(url).c_str()));
    }
    GError* error = nullptr;
    GAppLaunchContext* context =
        PXNewAppLaunchContext(desktopFile.empty() ? nullptr : desktopFile.c_str());
    gboolean ok = g_app_info_launch_uris(app, uris, context, &error);
    g_object_unref(context);
    // The list and its strings belong to this function, whether or not the launch worked.
    g_list_free_full(uris, g_free);
    return ok ? noErr : StatusForGError(error);
}

} // namespace

// GIO chooses the application here and its URL is not looked up, so launchedURL comes back null
// even on success.
OSStatus LSOpenCFURLRef(CFURLRef url, CFURLRef* launchedURL) {
    if (launchedURL)
        *launchedURL = nullptr;
    if (!url)
        return paramErr;
    return PXOpenURIWithDefaultApplication(UriOf(url).c_str());
}

OSStatus PXOpenURIWithDefaultApplication(const char* uri) {
    if (!uri || !*uri)
        return paramErr;
    GError* error = nullptr;
    // The context is needed only for the launch call and is released before the error is looked
    // at.
    GAppLaunchContext* context = PXNewAppLaunchContext();
    gboolean ok = g_app_info_launch_default_for_uri(uri, context, &error);
    g_object_unref(context);
    return ok ? OSStatus(noErr) : StatusForGError(error);
}

// Without appURL, every item goes to the default application for its own kind; with it, one
// application gets the whole list in a single launch. Only the second way sets launchedURL.
OSStatus LSOpenFromURLSpec(const LSLaunchURLSpec* specRec, CFURLRef* launchedURL) {
    if (launchedURL)
        *launchedURL = nullptr;
    if (!specRec)
        return paramErr;
    if (!specRec->appURL) {
        CFIndex count = specRec->itemURLs ? CFArrayGetCount(specRec->itemURLs) : 0;
        for (CFIndex i = 0; i < count; ++i) {
            OSStatus err = LSOpenCFURLRef(
                static_cast<CFURLRef>(CFArrayGetValueAtIndex(specRec->itemURLs, i)), nullptr);
            // The first failure ends the loop. Items before it have already been opened and stay
            // so.
            if (err != noErr)
                return err;
        }
        // Neither an application nor an item leaves nothing to do, which counts as a wrong
        // parameter.
        return count > 0 ? noErr : paramErr;
    }
    OSStatus status = noErr;
    std::string desktopFile;
    GAppInfo* app =
        AppInfoForURL(specRec->appURL, AllFileURLs(specRec->itemURLs), true, &desktopFile, &status);
    if (!app)
        return status;
    status = LaunchWith(app, desktopFile, specRec->itemURLs);
    g_object_unref(app);
    // Retained for the caller, who has to release it.
    if (status == noErr && launchedURL)
        *launchedURL = static_cast<CFURLRef>(CFRetain(specRec->appURL));
    return status;
}

namespace {

// Link files are a few lines; anything larger is not one.
constexpr off_t kLinkFileLimit = 64 * 1024;

// The group's URL when the group is a link's.
gchar* LinkURL(GKeyFile* file) {
    // A Desktop Entry group decides alone: when its Type is missing or not Link the result is
    // null, even if an InternetShortcut group follows. The string returned is the caller's to
    // g_free.
    if (g_key_file_has_group(file, G_KEY_FILE_DESKTOP_GROUP)) {
        gchar* type = g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP,
                                            G_KEY_FILE_DESKTOP_KEY_TYPE, nullptr);
        const bool link = type && std::string(type) == G_KEY_FILE_DESKTOP_TYPE_LINK;
        g_free(type);
        return link ? g_key_file_get_string(file, G_KEY_FILE_DESKTOP_GROUP,
                                            G_KEY_FILE_DESKTOP_KEY_URL, nullptr)
                    : nullptr;
    }
    return g_key_file_get_string(file, "InternetShortcut", "URL", nullptr);
}

} // namespace

// stat follows symbolic links, so a link to a regular file is accepted, while a folder or a pipe
// is refused before any read. A file of exactly 65536 bytes is still read, one of 65537 is not.
// Null stands for every failure; otherwise the caller releases the string.
CFStringRef PXCopyLinkFileURL(const char* path) {
    struct stat st;
    if (!path || stat(path, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kLinkFileLimit)
        return nullptr;
    GKeyFile* file = g_key_file_new();
    // LinkURL hands back a copy, so the key file can be freed before the URL is used.
    gchar* url =
        g_key_file_load_from_file(file, path, G_KEY_FILE_NONE, nullptr) ? LinkURL(file) : nullptr;
    g_key_file_free(file);
    // Key files can hold arbitrary bytes, so the value is checked as UTF-8 before it becomes a
    // string. An empty URL counts as none.
    CFStringRef out = url && *url && g_utf8_validate(url, -1, nullptr)
                          ? CFStringCreateWithCString(nullptr, url, kCFStringEncodingUTF8)
                          : nullptr;
    g_free(url);
    return out;
}

namespace {

// A local file's content type; empty when it cannot be read.
std::string ContentTypeOfFile(GFile* file) {
    std::string type;
    // Symbolic links are followed, so a link has its target's type. The type string belongs to
    // info and is copied before info is released.
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE,
                                        G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
    if (info && g_file_info_get_content_type(info))
        type = g_file_info_get_content_type(info);
    if (info)
        g_object_unref(info);
    return type;
}

// The content type (or the scheme handler's type) the applications are
// looked up by; empty when it cannot be read.
std::string ContentTypeOfURL(CFURLRef url) {
    const std::string uri = UriOf(url);
    GFile* file = g_file_new_for_uri(uri.c_str());
    std::string type;
    // A native file that cannot be read leaves the type empty; it does not fall back to a scheme
    // handler. A URL of scheme https gives "x-scheme-handler/https".
    if (g_file_is_native(file)) {
        type = ContentTypeOfFile(file);
    } else if (char* scheme = g_uri_parse_scheme(uri.c_str())) {
        type = std::string("x-scheme-handler/") + scheme;
        g_free(scheme);
    }
    g_object_unref(file);
    return type;
}

// The types the desktop entry's MimeType key names; none for a program
// that is no desktop entry.
std::vector<std::string> DeclaredTypes(GAppInfo* app) {
    std::vector<std::string> declared;
    if (!G_IS_DESKTOP_APP_INFO(app))
        return declared;
    gchar* types = g_desktop_app_info_get_string(G_DESKTOP_APP_INFO(app), "MimeType");
    if (types) {
        // The key's list usually ends in a semicolon: "text/plain;image/png;" splits into three
        // parts, the last one empty, and empty parts are dropped.
        gchar** each = g_strsplit(types, ";", -1);
        for (gchar** t = each; *t; ++t)
            if (**t)
                declared.emplace_back(*t);
        g_strfreev(each);
        g_free(types);
    }
    return declared;
}

// Whether the declared types name the type or a type it is a kind of.
bool NamesType(const std::vector<std::string>& declared, const std::string& type) {
    // The order of the arguments matters: a declared general type covers a more special one, not
    // the other way round. An empty list matches nothing.
    for (const std::string& each : declared)
        if (g_content_type_is_a(type.c_str(), each.c_str()))
            return true;
    return false;
}

// An application without declared types gives false here, so it does not turn up in the list
// AppsDeclaringType builds.
bool DeclaresType(GAppInfo* app, const std::string& type) {
    return NamesType(DeclaredTypes(app), type);
}

// Each match gets a reference of its own, because the full list is released with its references.
// The result is thus owned just like that of g_app_info_get_all_for_type, and the caller frees
// either in the same way.
GList* AppsDeclaringType(const std::string& type) {
    GList* found = nullptr;
    GList* all = g_app_info_get_all();
    for (GList* a = all; a; a = a->next)
        if (DeclaresType(G_APP_INFO(a->data), type))
            found = g_list_append(found, g_object_ref(a->data));
    g_list_free_full(all, g_object_unref);
    return found;
}

// Applications without a desktop file are passed over silently, so the array can end up shorter
// than the list it is made from. The array keeps its own reference to the URL.
void AppendDesktopFile(CFMutableArrayRef out, GAppInfo* app) {
    if (!G_IS_DESKTOP_APP_INFO(app))
        return;
    const char* path = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(app));
    if (!path)
        return;
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path), CFIndex(strlen(path)), false));
    if (url)
        CFArrayAppendValue(out, url.get());
}

} // namespace

// The default application comes first, then the others. A null url gives null, but an unknown type
// or no match gives an empty array; the caller releases it.
CFArrayRef LSCopyApplicationURLsForURL(CFURLRef url, LSRolesMask) {
    if (!url)
        return nullptr;
    CFMutableArrayRef out = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    const std::string type = ContentTypeOfURL(url);
    if (type.empty())
        return out;
    // FALSE means that an application need not support URIs, so one that takes only file paths
    // counts too.
    GAppInfo* preferred = g_app_info_get_default_for_type(type.c_str(), FALSE);
    if (preferred)
        AppendDesktopFile(out, preferred);
    GList* all = g_app_info_get_all_for_type(type.c_str());
    // Without the desktop's MIME cache the registered list is empty: the
    // entries' own MimeType keys say then.
    if (!all)
        all = AppsDeclaringType(type);
    // The default is already in the array, so it is skipped here to appear once.
    for (GList* a = all; a; a = a->next)
        if (!preferred || !g_app_info_equal(G_APP_INFO(a->data), preferred))
            AppendDesktopFile(out, G_APP_INFO(a->data));
    g_list_free_full(all, g_object_unref);
    if (preferred)
        g_object_unref(preferred);
    return out;
}

// A null url, an unreadable type, no default and a default without a desktop file all end the same
// way: null, with kLSApplicationNotFoundErr in error when asked for. The caller releases the URL
// or the error.
CFURLRef LSCopyDefaultApplicationURLForURL(CFURLRef url, LSRolesMask, CFErrorRef* error) {
    if (error)
        *error = nullptr;
    const std::string type = url ? ContentTypeOfURL(url) : std::string();
    GAppInfo* preferred =
        type.empty() ? nullptr : g_app_info_get_default_for_type(type.c_str(), FALSE);
    CFRef<CFMutableArrayRef> one(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    if (preferred) {
        AppendDesktopFile(one, preferred);
        g_object_unref(preferred);
    }
    if (CFArrayGetCount(one) == 0) {
        if (error)
            *error =
                CFErrorCreate(nullptr, kCFErrorDomainOSStatus, kLSApplicationNotFoundErr, nullptr);
        return nullptr;
    }
    // The array gives up its reference on return, so the URL needs one more for the caller.
    return static_cast<CFURLRef>(CFRetain(CFArrayGetValueAtIndex(one, 0)));
}

OSStatus LSCanRefAcceptItem(const FSRef* item, const FSRef* target, LSRolesMask, LSAcceptanceFlags,
                            Boolean* accepts) {
    if (!item || !target || !accepts)
        return paramErr;
    *accepts = false;
    UInt8 itemPath[4096], appPath[4096];
    if (FSRefMakePath(item, itemPath, sizeof itemPath) != noErr ||
        FSRefMakePath(target, appPath, sizeof appPath) != noErr)
        return fnfErr;
    const char* application = reinterpret_cast<const char*>(appPath);
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, appPath, CFIndex(strlen(application)), false));
    OSStatus status = url ? OSStatus(noErr) : OSStatus(paramErr);
    std::string desktopFile;
    // Nothing is run here, so the entry is read without the launch rules; the item is an FSRef,
    // hence filesOnly.
    GAppInfo* app = url ? AppInfoForURL(url.get(), true, false, &desktopFile, &status) : nullptr;
    if (!app)
        return status;
    // A program that declares no types is asked to open anything.
    const std::vector<std::string> declared = DeclaredTypes(app);
    if (declared.empty()) {
        *accepts = true;
    } else {
        GFile* file = g_file_new_for_path(reinterpret_cast<const char*>(itemPath));
        // An item whose type cannot be read is not accepted, yet the call itself still returns
        // noErr.
        const std::string type = ContentTypeOfFile(file);
        g_object_unref(file);
        *accepts = !type.empty() && NamesType(declared, type);
    }
    g_object_unref(app);
    return noErr;
}

// Unlike LSCanRefAcceptItem, an application that declares no types gives false here, as does any
// failure on the way.
Boolean PXApplicationDeclaresContentType(const FSRef* application, const char* contentType) {
    UInt8 appPath[4096];
    if (!application || !contentType ||
        FSRefMakePath(application, appPath, sizeof appPath) != noErr)
        return false;
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        nullptr, appPath, CFIndex(strlen(reinterpret_cast<const char*>(appPath))), false));
    OSStatus status = noErr;
    std::string desktopFile;
    GAppInfo* app = url ? AppInfoForURL(url.get(), true, false, &desktopFile, &status) : nullptr;
    if (!app)
        return false;
    const bool declared = NamesType(DeclaredTypes(app), contentType);
    g_object_unref(app);
    return declared;
}

namespace {

// The content type's usual extension with its dot; empty when it has none.
std::string ExtensionOf(const char* contentType) {
    // The match is exact, so a type in other letter case or with parameters, such as
    // "text/plain;charset=utf-8", gets no extension.
    static const struct {
        const char* type;
        const char* extension;
    } kExtensions[] = {{"text/plain", ".txt"},  {"image/png", ".png"},
                       {"image/jpeg", ".jpg"},  {"image/gif", ".gif"},
                       {"image/tiff", ".tiff"}, {"application/pdf", ".pdf"}};
    for (const auto& e : kExtensions)
        if (strcmp(e.type, contentType) == 0)
            return e.extension;
    return std::string();
}

// Bounds the search for a free name, so that a folder full of such files ends in dupFNErr.
constexpr int kMaxDroppedNameTries = 1000;

} // namespace

OSStatus PXWriteDroppedContent(const FSRef* folder, const char* contentType, const void* bytes,
                               size_t length, std::string* path) {
    UInt8 folderPath[4096];
    if (!folder || !contentType || (!bytes && length) || !path ||
        FSRefMakePath(folder, folderPath, sizeof folderPath) != noErr)
        return paramErr;
    const std::string base = std::string(reinterpret_cast<const char*>(folderPath)) + "/Dropped";
    const std::string extension = ExtensionOf(contentType);
    for (int n = 1; n <= kMaxDroppedNameTries; ++n) {
        // For image/png the names tried are "Dropped.png", "Dropped 2.png" and so on up to
        // "Dropped 1000.png".
        const std::string candidate =
            base + (n == 1 ? std::string() : " " + std::to_string(n)) + extension;
        // O_EXCL makes the test for the name and the creation one step, so an existing file is not
        // overwritten even if it appears at that moment. Only the user can read the new file.
        const int fd =
            open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a taken name leads to another try; any other failure, such as a folder without
        // write permission, would meet the next name as well.
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return ioErr;
        const auto* p = static_cast<const char*>(bytes);
        size_t done = 0;
        // write may take fewer bytes than offered, so the loop goes on from done. With a length of
        // zero it does not run, bytes may be null and an empty file results.
        while (done < length) {
            const ssize_t w = write(fd, p + done, length - done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                break;
            done += size_t(w);
        }
        // Some write errors show only when the data reaches the disk, so fsync has to succeed
        // before the file counts as whole.
        const bool whole = done == length && fsync(fd) == 0;
        close(fd);
        if (!whole) {
            // Removes the partial file, so that a failed drop leaves no cut-off content behind;
            // path stays unchanged.
            unlink(candidate.c_str());
            return ioErr;
        }
        *path = candidate;
        return noErr;
    }
    return dupFNErr;
}
