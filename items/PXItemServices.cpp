#include "items/PXItemServices.h"
#include "foundation/PXBundles.h"
#include "foundation/PXFileQueries.h"
#include "platform/memory/Memory.h"
#include "settings/PXPropertySetters.h"

#include "model/PXDocks.h"

DockHandle gDragOverDock = nullptr;

void InstallDockDragHandlers(TDockWindow*) {}
void RemoveDockDragHandlers(TDockWindow*) {}

// Least form until item descriptions are built: the file's type and creator,
// a new alias and its display name. The slot reader completes the rest (kind,
// icon, identifier, version, dates) from the file itself.
CFDictionaryRef CopyItemDescriptionForFile(const FSRef* file, UInt32) {
    if (!file)
        return nullptr;
    Boolean folder = false;
    if (FSIsDirectory(file, &folder) != noErr)
        return nullptr;
    CFMutableDictionaryRef description = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!description)
        return nullptr;
    FileInfo info = {};
    OSType type = FourCC("fold"), creator = FourCC("MACS");
    if (!folder && FSGetCatFInfo(file, &info) == noErr) {
        type = info.fileType;
        creator = info.fileCreator;
    } else if (folder) {
        GetPackageTypeAndCreator(file, &type, &creator);
        if (type == FourCC("????"))
            type = FourCC("fold"), creator = FourCC("MACS");
    }
    SetPropertyOSType(description, FourCC("pTYP"), type);
    SetPropertyOSType(description, FourCC("pCRE"), creator);
    AliasHandle alias = nullptr;
    if (FSNewAlias(nullptr, file, &alias) == noErr && alias) {
        SetPropertyHandleData(description, FourCC("pALI"), reinterpret_cast<Handle>(alias));
        DisposeHandle(reinterpret_cast<Handle>(alias));
    }
    CFStringRef name = CopyFSRefNameAsCFString(file, true);
    if (name) {
        SetPropertyString(description, FourCC("pnam"), name);
        CFRelease(name);
    }
    return description;
}

OSStatus GetSlotIcon(DockHandle dock, SlotPosition position, SInt16 layer, IconRef* icon,
                     Rect* rect) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!icon || !slot)
        return paramErr;
    *icon = slot->icon;
    if (rect)
        *rect = Rect{0, 0, 0, 0}; // no window lays the slot out yet
    return noErr;
}

OSStatus DeselectAllSlots(DockHandle dock, Boolean spareMarked) {
    if (!dock || !*dock)
        return paramErr;
    for (SInt16 i = 0; i < (*dock)->slotCount; i++) {
        SlotRecord* slot = GetSlotRecordAtIndex(dock, i);
        if (spareMarked && slot->keepSelected)
            continue;
        slot->selected = 0;
        slot->highlight1 = 0;
        slot->highlight2 = 0;
    }
    return noErr;
}

OSStatus CloseAllSpringLoadedWindows() {
    return noErr;
}

// The slot's own name stands for its display name until the item code builds
// the full one (custom names, versions, hot keys, counts).
OSStatus CopySlotDisplayName(DockHandle dock, SlotPosition position, SInt16 layer, UInt32,
                             CFStringRef* name) {
    const SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!name || !slot)
        return paramErr;
    *name = nullptr;
    CFStringRef own = slot->name;
    if (!own)
        return paramErr;
    *name = CFStringCreateCopy(kCFAllocatorDefault, own);
    return *name ? noErr : memFullErr;
}

void DeleteClippingWindow(TClippingWindow*) {}
void CloseClippingWindow(TClippingWindow*) {}
void ClippingWindowSetDock(TClippingWindow*, DockHandle) {}
void ClippingWindowSetLayer(TClippingWindow*, SInt16) {}
void ClippingWindowSetSlotPosition(TClippingWindow*, SlotPosition) {}
void PostElementDestroyed(AXUIElementRef) {}
