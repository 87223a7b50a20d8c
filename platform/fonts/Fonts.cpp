#include "platform/fonts/Fonts.h"

#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"
#include "platform/text/FontMap.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <string>

namespace {

// The family name of a number, as UTF-8; "Sans" for the system font (0) and
// numbers GetFNum never gave.
std::string FamilyName(SInt16 fontID) {
    Str255 name = {0};
    GetFontName(fontID, name);
    // GetFontName gives the name in Mac Roman; reading it back with the same
    // table that wrote it gives the family exactly as GetFNum was given it.
    std::string family = PXStringUTF8(CFRef<CFStringRef>(
        CFStringCreateWithPascalString(nullptr, name, kCFStringEncodingMacRoman)));
    return family.empty() ? "Sans" : family;
}

SInt16 PixelsUp(int pangoUnits) {
    return SInt16(std::ceil(double(pangoUnits) / PANGO_SCALE));
}

} // namespace

OSStatus FetchFontInfo(SInt16 fontID, SInt16 fontSize, UInt8 fontStyle, FontInfo* info) {
    if (!info || fontSize < 1)
        return paramErr;
    PangoFontMap* map = PXFontMap();
    PangoContext* context = pango_font_map_create_context(map);
    // Sizes are in points at 72 dots per inch, so one point is one pixel.
    pango_cairo_context_set_resolution(context, 72.0);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, FamilyName(fontID).c_str());
    pango_font_description_set_absolute_size(description, double(fontSize) * PANGO_SCALE);
    if (fontStyle & 1)
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    if (fontStyle & 2)
        pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, description, nullptr);
    info->ascent = PixelsUp(pango_font_metrics_get_ascent(metrics));
    info->descent = PixelsUp(pango_font_metrics_get_descent(metrics));
    info->widMax = PixelsUp(pango_font_metrics_get_approximate_char_width(metrics));
    info->leading = 0;
    pango_font_metrics_unref(metrics);
    pango_font_description_free(description);
    g_object_unref(context);
    return noErr;
}
