// The program's folders: found once, cached, created or filled from the
// bundle when missing.
#include "foundation/PXFolders.h"

#include "foundation/PXFileOps.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "platform/cf/CFRef.h"
#include "platform/files/FileBytes.h"
#include "platform/resources/Bundle.h"
#include "platform/resources/StringLists.h"

#include <string>

namespace {

struct CachedFolder {
    Boolean lookedUp;
    Boolean found;
    FSRef ref;
};

enum FolderIndex {
    kDocks,
    kWindowSettings,
    kTextures,
    kSounds,
    kScripts,
    kStationery,
    kColourSets,
    kApplicationScripts,
    kFolderCount
};

CachedFolder gFolders[kFolderCount];

// The names the program gives its folders when its string lists have none.
const char* DefaultFolderName(SInt16 index) {
    switch (index) {
    case kPXStrTexturesFolder:
        return "Textures";
    case kPXStrSoundsFolder:
        return "Sounds";
    case kPXStrScriptsFolder:
        return "Scripts";
    case kPXStrStationeryFolder:
        return "Stationery";
    case kPXStrColourSetsFolder:
        return "Colour Sets";
    case kPXStrSupportIntermediateFolder:
        return "Support";
    case kPXStrDocksFolder:
        return "Docks";
    case kPXStrWindowSettingsFolder:
        return "Window Settings";
    case kPXStrApplicationScriptsFolder:
        return "Application Scripts";
    default:
        return "";
    }
}

// An item of list 130, decomposed so that it matches file names.
CFStringRef CopyFolderName(SInt16 index) {
    CFRef<CFStringRef> stored(PXCopyIndString(kPXFolderStringList, index));
    if (stored && CFStringGetLength(stored) > 0)
        return CopyIndStringAsDecomposedCFString(kPXFolderStringList, index);
    return CFStringCreateWithCString(kCFAllocatorDefault, DefaultFolderName(index),
                                     kCFStringEncodingUTF8);
}

CFStringRef CopyProgramFolderName() {
    return PXCopyStringOrDefault(kPXMainStringList, kPXStrProgramFolderName, "pelorix");
}

// parent / a / b / c, each an existing folder (no aliases followed, nothing made).
bool FolderPathExists(const FSRef* parent, std::initializer_list<CFStringRef> names, FSRef* out) {
    FSRef at = *parent;
    for (CFStringRef name : names) {
        FSRef next;
        if (!name || FSMakeFSRefFromCFString(name, &at, &next) != noErr || !FSIsFolder(&next))
            return false;
        at = next;
    }
    *out = at;
    return true;
}

// The bundle's Resources folder named name.
bool BundleFolder(CFStringRef name, FSRef* ref) {
    std::string resources = PXGetBundleResourcesPath();
    FSRef folder;
    if (resources.empty() ||
        FSPathMakeRef(reinterpret_cast<const UInt8*>(resources.c_str()), &folder, nullptr) != noErr)
        return false;
    return FindOrCreateFolderNamed(&folder, name, false, ref);
}

// The user's Application Support / program folder / intermediate folder.
bool UserSupportIntermediate(FSRef* out) {
    FSRef support, program;
    CFRef<CFStringRef> programName(CopyProgramFolderName());
    CFRef<CFStringRef> intermediate(CopyFolderName(kPXStrSupportIntermediateFolder));
    return FSFindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, &support) ==
               noErr &&
           FindOrCreateFolderNamed(&support, programName, true, &program) &&
           FindOrCreateFolderNamed(&program, intermediate, true, out);
}

typedef bool (*FolderLookup)(FSRef* ref);

Boolean CachedGetter(FolderIndex which, FolderLookup lookup, FSRef* ref) {
    CachedFolder& c = gFolders[which];
    if (!c.lookedUp) {
        c.lookedUp = true;
        c.found = lookup(&c.ref);
    } else if (c.found && !FSIsFSRefValid(&c.ref)) {
        c.found = false;
    }
    if (c.found && ref)
        *ref = c.ref;
    return c.found;
}

