// Least forms of the clipping windows' services used by the dock model.
#include "items/PXItemServices.h"

void DeleteClippingWindow(TClippingWindow*) {}
void CloseClippingWindow(TClippingWindow*) {}
void ClippingWindowSetDock(TClippingWindow*, DockHandle) {}
void ClippingWindowSetLayer(TClippingWindow*, SInt16) {}
void ClippingWindowSetSlotPosition(TClippingWindow*, SlotPosition) {}
