// The rows of a window that cannot blend: each covered pixel made opaque in
// its own colour and the opaque runs read, whether the row is looked at in
// long stretches, blocks or pixel by pixel, are what looking at each pixel
// alone gives: a lone pixel unlike its neighbours at the edge of a stretch
// or block, a row's ends off the blocks, a translucent frame's row of one
// colour, and rows of every kind of pixel mixed.
#include "platform/ui/OpaquePixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr UInt32 kOpaqueGrey = 0xFF808080u, kClear = 0;
constexpr UInt32 kHalfRed = 0x80800000u; // premultiplied: red at one half
constexpr UInt32 kFaint = 0x01010101u;   // barely covered: becomes white

UInt32 OwnColour(UInt32 pixel) {
    const UInt32 alpha = pixel >> 24;
    if (alpha == 0 || alpha == 255)
        return pixel;
    UInt32 opaque = 0xFF000000u;
    for (int shift : {0, 8, 16}) {
        const UInt32 c = (pixel >> shift) & 255;
        opaque |= std::min<UInt32>(255, (c * 255 + alpha / 2) / alpha) << shift;
    }
    return opaque;
}

PXPixelRuns RunsOfOpaqueBit(const std::vector<UInt32>& row, int left, int right) {
    PXPixelRuns runs;
    for (int x = left; x < right; ++x) {
        if (!(row[size_t(x)] & 0x80000000u))
            continue;
        if (!runs.empty() && runs.back().second == x)
            runs.back().second = x + 1;
        else
            runs.emplace_back(x, x + 1);
    }
    return runs;
}

struct Row {
    const char* what;
    std::vector<UInt32> pixels;
    int left, right;
};

std::vector<UInt32> Filled(int width, UInt32 pixel) {
    return std::vector<UInt32>(size_t(width), pixel);
}

std::vector<UInt32> With(std::vector<UInt32> row, std::initializer_list<int> at, UInt32 pixel) {
    for (int x : at)
        row[size_t(x)] = pixel;
    return row;
}

// Runs of the given pixels, one after another.
std::vector<UInt32> Runs(std::initializer_list<std::pair<UInt32, int>> runs) {
    std::vector<UInt32> row;
    for (auto [pixel, n] : runs)
        row.insert(row.end(), size_t(n), pixel);
    return row;
}

// Every kind of pixel in runs of varying length, the same each time.
std::vector<UInt32> Mixed(int width) {
    const UInt32 kinds[] = {kOpaqueGrey, kClear, kHalfRed, kFaint, 0x40102030u, 0xC0C0A000u};
    std::vector<UInt32> row;
    UInt32 seed = 12345;
    while (int(row.size()) < width) {
        seed = seed * 1103515245u + 12345u;
        const UInt32 kind = kinds[(seed >> 16) % std::size(kinds)];
        row.insert(row.end(), size_t(1 + (seed >> 8) % 40), kind);
    }
    row.resize(size_t(width));
    return row;
}

std::vector<Row> Rows() {
    return {
        {"wholly opaque", Filled(300, kOpaqueGrey), 0, 300},
        {"wholly clear", Filled(300, kClear), 0, 300},
        {"ends off the blocks", Filled(300, kOpaqueGrey), 5, 297},
        {"one translucent colour", Filled(300, kHalfRed), 0, 300},
        {"a clear pixel ending a stretch", With(Filled(300, kOpaqueGrey), {63}, kClear), 0, 300},
        {"a clear pixel opening a stretch", With(Filled(300, kOpaqueGrey), {64}, kClear), 0, 300},
        {"a translucent pixel within a stretch", With(Filled(300, kOpaqueGrey), {100}, kHalfRed), 0,
         300},
        {"a faint pixel in the clear", With(Filled(300, kClear), {0, 129, 299}, kFaint), 0, 300},
        {"an opaque pixel in the tail", With(Filled(300, kClear), {296}, kOpaqueGrey), 0, 300},
        {"a short row", With(Filled(9, kClear), {2, 3}, kHalfRed), 1, 9},
        {"runs meeting at block edges",
         Runs({{kOpaqueGrey, 16},
               {kClear, 16},
               {kHalfRed, 16},
               {kFaint, 1},
               {kClear, 15},
               {kOpaqueGrey, 17},
               {kHalfRed, 3}}),
         0, 84},
        {"runs across block edges, off the blocks",
         Runs({{kClear, 15}, {kHalfRed, 2}, {kClear, 14}, {kOpaqueGrey, 2}, {kHalfRed, 16}}), 1,
         48},
        {"a colour again after others", Runs({{kHalfRed, 20}, {kFaint, 2}, {kHalfRed, 42}}), 0, 64},
        {"three colours in turn",
         Runs({{kHalfRed, 8},
               {kFaint, 8},
               {kHalfRed, 4},
               {0x40102030u, 4},
               {kFaint, 4},
               {kHalfRed, 20}}),
         0, 48},
        {"opaque pixels of several colours between translucent ones",
         Runs({{kHalfRed, 18},
               {kOpaqueGrey, 3},
               {0xFF102030u, 1},
               {kOpaqueGrey, 30},
               {0x40102030u, 5},
               {kHalfRed, 7},
               {0xFF102030u, 16},
               {kHalfRed, 20}}),
         0, 100},
        {"clear pixels keeping their channels", Runs({{0x00102030u, 6}, {kHalfRed, 13}}), 0, 19},
        {"one pixel", Filled(1, kHalfRed), 0, 1},
        {"a block less one", With(Filled(15, kHalfRed), {7}, kClear), 0, 15},
        {"mixed", Mixed(1000), 0, 1000},
        {"mixed, ends off the blocks", Mixed(1000), 7, 990},
    };
}

