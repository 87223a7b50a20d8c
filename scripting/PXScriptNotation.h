// The readable notation of the program's events, the one users type into
// pxevent and the one recording prints:
//
//   get name of item 3 of layer 1 of dock "Work"
//   set Hidden of dock id 12 to true
//   make new dock with properties {name: "Work", HorizontalSlots: 4}
//   make new layer at dock "Work" with properties {name: "Tools"}
//   count items of layer 1 of dock "Work"
//   move layer 3 of dock "Work" to layer 1 of dock "Work"
//   delete item 2 of layer 1 of dock 1
//   save dock "Work" in file "/home/me/Work.px5d" as xml
//   get every dock whose name begins with "W"
//   count items of layer 1 of dock "Work" whose IsEmpty is false
//   get name of items of layer 1 of dock "Work" whose IsEmpty is false
//
// Objects are written from the inside out: a property or an element, "of"
// its container, up to the application (which is never written). Elements
// go by index (dock 2, last layer, every item), name (dock "Work"), ID
// (dock id 12) or a test (docks whose HorizontalSlots > 3); a test filters
// the first elements named, whatever property is read from them and whatever
// holds them. Properties are
// the keys of the program's settings (Hidden, HorizontalSlots, SlotLocation
// ... matched without regard to case), plus name, id, index, class, and any
// four-character code in single quotes ('pnam'). Values are numbers, "text",
// true and false, [lists], {records keyed by property}, file "/path",
// enumerator names (AlwaysFloat, Bottom ...), objects, and any descriptor of
// the raw notation written as CODE(...) or CODE{...}.
#pragma once

#include "platform/appleevents/AppleEvents.h"

#include <string>

// Reads one command into its event class and ID and a record of its
// parameters; errAEBuildSyntaxError (-1740) with a message on failure.
OSErr PXParseScriptCommand(const std::string& text, AEEventClass* eventClass, AEEventID* eventID,
                           AERecord* parameters, std::string* error);
// The event as a command of the notation (the raw notation for events it has
// no words for).
std::string PXPrintScriptCommand(const AppleEvent* event);
// A value as the notation writes it (replies, recorded values).
std::string PXPrintScriptValue(const AEDesc* value);
