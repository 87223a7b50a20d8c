/*
 * Turns the Launch Services and Process Manager launch calls into GLib launches. Each public call
 * gathers paths, arguments, environment and documents into one request, and a common function
 * classifies the application's path and starts it as a desktop entry, a bundle's executable or a
 * plain program. The new process ID is then noted and turned into a serial number for callers that
 * want one. Items that are not applications go to their default application instead. A separate
 * path finds installed applications by desktop-file ID or by name.
 */
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/launch/LaunchRules.h"
#include "platform/processes/Applications.h"
#include "platform/processes/ProcessesInternal.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Missing and None are kept apart because they end differently: nothing at the path gives fnfErr,
// while an existing file that is no application can still be opened as a document.
enum class AppKind { None, Missing, DesktopEntry, Bundle, Executable };

// Gives an empty string for a null or unresolvable reference; KindOf reports that as Missing, so
// callers need no check of their own before Launch.
std::string PathOf(const FSRef* ref) {
    UInt8 path[4096];
    if (!ref || FSRefMakePath(ref, path, sizeof path) != noErr)
        return {};
    return reinterpret_cast<const char*>(path);
}

bool PathEndsWith(const std::string& s, const char* tail) {
    size_t n = strlen(tail);
    // The length test comes first, because s.size() - n would wrap for a string shorter than the
    // tail.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// stat follows symbolic links, so a link is judged by its target. The name decides before the mode
// bits do: an executable file ending in ".desktop" is still a desktop entry, and a directory
// counts only when it ends in ".app".
AppKind KindOf(const std::string& path) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return AppKind::Missing;
    if (S_ISDIR(st.st_mode))
        return PathEndsWith(path, ".app") ? AppKind::Bundle : AppKind::None;
    if (!S_ISREG(st.st_mode))
        return AppKind::None;
    if (PathEndsWith(path, ".desktop"))
        return AppKind::DesktopEntry;
    return PXMayRunAsProgram(path.c_str()) ? AppKind::Executable : AppKind::None;
}

// What to start: the application, its arguments, its environment and the
// documents (file paths) it opens.
struct LaunchRequest {
    std::string application;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    // Handed to a desktop entry as file URIs, and to an executable as plain paths after its
    // arguments.
    std::vector<std::string> documents;
};

void NotePid(GDesktopAppInfo*, GPid pid, gpointer data) {
    *static_cast<pid_t*>(data) = pid_t(pid);
}

// Takes over the error and frees it. A refused permission gets its own status; any other failure,
// or no error at all, gives kLSNoExecutableErr.
OSStatus StatusOf(GError* error) {
    OSStatus status = kLSNoExecutableErr;
    if (error && error->domain == G_SPAWN_ERROR &&
        (error->code == G_SPAWN_ERROR_ACCES || error->code == G_SPAWN_ERROR_PERM))
        status = kLSNoLaunchPermissionErr;
    if (error)
        g_error_free(error);
    return status;
}

OSStatus LaunchDesktopEntry(const LaunchRequest& request, pid_t* pid) {
    OSStatus status = noErr;
    GDesktopAppInfo* info = PXLoadDesktopEntryToRun(request.application.c_str(), &status);
    if (!info)
        return status;
    // Checked before launching, so that a command that cannot run is reported with its own status
    // instead of a general launch failure.
    status = PXCheckCommandProgram(G_APP_INFO(info));
    if (status != noErr) {
        g_object_unref(info);
        return status;
    }
    GAppLaunchContext* context = PXNewAppLaunchContext(request.application.c_str());
    for (const auto& [name, value] : request.environment)
        g_app_launch_context_setenv(context, name.c_str(), value.c_str());
    GList* uris = nullptr;
    // Prepending while walking backwards keeps the order without searching for the list's end each
    // time: for a, b the list is first b, then a, b.
    for (auto it = request.documents.rbegin(); it != request.documents.rend(); ++it)
        uris = g_list_prepend(uris, g_filename_to_uri(it->c_str(), nullptr, nullptr));
    GError* error = nullptr;
    // GLib reports process IDs through NotePid. It may start several processes for an entry that
    // takes one file at a time, and then the last ID stays. If it reports none, pid remains 0 and
    // Launch notes no process.
    gboolean ok = g_desktop_app_info_launch_uris_as_manager(
        info, uris, context, G_SPAWN_SEARCH_PATH, nullptr, nullptr, NotePid, pid, &error);
    g_list_free_full(uris, g_free);
    g_object_unref(context);
    g_object_unref(info);
    return ok ? noErr : StatusOf(error);
}

