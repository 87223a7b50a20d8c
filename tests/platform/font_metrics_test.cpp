// Font metrics: a font's ascent and descent are those pango's own metrics of
// the same description give, rounded up to whole pixels, over families,
// sizes and styles; the widest glyph is at least an average one; and
// measuring a font maps its file once, without the second mapping and the
// glyphs that laying out text for drawing takes.
#include "platform/fonts/Fonts.h"
#include "platform/menus/Menus.h"
#include "platform/text/FontMap.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

SInt16 FontNumber(const char* family) {
    Str255 name = {0};
    name[0] = static_cast<unsigned char>(std::strlen(family));
    std::memcpy(name + 1, family, name[0]);
    SInt16 number = 0;
    GetFNum(name, &number);
    return number;
}

// Pango's metrics of a description, as a layout of text sees them.
PangoFontMetrics* PangoMetrics(const char* family, int size, UInt8 style) {
    PangoContext* context = pango_font_map_create_context(PXFontMap());
    pango_cairo_context_set_resolution(context, 72.0);
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, family);
    pango_font_description_set_absolute_size(d, size * PANGO_SCALE);
    if (style & 1)
        pango_font_description_set_weight(d, PANGO_WEIGHT_BOLD);
    if (style & 2)
        pango_font_description_set_style(d, PANGO_STYLE_ITALIC);
    PangoFontMetrics* metrics = pango_context_get_metrics(context, d, nullptr);
    pango_font_description_free(d);
    g_object_unref(context);
    return metrics;
}

int PixelsUp(int units) {
    return int(std::ceil(double(units) / PANGO_SCALE));
}

// How many times each font file is mapped into this process.
std::map<std::string, int> FontMappings() {
    std::map<std::string, int> count;
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        if (path.ends_with(".ttf") || path.ends_with(".otf") || path.ends_with(".pfb"))
            ++count[path];
    }
    return count;
}

TEST(FontMetricsTest, AscentAndDescentAreThoseOfLaidOutText) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    for (const char* family : {"Sans", "Serif", "Monospace", "Nimbus Roman", "No Such Family"}) {
        const SInt16 number = FontNumber(family);
        for (int size : {1, 7, 9, 10, 11, 12, 13, 17, 24, 36, 72}) {
            for (UInt8 style : {0, 1, 2, 3}) {
                FontInfo info{};
                ASSERT_EQ(FetchFontInfo(number, SInt16(size), style, &info), noErr);
                PangoFontMetrics* metrics = PangoMetrics(family, size, style);
                const std::string what = std::string(family) + " " + std::to_string(size) +
                                         " style " + std::to_string(style);
                EXPECT_EQ(info.ascent, PixelsUp(pango_font_metrics_get_ascent(metrics))) << what;
                EXPECT_EQ(info.descent, PixelsUp(pango_font_metrics_get_descent(metrics))) << what;
                EXPECT_GE(info.widMax,
                          PixelsUp(pango_font_metrics_get_approximate_char_width(metrics)))
                    << what;
                EXPECT_EQ(info.leading, 0) << what;
                pango_font_metrics_unref(metrics);
            }
        }
    }
}

TEST(FontMetricsTest, MeasuringMapsTheFontFileOnce) {
    ASSERT_TRUE(PXTestDisplayIsThere());
    const std::map<std::string, int> before = FontMappings();
    FontInfo info{};
    ASSERT_EQ(FetchFontInfo(FontNumber("DejaVu Serif Condensed"), 23, 3, &info), noErr);
    ASSERT_GT(info.ascent, 0);
    int added = 0;
    for (const auto& [path, count] : FontMappings()) {
        const auto old = before.find(path);
        const int was = old == before.end() ? 0 : old->second;
        EXPECT_LE(count - was, 1) << path;
        added += count - was;
    }
    EXPECT_GT(added, 0) << "no font file was mapped";
}

} // namespace
