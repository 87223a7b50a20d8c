// Watching folders for changes of the items in them (GIO file monitors, fed
// by the kernel's notifications: nothing is polled). Each watch covers one
// folder; changes seen while the loop dispatches one batch of events are
// handed over together, once per folder, on the next pass of the event loop.
#pragma once

#include "platform/core/Core.h"

typedef struct OpaquePXFolderWatch* PXFolderWatchRef;

// Called on the main loop with the watched folder's path (UTF-8, as given).
typedef void (*PXFolderWatchCallback)(const char* folderPath, void* context);

// A watch of the folder at path; null when it cannot be watched, with why
// in *error when given (paramErr, unimpErr where the folder's file system
// cannot be watched, ioErr for any other refusal). Passes the fault hook
// (kPXFaultWatch), whose errno is mapped as the file layer maps it.
PXFolderWatchRef PXFolderWatchCreate(const char* folderPath, PXFolderWatchCallback callback,
                                     void* context, OSStatus* error = nullptr);
// Ends the watch; a change already waiting for its callback is dropped.
void PXFolderWatchDispose(PXFolderWatchRef watch);
// The number of watches that exist now.
int PXFolderWatchCount();
