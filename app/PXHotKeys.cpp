#include "app/PXHotKeys.h"

#include "app/DockApp.h"
#include "app/PXOpenQueue.h"
#include "app/PXProgramActions.h"
#include "app/PXSounds.h"
#include "autodocks/PXAppSwitching.h"
#include "autodocks/PXProcessLookups.h"
#include "dockwindow/PXClipboardPasteboard.h"
#include "dockwindow/PXDockFrontServices.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXScreens.h"
#include "items/PXItemFlavorServices.h"
#include "model/PXDockSetters.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/events/Events.h"
#include "platform/events/Keyboard.h"
#include "platform/processes/Processes.h"
#include "settings/PXHotKeyTexts.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#define REPORT(err) ReportError((err), "PXHotKeys", __LINE__)

Boolean EqualHotKeySpecs(const HotKeySpec& a, const HotKeySpec& b) {
    if (a.none || b.none)
        return a.none && b.none;
    return a.option == b.option && a.control == b.control && a.command == b.command &&
           a.shift == b.shift && a.keyCode == b.keyCode;
}

CFMutableDictionaryRef HotKeySpecToDictionary(HotKeySpec specRec) {
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!dict || specRec.none)
        return dict;
    SetDictionaryBoolean(dict, CFSTR("Option"), specRec.option);
    SetDictionaryBoolean(dict, CFSTR("Control"), specRec.control);
    SetDictionaryBoolean(dict, CFSTR("Command"), specRec.command);
    SetDictionaryBoolean(dict, CFSTR("Shift"), specRec.shift);
    SetDictionarySInt32(dict, CFSTR("Key"), SInt32(specRec.keyCode));
    return dict;
}

OSStatus HotKeySpecFromDictionary(CFDictionaryRef dict, HotKeySpec* specRec) {
    specRec->option = specRec->control = specRec->command = specRec->shift = 0;
    specRec->keyCode = 0;
    SInt8 key = 0;
    if (!dict || !GetDictionaryNumberIfPresent(dict, CFSTR("Key"), kCFNumberSInt8Type, &key)) {
        specRec->none = 1;
        return noErr;
    }
    specRec->keyCode = key;
    specRec->none = 0;
    GetDictionaryBooleanIfPresent(dict, CFSTR("Option"), &specRec->option);
    GetDictionaryBooleanIfPresent(dict, CFSTR("Control"), &specRec->control);
    GetDictionaryBooleanIfPresent(dict, CFSTR("Command"), &specRec->command);
    GetDictionaryBooleanIfPresent(dict, CFSTR("Shift"), &specRec->shift);
    return noErr;
}

// ---- Registration --------------------------------------------------------

DockHandle gHotKeyDockToBringForward = nullptr;
Boolean gHotKeyBringDockForwardRequested = false;
Boolean gFileManagerIsFront = false;

namespace {

struct RegisteredHotKey {
    HotKeySpec spec;
    OSType signature;
    UInt32 identifier;
    EventHotKeyRef ref;
};

std::vector<RegisteredHotKey> gRegistered;
UInt32 gNextIdentifier = kHotKeySignature;
std::vector<EventHotKeyID> gPendingPresses;
// Keys the user was told another program holds, until they register again.
std::vector<HotKeySpec> gRefusalsTold;
UInt32 gRebuilds = 0;
UInt32 gRefusalReports = 0;

// Alert texts of string list 131.
constexpr SInt16 kHotKeyTakenMessage = 230;
constexpr SInt16 kHotKeyTakenExplanation = 231;

HotKeySpec SpecFromBytes(const UInt8 bytes[8]) {
    HotKeySpec spec;
    memcpy(&spec, bytes, sizeof spec);
    return spec;
}

bool Contains(const std::vector<HotKeySpec>& list, const HotKeySpec& spec) {
    return std::any_of(list.begin(), list.end(),
                       [&](const HotKeySpec& s) { return EqualHotKeySpecs(s, spec); });
}

bool IsRegistered(const HotKeySpec& spec) {
    return std::any_of(gRegistered.begin(), gRegistered.end(),
                       [&](const RegisteredHotKey& r) { return EqualHotKeySpecs(r.spec, spec); });
}

void Want(std::vector<HotKeySpec>& wanted, const HotKeySpec& spec) {
    if (!spec.none)
        wanted.push_back(spec);
}

// An item key counts only when enabled and not none.
bool ItemKey(const SlotRecord* slot, int which, HotKeySpec* spec) {
    const ItemHotKey& key = slot->hotKeys[which];
    *spec = SpecFromBytes(key.key);
    return key.enabled && !spec->none;
}

void WantItemKeys(std::vector<HotKeySpec>& wanted, DockHandle dock) {
    for (SInt16 index = 0; index < (*dock)->slotCount; ++index) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        if (!slot || slot->creator == kEmptySlotCode)
            continue;
        HotKeySpec spec;
        if (ItemKey(slot, kOpenHotKey, &spec))
            wanted.push_back(spec);
        if (slot->clippingItem)
            for (int which : {kCopyToClipboardHotKey, kPasteIntoClippingHotKey, kPasteHotKey})
                if (ItemKey(slot, which, &spec))
                    wanted.push_back(spec);
        if (slot->fileType == FourCC("APPL") && gFileManagerIsFront &&
            ItemKey(slot, kOpenFinderSelectionHotKey, &spec))
            wanted.push_back(spec);
    }
}

