#include "app/PXHotKeys.h"

#include "app/DockApp.h"
#include "app/PXEveryDockActions.h"
#include "app/PXOpenQueue.h"
#include "app/PXSounds.h"
#include "autodocks/PXAppSwitching.h"
#include "autodocks/PXProcessActions.h"
#include "autodocks/PXProcessLookups.h"
#include "autodocks/PXSlotCycling.h"
#include "dockwindow/PXDockMinimising.h"
#include "foundation/PXDictionaries.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXModalWaits.h"
#include "foundation/PXProcesses.h"
#include "foundation/PXScreens.h"
#include "items/PXFlavorLists.h"
#include "items/PXSlotClippings.h"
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

Boolean EqualHotKeyChords(const HotKeyChord& a, const HotKeyChord& b) {
    if (a.none || b.none)
        return a.none && b.none;
    return a.option == b.option && a.control == b.control && a.command == b.command &&
           a.shift == b.shift && a.keyCode == b.keyCode;
}

CFMutableDictionaryRef HotKeySpecToDictionary(HotKeyChord specRec) {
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

OSStatus HotKeySpecFromDictionary(CFDictionaryRef dict, HotKeyChord* specRec) {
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
    HotKeyChord chord;
    OSType signature;
    UInt32 identifier;
    EventHotKeyRef ref;
};

std::vector<RegisteredHotKey> gRegistered;
UInt32 gNextIdentifier = kHotKeySignature;
std::vector<EventHotKeyID> gPendingPresses;
// Keys the user was told another program holds, until they register again.
std::vector<HotKeyChord> gRefusalsTold;
UInt32 gRebuilds = 0;
UInt32 gRefusalReports = 0;

// Alert texts of string list 131.
constexpr SInt16 kHotKeyTakenMessage = 230;
constexpr SInt16 kHotKeyTakenExplanation = 231;

HotKeyChord ChordFromBytes(const UInt8 bytes[8]) {
    HotKeyChord chord;
    memcpy(&chord, bytes, sizeof chord);
    return chord;
}

bool Contains(const std::vector<HotKeyChord>& list, const HotKeyChord& chord) {
    return std::any_of(list.begin(), list.end(),
                       [&](const HotKeyChord& s) { return EqualHotKeyChords(s, chord); });
}

bool IsRegistered(const HotKeyChord& chord) {
    return std::any_of(gRegistered.begin(), gRegistered.end(), [&](const RegisteredHotKey& r) {
        return EqualHotKeyChords(r.chord, chord);
    });
}

void Want(std::vector<HotKeyChord>& wanted, const HotKeyChord& chord) {
    if (!chord.none)
        wanted.push_back(chord);
}

// An item key counts only when enabled and not none.
bool ItemKey(const SlotRecord* slot, int which, HotKeyChord* chord) {
    const ItemHotKey& key = slot->hotKeys[which];
    *chord = ChordFromBytes(key.key);
    return key.enabled && !chord->none;
}

void WantItemKeys(std::vector<HotKeyChord>& wanted, DockHandle dock) {
    for (SInt16 index = 0; index < (*dock)->slotCount; ++index) {
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        if (!slot || slot->creator == kEmptySlotCode)
            continue;
        HotKeyChord chord;
        if (ItemKey(slot, kOpenHotKey, &chord))
            wanted.push_back(chord);
        if (slot->clippingItem)
            for (int which : {kCopyToClipboardHotKey, kPasteIntoClippingHotKey, kPasteHotKey})
                if (ItemKey(slot, which, &chord))
                    wanted.push_back(chord);
        if (slot->fileType == FourCC("APPL") && gFileManagerIsFront &&
            ItemKey(slot, kOpenFinderSelectionHotKey, &chord))
            wanted.push_back(chord);
    }
}

std::vector<HotKeyChord> WantedHotKeys() {
    std::vector<HotKeyChord> wanted;
    if (gPrefs.UseHotKeys)
        for (const HotKeyChord& chord :
             {gPrefs.HideHotKey, gPrefs.FloatHotKey, gPrefs.BringToFrontHotKey,
              gPrefs.MinimiseHotKey, gPrefs.MaximiseHotKey, gPrefs.ToggleBackgroundAppsHotKey,
              gPrefs.ToggleHidingHotKey})
            Want(wanted, chord);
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
        for (const HotKeyChord& chord :
             {gPrefs.HideApplicationHotKey, gPrefs.HideOthersHotKey, gPrefs.ShowAllHotKey,
              gPrefs.BringAllWindowsToTheFrontHotKey, gPrefs.QuitAllApplicationsHotKey})
            Want(wanted, chord);
    for (SInt16 i = 1, n = CountDocks(); i <= n; ++i) {
        DockHandle dock = GetIndDock(i);
        if ((*dock)->useHotKeys) {
            Want(wanted, ChordFromBytes((*dock)->bringToFrontHotKey));
            Want(wanted, ChordFromBytes((*dock)->hideHotKey));
            Want(wanted, ChordFromBytes((*dock)->minimiseHotKey));
        }
        if (gPrefs.UseHotKeysInHiddenDocks || !(*dock)->hidden)
            WantItemKeys(wanted, dock);
    }
    return wanted;
}

UInt32 ModifierMask(const HotKeyChord& chord) {
    UInt32 mask = 0;
    if (chord.option)
        mask |= optionKey;
    if (chord.control)
        mask |= controlKey;
    if (chord.command)
        mask |= cmdKey;
    if (chord.shift)
        mask |= shiftKey;
    return mask;
}

// Tells the user once that another program holds the key.
void TellKeyTaken(const HotKeyChord& chord) {
    if (Contains(gRefusalsTold, chord))
        return;
    gRefusalsTold.push_back(chord);
    ++gRefusalReports;
    Str255 words;
    GetHotKeyText(chord, words);
    CFRef<CFStringRef> text(CFStringCreateWithPascalString(nullptr, words, kCFStringEncodingUTF8));
    ShowStandardAlert(kAlertCautionAlert, kHotKeyTakenMessage, kHotKeyTakenExplanation, 0, 0, 0,
                      false, text, false);
}

void Register(const HotKeyChord& chord) {
    EventHotKeyID id = {kHotKeySignature, gNextIdentifier};
    EventHotKeyRef ref = nullptr;
    OSStatus err = RegisterEventHotKey(UInt32(UInt8(chord.keyCode)), ModifierMask(chord), id,
                                       nullptr, 0, &ref);
    if (err == eventHotKeyExistsErr)
        TellKeyTaken(chord);
    if (err != noErr)
        return;
    gRefusalsTold.erase(
        std::remove_if(gRefusalsTold.begin(), gRefusalsTold.end(),
                       [&](const HotKeyChord& s) { return EqualHotKeyChords(s, chord); }),
        gRefusalsTold.end());
    gRegistered.push_back({chord, kHotKeySignature, gNextIdentifier, ref});
    ++gNextIdentifier;
}

} // namespace

