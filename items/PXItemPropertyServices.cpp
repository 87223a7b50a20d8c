#include "items/PXItemPropertyServices.h"

#include "dockwindow/PXDockWindowServices.h"
#include "foundation/PXFileRefs.h"
#include "foundation/PXStrings.h"
#include "foundation/PXURLs.h"
#include "model/PXDocks.h"
#include "model/PXIconServices.h"
#include "model/PXModelServices.h"
#include "model/PXSlotDictionaries.h"
#include "platform/memory/Memory.h"
#include "settings/PXPropertySetters.h"

#include <cstring>
#include <initializer_list>

namespace {

void ReplaceCF(CFTypeRef* field, CFTypeRef value) {
    if (value)
        CFRetain(value);
    if (*field)
        CFRelease(*field);
    *field = value;
}

// The parent folder's path of a file, as recorded in the slot; none for the
// root folder. References hold absolute paths without "." or "..", so the
// parent is the file's path up to its last "/": one look at the file in place
// of three (the file, then the parent made and checked as a reference).
CFStringRef CopyParentPath(const FSRef* file) {
    constexpr size_t kParentLimit = 4096; // the parent's path with its NUL
    char path[kParentLimit + 256];        // room for one more name of 255 bytes
    if (FSRefMakePath(file, reinterpret_cast<UInt8*>(path), sizeof(path)) != noErr)
        return nullptr;
    char* slash = std::strrchr(path, '/');
    if (!slash || (slash == path && path[1] == '\0'))
        return nullptr;
    slash[slash == path ? 1 : 0] = '\0';
    if (std::strlen(path) >= kParentLimit)
        return nullptr;
    return CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
}

OSStatus ResolveByURL(const SlotRecord* slot, FSRef* file) {
    if (!slot->url || !CFStringHasPrefix(slot->url, CFSTR("file:")))
        return fnfErr;
    CFURLRef url = CFURLCreateWithString(nullptr, slot->url, nullptr);
    Boolean found = url && CFURLGetFSRef(url, file);
    if (url)
        CFRelease(url);
    return found ? noErr : fnfErr;
}

Boolean HasFlavor(CFArrayRef lists, std::initializer_list<OSType> types) {
    for (OSType type : types) {
        CFDataRef data = CopyFlavorData(lists, type);
        if (data) {
            CFRelease(data);
            return true;
        }
    }
    return false;
}

} // namespace

OSType GetInternetLocationType(CFStringRef url) {
    switch (ClassifyURLScheme(url)) {
    case kURLClassHTTP:
        return FourCC("ilht");
    case kURLClassFTP:
    case kURLClassGopher:
        return FourCC("ilft");
    case kURLClassMail:
        return FourCC("ilma");
    case kURLClassNews:
        return FourCC("ilnw");
    case kURLClassAFP:
        return FourCC("ilaf");
    case kURLClassFile:
        return FourCC("ilfi");
    default:
        return FourCC("ilge");
    }
}

OSStatus SetSlotIconFromFamily(DockHandle dock, SlotPosition position, SInt16 layer,
                               Boolean markCustom, Handle family) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    IconRef icon = nullptr;
    const bool hasFamily = family && *family && GetHandleSize(family) > 0;
    if (hasFamily) {
        OSErr err = GetIconRefFromIconFamilyPtr(*family, GetHandleSize(family), &icon);
        if (err != noErr)
            return err;
    }
    slot = GetSlotRecord(dock, position, layer);
    IconRef old = slot->icon;
    slot->icon = icon;
    if (markCustom)
        slot->customIcon = hasFamily ? 1 : 0;
    if (old)
        ReleaseIconRef(old);
    return noErr;
}

OSStatus ResolveSlotToFile(DockHandle dock, SlotPosition position, SInt16 layer, FSRef* file,
                           Boolean* updated, UInt32) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !file || slot->creator == kEmptySlotCode)
        return paramErr;
    Boolean changed = false;
    OSStatus err = fnfErr;
    if (slot->alias)
        err = FSResolveAlias(nullptr, slot->alias, file, &changed);
    if (err != noErr) {
        changed = false;
        err = ResolveByURL(slot, file);
    }
    if (updated)
        *updated = changed;
    if (err != noErr)
        return err;
    CFStringRef parent = CopyParentPath(file);
    if (parent) {
        slot = GetSlotRecord(dock, position, layer);
        ReplaceCF(reinterpret_cast<CFTypeRef*>(&slot->lastParentPath), parent);
        CFRelease(parent);
    }
    return noErr;
}

