/*
 * Turns a folder's items into a new dock, and writes a dock or a single layer back out as a
 * folder. Coming in, the items are filtered first, the grid is computed from their number and the
 * screen height, and the slots are then filled in order. Going out, calls nest from dock to layer
 * to slot, and each slot's file gets its name from CopySlotFileName. The Save as Folder commands
 * add a dialog in front of the same writers. Those writers refuse a name already in use, so
 * whatever the user agreed to replace has to be gone before they run.
 */
#include "model/PXDockFolders.h"

#include "app/DockApp.h"
#include "foundation/PXCursors.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXFileQueries.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotFiles.h"
#include "items/PXSlotGeometry.h"
#include "model/PXDockFiles.h"
#include "model/PXLayers.h"
#include "model/PXSlotGrid.h"
#include "model/PXSlots.h"
#include "platform/cf/CFRef.h"
#include "platform/screens/Screens.h"
#include "platform/ui/SaveDialogs.h"
#include "scripting/PXPropertyRecording.h"

#include <algorithm>
#include <vector>

// Used as a condition as well as a statement: the result of ReportError is true for an error, so a
// call site can report and leave in one step.
#define REPORT(err) ReportError((err), "PXDocks", __LINE__)

namespace {

// String list 128: the alert when a folder holds nothing for a dock.
constexpr SInt16 kStrEmptyFolderForDock = 294;
// Room kept free above and below a dock made from a folder.
constexpr SInt16 kFolderDockMargin = 30;

// Rows of this dock's cells that fit between the menu bar and the margin. With a screen 1080 high,
// a menu bar of 22 and cells 64 high, room is 1028 and 16 rows fit. Both clamps matter: the inner
// one prevents a division by zero, the outer one gives one row even when a cell is taller than the
// room.
SInt16 RowsThatFit(DockHandle dock) {
    Rect screen{};
    GetQDGlobalsScreenBitsBounds(&screen);
    const int room = screen.bottom - screen.top - GetMBarHeight() - kFolderDockMargin;
    SInt16 width = 1, height = 1;
    GetSlotCellSize(dock, &width, &height);
    return SInt16(std::max(1, room / std::max<SInt16>(height, 1)));
}

// Items of the alert string list (131): an item whose original is missing.
constexpr SInt16 kStrItemNotFound = 15, kStrOKButton = 16;

void TellItemNotFound(const FSRef* item) {
    CFStringRef name = nullptr;
    LSCopyDisplayNameForRef(item, &name);
    CFRef<CFStringRef> held(name);
    ShowStandardAlert(kAlertStopAlert, kStrItemNotFound, 0, kStrOKButton, 0, 0, false, name, false);
}

} // namespace

// A file needs both a type and a creator different from kEmptySlotCode. A folder is accepted
// before that test, so its type fields play no part.
Boolean FolderItemCountsForDock(const FSRef* item) {
    if (!item || FSNameStartsWithPeriod(item))
        return false;
    // Zeroed because a failed lookup does not reject the item: the invisibility test is then
    // skipped, and a folder still counts.
    FileInfo info{};
    if (FSGetCatFInfo(item, &info) == noErr && (info.finderFlags & kIsInvisible))
        return false;
    Boolean isFolder = false;
    if (FSIsDirectory(item, &isFolder) == noErr && isFolder)
        return true;
    return info.fileType != kEmptySlotCode && info.fileCreator != kEmptySlotCode;
}

// Ceiling divisions, so the grid has room for count items and never more rows than fit. For 10
// items and 4 rows: columns = 13 / 4 = 3, then rows = 12 / 3 = 4. The second division evens out
// the columns: 5 items with 4 rows give 2 columns of 3, not of 4.
void FolderDockGrid(SInt16 count, SInt16 rowsThatFit, SInt16* columns, SInt16* rows) {
    // Both inputs are raised to at least 1, which keeps the divisors above zero and turns an empty
    // count into a 1 by 1 grid.
    rowsThatFit = std::max<SInt16>(rowsThatFit, 1);
    count = std::max<SInt16>(count, 1);
    *columns = SInt16((count + rowsThatFit - 1) / rowsThatFit);
    *rows = SInt16((count + *columns - 1) / *columns);
}

