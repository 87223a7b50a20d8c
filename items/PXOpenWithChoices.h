// The applications a person may choose to open an item with: those the
// desktop lists for the item's file or address, the default one first and
// the others by name, and the item's own choice among them even when it does
// not claim the item.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <vector>

struct PXOpenWithChoice {
    CFRef<CFStringRef> name; // shown to the person
    FSRef application;
    Boolean isDefault = false;
};

// The choices for url (a file or any address); chosen, when not null, is the
// item's own open-with application. Empty for a null url or when nothing
// opens it and nothing is chosen.
std::vector<PXOpenWithChoice> OpenWithChoicesForURL(CFURLRef url, const FSRef* chosen);
