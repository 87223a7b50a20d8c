/*
 * Finds or removes the traces of one application in the desktop's list of recently used files. The
 * application is first turned into a set of names and program file names, and entries are matched
 * against that set by registered name or by command. Reading and forgetting then share a path:
 * load the list, gather the matching entries newest first, and either turn them into URLs or strip
 * the application from them. Removals stay in memory until the list is written back at the end.
 */
#include "platform/launch/RecentDocuments.h"

#include "platform/cf/CFRef.h"
#include "platform/files/Files.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <algorithm>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// The names the list may know the application by, folded for comparing.
struct Known {
    std::vector<std::string> names;    // entry file name, display name, program
    std::vector<std::string> programs; // program file names
};

std::string Folded(const char* text) {
    gchar* folded = g_utf8_casefold(text, -1);
    std::string out = folded ? folded : "";
    g_free(folded);
    return out;
}

std::string BaseName(const char* path) {
    gchar* base = g_path_get_basename(path);
    std::string out = base ? base : "";
    g_free(base);
    return out;
}

// An entry gedit.desktop with the name "Text Editor" and the program /usr/bin/gedit gives programs
// {gedit} and names {text editor, gedit, gedit}; duplicates do no harm, since the vectors are only
// searched. An entry that GLib cannot load is still known by its file name without the suffix.
// False when there is no application or its path cannot be had.
bool KnowApplication(const FSRef* application, Known* known) {
    char path[PATH_MAX];
    if (!application ||
        FSRefMakePath(application, reinterpret_cast<UInt8*>(path), sizeof path) != noErr)
        return false;
    std::string base = BaseName(path);
    const std::string suffix = ".desktop";
    // The size test leaves a file called just ".desktop" to the other branch, so the base name
    // never becomes empty here.
    if (base.size() > suffix.size() && base.ends_with(suffix)) {
        base.resize(base.size() - suffix.size());
        if (GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(path)) {
            if (const char* name = g_app_info_get_name(G_APP_INFO(info)))
                known->names.push_back(Folded(name));
            if (const char* program = g_app_info_get_executable(G_APP_INFO(info)))
                known->programs.push_back(BaseName(program));
            g_object_unref(info);
        }
    } else {
        known->programs.push_back(base);
    }
    known->names.push_back(Folded(base.c_str()));
    for (const std::string& program : known->programs)
        known->names.push_back(Folded(program.c_str()));
    return true;
}

bool Contains(const std::vector<std::string>& list, const std::string& value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// The program of a command line as the list stores it ("gedit %u").
std::string ProgramOf(const char* command) {
    gint argc = 0;
    gchar** argv = nullptr;
    std::string program;
    // "/usr/bin/gedit %u" gives "gedit". A null command or one that does not parse gives an empty
    // string; argv is then still null, which g_strfreev accepts.
    if (command && g_shell_parse_argv(command, &argc, &argv, nullptr) && argc > 0)
        program = BaseName(argv[0]);
    g_strfreev(argv);
    return program;
}

// The name the list gives the application on the file's entry; empty when
// it names it not.
std::string RegisteredName(GBookmarkFile* list, const char* uri, const Known& known) {
    gsize count = 0;
    gchar** names = g_bookmark_file_get_applications(list, uri, &count, nullptr);
    std::string found;
    // Stops at the first match, so an application listed twice on a file yields one name per call.
    for (gsize i = 0; i < count && found.empty(); i++) {
        gchar* command = nullptr;
        g_bookmark_file_get_application_info(list, uri, names[i], &command, nullptr, nullptr,
                                             nullptr);
        // Registered names are compared without regard to case, program names exactly. The name is
        // returned as the list spells it, not folded, because the bookmark calls look it up by
        // that spelling.
        if (Contains(known.names, Folded(names[i])) || Contains(known.programs, ProgramOf(command)))
            found = names[i];
        g_free(command);
    }
    g_strfreev(names);
    return found;
}

// The desktop's list; null when there is none (missing is noErr in status,
// unreadable or damaged ioErr).
GBookmarkFile* LoadList(std::string* path, OSStatus* status = nullptr) {
    // The path is handed back even when loading fails; forgetting later writes the list to the
    // same path.
    gchar* file = g_build_filename(g_get_user_data_dir(), "recently-used.xbel", nullptr);
    *path = file;
    g_free(file);
    GBookmarkFile* list = g_bookmark_file_new();
    GError* error = nullptr;
    if (!g_bookmark_file_load_from_file(list, path->c_str(), &error)) {
        if (status)
            *status = g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_NOENT) ? noErr : ioErr;
        g_error_free(error);
        g_bookmark_file_free(list);
        return nullptr;
    }
    if (status)
        *status = noErr;
    return list;
}

