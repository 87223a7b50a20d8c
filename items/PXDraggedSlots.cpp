/*
 * Runs a drag of the selected slots out of a dock, from collecting what is offered to removing
 * slots that end on the Trash. StartSlotDrag gathers the selection into a SlotDrag on its own
 * stack and gives PXRunDrag callbacks that reach it through ref: BytesFor supplies data,
 * WritePromise writes a promised file. Both check the dock handle again, because the dock may go
 * away during the drag. Slots dropped on the Trash are not removed at once: HandOverToTrash parks
 * their list in gSlotsDraggedToTrash, and ServeSlotsDraggedToTrash takes it from there later.
 * Files made for clippings go into a temporary folder that CleanDragTemporaryFolder deletes.
 */
#include "items/PXDraggedSlots.h"
#include "foundation/PXFileQueries.h"

#include "dockwindow/PXSelectionEdits.h"
#include "dockwindow/PXSlotClipboard.h"
#include "foundation/PXErrors.h"
#include "foundation/PXFileOps.h"
#include "foundation/PXFolders.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXIconDrawing.h"
#include "foundation/PXStrings.h"
#include "items/PXSlotFiles.h"
#include "items/PXSlotGeometry.h"
#include "items/PXSlotHitTesting.h"
#include "items/PXSlotResolving.h"
#include "model/PXDockFolders.h"
#include "model/PXDockInfo.h"
#include "model/PXDocks.h"
#include "platform/cf/CFRef.h"
#include "platform/dragdrop/DragSources.h"
#include "platform/dragdrop/DropData.h"
#include "platform/events/Keyboard.h"
#include "platform/graphics/CGRef.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXCountBadges.h"

#include <algorithm>
#include <cstdio>

// Also yields the status, so the code below can report a failing step and branch on it in one
// expression.
#define REPORT(err) ReportError((err), "PXDrag", __LINE__)

// Null unless slots wait for removal: HandOverToTrash fills it after a drag,
// ServeSlotsDraggedToTrash empties it.
std::unique_ptr<DragSlotList> gSlotsDraggedToTrash;
// Counts the same as the drag outcome's own onTrash. StartSlotDrag clears it before each drag and
// HandOverToTrash once it has read it.
Boolean gSlotsDroppedOnTrashItem = false;

namespace {

// The folder of the program's temporary items (string list 130).
constexpr SInt16 kStrTemporaryFolderName = 6;
constexpr size_t kIconSide = 32;
constexpr CGFloat kIconAlpha = 0.5;
constexpr SInt16 kBadgeLeft = 26;
constexpr OSStatus dragRefusedTrashErr = -1854;

// Fails for a path at which nothing exists, so a folder has to be made before its reference is
// asked for.
bool MakeRef(const std::string& path, FSRef* ref) {
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), ref, nullptr) == noErr;
}

// Empty when the name or the parent folder cannot be had; callers must test for that before they
// use the path.
std::string TemporaryFolderPath() {
    FSRef temporary;
    CFRef<CFStringRef> name(CopyIndStringAsCFString(kPXFolderStringList, kStrTemporaryFolderName));
    // An empty name must fail here: the path would otherwise be the user's temporary folder
    // itself, and CleanDragTemporaryFolder would delete all of it.
    if (!name || CFStringGetLength(name) == 0 ||
        FSFindFolder(kUserDomain, kTemporaryFolderType, true, &temporary) != noErr)
        return std::string();
    const std::string parent = FSRefPathString(&temporary);
    return parent.empty() ? parent : parent + "/" + PXStringUTF8(name.get());
}

// Compares whole paths, so a folder inside the Trash does not count. The Trash folder is looked up
// without being created.
bool IsTrashFolder(const std::string& folder) {
    FSRef trash;
    return FSFindFolder(kUserDomain, kTrashFolderType, false, &trash) == noErr &&
           FSRefPathString(&trash) == folder;
}

// ---- The dragged slots ---------------------------------------------------------

// A window item whose window has no document has nothing to drag.
bool CanDragSelection(DockHandle dock, const std::vector<SlotPosition>& positions, SInt16 layer) {
    if (gPrefs.ClassroomLockInForce)
        return false;
    if (dock != gWindowDock)
        return true;
    // One slot that resolves to no file holds back the whole selection; StartSlotDrag then returns
    // noErr without starting a drag.
    return std::all_of(positions.begin(), positions.end(), [&](SlotPosition position) {
        FSRef file;
        Boolean changed = false;
        return ResolveSlotToFile(dock, position, layer, &file, &changed, false) == noErr;
    });
}

