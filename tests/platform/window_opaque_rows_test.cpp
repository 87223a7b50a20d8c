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

TEST(WindowOpaqueRows, RunsAreThoseOfThePixelsAtLeastHalfCovered) {
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.what);
        PXPixelRuns runs{{1, 2}};
        PXOpaqueRowRuns(r.pixels.data(), r.left, r.right, runs);
        EXPECT_EQ(runs, RunsOfOpaqueBit(r.pixels, r.left, r.right));
    }
}

} // namespace
