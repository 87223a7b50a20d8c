/*
 * Sizes, places and draws the small label that names a dock item, and owns the two shared windows
 * that show it. A caller gives the text with SetText and then calls PlaceBeside, which measures
 * the text, works out a rectangle and passes it to SetBounds. SetBounds draws at once: DrawLabel
 * gathers the stored state into a look, and DrawNameLabel paints it. SetText has to come first
 * because it clears the placement that PlaceBeside stores. The look preference is read afresh for
 * measuring, drawing and regions, but the shadow is settled when a window is made.
 */
#include "windows/PXNameWindow.h"

#include "app/PXInit.h"
#include "dockwindow/PXDockGeometry.h"
#include "foundation/PXLabelText.h"
#include "foundation/PXScreens.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXRectConversions.h"
#include "theme/primitives/PXTextDrawing.h"

#include <algorithm>

namespace {

// Set by the two getters and reset by the destructor, so deleting a window also lets the next
// request make a new one.
TNameWindow* gFloatingNameWindow = nullptr;
TNameWindow* gStandardNameWindow = nullptr;

// The lozenge's window definition features: ignores clicks in the frame,
// has no title bar, may be resized and moved by the program, and takes its
// regions from the definition.
constexpr UInt32 kNameWindowFeatures = 0x40000353;
// The group just above normal windows that the standard label joins.
constexpr int kAboveNormalGroup = 2;

// The yellow look's margins around its text, and the lozenge's inset.
constexpr SInt16 kYellowMarginH = 4, kYellowMarginV = 2;
// Applied to all four sides of the body, and to the pointer's tip as well, so a clear edge of 2
// stays around the shape.
constexpr CGFloat kLozengeInset = 2;
// The lozenge's backing: dark enough that its white text reads on any
// desktop, light or busy, and, where no compositor blends the window with
// what lies behind it, opaque enough that the window keeps its body rather
// than only the strokes of its text.
constexpr CGFloat kLozengeAlpha = 0.75;

Rect MakeRect(SInt32 left, SInt32 top, SInt32 right, SInt32 bottom) {
    // PinnedRect takes top and left first, so the order of the arguments changes here.
    return PinnedRect(top, left, bottom, right);
}

SInt32 RectWidth(const Rect& r) {
    // Works in 32 bits: a rectangle from -20000 to 20000 is 40000 wide, more than an SInt16 holds.
    return SInt32(r.right) - r.left;
}
SInt32 RectHeight(const Rect& r) {
    return SInt32(r.bottom) - r.top;
}

TNameWindow* MakeNameWindow(WindowClass windowClass) {
    // Static, so the address passed on below stays valid after this function returns.
    static const WindowDefSpec def = {kWindowDefProcPtr, NameWindowDefProc, nullptr};
    WindowAttributes attributes = kWindowIgnoreClicksAttribute;
    // Decided once per window. After the preference changes, the windows have to be deleted and
    // made again for the shadow to match the look.
    if (gPrefs.UseAquaTooltips)
        attributes |= kWindowNoShadowAttribute;
    auto* window =
        MakeCustomWindowOf<TNameWindow>(kNameWindowLayoutID, &def, windowClass, attributes);
    // The third argument lists attributes to clear: without this the label could vanish whenever
    // the program is not the front one.
    ChangeWindowAttributes(window->GetMacWindow(), 0, kWindowHideOnSuspendAttribute);
    return window;
}

// The lozenge's text, drawn three times for an engraved look: a faint shadow
// below, the text in half-black, and white one pixel above.
void DrawLozengeText(CGContextRef c, CFStringRef text, CGRect r) {
    // The order matters, since each pass paints over the one before and white must end on top. In
    // Core Graphics space y grows upward, so -1 is one pixel lower.
    struct Pass {
        CGFloat dy, grey, alpha;
    } passes[] = {{-1, 0, 0.1}, {0, 0, 0.5}, {1, 1, 1.0}};
    // Smoothing with coloured edges suits an opaque ground; on a see-through window it would leave
    // coloured fringes.
    CGContextSetShouldSmoothFonts(c, false);
    for (const Pass& pass : passes) {
        CGRect box = CGRectOffset(r, 0, pass.dy);
        CGContextSetRGBFillColor(c, pass.grey, pass.grey, pass.grey, pass.alpha);
        HIThemeTextInfo info = MessageTextInfo();
        const float scale = float(gPrefs.ToolTipScaling);
        // A null text skips the first draw and goes straight to the placeholder, as does a text
        // that fails to draw.
        if (!text || HIThemeDrawTextBoxScaled(text, &box, &info, c, kHIThemeOrientationNormal,
                                              scale) != noErr) {
            info = MessageTextInfo();
            HIThemeDrawTextBoxScaled(kPXUnDrawableTextPlaceholder, &box, &info, c,
                                     kHIThemeOrientationNormal, scale);
        }
    }
    CGContextSetRGBFillColor(c, 0, 0, 0, 1.0);
}

// The pointer at the lozenge's bottom (label above its item) or top.
void FillLozengePointer(CGContextRef c, CGRect p, const NameLabelLook& look) {
    const CGFloat length = look.pointerLength;
    // The left corner of the pointer's base. The offset is subtracted because it is window centre
    // minus target centre: in a port 100 wide starting at 0, an offset of 10 gives 34, so the tip
    // falls at 40, 10 left of the middle.
    const CGFloat px =
        p.origin.x + (p.size.width - kNameLabelPointerWidth) / 2 - CGFloat(look.pointerOffset);
    const CGFloat half = kNameLabelPointerWidth / 2.0;
    // For a label above its item the tip is at the low end of y. With a port from 0 to 27 and a
    // length of 6, the tip is at 2 and the base at 8, just where the body starts.
    const CGFloat tip = look.side == kNameLabelAbove ? p.origin.y + kLozengeInset
                                                     : CGRectGetMaxY(p) - kLozengeInset;
    const CGFloat base = look.side == kNameLabelAbove ? tip + length : tip - length;
    CGContextBeginPath(c);
    CGContextMoveToPoint(c, px, base);
    CGContextAddLineToPoint(c, px + half, tip);
    CGContextAddLineToPoint(c, px + kNameLabelPointerWidth, base);
    CGContextClosePath(c);
    CGContextFillPath(c);
}

void DrawLozenge(CGContextRef c, CGRect p, const NameLabelLook& look) {
    CGRect r = p;
    const bool pointer =
        look.pointerShown && (look.side == kNameLabelAbove || look.side == kNameLabelBelow);
    if (pointer) {
        // The pointer's strip is cut off before the inset, so body and pointer meet along the base
        // without overlapping. An overlap of two see-through fills would show as a darker patch.
        r.size.height -= look.pointerLength;
        if (look.side == kNameLabelAbove)
            r.origin.y += look.pointerLength;
    }
    r = CGRectInset(r, kLozengeInset, kLozengeInset);
    CGContextSetRGBFillColor(c, 0, 0, 0, kLozengeAlpha);
    CGContextFillRoundedEndRect(c, r);
    if (pointer)
        FillLozengePointer(c, p, look);
    DrawLozengeText(c, look.text, r);
}

void DrawYellowLabel(CGContextRef c, CGRect p, const NameLabelLook& look) {
    CGContextSetRGBFillColor(c, 1.0, 1.0, 0.8, 1.0);
    CGContextFillRect(c, p);
    // A text of 30 by 12 gets a window of 38 by 17, which leaves a box of 30 by 13 here.
    CGRect text = CGRectMake(p.origin.x + kYellowMarginH, p.origin.y + kYellowMarginV,
                             p.size.width - 2 * kYellowMarginH, p.size.height - 2 * kYellowMarginV);
    DrawLabelText(look.dock, look.text, text, false, 0, c, kPXTextTargetTabs, false, 0, false, true,
                  0, 0, 0, 1);
}

} // namespace

