#include "platform/bundle/CFBundle.h"

#include "platform/cf/CFInternal.h"
#include "platform/cf/CFRef.h"
#include "platform/files/FileBytes.h"
#include "platform/resources/Bundle.h"

#include <glib.h>

#include <cstdint>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A bundle's Info.plist larger than this is not read.
constexpr size_t kMaxBundlePlistSize = size_t(64) << 20;

CFStringRef Str(const std::string& s) {
    return CFStringCreateWithCString(nullptr, s.c_str(), kCFStringEncodingUTF8);
}

std::string PathOf(CFURLRef url) {
    UInt8 buf[4096];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, buf, sizeof buf))
        return {};
    return reinterpret_cast<char*>(buf);
}

CFURLRef URLOf(const std::string& path, bool folder) {
    return CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), folder);
}

bool IsFolder(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExecutableFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
}

CFPropertyListRef ReadPlist(const std::string& path) {
    return PXCreatePropertyListFromFile(path, kMaxBundlePlistSize);
}

void SetString(CFMutableDictionaryRef d, const char* key, const std::string& value) {
    if (value.empty())
        return;
    CFRef<CFStringRef> k(Str(key)), v(Str(value));
    if (k && v)
        CFDictionarySetValue(d, k, v);
}

std::string Basename(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The program a desktop entry runs: the first word of Exec, found on PATH.
std::string ExecutableOfDesktopEntry(GKeyFile* file) {
    gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    if (!exec)
        return {};
    gint argc = 0;
    gchar** argv = nullptr;
    std::string program;
    if (g_shell_parse_argv(exec, &argc, &argv, nullptr) && argc > 0) {
        gchar* found = g_find_program_in_path(argv[0]);
        program = found ? found : "";
        g_free(found);
    }
    g_strfreev(argv);
    g_free(exec);
    return program;
}

CFDictionaryRef InfoOfDesktopEntry(const std::string& path) {
    GKeyFile* file = g_key_file_new();
    if (!g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr) ||
        !g_key_file_has_group(file, "Desktop Entry")) {
        g_key_file_free(file);
        return nullptr;
    }
    CFMutableDictionaryRef info = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    std::string id = Basename(path);
    id.resize(id.size() - strlen(".desktop"));
    SetString(info, "CFBundleIdentifier", id);
    gchar* name = g_key_file_get_locale_string(file, "Desktop Entry", "Name", nullptr, nullptr);
    SetString(info, "CFBundleName", name ? name : id);
    g_free(name);
    SetString(info, "CFBundleExecutable", ExecutableOfDesktopEntry(file));
    SetString(info, "CFBundlePackageType", "APPL");
    SetString(info, "CFBundleSignature", "????");
    gsize count = 0;
    gchar** types = g_key_file_get_string_list(file, "Desktop Entry", "MimeType", &count, nullptr);
    CFRef<CFMutableArrayRef> mime(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (gsize i = 0; i < count; ++i) {
        CFRef<CFStringRef> t(Str(types[i]));
        if (t && CFStringGetLength(t) > 0)
            CFArrayAppendValue(mime, t);
    }
    g_strfreev(types);
    CFDictionarySetValue(info, CFSTR("PXMimeTypes"), mime);
    g_key_file_free(file);
    return info;
}

CFDictionaryRef InfoOfExecutable(const std::string& path) {
    CFMutableDictionaryRef info = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    SetString(info, "CFBundleIdentifier", Basename(path));
    SetString(info, "CFBundleName", Basename(path));
    SetString(info, "CFBundleExecutable", path);
    SetString(info, "CFBundlePackageType", "APPL");
    SetString(info, "CFBundleSignature", "????");
    return info;
}

// The information dictionary of the item at path, which is a folder or not.
CFDictionaryRef InfoAt(const std::string& path, bool folder) {
    if (path.empty())
        return nullptr;
    if (folder) {
        return AdoptIfType<CFDictionaryRef>(ReadPlist(path + "/Contents/Info.plist"),
                                            CFDictionaryGetTypeID())
            .release();
    }
    if (g_str_has_suffix(path.c_str(), ".desktop"))
        return InfoOfDesktopEntry(path);
    if (IsExecutableFile(path))
        return InfoOfExecutable(path);
    return nullptr;
}

CFDictionaryRef InfoAt(const std::string& path) {
    return InfoAt(path, IsFolder(path));
}

OSType CodeOf(CFTypeRef value) {
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return 0;
    char buf[8] = {};
    if (!CFStringGetCString(static_cast<CFStringRef>(value), buf, sizeof buf,
                            kCFStringEncodingMacRoman) ||
        strlen(buf) != 4)
        return 0;
    return (OSType(UInt8(buf[0])) << 24) | (OSType(UInt8(buf[1])) << 16) |
           (OSType(UInt8(buf[2])) << 8) | OSType(UInt8(buf[3]));
}

} // namespace

// Bundles are CF objects of their own type, outside the core value types.
constexpr CFTypeID kPXTypeIDBundle = 100;

struct __CFBundle : PXCFObject {
    __CFBundle() : PXCFObject(kPXTypeIDBundle) {}
    std::string Describe() const override { return "<CFBundle " + path + ">"; }
    std::string path;
    bool folder = false;
    CFRef<CFDictionaryRef> info;
    std::map<std::string, CFRef<CFDictionaryRef>> tables;
};

