/*
 * Keeps the process dock in step with the running processes, the permanent items from the settings
 * and the trash choice. RebuildProcessDock compares everything in one pass, while
 * AddProcessToProcessDock and RemoveProcessFromProcessDock handle a single process. A slot can
 * carry two marks at once, processItem for a running process and live for a permanent item, and
 * losing one mark leaves the slot in place while the other holds. When no filled slot is left, the
 * program's own process is put in as a placeholder. The work goes through the shared gProcessDock,
 * which CreateProcessDock sets up and RemoveProcessDock clears.
 */
#include "autodocks/PXProcessDock.h"
#include "model/PXSlots.h"

#include "app/PXHotKeys.h"
#include "autodocks/PXAppListMatching.h"
#include "autodocks/PXAutomaticDocks.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXProcessTracking.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXStrings.h"
#include "items/PXItemDescriptions.h"
#include "items/PXSlotRedraw.h"
#include "items/PXSlotRefresh.h"
#include "model/PXDocks.h"
#include "model/PXSlotSorting.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"

#include <vector>

// Hands the error back as well as reporting it, so it can stand inside a condition: true means
// failure.
#define REPORT(err) ReportError((err), "PXProcessDock", __LINE__)

namespace {

AutomaticDockKind ProcessDockKind() {
    // Built afresh on each call so that it carries the current direction setting. The dock and its
    // settings go as addresses, which lets the shared code set the globals.
    return {kProcessDockType, &gProcessDock, &gProcessDockSettings, gPrefs.ProcessDockDirection,
            &gPrefs.HaveEverDisplayedProcessDock};
}

ProcessSerialNumber SlotProcess(const SlotRecord& slot) {
    return {slot.processSerialNumber[0], slot.processSerialNumber[1]};
}

// Ends only the slot's tie to a process. live is left alone, so a permanent item stays in the dock
// as one that is not running.
void ClearProcessMark(SlotRecord* slot) {
    slot->processItem = 0;
    slot->processSerialNumber[0] = slot->processSerialNumber[1] = 0;
    slot->launchDate = 0;
}

// The slot's index goes to index (-1 when none was added).
OSStatus AppendProcess(const ProcessSerialNumber& psn, SInt16* added = nullptr) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    SInt16 index = -1;
    // Set before anything can fail, so the caller never reads an old index.
    if (added)
        *added = index;
    // A process that has ended meanwhile is no error. noErr therefore does not prove that a slot
    // was added; the index does.
    if (GetProcessInfo(&psn, &info) != noErr)
        return noErr;
    CFRef<CFMutableDictionaryRef> description(CopyProcessItemDescription(&psn));
    OSStatus err = AppendSlot(gProcessDock, description, false, &index);
    if (added)
        *added = index;
    SlotRecord* slot = index >= 0 ? GetSlotRecordAtIndex(gProcessDock, index) : nullptr;
    // The process mark is what FindProcessSlot looks for; without it the slot could not be found
    // again when the process ends.
    if (!err && slot && description) {
        slot->processItem = 1;
        slot->launchDate = info.processLaunchDate;
    }
    return err;
}

// The program's own slot stands in while nothing else is listed; it goes
// when the first real application comes and the program is not listed.
OSStatus RemovePlaceholder() {
    // The placeholder can only be the sole slot, so a dock with two or more slots needs no further
    // look.
    if ((*gProcessDock)->slotCount != 1 || !IsFilledSlot(gProcessDock, 0))
        return noErr;
    const SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, 0);
    ProcessSerialNumber own = OwnProcessNumber();
    // All of these must hold for a placeholder: it is no trash, it stands for this program, and
    // the rules would not list this program. If they would, the slot is a real entry and stays.
    if (slot->trashItem || !slot->processItem || !SamePSN(SlotProcess(*slot), own) ||
        ShouldShowProcess(&own))
        return noErr;
    return RemoveSlotAtIndex(gProcessDock, 0);
}