// ---- Size and place ------------------------------------------------------------

NameLabelSize CalcNameLabelSize(Boolean lozenge, SInt32 textWidth, SInt32 textHeight, UInt8 side) {
    // Zeroed, so the yellow look and the sides right and left report no pointer and a length of 0.
    NameLabelSize size{};
    if (!lozenge) {
        size.width = PinToSInt16(textWidth + 8);
        size.height = PinToSInt16(textHeight + 5);
        return size;
    }
    // The rounded ends take the text's height between them.
    size.width = PinToSInt16(textWidth + textHeight + 7);
    SInt32 height = textHeight + 7;
    if (side == kNameLabelAbove || side == kNameLabelBelow) {
        height += kNameLabelPointerLength;
        size.pointerShown = true;
        size.pointerLength = kNameLabelPointerLength;
    }
    size.height = PinToSInt16(height);
    return size;
}

Rect CalcNameLabelRect(const Rect& t, const Rect& f, UInt8 side, Boolean besideFrame, SInt16 w,
                       SInt16 h) {
    // Centring follows the target even when besideFrame is set; the frame only supplies the edge
    // that the label touches. A label wider than its item sticks out on both sides: a target from
    // 100 to 148 and a width of 81 give a left of 84.
    const SInt32 centredLeft = t.left + (RectWidth(t) - w) / 2;
    const SInt32 centredTop = t.top + (RectHeight(t) - h) / 2;
    switch (side) {
    case kNameLabelAbove: {
        const SInt32 bottom = besideFrame ? f.top : t.top;
        return MakeRect(centredLeft, bottom - h, centredLeft + w, bottom);
    }
    case kNameLabelBelow: {
        const SInt32 top = besideFrame ? f.bottom : t.bottom;
        return MakeRect(centredLeft, top, centredLeft + w, top + h);
    }
    case kNameLabelRight: {
        const SInt32 left = besideFrame ? f.right : t.right;
        return MakeRect(left, centredTop, left + w, centredTop + h);
    }
    case kNameLabelLeft: {
        const SInt32 right = besideFrame ? f.left : t.left;
        return MakeRect(right - w, centredTop, right, centredTop + h);
    }
    default:
        return Rect{0, 0, 0, 0};
    }
}