// What the drag gives its targets.
struct SlotDrag {
    // The anchor in the list is the slot under the press. The offers are pairs of target and bytes
    // collected before the drag runs, whereas the clippings' files are written only when a target
    // asks for them.
    DragSlotList list;
    PXClipboardOffers offers;
};

// A clipping has no file of its own: a program asking for the items' files
// gets one written into the temporary folder.
std::string ClippingFileURIs(const SlotDrag& drag) {
    FSRef folder;
    std::vector<std::string> files;
    for (const SlotPosition position : drag.list.positions) {
        const SlotRecord* slot = GetSlotRecord(drag.list.dock, position, drag.list.layer);
        if (!slot || !slot->clippingItem || !slot->clipping)
            continue;
        FSRef file;
        // Asked for only once a clipping turns up, so a drag without clippings creates no folder.
        // Failing to get the folder gives up the whole list, while a clipping that cannot be saved
        // is merely left out.
        if (files.empty() && REPORT(GetDragTemporaryFolder(&folder)))
            return std::string();
        if (!REPORT(SaveSlotToFolder(drag.list.dock, position, drag.list.layer, &folder, &file)))
            files.push_back(FSRefPathString(&file));
    }
    return files.empty() ? std::string() : PXEncodeURIList(files);
}

bool BytesFor(const std::string& target, std::string* bytes, void* ref) {
    const auto* drag = static_cast<const SlotDrag*>(ref);
    if (!CheckDockHandle(drag->list.dock))
        return false;
    for (const auto& [offered, data] : drag->offers)
        if (offered == target) {
            *bytes = data;
            // The offered list lacks the clippings, so their files are appended: with one file
            // item and one clipping selected, the target gets the file's address followed by that
            // of the newly written clipping file.
            if (target == kPXURIListTarget)
                *bytes += ClippingFileURIs(*drag);
            return true;
        }
    if (target != kPXURIListTarget)
        return false;
    *bytes = ClippingFileURIs(*drag);
    // StartSlotDrag names this target even when the selection offers no list, so a request with no
    // clipping file to give is answered with false.
    return !bytes->empty();
}

OSStatus WritePromise(const std::string& folder, const std::string& name, std::string* written,
                      void* ref) {
    const auto* drag = static_cast<const SlotDrag*>(ref);
    if (!CheckDockHandle(drag->list.dock))
        return paramErr;
    // A drop on the Trash means removing the slots, which HandOverToTrash arranges; without this
    // refusal a file for the item would be written into the Trash as well.
    if (IsTrashFolder(folder))
        return dragRefusedTrashErr;
    // The anchor is enough, since PromisedName gives a name only when a single slot is dragged.
    return WritePromisedSlotFile(drag->list.dock, drag->list.anchor, drag->list.layer, folder, name,
                                 written);
}

std::string PromisedName(const SlotDrag& drag) {
    // One file is promised: a drag of one item.
    if (drag.list.positions.size() != 1)
        return std::string();
    CFStringRef name = nullptr;
    if (CopySlotFileName(drag.list.dock, drag.list.anchor, drag.list.layer, nullptr, &name))
        return std::string();
    CFRef<CFStringRef> held(name);
    return PXStringUTF8(name);
}

} // namespace

// The free name in the folder like the asked one: "name 2.ext" and so on.
OSStatus CopyFreeNameLike(const FSRef* folder, const std::string& asked, CFStringRef* free) {
    CFRef<CFStringRef> name(
        CFStringCreateWithCString(nullptr, asked.c_str(), kCFStringEncodingUTF8));
    // Null here means that the asked name is not valid UTF-8.
    if (!name)
        return bdNamErr;
    CFRef<CFStringRef> safe(CopyPathSafeFileName(name.get()));
    // Only the last dot splits the name: "archive.tar.gz" gives the base "archive.tar" and the
    // extension "gz". A name without a dot, or with its only dot in front as in ".profile", is
    // kept whole.
    const size_t dot = asked.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return CopyUniqueFileName(false, folder, safe.get(), free);
    CFRef<CFStringRef> base(
        CFStringCreateWithCString(nullptr, asked.substr(0, dot).c_str(), kCFStringEncodingUTF8));
    CFRef<CFStringRef> extension(
        CFStringCreateWithCString(nullptr, asked.substr(dot + 1).c_str(), kCFStringEncodingUTF8));
    if (!base || !extension)
        return CopyUniqueFileName(false, folder, safe.get(), free);
    return CopyUniqueFileNameWithExtension(folder, base.get(), extension.get(), free);
}