namespace {

__CFBundle* NewBundle(const std::string& path, bool folder, CFDictionaryRef info) {
    auto* b = new __CFBundle;
    b->path = path;
    b->folder = folder;
    b->info.reset(info);
    return b;
}

std::string ResourcesPath(CFBundleRef bundle) {
    return bundle && bundle->folder ? bundle->path + "/Contents/Resources" : std::string();
}

CFDictionaryRef LoadTable(CFBundleRef bundle, const std::string& name) {
    auto found = bundle->tables.find(name);
    if (found != bundle->tables.end())
        return found->second.get();
    CFRef<CFDictionaryRef> table;
    std::string resources = ResourcesPath(bundle);
    if (!resources.empty())
        table = AdoptIfType<CFDictionaryRef>(ReadPlist(resources + "/" + name + ".strings"),
                                             CFDictionaryGetTypeID());
    // A missing or broken table is remembered as missing, so it is read once.
    return bundle->tables.emplace(name, std::move(table)).first->second.get();
}

// A plain file name: no folders, no way out of the Resources folder.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

CFBundleRef gMainBundle = nullptr;
std::string gMainBundlePath;

} // namespace

CFTypeID CFBundleGetTypeID() {
    return kPXTypeIDBundle;
}

CFBundleRef CFBundleGetMainBundle() {
    std::string path = PXGetBundlePath();
    if (path.empty())
        return nullptr;
    if (!gMainBundle || gMainBundlePath != path) {
        // The old main bundle is kept alive, since callers never release it
        // and may still hold it. A bundle path is always a folder.
        static auto* retired = new std::vector<CFBundleRef>; // outlives every caller
        if (gMainBundle)
            retired->push_back(gMainBundle);
        gMainBundle = NewBundle(path, true, InfoAt(path, true));
        gMainBundlePath = path;
    }
    return gMainBundle;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef url) {
    std::string path = PathOf(url);
    bool folder = IsFolder(path);
    CFDictionaryRef info = InfoAt(path, folder);
    if (!info && !folder)
        return nullptr;
    return NewBundle(path, folder, info);
}

CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle) {
    return bundle ? bundle->info.get() : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
    return info && key ? CFDictionaryGetValue(info, key) : nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    CFTypeRef id = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleIdentifier"));
    return id && CFGetTypeID(id) == CFStringGetTypeID() ? static_cast<CFStringRef>(id) : nullptr;
}

CFDictionaryRef CFBundleCopyInfoDictionaryInDirectory(CFURLRef url) {
    return InfoAt(PathOf(url));
}

Boolean CFBundleGetPackageInfoInDirectory(CFURLRef url, UInt32* packageType, UInt32* creator) {
    CFRef<CFDictionaryRef> info(InfoAt(PathOf(url)));
    if (!info)
        return false;
    OSType type = CodeOf(CFDictionaryGetValue(info, CFSTR("CFBundlePackageType")));
    OSType sig = CodeOf(CFDictionaryGetValue(info, CFSTR("CFBundleSignature")));
    if (!type && !sig)
        return false;
    if (packageType)
        *packageType = type ? type : FourCC("????");
    if (creator)
        *creator = sig ? sig : FourCC("????");
    return true;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    return bundle ? URLOf(bundle->path, bundle->folder) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
    CFTypeRef exec = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleExecutable"));
    if (!exec || CFGetTypeID(exec) != CFStringGetTypeID())
        return nullptr;
    std::string name = PXStringUTF8(static_cast<CFStringRef>(exec));
    std::string path = bundle->folder ? bundle->path + "/Contents/MacOS/" + name : name;
    if (bundle->folder && !IsPlainName(name))
        return nullptr;
    return IsExecutableFile(path) ? URLOf(path, false) : nullptr;
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
    std::string resources = ResourcesPath(bundle);
    return resources.empty() ? nullptr : URLOf(resources, true);
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type,
                                 CFStringRef subDirectory) {
    std::string resources = ResourcesPath(bundle);
    std::string file = PXStringUTF8(name);
    if (type && CFStringGetLength(type) > 0)
        file += "." + PXStringUTF8(type);
    if (resources.empty() || !IsPlainName(file))
        return nullptr;
    if (subDirectory && CFStringGetLength(subDirectory) > 0) {
        std::string sub = PXStringUTF8(subDirectory);
        if (!IsPlainName(sub))
            return nullptr;
        resources += "/" + sub;
    }
    std::string path = resources + "/" + file;
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return nullptr;
    return URLOf(path, S_ISDIR(st.st_mode));
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) {
    CFStringRef fallback = value ? value : key;
    std::string name = tableName ? PXStringUTF8(tableName) : "Localizable";
    if (bundle && key && IsPlainName(name)) {
        CFDictionaryRef table = LoadTable(bundle, name);
        const void* text = table ? CFDictionaryGetValue(table, key) : nullptr;
        if (text && CFGetTypeID(text) == CFStringGetTypeID())
            return static_cast<CFStringRef>(CFRetain(text));
    }
    return fallback ? static_cast<CFStringRef>(CFRetain(fallback)) : nullptr;
}

void PXFlushLocalizedStrings() {
    if (gMainBundle)
        gMainBundle->tables.clear();
}
