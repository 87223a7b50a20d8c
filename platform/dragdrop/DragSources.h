// Drags out of the program's windows through XDND: the targets offered, the
// bytes of each given when a target asks for them, the drag image, and a
// promised file through XdndDirectSave (XDS), written where the target
// asks. The drag runs while the mouse button is held; the call returns once
// it is over. Also the private folder where promised files go when no
// folder was named.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Windows.h"

#include <string>
#include <vector>

// The target of a promised file.
#define kPXDirectSaveTarget "XdndDirectSave0"

struct PXDragSource {
    WindowRef window = nullptr; // the window the drag leaves from
    Point start{0, 0};          // global mouse-down point
    std::vector<std::string> targets;
    // The bytes of a target when a drop asks for them; false when they
    // cannot be given (the drop then gets nothing under it).
    bool (*bytesFor)(const std::string& target, std::string* bytes, void* ref) = nullptr;
    // With a name, a file is promised under it (XDS): writePromise writes
    // it into the folder the target names, under the name it asks for (a
    // name already checked to be one path-safe file name), and answers the
    // file it wrote (the name may have been made unique) or an error.
    std::string promisedName;
    OSStatus (*writePromise)(const std::string& folder, const std::string& name,
                             std::string* written, void* ref) = nullptr;
    void* ref = nullptr;
    // The drag image (not retained; may be null) and the mouse's place in it.
    CGImageRef image = nullptr;
    Point hotSpot{0, 0};
};

struct PXDragOutcome {
    bool dropped = false; // a target took the drop
    bool onTrash = false; // the target was the desktop's trash
    UInt16 modifiers = 0; // the keys held when the button was released
    std::string promised; // the promised file written, if any
    std::string refusal;  // why a promise was refused, if one was
};

// Runs the drag until it ends. noErr when it was dropped (outcome->dropped),
// userCanceledErr when it ended nowhere or was cancelled, -50 for a window
// not shown or no target; unimpErr without a display.
OSStatus PXRunDrag(const PXDragSource& source, PXDragOutcome* outcome);
// Whether a drag of this program runs now.
bool PXDragRunning();

// Reads the location an XDS target asked for (a file URI): the folder and
// the file name in it. False, with why set, for anything but a file URI of
// this machine, or a name that is not one path-safe name (empty, ".",
// "..", holding "/" or NUL, longer than 255 bytes, not UTF-8). trash is set
// for the desktop's trash (a trash: URI), which takes no promised file.
bool PXReadPromiseLocation(const std::string& uri, std::string* folder, std::string* name,
                           bool* trash, std::string* why);

// The program's private folder for promised files: made mode 0700 when
// missing; an existing one must be a real folder (no link) owned by this
// user, and is narrowed to 0700. fnfErr when the parent cannot be made;
// permErr for a folder that fails the checks.
OSStatus PXMakePrivateFolder(const std::string& path);
// Deletes the folder and everything in it without following any link: a
// link inside is deleted itself, never what it points to. noErr also when
// there is no folder.
OSStatus PXDeleteFolderTree(const std::string& path);