OSStatus EnsureNotEmpty() {
    if (CountFilledSlots(gProcessDock) > 0)
        return noErr;
    ProcessSerialNumber own = OwnProcessNumber();
    // Added without asking ShouldShowProcess, since the placeholder is needed just when the rules
    // list nothing.
    return AppendProcess(own);
}

// Values 4 to 7 are the rules of 0 to 3 with the second member true. So 6 gives
// kSortByApplicationClass with true, as 2 does with false. 1 has no case of its own and, like an
// unknown value such as 9, falls to the default, sorting by name.
AutomaticSortRule ProcessSortRule(UInt8 value) {
    switch (value) {
    case 0:
        return {kSortByLaunchTime, false};
    case 2:
        return {kSortByApplicationClass, false};
    case 3:
        return {kSortByProcessOrder, false};
    case 4:
        return {kSortByLaunchTime, true};
    case 5:
        return {kSortByName, true};
    case 6:
        return {kSortByApplicationClass, true};
    case 7:
        return {kSortByProcessOrder, true};
    default:
        return {kSortByName, false};
    }
}

// index may be null, and is left untouched when there is no trash slot.
Boolean HasTrash(SInt16* index) {
    for (SInt16 i = 0; i < (*gProcessDock)->slotCount; ++i)
        if (IsFilledSlot(gProcessDock, i) && GetSlotRecordAtIndex(gProcessDock, i)->trashItem) {
            if (index)
                *index = i;
            return true;
        }
    return false;
}

// What a rebuild collects before it changes anything.
struct PermanentItem {
    // Holds its own reference, so the description outlives a change of the settings list during
    // the rebuild.
    CFRef<CFDictionaryRef> description;
    // Null when no file reference could be made from the description; such an item matches no slot
    // and is appended as new.
    CFRef<CFMutableDictionaryRef> ref;
};

std::vector<PermanentItem> CollectPermanentItems() {
    std::vector<PermanentItem> items;
    CFArrayRef list = gPrefs.ProcessDockPermanentItems;
    // A missing list is tested in the condition and simply gives no items.
    for (CFIndex i = 0; list && i < CFArrayGetCount(list); ++i) {
        CFTypeRef value = CFArrayGetValueAtIndex(list, i);
        if (!value || CFGetTypeID(value) != CFDictionaryGetTypeID())
            continue;
        CFDictionaryRef d = static_cast<CFDictionaryRef>(value);
        // The array keeps ownership of the value it returns, so it is retained before CFRef takes
        // it over. The copied reference is already owned and needs no retain.
        items.push_back({CFRef<CFDictionaryRef>(CFDictionaryRef(CFRetain(d))),
                         CFRef<CFMutableDictionaryRef>(CopyFileRefDictFromDescription(d))});
    }
    return items;
}

std::vector<ProcessSerialNumber> CollectStaleProcesses() {
    std::vector<ProcessSerialNumber> stale;
    for (SInt16 i = 0; i < (*gProcessDock)->slotCount; ++i) {
        const SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, i);
        if (!IsFilledSlot(gProcessDock, i) || slot->trashItem || !slot->processItem)
            continue;
        ProcessSerialNumber psn = SlotProcess(*slot);
        // False both for a process that has ended and for one the settings now exclude. The
        // placeholder fails as well, so a rebuild takes it out and EnsureNotEmpty puts it back if
        // the dock would be empty.
        if (!ShouldShowProcess(&psn))
            stale.push_back(psn);
    }
    return stale;
}

// The result points into items, so it is good only while that vector lives unchanged.
const PermanentItem* MatchingItem(const std::vector<PermanentItem>& items, CFDictionaryRef ref) {
    for (const PermanentItem& item : items)
        if (item.ref && EqualFileReferences(item.ref.get(), ref))
            return &item;
    return nullptr;
}

