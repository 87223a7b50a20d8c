// Accessibility of the program's own windows: elements that stand for parts
// a window draws itself (a window and a 64-bit identifier the program
// chooses), the accessibility events through which the window's handler
// answers for them, and the notifications the program posts when they change.
//
// Assistive programs (screen readers, the desktop's accessibility bus) see
// these through ATK: each window's accessible object lists the elements its
// handler gives as "AXChildren", each with the name ("AXTitle"), role
// ("AXRole", "AXSubrole"), description ("AXRoleDescription"), place
// ("AXPosition", "AXSize"), selection ("AXSelected") and actions the handler
// answers. The element list is read again after each redraw of the window,
// and assistive programs are told of the children that came and went.
//
// The same elements answer AXUIElementCopyAttributeValue,
// AXUIElementCopyAttributeNames, AXUIElementCopyActionNames and
// AXUIElementPerformAction (Accessibility.h) by sending the events below to
// their window's handler. They are a CF type of their own (CFEqual: same
// window and identifier).
#pragma once

#include "platform/accessibility/Accessibility.h"
#include "platform/events/Events.h"
#include "platform/ui/HIObject.h"
#include "platform/ui/Windows.h"

// The object an element belongs to is its window.
// A new element (the caller releases it); null for a window that is not live.
AXUIElementRef AXUIElementCreateWithHIObjectAndIdentifier(WindowRef object, UInt64 identifier);
// The element's window and identifier; null and 0 for an element of another
// program.
WindowRef AXUIElementGetHIObject(AXUIElementRef element);
void AXUIElementGetIdentifier(AXUIElementRef element, UInt64* identifier);
// True for an element made by AXUIElementCreateWithHIObjectAndIdentifier.
Boolean PXAXUIElementIsOwn(AXUIElementRef element);

// The notifications the program posts about its elements.
#define kAXUIElementDestroyedNotification CFSTR("AXUIElementDestroyed")
#define kAXFocusedUIElementChangedNotification CFSTR("AXFocusedUIElementChanged")
// Tells assistive programs about the element (identifier 0: the window
// itself): destroyed makes it go from its window's children; focus changed
// moves the focus to the window's focused child. Other notifications are not
// passed on.
void AXNotificationHIObjectNotify(CFStringRef notification, WindowRef object, UInt64 identifier);

// The desktop's own description of a role ("push button" for "AXButton"),
// new; null for a role it has no description for.
CFStringRef HICopyAccessibilityRoleDescription(CFStringRef role, CFStringRef subrole);

// ---- The accessibility events a window's handler answers ---------------------

enum : UInt32 {
    kEventClassAccessibility = FourCC("acce"),
    kEventAccessibleGetChildAtPoint = 1,
    kEventAccessibleGetFocusedChild = 2,
    kEventAccessibleGetAllAttributeNames = 21,
    kEventAccessibleGetNamedAttribute = 22,
    kEventAccessibleSetNamedAttribute = 23,
    kEventAccessibleIsNamedAttributeSettable = 24,
    kEventAccessibleGetAllActionNames = 41,
    kEventAccessiblePerformNamedAction = 42,
};
enum : EventParamName {
    kEventParamAccessibleObject = FourCC("aobj"),            // typeCFTypeRef: the element
    kEventParamAccessibleChild = FourCC("achl"),             // typeCFTypeRef: answer of 1, 2
    kEventParamAccessibleAttributeName = FourCC("atnm"),     // typeCFStringRef
    kEventParamAccessibleAttributeNames = FourCC("atns"),    // typeCFMutableArrayRef to fill
    kEventParamAccessibleAttributeValue = FourCC("atvl"),    // typeCFTypeRef: answer of 22
    kEventParamAccessibleAttributeSettable = FourCC("atst"), // typeBoolean: answer of 24
    kEventParamAccessibleActionName = FourCC("acnm"),        // typeCFStringRef
    kEventParamAccessibleActionNames = FourCC("acns"),       // typeCFMutableArrayRef to fill
    // kEventParamMouseLocation (typeHIPoint, global) for kind 1.
};

// A window's accessibility handler: answers an event of kEventClassAccessibility
// (noErr, or eventNotHandledErr for no answer: then the window has no
// children, and toolkits show only its title). One per window; a new one
// replaces the old, null removes it. The handler goes with the window.
typedef OSStatus (*PXAccessibilityHandlerProcPtr)(ApplicationEventRef event, void* userData);
OSStatus PXInstallAccessibilityHandler(WindowRef window, PXAccessibilityHandlerProcPtr handler,
                                       void* userData);

// The element the window's handler names as the child at the global point
// (kind 1) and as the focused child (kind 2), retained; null when it names
// none.
AXUIElementRef PXCopyAccessibleChildAtPoint(WindowRef window, CGPoint global);
AXUIElementRef PXCopyAccessibleFocusedChild(WindowRef window);
