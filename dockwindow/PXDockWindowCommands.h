// Requests that the foundation's alerts make of the dock windows: the file
// manager's information window for an item, and a command sent to a dock's
// window.
#pragma once

#include "platform/core/Core.h"

struct FSRef;
struct DockRecord;
typedef DockRecord** DockHandle;

// The dock window's "save as" command.
constexpr UInt32 kDockWindowSaveAsCommand = 6;

// Asks the file manager to open its information window for the item; where
// no file manager takes the request, the item's folder opens instead. The
// failure of both is returned for the caller to report.
// Least form until the full dock windows are built: the floating docks and
// the dock's after-open action are not touched, since the least dock windows
// neither float nor act after opening.
OSStatus ShowFileInfoInFileManager(DockHandle dock, const FSRef* item);
// Sends a command through the dock window's command chain.
// Least form until the full dock windows are built: the least dock window
// has no command chain, so the command cannot be delivered: unimpErr, which
// callers report.
OSStatus ProcessDockWindowCommand(DockHandle dock, UInt32 command);