std::vector<CFRef<CFMutableDictionaryRef>>
CollectStalePermanentItems(const std::vector<PermanentItem>& items) {
    // File references are collected instead of indexes, because slots added or removed before the
    // list is used would shift the indexes.
    std::vector<CFRef<CFMutableDictionaryRef>> stale;
    for (SInt16 i = 0; i < (*gProcessDock)->slotCount; ++i) {
        SlotPosition position = 0;
        SInt16 layer = 1;
        // Reads live, so this must run before the rebuild resets those marks.
        if (!IsFilledSlot(gProcessDock, i) || !GetSlotRecordAtIndex(gProcessDock, i)->live ||
            !GetSlotPosition(gProcessDock, i, &position, &layer))
            continue;
        CFRef<CFMutableDictionaryRef> ref(CopySlotFileRefDict(gProcessDock, position, layer));
        if (!ref)
            continue;
        const PermanentItem* match = MatchingItem(items, ref);
        // Stale in two cases: the item has left the settings list, or it is still there but the
        // exclusions now keep it out.
        if (!match || !ShouldShowItemInProcessDock(match->description))
            stale.push_back(std::move(ref));
    }
    return stale;
}

struct Changes {
    bool added = false;
    bool removed = false;
};

void AddRunningProcesses(const std::vector<ProcessSerialNumber>& running, Changes* changes) {
    for (const ProcessSerialNumber& psn : running) {
        if (!ShouldShowProcess(&psn))
            continue;
        SInt16 index = -1;
        // A process that already has a slot keeps it and only gets its launch date brought up to
        // date, so no change is noted.
        if (FindProcessSlot(&psn, &index)) {
            GetSlotRecordAtIndex(gProcessDock, index)->launchDate =
                GetProcessLaunchDate(psn.highLongOfPSN, psn.lowLongOfPSN);
            continue;
        }
        // Must come before the append: RemovePlaceholder only recognises the placeholder while it
        // is the only slot.
        REPORT(RemovePlaceholder());
        if (!REPORT(AppendProcess(psn)))
            changes->added = true;
    }
}

void AddPermanentItems(const std::vector<PermanentItem>& items, Changes* changes) {
    for (const PermanentItem& item : items) {
        if (!ShouldShowItemInProcessDock(item.description))
            continue;
        SInt16 index = item.ref ? FindSlotByFileReference(gProcessDock, item.ref) : SInt16(-1);
        // A slot already there, perhaps one of a running process, takes the mark instead of a
        // second slot being made. One program that is both permanent and running thus shows once.
        if (index >= 0 && !GetSlotRecordAtIndex(gProcessDock, index)->trashItem) {
            GetSlotRecordAtIndex(gProcessDock, index)->live = 1;
            continue;
        }
        if (REPORT(AppendSlot(gProcessDock, item.description, true, &index)))
            continue;
        if (SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, index))
            slot->live = 1;
        changes->added = true;
    }
}

void RemoveStaleProcesses(const std::vector<ProcessSerialNumber>& stale, Changes* changes) {
    for (const ProcessSerialNumber& psn : stale) {
        SInt16 index = -1;
        // Looked up again by number, because the slots may have moved since the list was
        // collected.
        if (!FindProcessSlot(&psn, &index))
            continue;
        SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, index);
        // live is up to date here, since AddPermanentItems has run. A permanent program that has
        // quit keeps its slot and loses only the process mark; otherwise the slot goes.
        if (slot->live) {
            ClearProcessMark(slot);
        } else if (!REPORT(RemoveSlotAtIndex(gProcessDock, index))) {
            changes->removed = true;
        }
    }
}

void RemoveStalePermanentItems(const std::vector<CFRef<CFMutableDictionaryRef>>& stale,
                               Changes* changes) {
    for (const auto& ref : stale) {
        // Finds nothing when RemoveStaleProcesses has already taken the slot out, as for an item
        // whose process ended too.
        SInt16 index = FindSlotByFileReference(gProcessDock, ref);
        if (index < 0)
            continue;
        SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, index);
        // A program still running keeps its slot as a plain process item.
        if (!slot->processItem)
            REPORT(RemoveSlotAtIndex(gProcessDock, index));
        else
            slot->live = 0;
        changes->removed = true;
    }
}

