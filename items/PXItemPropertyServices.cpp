// Least forms of the clipping window's services used by item properties.
#include "items/PXItemPropertyServices.h"

TClippingWindow* OpenClippingWindow(DockHandle, SInt16, SlotPosition) {
    return nullptr;
}

void ClippingWindowUpdateForProperty(TClippingWindow*, OSType) {}

void SelectClippingWindow(TClippingWindow*) {}
