// The desktop's clipboard (the CLIPBOARD selection): what the copy commands
// put there for other programs, and what is there now.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/dragdrop/DropData.h"

#include <string>
#include <utility>
#include <vector>

// Puts the text on the clipboard as UTF-8 text, owned by this program until
// another program takes the clipboard. unimpErr without a display; -50 for
// null.
OSStatus PXPutClipboardText(CFStringRef text);
// The clipboard's text, whoever holds it (the main loop runs while its owner
// answers); null when it holds no text or there is no display.
CFStringRef PXCopyClipboardText();

// One X11 target and the bytes offered under it.
typedef std::vector<std::pair<std::string, std::string>> PXClipboardOffers;
// Takes the clipboard and offers each target with its bytes (the first of a
// repeated target wins), until another program takes it. unimpErr without a
// display; -50 for no offer.
OSStatus PXPutClipboardOffers(const PXClipboardOffers& offers);
// Reads the clipboard's most wanted target (DropData's order) into data; the
// program's own slots only while this program holds the clipboard. noErr when
// something was read; paramErr with data->refusal when the offer was refused;
// noTypeErr when the clipboard holds nothing readable; unimpErr without a
// display.
OSStatus PXCopyClipboardData(PXDropData* data);
// Whether this program holds the clipboard now.
bool PXOwnsClipboard();
