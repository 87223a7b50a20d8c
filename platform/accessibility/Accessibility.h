// Accessibility of other programs' windows: an element for a running
// application and one for each of its windows (through the window manager's
// view of the display), with the attributes and actions the program uses:
// the windows of an application, a window's title, position, size,
// minimised and main state, its close, zoom and minimise buttons, and the
// document it shows where the desktop can tell.
//
// Elements are CF objects (CFRetain, CFRelease, CFEqual, CFGetTypeID).
// Other programs' menu bars are read over the accessibility bus, where the
// programs of this desktop export them: the bar, its items, the menu under
// each and the menu's items, with their names, states, command keys and
// the press that chooses an item.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"

#include <sys/types.h>

typedef const struct __AXUIElement* AXUIElementRef;
typedef const struct __AXValue* AXValueRef;
typedef SInt32 AXError;

enum : AXError {
    kAXErrorSuccess = 0,
    kAXErrorFailure = -25200,
    kAXErrorIllegalArgument = -25201,
    kAXErrorInvalidUIElement = -25202,
    kAXErrorInvalidUIElementObserver = -25203,
    kAXErrorCannotComplete = -25204,
    kAXErrorAttributeUnsupported = -25205,
    kAXErrorActionUnsupported = -25206,
    kAXErrorNotificationUnsupported = -25207,
    kAXErrorNotImplemented = -25208,
    kAXErrorNotificationAlreadyRegistered = -25209,
    kAXErrorNotificationNotRegistered = -25210,
    kAXErrorAPIDisabled = -25211,
    kAXErrorNoValue = -25212,
};

// AXValue kinds.
typedef UInt32 AXValueType;
enum : AXValueType {
    kAXValueCGPointType = 1,
    kAXValueCGSizeType = 2,
    kAXValueCGRectType = 3,
};

// True when other programs' windows can be reached (there is a display).
Boolean AXAPIEnabled();

CFTypeID AXUIElementGetTypeID();
// The element of the application of that process (null for pid <= 0 or a
// process that is not running). Its attributes: "AXRole" ("AXApplication"),
// "AXTitle", "AXWindows" (its windows, front first), "AXFocusedWindow" and
// "AXMainWindow" (its front window), "AXFrontmost", "AXMenuBar" (the menu
// bar of its active window, else of its first window that shows one;
// kAXErrorNoValue when it shows none, and for the program's own process).
AXUIElementRef AXUIElementCreateApplication(pid_t pid);

// Menu-bar elements: the bar ("AXRole" "AXMenuBar") has its items as
// "AXChildren" ("AXMenuBarItem"); a bar item has the one menu it opens
// ("AXMenu"), whose "AXChildren" are its items ("AXMenuItem"). Items and bar
// items have "AXTitle", "AXEnabled" and the action "AXPress" (chooses the
// item); an item that opens a submenu has that menu as its one child. An
// item's command key is "AXMenuItemCmdChar" (one character, letters in
// capitals; kAXErrorNoValue when the item has none, or a key that types no
// one character) and "AXMenuItemCmdModifiers" (0 for Ctrl alone; 1 Shift,
// 2 Alt, 4 Super, 8 when Ctrl is not part of it). An element whose program
// has quit gives kAXErrorInvalidUIElement; a program that does not answer,
// kAXErrorCannotComplete.

// Window attributes: "AXRole" ("AXWindow"), "AXTitle", "AXPosition" and
// "AXSize" (AXValues, global coordinates), "AXMinimized" (settable),
// "AXMain" and "AXFocused" (settable to true: raises and activates the
// window), "AXCloseButton", "AXZoomButton", "AXMinimizeButton" (buttons),
// "AXDocument" (a file URL string; unsupported where the desktop cannot tell).
// Window action: "AXRaise". Button attributes: "AXRole" ("AXButton"),
// "AXSubrole", "AXEnabled"; button action: "AXPress".
// A window that has gone, or an application that has quit, gives
// kAXErrorInvalidUIElement.
AXError AXUIElementCopyAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                      CFTypeRef* value);
AXError AXUIElementSetAttributeValue(AXUIElementRef element, CFStringRef attribute,
                                     CFTypeRef value);
AXError AXUIElementCopyAttributeNames(AXUIElementRef element, CFArrayRef* names);
AXError AXUIElementCopyActionNames(AXUIElementRef element, CFArrayRef* names);
AXError AXUIElementPerformAction(AXUIElementRef element, CFStringRef action);
AXError AXUIElementGetPid(AXUIElementRef element, pid_t* pid);

CFTypeID AXValueGetTypeID();
AXValueRef AXValueCreate(AXValueType type, const void* value);
AXValueType AXValueGetType(AXValueRef value);
Boolean AXValueGetValue(AXValueRef value, AXValueType type, void* valuePtr);

// ---- Observers ----
// An observer tells one callback of changes to one application's elements.
// On the application element: "AXWindowCreated" (the element is the new
// window) and "AXMainWindowChanged" (the window that became active). On a
// window element: "AXUIElementDestroyed", "AXWindowMiniaturized",
// "AXWindowDeminiaturized" and "AXTitleChanged". Other notifications give
// kAXErrorNotificationUnsupported. Callbacks come from the main event loop
// as the window manager reports each change (there is no run-loop source to
// add); an observer may remove registrations, or be released, from inside
// its callback.
typedef const struct __AXObserver* AXObserverRef;
typedef void (*AXObserverCallback)(AXObserverRef observer, AXUIElementRef element,
                                   CFStringRef notification, void* refcon);
CFTypeID AXObserverGetTypeID();
// kAXErrorIllegalArgument for pid <= 0 or a null callback or result;
// kAXErrorAPIDisabled without a display.
AXError AXObserverCreate(pid_t application, AXObserverCallback callback,
                         AXObserverRef* outObserver);
// kAXErrorIllegalArgument when the element is not one of the observer's
// application; kAXErrorInvalidUIElement when its window has gone;
// kAXErrorNotificationAlreadyRegistered for the same pair twice.
AXError AXObserverAddNotification(AXObserverRef observer, AXUIElementRef element,
                                  CFStringRef notification, void* refcon);
// kAXErrorNotificationNotRegistered when the pair was not registered.
AXError AXObserverRemoveNotification(AXObserverRef observer, AXUIElementRef element,
                                     CFStringRef notification);

// ---- For the other layers ----
// The element of one window (its X window ID); null when it is not a window
// the window manager lists.
AXUIElementRef PXAXUIElementCreateForWindow(UInt32 xWindow);
// The X window ID of a window element (0 for other elements).
UInt32 PXAXUIElementGetWindow(AXUIElementRef element);
