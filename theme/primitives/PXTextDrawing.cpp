/*
 * Draws and measures text through the HITheme calls: text in a rectangle, small rounded tags, and
 * the size of a message. Where drawing or measuring text fails, a short placeholder takes its
 * place, except in tags, which are then left out. Colours taken from the system highlight have a
 * fixed fallback. Drawing in the port's font changes the QuickDraw port for a moment, so the old
 * font, size and face are put back afterwards.
 */
#include "theme/primitives/PXTextDrawing.h"

#include "foundation/PXColourLuminance.h"
#include "foundation/PXLabelText.h"
#include "platform/cf/CFRef.h"
#include "settings/PXPrefs.h"
#include "theme/primitives/PXPaths.h"

#include <algorithm>

const CFStringRef kPXUnDrawableTextPlaceholder = CFSTR("!?");

namespace {

constexpr float kTagShadowAlpha = 0.3f;
constexpr CGFloat kTagRadius = 4;
constexpr float kTagPadding = 4;
constexpr float kFallbackHighlight[3] = {0.219608f, 0.458824f, 0.843137f};

// Without the truncate flag the code is ignored; with it, any code other than middle truncates at
// the end.
UInt32 TruncationOf(Boolean truncate, SInt16 code) {
    if (!truncate)
        return kHIThemeTextTruncationNone;
    return code == kTruncMiddle ? kHIThemeTextTruncationMiddle : kHIThemeTextTruncationEnd;
}

OSStatus DrawBox(CFStringRef text, const HIRect& box, HIThemeTextInfo* info, CGContextRef context,
                 float scale) {
    if (scale == 1.0f)
        return HIThemeDrawTextBox(text, &box, info, context, kHIThemeOrientationNormal);
    return HIThemeDrawTextBoxScaled(text, &box, info, context, kHIThemeOrientationNormal, scale);
}

// Black on a light colour where the smarter text colours are on, else white.
Boolean TextIsBlackOn(float red, float green, float blue) {
    return gPrefs.UseSmarterLabelTextColours && !IsDarkCGColorForText(red, green, blue);
}

} // namespace

Boolean CGFontWithNameExists(const char* name) {
    if (!name)
        return false;
    CFRef<CFStringRef> string(CFStringCreateWithCString(nullptr, name, kCFStringEncodingMacRoman));
    // A name that cannot be made into a string counts as missing, without asking the font system.
    return string && ATSFontFindFromPostScriptName(string, kATSOptionFlagsDefault) != kInvalidFont;
}

void CGContextSelectFontWithSubsitution(CGContextRef context, const char* name, float size,
                                        CGTextEncoding encoding) {
    // The wanted font comes first, then Helvetica, and Lucida Grande is used without a check when
    // neither is found. A null name falls through in the same way.
    const char* chosen = "Lucida Grande";
    if (CGFontWithNameExists(name))
        chosen = name;
    else if (CGFontWithNameExists("Helvetica"))
        chosen = "Helvetica";
    CGContextSelectFont(context, chosen, size, encoding);
}

void DrawThemeTextInRect(CGContextRef context, CGRect rect, CFStringRef text, float red,
                         float green, float blue, float alpha, float scale, UInt16 themeFontID,
                         SInt16 font, SInt16 size, SInt16 style, Boolean truncate,
                         SInt16 truncation, Boolean smooth) {
    // The box grows two units downwards and two to the right while its top stays put: y = 10 with
    // height 16 becomes y = 8 with height 18, so the top is still 26.
    HIRect box = {{rect.origin.x, rect.origin.y - 2}, {rect.size.width + 2, rect.size.height + 2}};
    SInt16 savedFont = GetPortTextFont(nullptr), savedSize = GetPortTextSize(nullptr);
    Style savedFace = GetPortTextFace(nullptr);
    // This font ID makes the theme draw with the port's own font, so the requested one must be set
    // on the port before drawing. Other IDs leave the port alone, and the restore below tests the
    // same condition.
    if (themeFontID == kThemeCurrentPortFont) {
        TextFont(font);
        TextSize(size);
        TextFace(Style(style));
    }
    HIThemeTextInfo info;
    info.fontID = themeFontID;
    info.truncationPosition = TruncationOf(truncate, truncation);
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, red, green, blue, alpha);
    CGContextSetShouldSmoothFonts(context, smooth);
    if (DrawBox(text, box, &info, context, scale) != noErr)
        DrawBox(kPXUnDrawableTextPlaceholder, box, &info, context, scale);
    CGContextRestoreGState(context);
    if (themeFontID == kThemeCurrentPortFont) {
        TextFont(savedFont);
        TextSize(savedSize);
        TextFace(savedFace);
    }
}

