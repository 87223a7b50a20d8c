#include "app/PXPendingDocuments.h"

#include "app/DockApp.h"
#include "dockwindow/PXDockMinimising.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXFolders.h"
#include "foundation/PXTrash.h"
#include "model/PXDockFiles.h"
#include "model/PXDockFolders.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/files/Files.h"
#include "scripting/PXPropertyRecording.h"
#include "settings/PXRecentItems.h"
#include "theme/PXThemes.h"

#define REPORT(err) ReportError((err), "PXPendingDocuments", __LINE__)

AEDescList gPendingDocumentList = {typeNull, nullptr};

namespace {

// String list 131: a document in the trash is not opened.
constexpr SInt16 kStrInTrash = 46, kStrInTrashExplanation = 53, kStrOKButton = 16;

void RefuseDocumentInTrash(const FSRef* file) {
    HFSUniStr255 name{};
    CFRef<CFStringRef> text;
    if (FSGetCatalogInfo(file, kFSCatInfoNone, nullptr, &name, nullptr, nullptr) == noErr)
        text.reset(CFStringCreateWithCharacters(nullptr, name.unicode, name.length));
    ShowStandardAlert(kAlertStopAlert, kStrInTrash, kStrInTrashExplanation, kStrOKButton, 0, 0,
                      false, text.get(), true);
}

// A stationery pad, or a file lying in the Stationery folder, opens as a copy.
bool IsStationery(const FSRef* file) {
    FSCatalogInfo info{};
    FSRef parent, stationery;
    if (FSGetCatalogInfo(file, kFSCatInfoFinderInfo, &info, nullptr, nullptr, &parent) != noErr)
        return false;
    if (reinterpret_cast<const FileInfo*>(info.finderInfo)->finderFlags & kIsStationery)
        return true;
    return GetStationeryFolder(&stationery) && FSCompareFSRefs(&parent, &stationery) == noErr;
}

OSStatus BringForward(OSStatus err, DockHandle dock, Boolean maximise) {
    if (err || !dock)
        return err; // a file that could not be read was told to the user
    return BringDockForward(dock, maximise, false);
}

OSStatus OpenFolderDocument(const FSRef* folder) {
    if (IsThemeBundleFolder(folder))
        return InstallThemeFile(folder);
    DockHandle dock = nullptr;
    OSStatus err = NewDockFromFolder(&dock, folder);
    if (err == userCanceledErr)
        return noErr; // the user was told the folder holds nothing for a dock
    return err || !dock ? err : ShowAllDockWindows();
}

OSStatus OpenDockDocument(const FSRef* file) {
    DockHandle dock = nullptr;
    if (IsStationery(file))
        return BringForward(ImportDockFile(file, &dock), dock, true);
    if (FindDockWithFile(file, &dock) == noErr && dock)
        return BringDockForward(dock, true, false);
    DelayBusyCursor();
    OSStatus err = OpenDockFile(file, false, true, false, 0, true, false, true, &dock);
    if (!err && dock)
        AddToRecentItems(file); // the recent items are a convenience: no failure to tell
    return BringForward(err, dock, true);
}

// Opens one document as its kind asks.
OSStatus OpenPendingDocument(const FSRef* file) {
    if (FSIsInTrash(file)) {
        RefuseDocumentInTrash(file);
        return noErr;
    }
    Boolean folder = false;
    OSStatus err = FSIsDirectory(file, &folder);
    if (err)
        return err;
    if (folder)
        return OpenFolderDocument(file);
    if (IsDockFile(file))
        return OpenDockDocument(file);
    if (IsXMLFile(file)) {
        DockHandle dock = nullptr;
        return BringForward(ImportDockFile(file, &dock), dock, true);
    }
    PlayAlertSound();
    return noErr;
}

void DisposePendingDocuments() {
    AEDisposeDesc(&gPendingDocumentList);
    AEInitializeDesc(&gPendingDocumentList);
}

} // namespace

OSStatus AddPendingDocuments(const AEDescList* documents) {
    long count = 0;
    if (!documents || AECountItems(documents, &count) != noErr)
        return paramErr;
    if (gPendingDocumentList.descriptorType == typeNull) {
        OSErr err = AECreateList(nullptr, 0, false, &gPendingDocumentList);
        if (err)
            return err;
    }
    for (long i = 1; i <= count; i++) {
        FSRef file;
        Size size = 0;
        if (AEGetNthPtr(documents, i, typeFSRef, nullptr, nullptr, &file, sizeof file, &size) ==
                noErr &&
            size == Size(sizeof file))
            AEPutPtr(&gPendingDocumentList, 0, typeFSRef, &file, sizeof file);
    }
    PXWakeEventLoop();
    return noErr;
}

OSStatus OpenPendingDocuments() {
    // Each document leaves the list as it is taken, so that none opens twice
    // and documents handed over while one opens (an alert's wait) are kept.
    long count = 0;
    while (gPendingDocumentList.descriptorType != typeNull &&
           AECountItems(&gPendingDocumentList, &count) == noErr && count > 0) {
        FSRef file;
        Size size = 0;
        const bool taken = AEGetNthPtr(&gPendingDocumentList, 1, typeFSRef, nullptr, nullptr, &file,
                                       sizeof file, &size) == noErr &&
                           size == Size(sizeof file);
        AEDeleteItem(&gPendingDocumentList, 1);
        if (!taken)
            continue;
        REPORT(RecordOpenFile(&file));
        OSStatus err = OpenPendingDocument(&file);
        if (REPORT(err))
            return err;
    }
    DisposePendingDocuments();
    AdjustCursorNow();
    return noErr;
}
