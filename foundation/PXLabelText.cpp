/*
 * Draws and measures dock text, draws theme text boxes scaled or turned, and snaps size settings
 * to preferred values. Drawing and measuring both start from DockLabelFont, which yields either a
 * theme font with a scale or a classic font, size and style, so the two must keep using the same
 * choice to agree. Turned labels rotate the context and then go through the ordinary label path.
 * The measuring code borrows the current port's text settings and puts them back, and the
 * transforming functions save and restore the context's graphics state.
 */
#include "foundation/PXLabelText.h"

#include "foundation/PXColourLuminance.h"
#include "model/PXDocks.h"
#include "platform/graphics/CGRef.h"
#include "settings/PXDockFont.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXImageSources.h"
#include "theme/primitives/PXRectConversions.h"
#include "theme/primitives/PXTextDrawing.h"

#include <cmath>
#include <initializer_list>

namespace {

constexpr float kEmbossAlphaFactor = 0.5f;
constexpr int kBitmapMargin = 2;

// The font a dock uses for a target.
struct LabelFont {
    // Stays at the current port font when the dock uses a classic font, which is why
    // GetDockTextDimensions sets the port's font before measuring.
    UInt16 themeFontID = kThemeCurrentPortFont;
    double scale = 1.0;
    // Filled only when appearance is false; with a theme font these stay 0.
    SInt16 font = 0, size = 0;
    UInt8 style = 0;
    Boolean appearance = false;
};

LabelFont DockLabelFont(DockHandle dock, UInt8 target) {
    LabelFont f;
    f.appearance = DockUsesAppearanceFont(dock, target);
    if (f.appearance) {
        UInt8 choice = 0;
        GetDockAppearanceFont(dock, &choice, &f.scale, target);
        f.themeFontID = ThemeFontForAppearanceFont(choice, false);
    } else {
        GetDockFontSettings(dock, &f.font, &f.size, &f.style, target);
    }
    return f;
}

Boolean IsLabelFont(UInt16 id) {
    return id == kPXThemeFileLabelFont || id == kPXThemeDockLabelFont;
}

// The emboss copy's offset for an orientation: dark labels get a white copy
// moved the one way, others a black copy moved the other.
CGPoint EmbossOffset(SInt8 orientation, bool veryDark) {
    // For an ordinary label (the default case) a very dark text puts its white copy at (0, -1) and
    // any other text its black copy at (0, 1). Cases 2 and 3 are offsets in the turned coordinates
    // of DrawRotatedLabelText.
    CGFloat d = veryDark ? 1 : -1;
    switch (orientation) {
    case 0:
        return {0, d};
    case 2:
        return {d, 0};
    case 3:
        return {-d, 0};
    default:
        return {0, -d};
    }
}

// The label font's bitmap method: the text drawn into a bitmap of its own
// two pixels larger on each side, then placed in the rectangle grown by two.
void DrawLabelAsBitmap(CGContextRef context, CFStringRef text, CGRect rect, const LabelFont& f,
                       Boolean truncate, SInt16 truncation, Boolean smooth, float red, float green,
                       float blue) {
    // Fractions are dropped: a rectangle 100.7 by 20 gives w 100 and h 20, and with the margins a
    // bitmap of 104 by 24.
    int w = int(rect.size.width), h = int(rect.size.height);
    CGRef<CGColorSpaceRef> space(CreateSystemColorSpace());
    CGRef<CGContextRef> bitmap(
        space ? CGBitmapContextCreate(nullptr, size_t(w + 2 * kBitmapMargin),
                                      size_t(h + 2 * kBitmapMargin), 8, 0, space,
                                      kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host)
              : nullptr);
    // Without a bitmap the label is simply not drawn; the caller gets no error.
    if (!bitmap)
        return;
    CGRect inner = {{kBitmapMargin, 0}, {CGFloat(w), CGFloat(h)}};
    // The alpha is fixed at 1, so the caller's transparency plays no part in this method.
    DrawThemeTextInRect(bitmap, inner, text, red, green, blue, 1.0f, float(f.scale), f.themeFontID,
                        f.font, f.size, f.style, truncate, truncation, smooth);
    CGRef<CGImageRef> image(CGBitmapContextCreateImage(bitmap));
    if (!image)
        return;
    CGRect grown = rect;
    // A negative inset grows the rectangle by the same margin the bitmap has, so for whole-number
    // sizes the image is placed without scaling.
    InsetCGRect(&grown, -kBitmapMargin, -kBitmapMargin);
    CGContextDrawImage(context, grown, image);
    CGContextDirtyRect(context, grown);
}

} // namespace

