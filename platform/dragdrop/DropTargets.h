// Windows that take drops from any program through XDND: the pointer's
// motion over the window while something is dragged, its leaving, and the
// drop itself with what it holds (read and bounded by DropData).
#pragma once

#include "platform/core/Core.h"
#include "platform/dragdrop/DropData.h"
#include "platform/ui/Windows.h"

#include <string>

// The action a drop would take, as the window answers the drag's source:
// the source's own suggestion, or a copy, a move or a link made by the
// target.
enum PXDropAction { kPXDropSuggested = 0, kPXDropCopy, kPXDropMove, kPXDropLink };

struct PXDropHandlers {
    // The pointer moves over the window during a drag (global point, the
    // modifier keys in event-record bits); answers whether a drop there
    // would be taken.
    Boolean (*track)(WindowRef window, Point global, UInt16 modifiers, void* ref);
    // The drag left the window or ended.
    void (*leave)(WindowRef window, void* ref);
    // The drop: 0 when taken, anything else refuses it (the source then
    // keeps its items).
    OSStatus (*receive)(WindowRef window, const PXDropData& data, Point global, UInt16 modifiers,
                        void* ref);
    void* ref;
    // With this set, what the drag holds is read as soon as it comes over
    // the window (PXDragPreview), and track is called again once it is
    // there.
    bool wantsPreview = false;
    // When set, asked after track has taken the drag for the action the
    // drop would take there; without it the source's suggestion is answered.
    PXDropAction (*action)(WindowRef window, void* ref) = nullptr;
    // Asked at the drop of a drag that offers nothing but a promised file
    // (XdndDirectSave), with the name it is offered under, already checked
    // to be one file name: the folder it is to be written into and the free
    // name there. Anything but 0 refuses the drop; without it such drags
    // are refused. The source then writes the file, and receive is called
    // with it (PXDropData::promised) once it is there.
    OSStatus (*promiseTarget)(WindowRef window, Point global, UInt16 modifiers,
                              const std::string& offered, std::string* folder, std::string* name,
                              void* ref) = nullptr;
};

// The window takes drops from now on, through the handlers (copied). -50 for
// a window that is not live or null handlers; unimpErr without a display.
OSStatus PXInstallDropTarget(WindowRef window, const PXDropHandlers* handlers);
// The window takes no more drops; -50 when it took none.
OSStatus PXRemoveDropTarget(WindowRef window);
// What the drag over the window holds, read while it passes; null before
// it has arrived, when the window asked for no preview, or when the offer
// was refused. Valid until the drag ends or another drag comes over.
const PXDropData* PXDragPreview(WindowRef window);
// The reason of the last refused offer (a bound passed, a foreign source),
// for the user; empty when the last drop was read whole.
const std::string& PXLastDropRefusal();
