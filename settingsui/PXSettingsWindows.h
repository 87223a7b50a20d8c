// The settings windows: a dock's options window, a layer's options window, an
// item's options window and the preferences window. Each
// is opened, brought forward, told when what it shows changes, marked
// modified while its dock needs saving, and deleted along with what it edits.
//
// The dock, layer and item options windows are made by the shared
// settings-window mechanism (PXSettingsPanels.h). The preferences window is the one
// TPrefsWindow (PXPrefsWindow.h). The paint palette has its own file
// (PXDockPaintWindow.h).
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/core/Core.h"

// A dock's options window, at most one per dock (kept in the dock record).
TDockOptionsWindow* OpenDockOptionsWindow(DockHandle dock);
void SelectDockOptionsWindow(TDockOptionsWindow* window);
void DockOptionsWindowPropertyChanged(TDockOptionsWindow* window, OSType code);
void DockOptionsWindowSetModified(TDockOptionsWindow* window, Boolean modified);
// Closes the window as its close box does (a script's close).
void CloseDockOptionsWindow(TDockOptionsWindow* window);
// Closes and deletes a dock's options window along with the dock.
void DeleteDockOptionsWindow(TDockOptionsWindow* window);
// After a screen change: the window, when it lies on no screen, goes to the
// alert position on its dock's screen.
void PlaceDockOptionsWindowOnScreen(TDockOptionsWindow* window);
// Every open dock options window tells its panels the installed themes
// changed.
void TellDockOptionsWindowsThemesChanged();
// Every dock options window that is shown is closed and opened again (its
// panels made anew, after the live-resizing preference changed); the first
// failure is returned.
OSStatus RefreshDockOptionsWindows();

// A layer's options window, at most one per layer (kept in the layer record).
TLayerOptionsWindow* OpenLayerOptionsWindow(DockHandle dock, SInt16 layer);
void SelectLayerOptionsWindow(TLayerOptionsWindow* window);
void LayerOptionsWindowPropertyChanged(TLayerOptionsWindow* window, OSType code);
void LayerOptionsWindowSetModified(TLayerOptionsWindow* window, Boolean modified);
// The layer's new number after two layers were swapped.
void LayerOptionsWindowSetLayerIndex(TLayerOptionsWindow* window, SInt16 layer);
void CloseLayerOptionsWindow(TLayerOptionsWindow* window);
void DeleteLayerOptionsWindow(TLayerOptionsWindow* window);
// After a screen change: the window, when it lies on no screen, goes to the
// alert position on its dock's screen.
void PlaceLayerOptionsWindowOnScreen(TLayerOptionsWindow* window);
// Every open layer options window rebuilds its colour or texture choices.
void TellLayerOptionsWindowsColoursChanged();
void TellLayerOptionsWindowsTexturesChanged();

// An item's options window, at most one per slot (kept in the slot record).
TItemOptionsWindow* OpenItemOptionsWindow(DockHandle dock, SInt16 layer, SlotPosition position);
void SelectItemOptionsWindow(TItemOptionsWindow* window);
void ItemOptionsWindowPropertyChanged(TItemOptionsWindow* window, OSType code);
void ItemOptionsWindowUpdateOpenWithMenu(TItemOptionsWindow* window);
void ItemOptionsWindowSetModified(TItemOptionsWindow* window, Boolean modified);
// Where the window's slot now is, after the slot, its layer or its dock moved.
void ItemOptionsWindowSetDock(TItemOptionsWindow* window, DockHandle dock);
void ItemOptionsWindowSetLayer(TItemOptionsWindow* window, SInt16 layer);
void ItemOptionsWindowSetSlotPosition(TItemOptionsWindow* window, SlotPosition position);
// The window's item was rebuilt in its slot (from another file): every
// panel shows it anew.
void ItemOptionsWindowItemRebuilt(TItemOptionsWindow* window);
// After a screen change: the window, when it lies on no screen, goes to the
// alert position on its dock's screen.
void PlaceItemOptionsWindowOnScreen(TItemOptionsWindow* window);
void CloseItemOptionsWindow(TItemOptionsWindow* window);
void DeleteItemOptionsWindow(TItemOptionsWindow* window);

// The options windows of the dock, its layers and its items go to the alert
// position on the screen of the dock's window and keep that place (the
// reset of the settings windows' places).
void PlaceDockSettingsWindowsOnDockScreen(DockHandle dock);

// Opens (or brings forward) the preferences window. Under classroom
// restrictions the administrator right is asked for first; refused, nothing
// opens and the answer is 0. -108 when the window cannot be made.
OSStatus ShowPreferencesWindow();
// The open preferences window shows the new value of the preference code,
// or rebuilds its colour or texture choices, or shows the version check's
// new state; nothing while it is closed.
void TellPrefsWindowPropertyChanged(OSType code);
void TellPrefsWindowColoursChanged();
void TellPrefsWindowTexturesChanged();
void TellPrefsWindowVersionCheckChanged();
// Opens the preferences window on the page (a double click on a colour or
// texture swatch asks for the colour sets or the textures).
OSStatus ShowPreferencesPage(SInt16 page);
// Deletes the open preferences window without its closing steps (no sound,
// no record), before the preferences are loaded again.
void DeletePrefsWindow();
// After a screen change: the open preferences window, when it lies on no
// screen, goes to the alert position of the main screen; that move of the
// program's own does not change its kept place.
void PlacePrefsWindowOnScreen();

// Every open settings window back at its standard place, which it keeps:
// each dock's options window and its layers' and items' options windows on
// the screen of the dock's window, the About, open-location and preferences
// windows, the list windows (at their standard sizes) and the paint palette
// at the alert position of the main screen, and the clipping viewers at
// their standard size on their dock's screen.
OSStatus ResetSettingsWindowPlaces();
