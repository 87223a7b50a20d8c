/*
 * Plain functions that let callers open, show, tell, mark, place and close the settings windows
 * without touching the window classes themselves. Many take a window pointer as a dock, layer or
 * item record holds it, where null means that no window is open, and then do nothing. Opening
 * chooses a layout and hands over to the maker for that kind of window, while property codes go to
 * the window's PropertyChanged, which passes them on to its panels. Changes that concern many
 * windows at once loop over the docks or over a class's open windows.
 */
#include "settingsui/PXSettingsWindows.h"

#include "dockwindow/DockWindow.h"
#include "foundation/PXAdministrator.h"
#include "items/PXClippingWindow.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "model/PXSlots.h"
#include "settings/PXPrefSetters.h"
#include "settings/PXPrefs.h"
#include "settingsui/PXAboutWindow.h"
#include "settingsui/PXDialogWindow.h"
#include "settingsui/PXDockOptionsWindow.h"
#include "settingsui/PXDockPaintWindow.h"
#include "settingsui/PXItemOptionsWindow.h"
#include "settingsui/PXLayerOptionsWindow.h"
#include "settingsui/PXListWindows.h"
#include "settingsui/PXOpenLocationWindow.h"
#include "settingsui/PXPrefsWindow.h"
#include "settingsui/PXThemeChoices.h"

namespace {

constexpr ResIDT kDockOptionsLayout = 137;
constexpr ResIDT kLayerOptionsLayout = 141;
constexpr ResIDT kItemOptionsLayout = 142; // a file item's
constexpr ResIDT kURLItemOptionsLayout = 240;
constexpr ResIDT kClippingItemOptionsLayout = 241;

// What the three options windows share, for a window that may be null.
void SelectIfOpen(TSettingsWindow* window) {
    if (window)
        window->Select();
}
void TellIfOpen(TSettingsWindow* window, OSType code) {
    if (window)
        window->PropertyChanged(code);
}
void MarkIfOpen(TSettingsWindow* window, Boolean modified) {
    if (window)
        SetWindowModified(window->GetMacWindow(), modified);
}
// For an object that is going away: unlike AttemptClose, this neither keeps the window's place nor
// records a closing, since both would need the object.
void DeleteIfOpen(TSettingsWindow* window) {
    if (window)
        window->DeleteWithObject();
}

} // namespace

TDockOptionsWindow* OpenDockOptionsWindow(DockHandle dock) {
    return OpenDockOptionsWindowFromLayout(dock, kDockOptionsLayout);
}
void SelectDockOptionsWindow(TDockOptionsWindow* window) {
    SelectIfOpen(window);
}
void DockOptionsWindowPropertyChanged(TDockOptionsWindow* window, OSType code) {
    TellIfOpen(window, code);
}
void DockOptionsWindowSetModified(TDockOptionsWindow* window, Boolean modified) {
    MarkIfOpen(window, modified);
}
// The ordinary close, with its sound, record and kept place. AttemptClose deletes the window, so
// the caller's pointer is dead afterwards.
void CloseDockOptionsWindow(TDockOptionsWindow* window) {
    if (window)
        window->AttemptClose();
}
void DeleteDockOptionsWindow(TDockOptionsWindow* window) {
    DeleteIfOpen(window);
}
void PlaceDockOptionsWindowOnScreen(TDockOptionsWindow* window) {
    if (window)
        window->PlaceOnDockScreenIfOff();
}
void TellDockOptionsWindowsThemesChanged() {
    // Docks are numbered from 1. DockIsUsable comes first in the condition, so the handle of an
    // unusable dock is not dereferenced.
    for (SInt16 n = 1, count = CountDocks(); n <= count; ++n)
        if (DockHandle dock = GetIndDock(n); DockIsUsable(dock) && (*dock)->optionsWindow)
            (*dock)->optionsWindow->ThemesChanged();
}
// Closes and reopens the options window of each dock that has a visible one; hidden windows are
// left as they are. The first failure ends the loop: if dock 2 of 3 fails to reopen, dock 1 has
// been refreshed, dock 2 was closed and dock 3 keeps its old window.
OSStatus RefreshDockOptionsWindows() {
    for (SInt16 n = 1, count = CountDocks(); n <= count; ++n) {
        DockHandle dock = GetIndDock(n);
        TDockOptionsWindow* window = DockIsUsable(dock) ? (*dock)->optionsWindow : nullptr;
        if (!window || !window->IsVisible())
            continue;
        // This deletes the window, so the reopening below goes by the dock and must not use the
        // old pointer.
        window->AttemptClose();
        if (const OSStatus err = ShowDockOptionsWindow(dock))
            return err;
    }
    return noErr;
}

TLayerOptionsWindow* OpenLayerOptionsWindow(DockHandle dock, SInt16 layer) {
    return OpenLayerOptionsWindowFromLayout(dock, layer, kLayerOptionsLayout);
}
void SelectLayerOptionsWindow(TLayerOptionsWindow* window) {
    SelectIfOpen(window);
}
void LayerOptionsWindowPropertyChanged(TLayerOptionsWindow* window, OSType code) {
    TellIfOpen(window, code);
}
void LayerOptionsWindowSetModified(TLayerOptionsWindow* window, Boolean modified) {
    MarkIfOpen(window, modified);
}
// The window knows its layer by number, not by record. When the layer's number changes it has to
// be told, or its panels would go on editing whichever layer now has the old number.
void LayerOptionsWindowSetLayerIndex(TLayerOptionsWindow* window, SInt16 layer) {
    if (window)
        window->SetLayerIndex(layer);
}
void CloseLayerOptionsWindow(TLayerOptionsWindow* window) {
    if (window)
        window->AttemptClose();
}
void DeleteLayerOptionsWindow(TLayerOptionsWindow* window) {
    DeleteIfOpen(window);
}
void PlaceLayerOptionsWindowOnScreen(TLayerOptionsWindow* window) {
    if (window)
        window->PlaceOnDockScreenIfOff();
}
// No property of one layer changed here, so the open windows broadcast a message of their own
// instead of going through PropertyChanged with a code.
void TellLayerOptionsWindowsColoursChanged() {
    for (TLayerOptionsWindow* window : TLayerOptionsWindow::GetOpenWindows())
        window->BroadcastMessage(msg_ColoursChanged);
}
void TellLayerOptionsWindowsTexturesChanged() {
    for (TLayerOptionsWindow* window : TLayerOptionsWindow::GetOpenWindows())
        window->BroadcastMessage(msg_TexturesChanged);
}

// Returns null when there is no item at that place. The clipping test comes first, so a slot with
// a clippingItem gets layout 241 even if urlItem is set too; one with only urlItem gets 240, and
// one with neither gets 142.
TItemOptionsWindow* OpenItemOptionsWindow(DockHandle dock, SInt16 layer, SlotPosition position) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return nullptr;
    // Each kind of item has its own window: a clipping's, then an address's.
    const ResIDT layout = slot->clippingItem ? kClippingItemOptionsLayout
                          : slot->urlItem    ? kURLItemOptionsLayout
                                             : kItemOptionsLayout;
    return OpenItemOptionsWindowFromLayout(dock, layer, position, layout);
}
void SelectItemOptionsWindow(TItemOptionsWindow* window) {
    SelectIfOpen(window);
}
void ItemOptionsWindowPropertyChanged(TItemOptionsWindow* window, OSType code) {
    TellIfOpen(window, code);
}
void ItemOptionsWindowUpdateOpenWithMenu(TItemOptionsWindow* window) {
    if (window)
        window->BroadcastMessage(msg_OpenWithChanged);
}
void ItemOptionsWindowSetModified(TItemOptionsWindow* window, Boolean modified) {
    MarkIfOpen(window, modified);
}
// An item is found by dock, layer and position together. This function and the next two each
// change one of the three, so a move that alters several needs a call for each.
void ItemOptionsWindowSetDock(TItemOptionsWindow* window, DockHandle dock) {
    if (window)
        window->SetDock(dock);
}
void ItemOptionsWindowSetLayer(TItemOptionsWindow* window, SInt16 layer) {
    if (window)
        window->SetLayer(layer);
}
void ItemOptionsWindowSetSlotPosition(TItemOptionsWindow* window, SlotPosition position) {
    if (window)
        window->SetSlotPosition(position);
}
// Points the window at the same dock, layer and position again, so that its panels hear 'Chan' and
// reload from the rebuilt item. The argument is a reference to the window's own mObject, so
// Repoint must not clear that before reading it.
void ItemOptionsWindowItemRebuilt(TItemOptionsWindow* window) {
    if (window)
        window->Repoint(window->GetEditedObject(), msg_ObjectChanged, nullptr);
}
void PlaceItemOptionsWindowOnScreen(TItemOptionsWindow* window) {
    if (window)
        window->PlaceOnDockScreenIfOff();
}
void CloseItemOptionsWindow(TItemOptionsWindow* window) {
    if (window)
        window->AttemptClose();
}
void DeleteItemOptionsWindow(TItemOptionsWindow* window) {
    DeleteIfOpen(window);
}

