// Decoding a theme's worth of pictures: 40 PNG files of the sizes theme
// pieces have, read from files whose pages are in the page cache (warm) or
// were just dropped from it (cold), through the image decoders.
#include "bench_artwork.h"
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
        std::string path = std::string(dir) + "/piece" + std::to_string(i) + ".png";
        WriteArtworkPNG(path, 16 + (i * 37) % 113, 16 + (i * 23) % 49, unsigned(i) * 2654435761u);
        files.push_back(path);
    }
    return files;
}

void DecodeAll(benchmark::State& state, bool cold) {
    const auto& files = ThemeFiles();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            DropFromPageCache(files);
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
