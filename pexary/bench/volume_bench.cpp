// The volume render at the dialog's default size: 350 x 350 x 350 voxels
// over a full 350 x 350 picture B, both switches on, with three-point
// tables and 4 or 16 charges, at each kernel width (the label names the
// width that ran: one the processor lacks gives way to the widest it has);
// the renderer against the plain algorithm in the same run. Then the cost
// of a long absorption table, and how soon a cancelled render returns.
// Wall time ("Time") is the figure that counts; "CPU" is the processor time
// of all threads, which stays comparable when other programs share the
// machine.

#include "../tests/core/VolumeReference.h"
#include "volume/VolumeRender.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// Arguments: charges, then the width (VolumeKernel).
void BM_RenderVolume350(benchmark::State& state) {
    const Scene s = scene(int(state.range(0)));
    const VolumeKernel width = volumeKernelFor(VolumeKernel(state.range(1)));
    state.SetLabel(volumeKernelName(width));
    for (auto _ : state) {
        VolumeResult r = RenderVolume(s.config, s.background, s.settings, nullptr, width);
        if (r.outcome != RenderOutcome::Rendered)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(r.picture.data());
    }
}
BENCHMARK(BM_RenderVolume350)
    ->ArgNames({"charges", "width"})
    ->ArgsProduct({{4, 16},
                   {int(VolumeKernel::Scalar), int(VolumeKernel::Neon), int(VolumeKernel::Avx2),
                    int(VolumeKernel::Avx512)}})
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

// 16 charges and the scene's absorption, 0 at level 0, 0.2 at 50 and 1 at
// 100, as a table of 3 points or of 10^6 (levels 0 to 100 in equal steps,
// so most levels repeat, each point on the same polyline): the segment is
// found without walking the table, so both cost about the same.
void BM_RenderVolume350_LongTable(benchmark::State& state) {
    Scene s = scene(16);
    const int points = int(state.range(0));
    s.config.absTable.clear();
    for (int n = 0; n < points; ++n) {
        const int level = int((long long)n * 100 / (points - 1));
        s.config.absTable.push_back(
            {level, level <= 50 ? 0.2 * level / 50 : 0.2 + 0.8 * (level - 50) / 50});
    }
    s.config.absCount = points;
    for (auto _ : state) {
        VolumeResult r = RenderVolume(s.config, s.background, s.settings);
        if (r.outcome != RenderOutcome::Rendered)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(r.picture.data());
    }
}
BENCHMARK(BM_RenderVolume350_LongTable)
    ->Arg(3)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Cancels when the render reports a percentage and notes the time.
class CancelAt : public RenderProgress {
public:
    explicit CancelAt(int at) : at_(at) {}
    std::chrono::steady_clock::time_point cancelledAt;

protected:
    void onPercent(int percent) override {
        if (percent >= at_ && !cancelled()) {
            cancelledAt = std::chrono::steady_clock::now();
            cancel();
        }
    }

private:
    int at_;
};

// How long a render takes to return once cancelled at a given percentage
// (16 charges, 350^3); the time shown is that delay alone.
void BM_RenderVolume350_CancelDelay(benchmark::State& state) {
    const Scene s = scene(16);
    for (auto _ : state) {
        CancelAt progress(int(state.range(0)));
        const VolumeResult r = RenderVolume(s.config, s.background, s.settings, &progress);
        const auto returned = std::chrono::steady_clock::now();
        if (r.outcome != RenderOutcome::Cancelled)
            state.SkipWithError("not cancelled");
        state.SetIterationTime(
            std::chrono::duration<double>(returned - progress.cancelledAt).count());
    }
}
BENCHMARK(BM_RenderVolume350_CancelDelay)
    ->Arg(1)
    ->Arg(10)
    ->Arg(60)
    ->Arg(95)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace
