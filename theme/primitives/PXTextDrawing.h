// Text in the drawing primitives: whether a font exists, font selection with
// fixed fallbacks for numbers drawn into pictures, theme text in a
// rectangle (in a theme font or a QuickDraw font, scaled, truncated, with
// "!?" for a text that cannot be drawn), and small text tags on rounded
// backgrounds.
#pragma once

#include "platform/core/Core.h"
#include "platform/graphics/Graphics.h"
#include "platform/text/ThemeText.h"

// The placeholder drawn or measured in place of a text that cannot be.
extern const CFStringRef kPXUnDrawableTextPlaceholder;
// Truncation code that truncates in the middle; any other truncates at the
// end.
constexpr SInt16 kTruncMiddle = 0x4000;

// True when a font with that PostScript name is installed.
Boolean CGFontWithNameExists(const char* name);
// Selects the named font, else "Helvetica", else "Lucida Grande".
void CGContextSelectFontWithSubsitution(CGContextRef context, const char* name, float size,
                                        CGTextEncoding encoding);
// Draws text on one line in (x, y - 2, w + 2, h + 2) with the colour and
// alpha, in the theme font (or, for kThemeCurrentPortFont, the QuickDraw
// font, size and style given), scaled, truncated as the code says when
// truncate is set, smoothed when smooth is set.
void DrawThemeTextInRect(CGContextRef context, CGRect rect, CFStringRef text, float red,
                         float green, float blue, float alpha, float scale, UInt16 themeFontID,
                         SInt16 font, SInt16 size, SInt16 style, Boolean truncate,
                         SInt16 truncation, Boolean smooth);
// The style of a floating window's one-line message (a name label, a status
// message): the emphasized system font, centred both ways, never truncated.
HIThemeTextInfo MessageTextInfo();
// The message's size in that style: 1 x 1 for null; a text that cannot be
// measured is measured as the placeholder, and 1 x 1 when that cannot be.
void MeasureMessageText(CFStringRef text, float* width, float* height);
// Draws the text in a tag at the right of the rectangle's bottom edge (or
// top): a rounded background over a faint shadow, in the tag's own colour,
// white, or the highlight colour.
void DrawTextTag(CGContextRef context, CGRect rect, UInt32 unused, CFStringRef text,
                 Boolean plainTag, Boolean ownColour, const RGBColor& colour, Boolean atTop);
// The system's highlight colour for tags and badges (blue when the desktop
// gives none).
void GetHighlightColourFloats(float* red, float* green, float* blue);