OSStatus NewDockFromFolder(DockHandle* dock, const FSRef* folder) {
    if (!dock || !folder)
        return paramErr;
    *dock = nullptr;
    Boolean isFolder = false;
    if (FSIsDirectory(folder, &isFolder) != noErr || !isFolder)
        return noErr;
    UInt16 total = 0;
    OSStatus err = FSGetNumFiles(folder, &total);
    if (REPORT(err))
        return err;
    // The items are collected before any dock exists, so a folder with nothing to show needs no
    // cleanup and the grid can be sized in one go.
    std::vector<FSRef> items;
    for (UInt16 n = 1; n <= total; n++) {
        FSRef item{};
        if (FSGetIndFile(folder, n, &item) == noErr && FolderItemCountsForDock(&item))
            items.push_back(item);
    }
    if (items.empty()) {
        ShowStopAlert(kStrEmptyFolderForDock);
        return userCanceledErr;
    }
    CFStringRef displayName = nullptr;
    LSCopyDisplayNameForRef(folder, &displayName);
    CFRef<CFStringRef> name(displayName);
    DockHandle made = nullptr;
    // Starts as a single cell because RowsThatFit needs an existing dock to ask for its cell size;
    // the real grid is set right after.
    err = NewEmptyDock(&made, name.get(), 1, 1, 1);
    if (REPORT(err))
        return err;
    SInt16 columns = 1, rows = 1;
    // The count is capped before it is narrowed to SInt16; a larger one would wrap to a negative
    // number.
    FolderDockGrid(SInt16(std::min<size_t>(items.size(), 32767)), RowsThatFit(made), &columns,
                   &rows);
    err = SetDockGridSize(made, columns, rows, 1, false, false, false, false, false);
    if (!err && name)
        err = SetLayerName(made, 1, name.get(), false);
    // From here until the end the dock belongs to this function, so a way out with an error has to
    // dispose of it. The caller's pointer stays null until the dock is complete.
    if (REPORT(err)) {
        DisposeDock(made);
        return err;
    }
    SInt16 index = 0;
    for (FSRef& item : items) {
        Boolean targetIsFolder = false, wasAliased = false;
        // Resolves in place: item now refers to the original, and that is what goes into the slot.
        // Cancelling here gives up the whole dock, while other failures cost just this item.
        OSStatus resolved = FSResolveAliasFile(&item, true, &targetIsFolder, &wasAliased);
        if (resolved == userCanceledErr) {
            DisposeDock(made);
            return userCanceledErr;
        }
        // Skipped before index moves on, so a missing original leaves no gap in the grid.
        if (resolved != noErr) {
            TellItemNotFound(&item);
            continue;
        }
        SlotPosition position = 0;
        SInt16 layer = 0;
        // Stops when the grid has no further position, which also covers items beyond the capped
        // count.
        if (!GetSlotPosition(made, index++, &position, &layer))
            break;
        // Here index has already advanced, so an item that cannot be placed leaves its cell empty
        // and the next one goes to the following cell.
        if (ReplaceSlotWithDescription(made, position, 1, &item, true) != noErr)
            RemoveSlot(made, position, 1, true, false);
    }
    *dock = made;
    return noErr;
}

// ---- Docks and layers to folders ----

namespace {

// Extensions of item files (string list 129).
// The alias suffix (string list 128).
constexpr SInt16 kStrAliasSuffix = 31;

} // namespace

// The caller owns the returned name and must release it. A clipping takes precedence over a URL,
// and an item that is neither gets the alias suffix.
OSStatus CopySlotFileName(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* folder,
                          CFStringRef* fileName) {
    if (!GetSlotRecord(dock, position, layer) || !fileName)
        return paramErr;
    CFRef<CFStringRef> shown;
    OSStatus err = CopySlotDisplayName(dock, position, layer, true, false, shown.adopt());
    if (err)
        return err;
    if (!shown)
        return paramErr; // an unnamed item has no file name to take
    CFRef<CFStringRef> name(CopyPathSafeFileName(shown));
    if (!name)
        return memFullErr;
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    const bool clipping = slot->clippingItem && slot->clipping;
    CFRef<CFMutableStringRef> plain(CFStringCreateMutableCopy(nullptr, 0, name.get()));
    if (clipping || (slot->urlItem && slot->url)) {
        CFRef<CFStringRef> text(clipping ? CopyClippingFileExtension(slot->clipping)
                                         : CopyLocationFileExtension(slot->url));
        // The extension is passed separately from the name here. Without a folder it is joined by
        // hand below, and a missing extension leaves the plain name.
        if (folder)
            return CopyUniqueFileNameWithExtension(folder, name.get(), text.get(), fileName);
        if (text) {
            CFStringAppend(plain.get(), CFSTR("."));
            CFStringAppend(plain.get(), text.get());
        }
        *fileName = plain.release();
        return noErr;
    }
    CFRef<CFStringRef> suffix(CopyIndStringAsCFString(kPXMainStringList, kStrAliasSuffix));
    if (suffix)
        CFStringAppend(plain.get(), suffix.get());
    if (folder)
        return CopyUniqueFileName(false, folder, plain.get(), fileName);
    *fileName = plain.release();
    return noErr;
}

