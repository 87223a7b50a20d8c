// Golden pictures for drawing tests: a canvas is compared with
// tests/theme/golden/NAME.png pixel by pixel, each component within a small
// tolerance. To make or remake them after a deliberate change of drawing:
//
//   PX_UPDATE_GOLDENS=1 ./scripts/with-test-env build/tests/<name>_test
//
// then look at every new or changed PNG (they are small; any image viewer
// shows them) before committing it.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/graphics_pixels.h"
#include "platform/images/Images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

inline std::string GoldenPath(const std::string& name) {
    return std::string(PX_SOURCE_DIR) + "/tests/theme/golden/" + name + ".png";
}

inline void WriteGolden(const PXTestCanvas& canvas, const std::string& path) {
    GWorldPtr world = nullptr;
    Rect bounds = {0, 0, SInt16(canvas.height), SInt16(canvas.width)};
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, 0, 0), noErr);
    PixMapHandle pm = GetGWorldPixMap(world);
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
    auto* data = static_cast<const UInt8*>(CGBitmapContextGetData(canvas.ctx));
    size_t row = size_t(canvas.width) * 4;
    for (int y = 0; y < canvas.height; ++y)
        std::memcpy(base + size_t(y) * size_t(GetPixRowBytes(pm)),
                    data + size_t(y) * CGBitmapContextGetBytesPerRow(canvas.ctx), row);
    CFRef<CFDataRef> png(PXCopyGWorldPNGData(world));
    DisposeGWorld(world);
    ASSERT_TRUE(png);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(CFDataGetBytePtr(png)), CFDataGetLength(png));
}

// Components of two premultiplied pixels differ by at most tolerance.
inline bool PixelsClose(UInt32 a, UInt32 b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance)
            return false;
    return true;
}

inline void ExpectMatchesGolden(const PXTestCanvas& canvas, const std::string& name,
                                int tolerance = 3) {
    std::string path = GoldenPath(name);
    if (std::getenv("PX_UPDATE_GOLDENS"))
        WriteGolden(canvas, path);
    CGRef<CGImageRef> golden(PXImageCreateFromFile(path.c_str(), "png"));
    ASSERT_TRUE(golden) << "no golden picture " << path;
    ASSERT_EQ(CGImageGetWidth(golden), size_t(canvas.width)) << name;
    ASSERT_EQ(CGImageGetHeight(golden), size_t(canvas.height)) << name;
    auto* pixels = static_cast<const UInt8*>(PXCGImageGetPixels(golden));
    int differing = 0;
    std::string first;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            UInt32 want = reinterpret_cast<const UInt32*>(
                pixels + size_t(canvas.height - 1 - y) * CGImageGetBytesPerRow(golden))[x];
            UInt32 got = canvas.At(x, y);
            if (PixelsClose(want, got, tolerance))
                continue;
            if (differing++ == 0)
                first = "(" + std::to_string(x) + "," + std::to_string(y) + ") golden " +
                        Hex(want) + " drawn " + Hex(got);
        }
    EXPECT_EQ(differing, 0) << name << ": first difference at " << first << "\n"
                            << canvas.Picture();
}