void DrawLabelText(DockHandle dock, CFStringRef text, CGRect rect, Boolean truncate,
                   SInt16 truncation, CGContextRef context, UInt8 target, Boolean drawAsBitmap,
                   UInt8 transparency, Boolean emboss, Boolean noEmboss, float red, float green,
                   float blue, SInt8 orientation) {
    if (!text || !context || transparency == 255)
        return;
    Boolean smooth = DockUsesFontSmoothing(dock, target);
    LabelFont f = DockLabelFont(dock, target);
    // The two theme label fonts are special: they are drawn either through a bitmap in the given
    // colour, or directly in white without an emboss copy.
    if (f.appearance && IsLabelFont(f.themeFontID)) {
        // Returns before the emboss and alpha steps, so in this case only a transparency of 255,
        // tested above, has an effect.
        if (drawAsBitmap) {
            DrawLabelAsBitmap(context, text, rect, f, truncate, truncation, smooth, red, green,
                              blue);
            return;
        }
        emboss = false;
        red = green = blue = 1.0f;
    } else if (noEmboss) {
        emboss = false;
    }
    // The copy is drawn before the label so that the label covers it where they overlap.
    if (!gPrefs.DontEmbossText && emboss) {
        bool veryDark = IsVeryDarkCGColor(red, green, blue);
        float copy = veryDark ? 1.0f : 0.0f;
        CGPoint offset = EmbossOffset(orientation, veryDark);
        CGRect moved = {{rect.origin.x + offset.x, rect.origin.y + offset.y}, rect.size};
        UInt8 translucency = transparency;
        // A dock with translucency switched on and a non-zero background value fades the copy by
        // that value instead of the label's own transparency. For example 55 gives 200 / 255 *
        // 0.5, an alpha of about 0.39.
        if (dock && (*dock)->useTranslucency && (*dock)->backgroundTranslucency != 0)
            translucency = (*dock)->backgroundTranslucency;
        float alpha = (255 - translucency) / 255.0f * kEmbossAlphaFactor;
        DrawThemeTextInRect(context, moved, text, copy, copy, copy, alpha, float(f.scale),
                            f.themeFontID, f.font, f.size, f.style, truncate, truncation, smooth);
    }
    // The label itself keeps its own transparency: 51 gives 204 / 255, an alpha of 0.8.
    float alpha = float(255 - transparency) / 255.0f;
    DrawThemeTextInRect(context, rect, text, red, green, blue, alpha, float(f.scale), f.themeFontID,
                        f.font, f.size, f.style, truncate, truncation, smooth);
}

void DrawRotatedLabelText(DockHandle dock, CFStringRef text, CGRect rect, Boolean truncate,
                          SInt16 truncation, CGContextRef context, UInt8 target,
                          Boolean drawAsBitmap, UInt8 transparency, Boolean emboss,
                          Boolean noEmboss, Boolean otherWay, float red, float green, float blue) {
    if (!context)
        return;
    CGFloat w = rect.size.width, h = rect.size.height;
    CGContextSaveGState(context);
    // The origin moves to the rectangle's centre before the rotation, so the turn is about that
    // centre and not about the context's origin.
    CGContextTranslateCTM(context, rect.origin.x + w / 2, rect.origin.y + h / 2);
    CGContextRotateCTM(context, CGFloat(otherWay ? 3 * M_PI / 2 : M_PI / 2));
    // Width and height change places around the new origin: a rectangle 20 wide and 100 high
    // becomes one at (-50, -10), 100 wide and 20 high.
    CGRect turned = {{-h / 2, -w / 2}, {h, w}};
    // Orientations 2 and 3 undo the turn for the emboss offset: rotated back to the outer
    // coordinates, both put the copy where an unturned label has it, at (0, -1) for very dark
    // text.
    DrawLabelText(dock, text, turned, truncate, truncation, context, target, drawAsBitmap,
                  transparency, emboss, noEmboss, red, green, blue, SInt8(otherWay ? 2 : 3));
    CGContextRestoreGState(context);
}

