// The clipboard pasteboard of the dock windows: the desktop's clipboard, and
// writing flavour lists to it.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/ui/Clipboard.h"

typedef struct PXPasteboard* PasteboardRef;

// The clipboard pasteboard, created once and kept; null while there is no
// display.
PasteboardRef GetClipboardPasteboard();
// Takes the clipboard and offers the flavours of the lists ({"Type", "Data"}
// pairs): text as UTF-8 text, a URL as a URI list, PNG pictures as
// image/png, any other flavour under the program's own target for its type
// (the clipboard holds one item: where two lists hold a type, the first
// wins). Entries without data or type are skipped. -50 for a null pasteboard
// or lists; noTypeErr when no entry could be offered; unimpErr without a
// display.
OSStatus PutFlavorListsOnPasteboard(PasteboardRef pasteboard, CFArrayRef flavorLists);
// The offers of the flavour lists, as above, added to offers.
void AddFlavorListOffers(CFArrayRef flavorLists, PXClipboardOffers* offers);