std::vector<HotKeySpec> WantedHotKeys() {
    std::vector<HotKeySpec> wanted;
    if (gPrefs.UseHotKeys)
        for (const HotKeySpec& spec :
             {gPrefs.HideHotKey, gPrefs.FloatHotKey, gPrefs.BringToFrontHotKey,
              gPrefs.MinimiseHotKey, gPrefs.MaximiseHotKey, gPrefs.ToggleBackgroundAppsHotKey,
              gPrefs.ToggleHidingHotKey})
            Want(wanted, spec);
    if (gPrefs.UseApplicationSwitchingHotKeys) {
        if (gProcessDock) {
            Want(wanted, gPrefs.SwitchForwardsHotKey);
            Want(wanted, gPrefs.SwitchBackwardsHotKey);
        }
        Want(wanted, gPrefs.SwitchBetweenTheTwoFrontmostAppsHotKey);
    }
    if (gPrefs.UseWindowSwitchingHotKeys && gWindowDock) {
        Want(wanted, gPrefs.SwitchForwardsWindowHotKey);
        Want(wanted, gPrefs.SwitchBackwardsWindowHotKey);
    }
    if (gPrefs.UseApplicationHotKeys)
        for (const HotKeySpec& spec :
             {gPrefs.HideApplicationHotKey, gPrefs.HideOthersHotKey, gPrefs.ShowAllHotKey,
              gPrefs.BringAllWindowsToTheFrontHotKey, gPrefs.QuitAllApplicationsHotKey})
            Want(wanted, spec);
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i) {
        DockHandle dock = GetIndDock(i);
        if ((*dock)->useHotKeys) {
            Want(wanted, SpecFromBytes((*dock)->bringToFrontHotKey));
            Want(wanted, SpecFromBytes((*dock)->hideHotKey));
            Want(wanted, SpecFromBytes((*dock)->minimiseHotKey));
        }
        if (gPrefs.UseHotKeysInHiddenDocks || !(*dock)->hidden)
            WantItemKeys(wanted, dock);
    }
    return wanted;
}

UInt32 ModifierMask(const HotKeySpec& spec) {
    UInt32 mask = 0;
    if (spec.option)
        mask |= optionKey;
    if (spec.control)
        mask |= controlKey;
    if (spec.command)
        mask |= cmdKey;
    if (spec.shift)
        mask |= shiftKey;
    return mask;
}

// Tells the user once that another program holds the key.
void TellKeyTaken(const HotKeySpec& spec) {
    if (Contains(gRefusalsTold, spec))
        return;
    gRefusalsTold.push_back(spec);
    ++gRefusalReports;
    Str255 words;
    GetHotKeyText(spec, words);
    CFRef<CFStringRef> text(CFStringCreateWithPascalString(nullptr, words, kCFStringEncodingUTF8));
    ShowStandardAlert(kAlertCautionAlert, kHotKeyTakenMessage, kHotKeyTakenExplanation, 0, 0, 0,
                      false, text, false);
}

