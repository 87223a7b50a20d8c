/*
 * Turns one key event in a dock window into a selection move, a layer switch, an opening, a
 * removal or a step of type-ahead. HandleDockKey checks the window, dock and text, then
 * HandleKeyInDock sorts the key: drags first, then keys left to others, forward delete, single
 * control characters and last type-ahead. The dock calls mostly go through ReportAndThrow, so a
 * failing step ends the whole key. The text typed so far and the time of the last typed key are
 * kept between calls.
 */
#include "dockwindow/PXDockKeyboard.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockHover.h"
#include "dockwindow/PXDockMinimising.h"
#include "dockwindow/PXDockSelection.h"
#include "dockwindow/PXSelectionEdits.h"
#include "dockwindow/PXSelectionOpening.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "items/PXSlotRedraw.h"
#include "model/PXDocks.h"
#include "model/PXItemInfo.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "platform/events/Keyboard.h"
#include "platform/services/EventQueue.h"
#include "platform/ui/Views.h"
#include "scripting/PXPropertyRecording.h"
#include "settingsui/PXItemOptionsShowing.h"
#include "settingsui/PXSettingsWindows.h"

#define REPORT(err) ReportError((err), "DockWindow", __LINE__)

namespace {

// Virtual key codes the dock leaves to others, and forward delete.
constexpr UInt16 kKeyF1 = 122, kKeyF2 = 120, kKeyF3 = 99, kKeyF4 = 118, kKeyHelp = 114;
constexpr UInt16 kKeyForwardDelete = 117;
// Characters the keys type.
enum : UniChar { kEnterChar = 3, kBackspaceChar = 8, kTabChar = 9, kReturnChar = 13 };

// Created by the first type-ahead key and then reused; a pause empties it rather than replacing
// it.
CFMutableStringRef gTypeSelectBuffer = nullptr;
// In sixtieths of a second, the unit TypeToSelect converts event times to.
UInt32 gTypeSelectLastTick = 0;

bool IsPassedOn(UInt16 keyCode) {
    return keyCode == kKeyF1 || keyCode == kKeyF2 || keyCode == kKeyF3 || keyCode == kKeyF4 ||
           keyCode == kKeyHelp;
}

bool IsArrow(UniChar c) {
    return c >= kArrowLeft && c <= kArrowDown;
}

// Callers can ignore the result: the lines after a call run only when it did not throw. Nothing
// here catches the exception, so it leaves HandleDockKey as well.
OSStatus ReportAndThrow(OSStatus err) {
    if (REPORT(err))
        throw ExceptionCode(err);
    return err;
}

// Command with an arrow: layers to the right and left, down opens.
void CommandArrow(DockHandle dock, UniChar arrow, UInt8 kind) {
    const SInt16 current = (*dock)->currentLayer, count = (*dock)->layerCount;
    // Layers count from 1 to layerCount and do not wrap: with three layers, right goes from 2 to 3
    // and does nothing at 3.
    if (arrow == kArrowRight && count > 1 && current < count)
        ReportAndThrow(SwitchToLayer(dock, SInt16(current + 1), true, false));
    else if (arrow == kArrowLeft && count > 1 && current > 1)
        ReportAndThrow(SwitchToLayer(dock, SInt16(current - 1), true, false));
    else if (arrow == kArrowDown && kind == kDockKeyDown)
        ReportAndThrow(OpenSelection(dock, false));
}

// Where an arrow goes with nothing selected: the first slot in its
// direction from outside the grid, else the layer's first item.
bool FirstTargetFor(DockHandle dock, UniChar arrow, SlotPosition* target) {
    constexpr SlotPosition kOutsideGrid = 0xFFFFFFFFu;
    const SInt16 layer = (*dock)->currentLayer;
    SInt16 foundLayer = 0;
    if (FindNextSlotInDirection(dock, kOutsideGrid, layer, arrow, target, &foundLayer) == noErr)
        return true;
    return FindFirstFilledSlot(dock, layer, target) == noErr;
}

// Without Shift the target ends up as the whole selection, even when it was already part of a
// larger one. With Shift it is added, and a target already selected changes nothing. Deselecting
// has to come first, or it would drop the new slot too.
void SelectArrowTarget(DockHandle dock, SlotPosition target, bool shift) {
    const SInt16 layer = (*dock)->currentLayer;
    if (!IsSlotSelected(dock, target, layer)) {
        if (!shift)
            ReportAndThrow(DeselectAllSlots(dock, true, nullptr, false, false, false));
        ReportAndThrow(SelectSlot(dock, target, layer, false, false, false));
        ReportAndThrow(HoverSelectedSlot(dock, target, layer));
    } else if (!shift) {
        ReportAndThrow(DeselectAllSlots(dock, true, nullptr, false, false, false));
        ReportAndThrow(SelectSlot(dock, target, layer, false, false, false));
    }
    ReportAndThrow(NotifyDockFocusChanged(dock));
    ReportAndThrow(RecordSelection());
}

void PlainArrow(DockHandle dock, UniChar arrow, bool shift) {
    if ((*dock)->minimised)
        ReportAndThrow(MaximiseDock(dock, false, false));
    const SInt16 layer = (*dock)->currentLayer;
    SlotPosition start = 0, target = 0;
    const bool forward = arrow == kArrowDown || arrow == kArrowRight;
    // The start is the end of the selection that faces the arrow: the last slot for down and
    // right, the first for up and left. With Shift the selection so grows outwards.
    const bool selection =
        (forward ? GetLastSelectedSlot(dock, &start) : GetFirstSelectedSlot(dock, &start)) == noErr;
    if (selection) {
        SInt16 foundLayer = 0;
        // With no slot further on the target is the start itself, so a plain arrow at the edge
        // reduces a multiple selection to that one slot.
        if (FindNextSlotInDirection(dock, start, layer, arrow, &target, &foundLayer) != noErr)
            target = start;
    } else if (!FirstTargetFor(dock, arrow, &target)) {
        return;
    }
    SelectArrowTarget(dock, target, shift);
}

bool TypeToSelect(DockHandle dock, const UniChar* text, UInt32 length, double when) {
    // Seconds become ticks, rounded to the nearest: 10.5 s gives 630. GetDblTime also counts in
    // ticks, so the two can be compared below.
    const UInt32 now = UInt32(when * 60 + 0.5);
    if (!gTypeSelectBuffer)
        gTypeSelectBuffer = CFStringCreateMutable(nullptr, 0);
    if (!gTypeSelectBuffer)
        return false;
    // With a double-click time of 30 ticks, a gap of 60 still adds to the text and 61 starts a new
    // one.
    if (UInt32(now - gTypeSelectLastTick) > 2 * GetDblTime())
        CFStringReplaceAll(gTypeSelectBuffer, CFSTR(""));
    CFStringAppendCharacters(gTypeSelectBuffer, text, CFIndex(length));
    if ((*dock)->minimised)
        ReportAndThrow(MaximiseDock(dock, false, false));
    ReportAndThrow(SelectItemByTypedName(dock, (*dock)->currentLayer, gTypeSelectBuffer));
    // Stored only after the selection went through; if that throws, the next pause is measured
    // from the earlier key.
    gTypeSelectLastTick = now;
    return true;
}

// The keys that type one control character; false for those that type.
bool SingleUnitKey(DockHandle dock, UniChar c, UInt32 modifiers, UInt8 kind, bool* handled) {
    const bool command = modifiers & cmdKey, shift = modifiers & shiftKey;
    *handled = true;
    if (c == kEnterChar) {
        // On a repeat or in a special dock nothing is shown, but the key still counts as taken.
        if (kind == kDockKeyDown && !IsSpecialDock(dock))
            ReportAndThrow(ShowOptionsForSelectedSlots(dock));
    } else if (c == kBackspaceChar) {
        if (shift || command)
            return false;
        if (kind == kDockKeyDown)
            ReportAndThrow(RemoveSelectedSlots(dock));
    } else if (c == kTabChar) {
        // The kind is not checked here, so a held Tab keeps stepping.
        ReportAndThrow(SelectNextItemByName(dock, shift));
    } else if (c == kReturnChar) {
        if (kind == kDockKeyDown)
            ReportAndThrow(OpenSelection(dock, false));
    } else if (IsArrow(c)) {
        if (command)
            CommandArrow(dock, c, kind);
        else
            PlainArrow(dock, c, shift);
    } else {
        return false;
    }
    return true;
}

Boolean HandleKeyInDock(DockHandle dock, UInt16 keyCode, const UniChar* text, UInt32 length,
                        UInt32 modifiers, UInt8 kind, double when) {
    if (gDragInProgress)
        return true; // keys typed while a drag hovers are swallowed
    if (IsPassedOn(keyCode))
        return false;
    if (keyCode == kKeyForwardDelete) {
        if (kind == kDockKeyDown)
            ReportAndThrow(RemoveSelectedSlots(dock));
        return true;
    }
    bool handled = false;
    if (length == 1 && SingleUnitKey(dock, text[0], modifiers, kind, &handled))
        return handled;
    // Repeats and key releases of ordinary characters end here, so a held letter enters the text
    // once.
    if ((modifiers & cmdKey) || kind != kDockKeyDown || length == 0)
        return false;
    return TypeToSelect(dock, text, length, when);
}

} // namespace

Boolean HandleDockKey(TDockWindow* window, UInt16 keyCode, const UniChar* text, UInt32 length,
                      UInt32 modifiers, UInt8 kind, double when) {
    DockHandle dock = window ? window->GetDock() : nullptr;
    if (!dock || !*dock || !text)
        return false;
    Boolean handled = HandleKeyInDock(dock, keyCode, text, length, modifiers, kind, when);
    // The key may have changed the selection or the layer, which menu commands can depend on, so
    // their status is refreshed whether or not the key was taken.
    LCommander::SetUpdateCommandStatus(true);
    return handled;
}

CFStringRef CopyTypeSelectText() {
    // The caller owns the copy and must release it; null until type-ahead was first used.
    return gTypeSelectBuffer ? CFStringCreateCopy(nullptr, gTypeSelectBuffer) : nullptr;
}
