#include "dockwindow/DockWindow.h"

#include "dockwindow/PXDockDrawing.h"
#include "model/PXDocks.h"

#include <algorithm>

TDockWindow::TDockWindow(LStream* stream) : TCustomWindowFader(stream) {}

TDockWindow::~TDockWindow() = default;

// ---- Geometry -----------------------------------------------------------------

namespace {

SInt16 Clamp16(long value) {
    return SInt16(std::clamp(value, 1L, 32767L));
}

// The name bar runs along one side: 1 bottom, 2 top, 3 left, 4 right.
bool NameBarAcross(UInt8 side) {
    return side == 1 || side == 2;
}

} // namespace

OSStatus PXComputeDockLayout(DockHandle dock, PXDockLayout* layout) {
    if (!dock || !*dock || !layout)
        return paramErr;
    SInt16 lineHeight = 0;
    if (GetDockFontLineHeight(dock, &lineHeight, 0) != noErr || lineHeight < 0)
        lineHeight = 0;
    const DockRecord* d = *dock;
    const long icon = d->iconSize;
    // Each cell holds the icon with a margin all round and, when the dock
    // shows item names, one line for the name below it.
    const long cellWidth = icon + 2 * kDockSlotMargin;
    const long cellHeight = icon + 2 * kDockSlotMargin + (d->showName ? lineHeight : 0);
    const long nameBar = d->currentItemName ? lineHeight + 3 : 0;
    const UInt8 side = d->currentItemNamePosition;
    long width = 2L * kDockWindowBorder + long(std::max<SInt16>(d->columns, 0)) * cellWidth;
    long height = 2L * kDockWindowBorder + long(std::max<SInt16>(d->rows, 0)) * cellHeight;
    if (NameBarAcross(side))
        height += nameBar;
    else
        width += nameBar;
    layout->cellWidth = Clamp16(cellWidth);
    layout->cellHeight = Clamp16(cellHeight);
    layout->nameBar = SInt16(nameBar);
    layout->slotsOrigin.v = SInt16(kDockWindowBorder + (side == 2 ? nameBar : 0));
    layout->slotsOrigin.h = SInt16(kDockWindowBorder + (side == 3 ? nameBar : 0));
    layout->width = Clamp16(width);
    layout->height = Clamp16(height);
    return noErr;
}

void TDockWindow::DrawSelf() {
    PaintDockWindow(mDock); // a dock that cannot be drawn leaves the surface as it was
}
