// The desktop's well-known folders, file URLs, the facts the desktop knows
// about a file (display name, kind, application or package) and the trash.
#include "platform/files/FilesInternal.h"
#include "platform/files/VolumeMonitor.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// The variable counts only when it holds an absolute path, as the XDG base directory rules ask; a
// relative value is treated like an unset one. With HOME=/home/ann and XDG_CONFIG_HOME=conf, the
// call for ".config" gives /home/ann/.config.
std::string EnvFolder(const char* var, const char* homeRelative) {
    const char* v = std::getenv(var);
    if (v && v[0] == '/')
        return v;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : "/") + "/" + homeRelative;
}

std::string Home() {
    const char* home = std::getenv("HOME");
    return home && home[0] == '/' ? home : std::string(g_get_home_dir());
}

// The n-th entry (from 0) of $XDG_DATA_DIRS or its default.
std::string DataDir(bool last) {
    const char* v = std::getenv("XDG_DATA_DIRS");
    std::string dirs = v && *v ? v : "/usr/local/share:/usr/share";
    // Only the two ends of the list are used: "/a:/b:/c" gives "/a" as first and "/c" as last.
    // With a single entry both are that entry, since find() returns npos, which keeps the whole
    // string, and rfind() + 1 wraps round to 0.
    std::string first = dirs.substr(0, dirs.find(':'));
    std::string lastDir = dirs.substr(dirs.rfind(':') + 1);
    return last ? lastDir : first;
}

std::string SpecialDir(GUserDirectory which, const char* fallback) {
    const char* d = g_get_user_special_dir(which);
    // The user-dirs settings can point a folder at the home folder itself, which means it is
    // switched off. Such an answer is refused in favour of the named fallback; otherwise Documents
    // or Desktop would stand for the whole home folder.
    if (d && *d && std::string(d) != Home())
        return d;
    return Home() + "/" + fallback;
}

// A trash folder on a volume others may write to is used only when neither
// it nor its "files" folder is a link and both are the user's own folders:
// a link planted there would make emptying delete files elsewhere.
bool IsOwnRealFolderOrMissing(const std::string& path) {
    struct stat st;
    // lstat looks at a link itself, so a link to one's own folder still fails the test below. A
    // missing path passes because the user can create it; other errors, such as a denied search,
    // count as a refusal.
    if (lstat(path.c_str(), &st) != 0)
        return errno == ENOENT;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

bool IsOwnRealFolder(const std::string& path) {
    struct stat st;
    // The lstat here rules out the missing path that IsOwnRealFolderOrMissing lets through; the
    // folder and owner tests are left to that function.
    return lstat(path.c_str(), &st) == 0 && IsOwnRealFolderOrMissing(path);
}

// A volume's shared trash (.Trash, made by an administrator) is used only
// when it is a real folder with the sticky bit, so that no user can remove
// or replace another user's folder in it.
bool IsSharedTrashRoot(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX);
}

// The trash of the volume that holds path (the freedesktop.org layout): the
// home trash on the home folder's volume; elsewhere the user's folder in the
// volume's shared .Trash when there is one, else .Trash-UID at its root.
std::string TrashFor(FSVolumeRefNum volume) {
    // Returns the path of the "files" folder inside the trash, which need not exist yet, or an
    // empty string when no acceptable trash can be named. FSFindFolder turns empty into fnfErr,
    // PXTrashWatchFolder into the volume's root.
    std::string home = Home();
    struct stat hst;
    UInt64 device;
    // The order matters: the domain constants are settled before a device is asked for, and device
    // is read only after DeviceForVolume has filled it. A volume without a known device also ends
    // up with the home trash.
    if (volume == kUserDomain || volume == kOnAppropriateDisk || volume == kOnSystemDisk ||
        !pxfiles::DeviceForVolume(volume, &device) ||
        (stat(home.c_str(), &hst) == 0 && UInt64(hst.st_dev) == device))
        return EnvFolder("XDG_DATA_HOME", ".local/share") + "/Trash/files";
    char mount[PATH_MAX];
    if (PXVolumeGetMountPath(volume, mount, sizeof mount) != noErr)
        return std::string();
    const std::string uid = std::to_string(getuid());
    std::string trash = pxfiles::JoinPath(mount, ".Trash/" + uid);
    // For user 1000 on /media/disk the choice is /media/disk/.Trash/1000 if that folder already
    // exists and passes, else /media/disk/.Trash-1000. The folder in the shared trash must exist;
    // the second one may still be missing.
    if (!IsSharedTrashRoot(pxfiles::JoinPath(mount, ".Trash")) || !IsOwnRealFolder(trash))
        trash = pxfiles::JoinPath(mount, ".Trash-" + uid);
    // Whichever folder was chosen, it and its "files" folder are tested here. Missing ones pass,
    // so that FSFindFolder can create them on request.
    if (!IsOwnRealFolderOrMissing(trash) || !IsOwnRealFolderOrMissing(trash + "/files"))
        return std::string();
    return trash + "/files";
}