OSStatus RegisterHotKeys() {
    ++gRebuilds;
    std::vector<HotKeyChord> wanted = WantedHotKeys();
    std::vector<HotKeyChord> removing, adding;
    for (const RegisteredHotKey& r : gRegistered)
        if (!Contains(wanted, r.chord))
            removing.push_back(r.chord);
    for (const HotKeyChord& chord : wanted)
        if (!IsRegistered(chord))
            adding.push_back(chord);
    for (const HotKeyChord& chord : removing) {
        auto at = std::find_if(gRegistered.begin(), gRegistered.end(),
                               [&](const auto& r) { return EqualHotKeyChords(r.chord, chord); });
        EventHotKeyRef ref = at->ref;
        gRegistered.erase(at);
        UnregisterEventHotKey(ref);
    }
    for (const HotKeyChord& chord : adding)
        if (!IsRegistered(chord))
            Register(chord);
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
    *info = {r.chord, r.identifier};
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

bool Matches(const HotKeyChord& pressed, const HotKeyChord& bound) {
    return !bound.none && EqualHotKeyChords(pressed, bound);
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

void RunProgramKeys(const HotKeyChord& key, ActionRun& run) {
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

void RunApplicationKeys(const HotKeyChord& key, ActionRun& run) {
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

void RunSwitchingKeys(const HotKeyChord& key, ActionRun& run) {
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

void RunDockKeys(DockHandle dock, const HotKeyChord& key, ActionRun& run) {
    if (!(*dock)->useHotKeys)
        return;
    if (run.Going() && Matches(key, ChordFromBytes((*dock)->bringToFrontHotKey))) {
        gHotKeyDockToBringForward = dock;
        gHotKeyBringDockForwardRequested = true;
    }
    if (run.Going() && Matches(key, ChordFromBytes((*dock)->hideHotKey))) {
        run.Take(SetDockBooleanProperty(dock, FourCC("pHID"), !(*dock)->hidden, false));
        if (run.Going() && !(*dock)->hidden)
            run.Take(ShowOwnProcessIfHidden());
    }
    if (run.Going() && Matches(key, ChordFromBytes((*dock)->minimiseHotKey)))
        run.Take(SetDockBooleanProperty(dock, FourCC("pMIN"), !(*dock)->minimised, false));
}

OSStatus PasteClipboardIntoClipping(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (IsDockReadOnly(dock))
        return ShowDockLockedAlert(dock);
    CFRef<CFArrayRef> lists(CopyClipboardFlavorLists(false));
    if (!lists || CFArrayGetCount(lists) == 0) {
        PlayAlertSound();
        return noErr;
    }
    return SetSlotClippingProperty(dock, position, layer, FourCC("pCLP"), lists, false);
}

bool HoldsClipping(DockHandle dock, SlotPosition position, SInt16 layer) {
    CFArrayRef clipping = nullptr;
    return GetSlotClipping(dock, position, layer, &clipping) == noErr && clipping &&
           CFArrayGetCount(clipping) > 0;
}

void RunItemKeys(DockHandle dock, const HotKeyChord& key, ActionRun& run) {
    if (!gPrefs.UseHotKeysInHiddenDocks && IsDockHidden(dock))
        return;
    for (SInt16 index = 0; index < (*dock)->slotCount && run.Going(); ++index) {
        SlotPosition position;
        SInt16 layer;
        const SlotRecord* slot = GetSlotRecordAtIndex(dock, index);
        if (!slot || slot->creator == kEmptySlotCode ||
            !GetSlotPosition(dock, index, &position, &layer))
            continue;
        HotKeyChord chord;
        bool clipping = slot->clippingItem;
        bool application = slot->fileType == FourCC("APPL");
        if (ItemKey(slot, kOpenHotKey, &chord) && Matches(key, chord))
            run.Take(QueueSlotToOpen(dock, position, layer));
        if (clipping && run.Going() && ItemKey(slot, kCopyToClipboardHotKey, &chord) &&
            Matches(key, chord) && HoldsClipping(dock, position, layer))
            run.Take(CopyClippingToClipboard(dock, position, layer));
        slot = GetSlotRecordAtIndex(dock, index);
        if (clipping && run.Going() && ItemKey(slot, kPasteIntoClippingHotKey, &chord) &&
            Matches(key, chord))
            run.Take(PasteClipboardIntoClipping(dock, position, layer));
        slot = GetSlotRecordAtIndex(dock, index);
        if (clipping && run.Going() && ItemKey(slot, kPasteHotKey, &chord) && Matches(key, chord) &&
            HoldsClipping(dock, position, layer))
            run.Take(PasteClippingIntoFrontApp(dock, position, layer));
        slot = GetSlotRecordAtIndex(dock, index);
        if (application && run.Going() && ItemKey(slot, kOpenFinderSelectionHotKey, &chord) &&
            Matches(key, chord))
            run.Take(DropFileManagerSelectionOnSlot(dock, position, layer));
    }
}

void RunActionsOf(const HotKeyChord& key, ActionRun& run) {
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
    std::vector<HotKeyChord> pressed;
    for (const RegisteredHotKey& r : gRegistered)
        if (r.identifier == identifier)
            pressed.push_back(r.chord);
    for (const HotKeyChord& key : pressed)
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
