// The save dialog in place of the Navigation Services put-file dialog: the
// user picks a folder and types the name of a new item to be made there. The
// dialog asks itself before the name of an existing item is taken; the reply
// says so, and the caller replaces that item.
#pragma once

#include "platform/core/Core.h"
#include "platform/files/Files.h"

#include <string>

struct PXSaveRequest {
    std::string message;       // UTF-8, shown as the dialog's title
    std::string suggestedName; // UTF-8
    FSRef startFolder{};       // where the dialog opens, when hasStartFolder
    bool hasStartFolder = false;
};
struct PXSaveReply {
    FSRef folder;
    std::string name; // UTF-8, one name (no "/")
    bool replacing;   // an item of that name exists and the user agreed to replace it
};

// Runs the dialog modally: 0 with the reply, userCanceledErr when the user
// cancelled, or an error when there is neither a display nor a responder.
OSStatus PXRunSaveDialog(const PXSaveRequest& request, PXSaveReply* reply);

// A test responder answers in place of the dialog: true with the reply
// filled, false for a cancel. Null removes it.
typedef bool (*PXSaveResponder)(const PXSaveRequest& request, PXSaveReply* reply, void* context);
void PXSetSaveResponder(PXSaveResponder responder, void* context);
