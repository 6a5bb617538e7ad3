// Rendering the default volume: 350 x 350 x 350 layers over a 350 x 350
// zone B with both switches on, the fast renderer against the straightforward
// form (tests/core/volume_reference.h) in the same run. Time is wall-clock.

#include "core/volume_reference.h"

#include "store/CCorvaneDoc.h"
#include "store/MemoryByteStream.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

CCorvaneDoc& Scene(int charges) {
    static std::vector<std::unique_ptr<CCorvaneDoc>> scenes(17);
    auto& doc = scenes[static_cast<std::size_t>(charges)];
    if (!doc) {
        doc = std::make_unique<CCorvaneDoc>();
        std::string text = "3\n0 0\n60 1.5\n100 3\n3\n0 0 0 255\n50 255 0 0\n100 255 255 0\n" +
                           std::to_string(charges) + "\n";
        std::mt19937 rng(static_cast<unsigned>(charges));
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int c = 0; c < charges; ++c) {
            char line[128];
            std::snprintf(line, sizeof line, "%.17g %.17g %.17g %.17g\n", unit(rng), unit(rng),
                          unit(rng), unit(rng) * 4 - 1);
            text += line;
        }
        MemoryByteStream in(std::vector<std::uint8_t>(text.begin(), text.end()));
        doc->LoadVolumeConfig(in);
        doc->m_zoneB.Resize(kZoneSize, kZoneSize);
        for (int i = 0; i < kZoneSize; ++i) {
            for (int j = 0; j < kZoneSize; ++j) {
                doc->m_zoneB.SetPixel(i, j,
                                      CCorvaneDoc::Color(static_cast<std::uint8_t>(i),
                                                         static_cast<std::uint8_t>(j), 128));
            }
        }
    }
    return *doc;
}

void BM_RenderVolume350(benchmark::State& state) {
    CCorvaneDoc& doc = Scene(static_cast<int>(state.range(0)));
    // The first render of a process also pays for fresh memory (the system
    // zeroes every page of the field store); later renders reuse it. This
    // times the later ones.
    doc.RenderVolume(350, 350, 350);
    for (auto _ : state) {
        doc.RenderVolume(350, 350, 350);
        benchmark::DoNotOptimize(doc.m_zoneC.GetPixel(175, 175));
    }
}
BENCHMARK(BM_RenderVolume350)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RenderVolume350Reference(benchmark::State& state) {
    CCorvaneDoc& doc = Scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        RenderVolumeReference(doc, 350, 350, 350);
        benchmark::DoNotOptimize(doc.m_zoneC.GetPixel(175, 175));
    }
}
BENCHMARK(BM_RenderVolume350Reference)
    ->Arg(4)
    ->Arg(16)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
