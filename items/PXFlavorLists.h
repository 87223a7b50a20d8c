// Flavour lists read from the clipboard, and the title a URL clipping's
// flavour lists carry.
#pragma once

#include "platform/cf/CF.h"

// The clipboard's contents as flavour lists: one list per file (its 'furl'),
// then the lists of other content; null when there is nothing readable (or
// the clipboard's offer was refused). File-reference flavours never come
// from the clipboard.
CFArrayRef CopyClipboardFlavorLists(Boolean includeFileReferences);
// The title of a URL clipping: the first list's 'urln' flavour as UTF-8, else
// the text after the carriage return of its 'URLD' flavour (at most 255
// bytes, application text encoding); null when neither gives text.
CFStringRef CopyURLTitleFromFlavors(CFArrayRef flavorLists);