void GetDockTextDimensions(DockHandle dock, CFStringRef text, Point* size, UInt8 target) {
    if (!size)
        return;
    if (!text) {
        size->v = 1;
        size->h = 1;
        return;
    }
    LabelFont f = DockLabelFont(dock, target);
    // Saved before any change, because the classic font is measured by setting it on the port,
    // which other drawing shares.
    SInt16 savedFont = GetPortTextFont(nullptr), savedSize = GetPortTextSize(nullptr);
    Style savedFace = GetPortTextFace(nullptr);
    if (!f.appearance) {
        TextFont(f.font);
        TextSize(f.size);
        TextFace(f.style);
    }
    HIThemeTextInfo info;
    info.fontID = f.themeFontID;
    float w = 1, h = 1;
    // A width of 0 measures without wrapping. If the text fails the placeholder is measured, and
    // if that fails too the size is 1 by 1.
    if (HIThemeGetTextDimensions(text, 0, &info, &w, &h, nullptr) != noErr &&
        HIThemeGetTextDimensions(kPXUnDrawableTextPlaceholder, 0, &info, &w, &h, nullptr) != noErr)
        w = h = 1;
    // The theme font was measured at its unscaled size, so the scale is applied afterwards: a
    // width of 45 at 0.75 is 33.75, cut to 33.
    if (f.appearance && f.scale != 1.0) {
        w = std::trunc(w * float(f.scale));
        h = std::trunc(h * float(f.scale));
    }
    // Must mirror the condition under which the port's font was set above.
    if (!f.appearance) {
        TextFont(savedFont);
        TextSize(savedSize);
        TextFace(savedFace);
    }
    size->h = TextExtentAsCoordinate(w);
    size->v = TextExtentAsCoordinate(h);
}

OSStatus HIThemeDrawTextBoxScaled(CFStringRef text, const HIRect* box, HIThemeTextInfo* info,
                                  CGContextRef context, HIThemeOrientation orientation,
                                  float scale) {
    if (!context || !box)
        return paramErr;
    CGContextSaveGState(context);
    // Moving before scaling keeps the box's origin where the caller put it; the other order would
    // scale the origin too.
    CGContextTranslateCTM(context, box->origin.x, box->origin.y);
    CGContextScaleCTM(context, scale, scale);
    // Divided by the scale so that the drawn box fills the original: 100 by 20 at scale 2 is laid
    // out as 50 by 10. The scale must not be 0.
    HIRect local = {{0, 0}, {box->size.width / scale, box->size.height / scale}};
    OSStatus err = HIThemeDrawTextBox(text, &local, info, context, orientation);
    CGContextRestoreGState(context);
    return err;
}

OSStatus HIThemeDrawTextBoxRotated(CFStringRef text, const HIRect* box, HIThemeTextInfo* info,
                                   CGContextRef context, HIThemeOrientation orientation,
                                   Boolean turnBack) {
    if (!context || !box)
        return paramErr;
    // The text runs along the box's height, so the local box has width and height exchanged.
    HIRect local = {{0, 0}, {box->size.height, box->size.width}};
    CGContextSaveGState(context);
    // The turn is about the context's origin, so the move that follows brings the box back into
    // place. For a box at (10, 20), 30 wide and 100 high, the local origin lands at (10, 120) when
    // turning back and at (40, 20) otherwise.
    if (turnBack) {
        CGContextRotateCTM(context, CGFloat(-M_PI / 2));
        CGContextTranslateCTM(context, -(box->origin.y + box->size.height), box->origin.x);
    } else {
        CGContextRotateCTM(context, CGFloat(M_PI / 2));
        CGContextTranslateCTM(context, box->origin.y, -(box->origin.x + box->size.width));
    }
    OSStatus err = HIThemeDrawTextBox(text, &local, info, context, orientation);
    CGContextRestoreGState(context);
    return err;
}

// ---- Snapping ------------------------------------------------------------------

