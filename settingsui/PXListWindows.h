// The list windows: four windows that edit the application lists of the
// preferences, each with the switch that puts its list into effect
// (applications left out of the process dock, never hidden, whose windows
// the window dock leaves out, for which switching hides nothing), and three
// that edit the permanent items of the process, volume and window docks.
//
// Each window exists at most once. It opens at its kept size and place,
// follows every change of its list (and switch) whatever makes it, and
// stores each edit at once through the preference setters, which apply it
// to the dock concerned, record it for scripts and make it undoable.
// Applications and items are added with the Add button (or Return), by
// dropping files from the file manager or by dragging slots out of a dock;
// removed with the Remove button, the Delete key or the Clear command.
//
// Scripts name the windows by their classes: 'cXCL' exclusion list, 'cWXL'
// window exclusion list, 'cHID' hide list, 'cHOD' hide-others list, 'cPPW',
// 'cVPW' and 'cWPW' the permanent items of the process, volume and window
// docks.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Views.h"
#include "platform/ui/Windows.h"

struct PXCommandStatus;

// Each opens its window, or brings it forward when it is open; memFullErr
// when it cannot be made.
OSStatus ShowExclusionListWindow();
OSStatus ShowWindowExclusionListWindow();
OSStatus ShowHideListWindow();
OSStatus ShowHideOthersListWindow();
OSStatus ShowProcessDockPermanentItemsWindow();
OSStatus ShowVolumeDockPermanentItemsWindow();
OSStatus ShowWindowDockPermanentItemsWindow();

// Whether the window is that list window.
Boolean IsExclusionListWindow(WindowRef window);
Boolean IsWindowExclusionListWindow(WindowRef window);
Boolean IsHideListWindow(WindowRef window);
Boolean IsHideOthersListWindow(WindowRef window);
Boolean IsProcessDockPermanentItemsWindow(WindowRef window);
Boolean IsVolumeDockPermanentItemsWindow(WindowRef window);
Boolean IsWindowDockPermanentItemsWindow(WindowRef window);

// The list windows by script class: whether the class is one of them;
// opening (unimpErr for another class); whether it is open; bringing the
// open one forward (false when none is); closing it (nothing when none is).
Boolean IsListWindowClass(OSType scriptClass);
OSStatus ShowListWindowOfClass(OSType scriptClass);
Boolean IsListWindowOpen(OSType scriptClass);
Boolean SelectListWindowOfClass(OSType scriptClass);
void CloseListWindowOfClass(OSType scriptClass);

// The preference setters tell the open list windows of every change: the
// window of that list or switch shows the stored value again.
void TellListWindowsPrefChanged(OSType code);

// Each open list window returns to its standard size (538 x 295, the
// permanent-items windows 538 x 266) and to the alert position.
void ResetListWindowPlaces();

// The menu bar's commands while a list window is active: Close and Clear.
Boolean ObeyListWindowCommand(CommandT command);
Boolean FindListWindowCommandStatus(CommandT command, PXCommandStatus* status);
