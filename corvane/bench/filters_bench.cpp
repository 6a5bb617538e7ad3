// Each "&Edit" filter on a full 350 x 350 zone B of noise: the wait between
// choosing the command and seeing zone C.

#include "store/CCorvaneDoc.h"
#include "store/Raster.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

// Times the filters on one shared picture of noise, built on first use from a fixed seed so that
// runs compare. Each benchmark hands RunFilter a small lambda; RunFilter copies the noise into
// zone B once, then calls the filter repeatedly, which rewrites zone C.
const Raster& Noise() {
    static const Raster noise = [] {
        Raster r;
        r.Resize(kZoneSize, kZoneSize);
        std::uint32_t state = 7;
        for (int i = 0; i < kZoneSize; ++i) {
            for (auto& c : r.Row(i)) {
                state = state * 1664525u + 1013904223u;
                c = CCorvaneDoc::Color(static_cast<std::uint8_t>(state >> 24),
                                       static_cast<std::uint8_t>(state >> 16),
                                       static_cast<std::uint8_t>(state >> 8));
            }
        }
        return r;
    }();
    return noise;
}

// The filters read zone B without changing it, so one document serves every pass with the same
// input. From the second pass on, zone C already has its final size.
template <class Filter> void RunFilter(benchmark::State& state, Filter filter) {
    CCorvaneDoc doc;
    doc.m_zoneB = Noise();
    for (auto _ : state) {
        filter(doc);
        // Exposing the pixel pointer first lets ClobberMemory count zone C's pixels as observed,
        // so their stores must be kept.
        benchmark::DoNotOptimize(doc.m_zoneC.Row(0).data());
        benchmark::ClobberMemory();
    }
}

void BM_Blur(benchmark::State& s) {
    RunFilter(s, [](CCorvaneDoc& d) { d.Blur(); });
}
void BM_Sharpen(benchmark::State& s) {
    RunFilter(s, [](CCorvaneDoc& d) { d.Sharpen(); });
}
void BM_Emboss(benchmark::State& s) {
    RunFilter(s, [](CCorvaneDoc& d) { d.Emboss(); });
}
void BM_Watercolor(benchmark::State& s) {
    RunFilter(s, [](CCorvaneDoc& d) { d.Watercolor(); });
}
void BM_OrderedDither(benchmark::State& s) {
    RunFilter(s, [](CCorvaneDoc& d) { d.OrderedDither(); });
}
void BM_FloydSteinberg(benchmark::State& s) {
    // Each count must lie in 2..256, or the filter throws InvalidArgumentError.
    RunFilter(s, [](CCorvaneDoc& d) { d.FloydSteinbergDither(3, 5, 2); });
}
void BM_Sobel(benchmark::State& s) {
    // The limit is 15 / 255, about 0.059; the gradient and square root are computed for every
    // pixel whatever the threshold.
    RunFilter(s, [](CCorvaneDoc& d) { d.FindEdgesSobel(15); });
}
void BM_Roberts(benchmark::State& s) {
    RunFilter(s, [](CCorvaneDoc& d) { d.FindEdgesRoberts(15); });
}
void BM_Double(benchmark::State& s) {
    // A side of 350 exceeds kZoneSize / 2 = 175, so the output stays 350 x 350 and covers only the
    // centre, source rows 87 to 262.
    RunFilter(s, [](CCorvaneDoc& d) { d.DoubleSize(); });
}

BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Emboss)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Watercolor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrderedDither)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloydSteinberg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sobel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Roberts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Double)->Unit(benchmark::kMillisecond);

} // namespace
