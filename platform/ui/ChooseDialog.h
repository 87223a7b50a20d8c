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
