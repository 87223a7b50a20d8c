/*
 * Turns file references and Apple event lists into paths or launch specifications and hands them
 * to the file manager, the desktop or Launch Services. Results come in two stages: the returned
 * status tells whether a request could be started, while transfers and ejections report their end
 * through ReportLateFailure and EjectionEnded. The list functions first gather their files through
 * FilesOfList; the transfer and trash ones then send one request per file.
 */
#include "autodocks/PXFileManagerRequests.h"

#include "autodocks/PXProcessLookups.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXProcesses.h"
#include "items/PXClippingFiles.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/processes/Applications.h"
#include "settings/PXPrefs.h"

#include <climits>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Texts of string list 131 for a volume that could not be ejected.
constexpr SInt16 kStrVolumeInUse = 260;
constexpr SInt16 kStrVolumeNotEjected = 261;

OSStatus AskFileManager(PXFileManagerRequest request, const FSRef* item) {
    if (!item)
        return paramErr;
    // A reference that yields no path is answered with fnfErr before anything is asked. The path
    // lives only as long as this call.
    std::string path = FSRefPathString(item);
    return path.empty() ? OSStatus(fnfErr) : PXAskFileManager(request, path.c_str());
}

bool IsFolder(const FSRef* file) {
    Boolean folder = false;
    // A failed query counts as no folder.
    return FSIsDirectory(file, &folder) == noErr && folder;
}

// Copies, moves and ejections end after their request returned; their
// failure is told the user then.
void ReportLateFailure(OSStatus status, void*) {
    ReportError(status, __FILE__, __LINE__);
}

// The end of an ejection: the volume's name it was given goes with it.
void EjectionEnded(OSStatus status, const char* reason, void* context) {
    CFRef<CFStringRef> name(static_cast<CFStringRef>(context));
    // The reason is optional: a null one stays null for the alert. Both strings are released when
    // the function ends.
    CFRef<CFStringRef> why(
        reason ? CFStringCreateWithCString(nullptr, reason, kCFStringEncodingUTF8) : nullptr);
    ReportEjectFailure(name ? name.get() : CFSTR(""), status, why.get());
}

std::vector<FSRef> FilesOfList(const AEDescList* list, OSStatus* status) {
    std::vector<FSRef> files;
    long count = 0;
    *status = list ? OSStatus(AECountItems(list, &count)) : OSStatus(paramErr);
    // Apple event lists count from 1. An item that cannot be had as an FSRef is skipped without
    // touching the status, so a list of 3 with one such item gives 2 files and noErr; only a null
    // list or a failed count is an error.
    for (long i = 1; *status == noErr && i <= count; ++i) {
        FSRef ref;
        AEKeyword keyword;
        DescType type;
        Size size = 0;
        if (AEGetNthPtr(list, i, typeFSRef, &keyword, &type, &ref, sizeof ref, &size) == noErr &&
            size == Size(sizeof ref))
            files.push_back(ref);
    }
    return files;
}

} // namespace

void ReportEjectFailure(CFStringRef volumeName, OSStatus status, CFStringRef reason) {
    ReportVolumeFailure(volumeName, status, kStrVolumeInUse, kStrVolumeNotEjected, reason);
}

Boolean IsFinderRunning(ProcessSerialNumber* psn) {
    ProcessSerialNumber found;
    // The alternative file manager wins when its support is on and it is running; otherwise the
    // desktop's own is looked up. psn may be null and is written only when the answer is true.
    if (gPrefs.EnablePathFinderSupport && IsPathFinderRunning(&found)) {
        if (psn)
            *psn = found;
        return true;
    }
    if (PXGetFileManagerProcess(&found) != noErr)
        return false;
    if (psn)
        *psn = found;
    return true;
}

OSStatus ActivateFileManager() {
    ProcessSerialNumber psn;
    if (!IsFinderRunning(&psn))
        return procNotFound;
    OSStatus err = gPrefs.BringAllWindowsToTheFrontWhenSwitching
                       ? SetFrontProcess(&psn)
                       : SetFrontProcessWithOptions(&psn, kSetFrontProcessFrontWindowOnly);
    // A file manager whose window is not up yet shows the one the request
    // opens itself (the request carries the activation token): the request
    // did not fail.
    return err == appIsDaemon ? noErr : err;
}

OSStatus OpenDocumentsWithApplication(const AEDescList* documents, const FSRef* application) {
    if (!documents || !application)
        return paramErr;
    OSStatus status = noErr;
    std::vector<FSRef> files = FilesOfList(documents, &status);
    if (status != noErr)
        return status;
    // The specification points into files, which must therefore outlive the launch call. Its count
    // covers only the items that could be converted, and may be zero.
    LSLaunchFSRefSpec launch = {application, UInt32(files.size()), files.data(),
                                nullptr,     kLSLaunchDefaults,    nullptr};
    return LSOpenFromRefSpec(&launch, nullptr);
}

