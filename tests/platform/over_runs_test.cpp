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
// cairo blends it; four at a time and one at a time alike, in stretches of
// every length.
TEST(OverRuns, BlendingIsCairosOverForEveryAlphaAndTarget) {
    Surface source(256, 256), cairoDrawn(256, 256), blended(256, 256);
    cairo_surface_flush(source.s);
    for (Surface* t : {&cairoDrawn, &blended})
        cairo_surface_flush(t->s);
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t v = 0; v < 256; ++v) {
            source.Row(int(a))[v] = Premultiplied(a, 255 - v, v, (v * 7) % 256);
            const uint32_t target = v << 24 | v << 16 | (255 - v) << 8 | (v / 2);
            cairoDrawn.Row(int(a))[v] = blended.Row(int(a))[v] = target;
        }
    for (Surface* t : {&source, &cairoDrawn, &blended})
        cairo_surface_mark_dirty(t->s);
    cairo_t* cr = cairo_create(cairoDrawn.s);
    cairo_set_source_surface(cr, source.s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    for (int y = 0; y < 256; y += 2) {
        PXBlendOver(source.Row(y), blended.Row(y), 253); // fours, then the tail
        PXBlendOver(source.Row(y) + 253, blended.Row(y) + 253, 3);
    }
    // Stretches of every length up to nine, each tail after its fours.
    for (int y = 1; y < 256; y += 2)
        for (int x = 0, n = 1; x < 256; x += n, n = n % 9 + 1)
            PXBlendOver(source.Row(y) + x, blended.Row(y) + x, std::min(n, 256 - x));
    cairo_surface_mark_dirty(blended.s);
    EXPECT_EQ(Differing(cairoDrawn, blended), 0);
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