namespace {

// A new folder of that name; an existing item is never replaced.
OSStatus CreateNewFolder(const FSRef* parent, CFStringRef name, FSRef* folder) {
    // A successful lookup means that the name is taken. A failed one is the normal case, and the
    // create call then reports any real problem with the parent.
    FSRef existing;
    if (FSMakeFSRefFromCFString(name, parent, &existing) == noErr)
        return dupFNErr;
    return FSCreateDirectoryFromCFString(parent, name, kFSCatInfoNone, nullptr, folder, nullptr,
                                         nullptr);
}

// Every item of the layer, row by row, into the folder.
OSStatus SaveLayerItems(DockHandle dock, SInt16 layer, const FSRef* folder) {
    for (SInt16 row = 0; row < (*dock)->rows; row++) {
        for (SInt16 column = 0; column < (*dock)->columns; column++) {
            CheckForUserCancel();
            const SlotPosition position = MakeSlotPosition(row, column);
            if (IsSlotEmpty(dock, position, layer))
                continue;
            FSRef file;
            OSStatus err = SaveSlotToFolder(dock, position, layer, folder, &file);
            // The first failure ends the layer; files written before it stay in the folder.
            if (REPORT(err))
                return err;
        }
    }
    return noErr;
}

// False for a null dock, so callers have to check for null themselves.
bool IsWindowDock(DockHandle dock) {
    return dock && *dock && (*dock)->kind == kWindowDockType;
}

} // namespace

OSStatus SaveSlotToFolder(DockHandle dock, SlotPosition position, SInt16 layer, const FSRef* folder,
                          FSRef* file) {
    if (!GetSlotRecord(dock, position, layer) || !folder || !file)
        return paramErr;
    // Success without touching file: after 0 for an empty slot, the caller's reference has not
    // been set.
    if (IsSlotEmpty(dock, position, layer))
        return noErr;
    CFStringRef fileName = nullptr;
    OSStatus err = CopySlotFileName(dock, position, layer, folder, &fileName);
    if (REPORT(err))
        return err;
    CFRef<CFStringRef> name(fileName);
    err = SetSlotFromFile(dock, position, layer, folder, name.get());
    // The reference can be made only once the file exists under this name, so this has to follow a
    // successful write.
    if (!err)
        err = FSMakeFSRefFromCFString(name.get(), folder, file);
    REPORT(err);
    return err;
}

OSStatus SaveLayerToFolder(DockHandle dock, SInt16 layer, const FSRef* parent, CFStringRef name) {
    if (!GetLayerRecord(dock, layer) || !parent || !name || IsWindowDock(dock))
        return paramErr;
    DelayBusyCursor();
    FSRef folder;
    OSStatus err = CreateNewFolder(parent, name, &folder);
    // Errors of SaveLayerItems are already reported there, so just the folder creation is reported
    // here.
    if (!REPORT(err))
        err = SaveLayerItems(dock, layer, &folder);
    AdjustCursorNow();
    return err;
}

OSStatus SaveLayerIntoFolder(DockHandle dock, SInt16 layer, const FSRef* parent, FSRef* folder) {
    Boolean isFolder = false;
    if (!parent || !folder || FSIsDirectory(parent, &isFolder) != noErr || !isFolder)
        return paramErr;
    CFRef<CFStringRef> layerName;
    // A layer without a name counts as success and leaves folder unset, which lets
    // SaveDockToFolder go on with the next layer.
    if (CopyLayerName(dock, layer, layerName.adopt()) != noErr)
        return noErr;
    CFRef<CFStringRef> safe(CopyPathSafeFileName(layerName));
    CFStringRef free = nullptr;
    // Made unique after the path-safe step, so two layers whose names become equal still get
    // separate folders.
    OSStatus err = safe ? CopyUniqueFileName(false, parent, safe.get(), &free) : memFullErr;
    if (REPORT(err))
        return err;
    CFRef<CFStringRef> name(free);
    err = SaveLayerToFolder(dock, layer, parent, name.get());
    if (!err)
        err = FSMakeFSRefFromCFString(name.get(), parent, folder);
    return err;
}

