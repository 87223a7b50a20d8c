/*
 * Finds an old preferences file and turns its resource fork into the dictionaries used today. The
 * import reads the fork into a LegacyResourceFile, checks the tag of its main record, upgrades the
 * copy in memory when its version is older, then converts it. When the file itself is refused, the
 * backup beside it goes through the same checks. The two results are not touched when nothing is
 * taken, so a caller must set them to null beforehand.
 */
#include "settings/PXLegacyPreferences.h"
#include "foundation/PXStrings.h"

#include "foundation/PXBundles.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "platform/cf/CFRef.h"
#include "platform/resources/ResourceManager.h"
#include "platform/resources/StringLists.h"
#include "settings/PXLegacyConvert.h"
#include "settings/PXLegacyUpgrade.h"
#include "settings/PXPrefsSave.h"

#include <climits>

namespace {
constexpr SInt16 kStrBackupSuffix = 145;
constexpr SInt16 kStrPreferencesLink = 149;
constexpr CFIndex kMaxNameLength = 255;
constexpr OSType kRecordTag = FourCC("Dock");

// The item of that name in the folder, resolved (links followed); false
// when there is none, it cannot be resolved, or it is a folder. linkOnly:
// the item must itself be a link.
bool FindCandidate(const FSRef* folder, CFStringRef name, bool linkOnly, FSRef* out) {
    FSRef item;
    if (!name || FSMakeFSRefFromCFString(name, folder, &item) != noErr)
        return false;
    Boolean isFolder = false, wasAlias = false;
    if (FSResolveAliasFile(&item, true, &isFolder, &wasAlias) != noErr || isFolder)
        return false;
    // A plain file that happens to have the link's name is refused here; the two fixed names
    // accept both plain files and links.
    if (linkOnly && !wasAlias)
        return false;
    *out = item;
    return true;
}

// The first hit wins, and file is written only by that hit, since FindCandidate fills its output
// as its last act.
bool SearchFolder(const FSRef* folder, FSRef* file) {
    CFRef<CFStringRef> link(PXCopyIndString(kMainStrings, kStrPreferencesLink));
    return FindCandidate(folder, link, true, file) ||
           FindCandidate(folder, CFSTR("Pelorix Preferences"), false, file) ||
           FindCandidate(folder, CFSTR("Pelorix Preferences Backup"), false, file);
}

bool ApplicationFolder(FSRef* folder) {
    // The last argument of FSGetCatalogInfo receives the parent, so this is the folder that holds
    // the application, not the application itself.
    return FSIsFSRefValid(&gApplicationFSRef) &&
           FSGetCatalogInfo(&gApplicationFSRef, kFSCatInfoNone, nullptr, nullptr, nullptr,
                            folder) == noErr;
}

// Why a file could not be taken: nothing to import in it, or a damaged one.
enum class Refusal { none, notOld, damaged };

// A fork is taken when its layout is sound and its 'Prfs' 128 has the tag.
Refusal TakeFork(const std::vector<UInt8>& fork, LegacyResourceFile* resources) {
    // An empty fork would pass the layout check, so it is sorted out first as having nothing to
    // import.
    if (fork.empty())
        return Refusal::notOld;
    if (resources->Load(fork.data(), fork.size()) != noErr)
        return Refusal::damaged;
    const std::vector<UInt8>* record = resources->Find(FourCC("Prfs"), 128);
    if (!record)
        return Refusal::notOld;
    // A record shorter than four bytes reads as zeros at its end, fails this test and counts as
    // damaged.
    return LegacyU32(*record, 0) == kRecordTag ? Refusal::none : Refusal::damaged;
}

Refusal LoadFile(const FSRef* file, LegacyResourceFile* resources) {
    UInt8 path[PATH_MAX];
    if (FSRefMakePath(file, path, sizeof path) != noErr)
        return Refusal::notOld;
    std::vector<UInt8> fork;
    // Of the read errors only mapReadErr counts as damage; the rest mean there is nothing to
    // import and are not told to the user.
    OSErr err = PXReadResourceForkBytes(reinterpret_cast<const char*>(path), fork);
    if (err == mapReadErr)
        return Refusal::damaged;
    return err == noErr ? TakeFork(fork, resources) : Refusal::notOld;
}

// Upgrades the resources when their format is older than the newest one,
// then converts them.
OSStatus Convert(LegacyResourceFile& resources, CFDictionaryRef* prefs, CFArrayRef* docks) {
    if (LegacyFormatVersion(resources) <= SInt32(kLegacyNewestFormat - 1)) {
        OSErr err = UpgradeLegacyPreferencesFile(resources);
        if (err != noErr)
            return err;
    }
    return ConvertLegacyPreferences(resources, prefs, docks);
}

} // namespace

Boolean FindLegacyPreferencesFile(FSRef* file) {
    if (!file)
        return false;
    FSRef folder;
    if (ApplicationFolder(&folder) && SearchFolder(&folder, file))
        return true;
    if (FSFindFolder(kUserDomain, kPreferencesFolderType, true, &folder) == noErr &&
        SearchFolder(&folder, file))
        return true;
    return FSFindFolder(kLocalDomain, kPreferencesFolderType, false, &folder) == noErr &&
           SearchFolder(&folder, file);
}

Boolean MakeLegacyBackupRef(const FSRef* file, FSRef* backup) {
    CFRef<CFStringRef> suffix(PXCopyIndString(kMainStrings, kStrBackupSuffix));
    CFRef<CFStringRef> name(file ? CopyFSRefNameAsCFString(file, false) : nullptr);
    FSRef parent;
    // The parent is asked for only after file is known to be non-null, because a null file leaves
    // name null.
    if (!suffix || !name || !backup ||
        FSGetCatalogInfo(file, kFSCatInfoNone, nullptr, nullptr, nullptr, &parent) != noErr)
        return false;
    CFRef<CFMutableStringRef> full(CFStringCreateMutableCopy(nullptr, 0, name));
    if (!full)
        return false;
    AppendStringWithinLength(full, suffix, kMaxNameLength);
    return FSMakeFSRefFromCFString(full, &parent, backup) == noErr;
}

OSStatus ImportLegacyPreferences(const FSRef* file, CFDictionaryRef* prefs, CFArrayRef* docks) {
    if (!file || !FSIsFSRefValid(file))
        return noErr;
    LegacyResourceFile resources;
    Refusal refused = LoadFile(file, &resources);
    if (refused != Refusal::none) {
        // The damaged file stays as it is; its backup is read in its place.
        FSRef backup;
        // Either kind of refusal tries the backup, but only damage is reported when that fails
        // too. The same resources object can be used again because Load clears it first.
        if (!MakeLegacyBackupRef(file, &backup) || LoadFile(&backup, &resources) != Refusal::none) {
            if (refused == Refusal::damaged)
                ReportFileReadError(file, ioErr);
            return noErr;
        }
    }
    return Convert(resources, prefs, docks);
}

OSStatus ImportLegacyPreferencesFork(const std::vector<UInt8>& fork, CFDictionaryRef* prefs,
                                     CFArrayRef* docks) {
    LegacyResourceFile resources;
    if (TakeFork(fork, &resources) != Refusal::none)
        return paramErr;
    return Convert(resources, prefs, docks);
}