bool LookUpPreferencesSubfolder(SInt16 index, FSRef* ref) {
    CFRef<CFStringRef> name(CopyFolderName(index));
    return name && FindProgramPreferencesSubfolder(name, true, ref);
}

bool LookUpSupport(SInt16 index, FSRef* ref) {
    CFRef<CFStringRef> name(CopyFolderName(index));
    return name && FindSupportFolder(name, ref);
}

} // namespace

CFStringRef PXCopyStringOrDefault(SInt16 listID, SInt16 index, const char* fallback) {
    CFRef<CFStringRef> s(PXCopyIndString(listID, index));
    if (s && CFStringGetLength(s) > 0)
        return s.release();
    return CFStringCreateWithCString(kCFAllocatorDefault, fallback ? fallback : "",
                                     kCFStringEncodingUTF8);
}

Boolean FindOrCreateFolderNamed(const FSRef* parent, CFStringRef name, Boolean create, FSRef* ref) {
    if (!parent || !name || !ref)
        return false;
    FSRef item;
    OSStatus err = FSMakeFSRefFromCFString(name, parent, &item);
    if (err == noErr) {
        Boolean isFolder = false, wasAliased = false;
        if (FSResolveAliasFileWithMountFlags(&item, true, &isFolder, &wasAliased,
                                             kResolveAliasFileNoUI) != noErr ||
            !isFolder)
            return false;
        *ref = item;
        return true;
    }
    if (err != fnfErr || !create)
        return false;
    return FSCreateDirectoryFromCFString(parent, name, kFSCatInfoNone, nullptr, ref, nullptr,
                                         nullptr) == noErr;
}

Boolean GetProgramPreferencesFolder(Boolean create, FSRef* ref) {
    FSRef preferences;
    if (FSFindFolder(kUserDomain, kPreferencesFolderType, kCreateFolder, &preferences) != noErr)
        return false;
    CFRef<CFStringRef> name(CopyProgramFolderName());
    return name && CFStringGetLength(name) > 0 &&
           FindOrCreateFolderNamed(&preferences, name, create, ref);
}

Boolean FindProgramPreferencesSubfolder(CFStringRef name, Boolean create, FSRef* ref) {
    FSRef program;
    return GetProgramPreferencesFolder(create, &program) &&
           FindOrCreateFolderNamed(&program, name, create, ref);
}

Boolean FindSupportFolder(CFStringRef name, FSRef* ref) {
    if (!name || !ref)
        return false;
    CFRef<CFStringRef> programName(CopyProgramFolderName());
    CFRef<CFStringRef> intermediate(CopyFolderName(kPXStrSupportIntermediateFolder));
    static const SInt16 kDomains[] = {kUserDomain, kLocalDomain, kNetworkDomain};
    for (SInt16 domain : kDomains) {
        FSRef support;
        if (FSFindFolder(domain, kApplicationSupportFolderType, kCreateFolder, &support) == noErr &&
            FolderPathExists(&support, {programName.get(), intermediate.get(), name}, ref))
            return true;
    }
    FSRef bundleCopy, destination, copy;
    if (!BundleFolder(name, &bundleCopy) || !UserSupportIntermediate(&destination))
        return false;
    if (CopyTreeToFolder(&bundleCopy, &destination, false, &copy) != noErr)
        return false;
    *ref = copy;
    return true;
}

OSStatus InstallSupportFolderFromBundle(CFStringRef name) {
    if (!name)
        return paramErr;
    CFRef<CFStringRef> programName(CopyProgramFolderName());
    CFRef<CFStringRef> intermediate(CopyFolderName(kPXStrSupportIntermediateFolder));
    FSRef support, found;
    bool userHas =
        FSFindFolder(kUserDomain, kApplicationSupportFolderType, kCreateFolder, &support) ==
            noErr &&
        FolderPathExists(&support, {programName.get(), intermediate.get(), name}, &found);
    if (!userHas) {
        // A shared copy (without the intermediate folder) serves everyone.
        for (SInt16 domain : {kLocalDomain, kNetworkDomain})
            if (FSFindFolder(domain, kApplicationSupportFolderType, kDontCreateFolder, &support) ==
                    noErr &&
                FolderPathExists(&support, {programName.get(), name}, &found))
                return noErr;
    }
    FSRef bundleCopy, destination, copy;
    if (!BundleFolder(name, &bundleCopy))
        return noErr;
    if (!UserSupportIntermediate(&destination))
        return noErr;
    return CopyTreeToFolder(&bundleCopy, &destination, true, &copy);
}