OSStatus ShowPreferencesWindow() {
    // Under classroom restrictions only an administrator's right opens it; a
    // refusal is the answer, not a failure.
    if (gPrefs.ClassroomLockInForce && !ObtainAdminAuthorization())
        return noErr;
    // Only a window that could not be made counts as a failure, and it is reported as memFullErr.
    return OpenPrefsWindow() ? noErr : OSStatus(memFullErr);
}
void TellPrefsWindowPropertyChanged(OSType code) {
    if (TPrefsWindow* window = TPrefsWindow::Get())
        window->PropertyChanged(code);
}
void TellPrefsWindowColoursChanged() {
    if (TPrefsWindow* window = TPrefsWindow::Get())
        window->ColoursChanged();
}
void TellPrefsWindowTexturesChanged() {
    if (TPrefsWindow* window = TPrefsWindow::Get())
        window->TexturesChanged();
}
void TellPrefsWindowVersionCheckChanged() {
    if (TPrefsWindow* window = TPrefsWindow::Get())
        window->VersionCheckStatusChanged();
}
// The page is stored before the window opens, and a failed store opens nothing. If the
// administrator's right is then refused, the result is still noErr and the page stays stored.
OSStatus ShowPreferencesPage(SInt16 page) {
    OSStatus err = SetLongPref(FourCC("pPAN"), page, false);
    return err ? err : ShowPreferencesWindow();
}
// Deleting null does nothing in C++, so no test is needed when the window is not open.
void DeletePrefsWindow() {
    delete TPrefsWindow::Get();
}
void PlacePrefsWindowOnScreen() {
    if (TPrefsWindow* window = TPrefsWindow::Get())
        window->PlaceOnScreenIfOff();
}

namespace {

// The window goes to the alert position of its dock's screen (a free
// cascade place there) and keeps that place.
void PlaceOnDockScreen(TSettingsWindow* window) {
    if (!window)
        return;
    // The move must come first, because KeepPlace stores the place where the window is now.
    window->PlaceOnDockScreen();
    window->KeepPlace();
}

} // namespace

void PlaceDockSettingsWindowsOnDockScreen(DockHandle dock) {
    if (!DockIsUsable(dock))
        return;
    PlaceOnDockScreen((*dock)->optionsWindow);
    // Layers count from 1 and slot indexes from 0: with three of each, the loops visit layers 1 to
    // 3 and indexes 0 to 2. Layer 0 would mean the dock itself.
    for (SInt16 layer = 1; layer <= (*dock)->layerCount; ++layer)
        if (LayerRecord* record = GetLayerRecord(dock, layer))
            PlaceOnDockScreen(record->optionsWindow);
    for (SInt16 index = 0; index < (*dock)->slotCount; ++index)
        if (SlotRecord* slot = GetSlotRecordAtIndex(dock, index))
            PlaceOnDockScreen(slot->itemOptionsWindow);
}

// Moves the windows that are open; a dock, layer or item without one is passed over. Unusable
// docks are skipped by the function called for each dock. Of the dialogs, only the About and Open
// Location windows move. The steps report no status, so the result is always noErr.
OSStatus ResetSettingsWindowPlaces() {
    for (SInt16 i = 1, count = CountDocks(); i <= count; ++i)
        PlaceDockSettingsWindowsOnDockScreen(GetIndDock(i));
    for (TDialogWindow* window : TDialogWindow::GetOpenWindows())
        if (IsAboutWindow(window->GetDialog()) || IsOpenLocationWindow(window->GetDialog()))
            window->PlaceAtAlertPosition();
    if (TPrefsWindow* window = TPrefsWindow::Get())
        window->PlaceAtAlertPosition(true);
    ResetListWindowPlaces();
    PlaceDockPaintWindowAtAlertPosition();
    ResetClippingWindowPlaces();
    return noErr;
}