void ApplyTrashChoice(Changes* changes) {
    SInt16 index = -1;
    // index is meaningful only when has is true, and it is used before anything else can move the
    // slots.
    const Boolean has = HasTrash(&index);
    if (gPrefs.ProcessDockIncludesTrash && !has) {
        CFRef<CFMutableDictionaryRef> trash(CopyTrashItemDescription());
        if (!REPORT(AppendSlot(gProcessDock, trash, false, nullptr)))
            changes->added = true;
    } else if (!gPrefs.ProcessDockIncludesTrash && has) {
        if (!REPORT(RemoveSlotAtIndex(gProcessDock, index)))
            changes->removed = true;
    }
}

void AfterChange(Changes changes) {
    // Sorted first, so that the redraw requested next shows the final order.
    REPORT(SortProcessDock());
    RequestAutomaticDockRedraw(gProcessDock);
    PlayItemChangeSound(changes.added, changes.removed);
}

} // namespace

OSStatus CreateProcessDock() {
    ProcessSerialNumber own = OwnProcessNumber();
    CFRef<CFMutableDictionaryRef> first(CopyProcessItemDescription(&own));
    OSStatus err = CreateAutomaticDock(ProcessDockKind(), first);
    // The new dock starts with this program in slot 0. It needs its launch date here, as it did
    // not come through AppendProcess.
    if (!err && first)
        if (SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, 0))
            slot->launchDate = GetProcessLaunchDate(own.highLongOfPSN, own.lowLongOfPSN);
    return err;
}

OSStatus SaveProcessDockSettings() {
    if (!gProcessDock)
        return paramErr;
    return SaveAutomaticDockSettings(gProcessDock, &gProcessDockSettings);
}

OSStatus RemoveProcessDock() {
    if (!gProcessDock)
        return paramErr;
    gPrefs.ProcessDockVisible = false;
    // Has to come before DisposeDock, because the settings are taken from the dock.
    REPORT(SaveProcessDockSettings());
    OSStatus err = DisposeDock(gProcessDock);
    // Cleared even when disposal failed, so that the updates below no longer find a dock.
    gProcessDock = nullptr;
    ClearTrackingList();
    REPORT(UpdateNeedMouseTracking());
    REPORT(UpdateAnyOffscreenDrawer());
    // Taking a dock away can only end the need for the trash state, so nothing is worked out when
    // there was none. ShowProcessDock tests the opposite, as a new dock can only bring the need.
    if (gNeedTrashState)
        REPORT(UpdateNeedTrashState());
    REPORT(RegisterHotKeys());
    return err;
}

OSStatus ShowProcessDock() {
    Boolean changed = false;
    if (!gProcessDock) {
        // Only a failed creation stops here; later failures are reported and the window is shown
        // all the same.
        OSStatus err = CreateProcessDock();
        if (REPORT(err))
            return err;
    }
    REPORT(RebuildProcessDock());
    REPORT(CheckFrontProcess(&changed));
    // Carries out the redraws requested by the rebuild before the window appears.
    FlushAutomaticDockRedraws();
    OSStatus err = ShowAutomaticDockWindow(gProcessDock);
    REPORT(UpdateNeedMouseTracking());
    REPORT(UpdateAnyOffscreenDrawer());
    if (!gNeedTrashState)
        REPORT(UpdateNeedTrashState());
    REPORT(RegisterHotKeys());
    return err;
}

