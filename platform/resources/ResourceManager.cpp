#include "platform/resources/ResourceManager.h"

#include "platform/files/FileBytes.h"
#include "platform/files/FilesInternal.h"
#include "platform/memory/Memory.h"
#include "platform/resources/ResourceFork.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Resource {
    PXResourceEntry entry;
    Handle handle = nullptr; // made on first Get; owned by the file until detached
};

struct OpenFile {
    ResFileRefNum refNum = 0;
    std::string path;     // the data file
    std::string forkPath; // where the fork is kept
    PXResForkPlace place = kPXForkInAppleDouble;
    bool readOnly = false;
    bool mapChanged = false;
    UInt16 mapAttributes = 0;
    std::vector<Resource> resources;
};

OSErr gResError = noErr;
std::vector<OpenFile> gFiles; // in the order opened
ResFileRefNum gCurrent = 0;
ResFileRefNum gNextRefNum = 100;

OSErr SetErr(OSErr err) {
    gResError = err;
    return err;
}

OpenFile* FindFile(ResFileRefNum refNum) {
    for (OpenFile& f : gFiles)
        if (f.refNum == refNum)
            return &f;
    return nullptr;
}

OpenFile* CurrentFile() {
    return gCurrent ? FindFile(gCurrent) : nullptr;
}

// The file and resource a handle belongs to.
bool FindHandle(Handle h, OpenFile** file, Resource** res) {
    if (!h)
        return false;
    for (OpenFile& f : gFiles)
        for (Resource& r : f.resources)
            if (r.handle == h) {
                *file = &f;
                *res = &r;
                return true;
            }
    return false;
}

// The resource a handle is, and its file; sets resNotFound when it is none.
Resource* ResourceOf(Handle h, OpenFile** file = nullptr) {
    OpenFile* f;
    Resource* r;
    if (!FindHandle(h, &f, &r)) {
        SetErr(resNotFound);
        return nullptr;
    }
    if (file)
        *file = f;
    return r;
}

// A resource whose handle may go back to the caller: a changed one stays
// until it is written (resAttrErr).
Resource* UnchangedResource(Handle h) {
    Resource* r = ResourceOf(h);
    if (r && (r->entry.attributes & resChanged)) {
        SetErr(resAttrErr);
        return nullptr;
    }
    return r;
}

// A whole fork file; a file larger than any fork is a damaged one.
OSErr ReadForkFile(const std::string& path, size_t limit, std::vector<UInt8>& out) {
    OSErr err = PXReadFileBytes(path, limit, out);
    return err == fsDataTooBigErr ? OSErr(mapReadErr) : err;
}

// Writes a new file beside the old one and renames it over the old one, so
// that the old file survives any failure.
OSErr WriteFileSafely(const std::string& path, const std::vector<UInt8>& bytes) {
    int err = PXWriteFileSafely(path, bytes.data(), bytes.size(), 0644);
    return err ? OSErr(PXErrnoToOSStatus(err)) : OSErr(noErr);
}

// The fork held in an AppleDouble file, if it holds one.
OSErr ReadAppleDoubleFork(const std::string& adPath, std::vector<UInt8>& fork, bool* found) {
    *found = false;
    std::vector<UInt8> bytes;
    OSErr err = ReadForkFile(adPath, kPXMaxResourceForkSize + 65536, bytes);
    if (err != noErr)
        return err;
    std::vector<PXAppleDoubleEntry> entries;
    if (PXParseAppleDouble(bytes.data(), bytes.size(), entries) != noErr)
        return mapReadErr;
    for (PXAppleDoubleEntry& e : entries)
        if (e.id == kPXAppleDoubleResourceFork) {
            fork = std::move(e.data);
            *found = true;
        }
    return noErr;
}