CFDictionaryRef CopyItemDescriptionFromFlavors(CFArrayRef flavorLists, UInt32, UInt32, UInt32) {
    if (!flavorLists || CFGetTypeID(flavorLists) != CFArrayGetTypeID() ||
        CFArrayGetCount(flavorLists) == 0)
        return nullptr;
    CFMutableDictionaryRef description = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!description)
        return nullptr;
    SetPropertyCFValue(description, FourCC("pCLP"), flavorLists);
    SetPropertyOSType(description, FourCC("pTYP"), GetClippingTypeForFlavors(flavorLists));
    SetPropertyOSType(description, FourCC("pCRE"), FourCC("MACS"));
    SetPropertyEnum(description, FourCC("pCDE"), FourCC("BEnd"));
    return description;
}

CFDictionaryRef CopyItemDescriptionForURL(CFStringRef url) {
    if (!url)
        return nullptr;
    CFMutableDictionaryRef description = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!description)
        return nullptr;
    SetPropertyString(description, FourCC("pURL"), url);
    SetPropertyString(description, FourCC("pnam"), url);
    SetPropertyOSType(description, FourCC("pTYP"), GetInternetLocationType(url));
    SetPropertyOSType(description, FourCC("pCRE"), FourCC("drag"));
    return description;
}

OSStatus ReplaceClippingFlavors(DockHandle dock, SlotPosition position, SInt16 layer,
                                CFArrayRef flavorLists) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !flavorLists || CFGetTypeID(flavorLists) != CFArrayGetTypeID())
        return paramErr;
    CFMutableArrayRef copy = CFArrayCreateMutableCopy(nullptr, 0, flavorLists);
    if (!copy)
        return memFullErr;
    if (slot->clipping)
        CFRelease(slot->clipping);
    slot->clipping = copy;
    slot->clippingEndianness = 1;
    return noErr;
}

Handle CreateClippingThumbnailIcon(CFArrayRef) {
    return nullptr;
}

OSType GetClippingTypeForFlavors(CFArrayRef flavorLists) {
    if (!flavorLists)
        return FourCC("clpu");
    if (HasFlavor(flavorLists, {FourCC("snd "), FourCC("sond")}))
        return FourCC("clps");
    if (HasFlavor(flavorLists, {FourCC("PICT"), FourCC("TIFF"), FourCC("PNGf"), FourCC("JPEG")}))
        return FourCC("clpp");
    if (HasFlavor(flavorLists, {FourCC("utxt"), FourCC("TEXT"), FourCC("ut16")}))
        return FourCC("clpt");
    return FourCC("clpu");
}

OSStatus RedrawSlot(DockHandle dock, SlotPosition position, SInt16 layer) {
    if (!GetSlotRecord(dock, position, layer))
        return paramErr;
    return DrawDockWindow(dock);
}

OSStatus SelectSlot(DockHandle dock, SlotPosition position, SInt16 layer, Boolean, Boolean,
                    Boolean) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return paramErr;
    slot->selected = 1;
    return noErr;
}

OSStatus SetSlotName(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef name) {
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot || !name || slot->creator == kEmptySlotCode)
        return paramErr;
    CFStringRef stored = nullptr;
    if (CFStringGetLength(name) == 0)
        stored = CopyIndStringAsCFString(128, slot->urlItem ? 90 : 91);
    else
        stored = CFStringCreateCopy(nullptr, name);
    if (!stored)
        return memFullErr;
    slot = GetSlotRecord(dock, position, layer);
    if (slot->name)
        CFRelease(slot->name);
    slot->name = stored;
    slot->customName = 1;
    slot->nameLayoutCached = 0;
    return noErr;
}

OSStatus SetSlotURLString(DockHandle dock, SlotPosition position, SInt16 layer, CFStringRef url,
                          Boolean replace, Boolean) {
    if (!dock || !*dock || !url)
        return paramErr;
    SlotRecord* slot = GetSlotRecord(dock, position, layer);
    if (!slot)
        return noErr;
    if (slot->urlItem && slot->creator != kEmptySlotCode && !replace) {
        ReplaceCF(reinterpret_cast<CFTypeRef*>(&slot->url), url);
        return SetDockDirty(dock, true);
    }
    OSStatus err = EmptySlotForNewItem(dock, position, layer);
    if (err != noErr)
        return err;
    CFDictionaryRef description = CopyItemDescriptionForURL(url);
    if (!description)
        return memFullErr;
    err = SetSlotFromDictionary(dock, position, layer, description, false, false,
                                kCurrentSlotDataVersion);
    CFRelease(description);
    if (err != noErr)
        return err;
    return SetDockDirty(dock, true);
}

TClippingWindow* OpenClippingWindow(DockHandle, SInt16, SlotPosition) {
    return nullptr;
}

void ClippingWindowUpdateForProperty(TClippingWindow*, OSType) {}

void SelectClippingWindow(TClippingWindow*) {}