TEST(WindowOpaqueRows, MadeOpaqueAsEachPixelAloneWouldBe) {
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.what);
        std::vector<UInt32> made = r.pixels, expected = r.pixels;
        for (int x = r.left; x < r.right; ++x)
            expected[size_t(x)] = OwnColour(r.pixels[size_t(x)]);
        PXPixelRuns runs{{1, 2}}; // what the last row left
        PXMakeRowOpaque(made.data(), r.left, r.right, runs);
        EXPECT_EQ(made, expected);
        EXPECT_EQ(runs, RunsOfOpaqueBit(expected, r.left, r.right));
    }
}

// Each channel value under each alpha, in each channel, made opaque as the
// plain formula says: rows of every alpha, the channels running through all
// values in different orders so that neighbouring pixels differ; and rows
// whose alpha changes from pixel to pixel too, so that a pixel divided by
// another's alpha shows.
TEST(WindowOpaqueRows, EveryChannelUnderEveryAlphaTakesItsOwnColour) {
    for (UInt32 step : {0u, 1u})
        for (UInt32 alpha = 0; alpha < 256; ++alpha) {
            std::vector<UInt32> row(256), expected(256);
            for (UInt32 c = 0; c < 256; ++c) {
                row[c] =
                    ((alpha + c * step) & 255) << 24 | c << 16 | ((c * 7) & 255) << 8 | (255 - c);
                expected[c] = OwnColour(row[c]);
            }
            PXPixelRuns runs;
            PXMakeRowOpaque(row.data(), 0, 256, runs);
            ASSERT_EQ(row, expected) << "alpha " << alpha << " step " << step;
            EXPECT_EQ(runs, RunsOfOpaqueBit(expected, 0, 256)) << "alpha " << alpha;
        }
}

TEST(WindowOpaqueRows, RunsAreThoseOfThePixelsAtLeastHalfCovered) {
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.what);
        PXPixelRuns runs{{1, 2}};
        PXOpaqueRowRuns(r.pixels.data(), r.left, r.right, runs);
        EXPECT_EQ(runs, RunsOfOpaqueBit(r.pixels, r.left, r.right));
    }
}

// Rows whose wholly opaque pixels are partly known give what reading them
// all gives: each known stretch joined to the opaque pixels read beside it,
// known stretches at either end of the row, and some reaching past it.
TEST(WindowOpaqueRows, KnownOpaquePixelsJoinThoseReadBesideThem) {
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.what);
        // Every other wholly opaque stretch known, a pixel short at its ends.
        PXPixelRuns known;
        bool take = false;
        for (int x = r.left; x < r.right;) {
            int end = x;
            while (end < r.right && r.pixels[size_t(end)] >> 24 == 255)
                ++end;
            if (end > x && (take = !take))
                known.emplace_back(x == r.left ? x - 3 : x + 1, end == r.right ? end + 3 : end - 1);
            x = std::max(end, x + 1);
        }
        for (bool makeOpaque : {true, false}) {
            std::vector<UInt32> read = r.pixels, around = r.pixels;
            PXPixelRuns expected, runs{{1, 2}};
            if (makeOpaque)
                PXMakeRowOpaque(read.data(), r.left, r.right, expected);
            else
                PXOpaqueRowRuns(read.data(), r.left, r.right, expected);
            PXRowRunsAround(around.data(), r.left, r.right, known, makeOpaque, runs);
            EXPECT_EQ(runs, expected) << makeOpaque;
            EXPECT_EQ(around, read) << makeOpaque;
        }
    }
}

// A region's runs row by row: bands, the gap between them, rows past the
// last band, and runs cut to the row's ends.
TEST(WindowOpaqueRows, RegionRowsAreTheRegionsRunsAlongEachRow) {
    cairo_region_t* region = cairo_region_create();
    const cairo_rectangle_int_t rects[] = {{0, 2, 10, 3}, {20, 2, 5, 3}, {5, 8, 40, 1}};
    for (const cairo_rectangle_int_t& r : rects)
        cairo_region_union_rectangle(region, &r);
    PXRegionRows rows(region, 3, 40);
    const PXPixelRuns none, band{{3, 10}, {20, 25}}, cut{{5, 40}};
    const PXPixelRuns expected[] = {none, none, band, band, band, none, none, none, cut, none};
    for (int y = 0; y < int(std::size(expected)); ++y)
        EXPECT_EQ(rows.At(y), expected[y]) << y;
    cairo_region_destroy(region);
    PXRegionRows empty(nullptr, 0, 10);
    EXPECT_TRUE(empty.At(0).empty());
}

} // namespace
