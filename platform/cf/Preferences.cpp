// The preferences system on XDG folders: one binary property list per domain,
// cached in memory and written by the safe save.
#include "platform/cf/Preferences.h"

#include "platform/cf/CFRef.h"
#include "platform/files/FileBytes.h"
#include "platform/files/Files.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const CFStringRef kCFPreferencesCurrentApplication = CFSTR("kCFPreferencesCurrentApplication");
const CFStringRef kCFPreferencesAnyApplication = CFSTR("kCFPreferencesAnyApplication");
const CFStringRef kCFPreferencesCurrentUser = CFSTR("kCFPreferencesCurrentUser");
const CFStringRef kCFPreferencesAnyUser = CFSTR("kCFPreferencesAnyUser");
const CFStringRef kCFPreferencesCurrentHost = CFSTR("kCFPreferencesCurrentHost");
const CFStringRef kCFPreferencesAnyHost = CFSTR("kCFPreferencesAnyHost");

namespace {

// A stored domain larger than this is not read (it cannot be ours).
constexpr size_t kMaxDomainFileSize = size_t(64) << 20;

enum class Scope { none, user, machine };

// What identifies one state of a domain's file, to tell whether it changed
// since it was read (a missing file has a stamp of its own).
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

struct Domain {
    std::string path;
    bool machineWide = false; // shared by every user of the machine
    bool loaded = false;
    // The status of the last read of the file: noErr when it was read or
    // there is none. While it is not noErr the file is never written.
    OSStatus readError = noErr;
    FileStamp stamp;                           // the file as it was when last read
    CFRef<CFMutableDictionaryRef> values;      // the file's values with pending changes applied
    CFRef<CFMutableDictionaryRef> pendingSets; // changes not yet written
    CFRef<CFMutableArrayRef> pendingRemovals;
};

std::map<std::string, Domain>& Domains() {
    static std::map<std::string, Domain> domains;
    return domains;
}

OSStatus gLastSyncError = noErr;

bool SameString(CFStringRef a, CFStringRef b) {
    return a == b || (a && b && CFEqual(a, b));
}

// An application identifier names a file: it must not reach another folder.
bool ValidApplicationID(const std::string& id) {
    return !id.empty() && id.size() <= 200 && id != "." && id != ".." &&
           id.find('/') == std::string::npos && id.find('\0') == std::string::npos && id[0] != '.';
}

std::string ApplicationID(CFStringRef applicationID) {
    if (!applicationID || SameString(applicationID, kCFPreferencesCurrentApplication))
        return kPXPreferencesApplicationID;
    if (SameString(applicationID, kCFPreferencesAnyApplication))
        return {};
    return PXStringUTF8(applicationID);
}

Scope ScopeFor(CFStringRef user, CFStringRef host) {
    if (SameString(user, kCFPreferencesCurrentUser) && SameString(host, kCFPreferencesAnyHost))
        return Scope::user;
    if (SameString(user, kCFPreferencesAnyUser) && SameString(host, kCFPreferencesCurrentHost))
        return Scope::machine;
    return Scope::none;
}

std::string UserFolder() {
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/')
        return std::string(config) + "/pelorix";
    const char* home = getenv("HOME");
    if (!home || home[0] != '/')
        return {};
    return std::string(home) + "/.config/pelorix";
}

std::string MachineFolder() {
    const char* folder = getenv("PELORIX_SYSTEM_PREFERENCES_DIR");
    if (folder && folder[0] == '/')
        return folder;
    return "/etc/xdg/pelorix";
}

// The file of a domain; empty when the domain has no storage.
std::string DomainPath(CFStringRef applicationID, CFStringRef user, CFStringRef host) {
    Scope scope = ScopeFor(user, host);
    std::string id = ApplicationID(applicationID);
    if (scope == Scope::none || !ValidApplicationID(id))
        return {};
    std::string folder = scope == Scope::user ? UserFolder() : MachineFolder();
    if (folder.empty())
        return {};
    return folder + "/" + id + ".plist";
}

// The file layer's status, narrowed to the four the preference calls answer:
// their callers tell apart only a refused write (for lack of rights or on a
// read-only disk alike), a full disk and a domain whose file or folder is
// missing; everything else is a failed read or write.
OSStatus StatusForErrno(int err) {
    switch (const OSStatus status = PXErrnoToOSStatus(err)) {
    case permErr:
    case wPrErr:
        return wrPermErr;
    case dskFulErr:
        return status;
    case fnfErr:
    case dirNFErr:
        return fnfErr;
    default:
        return ioErr;
    }
}

CFMutableDictionaryRef EmptyDictionary() {
    return CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks);
}

