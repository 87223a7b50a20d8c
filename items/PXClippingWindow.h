// The clipping viewer: the window that shows a clipping item's contents (its
// picture, else its text, else a placeholder), with a line counting its
// items and bytes and a line naming its flavours. A text clipping that is
// not read-only (and whose dock may be changed) is edited in place: each
// edit is written back to the slot by the idle task. Typing into a text
// that may not be edited asks whether to make the clipping editable. A slot
// has at most one viewer; the viewer follows its slot when the slot, its
// layer or its dock moves, and goes with it. (A slot's clipping contents:
// items/PXSlotRefresh.h; a clipping's kind and thumbnail:
// items/PXClippingFiles.h.)
#pragma once

#include "model/PXModelTypes.h"
#include "model/PXSlots.h"
#include "platform/core/Core.h"
#include "platform/ui/Views.h"

struct PXCommandStatus;

// Opens the viewer of the slot at position on a dock's layer; null when the
// slot is no clipping or the window cannot be made.
TClippingWindow* OpenClippingWindow(DockHandle dock, SInt16 layer, SlotPosition position);
void SelectClippingWindow(TClippingWindow* window);
// Tells the window that the item's property code changed ('pCLP' reloads,
// 'pnam' retitles, 'pROC' and 'pLCK' switch editing).
void ClippingWindowUpdateForProperty(TClippingWindow* window, OSType code);
// Where the window's slot now is, after the slot, its layer or its dock moved.
void ClippingWindowSetDock(TClippingWindow* window, DockHandle dock);
void ClippingWindowSetLayer(TClippingWindow* window, SInt16 layer);
void ClippingWindowSetSlotPosition(TClippingWindow* window, SlotPosition position);
// Closes the window as the user does: pending edits are saved first.
void CloseClippingWindow(TClippingWindow* window);
// Deletes the window without saving (its slot is going).
void DeleteClippingWindow(TClippingWindow* window);
// Reloads every viewer that shows text (the clipping font changed).
void ReloadTextClippingWindows();
// After a screen change: each viewer left on no screen goes back to its
// standard size at the alert position of its dock's screen.
void PlaceClippingWindowsOnScreen();
// Every viewer back to its standard size on its dock's screen, cascaded
// (the user asked for all windows' places to be reset).
void ResetClippingWindowPlaces();
// The Edit commands (Undo, Redo, Cut, Copy, Paste, Clear, Select All) and
// Close for the active viewer: its text's when the text takes them, else
// the whole clipping's. False when no viewer is active or it does not take
// the command.
Boolean ObeyClippingWindowCommand(CommandT command);
Boolean FindClippingWindowCommandStatus(CommandT command, PXCommandStatus* status);
// Whether the window is a clipping viewer.
Boolean IsClippingWindow(const void* window);
// The text the viewer shows (the caller releases it); null while it shows a
// picture or nothing. Whether the shown text takes the user's typing.
CFStringRef CopyClippingWindowText(TClippingWindow* window);
Boolean ClippingWindowTakesTyping(TClippingWindow* window);
// The viewer's X window once shown (0 before).
unsigned long GetClippingWindowXID(TClippingWindow* window);
// The idle task's part: saves the viewers' pending edits and answers a
// pending request to make a read-only clipping editable.
void ServeClippingWindows();
