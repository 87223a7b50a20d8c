// The dialog in which the user chooses one item (a file, or a folder when
// asked for one): the desktop's file chooser, application-modal.
//
// While a test responder is set it answers instead: nothing is shown.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"

// prompt is UTF-8; shown, when given, is the item the dialog opens at (its
// folder, with it selected). noErr with chosen set; userCanceledErr when the
// user cancelled; unimpErr when there is neither a display nor a responder.
OSStatus PXRunChooseObjectDialog(const char* prompt, const FSRef* shown, Boolean folder,
                                 FSRef* chosen);

// A test's stand-in for the user: sees the prompt and the item shown (null
// when none) and chooses an item (true) or cancels (false).
typedef bool (*PXChooseObjectResponder)(const char* prompt, const FSRef* shown, Boolean folder,
                                        FSRef* chosen, void* context);
void PXSetChooseObjectResponder(PXChooseObjectResponder responder, void* context);

// The program's open dialogs: a message, the folder to open at, and a test
// of which files are listed (folders are always listed, to move through).
typedef bool (*PXChooseFilter)(const FSRef* item);
struct PXChooseRequest {
    const char* message = "";
    const FSRef* startFolder = nullptr; // null: the toolkit's choice
    PXChooseFilter filter = nullptr;    // null: every file
    bool orFolder = false;              // a folder may be chosen as well
};
// noErr with chosen set, userCanceledErr, or unimpErr as above. A test
// responder (PXSetChooseObjectResponder) answers instead, given the message
// and the start folder.
OSStatus PXRunChooseFileDialog(const PXChooseRequest& request, FSRef* chosen);