void Register(const HotKeySpec& spec) {
    EventHotKeyID id = {kHotKeySignature, gNextIdentifier};
    EventHotKeyRef ref = nullptr;
    OSStatus err =
        RegisterEventHotKey(UInt32(UInt8(spec.keyCode)), ModifierMask(spec), id, nullptr, 0, &ref);
    if (err == eventHotKeyExistsErr)
        TellKeyTaken(spec);
    if (err != noErr)
        return;
    gRefusalsTold.erase(
        std::remove_if(gRefusalsTold.begin(), gRefusalsTold.end(),
                       [&](const HotKeySpec& s) { return EqualHotKeySpecs(s, spec); }),
        gRefusalsTold.end());
    gRegistered.push_back({spec, kHotKeySignature, gNextIdentifier, ref});
    ++gNextIdentifier;
}

} // namespace

OSStatus RegisterHotKeys() {
    ++gRebuilds;
    std::vector<HotKeySpec> wanted = WantedHotKeys();
    std::vector<HotKeySpec> removing, adding;
    for (const RegisteredHotKey& r : gRegistered)
        if (!Contains(wanted, r.spec))
            removing.push_back(r.spec);
    for (const HotKeySpec& spec : wanted)
        if (!IsRegistered(spec))
            adding.push_back(spec);
    for (const HotKeySpec& spec : removing) {
        auto at = std::find_if(gRegistered.begin(), gRegistered.end(),
                               [&](const auto& r) { return EqualHotKeySpecs(r.spec, spec); });
        EventHotKeyRef ref = at->ref;
        gRegistered.erase(at);
        UnregisterEventHotKey(ref);
    }
    for (const HotKeySpec& spec : adding)
        if (!IsRegistered(spec))
            Register(spec);
    return noErr;
}

OSStatus UnregisterHotKeys() {
    for (RegisteredHotKey& r : gRegistered) {
        if (r.ref) {
            OSStatus err = UnregisterEventHotKey(r.ref);
            if (REPORT(err))
                return err;
        }
        r.ref = nullptr;
    }
    gRegistered.clear();
    gNextIdentifier = kHotKeySignature;
    return noErr;
}

SInt32 CountRegisteredHotKeys() {
    return SInt32(gRegistered.size());
}

Boolean GetIndRegisteredHotKey(SInt32 index, RegisteredHotKeyInfo* info) {
    if (!info || index < 1 || index > SInt32(gRegistered.size()))
        return false;
    const RegisteredHotKey& r = gRegistered[size_t(index - 1)];
    *info = {r.spec, r.identifier};
    return true;
}

UInt32 CountHotKeyRebuilds() {
    return gRebuilds;
}

UInt32 CountRefusedHotKeyReports() {
    return gRefusalReports;
}

// ---- Presses -------------------------------------------------------------

