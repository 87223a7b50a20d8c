#include "autodocks/PXRunningMarks.h"
#include "model/PXSlots.h"

#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessLookups.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXProcesses.h"
#include "items/PXSlotResolving.h"
#include "settings/PXPrefs.h"

#include <vector>

#define REPORT(err) ReportError((err), "PXRunningMarks", __LINE__)

namespace {

struct ProcessSnapshotEntry {
    ProcessSerialNumber process;
    ProcessInfoRec information;
    FSRef application;
};

std::vector<ProcessSnapshotEntry> TakeSnapshot() {
    std::vector<ProcessSnapshotEntry> snapshot;
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr) {
        ProcessSnapshotEntry entry{walk, {}, {}};
        entry.information.processInfoLength = sizeof entry.information;
        if (GetProcessInfo(&walk, &entry.information) == noErr &&
            PXGetProcessBundleLocation(&walk, &entry.application) == noErr)
            snapshot.push_back(entry);
    }
    return snapshot;
}

bool Markable(const SlotRecord& slot) {
    return slot.creator != kEmptySlotCode && !slot.urlItem && !slot.clippingItem &&
           !slot.windowItem;
}

void SetMark(SlotRecord* slot, const ProcessSerialNumber* psn) {
    slot->processItem = psn ? 1 : 0;
    slot->processSerialNumber[0] = psn ? psn->highLongOfPSN : 0;
    slot->processSerialNumber[1] = psn ? psn->lowLongOfPSN : 0;
    slot->launchDate = psn ? GetProcessLaunchDate(psn->highLongOfPSN, psn->lowLongOfPSN) : 0;
}

// The running process of the slot, resolving the slot once and only when a
// process of its type and creator runs.
const ProcessSnapshotEntry* MatchSlot(DockHandle dock, SInt16 index,
                                      const std::vector<ProcessSnapshotEntry>& snapshot) {
    const SlotRecord copy = *GetSlotRecordAtIndex(dock, index);
    bool resolved = false;
    FSRef file;
    for (const ProcessSnapshotEntry& entry : snapshot) {
        if (entry.information.processSignature != copy.creator ||
            entry.information.processType != copy.fileType)
            continue;
        if (!resolved) {
            SlotPosition position = 0;
            SInt16 layer = 1;
            Boolean updated = false;
            if (!GetSlotPosition(dock, index, &position, &layer) ||
                ResolveSlotToFile(dock, position, layer, &file, &updated, false) != noErr)
                return nullptr;
            resolved = true;
        }
        if (IsEqualFSRef(&entry.application, &file))
            return &entry;
    }
    return nullptr;
}

OSStatus MarkDock(DockHandle dock, const std::vector<ProcessSnapshotEntry>& snapshot) {
    if (!dock || IsAutomaticDockKind(dock))
        return noErr;
    for (SInt16 i = 0; i < (*dock)->slotCount; ++i) {
        if (!Markable(*GetSlotRecordAtIndex(dock, i)))
            continue;
        const ProcessSnapshotEntry* match = MatchSlot(dock, i, snapshot);
        SetMark(GetSlotRecordAtIndex(dock, i), match ? &match->process : nullptr);
    }
    return noErr;
}

bool ShowsMarks() {
    return gPrefs.HighlightRunningApplications || gPrefs.MarkClassicApps;
}

void RedrawMarked(DockHandle dock, SInt16 index) {
    if (ShowsMarks() || dock == gProcessDock)
        REPORT(RedrawSlotAtIndex(dock, index));
}

} // namespace

OSStatus MarkRunningApplicationsInAllDocks() {
    const std::vector<ProcessSnapshotEntry> snapshot = TakeSnapshot();
    for (SInt16 n = 1; n <= CountDocks(); ++n)
        REPORT(MarkDock(GetIndDock(n), snapshot));
    return noErr;
}

OSStatus MarkRunningApplicationsInDock(DockHandle dock) {
    if (!dock)
        return paramErr;
    if (IsAutomaticDockKind(dock))
        return noErr;
    return MarkDock(dock, TakeSnapshot());
}

OSStatus MarkLaunchedApplicationInDocks(const ProcessSerialNumber* psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    FSRef application;
    if (!psn || GetProcessInfo(psn, &info) != noErr ||
        PXGetProcessBundleLocation(psn, &application) != noErr)
        return noErr;
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        DockHandle dock = GetIndDock(n);
        for (SInt16 i = 0; dock && i < (*dock)->slotCount; ++i) {
            const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            if (!Markable(*slot) || slot->processItem || slot->creator != info.processSignature ||
                slot->fileType != info.processType)
                continue;
            SlotPosition position = 0;
            SInt16 layer = 1;
            Boolean updated = false;
            FSRef file;
            if (!GetSlotPosition(dock, i, &position, &layer) ||
                ResolveSlotToFile(dock, position, layer, &file, &updated, false) != noErr ||
                !IsEqualFSRef(&file, &application))
                continue;
            SetMark(GetSlotRecordAtIndex(dock, i), &info.processNumber);
            RedrawMarked(dock, i);
        }
    }
    return noErr;
}

OSStatus ClearTerminatedApplicationInDocks(const ProcessSerialNumber* psn) {
    if (!psn)
        return paramErr;
    for (SInt16 n = 1; n <= CountDocks(); ++n) {
        DockHandle dock = GetIndDock(n);
        for (SInt16 i = 0; dock && i < (*dock)->slotCount; ++i) {
            const SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
            if (slot->creator == kEmptySlotCode || !slot->processItem ||
                slot->processSerialNumber[0] != psn->highLongOfPSN ||
                slot->processSerialNumber[1] != psn->lowLongOfPSN)
                continue;
            SetMark(GetSlotRecordAtIndex(dock, i), nullptr);
            RedrawMarked(dock, i);
        }
    }
    return noErr;
}
