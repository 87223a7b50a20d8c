// What the user can do to running applications from the docks and the hot
// keys: hide and show them, hide the others, and ask them all to quit.
// Only processes of this user on this machine are acted on.
#pragma once

#include "platform/core/Core.h"
#include "platform/processes/Processes.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Hides (show false) or shows the applications of the dock's selected
// process items; when the front one is hidden, the next application comes
// forward.
OSStatus ShowHideSelectedApplications(DockHandle dock, Boolean show);
// Hides every visible application that has no selected item in the dock and
// that the hide exemption list does not spare.
OSStatus HideUnselectedApplications(DockHandle dock);
// Hides every visible application but the front one and those the hide
// exemption list spares (this program included).
OSErr HideOtherApplications();
// Minimises (or restores) the windows of the dock's selected window items.
// The first failure is returned; a window that has gone is none.
OSStatus MinimiseSelectedWindows(DockHandle dock, Boolean minimise);
// Closes the windows of the dock's selected window items, bringing each
// one's application forward afterwards; zooms them (maximises a window, or
// restores a maximised one). A window that has gone, or cannot be closed or
// zoomed, is no failure: the window items are checked then, and those of
// windows gone leave the dock.
OSStatus CloseSelectedWindows(DockHandle dock);
OSStatus ZoomSelectedWindows(DockHandle dock);
Boolean AnyForegroundProcessHidden();
Boolean AnyOtherForegroundProcessVisible(const ProcessSerialNumber* psn);
Boolean IsProcessSelectedInDock(DockHandle dock, const ProcessSerialNumber* psn);
// Asks every application but this program, the file manager's own process
// type and (with its support on) Path Finder to quit, then rebuilds the
// process dock.
OSErr QuitAllApplications();

// Force quitting: the application is first asked to quit as a quit request
// would (its windows closed through the window manager); unless it has
// ended meanwhile, the user is asked whether to force it, and only a
// confirmed force kills it. Only this user's process on this machine, and
// only the very process looked up (its start time), is acted on:
// procNotFound for a process that has gone or was never listed, permErr for
// another user's, userCanceledErr (no alert follows) when the user keeps it.
OSStatus ForceQuitApplication(const ProcessSerialNumber* psn);
// Asks the applications of the dock's selected process items to quit; with
// force each is asked first and killed only when the user confirms
// (ForceQuitApplication). The first failure (another user's process:
// permErr) is returned; one the user keeps, or one gone already, is none.
OSStatus QuitSelectedApplications(DockHandle dock, Boolean force);
