// What a dock window tells assistive programs: every filled slot of the
// shown layer is a dock item with a subrole by the kind of its item, every
// layer tab is a button, and a minimised dock is one button. Slots, tabs and
// the minimised dock can be pressed: a slot opens as by a click, a tab makes
// its layer current, the minimised dock is restored.
//
// All of it answers only while the preference "EnableDockAccessibility" is
// on; otherwise the window shows no children at all.
#pragma once

#include "platform/accessibility/HIAccessibility.h"
#include "platform/core/Core.h"
#include "platform/ui/Windows.h"

struct DockRecord;
typedef DockRecord** DockHandle;

// Makes the dock window's answers its window's accessibility handler.
OSStatus InstallDockAccessibilityHandler(WindowRef window);

// The answer to one accessibility event about the dock's window or one of
// its parts: noErr with the answer in the event, the status of a press, or
// eventNotHandledErr (an event without an element, an element of a slot,
// layer or dock that is gone, an attribute without a value).
OSStatus HandleDockAccessibilityEvent(DockHandle dock, ApplicationEventRef event);
