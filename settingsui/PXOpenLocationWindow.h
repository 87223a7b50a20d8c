// Open Location: a window that asks for an address and opens it with the
// desktop's handler for it. A short form ("www.", "ftp.", "news.",
// "gopher.") gets its scheme; an empty text or one that is no address is
// told and the window stays with the text to correct.
#pragma once

#include "platform/core/Core.h"
#include "platform/ui/Dialogs.h"

// Whether the dialog is the Open Location window's.
Boolean IsOpenLocationWindow(DialogRef dialog);

// Opens the window, or brings it forward with its text when it is open. It
// stays beside the docks until an address was opened or the user closed it.
// memFullErr when it cannot be made.
OSStatus ShowOpenLocationWindow();
