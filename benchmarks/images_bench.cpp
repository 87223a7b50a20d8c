// Decoding a theme's worth of pictures: 40 PNG files of the sizes theme
// pieces have, read from files whose pages are in the page cache (warm) or
// were just dropped from it (cold), through the image decoders.
#include "platform/cf/CFRef.h"
#include "platform/graphics/CGRef.h"
#include "platform/graphics/Offscreen.h"
#include "platform/images/Images.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kThemeImages = 40;

// 40 pictures from 16 x 16 to 128 x 64 with a gradient and some noise, so
// that they compress as real artwork does.
const std::vector<std::string>& ThemeFiles() {
    static std::vector<std::string> files;
    if (!files.empty())
        return files;
    char dir[] = "/tmp/px-images-bench-XXXXXX";
    if (!mkdtemp(dir))
        std::abort();
    for (int i = 0; i < kThemeImages; ++i) {
        SInt16 w = SInt16(16 + (i * 37) % 113), h = SInt16(16 + (i * 23) % 49);
        Rect bounds = {0, 0, h, w};
        GWorldPtr world = nullptr;
        if (NewGWorld(&world, 32, &bounds, 0, 0) != noErr)
            std::abort();
        PixMapHandle pm = GetGWorldPixMap(world);
        auto* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
        unsigned seed = unsigned(i) * 2654435761u;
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
        std::string path = std::string(dir) + "/piece" + std::to_string(i) + ".png";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(CFDataGetBytePtr(png)), CFDataGetLength(png));
        files.push_back(path);
    }
    return files;
}

void DecodeAll(benchmark::State& state, bool cold) {
    const auto& files = ThemeFiles();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            for (const std::string& f : files) {
                int fd = open(f.c_str(), O_RDONLY);
                fdatasync(fd);
                posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                close(fd);
            }
            state.ResumeTiming();
        }
        for (const std::string& f : files) {
            CGRef<CGImageRef> image(PXImageCreateFromFile(f.c_str(), "png"));
            if (!image)
                state.SkipWithError("a picture did not decode");
            benchmark::DoNotOptimize(image.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kThemeImages);
}

void BM_DecodeThemeImagesWarm(benchmark::State& state) {
    DecodeAll(state, false);
}
void BM_DecodeThemeImagesCold(benchmark::State& state) {
    DecodeAll(state, true);
}

// The same bytes through cairo's own PNG reader, for comparison.
void BM_DecodeThemeImagesCairoPNG(benchmark::State& state) {
    std::vector<std::vector<UInt8>> bytes;
    for (const std::string& f : ThemeFiles()) {
        bytes.emplace_back();
        PXReadRegularFile(f.c_str(), kPXMaxImageBytes, &bytes.back());
    }
    for (auto _ : state)
        for (const auto& b : bytes) {
            CGRef<CGDataProviderRef> provider(
                CGDataProviderCreateWithData(nullptr, b.data(), b.size(), nullptr));
            CGRef<CGImageRef> image(CGImageCreateWithPNGDataProvider(provider, nullptr, true, 0));
            benchmark::DoNotOptimize(image.get());
        }
    state.SetItemsProcessed(state.iterations() * kThemeImages);
}

} // namespace

BENCHMARK(BM_DecodeThemeImagesCairoPNG)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeThemeImagesWarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeThemeImagesCold)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
