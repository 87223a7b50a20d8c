// Pictures laid over from runs of their pixels (icons, kept names) give the
// pixels cairo's over gives, to the last bit, wherever the runs are used:
// every alpha over every target value, clips, groups, pictures partly off
// their target; and where they decline, nothing is drawn by them.
#include "platform/graphics/CGRef.h"
#include "platform/graphics/GraphicsInternal.h"
#include "platform/graphics/GraphicsPrivate.h"
#include "platform/graphics/OverRuns.h"
#include "platform/graphics_pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

namespace {

struct Surface {
    cairo_surface_t* s;
    Surface(int w, int h) : s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {}
    ~Surface() { cairo_surface_destroy(s); }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    uint32_t* Row(int y) {
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) +
                                           ptrdiff_t(y) * cairo_image_surface_get_stride(s));
    }
    int Width() const { return cairo_image_surface_get_width(s); }
    int Height() const { return cairo_image_surface_get_height(s); }
};

uint32_t Premultiplied(uint32_t alpha, uint32_t r, uint32_t g, uint32_t b) {
    return alpha << 24 | (r * alpha / 255) << 16 | (g * alpha / 255) << 8 | (b * alpha / 255);
}

// A picture with all kinds of rows: long clear and opaque runs, short ones
// between partly covering pixels, rows of each alone, of odd widths.
void FillPicture(Surface& p, unsigned seed) {
    std::mt19937 random(seed);
    cairo_surface_flush(p.s);
    for (int y = 0; y < p.Height(); ++y)
        for (int x = 0; x < p.Width(); ++x) {
            const int band = (x / 5 + y) % 7;
            const uint32_t alpha = band < 2 ? 0 : band < 4 ? 255 : random() % 256;
            p.Row(y)[x] = Premultiplied(alpha, random() % 256, random() % 256, random() % 256);
        }
    cairo_surface_mark_dirty(p.s);
}

void FillTarget(Surface& t, std::mt19937& random) {
    cairo_surface_flush(t.s);
    for (int y = 0; y < t.Height(); ++y)
        for (int x = 0; x < t.Width(); ++x)
            t.Row(y)[x] = Premultiplied(random() % 4 ? random() % 256 : 255, random() % 256,
                                        random() % 256, random() % 256);
    cairo_surface_mark_dirty(t.s);
}

int Differing(Surface& a, Surface& b) {
    cairo_surface_flush(a.s);
    cairo_surface_flush(b.s);
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += a.Row(y)[x] != b.Row(y)[x];
    return n;
}

} // namespace