// False for a URI that is not a local file, as no path comes of it. stat follows links, so a link
// whose target is gone counts as missing.
bool FileExists(const char* uri) {
    gchar* path = g_filename_from_uri(uri, nullptr, nullptr);
    struct stat st;
    const bool exists = path && stat(path, &st) == 0;
    g_free(path);
    return exists;
}

struct Listed {
    std::string uri;
    gint64 when;
};

// The URIs are copied out of the list, so a caller may remove entries from it while walking the
// result.
std::vector<Listed> ListedFiles(GBookmarkFile* list, const Known& known) {
    std::vector<Listed> files;
    gsize count = 0;
    gchar** uris = g_bookmark_file_get_uris(list, &count);
    for (gsize i = 0; i < count; i++) {
        const std::string name = RegisteredName(list, uris[i], known);
        if (name.empty())
            continue;
        GDateTime* stamp = nullptr;
        // The stamp stays the list's own and is not freed here. An entry without one counts as
        // time 0.
        g_bookmark_file_get_application_info(list, uris[i], name.c_str(), nullptr, nullptr, &stamp,
                                             nullptr);
        files.push_back({uris[i], stamp ? g_date_time_to_unix(stamp) : 0});
    }
    g_strfreev(uris);
    // Files with equal times keep the order they have in the list.
    std::stable_sort(files.begin(), files.end(),
                     [](const Listed& a, const Listed& b) { return a.when > b.when; });
    return files;
}

} // namespace

CFArrayRef PXCopyRecentDocumentsOfApplication(const FSRef* application, CFIndex limit) {
    Known known;
    if (!KnowApplication(application, &known))
        return nullptr;
    CFMutableArrayRef out = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    std::string path;
    GBookmarkFile* list = LoadList(&path);
    // A missing list and an unreadable one both give the empty array here, since no status is
    // asked for.
    if (!list || !out)
        return out;
    for (const Listed& file : ListedFiles(list, known)) {
        // Only files that were added count towards the limit: with limit 2 and the newest of three
        // files deleted, the other two are returned. A limit of zero or less gives an empty array.
        if (CFArrayGetCount(out) >= limit)
            break;
        if (!g_str_has_prefix(file.uri.c_str(), "file://") || !FileExists(file.uri.c_str()))
            continue;
        CFRef<CFURLRef> url(
            CFURLCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(file.uri.data()),
                                 CFIndex(file.uri.size()), kCFStringEncodingUTF8, nullptr));
        if (url)
            CFArrayAppendValue(out, url.get());
    }
    g_bookmark_file_free(list);
    return out;
}

OSStatus PXForgetRecentDocumentsOfApplication(const FSRef* application) {
    Known known;
    if (!KnowApplication(application, &known))
        return paramErr;
    std::string path;
    OSStatus status = noErr;
    GBookmarkFile* list = LoadList(&path, &status);
    // The status is noErr when the list does not exist, as there is nothing to forget.
    if (!list)
        return status;
    bool changed = false;
    for (const Listed& file : ListedFiles(list, known)) {
        // The application may be listed under more than one of its names.
        for (std::string name; !(name = RegisteredName(list, file.uri.c_str(), known)).empty();)
            if (!g_bookmark_file_remove_application(list, file.uri.c_str(), name.c_str(), nullptr))
                break;
        // A file that no other application opened leaves the list.
        gsize left = 0;
        // Only the count is wanted, so the returned names are freed at once.
        g_strfreev(g_bookmark_file_get_applications(list, file.uri.c_str(), &left, nullptr));
        if (left == 0)
            g_bookmark_file_remove_item(list, file.uri.c_str(), nullptr);
        changed = true;
    }
    // When no entry matched, nothing is written and the file on disk is left untouched.
    GError* error = nullptr;
    // Written to a new file that then replaces the list whole.
    const bool written = !changed || g_bookmark_file_to_file(list, path.c_str(), &error);
    if (error)
        g_error_free(error);
    g_bookmark_file_free(list);
    return written ? noErr : ioErr;
}
