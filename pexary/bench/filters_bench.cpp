/*
 * Times the picture filters on one synthetic 350 x 350 picture B. Each benchmark gives runFilter a
 * lambda that computes one filter from the zones and hands the result to setPictureC with the
 * surface for zone C, so a timing covers both steps. The picture and the surface are built once,
 * ahead of the timed loop, and shared by its iterations.
 */
#include "filters/ConvolutionParams.h"
#include "filters/DitheringParams.h"
#include "filters/EdgeParams.h"
#include "filters/Watercolor.h"
#include "filters/Zoom.h"
#include "store/ImageZones.h"
#include "support/PixelBuffer.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// The largest picture a filter reads: a 350 x 350 picture B with texture in
// every channel, so that no branch is always taken.
ImageZones zonesWith350x350B() {
    ImageZones zones;
    zones.bWidth = zones.bHeight = 350;
    zones.resizeGrid(zones.gridB, 350, 350);
    // A fixed seed gives the same picture in every run, which keeps timings comparable.
    unsigned state = 12345;
    for (int x = 0; x < 350; ++x)
        for (int y = 0; y < 350; ++y) {
            // Unsigned arithmetic wraps by definition. The noise comes from the upper bits because
            // the low bits of such a generator repeat after short periods.
            state = state * 1103515245u + 12345u;
            const int noise = int((state >> 16) % 32);
            // The remainders keep each channel in 0..255. With x = 100, y = 50 and noise 7 the
            // channels are 107, 157 and 78 + 7 = 85.
            zones.gridB[x][y] = Color::fromInts((x + noise) % 256, (y * 3 + noise) % 256,
                                                (x * y / 64 + noise) % 256);
        }
    zones.hasB = 1;
    return zones;
}

// The zones outlive each iteration, so from the second one on, op starts with what the previous
// call left in them.
void runFilter(benchmark::State& state, const std::function<void(ImageZones&, ZoneSurface&)>& op) {
    ImageZones zones = zonesWith350x350B();
    PixelBuffer zoneC(350, 350);
    for (auto _ : state) {
        op(zones, zoneC);
        benchmark::DoNotOptimize(zones.gridC.data());
    }
}

// The kernel is built inside the lambda, so its cost is part of each timed iteration.
void BM_Blur3(benchmark::State& s) {
    runFilter(s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(Blur(z, blurKernel(3)), c); });
}
void BM_Sharpness(benchmark::State& s) {
    runFilter(
        s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(Sharpness(z, kSharpnessKernel), c); });
}
void BM_Special(benchmark::State& s) {
    std::array<int, kSpecialValueCount> values{};
    // Cycles through -1, 0, 1, so the matrix gets negative, zero and positive input.
    for (int i = 0; i < kSpecialValueCount; ++i)
        values[std::size_t(i)] = i % 3 - 1;
    // Built once, outside the timing. Capturing it by reference works because runFilter finishes
    // its calls to the lambda before returning.
    const Kernel5 matrix = specialMatrix(values);
    runFilter(s, [&](ImageZones& z, ZoneSurface& c) { z.setPictureC(Special(z, matrix), c); });
}
void BM_Emboss1(benchmark::State& s) {
    runFilter(s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(Emboss1(z), c); });
}
void BM_Emboss2(benchmark::State& s) {
    runFilter(s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(Emboss2(z), c); });
}
void BM_ThresholdDithering(benchmark::State& s) {
    runFilter(
        s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(ThresholdDithering(z, 3, 4, 5), c); });
}
void BM_OrderedDithering(benchmark::State& s) {
    const int size = int(s.range(0));
    runFilter(s, [size](ImageZones& z, ZoneSurface& c) {
        z.setPictureC(OrderedDithering(z, 3, 4, 5, size), c);
    });
}
void BM_FloydSteinberg(benchmark::State& s) {
    runFilter(s,
              [](ImageZones& z, ZoneSurface& c) { z.setPictureC(FloydSteinberg(z, 3, 4, 5), c); });
}
void BM_SobelEdges(benchmark::State& s) {
    runFilter(s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(SobelEdges(z, 200), c); });
}
void BM_RobertsEdges(benchmark::State& s) {
    runFilter(s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(RobertsEdges(z, 80), c); });
}
void BM_MatrixEdges(benchmark::State& s) {
    runFilter(s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(MatrixEdges(z, 45), c); });
}
void BM_Watercolor(benchmark::State& s) {
    runFilter(s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(Watercolor(z), c); });
}
void BM_Zoom(benchmark::State& s) {
    runFilter(s, [](ImageZones& z, ZoneSurface& c) { z.setPictureC(Zoom(z), c); });
}

BENCHMARK(BM_Blur3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpness)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Special)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emboss1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emboss2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThresholdDithering)->Unit(benchmark::kMillisecond);
// Each Arg registers a separate run and reaches the function as s.range(0), which needs at least
// one.
BENCHMARK(BM_OrderedDithering)->Arg(16)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SobelEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RobertsEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatrixEdges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Watercolor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zoom)->Unit(benchmark::kMillisecond);

} // namespace
