// Data dropped onto a folder item, saved into that folder as a file: a
// clipping file of the flavours, or an Internet-location file when their text
// is a URL.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/files/Files.h"

// Writes the flavour lists into the folder under a free name (the name, then
// "name 2", "name 3" ... with the extension of the file's kind), so that no
// existing file is ever replaced; the name is made one safe file name first.
// A clipping is named after its contents; a location after the title, else
// the URL's title flavour, else its host, else a general name. 0 and nothing
// written when folder is not a folder; -50 for missing flavours. The status
// of the name search or the write is reported and returned.
OSStatus SaveFlavorsIntoFolder(const FSRef* folder, CFArrayRef flavorLists, CFStringRef title);