OSStatus LaunchExecutable(const std::string& executable, const LaunchRequest& request, pid_t* pid) {
    // An argument vector, never a shell command line.
    std::vector<gchar*> argv;
    // The vector only borrows these strings; they belong to the caller and outlive the spawn call.
    // Argument "-n" and document "/a.txt" give the program, "-n", "/a.txt" and the closing null.
    argv.push_back(const_cast<gchar*>(executable.c_str()));
    for (const std::string& a : request.arguments)
        argv.push_back(const_cast<gchar*>(a.c_str()));
    for (const std::string& d : request.documents)
        argv.push_back(const_cast<gchar*>(d.c_str()));
    argv.push_back(nullptr);
    // This is a copy of our environment, so the request's values reach only the child.
    // g_environ_setenv may move the array, which is why its result is assigned back each time.
    gchar** envp = g_get_environ();
    for (const auto& [name, value] : request.environment)
        envp = g_environ_setenv(envp, name.c_str(), value.c_str(), TRUE);
    GPid child = 0;
    GError* error = nullptr;
    // The default flags search no PATH, so argv[0] must be the program's path, and they leave
    // reaping the child to GLib.
    gboolean ok = g_spawn_async(nullptr, argv.data(), envp, G_SPAWN_DEFAULT, nullptr, nullptr,
                                &child, &error);
    g_strfreev(envp);
    if (!ok)
        return StatusOf(error);
    *pid = pid_t(child);
    return noErr;
}

// Common end of all launch calls. The serial number is reset before anything can fail, so an early
// return never leaves a stale one.
OSStatus Launch(const LaunchRequest& request, ProcessSerialNumber* psn) {
    if (psn)
        *psn = {0, kNoProcess};
    pid_t pid = 0;
    OSStatus status;
    switch (KindOf(request.application)) {
    case AppKind::Missing:
        return fnfErr;
    case AppKind::None:
        return kLSNotAnApplicationErr;
    case AppKind::DesktopEntry:
        status = LaunchDesktopEntry(request, &pid);
        break;
    case AppKind::Bundle: {
        // KindOf looked only at the directory's name, so the program inside has to be found and
        // checked here.
        std::string exe = pxproc::BundleExecutable(request.application);
        if (exe.empty() || !PXMayRunAsProgram(exe.c_str()))
            return kLSNoExecutableErr;
        status = LaunchExecutable(exe, request, &pid);
        break;
    }
    default:
        status = LaunchExecutable(request.application, request, &pid);
        break;
    }
    // A launch may succeed without a known process ID; it still returns noErr, with psn left at
    // kNoProcess.
    if (status == noErr && pid > 0) {
        PXNoteLaunchedProcess(pid);
        if (psn)
            PXGetProcessSerialNumberForPid(SInt32(pid), psn);
    }
    return status;
}

// The files of an event's direct parameter (a list, or one item).
OSStatus DocumentsOf(const AppleEvent* event, std::vector<std::string>* out) {
    // No event, a null descriptor and an event without a direct parameter all mean no documents,
    // which is not an error.
    if (!event || event->descriptorType == typeNull)
        return noErr;
    AEDescList list;
    AEInitializeDesc(&list);
    OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list);
    if (err == errAEDescNotFound)
        return noErr;
    long count = 0;
    if (err == noErr)
        err = AECountItems(&list, &count);
    // Apple event lists count from 1. An item that yields no whole FSRef, or no path, is left out
    // and does not fail the launch.
    for (long i = 1; err == noErr && i <= count; ++i) {
        FSRef ref;
        AEKeyword keyword;
        DescType type;
        Size size = 0;
        if (AEGetNthPtr(&list, i, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) == noErr &&
            size == Size(sizeof ref)) {
            std::string path = PathOf(&ref);
            if (!path.empty())
                out->push_back(path);
        }
    }
    AEDisposeDesc(&list);
    return err;
}

OSStatus OpenWithDefault(const FSRef* ref) {
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(kCFAllocatorDefault, ref));
    return url ? LSOpenCFURLRef(url, nullptr) : fnfErr;
}

bool IsApplicationKind(AppKind kind) {
    return kind == AppKind::DesktopEntry || kind == AppKind::Bundle || kind == AppKind::Executable;
}