SInt32 CalcNameLabelPointerOffset(const Rect& window, const Rect& target) {
    const SInt32 cx = target.left + RectWidth(target) / 2;
    const SInt32 wx = window.left + RectWidth(window) / 2;
    // A window of 81 by 27 allows 25 either way. The floor of 0 keeps the bounds in order for
    // std::clamp when the window is narrower than it is high, and the pointer then stays centred.
    const SInt32 limit = std::max<SInt32>((RectWidth(window) - RectHeight(window)) / 2 - 2, 0);
    return std::clamp(wx - cx, -limit, limit);
}

// ---- Drawing ----------------------------------------------------------------------

void DrawNameLabel(CGContextRef c, CGRect p, const NameLabelLook& look) {
    if (!c)
        return;
    CGContextSaveGState(c);
    // Wipes the last drawing to fully clear; otherwise see-through fills would build up with each
    // redraw.
    CGContextClearRect(c, p);
    if (look.lozenge)
        DrawLozenge(c, p, look);
    else
        DrawYellowLabel(c, p, look);
    CGContextRestoreGState(c);
}

// ---- The window -------------------------------------------------------------------

TNameWindow::TNameWindow(LStream* stream) : TCustomWindowFader(stream) {}

TNameWindow::~TNameWindow() {
    if (gFloatingNameWindow == this)
        gFloatingNameWindow = nullptr;
    if (gStandardNameWindow == this)
        gStandardNameWindow = nullptr;
}

void TNameWindow::SetText(DockHandle dock, CFStringRef text) {
    SuspendScreenUpdates();
    // Holds its own reference, so the caller may release the text. Nothing is drawn here; the new
    // text appears with the next drawing.
    mText = CFRef<CFStringRef>::Retain(text);
    mDock = dock;
    mTarget = mDockFrame = Rect{0, 0, 0, 0};
    // mPointerLength may keep its old value, because drawing uses it only while this flag is set.
    mPointerShown = false;
    mSide = 0;
    ResumeScreenUpdates();
}

void TNameWindow::PlaceBeside(const Rect& target, const Rect& dockFrame, UInt8 side,
                              Boolean besideFrame, Boolean animate) {
    FocusDraw();
    mTarget = target;
    mDockFrame = dockFrame;
    mSide = side;
    NameLabelSize size;
    if (gPrefs.UseAquaTooltips) {
        float width = 1, height = 1;
        MeasureMessageText(mText.get(), &width, &height);
        const double scale = gPrefs.ToolTipScaling;
        // The scaled measure is truncated: 33.5 at a scale of 1.5 becomes 50. Drawing uses the
        // same scale, so box and text agree.
        size = CalcNameLabelSize(true, SInt32(width * scale), SInt32(height * scale), side);
    } else {
        Point text = {1, 1};
        GetDockTextDimensions(mDock, mText.get(), &text, kPXTextTargetTabs);
        size = CalcNameLabelSize(false, text.h, text.v, side);
    }
    // Stored before SetBounds, which draws at once and reads both.
    mPointerShown = size.pointerShown;
    mPointerLength = size.pointerLength;
    Rect n = CalcNameLabelRect(target, dockFrame, side, besideFrame, size.width, size.height);
    Rect screen;
    // Pinning can push the label sideways, off the item's centre; DrawLabel works out the pointer
    // from the window's real bounds to make up for it. If no screen is found, the rectangle is
    // used as it is.
    if (GetDominantScreenRect(&target, &screen, true) == noErr)
        PinRectInRect(&n, &screen);
    if (!animate) {
        SetBounds(n);
        return;
    }
    // Grow or shrink about the current centre, then glide to the new place.
    Rect now;
    GetGlobalBounds(now);
    // A window from 100 to 160 that becomes 81 wide starts at 90. The size is final before the
    // glide, so the animation only has to move the window.
    const SInt32 left = now.left + (RectWidth(now) - size.width) / 2;
    const SInt32 top = now.top + (RectHeight(now) - size.height) / 2;
    SetBounds(MakeRect(left, top, left + size.width, top + size.height));
    AnimateMoveTo(n.left, n.top, 128);
}

