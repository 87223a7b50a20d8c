#include "autodocks/PXProcessLookups.h"

#include "autodocks/PXAppListMatching.h"
#include "foundation/PXBundles.h"
#include "foundation/PXFileNames.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotResolving.h"
#include "model/PXDocks.h"
#include "platform/bundle/CFBundle.h"
#include "platform/cf/CFRef.h"
#include "platform/desktop/Desktop.h"
#include "platform/processes/Applications.h"
#include "settings/PXPrefs.h"

#include <cstring>

namespace {

constexpr OSType kApplicationType = FourCC("APPL");
constexpr SInt16 kUnknownApplicationName = 57;
constexpr UInt16 kLabelShift = 1, kLabelMask = 7;

ProcessInfoRec NewInfo() {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    return info;
}

bool SameProcessAs(const ProcessSerialNumber* a, const ProcessSerialNumber* b) {
    Boolean same = false;
    return SameProcess(a, b, &same) == noErr && same;
}

// Walks the process list, skipping processes whose information cannot be
// read (they may end during the walk), until visit answers true.
template <typename Visit> bool FindProcess(Visit visit, ProcessSerialNumber* found) {
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr) {
        ProcessInfoRec info = NewInfo();
        if (GetProcessInfo(&walk, &info) != noErr)
            continue;
        if (visit(walk, info)) {
            if (found)
                *found = walk;
            return true;
        }
    }
    return false;
}

bool IsDockApplicationFile(DockHandle dock, SInt16 index, OSType creator, FSRef* file) {
    SlotPosition position;
    SInt16 layer;
    const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
    if (!slot || slot->fileType != kApplicationType || slot->creator != creator ||
        !GetSlotPosition(dock, index, &position, &layer))
        return false;
    Boolean updated = false;
    return ResolveSlotToFile(dock, position, layer, file, &updated, false) == noErr;
}

bool FindDockApplication(OSType creator, FSRef* file) {
    for (SInt16 d = 1; d <= CountDocks(); ++d) {
        DockHandle dock = GetIndDock(d);
        if (!dock || !*dock || (*dock)->kind != kOrdinaryDockType)
            continue;
        for (SInt16 i = 0; i < (*dock)->slotCount; ++i)
            if (IsDockApplicationFile(dock, i, creator, file))
                return true;
    }
    return false;
}

CFStringRef CopyRunningApplicationName(OSType fileType, OSType creator) {
    ProcessSerialNumber psn;
    if (!IsProcessRunning(fileType, creator, &psn))
        return nullptr;
    CFStringRef name = nullptr;
    return CopyProcessDisplayName(&psn, &name) == noErr ? name : nullptr;
}

CFStringRef CopyDockItemName(OSType fileType, OSType creator) {
    for (SInt16 d = 1; d <= CountDocks(); ++d) {
        DockHandle dock = GetIndDock(d);
        for (SInt16 i = 0; dock && *dock && i < (*dock)->slotCount; ++i) {
            const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            SlotPosition position;
            SInt16 layer;
            if (!slot || slot->creator == kEmptySlotCode || slot->fileType != fileType ||
                slot->creator != creator || !GetSlotPosition(dock, i, &position, &layer))
                continue;
            CFStringRef name = nullptr;
            if (CopySlotDisplayName(dock, position, layer, false, true, &name) == noErr && name)
                return name;
        }
    }
    return nullptr;
}

CFStringRef CopyInstalledApplicationName(OSType creator) {
    FSRef application;
    if (LSFindApplicationForInfo(creator, nullptr, nullptr, &application, nullptr) != noErr)
        return nullptr;
    CFStringRef name = nullptr;
    if (LSCopyDisplayNameForRef(&application, &name) == noErr && name)
        return name;
    return CopyFSRefNameAsCFString(&application, false);
}

} // namespace

// ---- Lookups ----

OSStatus PXGetProcessBundleLocation(const ProcessSerialNumber* psn, FSRef* location) {
    if (!psn || !location)
        return paramErr;
    OSStatus err = GetProcessBundleLocation(psn, location);
    if (err == noErr)
        return noErr;
    ProcessInfoRec info = NewInfo();
    info.processAppRef = location;
    err = GetProcessInformation(psn, &info);
    if (err == noErr && FSIsFSRefValid(location) == false)
        err = fnfErr;
    return err;
}

