// What a drop or the clipboard hands over, read from the X11 targets it is
// offered in: local files, flavour lists of other content (URLs, text,
// pictures), and the program's own slot target, which names dock slots by
// dock serial number and is taken only from this process. Every reader
// bounds what it takes: a refused offer leaves a reason for the user and
// nothing half read.
#pragma once

#include "platform/cf/CF.h"
#include "platform/cf/CFRef.h"
#include "platform/core/Core.h"

#include <string>
#include <vector>

// The program's drop and paste statuses: nothing readable offered, and a
// drop refused.
constexpr OSStatus noTypeErr = -102;
constexpr OSStatus dragNotAcceptedErr = -1857;

// The targets, in the order a drop prefers them.
#define kPXSlotsTarget "application/x-pelorix-slots"
#define kPXLayerTarget "application/x-pelorix-layer"
#define kPXURIListTarget "text/uri-list"
#define kPXMozURLTarget "text/x-moz-url"
#define kPXNetscapeURLTarget "_NETSCAPE_URL"
#define kPXDesktopEntryTarget "application/x-desktop"
#define kPXPNGTarget "image/png"
#define kPXUTF8TextTarget "text/plain;charset=utf-8"
#define kPXUTF8StringTarget "UTF8_STRING"

// The targets a drop or a paste is read from, most wanted first.
const std::vector<const char*>& PXDropTargets();

// Bounds on what one drop or paste may hold.
constexpr size_t kPXMaxDroppedItems = 10000;
constexpr size_t kPXMaxDroppedTextBytes = size_t(4) << 20;
constexpr size_t kPXMaxDroppedImageBytes = size_t(32) << 20;
constexpr size_t kPXMaxDroppedSlots = 32767;

// Slots of one dock layer named by the program's own target: the dock's
// serial number, the layer, the slot under the pointer when the transfer
// began, and the slots (row, column), top row first.
struct PXSlotTransfer {
    UInt32 dockSerial = 0;
    SInt16 layer = 0;
    SInt16 anchorRow = 0;
    SInt16 anchorColumn = 0;
    std::vector<std::pair<SInt16, SInt16>> slots;
};

// A layer of a dock named by the program's own layer target.
struct PXLayerTransfer {
    UInt32 dockSerial = 0;
    SInt16 layer = 0;
};

struct PXDropData {
    std::vector<std::string> files; // absolute local paths, in offer order
    CFRef<CFArrayRef> flavorLists;  // other content; null when none
    bool hasSlots = false;          // the program's own slots (below)
    PXSlotTransfer slots;
    bool hasLayer = false; // a dragged layer tab of the program's own
    PXLayerTransfer layer;
    // A file promised by the drag's source (XdndDirectSave): while the drag
    // passes, the name it is offered under; at the drop, files holds the
    // file the source wrote where the drop asked.
    bool promised = false;
    std::string promisedName;
    std::string refusal; // why the offer was refused; empty when it was not
};

// The browsers' own targets, which carry a link's title beside its address,
// most wanted first. The URI list comes before them (it names every file of
// a drag whole), so a drop whose URI list names one address asks for the
// first of these the drag also offers, and takes its title.
const std::vector<const char*>& PXTitleTargets();
// The single address a read holds, when it holds nothing else; false
// otherwise.
bool PXDroppedAddress(const PXDropData& data, std::string* address);

// Reads the bytes offered in one target into data. fromOwnProcess says
// whether this process made the offer; the slot target is refused otherwise.
// noErr when something was read; paramErr with data->refusal set when the
// offer is refused (too many items, another host's file, text that is not
// UTF-8, a picture over the bounds, foreign slots, damaged bytes);
// nothing of a refused offer is kept.
OSStatus PXReadDropTarget(const std::string& target, const UInt8* bytes, size_t length,
                          bool fromOwnProcess, PXDropData* data);

// Whether a name from outside is one file name that cannot leave the folder
// it is used in: not empty, ".", or "..", without "/" or NUL, at most 255
// bytes of UTF-8. False with why set otherwise.
bool PXIsOneFileName(const std::string& name, std::string* why);

// The bytes of the slot target for a transfer; PXReadDropTarget reads them
// back.
std::string PXEncodeSlotTransfer(const PXSlotTransfer& transfer);
// The bytes of the layer target; PXReadDropTarget reads them back, from
// this process only.
std::string PXEncodeLayerTransfer(const PXLayerTransfer& transfer);
// A text/uri-list of local paths (file URIs, lines ended by CR LF).
std::string PXEncodeURIList(const std::vector<std::string>& paths);
// The X11 target of a flavour type and the bytes under it, for putting
// flavour lists on the clipboard: 'utxt' and 'TEXT' as UTF-8 text, 'url ' as
// a URI list, 'PNGf' as image/png, any other type under
// "application/x-pelorix-flavor-XXXX" with its bytes unchanged. False when the
// flavour cannot be offered (text that does not convert).
bool PXFlavorToTarget(OSType type, CFDataRef data, std::string* target, std::string* bytes);
// The flavour type of a target of that last form; 0 for any other target.
OSType PXFlavorTypeOfTarget(const std::string& target);