// A desktop-file id or name from outside never names a path.
bool SafeId(const std::string& id) {
    // The ".." test looks anywhere in the text, so "a..b" is refused too.
    return !id.empty() && id.find('/') == std::string::npos && id.find("..") == std::string::npos;
}

std::string FindByName(std::string name) {
    if (PathEndsWith(name, ".app"))
        name.resize(name.size() - 4);
    // Also refuses an empty name, which would otherwise equal the empty bareId of an entry that
    // has no ID.
    if (!SafeId(name))
        return {};
    std::string found;
    GList* all = g_app_info_get_all();
    // The first match wins. A matching entry without a file name leaves found empty, so the search
    // goes on.
    for (GList* l = all; l && found.empty(); l = l->next) {
        if (!G_IS_DESKTOP_APP_INFO(l->data))
            continue;
        auto* info = G_DESKTOP_APP_INFO(l->data);
        const char* display = g_app_info_get_name(G_APP_INFO(info));
        const char* id = g_app_info_get_id(G_APP_INFO(info));
        std::string bareId = id ? id : "";
        if (PathEndsWith(bareId, ".desktop"))
            bareId.resize(bareId.size() - strlen(".desktop"));
        // The displayed name is compared by the locale's collation, the ID byte for byte:
        // "org.demo.Edit" matches the entry "org.demo.Edit.desktop".
        if ((display && g_utf8_collate(display, name.c_str()) == 0) || bareId == name)
            found =
                g_desktop_app_info_get_filename(info) ? g_desktop_app_info_get_filename(info) : "";
    }
    g_list_free_full(all, g_object_unref);
    return found;
}

} // namespace

std::string pxproc::DesktopFileForId(std::string id) {
    // The suffix is taken off here and added again below, so "edit" and "edit.desktop" find the
    // same entry. A bare ".desktop" becomes empty and is refused.
    if (PathEndsWith(id, ".desktop"))
        id.resize(id.size() - strlen(".desktop"));
    if (!SafeId(id))
        return {};
    GDesktopAppInfo* info = g_desktop_app_info_new((id + ".desktop").c_str());
    if (!info)
        return {};
    const char* file = g_desktop_app_info_get_filename(info);
    // The file name belongs to info, so it is copied before the release.
    std::string out = file ? file : "";
    g_object_unref(info);
    return out;
}

// Each step needs the one before it, and a failure anywhere gives an empty string, which Launch
// reports as kLSNoExecutableErr.
std::string pxproc::BundleExecutable(const std::string& bundlePath) {
    CFRef<CFURLRef> url(CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bundlePath.c_str()),
        CFIndex(bundlePath.size()), true));
    CFRef<CFBundleRef> bundle(url ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr);
    CFRef<CFURLRef> exe(bundle ? CFBundleCopyExecutableURL(bundle) : nullptr);
    UInt8 path[4096];
    if (!exe || !CFURLGetFileSystemRepresentation(exe, true, path, sizeof path))
        return {};
    return reinterpret_cast<const char*>(path);
}

OSErr LaunchApplication(LaunchPBPtr block) {
    // Only the extended form of the block is accepted, and this is settled before anything is
    // written to it.
    if (!block || !block->launchAppSpec || block->launchBlockID != extendedBlock)
        return paramErr;
    block->launchProcessSN = {0, kNoProcess};
    FSRef ref;
    OSErr err = OSErr(FSpMakeFSRef(block->launchAppSpec, &ref));
    if (err != noErr)
        return err;
    LaunchRequest request;
    request.application = PathOf(&ref);
    err = OSErr(DocumentsOf(block->launchAppParameters, &request.documents));
    if (err != noErr)
        return err;
    return OSErr(Launch(request, &block->launchProcessSN));
}

OSStatus LSOpenFSRef(const FSRef* inRef, FSRef* outLaunchedRef) {
    if (!inRef)
        return paramErr;
    std::string path = PathOf(inRef);
    AppKind kind = KindOf(path);
    if (kind == AppKind::Missing)
        return fnfErr;
    OSStatus status;
    // Launch classifies the path once more and chooses how to start it; here the kind only
    // separates applications from documents.
    if (IsApplicationKind(kind)) {
        LaunchRequest request;
        request.application = path;
        status = Launch(request, nullptr);
    } else {
        status = OpenWithDefault(inRef);
    }
    if (status == noErr && outLaunchedRef)
        *outLaunchedRef = *inRef;
    return status;
}

