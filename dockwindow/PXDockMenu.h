// The pop-up menu of a dock itself, opened by a contextual click on an empty
// part of the dock, an empty slot, a layer tab or a minimised strip: the
// dock's appearance (icon size, drawer, name, slot style, colour, texture of
// the current layer), arranging, the grid (rows, columns, layers), new items
// for an empty slot, minimising, hiding, closing or removing the dock, and
// the options and preferences windows. The automatic docks get a smaller
// menu. The choice waits in gPendingMenuChoice and is applied on the next
// idle pass, after the menu has gone.
#pragma once

#include "model/PXSlots.h"
#include "platform/core/Core.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// The dock menu's menu ids.
enum : SInt16 {
    kDockMainMenuID = 140,
    kAutomaticDockMenuID = 144,
    kDockColourSetsMenuID = 146,
    kDockViewMenuID = 148,
    kDockLayersMenuID = 151,
    kDockArrangeMenuID = 160,
    kDockSlotStylesMenuID = 162,
    kDockTexturesMenuID = 178,
    kDockGridMenuID = 186,
};

// Shows the dock menu at where (the global mouse point of the click) and
// keeps the choice (also none) for the idle task. 0 (also without a menu
// while classroom restrictions are in force), resNotFound when a menu
// resource is missing, or the first failing step's status.
OSStatus BuildDockMenu(DockHandle dock, Point where);
// The idle task's part: applies a waiting dock-menu choice once; 0 when none
// waits.
OSStatus PerformPendingDockMenuChoice();
// Applies a choice of the dock menu (selectionKind 1: chosen). slotHit says
// whether the click hit a slot at position, aboveCentre and leftOfCentre
// where in it. A locked dock refuses changes with its alert.
OSStatus HandleDockMenuChoice(DockHandle dock, SInt32 selectionKind, SInt16 menu, UInt16 item,
                              Boolean slotHit, SlotPosition position, Boolean aboveCentre,
                              Boolean leftOfCentre);
// The idle task's part: closes or removes a dock the menu asked to, once the
// menu has gone and the windows have updated.
void ServeDockMenuRequests();
