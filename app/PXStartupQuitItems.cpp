#include "app/PXStartupQuitItems.h"

#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFolders.h"
#include "foundation/PXScreens.h"
#include "foundation/PXStrings.h"
#include "items/PXOpening.h"
#include "platform/cf/CFRef.h"
#include "platform/core/HostSystem.h"
#include "scripting/PXAppleScript.h"

#define REPORT(err) ReportAndPass((err), "PXStartupQuitItems", __LINE__)

namespace {

// Names of the two folders in string list 130.
constexpr SInt16 kFolderNames = 130;
constexpr SInt16 kStartupItemsName = 7;
constexpr SInt16 kQuitItemsName = 8;

constexpr UInt16 kGroupOrOthersWrite = 0022;

// Owned by the user and writable by nobody else.
bool OnlyTheUserMayChange(const FSRef* item) {
    FSCatalogInfo info;
    if (FSGetCatalogInfo(item, kFSCatInfoPermissions, &info, nullptr, nullptr, nullptr) != noErr)
        return false;
    return info.permissions.userID == PXCurrentUserID() &&
           !(info.permissions.mode & kGroupOrOthersWrite);
}

bool FindItemsFolder(Boolean atStart, FSRef* folder) {
    FSRef scripts;
    if (!GetScriptsFolder(&scripts))
        return false;
    Boolean isFolder = false;
    if (REPORT(FSIsDirectory(&scripts, &isFolder)) != noErr || !isFolder)
        return false;
    CFRef<CFMutableStringRef> name(CopyIndStringAsDecomposedCFString(
        kFolderNames, atStart ? kStartupItemsName : kQuitItemsName));
    return name && FSMakeFSRefFromCFString(name.get(), &scripts, folder) == noErr &&
           FSIsDirectory(folder, &isFolder) == noErr && isFolder;
}

// A compiled program: the catalogue's application type, but neither a
// script (those go to the runner) nor a desktop entry (an application of
// its own, not an item of this folder).
bool IsProgram(const FSRef* item, const FileInfo& info) {
    if (info.fileType != FourCC("APPL"))
        return false;
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(item, false));
    return name && !CFStringHasSuffix(name.get(), CFSTR(".desktop"));
}

OSStatus RunItem(const FSRef* item) {
    FileInfo info;
    OSStatus err = REPORT(FSGetCatFInfo(item, &info));
    // A link is judged by its own type, which is neither a script's nor a
    // program's; nor are items others may change run.
    if (err != noErr || (info.finderFlags & kIsAlias) || !OnlyTheUserMayChange(item))
        return err;
    if (IsScriptFile(item)) {
        if (!CanRunScriptFile(item))
            return noErr; // a compiled AppleScript: no runner here
        ComeToFrontForAlert();
        UpdatePendingWindows();
        return RunScriptFile(item); // its failure was explained by the runner
    }
    if (!IsProgram(item, info))
        return noErr;
    err = OpenFileRef(item, false, false);
    if (err != noErr)
        ReportOpenFailure(item, nullptr, err);
    return err;
}

} // namespace

OSStatus LaunchStartupOrQuitItems(Boolean atStart) {
    FSRef folder;
    if (!FindItemsFolder(atStart, &folder) || !OnlyTheUserMayChange(&folder))
        return noErr;
    UInt16 count = 0;
    OSStatus err = REPORT(FSGetNumFiles(&folder, &count));
    for (UInt16 n = 1; err == noErr && n <= count; ++n) {
        FSRef item;
        err = REPORT(FSGetIndFile(&folder, n, &item));
        if (err == noErr)
            err = RunItem(&item);
    }
    return err;
}