OSStatus GetOwnApplicationFSRef(FSRef* location) {
    ProcessSerialNumber own = {0, kCurrentProcess};
    return PXGetProcessBundleLocation(&own, location);
}

UInt32 GetProcessLaunchDate(UInt32 psnHigh, UInt32 psnLow) {
    ProcessSerialNumber psn = {psnHigh, psnLow};
    ProcessInfoRec info = NewInfo();
    return GetProcessInfo(&psn, &info) == noErr ? info.processLaunchDate : 0;
}

Boolean IsProcessAlive(const ProcessSerialNumber* psn) {
    ProcessInfoRec info = NewInfo();
    return psn && GetProcessInformation(psn, &info) == noErr;
}

Boolean IsProcessBackgroundOnly(const ProcessSerialNumber* psn) {
    ProcessInfoRec info = NewInfo();
    return psn && GetProcessInfo(psn, &info) == noErr && (info.processMode & modeOnlyBackground);
}

Boolean IsProcessRunning(OSType fileType, OSType creator, ProcessSerialNumber* psn) {
    if (!psn)
        return false;
    if (creator == 0)
        creator = FourCC("????");
    return FindProcess(
        [&](const ProcessSerialNumber&, const ProcessInfoRec& info) {
            return info.processType == fileType && info.processSignature == creator;
        },
        psn);
}

Boolean IsStowlineRunning(ProcessSerialNumber* psn) {
    return IsProcessRunning(kApplicationType, FourCC("SwLn"), psn);
}

Boolean IsAnotherCopyRunning(ProcessSerialNumber* psn) {
    if (!psn)
        return false;
    CFBundleRef main = CFBundleGetMainBundle();
    CFStringRef ownIdentifier = main ? CFBundleGetIdentifier(main) : nullptr;
    return FindProcess(
        [&](const ProcessSerialNumber& walk, const ProcessInfoRec& info) {
            if (IsCurrentProcess(&walk) || info.processType != kApplicationType ||
                !PXIsOwnUsersProcess(&walk))
                return false;
            if (info.processSignature == FourCC("Dock"))
                return true;
            CFRef<CFStringRef> identifier(CopyProcessBundleIdentifier(&walk));
            return ownIdentifier && identifier && CFStringIsEquivalent(identifier, ownIdentifier);
        },
        psn);
}

Boolean IsFileManagerProcess(const ProcessSerialNumber* psn) {
    ProcessInfoRec info = NewInfo();
    if (!psn || GetProcessInfo(psn, &info) != noErr)
        return false;
    if (info.processType == FourCC("FNDR") && info.processSignature == FourCC("MACS"))
        return true;
    ProcessSerialNumber fileManager;
    if (PXGetFileManagerProcess(&fileManager) == noErr && SameProcessAs(psn, &fileManager))
        return true;
    if (!gPrefs.EnablePathFinderSupport)
        return false;
    CFRef<CFStringRef> identifier(CopyProcessBundleIdentifier(psn));
    return identifier && CFStringIsEquivalent(identifier, CFSTR("com.cocoatech.PathFinder"));
}

Boolean IsFSRefRunningProcess(const FSRef* file, ProcessSerialNumber* psn) {
    return FindProcess(
        [&](const ProcessSerialNumber& walk, const ProcessInfoRec&) {
            FSRef location;
            if (PXGetProcessBundleLocation(&walk, &location) != noErr)
                return false;
            return !file || FSCompareFSRefs(&location, file) == noErr;
        },
        psn);
}

Boolean IsClassicProcess(const ProcessSerialNumber*) {
    return false; // the system is later than 10.4 (kPXSystemVersionBCD)
}

Boolean GetFrontClassicProcess(ProcessSerialNumber*) {
    return false;
}

OSStatus FindApplicationForCreator(OSType creator, FSRef* application) {
    if (!application)
        return paramErr;
    FSRef found;
    bool ok = FindProcess(
        [&](const ProcessSerialNumber& walk, const ProcessInfoRec& info) {
            return info.processType == kApplicationType && info.processSignature == creator &&
                   PXGetProcessBundleLocation(&walk, &found) == noErr;
        },
        nullptr);
    if (!ok && gStartupFinished)
        ok = FindDockApplication(creator, &found);
    if (!ok)
        ok = LSFindApplicationForInfo(creator, nullptr, nullptr, &found, nullptr) == noErr;
    if (!ok)
        return fnfErr;
    *application = found;
    return noErr;
}