// The file's dictionary as a new mutable dictionary: empty when there is no
// file; null when the file cannot be read (*err is the read's status), is too
// large or is damaged (not a property list, not a dictionary: ioErr).
CFMutableDictionaryRef ReadDomainFile(const std::string& path, OSStatus* err) {
    OSErr status = noErr;
    CFRef<CFPropertyListRef> plist(PXCreatePropertyListFromFile(path, kMaxDomainFileSize, &status));
    *err = noErr;
    if (status == fnfErr || status == dirNFErr) // no file, or no folder for one
        return EmptyDictionary();
    if (plist && CFGetTypeID(plist) == CFDictionaryGetTypeID())
        return CFDictionaryCreateMutableCopy(nullptr, 0, CFDictionaryRef(plist.get()));
    *err = status == noErr || status == fsDataTooBigErr ? OSStatus(ioErr) : OSStatus(status);
    return nullptr;
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// The safe save: the old file is replaced only by a complete, flushed new one.
// A fresh account has no configuration folder yet: the whole path is made.
// A user's preferences are the user's alone; the machine-wide ones are read
// by every user of the machine.
OSStatus SafeWrite(const Domain& domain, CFDataRef data) {
    const unsigned folderMode = domain.machineWide ? 0755 : 0700;
    const unsigned fileMode = domain.machineWide ? 0644 : 0600;
    if (int err = PXMakeFolderPath(FolderOf(domain.path), folderMode))
        return StatusForErrno(err);
    int err = PXWriteFileSafely(domain.path, CFDataGetBytePtr(data), size_t(CFDataGetLength(data)),
                                fileMode);
    return err ? StatusForErrno(err) : OSStatus(noErr);
}

Domain* FindDomain(CFStringRef applicationID, CFStringRef user, CFStringRef host) {
    std::string path = DomainPath(applicationID, user, host);
    if (path.empty())
        return nullptr;
    Domain& domain = Domains()[path];
    if (!domain.loaded) {
        domain.path = path;
        domain.machineWide = ScopeFor(user, host) == Scope::machine;
        domain.stamp = StampOf(path);
        domain.values.reset(ReadDomainFile(path, &domain.readError));
        if (!domain.values)
            domain.values.reset(EmptyDictionary());
        domain.loaded = true;
    }
    return &domain;
}

void ApplyPending(Domain& domain, CFMutableDictionaryRef target) {
    if (domain.pendingRemovals) {
        CFIndex count = CFArrayGetCount(domain.pendingRemovals);
        for (CFIndex i = 0; i < count; ++i)
            CFDictionaryRemoveValue(target, CFArrayGetValueAtIndex(domain.pendingRemovals, i));
    }
    if (domain.pendingSets) {
        CFIndex count = CFDictionaryGetCount(domain.pendingSets);
        std::vector<const void*> keys(static_cast<size_t>(count)),
            values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(domain.pendingSets, keys.data(), values.data());
        for (CFIndex i = 0; i < count; ++i)
            CFDictionarySetValue(target, keys[size_t(i)], values[size_t(i)]);
    }
}

void SetOne(Domain& domain, CFStringRef key, CFPropertyListRef value) {
    if (!key || CFGetTypeID(key) != CFStringGetTypeID())
        return;
    if (!domain.pendingSets)
        domain.pendingSets.reset(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    if (!domain.pendingRemovals)
        domain.pendingRemovals.reset(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFIndex removal = CFArrayGetFirstIndexOfValue(
        domain.pendingRemovals, CFRangeMake(0, CFArrayGetCount(domain.pendingRemovals)), key);
    if (!value) {
        CFDictionaryRemoveValue(domain.pendingSets, key);
        CFDictionaryRemoveValue(domain.values, key);
        if (removal == kCFNotFound)
            CFArrayAppendValue(domain.pendingRemovals, key);
        return;
    }
    // A private copy: the caller may change a mutable value afterwards.
    CFRef<CFPropertyListRef> copy(
        CFPropertyListCreateDeepCopy(nullptr, value, kCFPropertyListImmutable));
    if (!copy)
        return;
    if (removal != kCFNotFound)
        CFArrayRemoveValueAtIndex(domain.pendingRemovals, removal);
    CFDictionarySetValue(domain.pendingSets, key, copy);
    CFDictionarySetValue(domain.values, key, copy);
}

bool HasPending(const Domain& domain) {
    return (domain.pendingSets && CFDictionaryGetCount(domain.pendingSets) > 0) ||
           (domain.pendingRemovals && CFArrayGetCount(domain.pendingRemovals) > 0);
}

Boolean Synchronize(Domain* domain) {
    if (!domain) {
        gLastSyncError = paramErr;
        return false;
    }
    // Nothing to write and a file unchanged since it was read: reading it
    // again would give the same values (the machine-wide file is looked at
    // this way for every dock that opens).
    FileStamp stamp = StampOf(domain->path);
    if (!HasPending(*domain) && domain->readError == noErr && stamp == domain->stamp) {
        gLastSyncError = noErr;
        return true;
    }
    CFRef<CFMutableDictionaryRef> fresh(ReadDomainFile(domain->path, &domain->readError));
    domain->stamp = stamp;
    if (!fresh) {
        // A file that cannot be read is never replaced: what it holds would
        // be lost. The values and pending changes stay in memory.
        gLastSyncError = domain->readError;
        return false;
    }
    if (!HasPending(*domain)) {
        domain->values = fresh;
        gLastSyncError = noErr;
        return true;
    }
    ApplyPending(*domain, fresh);
    domain->values = fresh;
    CFRef<CFDataRef> data(
        CFPropertyListCreateData(nullptr, fresh, kCFPropertyListBinaryFormat_v1_0, 0, nullptr));
    OSStatus err = data ? SafeWrite(*domain, data) : OSStatus(ioErr);
    gLastSyncError = err;
    if (err != noErr)
        return false; // the pending changes stay for the next attempt
    domain->stamp = StampOf(domain->path);
    domain->pendingSets.reset();
    domain->pendingRemovals.reset();
    return true;
}

CFPropertyListRef CopyFrom(Domain* domain, CFStringRef key) {
    if (!domain || !key)
        return nullptr;
    CFTypeRef value = CFDictionaryGetValue(domain->values, key);
    return value ? CFRetain(value) : nullptr;
}

} // namespace

CFPropertyListRef CFPreferencesCopyValue(CFStringRef key, CFStringRef applicationID,
                                         CFStringRef userName, CFStringRef hostName) {
    return CopyFrom(FindDomain(applicationID, userName, hostName), key);
}

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
    CFPropertyListRef value = CFPreferencesCopyValue(key, applicationID, kCFPreferencesCurrentUser,
                                                     kCFPreferencesAnyHost);
    if (!value)
        value = CFPreferencesCopyValue(key, applicationID, kCFPreferencesAnyUser,
                                       kCFPreferencesCurrentHost);
    return value;
}

Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* keyExistsAndHasValidFormat) {
    CFRef<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, applicationID));
    Boolean valid = false, result = false;
    if (value && CFGetTypeID(value) == CFBooleanGetTypeID()) {
        valid = true;
        result = CFBooleanGetValue(CFBooleanRef(value.get()));
    } else if (value && CFGetTypeID(value) == CFNumberGetTypeID()) {
        SInt64 n = 0;
        valid = CFNumberGetValue(CFNumberRef(value.get()), kCFNumberSInt64Type, &n);
        result = valid && n != 0;
    }
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = valid;
    return result;
}

CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID,
                                        Boolean* keyExistsAndHasValidFormat) {
    CFRef<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, applicationID));
    Boolean valid = false;
    CFIndex result = 0;
    if (value && CFGetTypeID(value) == CFNumberGetTypeID()) {
        valid = CFNumberGetValue(CFNumberRef(value.get()), kCFNumberCFIndexType, &result);
        if (!valid)
            result = 0;
    }
    if (keyExistsAndHasValidFormat)
        *keyExistsAndHasValidFormat = valid;
    return result;
}

void CFPreferencesSetValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID,
                           CFStringRef userName, CFStringRef hostName) {
    if (Domain* domain = FindDomain(applicationID, userName, hostName))
        SetOne(*domain, key, value);
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
    CFPreferencesSetValue(key, value, applicationID, kCFPreferencesCurrentUser,
                          kCFPreferencesAnyHost);
}

void CFPreferencesSetMultiple(CFDictionaryRef keysToSet, CFArrayRef keysToRemove,
                              CFStringRef applicationID, CFStringRef userName,
                              CFStringRef hostName) {
    Domain* domain = FindDomain(applicationID, userName, hostName);
    if (!domain)
        return;
    if (keysToSet) {
        CFIndex count = CFDictionaryGetCount(keysToSet);
        std::vector<const void*> keys(static_cast<size_t>(count)),
            values(static_cast<size_t>(count));
        CFDictionaryGetKeysAndValues(keysToSet, keys.data(), values.data());
        for (CFIndex i = 0; i < count; ++i)
            SetOne(*domain, CFStringRef(keys[size_t(i)]), values[size_t(i)]);
    }
    if (keysToRemove) {
        CFIndex count = CFArrayGetCount(keysToRemove);
        for (CFIndex i = 0; i < count; ++i)
            SetOne(*domain, CFStringRef(CFArrayGetValueAtIndex(keysToRemove, i)), nullptr);
    }
}