// Replaces the fork in an AppleDouble file, keeping its other entries.
OSErr WriteAppleDoubleFork(const std::string& adPath, const std::vector<UInt8>& fork) {
    std::vector<PXAppleDoubleEntry> entries;
    std::vector<UInt8> bytes;
    // Never overwrite a file we could not read or do not understand: its
    // other entries would be lost. Only a missing file is made anew.
    OSErr err = ReadForkFile(adPath, kPXMaxResourceForkSize + 65536, bytes);
    if (err == noErr && PXParseAppleDouble(bytes.data(), bytes.size(), entries) != noErr)
        return mapReadErr;
    if (err != noErr && err != fnfErr)
        return err;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const PXAppleDoubleEntry& e) {
                                     return e.id == kPXAppleDoubleResourceFork;
                                 }),
                  entries.end());
    bool hasFinderInfo = std::any_of(entries.begin(), entries.end(), [](const auto& e) {
        return e.id == kPXAppleDoubleFinderInfo;
    });
    if (!hasFinderInfo)
        entries.insert(entries.begin(),
                       PXAppleDoubleEntry{kPXAppleDoubleFinderInfo, std::vector<UInt8>(32, 0)});
    entries.push_back({kPXAppleDoubleResourceFork, fork}); // the fork goes last
    PXBuildAppleDouble(entries, bytes);
    return WriteFileSafely(adPath, bytes);
}

OSErr WriteFork(const OpenFile& f, const std::vector<UInt8>& fork) {
    if (f.place == kPXForkRaw)
        return WriteFileSafely(f.forkPath, fork);
    return WriteAppleDoubleFork(f.forkPath, fork);
}

// Whether the file's first bytes can begin a fork of its size: most files
// without a fork (programs, documents) fail at once and are not read whole.
// A file too short to tell, or that cannot be opened, is left to the read.
bool RawForkHeaderFits(const std::string& path, size_t size) {
    UInt8 header[kPXResourceForkHeaderSize];
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return true;
    ssize_t n = pread(fd, header, sizeof header, 0);
    close(fd);
    return n != ssize_t(sizeof header) || PXResourceForkHeaderFits(header, size);
}

// Finds where the file's fork is and reads it; with onlyForks, a file whose
// own bytes cannot be a fork is refused (mapReadErr) before it is read.
OSErr LocateFork(const std::string& path, OpenFile& f, std::vector<UInt8>& fork,
                 bool onlyForks = false) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return OSErr(PXErrnoToOSStatus(errno));
    if (!S_ISREG(st.st_mode))
        return S_ISDIR(st.st_mode) ? fnfErr : ioErr;
    std::string ad = pxfiles::AppleDoublePath(path);
    bool found = false;
    OSErr err = ReadAppleDoubleFork(ad, fork, &found);
    if (err != noErr && err != fnfErr)
        return err;
    if (found) {
        f.forkPath = ad;
        f.place = kPXForkInAppleDouble;
        return noErr;
    }
    if (st.st_size == 0)
        return eofErr; // a file without a resource fork
    if (onlyForks && !RawForkHeaderFits(path, size_t(st.st_size)))
        return mapReadErr;
    err = ReadForkFile(path, kPXMaxResourceForkSize, fork);
    if (err != noErr)
        return err;
    f.forkPath = path;
    f.place = kPXForkRaw;
    return noErr;
}

void DisposeResourceHandles(OpenFile& f) {
    for (Resource& r : f.resources)
        if (r.handle) {
            DisposeHandle(r.handle);
            r.handle = nullptr;
        }
}

Resource* FindResource(OpenFile* f, ResType type, SInt16 id) {
    if (!f)
        return nullptr;
    for (Resource& r : f->resources)
        if (r.entry.type == type && r.entry.id == id)
            return &r;
    return nullptr;
}

Handle LoadHandle(Resource& r) {
    if (!r.handle) {
        r.handle = NewHandle(Size(r.entry.data.size()));
        if (!r.handle) {
            SetErr(memFullErr);
            return nullptr;
        }
        if (!r.entry.data.empty())
            std::memcpy(*r.handle, r.entry.data.data(), r.entry.data.size());
    }
    SetErr(noErr);
    return r.handle;
}

std::vector<ResType> TypesOf(const OpenFile& f) {
    std::vector<ResType> types;
    for (const Resource& r : f.resources)
        if (std::find(types.begin(), types.end(), r.entry.type) == types.end())
            types.push_back(r.entry.type);
    return types;
}