namespace {

const ProcessSerialNumber kOwnProcess = {0, kCurrentProcess};

bool Matches(const HotKeySpec& pressed, const HotKeySpec& bound) {
    return !bound.none && EqualHotKeySpecs(pressed, bound);
}

OSStatus BringFrontApplicationWindowsForward() {
    if (gPrefs.DockIconHidden && IsFrontProcess(&kOwnProcess))
        return BringAllWindowsToFront(false);
    ProcessSerialNumber front;
    OSStatus err = GetFrontProcess(&front);
    return err == noErr ? SetFrontProcess(&front) : err;
}

// Collects the first failing status; later actions are skipped once set.
class ActionRun {
public:
    bool Going() const { return status_ == noErr; }
    void Take(OSStatus err) {
        if (status_ == noErr && err != noErr) {
            REPORT(err);
            status_ = err;
        }
    }
    OSStatus Status() const { return status_; }

private:
    OSStatus status_ = noErr;
};

void RunProgramKeys(const HotKeySpec& key, ActionRun& run) {
    if (!gPrefs.UseHotKeys)
        return;
    if (run.Going() && Matches(key, gPrefs.ToggleBackgroundAppsHotKey))
        run.Take(SetBoolPref(FourCC("pPDB"), !gPrefs.ProcessDockShowBackground, true));
    if (run.Going() && Matches(key, gPrefs.ToggleHidingHotKey))
        run.Take(SetBoolPref(FourCC("pHPS"), !gPrefs.HideApplicationsOnSwitch, true));
    if (run.Going() && Matches(key, gPrefs.HideHotKey))
        run.Take(ToggleDocksHidden());
    if (run.Going() && Matches(key, gPrefs.FloatHotKey))
        run.Take(ToggleEveryDockBoolean(FourCC("pFDW")));
    if (run.Going() && Matches(key, gPrefs.BringToFrontHotKey))
        run.Take(BringProgramForward());
    if (run.Going() && Matches(key, gPrefs.MinimiseHotKey))
        run.Take(MinimiseAllDocks());
    if (run.Going() && Matches(key, gPrefs.MaximiseHotKey))
        run.Take(MaximiseAllDocks());
}

void RunApplicationKeys(const HotKeySpec& key, ActionRun& run) {
    if (!gPrefs.UseApplicationHotKeys)
        return;
    if (run.Going() && Matches(key, gPrefs.HideApplicationHotKey)) {
        ProcessSerialNumber front;
        if (GetFrontProcess(&front) == noErr && IsProcessVisible(&front)) {
            run.Take(ShowHideProcess(&front, false));
            if (run.Going())
                run.Take(ActivateNextVisibleApplication(&front));
        }
    }
    if (run.Going() && Matches(key, gPrefs.HideOthersHotKey))
        run.Take(HideOtherApplications());
    if (run.Going() && Matches(key, gPrefs.ShowAllHotKey))
        run.Take(ShowAllProcesses());
    if (run.Going() && Matches(key, gPrefs.BringAllWindowsToTheFrontHotKey))
        run.Take(BringFrontApplicationWindowsForward());
    if (run.Going() && Matches(key, gPrefs.QuitAllApplicationsHotKey))
        run.Take(QuitAllApplications());
}

void RunSwitchingKeys(const HotKeySpec& key, ActionRun& run) {
    if (gPrefs.UseApplicationSwitchingHotKeys && run.Going()) {
        if (gProcessDock && Matches(key, gPrefs.SwitchBackwardsHotKey))
            run.Take(SwitchToPreviousApplication());
        else if (gProcessDock && Matches(key, gPrefs.SwitchForwardsHotKey))
            run.Take(SwitchToNextApplication());
        else if (Matches(key, gPrefs.SwitchBetweenTheTwoFrontmostAppsHotKey))
            run.Take(SwitchBetweenFrontApplications());
    }
    if (gPrefs.UseWindowSwitchingHotKeys && gWindowDock && run.Going()) {
        if (Matches(key, gPrefs.SwitchBackwardsWindowHotKey))
            run.Take(SwitchToPreviousWindow());
        else if (Matches(key, gPrefs.SwitchForwardsWindowHotKey))
            run.Take(SwitchToNextWindow());
    }
}

void RunDockKeys(DockHandle dock, const HotKeySpec& key, ActionRun& run) {
    if (!(*dock)->useHotKeys)
        return;
    if (run.Going() && Matches(key, SpecFromBytes((*dock)->bringToFrontHotKey))) {
        gHotKeyDockToBringForward = dock;
        gHotKeyBringDockForwardRequested = true;
    }
    if (run.Going() && Matches(key, SpecFromBytes((*dock)->hideHotKey))) {
        run.Take(SetDockBooleanProperty(dock, FourCC("pHID"), !(*dock)->hidden, false));
        if (run.Going() && !(*dock)->hidden)
            ShowOwnProcessIfHidden();
    }
    if (run.Going() && Matches(key, SpecFromBytes((*dock)->minimiseHotKey)))
        run.Take(SetDockBooleanProperty(dock, FourCC("pMIN"), !(*dock)->minimised, false));
}

OSStatus CopyClippingToClipboard(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFArrayRef clipping = nullptr;
    if (GetSlotClipping(dock, position, layer, &clipping) != noErr || !clipping ||
        CFArrayGetCount(clipping) == 0)
        return noErr;
    const void* lists[] = {clipping};
    CFRef<CFArrayRef> flavorLists(CFArrayCreate(nullptr, lists, 1, &kCFTypeArrayCallBacks));
    if (!flavorLists)
        return memFullErr;
    return PutFlavorListsOnPasteboard(GetClipboardPasteboard(), flavorLists);
}

OSStatus PasteClipboardIntoClipping(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    CFRef<CFArrayRef> lists(CopyClipboardFlavorLists(false));
    if (!lists || CFArrayGetCount(lists) == 0) {
        PlayAlertSound();
        return noErr;
    }
    auto first = static_cast<CFArrayRef>(CFArrayGetValueAtIndex(lists, 0));
    return SetSlotClippingProperty(dock, position, layer, FourCC("pCLP"), first, false);
}

bool HoldsClipping(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFArrayRef clipping = nullptr;
    return GetSlotClipping(dock, position, layer, &clipping) == noErr && clipping &&
           CFArrayGetCount(clipping) > 0;
}

void RunItemKeys(DockHandle dock, const HotKeySpec& key, ActionRun& run) {
    if (!gPrefs.UseHotKeysInHiddenDocks && IsDockHidden(dock))
        return;
    for (SInt16 index = 0; index < (*dock)->slotCount && run.Going(); ++index) {
        SlotPosition position;
        SInt16 layer;
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        if (!slot || slot->creator == kEmptySlotCode ||
            !GetSlotPosition(dock, index, &position, &layer))
            continue;
        HotKeySpec spec;
        bool clipping = slot->clippingItem;
        bool application = slot->fileType == FourCC("APPL");
        if (ItemKey(slot, kOpenHotKey, &spec) && Matches(key, spec))
            run.Take(QueueSlotToOpen(dock, position, layer));
        if (clipping && run.Going() && ItemKey(slot, kCopyToClipboardHotKey, &spec) &&
            Matches(key, spec))
            run.Take(CopyClippingToClipboard(dock, position, layer));
        slot = GetSlotRecordAtIndex(dock, index);
        if (clipping && run.Going() && ItemKey(slot, kPasteIntoClippingHotKey, &spec) &&
            Matches(key, spec))
            run.Take(PasteClipboardIntoClipping(dock, position, layer));
        slot = GetSlotRecordAtIndex(dock, index);
        if (clipping && run.Going() && ItemKey(slot, kPasteHotKey, &spec) && Matches(key, spec) &&
            HoldsClipping(dock, position, layer))
            run.Take(PasteClippingIntoFrontApp(dock, position, layer));
        slot = GetSlotRecordAtIndex(dock, index);
        if (application && run.Going() && ItemKey(slot, kOpenFinderSelectionHotKey, &spec) &&
            Matches(key, spec))
            run.Take(DropFileManagerSelectionOnSlot(dock, position, layer));
    }
}

void RunActionsOf(const HotKeySpec& key, ActionRun& run) {
    RunProgramKeys(key, run);
    RunApplicationKeys(key, run);
    RunSwitchingKeys(key, run);
    for (SInt16 i = 1; i <= CountDocks() && run.Going(); ++i) {
        DockHandle dock = GetIndDock(i);
        RunDockKeys(dock, key, run);
        if (run.Going())
            RunItemKeys(dock, key, run);
    }
}

bool ModalStateHoldsPresses() {
    return gHotKeyDialogOpen || gInModalWait || gInNavigationDialog;
}

} // namespace