namespace {

// ---- The image -------------------------------------------------------------------

void DrawSlotIconInto(CGContextRef context, DockHandle dock, SlotPosition position, SInt16 layer,
                      CGRect rect) {
    Rect iconRect{};
    CGImageRef preview = nullptr;
    // The preview is preferred when the dock shows previews and the slot has one; otherwise the
    // icon is drawn, and with neither the image stays blank.
    if ((*dock)->showIconPreview &&
        GetSlotPreviewImage(dock, position, layer, &iconRect, &preview) == noErr && preview) {
        PlotCGImageInContext(context, &rect, kAlignNone, kTransformNone, nullptr,
                             kPlotIconRefNormalFlags, preview);
        return;
    }
    IconRef icon = nullptr;
    if (GetSlotIcon(dock, position, layer, &iconRect, &icon) == noErr && icon)
        PlotIconRefWithEffects(context, &rect, kAlignNone, kTransformNone, nullptr,
                               kPlotIconRefNormalFlags, false, false, nullptr, false, false, false,
                               icon);
}

// ---- Running the drag ------------------------------------------------------------

OSStatus BuildDrag(WindowRef window, DockHandle dock, const EventRecord* event, SlotDrag* drag) {
    const SInt16 layer = (*dock)->currentLayer;
    drag->list.dock = dock;
    drag->list.layer = layer;
    drag->list.positions = SelectedFilledSlots(dock);
    SlotPosition under = 0;
    SInt16 hitLayer = layer;
    Boolean hit = false;
    OSStatus err = HitTestSlots(window, event->where, false, &under, &hitLayer, &hit);
    if (REPORT(err))
        return err;
    const auto& selected = drag->list.positions;
    // The press must lie on one of the selected filled slots, because the anchor supplies the drag
    // image, the promised name and the promised file.
    if (!hit || std::find(selected.begin(), selected.end(), under) == selected.end())
        return paramErr;
    drag->list.anchor = under;
    return CollectSelectionOffers(dock, &under, &drag->offers);
}

// After a drag onto the Trash (unless option was held at the drop) the
// idle task removes the slots.
void HandOverToTrash(SlotDrag* drag, const PXDragOutcome& outcome) {
    const bool onTrash = outcome.onTrash || gSlotsDroppedOnTrashItem;
    gSlotsDroppedOnTrashItem = false;
    // With option held at the drop the slots stay in the dock.
    if (!onTrash || (outcome.modifiers & optionKey))
        return;
    // The list is moved out, so the caller must not use drag->list afterwards.
    gSlotsDraggedToTrash = std::make_unique<DragSlotList>(std::move(drag->list));
    PXWakeEventLoop();
}

} // namespace

// The caller releases the image. hotSpot is set only once the bitmap exists, to the middle of the
// icon.
CGImageRef CreateSlotDragImage(DockHandle dock, SlotPosition anchor, SInt16 layer, size_t count,
                               Point* hotSpot) {
    if (!GetSlotRecord(dock, anchor, layer) || !hotSpot)
        return nullptr;
    CGRef<CGImageRef> badge(count >= 2 ? CreateDragCountBadgeImage(long(count)) : nullptr);
    // The badge is drawn at half its pixel size. A badge of 40 by 36 pixels makes the bitmap 20 +
    // 32 = 52 wide and 18 + 32 = 50 high, with the icon at the upper left from y = 18 to 50, as y
    // runs upwards.
    const size_t w = badge ? CGImageGetWidth(badge) : 0, h = badge ? CGImageGetHeight(badge) : 0;
    const size_t width = badge ? w / 2 + kIconSide : kIconSide;
    const size_t height = badge ? h / 2 + kIconSide : kIconSide;
    CGRef<CGContextRef> bitmap(CGBitmapContextCreate(nullptr, width, height, 8, 0, nullptr,
                                                     kCGImageAlphaPremultipliedFirst));
    if (!bitmap)
        return nullptr;
    CGContextSaveGState(bitmap);
    CGContextSetAlpha(bitmap, kIconAlpha);
    DrawSlotIconInto(bitmap, dock, anchor, layer,
                     CGRectMake(0, CGFloat(height - kIconSide), kIconSide, kIconSide));
    // Restoring the state ends the half transparency, so the badge is drawn at full strength.
    CGContextRestoreGState(bitmap);
    if (badge) {
        // The badge's centre on the icon's bottom edge, over its lower right
        // corner.
        CGContextSetInterpolationQuality(bitmap, kCGInterpolationHigh);
        // Despite its name this is the lower edge of the badge. For a height of 36 it is 18 - 9 =
        // 9, so the badge spans 9 to 27 and is centred on the icon's bottom edge at 18.
        const CGFloat top = CGFloat(h / 2) - CGFloat(h) / 4;
        CGContextDrawImage(bitmap, CGRectMake(kBadgeLeft, top, CGFloat(w) / 2, CGFloat(h) / 2),
                           badge);
    }
    *hotSpot = Point{SInt16(kIconSide / 2), SInt16(kIconSide / 2)};
    return CGBitmapContextCreateImage(bitmap);
}