// Builds the fork with every changed handle's bytes taken in.
OSErr BuildFork(OpenFile& f, std::vector<UInt8>& fork) {
    std::vector<PXResourceEntry> entries;
    entries.reserve(f.resources.size());
    for (Resource& r : f.resources) {
        if (r.handle && (r.entry.attributes & resChanged)) {
            Size size = GetHandleSize(r.handle);
            r.entry.data.assign(reinterpret_cast<UInt8*>(*r.handle),
                                reinterpret_cast<UInt8*>(*r.handle) + size);
        }
        entries.push_back(r.entry);
    }
    return PXBuildResourceFork(entries, f.mapAttributes, fork);
}

bool AnythingChanged(const OpenFile& f) {
    if (f.mapChanged)
        return true;
    return std::any_of(f.resources.begin(), f.resources.end(),
                       [](const Resource& r) { return r.entry.attributes & resChanged; });
}

OSErr Update(OpenFile& f) {
    if (!AnythingChanged(f))
        return noErr;
    if (f.readOnly)
        return wrPermErr;
    std::vector<UInt8> fork;
    OSErr err = BuildFork(f, fork);
    if (err == noErr)
        err = WriteFork(f, fork);
    if (err != noErr)
        return err;
    f.mapChanged = false;
    for (Resource& r : f.resources)
        r.entry.attributes &= UInt8(~resChanged);
    return noErr;
}

} // namespace

OSErr ResError() {
    return gResError;
}

OSErr PXReadResourceForkBytes(const char* path, std::vector<UInt8>& fork) {
    fork.clear();
    if (!path)
        return paramErr;
    OpenFile f;
    return LocateFork(path, f, fork);
}

OSErr PXCreateResFileAtPath(const char* path, PXResForkPlace place) {
    if (!path || !*path)
        return SetErr(paramErr);
    std::string p(path);
    std::vector<UInt8> empty;
    PXBuildResourceFork({}, 0, empty);
    if (place == kPXForkRaw) {
        struct stat st;
        if (stat(path, &st) == 0 && st.st_size > 0)
            return SetErr(dupFNErr);
        return SetErr(WriteFileSafely(p, empty));
    }
    std::string ad = pxfiles::AppleDoublePath(p);
    std::vector<UInt8> fork;
    bool found = false;
    OSErr err = ReadAppleDoubleFork(ad, fork, &found);
    if (err != noErr && err != fnfErr)
        return SetErr(err);
    if (found)
        return SetErr(dupFNErr);
    pxfiles::ForgetFileChecks();
    int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return SetErr(OSErr(PXErrnoToOSStatus(errno)));
    close(fd);
    return SetErr(WriteAppleDoubleFork(ad, empty));
}

ResFileRefNum PXOpenResFileAtPath(const char* path, SInt8 permission) {
    if (!path || !*path) {
        SetErr(paramErr);
        return -1;
    }
    std::string p(path);
    for (OpenFile& f : gFiles)
        if (f.path == p) {
            gCurrent = f.refNum;
            SetErr(noErr);
            return f.refNum;
        }
    OpenFile f;
    f.path = p;
    std::vector<UInt8> fork;
    OSErr err = LocateFork(p, f, fork, true);
    std::vector<PXResourceEntry> entries;
    if (err == noErr)
        err = PXParseResourceFork(fork.data(), fork.size(), entries, &f.mapAttributes);
    if (err != noErr) {
        SetErr(err);
        return -1;
    }
    for (PXResourceEntry& e : entries)
        f.resources.push_back(Resource{std::move(e), nullptr});
    f.readOnly = permission == fsRdPerm || access(f.forkPath.c_str(), W_OK) != 0;
    f.refNum = gNextRefNum++;
    gFiles.push_back(std::move(f));
    gCurrent = gFiles.back().refNum;
    SetErr(noErr);
    return gCurrent;
}

ResFileRefNum CurResFile() {
    SetErr(noErr);
    return gCurrent;
}

void UseResFile(ResFileRefNum refNum) {
    if (!FindFile(refNum)) {
        SetErr(resFNotFound);
        return;
    }
    gCurrent = refNum;
    SetErr(noErr);
}