OSStatus RebuildProcessDock() {
    if (!gProcessDock)
        return noErr;
    ClearTrackingList();
    std::vector<ProcessSerialNumber> running;
    ProcessSerialNumber walk = {0, kNoProcess};
    while (GetNextProcess(&walk) == noErr) {
        // The tracking list is refilled in the same walk, so it matches the snapshot. It takes in
        // each process found, including those the dock will not show.
        running.push_back(walk);
        AddTrackingRecord(&walk);
    }
    std::vector<PermanentItem> items = CollectPermanentItems();
    std::vector<ProcessSerialNumber> staleProcesses = CollectStaleProcesses();
    auto stalePermanent = CollectStalePermanentItems(items);
    // Clears the permanent marks so that AddPermanentItems can set them anew. The stale items had
    // to be collected first, as they are recognised by this mark.
    for (SInt16 i = 0; i < (*gProcessDock)->slotCount; ++i)
        GetSlotRecordAtIndex(gProcessDock, i)->live = 0;
    Changes changes;
    // The order counts: permanent items are marked before stale processes go, because that mark
    // decides whether a slot stays, and the check for an empty dock comes after the last removal.
    AddRunningProcesses(running, &changes);
    AddPermanentItems(items, &changes);
    RemoveStaleProcesses(staleProcesses, &changes);
    RemoveStalePermanentItems(stalePermanent, &changes);
    ApplyTrashChoice(&changes);
    REPORT(EnsureNotEmpty());
    AfterChange(changes);
    return noErr;
}

OSStatus SortProcessDock() {
    if (!gProcessDock)
        return paramErr;
    return SortAutomaticDock(gProcessDock, ProcessSortRule(gPrefs.ProcessDockSorted));
}

Boolean ShouldShowProcessInProcessDock(const ProcessSerialNumber* psn, const ProcessInfoRec* info) {
    if (!psn || !info)
        return false;
    // Background-only processes are left out unless the setting shows them. This program is
    // excepted while its Dock icon is hidden, so that it can still be listed then.
    if ((info->processMode & modeOnlyBackground) && !gPrefs.ProcessDockShowBackground &&
        !(gPrefs.DockIconHidden && IsOwnProcess(*psn)))
        return false;
    if (info->processType == kEmptySlotCode || info->processSignature == kEmptySlotCode)
        return false;
    CFStringRef name = nullptr;
    if (CopyProcessDisplayName(psn, &name) != noErr || !name)
        return false;
    // Takes over the copied string once it is known to exist; name goes on pointing to it for the
    // tests below.
    CFRef<CFStringRef> held(name);
    if (CFStringGetLength(name) == 0)
        return false;
    // Exclusions count only when the setting is on and a list exists; otherwise a process that got
    // this far is shown.
    CFArrayRef exclusions = gProcessDockExclusionList;
    if (!gPrefs.DontShowTheseApplications || !exclusions)
        return true;
    CFRef<CFStringRef> identifier(CopyProcessBundleIdentifier(psn));
    return !IsApplicationInList(info->processType, info->processSignature, identifier, name,
                                exclusions, nullptr);
}

Boolean ShouldShowProcess(const ProcessSerialNumber* psn) {
    ProcessInfoRec info{};
    info.processInfoLength = sizeof info;
    // A process that has ended gives false, which is how the rebuild finds the slots to take out.
    return psn && GetProcessInfo(psn, &info) == noErr && ShouldShowProcessInProcessDock(psn, &info);
}

Boolean ShouldShowItemInProcessDock(CFDictionaryRef description) {
    if (!description)
        return false;
    // Applies the same empty-code, name and exclusion tests as for a process, but from the stored
    // description, since a permanent item need not be running. There is no background test.
    const OSType type = OSTypeFromCFString(GetDictionaryString(description, CFSTR("FileType")));
    const OSType creator =
        OSTypeFromCFString(GetDictionaryString(description, CFSTR("CreatorType")));
    CFStringRef name = GetDictionaryString(description, CFSTR("Name"));
    if (type == kEmptySlotCode || creator == kEmptySlotCode || !name ||
        CFStringGetLength(name) == 0)
        return false;
    if (!gPrefs.DontShowTheseApplications || !gProcessDockExclusionList)
        return true;
    return !IsApplicationInList(type, creator,
                                GetDictionaryString(description, CFSTR("Identifier")), name,
                                gProcessDockExclusionList, nullptr);
}

