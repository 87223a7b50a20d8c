// Documents handed to the program to open (the open-documents event, a file
// opened with the program): kept in a list until the idle task opens them,
// outside the event's handler.
#pragma once

#include "platform/appleevents/AppleEvents.h"
#include "platform/core/Core.h"

// The documents waiting to be opened as file references, or the null
// descriptor when none waits.
extern AEDescList gPendingDocumentList;

// Appends every item of documents that can be had as a file reference to the
// pending list (creating it) and wakes the event loop; items that cannot be
// are skipped. -50 for a missing list.
OSStatus AddPendingDocuments(const AEDescList* documents);

// Opens the pending documents in order, each as its kind asks: a folder as a
// new dock (a theme bundle folder is installed as a theme), a dock file as a
// dock (its open dock brought forward; a stationery pad imported as a new
// unbound copy), an XML dock description imported. A document in the trash is
// refused with an alert; any other kind sounds the alert and is never run.
// The list is the null descriptor afterwards. The first failure is reported
// and returned: the documents after it stay in the list for the next pass,
// and those handled (the failed one among them) leave it, so that none is
// opened twice and the failure is not repeated on every pass.
OSStatus OpenPendingDocuments();
