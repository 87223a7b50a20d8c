/*
 * Runs the drag of one layer tab and carries out what the drop asks for. DragLayerTab describes
 * the drag in a PXDragSource, hands it to PXRunDrag and acts on the outcome afterwards. While the
 * drag runs, a target that takes layers gets the dock's serial number and layer number as bytes
 * from LayerBytesFor, and one that takes files gets a folder written by WriteLayerFolder. Both
 * callbacks reach the dock through a LayerDrag on DragLayerTab's stack and check the handle anew,
 * since a dock can close during the drag.
 */
#include "dockwindow/PXLayerTabDrags.h"

#include "dockwindow/DockWindow.h"
#include "dockwindow/PXDockDrawing.h"
#include "dockwindow/PXLayerTabDrawing.h"
#include "dockwindow/PXLayerTabs.h"
#include "foundation/PXErrors.h"
#include "foundation/PXGlobals.h"
#include "foundation/PXStrings.h"
#include "model/PXDockFolders.h"
#include "model/PXDocks.h"
#include "model/PXLayers.h"
#include "platform/cf/CFRef.h"
#include "platform/dragdrop/DragSources.h"
#include "platform/dragdrop/DropData.h"
#include "platform/files/Files.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/ui/Windows.h"

#include <cstdio>

#define REPORT(err) ReportError((err), "PXLayerTabDrags", __LINE__)

namespace {

// Passed to the callbacks as their ref pointer, so it must outlive PXRunDrag and must not be kept
// by them.
struct LayerDrag {
    DockHandle dock;
    SInt16 layer;
};

bool LayerBytesFor(const std::string& target, std::string* bytes, void* ref) {
    const auto* drag = static_cast<const LayerDrag*>(ref);
    // Refusing every other target here keeps the transfer bytes from being given out as some other
    // kind of data.
    if (target != kPXLayerTarget || !CheckDockHandle(drag->dock))
        return false;
    *bytes = PXEncodeLayerTransfer(PXLayerTransfer{(*drag->dock)->serialNumber, drag->layer});
    return true;
}

// The promised folder: a new folder named after the layer, made unique in
// the place the target asked for, holding the layer's items.
OSStatus WriteLayerFolder(const std::string& folder, const std::string&, std::string* written,
                          void* ref) {
    const auto* drag = static_cast<const LayerDrag*>(ref);
    if (!CheckDockHandle(drag->dock))
        return paramErr;
    FSRef parent, made;
    OSStatus err = FSPathMakeRef(reinterpret_cast<const UInt8*>(folder.c_str()), &parent, nullptr);
    if (!err)
        err = SaveLayerIntoFolder(drag->dock, drag->layer, &parent, &made);
    UInt8 path[4096];
    // The path is reported only when the folder was made; if it cannot be read back, written stays
    // as it was while the result is still 0.
    if (!err && FSRefMakePath(&made, path, sizeof path) == noErr)
        *written = reinterpret_cast<char*>(path);
    return err;
}

std::string LayerName(DockHandle dock, SInt16 layer) {
    CFStringRef name = nullptr;
    if (CopyLayerName(dock, layer, &name) != noErr || !name)
        return "";
    CFRef<CFStringRef> held(name);
    return PXStringUTF8(name);
}

} // namespace

CGImageRef CreateLayerTabDragImage(DockHandle dock, SInt16 n) {
    Rect tab{};
    if (!dock || !*dock || GetLayerTabRect(dock, n, &tab, nullptr) != noErr)
        return nullptr;
    const size_t width = size_t(tab.right - tab.left), height = size_t(tab.bottom - tab.top);
    if (!width || !height || !(*dock)->window)
        return nullptr;
    CGRef<CGContextRef> bitmap(CGBitmapContextCreate(nullptr, width, height, 8, 0, nullptr,
                                                     kCGImageAlphaPremultipliedFirst));
    if (!bitmap)
        return nullptr;
    // The tab is drawn where it stands in the window; the bitmap shows only it.
    Rect port{};
    GetWindowPortBounds(GetDockWindowRef((*dock)->window), &port);
    const CGFloat windowHeight = port.bottom - port.top;
    // Moves the tab's lower left corner to the bitmap's origin, with y running up. In a window 400
    // high, a tab from 10 to 30 below the top has its lower edge at y 370, and 30 - 400 = -370
    // brings that to 0.
    CGContextTranslateCTM(bitmap, -tab.left, CGFloat(tab.bottom) - windowHeight);
    DockDrawInfo info;
    InitDockDrawInfo(&info, dock);
    if (DrawLayerTab(dock, n, GetLayerTabDirection(dock), bitmap, info, true) != noErr)
        return nullptr;
    return CGBitmapContextCreateImage(bitmap);
}

OSStatus DragLayerTab(DockHandle dock, SInt16 n, const EventRecord* event) {
    if (!dock || !*dock || !event || n < 1 || n > (*dock)->layerCount || !(*dock)->window)
        return paramErr;
    LayerDrag drag{dock, n};
    PXDragSource source;
    source.window = GetDockWindowRef((*dock)->window);
    source.start = event->where;
    source.targets = {kPXLayerTarget};
    source.bytesFor = LayerBytesFor;
    source.promisedName = LayerName(dock, n);
    // An unnamed layer still needs a name for its promised folder.
    if (source.promisedName.empty())
        source.promisedName = "Layer";
    source.writePromise = WriteLayerFolder;
    source.ref = &drag;
    CGRef<CGImageRef> image(CreateLayerTabDragImage(dock, n));
    Rect tab{}, bounds{};
    GetLayerTabRect(dock, n, &tab, nullptr);
    GetWindowBounds(source.window, kWindowContentRgn, &bounds);
    source.image = image.get();
    // The mouse position is global and the tab's is the window's own, so both offsets come off: a
    // click at 250 with the content at 200 and the tab at 10 is 40 into the tab.
    source.hotSpot = Point{SInt16(event->where.v - bounds.top - tab.top),
                           SInt16(event->where.h - bounds.left - tab.left)};
    PXDragOutcome outcome;
    gDragInProgress = true;
    OSStatus err = PXRunDrag(source, &outcome);
    gDragInProgress = false;
    if (!outcome.refusal.empty())
        fprintf(stderr, "Pelorix: a promised folder was not written: %s.\n",
                outcome.refusal.c_str());
    // The Trash deletes the layer; a dock's last layer stays. The Trash
    // asks for the promised folder in itself, which is refused, so the
    // drag ends refused.
    if (outcome.onTrash) {
        // The dock or its layers may have changed during the drag, so handle and count are read
        // again before anything is deleted.
        if (CheckDockHandle(dock) && (*dock)->layerCount > 1 && n <= (*dock)->layerCount)
            err = ConfirmAndDeleteLayer(dock, n, false);
        else
            err = noErr;
        REPORT(err);
        return err;
    }
    if (err == userCanceledErr || err == dragNotAcceptedErr)
        return noErr;
    REPORT(err);
    return err;
}
