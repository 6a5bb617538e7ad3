// The volume render at the dialog's default size: 350 x 350 x 350 voxels
// over a full 350 x 350 picture B, both switches on, with the tables of the
// dipole sample and 4 or 16 charges; the renderer against the plain
// algorithm in the same run. Wall time ("Time") is the figure that counts;
// "CPU" is the processor time of all threads, which stays comparable when
// other programs share the machine.

#include "../tests/core/VolumeReference.h"
#include "volume/VolumeRender.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

struct Scene {
    VRConfig config;
    Grid background;
    VolumeSettings settings;
};

Scene scene(int charges) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<double> pos(0.1, 0.9), strength(0.5, 2.0);
    Scene s;
    s.config.absTable = {{0, 0.0}, {50, 0.2}, {100, 1.0}};
    s.config.emTable = {{0, 0, 0, 255}, {50, 0, 200, 0}, {100, 255, 0, 0}};
    for (int c = 0; c < charges; ++c)
        s.config.charges.push_back(
            {pos(rng), pos(rng), pos(rng), (c % 2 ? -1 : 1) * strength(rng)});
    s.config.absCount = 3;
    s.config.emCount = 3;
    s.config.chargeCount = charges;
    s.background = Grid(350, 350);
    for (int x = 0; x < 350; ++x)
        for (int y = 0; y < 350; ++y)
            s.background[x][y] = Color::fromInts((x * 255) / 349, (y * 255) / 349, (x ^ y) & 255);
    s.settings.absorptionOn = 1;
    s.settings.emissionOn = 1;
    return s;
}

void BM_RenderVolume350(benchmark::State& state) {
    const Scene s = scene(int(state.range(0)));
    for (auto _ : state) {
        VolumeResult r = RenderVolume(s.config, s.background, s.settings);
        if (r.outcome != RenderOutcome::Rendered)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(r.picture.data());
    }
}
BENCHMARK(BM_RenderVolume350)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_RenderVolume350_Reference(benchmark::State& state) {
    const Scene s = scene(int(state.range(0)));
    for (auto _ : state) {
        VolumeResult r = volume_reference::RenderVolume(s.config, s.background, s.settings);
        benchmark::DoNotOptimize(r.picture.data());
    }
}
BENCHMARK(BM_RenderVolume350_Reference)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace
