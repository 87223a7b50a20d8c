// The About window: the program's name, its version, its authors and its
// copyright, read from the bundle's information and its texts.
#pragma once

#include "platform/cf/CF.h"
#include "platform/core/Core.h"
#include "platform/ui/ControlWidgets.h"
#include "platform/ui/Dialogs.h"

// Opens the window, or brings it forward when it is open; it stays beside
// the docks until the user closes it. memFullErr when it cannot be made (its
// layout is missing from the bundle).
OSStatus ShowAboutWindow();
// Whether the dialog is the About window's.
Boolean IsAboutWindow(DialogRef dialog);
// The open About window's link of the pane ID ('Emai' the mail link,
// 'WebS' the web site's); null when the window is closed or has no window
// of its own (a test responder answers it).
TURLControl* FindAboutWindowLink(PaneIDT pane);
// The version line the window shows ("Version 1.2 for x86-64"); the caller
// releases it.
CFStringRef CopyAboutVersionText();