// Only slots marked processItem count, so a permanent item that is not running is passed over. On
// false, index keeps its old value.
Boolean FindProcessSlot(const ProcessSerialNumber* psn, SInt16* index) {
    if (!gProcessDock || !psn)
        return false;
    for (SInt16 i = 0; i < (*gProcessDock)->slotCount; ++i) {
        const SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, i);
        if (IsFilledSlot(gProcessDock, i) && slot->processItem &&
            SamePSN(SlotProcess(*slot), *psn)) {
            if (index)
                *index = i;
            return true;
        }
    }
    return false;
}

OSStatus AddProcessToProcessDock(const ProcessSerialNumber* psn) {
    // The test for an existing slot makes a second call for the same process harmless.
    if (!gProcessDock || !psn || !ShouldShowProcess(psn) || FindProcessSlot(psn, nullptr))
        return noErr;
    OSStatus err = RemovePlaceholder();
    SInt16 index = -1;
    if (!err)
        err = AppendProcess(*psn, &index);
    if (REPORT(err))
        return err;
    // The dock was in order: the new item only needs its place.
    if (index >= 0)
        REPORT(
            PlaceAutomaticDockSlot(gProcessDock, index, ProcessSortRule(gPrefs.ProcessDockSorted)));
    RequestAutomaticDockRedraw(gProcessDock);
    PlayItemChangeSound(true, false);
    return noErr;
}

OSStatus RemoveProcessFromProcessDock(const ProcessSerialNumber* psn) {
    SInt16 index = -1;
    if (!gProcessDock || !FindProcessSlot(psn, &index))
        return noErr;
    SlotRecord* slot = GetSlotRecordAtIndex(gProcessDock, index);
    // The slot stays for the permanent item. It is sorted again because its launch date was
    // cleared, which can change its place.
    if (slot->live) {
        ClearProcessMark(slot);
        REPORT(SortProcessDock());
        RequestAutomaticDockRedraw(gProcessDock);
        return noErr;
    }
    OSStatus err = RemoveSlotAtIndex(gProcessDock, index);
    // Needed right after the removal, so that the dock is not left empty when its last item goes.
    if (!err)
        err = EnsureNotEmpty();
    if (REPORT(err))
        return err;
    AfterChange({false, true});
    return noErr;
}

OSStatus ProcessBecameForeground(const ProcessSerialNumber* psn) {
    SInt16 index = -1;
    // With background processes shown, the change of state moves nothing in or out and only the
    // slot's look may differ. Otherwise the process now qualifies and is added.
    if (gPrefs.ProcessDockShowBackground)
        return FindProcessSlot(psn, &index) ? RedrawSlotAtIndex(gProcessDock, index) : noErr;
    return AddProcessToProcessDock(psn);
}

OSStatus ProcessBecameBackground(const ProcessSerialNumber* psn) {
    SInt16 index = -1;
    // The mirror case: the slot is only redrawn while background processes are shown, and taken
    // out otherwise.
    if (gPrefs.ProcessDockShowBackground)
        return FindProcessSlot(psn, &index) ? RedrawSlotAtIndex(gProcessDock, index) : noErr;
    return RemoveProcessFromProcessDock(psn);
}

OSStatus RenameProcessSlot(const ProcessSerialNumber* psn, CFStringRef name) {
    SInt16 index = -1;
    SlotPosition position = 0;
    SInt16 layer = 1;
    // With long names displayed, the slot's name is left as it is. The index is turned into a
    // position and layer because SetSlotName works with those.
    if (!gProcessDock || gPrefs.ProcessDockDisplaysLongNames || !name ||
        !FindProcessSlot(psn, &index) || !GetSlotPosition(gProcessDock, index, &position, &layer))
        return noErr;
    return SetSlotName(gProcessDock, position, layer, name);
}
