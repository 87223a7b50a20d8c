#include "dockwindow/DockWindow.h"

#include "model/PXDocks.h"
#include "model/PXSlots.h"
#include "theme/primitives/PXPaths.h"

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

// ---- Drawing --------------------------------------------------------------------

namespace {

// Begins a path of the rounded rectangle, its radius limited to half a side.
void AddRoundedRect(CGContextRef c, CGRect r, CGFloat radius) {
    BuildRoundedRectPath(c, r, std::min({radius, r.size.width / 2, r.size.height / 2}));
}

// A window-local rectangle (top-left origin, y down) in the context's y-up
// space of a port portHeight pixels high.
CGRect Flipped(CGFloat left, CGFloat top, CGFloat width, CGFloat height, CGFloat portHeight) {
    return CGRectMake(left, portHeight - top - height, width, height);
}

void DrawBackground(CGContextRef c, DockHandle dock, CGFloat width, CGFloat height) {
    // The translucency setting lets at most half of what lies behind show
    // through, so that the dock stays visible where the display cannot blend
    // windows (there, pixels less than half opaque are not shown at all).
    const CGFloat alpha = std::max(128.0, 255.0 - (*dock)->backgroundTranslucency / 2.0) / 255.0;
    CGContextSetRGBFillColor(c, 0.30, 0.32, 0.36, alpha);
    AddRoundedRect(c, CGRectMake(0, 0, width, height), kDockCornerRadius);
    CGContextFillPath(c);
}

// One rounded square where each filled slot of the current layer shows its
// icon.
void DrawFilledSlots(CGContextRef c, DockHandle dock, const PXDockLayout& layout,
                     CGFloat portHeight) {
    const SInt16 layer = (*dock)->currentLayer;
    const SInt16 rows = (*dock)->rows, columns = (*dock)->columns;
    const CGFloat icon = (*dock)->iconSize;
    CGContextSetRGBFillColor(c, 0.80, 0.82, 0.86, 1.0);
    for (SInt16 row = 0; row < rows; row++)
        for (SInt16 column = 0; column < columns; column++) {
            if (IsSlotEmpty(dock, MakeSlotPosition(row, column), layer))
                continue;
            const CGFloat left =
                layout.slotsOrigin.h + CGFloat(column) * layout.cellWidth + kDockSlotMargin;
            const CGFloat top =
                layout.slotsOrigin.v + CGFloat(row) * layout.cellHeight + kDockSlotMargin;
            AddRoundedRect(c, Flipped(left, top, icon, icon, portHeight), kDockIconCornerRadius);
            CGContextFillPath(c);
        }
}

} // namespace

OSStatus TDockWindow::PaintDock() {
    CGrafPtr port = GetMacPort();
    if (!mDock || !*mDock || !port)
        return paramErr;
    PXDockLayout layout;
    OSStatus err = PXComputeDockLayout(mDock, &layout);
    if (err)
        return err;
    Rect portRect;
    GetWindowPortBounds(GetMacWindow(), &portRect);
    const CGFloat width = portRect.right - portRect.left;
    const CGFloat height = portRect.bottom - portRect.top;
    CGContextRef c = nullptr;
    if ((err = QDBeginCGContext(port, &c)) != noErr)
        return err;
    CGContextClearRect(c, CGRectMake(0, 0, width, height));
    DrawBackground(c, mDock, width, height);
    DrawFilledSlots(c, mDock, layout, height);
    return QDEndCGContext(port, &c);
}

OSStatus TDockWindow::DrawDock() {
    OSStatus err = PaintDock();
    if (err)
        return err;
    // The surface is already painted: it only needs showing. Invalidating
    // would ask for a draw-content event, which paints it all over again.
    Rect portRect;
    GetWindowPortBounds(GetMacWindow(), &portRect);
    return QDAddRectToDirtyRegion(GetMacPort(), &portRect);
}

void TDockWindow::DrawSelf() {
    PaintDock(); // a dock that cannot be drawn leaves the surface as it was
}