namespace {

struct SnapRange {
    SInt16 low, high, to;
};

// Both ends of a range belong to it, the first matching range wins, and a value in no range is
// returned unchanged.
SInt16 SnapToRanges(SInt16 v, std::initializer_list<SnapRange> ranges) {
    for (const SnapRange& r : ranges)
        if (v >= r.low && v <= r.high)
            return r.to;
    return v;
}

} // namespace

OSStatus DrawThemeTabWithTitle(const Rect* bounds, ThemeTabStyle style, ThemeTabDirection direction,
                               ThemeTabTitleDrawUPP titleProc, URefCon userData) {
    constexpr SInt16 kLargeTabHeight = 26;
    constexpr SInt16 kTitleDepth = 32;
    // The tab is drawn without a title procedure, because the title has to be called for
    // separately with the moved rectangle.
    if (OSStatus err = DrawThemeTab(bounds, style, direction, nullptr, nullptr))
        return err;
    Rect title = *bounds;
    const bool across = direction == kThemeTabNorth || direction == kThemeTabSouth;
    const SInt16 thickness =
        across ? SInt16(title.bottom - title.top) : SInt16(title.right - title.left);
    // A tab 25 thick moves its title by 2, one 26 thick by 1.
    if (across)
        OffsetRect(&title, 0, thickness < kLargeTabHeight ? -2 : -1);
    else
        OffsetRect(&title, direction == kThemeTabEast ? 1 : -1, 0);
    if (titleProc)
        titleProc(&title, style, direction, kTitleDepth, true, userData);
    return noErr;
}

double SnapTabAlignment(double v) {
    if (v < 0)
        return 0.0;
    // The ends are excluded: 0.47 becomes 0.5 while 0.45 stays.
    if (v > 0.45 && v < 0.55)
        return 0.5;
    return v > 1.0 ? 1.0 : v;
}

double SnapFontScaling(double v) {
    return v > 0.9 && v < 1.05 ? 1.0 : v;
}

SInt16 SnapIconSize(SInt16 v) {
    // Sizes up to 2 become 0. Sizes near a multiple of 16 are pulled to it, so 17 gives 16, but 20
    // stays 20, and nothing caps sizes above 130.
    if (v <= 2)
        return 0;
    return SnapToRanges(v, {{14, 18, 16},
                            {30, 34, 32},
                            {46, 50, 48},
                            {62, 66, 64},
                            {78, 82, 80},
                            {94, 98, 96},
                            {110, 114, 112},
                            {126, 130, 128}});
}

SInt16 SnapTextSize(SInt16 v) {
    // Unlike icon sizes, text sizes are held between 16 and 255; 33 becomes 32 and 40 stays.
    if (v <= 15)
        return 16;
    if (v > 255)
        return 255;
    return SnapToRanges(v, {{30, 34, 32},
                            {62, 66, 64},
                            {94, 98, 96},
                            {126, 130, 128},
                            {158, 162, 160},
                            {190, 194, 192},
                            {222, 226, 224}});
}

SInt16 ConstrainFontSize(SInt16 v) {
    // Results run from 6 to 24: 7 gives 9, 12 stays, 16 gives 18, and 19 or more gives 24.
    if (v <= 5)
        return 6;
    if (v > 18)
        return 24;
    return SnapToRanges(v, {{7, 8, 9}, {15, 17, 18}});
}

OSStatus GetThemeTextColorFloats(ThemeTextColor color, SInt16 depth, Boolean isColorDevice,
                                 float* red, float* green, float* blue) {
    RGBColor rgb;
    OSStatus err = GetThemeTextColor(color, depth, isColorDevice, &rgb);
    if (err)
        return err;
    *red = rgb.red / 65535.0f;
    *green = rgb.green / 65535.0f;
    *blue = rgb.blue / 65535.0f;
    return noErr;
}

SInt16 TextExtentAsCoordinate(float extent) {
    constexpr float kWidest = 32767;
    // The negated test also turns a NaN into 0. The upper limit is tested before the cast, since
    // converting a float that does not fit is undefined; 12.9 gives 12 and 40000 gives 32767.
    return !(extent > 0) ? 0 : extent >= kWidest ? SInt16(kWidest) : SInt16(extent);
}

SInt32 SettingToControlValue(SInt32 value) {
    return value;
}

SInt32 ControlValueToSetting(SInt32 value) {
    return value;
}
