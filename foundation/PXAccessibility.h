// Other applications' windows and menus through the accessibility layer:
// whether a window still exists or is minimised, minimising and restoring
// it, making it main and raising it, pressing its close and zoom buttons,
// the document it shows, the front application's menu item for a command
// key, and pasting the clipboard into the front application.
//
// Results are tolerated, not trusted: a setter's general failure counts as
// success, and a query answers false (validity: true) when the other
// application does not answer.
#pragma once

#include "platform/accessibility/Accessibility.h"
#include "platform/appleevents/AppleEvents.h"
#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

Boolean IsUIElementValid(AXUIElementRef element);
Boolean IsUIElementMinimized(AXUIElementRef element);
AXError MinimizeUIElement(AXUIElementRef element);
AXError UnminimizeUIElement(AXUIElementRef element);
AXError PressUIElementCloseButton(AXUIElementRef element);
AXError PressUIElementZoomButton(AXUIElementRef element);
Boolean CanPressUIElementZoomButton(AXUIElementRef element);
// Restores the window, makes it main and brings its process forward (all its
// windows with BringAllWindowsToTheFrontWhenSwitching, else only this one).
OSErr RaiseUIElementWindow(AXUIElementRef element, const ProcessSerialNumber* psn);
// The document file the window shows; false when it cannot be told.
Boolean GetWindowDocumentFSRef(AXUIElementRef element, FSRef* file);
// The front application's menu item with that command character and those
// modifiers (retained: the caller releases it); null when none is found or
// the menus cannot be reached.
AXUIElementRef CopyFrontMenuItemForCommandKey(CFStringRef commandChar, SInt32 modifiers);
// Pastes the clipboard into the application the user came from (or the front
// one when the program is in the background) by its enabled Paste item (its
// menu item with the command key Command-V), else by typing Command-V. The
// paste goes only into the window that was active when it began: when
// another window has become active by the moment the item is pressed or the
// keys are typed, nothing is pasted and procNotFound is the answer, as it is
// when no window is active. 0 once pasted; when the program is in front and
// the application the user came from cannot be brought back, that error.
OSErr PasteIntoFrontProcess();
// The two halves of the above, for a caller with work between them: the
// application the user came from brought back (when the program is in
// front) and the window the paste is meant for (0 when none)...
OSErr PreparePasteIntoFrontProcess(UInt32* targetWindow);
// ...and the paste into that window, as above.
OSErr PasteIntoTargetWindow(UInt32 targetWindow);
// Brings the process to the front, then pastes into its active window as
// above; the error of bringing it forward, else the paste's.
OSErr PasteIntoProcess(const ProcessSerialNumber* psn);
