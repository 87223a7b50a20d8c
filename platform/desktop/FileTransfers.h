// One copy or move that runs on a worker thread after its request returned,
// and the window that shows the long ones with their progress and a way to
// stop them. Inside the layer only.
#pragma once

#include "platform/desktop/Desktop.h"

#include <gio/gio.h>

#include <atomic>

struct PXFileTransfer {
    GFile* source = nullptr;
    GFile* target = nullptr;
    bool copy = false;
    PXFileWorkDone done = nullptr;
    void* context = nullptr;
    // Stops the work between two reads or writes; what was made of the
    // target by then goes again, and the source stays whole.
    GCancellable* cancel = nullptr;
    // Written by the worker, read by the window.
    std::atomic<guint64> totalBytes{0}, doneBytes{0};
    std::atomic<bool> counted{false};
    // Worker only: bytes of the files already through, and of the one going.
    guint64 finishedBytes = 0, currentBytes = 0;
    // Main thread only.
    guint showTimer = 0;
    void* row = nullptr;
};

// A transfer still running this long after it started is shown in the
// window.
constexpr guint kPXTransferShownAfterMillis = 1000;

// Adds the transfer's row to the window, showing the window.
void PXShowFileTransfer(PXFileTransfer* transfer);
// Takes the transfer's row away, when it has one; the window goes with its
// last row.
void PXForgetFileTransfer(PXFileTransfer* transfer);