// An empty result means the type has no folder in the user's domain; FSFindFolder reports it as
// fnfErr.
std::string UserFolder(OSType type) {
    switch (type) {
    case kPreferencesFolderType:
        return EnvFolder("XDG_CONFIG_HOME", ".config");
    case kApplicationSupportFolderType:
        return EnvFolder("XDG_DATA_HOME", ".local/share");
    case kTemporaryFolderType:
    case kChewableItemsFolderType:
        return EnvFolder("XDG_CACHE_HOME", ".cache") + "/pelorix/Temporary Items";
    case kDesktopFolderType:
        return SpecialDir(G_USER_DIRECTORY_DESKTOP, "Desktop");
    case kDocumentsFolderType:
        return SpecialDir(G_USER_DIRECTORY_DOCUMENTS, "Documents");
    case kDownloadsFolderType:
        return SpecialDir(G_USER_DIRECTORY_DOWNLOAD, "Downloads");
    case kPictureDocumentsFolderType:
        return SpecialDir(G_USER_DIRECTORY_PICTURES, "Pictures");
    case kMusicDocumentsFolderType:
        return SpecialDir(G_USER_DIRECTORY_MUSIC, "Music");
    case kMovieDocumentsFolderType:
        return SpecialDir(G_USER_DIRECTORY_VIDEOS, "Videos");
    case kCurrentUserFolderType:
        return Home();
    case kApplicationsFolderType:
        return EnvFolder("XDG_DATA_HOME", ".local/share") + "/applications";
    case kFontsFolderType:
        return EnvFolder("XDG_DATA_HOME", ".local/share") + "/fonts";
    case kUsersFolderType:
        return pxfiles::ParentPath(Home());
    case kVolumeRootFolderType:
        return "/";
    default:
        return std::string();
    }
}

// With the default data folders the local domain maps to /usr/local/share and the system domain to
// /usr/share, the first and last entries of the list. Preferences, temporary items and the volume
// root are the same for both domains.
std::string SharedFolder(OSType type, bool system) {
    switch (type) {
    case kApplicationSupportFolderType:
        return DataDir(system);
    case kPreferencesFolderType:
        return "/etc/xdg";
    case kApplicationsFolderType:
        return DataDir(system) + "/applications";
    case kFontsFolderType:
        return DataDir(system) + "/fonts";
    case kTemporaryFolderType:
        return g_get_tmp_dir();
    case kVolumeRootFolderType:
        return "/";
    default:
        return std::string();
    }
}

// Makes each missing level from the top down. For "/a/b" the first round cuts at the second slash
// and makes "/a", the second finds no further slash, makes "/a/b" and ends the loop. Levels that
// exist give EEXIST and are passed over; new ones are open to the user alone. After a failure the
// levels already made stay.
OSErr MakeFolders(const std::string& path) {
    std::string sofar;
    size_t at = 0;
    while (at != std::string::npos) {
        size_t next = path.find('/', at + 1);
        sofar = path.substr(0, next);
        at = next;
        if (sofar.empty())
            continue;
        pxfiles::ForgetFileChecks();
        if (mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST)
            return OSErr(PXErrnoToOSStatus(errno));
    }
    return noErr;
}

bool IsPackageName(const std::string& leaf) {
    static const char* const kExt[] = {".app",  ".bundle",  ".framework", ".plugin",
                                       ".rtfd", ".px5skin", ".scptd",     ".pkg",
                                       ".mpkg", ".kext",    ".wdgt",      ".prefPane"};
    for (const char* e : kExt) {
        size_t n = std::strlen(e);
        // The name must be longer than the extension, so "Mail.APP" is a package but a folder
        // called just ".app" is not.
        if (leaf.size() > n && strcasecmp(leaf.c_str() + leaf.size() - n, e) == 0)
            return true;
    }
    return false;
}