void UpdateResFile(ResFileRefNum refNum) {
    OpenFile* f = FindFile(refNum);
    SetErr(f ? Update(*f) : OSErr(resFNotFound));
}

void CloseResFile(ResFileRefNum refNum) {
    OpenFile* f = FindFile(refNum);
    if (!f) {
        SetErr(resFNotFound);
        return;
    }
    OSErr err = Update(*f);
    DisposeResourceHandles(*f);
    gFiles.erase(gFiles.begin() + (f - gFiles.data()));
    if (gCurrent == refNum)
        gCurrent = gFiles.empty() ? 0 : gFiles.back().refNum;
    SetErr(err);
}

SInt16 Count1Types() {
    OpenFile* f = CurrentFile();
    SetErr(f ? OSErr(noErr) : OSErr(resFNotFound));
    return f ? SInt16(std::min<size_t>(TypesOf(*f).size(), 32767)) : SInt16(0);
}

void Get1IndType(ResType* type, SInt16 index) {
    OpenFile* f = CurrentFile();
    if (!type)
        return;
    *type = 0;
    if (!f) {
        SetErr(resFNotFound);
        return;
    }
    std::vector<ResType> types = TypesOf(*f);
    if (index < 1 || size_t(index) > types.size()) {
        SetErr(resNotFound);
        return;
    }
    *type = types[size_t(index) - 1];
    SetErr(noErr);
}

SInt16 Count1Resources(ResType type) {
    OpenFile* f = CurrentFile();
    if (!f) {
        SetErr(resFNotFound);
        return 0;
    }
    size_t n = std::count_if(f->resources.begin(), f->resources.end(),
                             [type](const Resource& r) { return r.entry.type == type; });
    SetErr(noErr);
    return SInt16(std::min<size_t>(n, 32767));
}

Handle Get1IndResource(ResType type, SInt16 index) {
    OpenFile* f = CurrentFile();
    if (!f) {
        SetErr(resFNotFound);
        return nullptr;
    }
    SInt16 seen = 0;
    for (Resource& r : f->resources)
        if (r.entry.type == type && ++seen == index)
            return LoadHandle(r);
    SetErr(resNotFound);
    return nullptr;
}

Handle Get1Resource(ResType type, SInt16 id) {
    Resource* r = FindResource(CurrentFile(), type, id);
    if (!r) {
        SetErr(CurrentFile() ? resNotFound : resFNotFound);
        return nullptr;
    }
    return LoadHandle(*r);
}

Handle Get1NamedResource(ResType type, ConstStr255Param name) {
    OpenFile* f = CurrentFile();
    if (f && name)
        for (Resource& r : f->resources)
            if (r.entry.type == type && r.entry.hasName && r.entry.name.size() == name[0] &&
                std::memcmp(r.entry.name.data(), name + 1, name[0]) == 0)
                return LoadHandle(r);
    SetErr(f ? resNotFound : resFNotFound);
    return nullptr;
}

Handle GetResource(ResType type, SInt16 id) {
    // The current file first, then the files opened before it.
    auto it = std::find_if(gFiles.begin(), gFiles.end(),
                           [](const OpenFile& f) { return f.refNum == gCurrent; });
    if (it == gFiles.end()) {
        SetErr(resFNotFound);
        return nullptr;
    }
    for (;; --it) {
        if (Resource* r = FindResource(&*it, type, id))
            return LoadHandle(*r);
        if (it == gFiles.begin())
            break;
    }
    SetErr(resNotFound);
    return nullptr;
}

void GetResInfo(Handle resource, SInt16* id, ResType* type, Str255 name) {
    Resource* r = ResourceOf(resource);
    if (!r)
        return;
    if (id)
        *id = r->entry.id;
    if (type)
        *type = r->entry.type;
    if (name) {
        name[0] = UInt8(r->entry.hasName ? r->entry.name.size() : 0);
        std::memcpy(name + 1, r->entry.name.data(), name[0]);
    }
    SetErr(noErr);
}

