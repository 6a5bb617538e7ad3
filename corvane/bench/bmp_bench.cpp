// Opening a large photo: read a 6000 x 4000 BMP from memory and fit it into
// zone A, the wait a user sees after choosing the file.

#include "store/AreaDownscale.h"
#include "store/CCorvaneDoc.h"
#include "store/MemoryByteStream.h"
#include "store/Raster.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// Times loading a large BMP as a whole and in two parts. Photo() generates one fixed noise picture
// and PhotoFile() encodes it in memory; both are built on first use, outside the timing loops, and
// shared. One benchmark runs LoadImage on those bytes, the others run ReadBmp and AreaDownscale
// alone.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

const Raster& Photo() {
    static const Raster photo = [] {
        Raster r;
        r.Resize(kWidth, kHeight);
        std::uint32_t state = 1;
        for (int i = 0; i < kHeight; ++i) {
            for (auto& c : r.Row(i)) {
                // Unsigned arithmetic wraps modulo 2^32, and the low byte, whose bits repeat
                // soonest, goes unused. From state 1 the first step gives 1015568748, hence the
                // bytes 60, 136, 89.
                state = state * 1664525u + 1013904223u;
                c = CCorvaneDoc::Color(static_cast<std::uint8_t>(state >> 24),
                                       static_cast<std::uint8_t>(state >> 16),
                                       static_cast<std::uint8_t>(state >> 8));
            }
        }
        return r;
    }();
    return photo;
}

const std::vector<std::uint8_t>& PhotoFile() {
    static const std::vector<std::uint8_t> bytes = [] {
        MemoryByteStream out;
        Photo().WriteBmp(out);
        return out.data();
    }();
    return bytes;
}

void BM_LoadAndFit6000x4000(benchmark::State& state) {
    const auto& bytes = PhotoFile();
    for (auto _ : state) {
        // A new document per pass, so no load reuses zones left by the last; its construction and
        // destruction are timed too.
        CCorvaneDoc doc;
        SpanByteStream in(bytes);
        const bool loaded = doc.LoadImage(in);
        benchmark::DoNotOptimize(loaded);
        benchmark::DoNotOptimize(doc.m_zoneA.GetHeight());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadAndFit6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadBmp6000x4000(benchmark::State& state) {
    const auto& bytes = PhotoFile();
    for (auto _ : state) {
        Raster r;
        SpanByteStream in(bytes);
        r.ReadBmp(in);
        benchmark::DoNotOptimize(r.GetWidth());
    }
}
BENCHMARK(BM_ReadBmp6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AreaDownscale6000x4000(benchmark::State& state) {
    const Raster& src = Photo();
    Raster dst;
    // Width 350 keeps the 3:2 shape at 350 * 4000 / 6000 = 233.3, cut to 233. Sized once, outside
    // the timed loop.
    dst.Resize(350, 233);
    for (auto _ : state) {
        AreaDownscale(src, dst);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AreaDownscale6000x4000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