void TNameWindow::SetBounds(const Rect& bounds) {
    // The bounds change first, because DrawLabel reads them back to aim the pointer.
    DoSetBounds(bounds);
    FocusDraw();
    DrawContent();
}

void TNameWindow::DrawContent() {
    DrawInWindow([this](CGContextRef c, CGRect p) { DrawLabel(c, p); });
}

void TNameWindow::DrawLabel(CGContextRef c, CGRect p) {
    Rect global;
    GetTargetGlobalBounds(global);
    const NameLabelLook look = {mText.get(),
                                mDock,
                                gPrefs.UseAquaTooltips,
                                mPointerShown,
                                mSide,
                                mPointerLength,
                                CalcNameLabelPointerOffset(global, mTarget)};
    DrawNameLabel(c, p, look);
    GrafPtr saved;
    GetPort(&saved);
    // The port is switched only to mark the drawn area for flushing to the screen, then put back
    // for the caller.
    SetPort(GetMacPort());
    CGContextDirtyRect(c, p);
    SetPort(saved);
}

// ---- The two windows ----------------------------------------------------------------

TNameWindow* GetFloatingNameWindow() {
    if (!gFloatingNameWindow)
        gFloatingNameWindow = MakeNameWindow(kUtilityWindowClass);
    return gFloatingNameWindow;
}

TNameWindow* GetStandardNameWindow() {
    if (!gStandardNameWindow) {
        TNameWindow* window = MakeNameWindow(kHelpWindowClass);
        // The group number counts from 1 and the array from 0. Without a group the window keeps
        // the one its class gives it.
        if (WindowGroupRef group = gWindowGroups[kAboveNormalGroup - 1])
            SetWindowGroup(window->GetMacWindow(), group);
        // Stored last, so if making the window throws, the pointer stays null and the next call
        // tries again.
        gStandardNameWindow = window;
    }
    return gStandardNameWindow;
}

Boolean IsNameWindow(WindowRef window) {
    if (!window)
        return false;
    // Looks at the pointers directly, since the getters would make a window just to compare it.
    return (gFloatingNameWindow && gFloatingNameWindow->GetMacWindow() == window) ||
           (gStandardNameWindow && gStandardNameWindow->GetMacWindow() == window);
}

void HideNameWindowsNow() {
    for (TNameWindow* window : {gStandardNameWindow, gFloatingNameWindow})
        if (window && window->IsVisible()) {
            window->SetAlphaNow(0.0f);
            window->Hide();
        }
}

void DeleteNameWindows() {
    // Deleting null does nothing, and each destructor resets its own shared pointer.
    delete gStandardNameWindow;
    delete gFloatingNameWindow;
}

// ---- Window definition ----------------------------------------------------------------

SInt32 NameWindowDefProc(SInt16, WindowRef window, SInt16 message, void* parameter) {
    switch (message) {
    case kWindowMsgGetFeatures:
        if (parameter)
            *static_cast<UInt32*>(parameter) = kNameWindowFeatures;
        return 1;
    case kWindowMsgGetRegion: {
        auto* rec = static_cast<GetWindowRegionRec*>(parameter);
        if (!rec || !rec->winRgn)
            return 0;
        const WindowRegionCode code = rec->regionCode;
        // Structure and content are the same rectangle, so there is no frame. The lozenge reports
        // an empty opaque region, as what lies behind it must show through.
        const bool whole = code == kWindowStructureRgn || code == kWindowContentRgn ||
                           (code == kWindowOpaqueRgn && !gPrefs.UseAquaTooltips);
        if (!whole) {
            SetEmptyRgn(rec->winRgn);
            return 0;
        }
        GrafPtr saved;
        GetPort(&saved);
        // The conversion to global coordinates works on the current port, so the window's port has
        // to be set around it.
        SetPort(GetWindowPort(window));
        Rect bounds;
        GetWindowPortBounds(window, &bounds);
        LocalToGlobalRect(&bounds);
        SetPort(saved);
        RectRgn(rec->winRgn, &bounds);
        return 0;
    }
    case kWindowMsgHitTest:
        return wInContent;
    default:
        return 0;
    }
}