OSStatus InstallSupportFoldersFromBundle() {
    static const SInt16 kItems[] = {kPXStrTexturesFolder, kPXStrSoundsFolder, kPXStrScriptsFolder,
                                    kPXStrStationeryFolder, kPXStrColourSetsFolder};
    for (SInt16 index : kItems) {
        CFRef<CFStringRef> name(CopyFolderName(index));
        OSStatus err = InstallSupportFolderFromBundle(name);
        if (err)
            return err;
    }
    return noErr;
}

Boolean GetDocksFolder(FSRef* ref) {
    return CachedGetter(
        kDocks, [](FSRef* r) { return LookUpPreferencesSubfolder(kPXStrDocksFolder, r); }, ref);
}

void RemoveStaleSaveTemporaries() {
    FSRef docks, preferences;
    if (!GetDocksFolder(&docks))
        return;
    PXRemoveStaleSaveTemporaries(&docks);
    if (FSGetParent(&docks, &preferences) == noErr)
        PXRemoveStaleSaveTemporaries(&preferences);
}

Boolean GetWindowSettingsFolder(FSRef* ref) {
    return CachedGetter(
        kWindowSettings,
        [](FSRef* r) { return LookUpPreferencesSubfolder(kPXStrWindowSettingsFolder, r); }, ref);
}

Boolean GetTexturesFolder(FSRef* ref) {
    return CachedGetter(
        kTextures, [](FSRef* r) { return LookUpSupport(kPXStrTexturesFolder, r); }, ref);
}

Boolean GetSoundsFolder(FSRef* ref) {
    return CachedGetter(
        kSounds, [](FSRef* r) { return LookUpSupport(kPXStrSoundsFolder, r); }, ref);
}

Boolean GetScriptsFolder(FSRef* ref) {
    return CachedGetter(
        kScripts, [](FSRef* r) { return LookUpSupport(kPXStrScriptsFolder, r); }, ref);
}

Boolean GetStationeryFolder(FSRef* ref) {
    return CachedGetter(
        kStationery, [](FSRef* r) { return LookUpSupport(kPXStrStationeryFolder, r); }, ref);
}

// A first run copies several folders from the bundle; their files reach the
// disk together. A copy taken back for a failed flush is not kept as found.
OSStatus EnsureProgramFolders() {
    OSStatus err = CopyTreesFlushedTogether([] {
        FSRef ref;
        return GetDocksFolder(&ref) && GetTexturesFolder(&ref) && GetSoundsFolder(&ref) &&
                       GetScriptsFolder(&ref) && GetStationeryFolder(&ref)
                   ? OSStatus(noErr)
                   : OSStatus(fnfErr);
    });
    if (err != noErr)
        PXFoldersResetCache();
    return err;
}

Boolean GetColourSetsFolder(FSRef* ref) {
    return CachedGetter(
        kColourSets, [](FSRef* r) { return LookUpSupport(kPXStrColourSetsFolder, r); }, ref);
}

Boolean GetApplicationScriptsFolder(FSRef* ref) {
    return CachedGetter(
        kApplicationScripts,
        [](FSRef* r) {
            FSRef scripts;
            CFRef<CFStringRef> name(CopyFolderName(kPXStrApplicationScriptsFolder));
            return GetScriptsFolder(&scripts) && name &&
                   FSMakeFSRefFromCFString(name, &scripts, r) == noErr;
        },
        ref);
}

void PXFoldersResetCache() {
    for (CachedFolder& c : gFolders)
        c = CachedFolder{};
}