// The caller owns the result. It is null when the bytes are not valid UTF-8, so callers must check
// before using or storing it.
CFStringRef Utf8String(const std::string& s) {
    return CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(s.data()),
                                   CFIndex(s.size()), kCFStringEncodingUTF8, false);
}

bool IsDesktopFile(const std::string& path) {
    return path.size() > 8 && strcasecmp(path.c_str() + path.size() - 8, ".desktop") == 0;
}

// The kind string of a content type. A dock of many items asks for the same
// few types again and again; each description is made once and shared (the
// strings are immutable). GIO reads each description from the MIME database
// once per run too, so keeping them adds no staleness of its own.
CFStringRef CopyKindForContentType(const char* type) {
    static auto* kinds = new std::unordered_map<std::string, CFStringRef>; // lives for the run
    auto it = kinds->find(type);
    if (it == kinds->end()) {
        gchar* description = g_content_type_get_description(type);
        CFStringRef kind = description ? Utf8String(description) : nullptr;
        g_free(description);
        // A failure is not stored, so the next request for this type tries again.
        if (!kind)
            return nullptr;
        it = kinds->emplace(type, kind).first;
    }
    // The table keeps its own reference and the caller gets another, which it must release.
    // Without the retain, the first caller's release would leave a dead string in the table.
    return CFStringRef(CFRetain(it->second));
}

} // namespace

// Picks a path, creates it if asked and allowed, then resolves it into a reference. The trash is
// tested before the domains because its place depends on the volume rather than on a table of
// folders.
OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef) {
    if (!foundRef)
        return paramErr;
    std::string path;
    if (folderType == kTrashFolderType)
        path = TrashFor(vRefNum);
    else if (vRefNum == kLocalDomain || vRefNum == kSystemDomain)
        path = SharedFolder(folderType, vRefNum == kSystemDomain);
    else if (vRefNum == kNetworkDomain)
        return fnfErr; // no network domain on Linux
    else
        path = UserFolder(folderType);
    if (path.empty())
        return fnfErr;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        // Shared folders belong to the administrator: only the user's are made.
        bool userDomain = vRefNum != kLocalDomain && vRefNum != kSystemDomain;
        if (!createFolder || !userDomain)
            return fnfErr;
        if (OSErr err = MakeFolders(path))
            return err;
    }
    // Resolving links makes the reference name the real folder even when, say, Documents is a link
    // to another disk. The buffer comes from malloc, hence std::free below.
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return OSErr(PXErrnoToOSStatus(errno));
    OSStatus err = pxfiles::RefFromPath(real, foundRef);
    std::free(real);
    return OSErr(err);
}