// Every source alpha over every target value, in every channel, blended as
// cairo blends it, in each way the processor offers: eight, four and one at
// a time alike, in stretches of every length.
TEST(OverRuns, BlendingIsCairosOverForEveryAlphaAndTarget) {
    Surface source(256, 256), cairoDrawn(256, 256);
    cairo_surface_flush(source.s);
    cairo_surface_flush(cairoDrawn.s);
    auto targetOf = [](uint32_t v) { return v << 24 | v << 16 | (255 - v) << 8 | (v / 2); };
    // The alpha changes from pixel to pixel, so that a pixel blended by
    // another's alpha shows; each column still meets every alpha.
    for (uint32_t y = 0; y < 256; ++y)
        for (uint32_t v = 0; v < 256; ++v) {
            source.Row(int(y))[v] = Premultiplied((y + v) % 256, 255 - v, v, (v * 7) % 256);
            cairoDrawn.Row(int(y))[v] = targetOf(v);
        }
    for (Surface* t : {&source, &cairoDrawn})
        cairo_surface_mark_dirty(t->s);
    cairo_t* cr = cairo_create(cairoDrawn.s);
    cairo_set_source_surface(cr, source.s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto ways = PXBlendOverWays();
    ways.push_back(PXBlendOver);
    for (auto blend : ways) {
        Surface blended(256, 256);
        cairo_surface_flush(blended.s);
        for (int y = 0; y < 256; ++y)
            for (uint32_t v = 0; v < 256; ++v)
                blended.Row(y)[v] = targetOf(v);
        for (int y = 0; y < 256; y += 2) {
            blend(source.Row(y), blended.Row(y), 253); // whole steps, then the tail
            blend(source.Row(y) + 253, blended.Row(y) + 253, 3);
        }
        // Stretches of every length up to seventeen, each tail after its
        // whole steps.
        for (int y = 1; y < 256; y += 2)
            for (int x = 0, n = 1; x < 256; x += n, n = n % 17 + 1)
                blend(source.Row(y) + x, blended.Row(y) + x, std::min(n, 256 - x));
        cairo_surface_mark_dirty(blended.s);
        EXPECT_EQ(Differing(cairoDrawn, blended), 0);
    }
}

// The runs laid over at a place give what cairo's fill of the picture there
// gives, within clips, in a group (a surface offset from its device space)
// and partly off the target; a clip through pixels is declined untouched.
TEST(OverRuns, RunsLaidOverAreTheFillCairoDraws) {
    constexpr int kWide = 90, kHigh = 40;
    Surface picture(37, 23);
    FillPicture(picture, 7);
    const auto runs = PXOverRuns::FromSurface(picture.s);
    ASSERT_TRUE(runs);
    struct Case {
        const char* what;
        int left, top;
        std::function<void(cairo_t*)> set;
        bool laid;
    } cases[] = {
        {"plain", 11, 5, [](cairo_t*) {}, true},
        {"clipped", 11, 5,
         [](cairo_t* cr) {
             cairo_rectangle(cr, 14, 0, 13, 19);
             cairo_clip(cr);
         },
         true},
        {"clipped in two", 11, 5,
         [](cairo_t* cr) {
             cairo_rectangle(cr, 0, 0, 20, 12);
             cairo_rectangle(cr, 30, 20, 30, 20);
             cairo_clip(cr);
         },
         true},
        {"partly off the target", -6, 30, [](cairo_t*) {}, true},
        {"in a group", 11, 5,
         [](cairo_t* cr) {
             cairo_rectangle(cr, 9, 3, 50, 30);
             cairo_clip(cr);
             cairo_push_group(cr);
         },
         true},
        {"clipped through pixels", 11, 5,
         [](cairo_t* cr) {
             cairo_rectangle(cr, 14.5, 0, 13, 19);
             cairo_clip(cr);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Surface filled(kWide, kHigh), laid(kWide, kHigh), before(kWide, kHigh);
        std::mt19937 same(11);
        for (Surface* t : {&filled, &laid, &before}) {
            same.seed(11);
            FillTarget(*t, same);
        }
        cairo_t* cf = cairo_create(filled.s);
        cairo_t* cl = cairo_create(laid.s);
        c.set(cf);
        c.set(cl);
        cairo_set_source_surface(cf, picture.s, c.left, c.top);
        cairo_rectangle(cf, c.left, c.top, picture.Width(), picture.Height());
        cairo_fill(cf);
        EXPECT_EQ(runs->OverInto(cl, c.left, c.top), c.laid);
        for (cairo_t* cr : {cf, cl})
            if (cairo_get_group_target(cr) != cairo_get_target(cr)) {
                cairo_pop_group_to_source(cr);
                cairo_paint(cr);
            }
        cairo_destroy(cf);
        cairo_destroy(cl);
        if (c.laid)
            EXPECT_EQ(Differing(filled, laid), 0);
        else
            EXPECT_EQ(Differing(before, laid), 0);
    }
}

// A row whose last partly covering pixels are cut short by its end is laid
// over as cairo fills it, the group of four reaching back over clear or
// opaque pixels before it but never blending a pixel of the run before it
// twice: after partly covering pixels and the clear ones their group took,
// after an opaque run, after a long clear run.
TEST(OverRuns, TheLastGroupOfARowBlendsEachPixelOnce) {
    const uint32_t t = Premultiplied(128, 200, 40, 90), o = Premultiplied(255, 10, 220, 30);
    const std::vector<std::vector<uint32_t>> rows = {
        {t, t, t, 0, 0, 0, 0, 0, 0, 0, 0, t, t},
        {o, o, o, o, o, o, o, o, t, t, t, t, t},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, t, t, t},
    };
    Surface picture(13, int(rows.size()));
    cairo_surface_flush(picture.s);
    for (size_t y = 0; y < rows.size(); ++y)
        std::copy(rows[y].begin(), rows[y].end(), picture.Row(int(y)));
    cairo_surface_mark_dirty(picture.s);
    const auto runs = PXOverRuns::FromSurface(picture.s);
    ASSERT_TRUE(runs);
    Surface filled(16, 4), laid(16, 4);
    std::mt19937 same(5);
    for (Surface* target : {&filled, &laid}) {
        same.seed(5);
        FillTarget(*target, same);
    }
    cairo_t* cf = cairo_create(filled.s);
    cairo_set_source_surface(cf, picture.s, 2, 1);
    cairo_paint(cf);
    cairo_destroy(cf);
    cairo_t* cl = cairo_create(laid.s);
    EXPECT_TRUE(runs->OverInto(cl, 2, 1));
    cairo_destroy(cl);
    EXPECT_EQ(Differing(filled, laid), 0);
}

// An image drawn at its own size for a second time is laid down from its
// runs; what it draws is what its first drawing (by cairo) drew, in a
// plain, a clipped and a moved context, and drawn otherwise (scaled, at
// alpha, half a pixel off) it is left to cairo and draws the same still.
TEST(OverRuns, AnImageDrawnAgainDrawsWhatItDrewFirst) {
    constexpr int kWide = 64, kHigh = 48;
    Surface pixels(30, 26);
    FillPicture(pixels, 3);
    struct Case {
        const char* what;
        void (*set)(CGContextRef);
        CGRect at;
        bool fromRuns;
    } cases[] = {
        {"plain", [](CGContextRef) {}, CGRectMake(7, 9, 30, 26), true},
        {"clipped", [](CGContextRef c) { CGContextClipToRect(c, CGRectMake(10, 0, 12, 30)); },
         CGRectMake(7, 9, 30, 26), true},
        {"moved", [](CGContextRef c) { CGContextTranslateCTM(c, 20, -3); },
         CGRectMake(7, 9, 30, 26), true},
        {"scaled", [](CGContextRef) {}, CGRectMake(7, 9, 33, 20), false},
        {"at alpha", [](CGContextRef c) { CGContextSetAlpha(c, 0.6); }, CGRectMake(7, 9, 30, 26),
         false},
        {"half a pixel off", [](CGContextRef) {}, CGRectMake(7.5, 9, 30, 26), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGRef<CGImageRef> image(PXCGImageCreateFromSurface(pixels.s));
        ASSERT_TRUE(image);
        PXTestCanvas first(kWide, kHigh), again(kWide, kHigh);
        for (PXTestCanvas* canvas : {&first, &again}) {
            CGContextSetRGBFillColor(canvas->ctx, 0.2, 0.5, 0.7, 0.8);
            CGContextFillRect(canvas->ctx, CGRectMake(0, 0, kWide, kHigh));
            c.set(canvas->ctx);
        }
        CGContextDrawImage(first.ctx, c.at, image);
        CGContextDrawImage(again.ctx, c.at, image);
        EXPECT_EQ(image.get()->runs != nullptr, c.fromRuns);
        int differing = 0;
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x)
                differing += first.At(x, y) != again.At(x, y);
        EXPECT_EQ(differing, 0);
    }
}
