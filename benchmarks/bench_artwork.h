// Pictures for the benchmarks that stand in for a theme's artwork: a
// gradient with some noise and falling alpha, so that they compress and
// blend as real artwork does; and dropping files from the page cache, for
// cold reads.
#pragma once

#include "platform/cf/CFRef.h"
#include "platform/graphics/Offscreen.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// A w x h PNG file; the seed varies the noise.
inline void WriteArtworkPNG(const std::string& path, int w, int h, unsigned seed) {
    Rect bounds = {0, 0, SInt16(h), SInt16(w)};
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &bounds, 0, 0) != noErr)
        std::abort();
    PixMapHandle pm = GetGWorldPixMap(world);
    auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            seed = seed * 1103515245u + 12345u;
            UInt32 a = UInt32(255 - (y * 128) / h), noise = (seed >> 16) & 15;
            UInt32 c = (UInt32(x * 255 / w) + noise) * a / 255 & 255;
            reinterpret_cast<UInt32*>(base + y * GetPixRowBytes(pm))[x] =
                a << 24 | c << 16 | (a / 2) << 8 | (c / 3);
        }
    CFRef<CFDataRef> png(PXCopyGWorldPNGData(world));
    DisposeGWorld(world);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(CFDataGetBytePtr(png)), CFDataGetLength(png));
}

inline void DropFromPageCache(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        int fd = open(f.c_str(), O_RDONLY);
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}