OSStatus LSOpenFromRefSpec(const LSLaunchFSRefSpec* specRec, FSRef* outLaunchedRef) {
    if (!specRec || (specRec->numDocs > 0 && !specRec->itemRefs))
        return paramErr;
    if (specRec->launchFlags & kLSLaunchAndPrint)
        return unimpErr;
    if (!specRec->appRef) {
        // Items are opened one by one and the first failure ends the loop; those already opened
        // stay open. Only the first item fills outLaunchedRef.
        for (UInt32 i = 0; i < specRec->numDocs; ++i) {
            OSStatus status = LSOpenFSRef(&specRec->itemRefs[i], i == 0 ? outLaunchedRef : nullptr);
            if (status != noErr)
                return status;
        }
        // With neither an application nor items there is nothing to open.
        return specRec->numDocs > 0 ? noErr : paramErr;
    }
    LaunchRequest request;
    request.application = PathOf(specRec->appRef);
    for (UInt32 i = 0; i < specRec->numDocs; ++i) {
        std::string doc = PathOf(&specRec->itemRefs[i]);
        // All documents are resolved before the launch, so one bad reference stops the call before
        // any program starts.
        if (doc.empty())
            return fnfErr;
        request.documents.push_back(doc);
    }
    OSStatus status = Launch(request, nullptr);
    if (status == noErr && outLaunchedRef)
        *outLaunchedRef = *specRec->appRef;
    return status;
}

OSStatus LSOpenApplication(const LSApplicationParameters* params, ProcessSerialNumber* outPSN) {
    if (outPSN)
        *outPSN = {0, kNoProcess};
    if (!params || !params->application)
        return paramErr;
    LaunchRequest request;
    request.application = PathOf(params->application);
    CFIndex count = params->argv ? CFArrayGetCount(params->argv) : 0;
    for (CFIndex i = 0; i < count; ++i) {
        auto arg = static_cast<CFStringRef>(CFArrayGetValueAtIndex(params->argv, i));
        // A CFArray may hold objects of any type, so each one is checked before it is used as a
        // string.
        if (!arg || CFGetTypeID(arg) != CFStringGetTypeID())
            return paramErr;
        request.arguments.push_back(PXStringUTF8(arg));
    }
    if (params->environment) {
        CFIndex n = CFDictionaryGetCount(params->environment);
        // The two arrays run in parallel: values[i] belongs to keys[i].
        std::vector<const void*> keys(static_cast<size_t>(n)), values(static_cast<size_t>(n));
        CFDictionaryGetKeysAndValues(params->environment, keys.data(), values.data());
        for (CFIndex i = 0; i < n; ++i) {
            auto k = static_cast<CFStringRef>(keys[size_t(i)]);
            auto v = static_cast<CFStringRef>(values[size_t(i)]);
            if (CFGetTypeID(k) != CFStringGetTypeID() || CFGetTypeID(v) != CFStringGetTypeID())
                return paramErr;
            std::string name = PXStringUTF8(k);
            // Environment entries are stored as NAME=VALUE, so the name "A=B" with value "c" would
            // be read back as A with value "B=c".
            if (name.empty() || name.find('=') != std::string::npos)
                return paramErr;
            request.environment.emplace_back(name, PXStringUTF8(v));
        }
    }
    // Arguments and environment have been checked by now; a failure here still comes before any
    // process exists.
    OSStatus status = DocumentsOf(params->initialEvent, &request.documents);
    if (status != noErr)
        return status;
    return Launch(request, outPSN);
}

OSStatus LSFindApplicationForInfo(OSType, CFStringRef inBundleID, CFStringRef inName,
                                  FSRef* outAppRef, CFURLRef* outAppURL) {
    if (outAppURL)
        *outAppURL = nullptr;
    std::string path;
    if (inBundleID)
        path = pxproc::DesktopFileForId(PXStringUTF8(inBundleID));
    // The name is tried not only without an identifier but also when the identifier found nothing.
    if (path.empty() && inName)
        path = FindByName(PXStringUTF8(inName));
    if (path.empty())
        return kLSApplicationNotFoundErr;
    FSRef ref;
    // The path comes from an installed entry, but its file may be gone; that too is reported as
    // not found.
    OSStatus status = FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr);
    if (status != noErr)
        return kLSApplicationNotFoundErr;
    if (outAppRef)
        *outAppRef = ref;
    // The URL comes from a Create function, so the caller has to release it.
    if (outAppURL)
        *outAppURL = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
    return noErr;
}
