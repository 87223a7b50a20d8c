// Stand-ins until the clipping window is built: none can be made, so there is
// never one to act on.
#include "items/PXClippingWindow.h"

TClippingWindow* OpenClippingWindow(DockHandle, SInt16, SlotPosition) {
    return nullptr;
}
void SelectClippingWindow(TClippingWindow*) {}
void ClippingWindowUpdateForProperty(TClippingWindow*, OSType) {}
void ClippingWindowSetDock(TClippingWindow*, DockHandle) {}
void ClippingWindowSetLayer(TClippingWindow*, SInt16) {}
void ClippingWindowSetSlotPosition(TClippingWindow*, SlotPosition) {}
void CloseClippingWindow(TClippingWindow*) {}
void DeleteClippingWindow(TClippingWindow*) {}
