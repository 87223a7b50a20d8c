#include "autodocks/PXAutomaticDockRemoval.h"

#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXFileManagerRequests.h"
#include "autodocks/PXProcessLookups.h"
#include "dockwindow/PXAutomaticDockLists.h"
#include "foundation/PXErrors.h"
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotResolving.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#include <algorithm>

#define REPORT(err) ReportAndPass((err), "PXDocks", __LINE__)

namespace {

// Texts of string list 131.
constexpr SInt16 kQuitSelectedMessage = 1;
constexpr SInt16 kQuitButton = 2;
constexpr SInt16 kAlwaysQuitButton = 4;
constexpr SInt16 kQuitNamedMessage = 10;
constexpr SInt16 kNotQuitMessage = 49;
// The alert's answers.
constexpr SInt16 kGoAhead = 1;
constexpr SInt16 kGoAheadAlways = 3;

constexpr OSType kProcessKind = FourCC("Proc");
constexpr OSType kVolumeKind = FourCC("Disk");

// The volume dock's special items and the switch that shows each.
struct VolumeSwitch {
    Boolean (*is)(DockHandle, SlotPosition, SInt16);
    OSType code;
};
const VolumeSwitch kVolumeSwitches[] = {{IsTrashSlot, FourCC("pVDT")},
                                        {IsHomeSlot, FourCC("pVDO")},
                                        {IsDesktopSlot, FourCC("pVDD")},
                                        {IsNetworkSlot, FourCC("pVDN")}};

OSType VolumeSwitchOf(DockHandle dock, SlotPosition p, SInt16 layer) {
    for (const VolumeSwitch& s : kVolumeSwitches)
        if (s.is(dock, p, layer))
            return s.code;
    return 0;
}

bool SlotProcess(DockHandle dock, SlotPosition p, SInt16 layer, ProcessSerialNumber* psn) {
    return IsProcessSlot(dock, p, layer) &&
           GetSlotProcessSerialNumber(dock, p, layer, &psn->highLongOfPSN, &psn->lowLongOfPSN) ==
               noErr;
}

// A disk's ejection; a file manager that is not there is no failure.
OSStatus EjectDiskSlot(DockHandle dock, SlotPosition p, SInt16 layer) {
    FSRef file;
    Boolean changed = false;
    OSStatus err = ResolveSlotToFile(dock, p, layer, &file, &changed, false);
    if (!err)
        err = EjectWithFileManager(&file);
    return err == procNotFound ? OSStatus(noErr) : err;
}

// The slots' items taken out of the automatic dock's permanent list of kind.
OSStatus RemovePermanentItems(DockHandle dock, SInt16 layer,
                              const std::vector<SlotPosition>& positions, OSType kind) {
    if (positions.empty())
        return noErr;
    CFRef<CFMutableArrayRef> refs(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    for (SlotPosition p : positions) {
        CFRef<CFMutableDictionaryRef> ref(CopySlotFileRefDict(dock, p, layer));
        if (ref)
            CFArrayAppendValue(refs, ref.get());
    }
    return RemoveFileReferencesFromAutomaticDock(refs, kind);
}

CFStringRef CopyApplicationName(DockHandle dock, SlotPosition p, SInt16 layer) {
    CFStringRef name = nullptr;
    if (CopySlotDisplayName(dock, p, layer, true, true, &name) != noErr)
        return nullptr;
    return name;
}

// Whether quitting goes ahead; the third button also switches the question
// off from now on.
bool UserConfirmsQuitting(DockHandle dock, SInt16 layer,
                          const std::vector<SlotPosition>& positions) {
    SInt16 answer = kGoAhead;
    if (positions.size() == 1) {
        const SlotPosition p = positions[0];
        if (IsProcessSlot(dock, p, layer)) {
            CFRef<CFStringRef> name(CopyApplicationName(dock, p, layer));
            ComeToFrontForAlert();
            answer = ShowStandardAlert(kAlertCautionAlert, kQuitNamedMessage, 0, kQuitButton,
                                       kCancelButton, kAlwaysQuitButton, true, name.get(), true);
        } else if (!IsTrashSlot(dock, p, layer) &&
                   !IsSlotInPermanentList(dock, p, layer, kProcessKind)) {
            return false;
        }
    } else if (std::all_of(positions.begin(), positions.end(),
                           [&](SlotPosition p) { return IsProcessSlot(dock, p, layer); })) {
        ComeToFrontForAlert();
        answer = ShowStandardAlert(kAlertCautionAlert, kQuitSelectedMessage, 0, kQuitButton,
                                   kCancelButton, kAlwaysQuitButton, true, nullptr, true);
    }
    if (answer == kGoAheadAlways)
        SetBoolPref(FourCC("pDCK"), false, true);
    return answer == kGoAhead || answer == kGoAheadAlways;
}

// Asks the application to quit; one that has ended already is passed over,
// one that refuses is told the user by its name.
void QuitSlotApplication(const ProcessSerialNumber& psn, CFStringRef name) {
    const OSStatus err = QuitProcess(&psn, false);
    if (err == noErr || err == procNotFound)
        return;
    ComeToFrontForAlert();
    ShowStandardAlert(kAlertNoteAlert, kNotQuitMessage, 0, kOKButton, 0, 0, false, name, true);
}

OSStatus RemoveFromProcessDock(DockHandle dock, SInt16 layer,
                               const std::vector<SlotPosition>& positions,
                               const SlotTrashCopy& trashCopy) {
    if (positions.empty() ||
        (gPrefs.ConfirmQuittingApplications && !UserConfirmsQuitting(dock, layer, positions)))
        return noErr;
    // Everything is read before anything is done: switching the Trash off
    // and programs ending rebuild the dock.
    bool trash = false;
    std::vector<std::pair<ProcessSerialNumber, CFRef<CFStringRef>>> running;
    std::vector<SlotPosition> kept;
    for (SlotPosition p : positions) {
        ProcessSerialNumber psn;
        if (IsTrashSlot(dock, p, layer)) {
            trash = true;
        } else if (SlotProcess(dock, p, layer, &psn)) {
            // Kept in the trash while the item is still there to write;
            // a failure ends it before any program is asked to quit.
            if (OSStatus err = trashCopy ? trashCopy(p, layer) : noErr)
                return REPORT(err);
            running.emplace_back(psn, CFRef<CFStringRef>(CopyApplicationName(dock, p, layer)));
        } else if (IsSlotInPermanentList(dock, p, layer, kProcessKind)) {
            kept.push_back(p);
        }
    }
    OSStatus err = RemovePermanentItems(dock, layer, kept, kProcessKind);
    for (const auto& [psn, name] : running)
        QuitSlotApplication(psn, name.get());
    if (trash && !err)
        err = SetBoolPref(FourCC("pPDT"), false, false);
    return REPORT(err);
}

OSStatus RemoveFromVolumeDock(DockHandle dock, SInt16 layer,
                              const std::vector<SlotPosition>& positions) {
    std::vector<OSType> switches;
    std::vector<FSRef> disks;
    std::vector<SlotPosition> kept;
    for (SlotPosition p : positions) {
        FSRef file;
        Boolean changed = false;
        if (OSType code = VolumeSwitchOf(dock, p, layer)) {
            if (std::find(switches.begin(), switches.end(), code) == switches.end())
                switches.push_back(code);
        } else if (IsDiskSlot(dock, p, layer)) {
            if (ResolveSlotToFile(dock, p, layer, &file, &changed, false) == noErr)
                disks.push_back(file);
        } else if (IsSlotInPermanentList(dock, p, layer, kVolumeKind)) {
            kept.push_back(p);
        }
    }
    OSStatus first = RemovePermanentItems(dock, layer, kept, kVolumeKind);
    for (const FSRef& disk : disks) {
        OSStatus err = EjectWithFileManager(&disk);
        if (first == noErr && err != procNotFound)
            first = err;
    }
    for (OSType code : switches)
        SetBoolPref(code, false, true);
    return REPORT(first);
}

} // namespace

OSStatus RemoveItemsFromAutomaticDock(DockHandle dock, SInt16 layer,
                                      const std::vector<SlotPosition>& positions,
                                      const SlotTrashCopy& trashCopy) {
    if (!dock || !*dock)
        return paramErr;
    switch ((*dock)->kind) {
    case kProcessDockType:
        return RemoveFromProcessDock(dock, layer, positions, trashCopy);
    case kVolumeDockType:
        return RemoveFromVolumeDock(dock, layer, positions);
    default:
        return noErr; // the window dock keeps its items
    }
}

OSStatus DeleteFromAutomaticDock(DockHandle dock, SlotPosition p, SInt16 layer, bool permanent) {
    ProcessSerialNumber psn;
    switch ((*dock)->kind) {
    case kProcessDockType:
        if (IsTrashSlot(dock, p, layer))
            return SetBoolPref(FourCC("pPDT"), false, false);
        if (SlotProcess(dock, p, layer, &psn))
            return QuitProcess(&psn, false);
        break;
    case kVolumeDockType:
        if (OSType code = VolumeSwitchOf(dock, p, layer))
            return SetBoolPref(code, false, false);
        if (IsDiskSlot(dock, p, layer))
            return EjectDiskSlot(dock, p, layer);
        break;
    default:
        return noErr;
    }
    const OSType kind = (*dock)->kind == kProcessDockType ? kProcessKind : kVolumeKind;
    if (permanent && IsRunningSlot(dock, p, layer))
        return RemovePermanentItems(dock, layer, {p}, kind);
    return noErr;
}
