#include "items/PXItemServices.h"
#include "foundation/PXBundles.h"
#include "foundation/PXFileQueries.h"
#include "platform/memory/Memory.h"
#include "settings/PXPropertySetters.h"

#include "model/PXDocks.h"

DockHandle gDragOverDock = nullptr;

void DeleteClippingWindow(TClippingWindow*) {}
void CloseClippingWindow(TClippingWindow*) {}
void ClippingWindowSetDock(TClippingWindow*, DockHandle) {}
void ClippingWindowSetLayer(TClippingWindow*, SInt16) {}
void ClippingWindowSetSlotPosition(TClippingWindow*, SlotPosition) {}