// The folder must already exist. The file may get another name than the asked one when that is
// taken, so written returns the full path really used, and only on success.
OSStatus WritePromisedSlotFile(DockHandle dock, SlotPosition position, SInt16 layer,
                               const std::string& folder, const std::string& name,
                               std::string* written) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || slot->creator == kEmptySlotCode || !written || name.empty())
        return paramErr; // an empty slot makes no empty file
    FSRef place;
    Boolean isFolder = false;
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &place, &isFolder) != noErr ||
        !isFolder)
        return paramErr;
    CFStringRef free = nullptr;
    OSStatus err = CopyFreeNameLike(&place, name, &free);
    if (err)
        return err;
    CFRef<CFStringRef> chosen(free);
    err = SetSlotFromFile(dock, position, layer, &place, chosen.get());
    // The root already ends in a slash, so none is added there.
    if (!err)
        *written = folder + (folder == "/" ? "" : "/") + PXStringUTF8(chosen.get());
    return err;
}

OSStatus GetDragTemporaryFolder(FSRef* folder) {
    if (!folder)
        return paramErr;
    const std::string path = TemporaryFolderPath();
    if (path.empty())
        return fnfErr;
    if (OSStatus err = PXMakePrivateFolder(path))
        return err;
    return MakeRef(path, folder) ? noErr : fnfErr;
}

OSStatus CleanDragTemporaryFolder() {
    const std::string path = TemporaryFolderPath();
    if (!path.empty())
        PXDeleteFolderTree(path);
    return noErr;
}

OSStatus StartSlotDrag(WindowRef window, const EventRecord* event) {
    DockHandle dock = nullptr;
    if (!window || !event || !GetDockFromWindow(window, &dock) || !dock || !*dock)
        return paramErr;
    const SInt16 layer = (*dock)->currentLayer;
    const std::vector<SlotPosition> selected = SelectedFilledSlots(dock);
    if (selected.empty() || !CanDragSelection(dock, selected, layer))
        return noErr;
    SlotDrag drag;
    OSStatus err = BuildDrag(window, dock, event, &drag);
    if (err)
        return err;
    PXDragSource source;
    source.window = window;
    source.start = event->where;
    for (const auto& offer : drag.offers)
        source.targets.push_back(offer.first);
    // Added even when the offers lack it, because clippings get files only on request through
    // BytesFor.
    if (std::find(source.targets.begin(), source.targets.end(), kPXURIListTarget) ==
        source.targets.end())
        source.targets.push_back(kPXURIListTarget);
    source.bytesFor = BytesFor;
    source.promisedName = PromisedName(drag);
    source.writePromise = WritePromise;
    // Points to a local, so the callbacks are valid only until this function returns.
    source.ref = &drag;
    CGRef<CGImageRef> image(
        CreateSlotDragImage(dock, drag.list.anchor, layer, selected.size(), &source.hotSpot));
    source.image = image.get();
    // A drag that is cancelled or fails returns before HandOverToTrash, which would leave the flag
    // set; without this reset the next drag could remove its slots wherever it was dropped.
    gSlotsDroppedOnTrashItem = false;
    PXDragOutcome outcome;
    gDragInProgress = true;
    err = PXRunDrag(source, &outcome);
    gDragInProgress = false;
    if (!outcome.refusal.empty())
        fprintf(stderr, "Pelorix: a promised file was not written: %s.\n", outcome.refusal.c_str());
    // Both are ordinary ends of a drag, not errors; the slots stay where they are.
    if (err == userCanceledErr || err == dragNotAcceptedErr)
        return noErr;
    if (REPORT(err))
        return err;
    if (CheckDockHandle(dock))
        HandOverToTrash(&drag, outcome);
    return noErr;
}

void ServeSlotsDraggedToTrash() {
    // Taken out of the global before anything is removed, so each list is served once, even if the
    // removal fails. A list whose dock is gone is dropped.
    std::unique_ptr<DragSlotList> list = std::move(gSlotsDraggedToTrash);
    if (list && CheckDockHandle(list->dock))
        REPORT(RemoveSlotsDraggedToTrash(*list));
}
