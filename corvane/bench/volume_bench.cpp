// Rendering the default volume: 350 x 350 x 350 layers over a 350 x 350
// zone B with both switches on, the fast renderer at every vector width this
// processor runs against the straightforward form
// (tests/core/volume_reference.h) in the same run, and how soon a cancel
// stops a render. Time is wall-clock. BM_FieldTerms gives what one charge's
// term of one cell costs on one thread at each width (a square root and a
// division on the divider, the rest around them), the figure that bounds a
// render: 350^3 cells x 16 charges of them. The renders report how many
// cell columns the certified ray left to the exact one (exact_share).

#include "core/volume_reference.h"

#include "store/CCorvaneDoc.h"
#include "store/JobProgress.h"
#include "store/MemoryByteStream.h"
#include "volume/SimdLevel.h"
#include "volume/VolumeKernel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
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

// The last render's cell columns, and how many of them the certified ray
// left to the exact one (0 columns: the whole render took the exact ray).
void ReportTally(benchmark::State& state) {
    const RayTally tally = LastRayTally();
    state.counters["columns"] = static_cast<double>(tally.columns);
    state.counters["tighter"] = static_cast<double>(tally.tighter);
    state.counters["exact"] = static_cast<double>(tally.exact);
    state.counters["exact_share"] =
        tally.columns > 0 ? static_cast<double>(tally.exact) / static_cast<double>(tally.columns)
                          : 1.0;
}

// Renders in the benchmark use the given width, as CORVANE_SIMD chooses it.
void UseWidth(SimdLevel level) {
    setenv("CORVANE_SIMD", SimdLevelName(level), 1);
}

void RenderVolume350(benchmark::State& state, SimdLevel level) {
    UseWidth(level);
    CCorvaneDoc& doc = Scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        doc.RenderVolume(350, 350, 350);
        benchmark::DoNotOptimize(doc.m_zoneC.GetPixel(175, 175));
    }
    ReportTally(state);
}

// Each shipped volume configuration over the default scene's zone B, with
// the share of cell columns the exact ray had to compute again.
void RenderSample(benchmark::State& state, SimdLevel level, const std::string& config) {
    UseWidth(level);
    CCorvaneDoc doc;
    doc.m_zoneB = Scene(4).m_zoneB;
    if (!doc.OpenConfiguration(config)) {
        state.SkipWithError("the sample does not load");
        return;
    }
    for (auto _ : state) {
        doc.RenderVolume(350, 350, 350);
        benchmark::DoNotOptimize(doc.m_zoneC.GetPixel(175, 175));
    }
    ReportTally(state);
}

// The range pass's kernel over every cell of a 64^3 grid, one thread.
void FieldTerms(benchmark::State& state, SimdLevel level) {
    const int charges = 16;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<double> x, y, z, q;
    for (int c = 0; c < charges; ++c) {
        x.push_back(unit(rng));
        y.push_back(unit(rng));
        z.push_back(unit(rng));
        q.push_back(unit(rng) - 0.5);
    }
    const int n = 64;
    const FieldGrid grid{x.data(), y.data(), z.data(), q.data(), charges, n, n, n};
    const VolumeKernel& kernel = VolumeKernelFor(level);
    std::vector<double> scratch(static_cast<std::size_t>(BlockScratchDoubles(charges, n)));
    for (auto _ : state) {
        double min = 1e300;
        double max = -1e300;
        kernel.blockRange(grid, CellBlock{0, n, 0, n, 0, n}, scratch.data(), min, max);
        benchmark::DoNotOptimize(min);
        benchmark::DoNotOptimize(max);
    }
    state.SetItemsProcessed(state.iterations() * n * n * n * charges);
}

// Cancels once the render has reached a share of its work, and notes when.
class CancelAt : public JobProgress {
public:
    explicit CancelAt(int percent) : m_at(percent) {}
    std::chrono::steady_clock::time_point cancelledAt;

protected:
    void OnPercent(int percent) override {
        if (percent >= m_at && !IsCancelled()) {
            cancelledAt = std::chrono::steady_clock::now();
            Cancel();
        }
    }

private:
    int m_at;
};

// From the cancel to the render's return, cancelled once the render has
// reached the given percentage.
void CancelLatency(benchmark::State& state, SimdLevel level) {
    UseWidth(level);
    CCorvaneDoc& doc = Scene(static_cast<int>(state.range(0)));
    const int at = static_cast<int>(state.range(1));
    for (auto _ : state) {
        CancelAt cancel(at);
        const bool completed = doc.RenderVolume(350, 350, 350, &cancel);
        const auto end = std::chrono::steady_clock::now();
        if (completed) {
            state.SkipWithError("the render completed before the cancel");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - cancel.cancelledAt).count());
    }
}

const bool kRegistered = [] {
    for (const SimdLevel level : SupportedSimdLevels()) {
        const std::string width = SimdLevelName(level);
        benchmark::RegisterBenchmark(("BM_RenderVolume350/" + width).c_str(), RenderVolume350,
                                     level)
            ->Arg(4)
            ->Arg(16)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        for (const char* sample :
             {"corvane-dipole", "corvane-ring", "corvane-shell", "dipole", "quadrupole", "cloud"}) {
            benchmark::RegisterBenchmark(
                ("BM_RenderSample350/" + std::string(sample) + "/" + width).c_str(), RenderSample,
                level, std::string(CORVANE_SAMPLES_DIR) + "/" + sample + ".cfg")
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark(("BM_FieldTerms/" + width).c_str(), FieldTerms, level)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_CancelLatency/" + width).c_str(), CancelLatency, level)
            ->Args({16, 40})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseManualTime();
    }
    return true;
}();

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