// All three pointers must be valid, as they are written on either path.
void GetHighlightColourFloats(float* red, float* green, float* blue) {
    RGBColor c;
    if (GetThemeBrushAsColor(kThemeBrushAlternatePrimaryHighlightColor, 32, true, &c) == noErr) {
        *red = c.red / 65535.0f;
        *green = c.green / 65535.0f;
        *blue = c.blue / 65535.0f;
        return;
    }
    *red = kFallbackHighlight[0];
    *green = kFallbackHighlight[1];
    *blue = kFallbackHighlight[2];
}

void DrawTextTag(CGContextRef context, CGRect rect, UInt32, CFStringRef text, Boolean plainTag,
                 Boolean ownColour, const RGBColor& colour, Boolean atTop) {
    HIThemeTextInfo info;
    info.fontID = kThemeMiniSystemFont;
    float tw = 0, th = 0;
    if (HIThemeGetTextDimensions(text, 0, &info, &tw, &th, nullptr) != noErr)
        return;
    // At the top, one unit is held back because the tag is raised by one after its shadow is
    // drawn. In a rectangle from 0 to 50 with text 10 high, the shadow spans 39 to 49 and the tag
    // 40 to 50.
    CGFloat y0 = atTop ? rect.origin.y + rect.size.height - th - 1 : rect.origin.y;
    // Text 30 wide makes a tag 34 wide, set against the right edge. A tag that would be wider than
    // the rectangle takes the full width, and its text is truncated at the end.
    bool fits = tw + kTagPadding <= rect.size.width;
    CGRect tag = fits ? CGRect{{rect.origin.x + rect.size.width - (tw + kTagPadding), y0},
                               {tw + kTagPadding, th}}
                      : CGRect{{rect.origin.x, y0}, {rect.size.width, th}};
    CGContextSetRGBFillColor(context, 0, 0, 0, kTagShadowAlpha);
    CGContextFillRoundedRect(context, tag, kTagRadius);
    tag.origin.y += 1;
    float r = 1, g = 1, b = 1;
    // White with black text is the plain tag. An own colour takes precedence over the plain flag,
    // and the highlight colour is used when neither is set.
    bool blackText = true;
    if (ownColour) {
        r = colour.red / 65535.0f, g = colour.green / 65535.0f, b = colour.blue / 65535.0f;
        blackText = TextIsBlackOn(r, g, b);
    } else if (!plainTag) {
        RGBColor highlight;
        if (GetThemeBrushAsColor(kThemeBrushAlternatePrimaryHighlightColor, 32, true, &highlight) ==
            noErr) {
            r = highlight.red / 65535.0f, g = highlight.green / 65535.0f,
            b = highlight.blue / 65535.0f;
            blackText = TextIsBlackOn(r, g, b);
        } else {
            r = kFallbackHighlight[0], g = kFallbackHighlight[1], b = kFallbackHighlight[2];
            blackText = false;
        }
    }
    CGContextSetRGBFillColor(context, r, g, b, 1.0f);
    CGContextFillRoundedRect(context, tag, kTagRadius);
    float text_ = blackText ? 0.0f : 1.0f;
    CGContextSetRGBFillColor(context, text_, text_, text_, 1.0f);
    CGContextSetShouldSmoothFonts(context, false);
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
    info.truncationPosition = fits ? kHIThemeTextTruncationNone : kHIThemeTextTruncationEnd;
    HIThemeDrawTextBox(text, &tag, &info, context, kHIThemeOrientationNormal);
    // Callers get the context back with an opaque black fill and font smoothing off.
    CGContextSetRGBFillColor(context, 0, 0, 0, 1);
}

HIThemeTextInfo MessageTextInfo() {
    HIThemeTextInfo info;
    info.fontID = kThemeEmphasizedSystemFont;
    info.state = kThemeStateActive;
    info.horizontalFlushness = kHIThemeTextHorizontalFlushCenter;
    info.verticalFlushness = kHIThemeTextVerticalFlushCenter;
    info.truncationPosition = kHIThemeTextTruncationNone;
    info.truncationMaxLines = 1;
    return info;
}

// Writes both sizes first, so neither pointer may be null. Null text gives 1 by 1.
void MeasureMessageText(CFStringRef text, float* width, float* height) {
    *width = *height = 1;
    if (!text)
        return;
    HIThemeTextInfo info = MessageTextInfo();
    // The placeholder is measured only if the text itself fails. If both fail, the sizes are set
    // to 1 again, whatever the failed calls left in them.
    if (HIThemeGetTextDimensions(text, 0, &info, width, height, nullptr) != noErr &&
        HIThemeGetTextDimensions(kPXUnDrawableTextPlaceholder, 0, &info, width, height, nullptr) !=
            noErr)
        *width = *height = 1;
}
