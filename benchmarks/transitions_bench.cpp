// Layer transitions of a 20 x 20 dock of 48-pixel slots (1 120 x 1 120
// pixels): one frame of each effect composited from the two layer images
// into an offscreen bitmap, at points spread over a run. The fader draws a
// frame per 1/60 s tick, so a frame must take well under 16.7 ms; the
// counter "frames_per_second" is what one core could draw.
#include "platform/graphics/Graphics.h"
#include "windows/TransitionEffects.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kDockSide = 20 * 56;
constexpr int kPointsPerRun = 60;

CGLayerRef PlainLayer(CGContextRef c, CGFloat red, CGFloat blue) {
    CGLayerRef layer = CGLayerCreateWithContext(c, CGSizeMake(kDockSide, kDockSide), nullptr);
    CGContextRef lc = CGLayerGetContext(layer);
    CGContextSetRGBFillColor(lc, red, 0.2, blue, 1);
    CGContextFillRect(lc, CGRectMake(0, 0, kDockSide, kDockSide));
    return layer;
}

void BM_TransitionFrame(benchmark::State& state) {
    const SInt16 effect = SInt16(state.range(0));
    CGContextRef c = CGBitmapContextCreate(nullptr, kDockSide, kDockSide, 8, 0, nullptr,
                                           kCGImageAlphaPremultipliedFirst);
    CGLayerRef a = PlainLayer(c, 1, 0), b = PlainLayer(c, 0, 1);
    const CGRect rect = CGRectMake(0, 0, kDockSide, kDockSide);
    int step = 0;
    for (auto _ : state) {
        float p = float(step % (kPointsPerRun - 1) + 1) / kPointsPerRun;
        DrawTransitionImages(c, a, b, effect, p, false, rect,
                             TransitionOffsetAt(effect, p, true, rect), kCGInterpolationLow);
        ++step;
    }
    state.counters["frames_per_second"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    CGLayerRelease(a);
    CGLayerRelease(b);
    CGContextRelease(c);
}
BENCHMARK(BM_TransitionFrame)
    ->DenseRange(kTransitionCrossfade, kLastDrawnTransition)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