OSStatus CopyApplicationNameForTypeCreator(OSType fileType, OSType creator, CFStringRef* name) {
    if (!name)
        return paramErr;
    if ((*name = CopyCachedApplicationName(fileType, creator)))
        return noErr;
    CFStringRef found = CopyRunningApplicationName(fileType, creator);
    if (!found)
        found = CopyDockItemName(fileType, creator);
    if (!found && fileType == kApplicationType)
        found = CopyInstalledApplicationName(creator);
    if (!found) {
        *name = CopyIndStringAsCFString(kMainStrings, kUnknownApplicationName);
        return *name ? noErr : memFullErr;
    }
    RemoveDotApp(&found);
    CacheApplicationName(fileType, creator, found);
    *name = found;
    return noErr;
}

Boolean FindProcessForSlot(DockHandle dock, SlotPosition position, SInt16 layer, UInt32* psnHigh,
                           UInt32* psnLow) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || slot->creator == kEmptySlotCode || !psnHigh || !psnLow)
        return false;
    // Every process is of the application type: a document, folder or any
    // other item is never a process's file, and walking the processes for
    // each of a dock's documents would cost a look at every process.
    if (slot->fileType != kApplicationType)
        return false;
    FSRef file;
    Boolean updated = false;
    ProcessSerialNumber psn;
    if (ResolveSlotToFile(dock, position, layer, &file, &updated, false) != noErr ||
        !IsFSRefRunningProcess(&file, &psn))
        return false;
    *psnHigh = psn.highLongOfPSN;
    *psnLow = psn.lowLongOfPSN;
    return true;
}

// ---- Actions ----

OSStatus QuitProcess(const ProcessSerialNumber* psn, Boolean force) {
    if (!psn)
        return paramErr;
    if (!PXIsOwnUsersProcess(psn))
        return IsProcessAlive(psn) ? permErr : procNotFound;
    if (force)
        return KillProcess(psn);
    ProcessInfoRec info = NewInfo();
    OSStatus err = GetProcessInfo(psn, &info);
    if (err != noErr)
        return err;
    const bool alwaysForward =
        info.processType == kApplicationType &&
        (info.processSignature == FourCC("BOBO") || info.processSignature == FourCC("CARO"));
    if ((gPrefs.BringApplicationsToTheFrontWhenQuitting || alwaysForward) && !IsFrontProcess(psn) &&
        !(info.processMode & modeOnlyBackground))
        SetFrontProcess(psn); // so that its own quit questions are seen
    return PXQuitProcess(psn);
}

OSStatus ShowHideOtherProcesses(const ProcessSerialNumber* psn, Boolean show) {
    FindProcess(
        [&](const ProcessSerialNumber& walk, const ProcessInfoRec& info) {
            if ((psn && SameProcessAs(&walk, psn)) || IsCurrentProcess(&walk) ||
                (info.processMode & modeOnlyBackground) || !PXIsOwnUsersProcess(&walk))
                return false;
            if (!show && IsInDontHideList(&walk, &info))
                return false;
            if (bool(IsProcessVisible(&walk)) != bool(show))
                ShowHideProcess(&walk, show);
            return false;
        },
        nullptr);
    return noErr;
}

OSStatus ShowAllProcesses() {
    FindProcess(
        [](const ProcessSerialNumber& walk, const ProcessInfoRec& info) {
            if (!(info.processMode & modeOnlyBackground) && PXIsOwnUsersProcess(&walk) &&
                !IsProcessVisible(&walk))
                ShowHideProcess(&walk, true);
            return false;
        },
        nullptr);
    return noErr;
}

// ---- File attributes ----

OSStatus GetFileLabel(const FSRef* file, UInt8* label, Boolean* stationery) {
    if (!file || !label)
        return paramErr;
    FSCatalogInfo info{};
    OSStatus err = FSGetCatalogInfo(file, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info,
                                    nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    FileInfo finder;
    std::memcpy(&finder, info.finderInfo, sizeof finder);
    *label = UInt8((finder.finderFlags >> kLabelShift) & kLabelMask);
    if (stationery)
        *stationery =
            (finder.finderFlags & kIsStationery) && !(info.nodeFlags & kFSNodeIsDirectoryMask);
    return noErr;
}
