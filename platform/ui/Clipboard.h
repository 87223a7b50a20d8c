// The desktop's clipboard (the CLIPBOARD selection) as text: what the copy
// commands put there for other programs, and what is there now.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"

// Puts the text on the clipboard as UTF-8 text, owned by this program until
// another program takes the clipboard. unimpErr without a display; -50 for
// null.
OSStatus PXPutClipboardText(CFStringRef text);
// The clipboard's text, whoever holds it (the main loop runs while its owner
// answers); null when it holds no text or there is no display.
CFStringRef PXCopyClipboardText();
