// The windows of an application, for the windows submenu of its item: the
// program's own dock windows by their docks' names, another application's
// titled windows through the accessibility layer. A window is numbered by
// its place in that list (from 1), and brought forward by that number.
#pragma once

#include "platform/core/Core.h"
#include "platform/menus/Menus.h"
#include "platform/processes/Processes.h"

constexpr MenuID kApplicationWindowsMenuID = 153;

// Appends the application's titled windows sorted by title, each with its
// number as the item's reference constant, the main window checked and a
// minimised one marked with a diamond.
OSStatus FillApplicationWindowsMenu(MenuRef menu, const ProcessSerialNumber* psn);
// Brings window number n of the application forward (its docks' windows
// for the program itself); errAENoSuchObject when there is no such window
// (it closed after the menu was made), which the caller tells the user.
OSStatus RaiseApplicationWindow(const ProcessSerialNumber* psn, UInt32 n);
