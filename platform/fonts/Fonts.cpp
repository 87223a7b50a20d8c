#include "platform/fonts/Fonts.h"

#include "platform/cf/CFRef.h"
#include "platform/menus/Menus.h"
#include "platform/text/FontMap.h"
#include "platform/text/StyledText.h"

#include <hb.h>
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

// The widest advance of the face (its horizontal header's), in pango units
// at the font's scale; 0 without the header.
int WidestAdvance(hb_font_t* font) {
    hb_face_t* face = hb_font_get_face(font);
    hb_blob_t* header = hb_face_reference_table(face, HB_TAG('h', 'h', 'e', 'a'));
    unsigned length = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(hb_blob_get_data(header, &length));
    int widest = length >= 12 ? (bytes[10] << 8) | bytes[11] : 0;
    hb_blob_destroy(header);
    int xScale = 0, yScale = 0;
    hb_font_get_scale(font, &xScale, &yScale);
    const unsigned upem = hb_face_get_upem(face);
    return upem ? int(std::lround(double(widest) * xScale / upem)) : 0;
}

void FaceMetrics(hb_font_t* font, FontInfo* info) {
    if (!font)
        return;
    hb_font_extents_t extents{};
    hb_font_get_extents_for_direction(font, HB_DIRECTION_LTR, &extents);
    info->ascent = PixelsUp(extents.ascender);
    info->descent = PixelsUp(-extents.descender);
    info->widMax = PixelsUp(WidestAdvance(font));
}

} // namespace

// A font's metrics come from the font itself, through the shaping face pango
// already holds for it. Pango's metrics of a font description would also lay
// out a line of sample text for an average width, loading and hinting each
// of its glyphs and mapping the font file a second time for cairo, where a
// start only wants the docks' line height. The ascent and descent are the
// same either way once rounded up to whole pixels.
OSStatus FetchFontInfo(SInt16 fontID, SInt16 fontSize, UInt8 fontStyle, FontInfo* info) {
    if (!info || fontSize < 1)
        return paramErr;
    *info = FontInfo{};
    PangoContext* context = pango_font_map_create_context(PXFontMap());
    // Sizes are in points at 72 dots per inch, so one point is one pixel.
    pango_cairo_context_set_resolution(context, 72.0);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, FamilyName(fontID).c_str());
    pango_font_description_set_absolute_size(description, double(fontSize) * PANGO_SCALE);
    if (fontStyle & 1)
        pango_font_description_set_weight(description, PANGO_WEIGHT_BOLD);
    if (fontStyle & 2)
        pango_font_description_set_style(description, PANGO_STYLE_ITALIC);
    // Pango falls back to some font for any description while one is
    // installed; with none, there are no metrics to give.
    PangoFont* font = pango_context_load_font(context, description);
    if (font) {
        FaceMetrics(pango_font_get_hb_font(font), info);
        g_object_unref(font);
    }
    pango_font_description_free(description);
    g_object_unref(context);
    return font ? noErr : kATSUInvalidFontErr;
}
