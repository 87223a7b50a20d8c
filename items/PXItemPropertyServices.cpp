#include "items/PXItemPropertyServices.h"

#include "items/PXItemDescriptions.h"

#include "dockwindow/PXDockDrawing.h"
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

TClippingWindow* OpenClippingWindow(DockHandle, SInt16, SlotPosition) {
    return nullptr;
}

void ClippingWindowUpdateForProperty(TClippingWindow*, OSType) {}

void SelectClippingWindow(TClippingWindow*) {}
