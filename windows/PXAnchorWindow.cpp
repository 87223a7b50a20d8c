/*
 * Keeps one shared overlay window that marks an anchor position on a target rectangle.
 * GetAnchorWindow returns the current window or makes one, whose constructor registers it in the
 * global pointer; the destructor clears that pointer, so the next call makes a new one. ShowAnchor
 * works out the mark's place and moves or glides the window there.
 */
#include "windows/PXAnchorWindow.h"

#include "app/PXProgramIcons.h"
#include "foundation/PXErrors.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/icons/Icons.h"
#include "platform/ui/Windows.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXRectConversions.h"

namespace {

constexpr SInt16 kMarkSize = 24;
// The icon is centred in the mark: 4 + 16 + 4 makes the 24 of kMarkSize, so these change together.
constexpr SInt16 kIconInset = 4, kIconSize = 16;
constexpr CGFloat kMarkRadius = 4, kMarkAlpha = 0.66;
constexpr UInt8 kGlideSpeed = 128;
constexpr WindowAttributes kMarkAttributes =
    kWindowIgnoreClicksAttribute | kWindowNoShadowAttribute;

TAnchorWindow* gAnchorWindow = nullptr;

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

} // namespace

// In a target of top 0, left 0, bottom 600, right 800, a 24 x 24 mark goes to v 575, h 775 for
// anchor 4 (600 - 24 - 1 and 800 - 24 - 1), and to v 1, h 388 for anchor 5.
Point AnchorMarkTopLeft(const Rect& t, UInt8 anchor, SInt16 w, SInt16 h) {
    const SInt16 cx = SInt16(t.left + (t.right - t.left) / 2);
    const SInt16 cy = SInt16(t.top + (t.bottom - t.top) / 2);
    const SInt16 left = SInt16(t.left + 1), right = SInt16(t.right - w - 1);
    const SInt16 top = SInt16(t.top + 1), bottom = SInt16(t.bottom - h - 1);
    const SInt16 middleH = SInt16(cx - w / 2), middleV = SInt16(cy - h / 2);
    switch (anchor) {
    case 1:
        return Point{top, left};
    case 2:
        return Point{top, right};
    case 3:
        return Point{bottom, left};
    case 4:
        return Point{bottom, right};
    case 5:
        return Point{top, middleH};
    case 6:
        return Point{bottom, middleH};
    case 7:
        return Point{middleV, left};
    case 8:
        return Point{middleV, right};
    default:
        return Point{middleV, middleH};
    }
}

TAnchorWindow::TAnchorWindow(LStream* stream) : TCustomWindowFader(stream) {
    gAnchorWindow = this;
}

TAnchorWindow::~TAnchorWindow() {
    // A newer window may have registered itself meanwhile; its pointer must survive this one's
    // end.
    if (gAnchorWindow == this)
        gAnchorWindow = nullptr;
}

void TAnchorWindow::DrawSelf() {
    DrawInWindow([](CGContextRef c, CGRect r) {
        ClearToShow(c, r);
        CGContextSetRGBFillColor(c, 0, 0, 0, kMarkAlpha);
        CGContextFillRoundedRect(c, r, kMarkRadius);
        if (IconRef icon = GetProgramIcon("Anchor.icns")) {
            const CGRect iconRect = CGRectMake(kIconInset, kIconInset, kIconSize, kIconSize);
            PlotIconRefInContext(c, &iconRect, kAlignNone, kTransformNone, nullptr,
                                 kPlotIconRefNormalFlags, icon);
        }
    });
}

void TAnchorWindow::ShowAnchor(const Rect& target, UInt8 anchor, Boolean animate) {
    if (anchor == mLastAnchor && SameRect(target, mLastTarget))
        return;
    // The mark's size is read from the window itself, so the placement follows its real bounds.
    Rect port;
    GetWindowPortBounds(GetMacWindow(), &port);
    const Point at = AnchorMarkTopLeft(target, anchor, SInt16(port.right - port.left),
                                       SInt16(port.bottom - port.top));
    if (animate)
        AnimateMoveTo(at.h, at.v, kGlideSpeed);
    else
        MoveWindowTo(at.h, at.v);
    // Remembered as soon as the move is asked for, so repeated calls with the same place during a
    // drag do not start the glide again.
    mLastAnchor = anchor;
    mLastTarget = target;
}

TAnchorWindow* GetAnchorWindow() {
    if (gAnchorWindow)
        return gAnchorWindow;
    auto* window = MakeCustomWindowOf<TAnchorWindow>(kAnchorWindowLayoutID, nullptr,
                                                     kOverlayWindowClass, kMarkAttributes);
    // No assignment to gAnchorWindow is needed here, since the constructor has made it.
    window->DoSetBounds(Rect{0, 0, kMarkSize, kMarkSize});
    return window;
}

TAnchorWindow* FindAnchorWindow() {
    return gAnchorWindow;
}