CFDictionaryRef CFPreferencesCopyMultiple(CFArrayRef keysToFetch, CFStringRef applicationID,
                                          CFStringRef userName, CFStringRef hostName) {
    Domain* domain = FindDomain(applicationID, userName, hostName);
    CFMutableDictionaryRef result = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!domain || !result)
        return result;
    if (!keysToFetch) {
        CFRelease(result);
        return CFDictionaryCreateCopy(nullptr, domain->values);
    }
    CFIndex count = CFArrayGetCount(keysToFetch);
    for (CFIndex i = 0; i < count; ++i) {
        const void* key = CFArrayGetValueAtIndex(keysToFetch, i);
        const void* value = key ? CFDictionaryGetValue(domain->values, key) : nullptr;
        if (value)
            CFDictionarySetValue(result, key, value);
    }
    return result;
}

Boolean CFPreferencesSynchronize(CFStringRef applicationID, CFStringRef userName,
                                 CFStringRef hostName) {
    return Synchronize(FindDomain(applicationID, userName, hostName));
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
    Boolean ok =
        Synchronize(FindDomain(applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    OSStatus err = gLastSyncError;
    // The machine-wide values are only read again; a failure there (nothing
    // pending) cannot happen, and the user's status is the one reported.
    Synchronize(FindDomain(applicationID, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
    gLastSyncError = err;
    return ok;
}

CFArrayRef CFPreferencesCopyKeyList(CFStringRef applicationID, CFStringRef userName,
                                    CFStringRef hostName) {
    Domain* domain = FindDomain(applicationID, userName, hostName);
    if (!domain || CFDictionaryGetCount(domain->values) == 0)
        return nullptr;
    CFIndex count = CFDictionaryGetCount(domain->values);
    std::vector<const void*> keys(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(domain->values, keys.data(), nullptr);
    return CFArrayCreate(nullptr, keys.data(), count, &kCFTypeArrayCallBacks);
}

OSStatus PXPreferencesLastSynchronizeError() {
    return gLastSyncError;
}

OSStatus PXPreferencesDomainReadError(CFStringRef applicationID) {
    Domain* domain = FindDomain(applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    return domain ? domain->readError : OSStatus(paramErr);
}

CFURLRef PXPreferencesCopyDomainFileURL(CFStringRef applicationID) {
    std::string path = DomainPath(applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    if (path.empty())
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), CFIndex(path.size()), false);
}

OSStatus PXPreferencesUnlockDomainFile(CFStringRef applicationID) {
    std::string path = DomainPath(applicationID, kCFPreferencesCurrentUser, kCFPreferencesAnyHost);
    if (path.empty())
        return paramErr;
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return StatusForErrno(errno);
    mode_t wanted = info.st_mode | S_IRUSR | S_IWUSR;
    if (wanted != info.st_mode && chmod(path.c_str(), wanted & 07777) != 0)
        return StatusForErrno(errno);
    return noErr;
}

void PXPreferencesForgetCache() {
    Domains().clear();
    gLastSyncError = noErr;
}