// Gives the deepest existing folder on the way to the volume's trash, so that a watcher there can
// notice the missing levels being made.
OSErr PXTrashWatchFolder(FSVolumeRefNum volume, char* path, UInt32 maxPathSize) {
    if (!path || maxPathSize == 0)
        return paramErr;
    char mount[PATH_MAX];
    if (PXVolumeGetMountPath(volume, mount, sizeof mount) != noErr)
        return nsvErr;
    // A trash we would not use (a planted link, another user's folder) is
    // watched from the root, where it can be replaced by one we would.
    std::string folder = TrashFor(volume);
    if (folder.empty())
        folder = mount;
    struct stat st;
    // With /media/disk/.Trash-1000/files missing, the loop tries /media/disk/.Trash-1000 and then
    // /media/disk. lstat makes it climb past a link in the last place too. A missing top-level
    // folder ends the search with fnfErr instead of going on to "/".
    while (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return fnfErr;
        folder.erase(slash);
    }
    // The size includes the closing null: a path of 20 bytes needs a buffer of 21. Nothing is
    // written when it does not fit.
    if (folder.size() + 1 > maxPathSize)
        return OSErr(pathBufferTooSmall);
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    return noErr;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* ref) {
    std::string path;
    struct stat st;
    if (pxfiles::RefPath(ref, &path, &st) != noErr)
        return nullptr;
    // The folder flag gives a folder's URL its trailing slash, without which relative URLs would
    // resolve beside the folder instead of inside it. The caller owns the URL.
    return CFURLCreateFromFileSystemRepresentation(allocator,
                                                   reinterpret_cast<const UInt8*>(path.c_str()),
                                                   CFIndex(path.size()), S_ISDIR(st.st_mode));
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* ref) {
    if (!url || !ref)
        return false;
    UInt8 path[PATH_MAX];
    if (!CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
        return false;
    FSRef r;
    // A link as the last part of the path is kept, so the reference names the link and not its
    // target. The result goes through a local, leaving the caller's reference untouched on
    // failure.
    if (FSPathMakeRefWithOptions(path, kFSPathMakeRefDoNotFollowLeafSymlink, &r, nullptr) != noErr)
        return false;
    *ref = r;
    return true;
}

// Tries the name inside a desktop file, then the volume's name, then the file name; each step that
// yields no string falls through to the next. On success the caller owns the string; on failure it
// is null.
OSStatus LSCopyDisplayNameForRef(const FSRef* ref, CFStringRef* displayName) {
    if (!displayName)
        return paramErr;
    *displayName = nullptr;
    std::string path;
    struct stat st;
    OSStatus err = pxfiles::RefPath(ref, &path, &st);
    if (err)
        return err;
    if (S_ISREG(st.st_mode) && IsDesktopFile(path)) {
        GDesktopAppInfo* app = g_desktop_app_info_new_from_filename(path.c_str());
        if (app) {
            // The name belongs to app, so it is converted before the object is released.
            const char* name = g_app_info_get_name(G_APP_INFO(app));
            if (name && *name)
                *displayName = Utf8String(name);
            g_object_unref(app);
            if (*displayName)
                return noErr;
        }
    }
    // A volume's folder shows under the name the desktop gives the volume.
    PXMountFacts mount;
    if (S_ISDIR(st.st_mode) && PXMonitoredMount(path, &mount) && !mount.name.empty()) {
        *displayName = Utf8String(mount.name);
        if (*displayName)
            return noErr;
    }
    // GLib replaces bytes that are not valid UTF-8, so a file with an oddly encoded name still
    // gets a string to show, where the raw name would make Utf8String return null.
    gchar* shown = g_filename_display_name(pxfiles::LeafName(path).c_str());
    *displayName = Utf8String(shown ? shown : pxfiles::LeafName(path));
    g_free(shown);
    return *displayName ? OSStatus(noErr) : OSStatus(coreFoundationUnknownErr);
}

// The flags are filled in on every successful call; type, creator and extension only when
// whichInfo asks for them. Fields not asked for stay zero or null.
OSStatus LSCopyItemInfoForRef(const FSRef* ref, LSRequestedInfo whichInfo,
                              LSItemInfoRecord* outItemInfo) {
    if (!outItemInfo)
        return paramErr;
    *outItemInfo = LSItemInfoRecord{};
    std::string path;
    struct stat st;
    OSStatus err = pxfiles::RefPath(ref, &path, &st);
    if (err)
        return err;
    std::string leaf = pxfiles::LeafName(path);
    UInt32 flags = 0;
    if (S_ISDIR(st.st_mode)) {
        flags |= kLSItemInfoIsContainer;
        if (IsPackageName(leaf))
            flags |= kLSItemInfoIsPackage;
        if (pxfiles::IsVolumeRoot(path, st))
            flags |= kLSItemInfoIsVolume;
    } else {
        flags |= kLSItemInfoIsPlainFile;
        // Links are described as themselves: a link to a folder is a plain file with the link and
        // alias flags, not a container, and is not tested for being an application.
        if (S_ISLNK(st.st_mode))
            flags |= kLSItemInfoIsSymlink | kLSItemInfoIsAliasFile;
        else if (pxfiles::IsApplicationFile(path, st))
            flags |= kLSItemInfoIsApplication | kLSItemInfoIsNativeApp;
    }
    if (leaf.size() > 1 && leaf[0] == '.')
        flags |= kLSItemInfoIsInvisible;
    outItemInfo->flags = flags;
    if (whichInfo & kLSRequestTypeCreator) {
        UInt8 f[16], x[16];
        pxfiles::FinderInfoFor(path, st, f, x);
        if (!S_ISDIR(st.st_mode)) {
            FileInfo fi;
            // Copied rather than cast, because a byte array need not have the alignment that
            // FileInfo requires.
            std::memcpy(&fi, f, 16);
            outItemInfo->filetype = fi.fileType;
            outItemInfo->creator = fi.fileCreator;
        } else {
            outItemInfo->filetype = FourCC("fold");
            outItemInfo->creator = FourCC("MACS");
        }
    }
    if (whichInfo & kLSRequestExtension) {
        size_t dot = leaf.find_last_of('.');
        // "a.tar.gz" gives "gz". ".profile" and "name." give none, since the dot must have
        // something on both sides. The caller must release the string.
        if (dot != std::string::npos && dot > 0 && dot + 1 < leaf.size())
            outItemInfo->extension = Utf8String(leaf.substr(dot + 1));
    }
    return noErr;
}

OSStatus LSCopyKindStringForRef(const FSRef* ref, CFStringRef* kindString) {
    if (!kindString)
        return paramErr;
    *kindString = nullptr;
    std::string path;
    struct stat st;
    OSStatus err = pxfiles::RefPath(ref, &path, &st);
    if (err)
        return err;
    // Every branch yields a string that g_free can release, which is why the fixed types are
    // duplicated. The tests run from file system kind to content, and an ordinary file is judged
    // by its name alone.
    gchar* type = nullptr;
    if (S_ISDIR(st.st_mode))
        type = g_strdup("inode/directory");
    else if (S_ISLNK(st.st_mode))
        type = g_strdup("inode/symlink");
    else if (IsDesktopFile(path))
        type = g_strdup("application/x-desktop");
    else if (pxfiles::IsApplicationFile(path, st))
        type = g_strdup("application/x-executable");
    else
        type = PXGuessContentType(pxfiles::LeafName(path).c_str());
    *kindString = type ? CopyKindForContentType(type) : nullptr;
    g_free(type);
    return *kindString ? OSStatus(noErr) : OSStatus(kLSApplicationNotFoundErr);
}

// GIO chooses the trash folder and writes the record needed to restore the item. When trashing
// fails the item is not deleted instead; the caller gets an error and decides.
OSStatus PXMoveToTrash(const FSRef* ref) {
    std::string path;
    OSStatus err = pxfiles::RefPath(ref, &path);
    if (err)
        return err;
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    pxfiles::ForgetFileChecks();
    gboolean ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (ok)
        return noErr;
    // Stands for errors from outside GIO's own error domain as well as for the codes not listed
    // below.
    OSStatus result = fBsyErr;
    if (error && error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND:
            result = fnfErr;
            break;
        case G_IO_ERROR_PERMISSION_DENIED:
            result = permErr;
            break;
        case G_IO_ERROR_READ_ONLY:
            result = wPrErr;
            break;
        case G_IO_ERROR_NO_SPACE:
            result = dskFulErr;
            break;
        default:
            result = fBsyErr; // the trash is not supported there
            break;
        }
    }
    if (error)
        g_error_free(error);
    return result;
}