SInt16 GetResAttrs(Handle resource) {
    Resource* r = ResourceOf(resource);
    if (!r)
        return 0;
    SetErr(noErr);
    return r->entry.attributes;
}

void SetResAttrs(Handle resource, SInt16 attrs) {
    OpenFile* f;
    Resource* r = ResourceOf(resource, &f);
    if (!r)
        return;
    r->entry.attributes = UInt8((attrs & ~resChanged) | (r->entry.attributes & resChanged));
    f->mapChanged = true;
    SetErr(noErr);
}

// True when the resource map, with data as its newest entry, could reach a
// limit of the fork format: reference lists and names are found by 16-bit
// offsets, and one resource's data by a 24-bit one.
static bool MapMightOverflow(const OpenFile& f, Handle data) {
    std::set<ResType> types;
    size_t names = 0;
    for (const Resource& each : f.resources) {
        types.insert(each.entry.type);
        if (each.entry.hasName)
            names += 1 + each.entry.name.size();
    }
    size_t references = 2 + 8 * types.size() + 12 * f.resources.size();
    const size_t margin = 1024;
    return references + margin >= 0xFFFF || names + 256 + margin >= 0xFFFF ||
           types.size() + 1 >= 0xFFFF || size_t(GetHandleSize(data)) >= (size_t(1) << 20);
}

void AddResource(Handle data, ResType type, SInt16 id, ConstStr255Param name) {
    OpenFile* f = CurrentFile();
    OpenFile* owner;
    Resource* existing;
    if (!f) {
        SetErr(resFNotFound);
        return;
    }
    if (!data || FindHandle(data, &owner, &existing) || f->readOnly || FindResource(f, type, id)) {
        SetErr(addResFailed);
        return;
    }
    Resource r;
    r.entry.type = type;
    r.entry.id = id;
    r.entry.hasName = name && name[0] > 0;
    if (r.entry.hasName)
        r.entry.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    r.entry.attributes = resChanged;
    r.handle = data;
    f->resources.push_back(std::move(r));
    // Refuse what the fork's format cannot hold, before anything is written.
    // Building the whole map to find out is costly, so it is done only when
    // the map could come near one of the format's 16-bit limits.
    if (!MapMightOverflow(*f, data)) {
        f->mapChanged = true;
        SetErr(noErr);
        return;
    }
    std::vector<PXResourceEntry> entries;
    for (const Resource& each : f->resources)
        entries.push_back(PXResourceEntry{
            each.entry.type, each.entry.id, 0, each.entry.hasName, each.entry.name, {}});
    entries.back().data.resize(size_t(GetHandleSize(data)));
    std::vector<UInt8> probe;
    if (PXBuildResourceFork(entries, f->mapAttributes, probe) != noErr) {
        f->resources.pop_back();
        SetErr(addResFailed);
        return;
    }
    f->mapChanged = true;
    SetErr(noErr);
}

void ChangedResource(Handle resource) {
    OpenFile* f;
    Resource* r = ResourceOf(resource, &f);
    if (!r)
        return;
    if (f->readOnly) {
        SetErr(wrPermErr);
        return;
    }
    r->entry.attributes |= resChanged;
    SetErr(noErr);
}

void WriteResource(Handle resource) {
    OpenFile* f;
    if (ResourceOf(resource, &f))
        SetErr(Update(*f));
}

void RemoveResource(Handle resource) {
    OpenFile* f;
    Resource* r;
    if (!FindHandle(resource, &f, &r) || f->readOnly) {
        SetErr(rmvResFailed);
        return;
    }
    f->resources.erase(f->resources.begin() + (r - f->resources.data()));
    f->mapChanged = true;
    SetErr(noErr);
}

void DetachResource(Handle resource) {
    if (Resource* r = UnchangedResource(resource)) {
        r->handle = nullptr;
        SetErr(noErr);
    }
}

void ReleaseResource(Handle resource) {
    if (Resource* r = UnchangedResource(resource)) {
        DisposeHandle(r->handle);
        r->handle = nullptr;
        SetErr(noErr);
    }
}

void LoadResource(Handle resource) {
    if (ResourceOf(resource))
        SetErr(noErr); // resources are always in memory
}
