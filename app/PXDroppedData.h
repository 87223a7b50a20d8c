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

// Hands dropped content to the application: the first flavour of each list
// whose content type the application's desktop entry names (its MimeType
// list stands for the types it takes) is written to a new file of the
// program's private temporary folder and opened with the application, which
// is started when it is not running. dragNotAcceptedErr, with nothing sent,
// when no list has such a flavour; otherwise the status of the write or the
// open.
OSStatus OpenContentsWithApplication(const FSRef* application, CFArrayRef flavorLists);
// Whether some list has a flavour the application takes, as above.
Boolean ApplicationTakesContents(const FSRef* application, CFArrayRef flavorLists);

// How dropped content that is no file goes to an application: as the
// address it holds, as the flavours it takes (above), or not at all.
enum class PXApplicationDrop { kNone, kAddress, kContents };
// The address when the application's desktop entry names its scheme's
// handler type (x-scheme-handler/<scheme>); else the contents when some
// list has a flavour the application takes; else the address anyway
// while file types are not checked ("CheckFileTypes" off) or with force.
PXApplicationDrop ApplicationDropKind(const FSRef* application, CFArrayRef flavorLists,
                                      Boolean force);
// Opens the address the flavours hold with the application, which is
// started when it is not running. dragNotAcceptedErr when they hold none;
// otherwise the status of the open.
OSStatus OpenURLWithApplication(const FSRef* application, CFArrayRef flavorLists);