// Expects the "files" folder of a trash, as FSFindFolder returns it. Each item there has a record
// in the sibling "info" folder: files/a.txt goes with info/a.txt.trashinfo. Records whose item is
// gone are deleted, so this belongs after items have been removed.
OSStatus PXRemoveStaleTrashRecords(const FSRef* trashFiles) {
    std::string files;
    OSStatus err = pxfiles::RefPath(trashFiles, &files);
    if (err)
        return err;
    const std::string info = files.substr(0, files.rfind('/')) + "/info";
    const std::string suffix = ".trashinfo";
    GDir* dir = g_dir_open(info.c_str(), 0, nullptr);
    if (!dir)
        return noErr; // no records kept
    err = noErr;
    while (const char* record = g_dir_read_name(dir)) {
        std::string name = record;
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string item = files + "/" + name.substr(0, name.size() - suffix.size());
        struct stat st;
        // Only ENOENT proves the item gone; after any other error the record is kept, as the item
        // may still need it. lstat makes a trashed link count as present even when its target no
        // longer exists.
        if (lstat(item.c_str(), &st) == 0 || errno != ENOENT)
            continue;
        // One record that cannot be deleted does not stop the rest; the first error is the one
        // returned.
        if (unlink((info + "/" + name).c_str()) != 0 && err == noErr)
            err = PXErrnoToOSStatus(errno);
    }
    g_dir_close(dir);
    pxfiles::ForgetFileChecks();
    return err;
}

// Hiding extensions is not supported, so a non-null reference gets unimpErr without being looked
// up.
OSStatus LSSetExtensionHiddenForRef(const FSRef* ref, Boolean) {
    return ref ? unimpErr : paramErr;
}