OSStatus HandleHotKey(OSType signature, UInt32 identifier) {
    // A press that arrives while an action runs its own loop (an alert, a
    // wait for an application) waits for the idle task instead of running
    // inside that action.
    static bool running = false;
    if (running) {
        QueueHotKeyPress(signature, identifier);
        return noErr;
    }
    if (signature != kHotKeySignature || IsScreenSaverRunning())
        return noErr;
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } guard{running = true};
    if (gPrefs.UseSounds == 1)
        PlaySoundForEvent(FourCC("pSHK"));
    ActionRun run;
    // The list may change while actions run (a dock hidden re-registers).
    std::vector<HotKeySpec> pressed;
    for (const RegisteredHotKey& r : gRegistered)
        if (r.identifier == identifier)
            pressed.push_back(r.spec);
    for (const HotKeySpec& key : pressed)
        if (run.Going())
            RunActionsOf(key, run);
    PXWakeEventLoop();
    return run.Status();
}

void QueueHotKeyPress(OSType signature, UInt32 identifier) {
    gPendingPresses.push_back({signature, identifier});
    PXWakeEventLoop();
}

OSStatus RunQueuedHotKeys() {
    std::vector<EventHotKeyID> presses;
    presses.swap(gPendingPresses);
    for (const EventHotKeyID& press : presses) {
        if (ModalStateHoldsPresses())
            PlayAlertSound();
        else
            HandleHotKey(press.signature, press.id);
    }
    return noErr;
}
