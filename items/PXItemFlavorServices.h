// What the file-reference and flavour-list helpers ask of the item code: the
// clipboard's contents as flavour lists and the title of a URL clipping.
#pragma once

#include "model/PXSlots.h"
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