OSStatus SaveDockToFolder(DockHandle dock, const FSRef* parent, CFStringRef name) {
    if (!dock || !*dock || !parent || !name || IsWindowDock(dock))
        return paramErr;
    DelayBusyCursor();
    FSRef folder;
    OSStatus err = CreateNewFolder(parent, name, &folder);
    if (REPORT(err))
        return err;
    const SInt16 layers = (*dock)->layerCount;
    for (SInt16 layer = 1; layer <= layers && !err; layer++) {
        // A single layer needs no name here, since its items go straight into the dock's folder.
        if (layers == 1) {
            err = SaveLayerItems(dock, layer, &folder);
            continue;
        }
        FSRef sub;
        err = SaveLayerIntoFolder(dock, layer, &folder, &sub);
    }
    AdjustCursorNow();
    return err;
}

namespace {

// Messages of the save dialog (string list 128) and the alerts when the item
// to be replaced cannot go (list 131).
constexpr SInt16 kStrSaveDockMessage = 243, kStrSaveLayerMessage = 244;
constexpr SInt16 kStrDockItemBusy = 5, kStrLayerItemBusy = 74;

CFStringRef CopyMessageNaming(SInt16 item, CFStringRef name) {
    CFRef<CFStringRef> text(CopyIndStringAsCFString(kPXMainStringList, item));
    // Without the string from the list, the pattern is just "^0" and the message becomes the name
    // alone. The caller releases the result.
    CFMutableStringRef message =
        CFStringCreateMutableCopy(nullptr, 0, text ? text.get() : CFSTR("^0"));
    if (message)
        CFStringFindAndReplace(message, CFSTR("^0"), name,
                               CFRangeMake(0, CFStringGetLength(message)), 0);
    return message;
}

// Asks where the new folder goes and how it is named, then writes it with
// save. An item the user agreed to replace is deleted first (a folder with
// items goes to the trash); when it cannot go the user is told and nothing
// is written.
template <typename Save>
OSStatus SaveAsFolderAsked(CFStringRef name, SInt16 messageItem, SInt16 busyItem, Save save) {
    CFRef<CFStringRef> message(CopyMessageNaming(messageItem, name));
    PXSaveRequest request{PXStringUTF8(message.get()), PXStringUTF8(name)};
    PXSaveReply reply{};
    OSStatus err = PXRunSaveDialog(request, &reply);
    // Cancelling the dialog also leaves here, with its code handed to the caller.
    if (err)
        return err;
    CFRef<CFStringRef> chosen(
        CFStringCreateWithCString(nullptr, reply.name.c_str(), kCFStringEncodingUTF8));
    if (!chosen)
        return bdNamErr;
    FSRef existing;
    // If the item has vanished since the user agreed, the lookup fails and the save goes ahead.
    if (reply.replacing &&
        FSMakeFSRefFromCFString(chosen.get(), &reply.folder, &existing) == noErr &&
        DeleteObjectOrMoveToTrash(&existing) != noErr) {
        ShowStandardAlert(kAlertCautionAlert, busyItem, 0, kStrOKButton, 0, 0, false, chosen.get(),
                          false);
        // The user has been told, so the command ends without an error.
        return noErr;
    }
    err = save(&reply.folder, chosen.get());
    AdjustCursorNow();
    return err;
}

} // namespace

OSStatus SaveDockAsFolder(DockHandle dock) {
    if (IsWindowDock(dock))
        return noErr;
    CFStringRef name = nullptr;
    if (!dock || CopyDockName(dock, &name) != noErr || !name)
        return paramErr;
    CFRef<CFStringRef> held(name);
    return SaveAsFolderAsked(name, kStrSaveDockMessage, kStrDockItemBusy,
                             [dock](const FSRef* parent, CFStringRef chosen) {
                                 OSStatus err = SaveDockToFolder(dock, parent, chosen);
                                 FSRef folder;
                                 // Recorded after a successful save, once the new folder can be
                                 // found. An error from recording becomes the command's result
                                 // although the folder is already written.
                                 if (err == noErr &&
                                     FSMakeFSRefFromCFString(chosen, parent, &folder) == noErr)
                                     err = RecordSaveDock(dock, &folder, false, true, false);
                                 return err;
                             });
}

OSStatus SaveLayerAsFolder(DockHandle dock, SInt16 layer) {
    if (IsWindowDock(dock))
        return noErr;
    CFStringRef name = nullptr;
    if (CopyLayerName(dock, layer, &name) != noErr)
        return paramErr;
    CFRef<CFStringRef> held(name);
    return SaveAsFolderAsked(name, kStrSaveLayerMessage, kStrLayerItemBusy,
                             [dock, layer](const FSRef* parent, CFStringRef chosen) {
                                 return SaveLayerToFolder(dock, layer, parent, chosen);
                             });
}
