// What typed properties ask of the settings windows: opening a dock's or an
// item's options window, telling an open options window that a property
// changed, bringing it forward and marking it modified.
//
// Least form until the settings windows are built: no options window can be
// opened yet (each open answers null), so there is never a window to tell,
// select or mark.
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/core/Core.h"

// Least form until the settings windows are built.
TDockOptionsWindow* OpenDockOptionsWindow(DockHandle dock);
TItemOptionsWindow* OpenItemOptionsWindow(DockHandle dock, SInt16 layer, SlotPosition position);
void DockOptionsWindowPropertyChanged(TDockOptionsWindow* window, OSType code);
void LayerOptionsWindowPropertyChanged(TLayerOptionsWindow* window, OSType code);
void ItemOptionsWindowPropertyChanged(TItemOptionsWindow* window, OSType code);
void ItemOptionsWindowUpdateOpenWithMenu(TItemOptionsWindow* window);
void SelectDockOptionsWindow(TDockOptionsWindow* window);
// Closes and deletes a dock's options window along with the dock.
void DeleteDockOptionsWindow(TDockOptionsWindow* window);
void SelectItemOptionsWindow(TItemOptionsWindow* window);
void DockOptionsWindowSetModified(TDockOptionsWindow* window, Boolean modified);
void LayerOptionsWindowSetModified(TLayerOptionsWindow* window, Boolean modified);
void ItemOptionsWindowSetModified(TItemOptionsWindow* window, Boolean modified);

// Opens (or brings forward) the preferences window. Under classroom
// restrictions the administrator right is asked for first; refused, nothing
// opens and the answer is 0. Least form until the preferences window is
// built: otherwise unimpErr, nothing is shown.
OSStatus ShowPreferencesWindow();
