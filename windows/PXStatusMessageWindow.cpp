/*
 * Shows a short text in a dark see-through bubble that is sized to fit it. GetStatusMessageWindow
 * finds or makes the shared window, SetMessage stores, measures, resizes and draws, and the two
 * placing methods move the result. Centring uses the window's current size, so it belongs after
 * SetMessage.
 */
#include "windows/PXStatusMessageWindow.h"

#include "foundation/PXErrors.h"
#include "foundation/PXLabelText.h"
#include "platform/graphics/QuickDraw.h"
#include "platform/text/ThemeText.h"
#include "platform/ui/Windows.h"
#include "theme/primitives/PXPaths.h"
#include "theme/primitives/PXRectConversions.h"
#include "theme/primitives/PXTextDrawing.h"

namespace {

constexpr SInt16 kMarginH = 8, kMarginV = 6;
constexpr CGFloat kBubbleRadius = 8, kBubbleAlpha = 0.66;
constexpr WindowAttributes kMessageAttributes =
    kWindowIgnoreClicksAttribute | kWindowNoShadowAttribute;

TStatusMessageWindow* gStatusWindow = nullptr;

} // namespace

Point StatusMessageSizeForText(float width, float height) {
    // Point lists the vertical part first. A text measured 100.7 by 14.2 gives 100 + 16 = 116
    // across and 14 + 12 = 26 down.
    return Point{TextExtentAsCoordinate(float(TextExtentAsCoordinate(height) + 2 * kMarginV)),
                 TextExtentAsCoordinate(float(TextExtentAsCoordinate(width) + 2 * kMarginH))};
}

TStatusMessageWindow::TStatusMessageWindow(LStream* stream) : TCustomWindowFader(stream) {
    // The window registers itself here, which is why GetStatusMessageWindow returns the new window
    // without storing it.
    gStatusWindow = this;
}

TStatusMessageWindow::~TStatusMessageWindow() {
    if (gStatusWindow == this)
        gStatusWindow = nullptr;
}

void TStatusMessageWindow::DrawSelf() {
    DrawInWindow([this](CGContextRef c, CGRect r) {
        ClearToShow(c, r);
        CGContextSetRGBFillColor(c, 0, 0, 0, kBubbleAlpha);
        CGContextFillRoundedRect(c, r, kBubbleRadius);
        if (!mMessage)
            return;
        HIThemeTextInfo info = MessageTextInfo();
        const HIRect box = CGRectInset(r, kMarginH, kMarginV);
        // Coloured smoothing would leave fringes on the see-through bubble.
        CGContextSetShouldSmoothFonts(c, false);
        CGContextSetRGBFillColor(c, 1, 1, 1, 1);
        // If the message cannot be drawn, the placeholder takes its place, so the bubble is not
        // left blank.
        if (HIThemeDrawTextBox(mMessage.get(), &box, &info, c, kHIThemeOrientationNormal) != noErr)
            HIThemeDrawTextBox(kPXUnDrawableTextPlaceholder, &box, &info, c,
                               kHIThemeOrientationNormal);
        CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    });
}

void TStatusMessageWindow::SetMessage(CFStringRef text) {
    // CFRetain must not be given null, hence the test. The retain comes before the old message is
    // let go, so passing in the text already held is fine.
    mMessage.reset(text ? CFStringRef(CFRetain(text)) : nullptr);
    float width = 1, height = 1;
    MeasureMessageText(mMessage.get(), &width, &height);
    const Point size = StatusMessageSizeForText(width, height);
    // Resized before drawing, so that the bubble fills the new bounds.
    ResizeWindowTo(size.h, size.v);
    DrawSelf();
}

void TStatusMessageWindow::CentreOnWindow(WindowRef window) {
    if (!window) {
        RepositionWindow(GetMacWindow(), nullptr, kWindowCenterOnMainScreen);
        return;
    }
    Rect target, own;
    GetWindowBounds(window, kWindowContentRgn, &target);
    GetWindowBounds(GetMacWindow(), kWindowContentRgn, &own);
    const SInt16 width = SInt16(own.right - own.left), height = SInt16(own.bottom - own.top);
    // With a target from 100 to 500 and a bubble 116 wide, the left edge is 100 + (400 - 116) / 2
    // = 242. A bubble larger than the target sticks out evenly.
    MoveWindowTo(SInt16(target.left + (target.right - target.left - width) / 2),
                 SInt16(target.top + (target.bottom - target.top - height) / 2));
}

void TStatusMessageWindow::PlaceAtAlertPosition(WindowRef window) {
    RepositionWindow(GetMacWindow(), window,
                     window ? kWindowAlertPositionOnParentWindowScreen
                            : kWindowAlertPositionOnMainScreen);
}

TStatusMessageWindow* GetStatusMessageWindow(Boolean create) {
    if (gStatusWindow || !create)
        return gStatusWindow;
    return MakeCustomWindowOf<TStatusMessageWindow>(kStatusMessageWindowLayoutID, nullptr,
                                                    kOverlayWindowClass, kMessageAttributes);
}