OSStatus OpenFileWithApplication(const FSRef* file, const FSRef* application) {
    if (!file || !application)
        return paramErr;
    LSLaunchFSRefSpec launch = {application, 1, file, nullptr, kLSLaunchDefaults, nullptr};
    return LSOpenFromRefSpec(&launch, nullptr);
}

OSStatus OpenThroughFileManager(const FSRef* file) {
    // Folders are shown by the file manager itself; anything else goes to Launch Services, which
    // picks the application.
    if (IsFolder(file))
        return AskFileManager(kPXShowFolders, file);
    CFRef<CFURLRef> url(CFURLCreateFromFSRef(kCFAllocatorDefault, file));
    return url ? LSOpenCFURLRef(url, nullptr) : OSStatus(fnfErr);
}

OSStatus ShowPackageContents(const FSRef* package) {
    if (!package)
        return paramErr;
    FSRef contents;
    // A package holding a Contents folder is opened at that folder; one without it, or where
    // Contents is a plain file, is shown from its own top level.
    if (FSMakeFSRefFromCFString(CFSTR("Contents"), package, &contents) == noErr &&
        IsFolder(&contents))
        return AskFileManager(kPXShowFolders, &contents);
    return AskFileManager(kPXShowFolders, package);
}

OSStatus MoveOrCopyFileToFolder(const FSRef* item, const FSRef* folder, Boolean copy,
                                Boolean replacing) {
    if (!item || !folder)
        return paramErr;
    std::string from = FSRefPathString(item), into = FSRefPathString(folder);
    if (from.empty() || into.empty())
        return fnfErr;
    // noErr means only that the transfer was accepted. A later failure reaches the user through
    // ReportLateFailure, which needs no context.
    return PXTransferItemToFolder(from.c_str(), into.c_str(), copy, replacing, ReportLateFailure,
                                  nullptr);
}

OSStatus MoveOrCopyFilesToFolder(const AEDescList* items, const FSRef* folder, Boolean copy,
                                 Boolean replacing) {
    if (!items || !folder)
        return paramErr;
    OSStatus status = noErr;
    std::vector<FSRef> files = FilesOfList(items, &status);
    // The first transfer that cannot be started ends the loop. If the second of three fails, the
    // first stays under way and the third is never asked for. An empty list gives noErr.
    for (size_t i = 0; status == noErr && i < files.size(); ++i)
        status = MoveOrCopyFileToFolder(&files[i], folder, copy, replacing);
    return status;
}

OSStatus ShowInfoForFile(const FSRef* file) {
    if (!file)
        return paramErr;
    if (gPrefs.EnableSuperGetInfoSupport) {
        FSRef application;
        // When the chosen application is not found, the alert's result is returned; there is no
        // fall back to the file manager's own information window.
        if (FindApplicationForCreator(gPrefs.GetInfoAppSignature, &application) != noErr)
            return ShowStopAlert(4);
        return OpenFileWithApplication(file, &application);
    }
    return AskFileManager(kPXShowItemProperties, file);
}

OSStatus RevealInFileManager(const FSRef* file) {
    return AskFileManager(kPXShowItems, file);
}

OSStatus EjectWithFileManager(const FSRef* item) {
    if (!item)
        return paramErr;
    std::string path = FSRefPathString(item);
    if (path.empty())
        return fnfErr;
    // The volume's name stays for the alert until the ejection has ended.
    CFRef<CFStringRef> name(CopyFSRefNameAsCFString(item, true));
    // The name passes to EjectionEnded only if the ejection starts. On an error it still belongs
    // to this function and is released on return, so the callback must run for a started ejection
    // and not for a refused one; otherwise the name would leak or be released twice.
    OSStatus err = PXEjectVolumeAt(path.c_str(), EjectionEnded,
                                   const_cast<void*>(static_cast<const void*>(name.get())));
    if (err == noErr)
        name.release(); // EjectionEnded releases it
    return err;
}

OSStatus OpenSystemPreferences(const char* topic) {
    // The error is reported here as well as returned, unlike in most of the requests above, so a
    // caller that reports it again would tell it twice.
    return ReportAndPass(PXOpenDesktopSettings(topic), __FILE__, __LINE__);
}

OSStatus OpenTrashInFileManager() {
    return PXShowTrashInFileManager();
}

OSStatus MoveToTrashWithFileManager(const FSRef* file) {
    return file ? PXMoveToTrash(file) : OSStatus(paramErr);
}

OSStatus MoveItemsToTrashWithFileManager(const AEDescList* items) {
    if (!items)
        return paramErr;
    OSStatus status = noErr;
    std::vector<FSRef> files = FilesOfList(items, &status);
    // Stops at the first failure and returns it; files already moved are not brought back.
    for (size_t i = 0; status == noErr && i < files.size(); ++i)
        status = PXMoveToTrash(&files[i]);
    return status;
}
