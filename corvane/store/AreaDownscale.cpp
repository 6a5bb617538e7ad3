// Area averaging: each destination pixel covers the footprint
// [y0, y1) x [x0, x1) of the source, y0 = Sh*i/Dh and so on, each bound the
// exact integer product divided in double precision. A source pixel counts
// with the area it shares with the footprint; the weighted sum is taken
// row by row, left to right, and divided by the footprint's area before
// ToColor rounds it. The per-column footprints are worked out once and the
// destination rows are shared among threads; each destination pixel is still
// summed in the same order, so the results are those of the plain loop.

#include "store/AreaDownscale.h"

#include "store/FloatColor.h"
#include "store/InvalidArgument.h"
#include "store/Raster.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace {

struct Footprint {
    double lo = 0; // y0 or x0
    double hi = 0; // y1 or x1
    std::int64_t first = 0;
    std::int64_t last = 0;
    std::size_t weights = 0; // index of the first weight in the shared list
};

// Footprint of destination index d along one axis of source size s and
// destination size n (n <= s). Its weights, one per touched source index, are
// the lengths of [k, k + 1) within [lo, hi).
Footprint MakeFootprint(std::int64_t d, std::int64_t s, std::int64_t n,
                        std::vector<double>& weights) {
    Footprint f;
    f.lo = static_cast<double>(s * d) / static_cast<double>(n);
    f.hi = static_cast<double>(s * (d + 1)) / static_cast<double>(n);
    f.first = s * d / n;
    f.last = s * (d + 1) / n;
    // An edge on a pixel border gives no weight to the pixel beyond it.
    if (n * f.last % s == 0) {
        --f.last;
    }
    f.weights = weights.size();
    for (std::int64_t k = f.first; k <= f.last; ++k) {
        const double kd = static_cast<double>(k);
        weights.push_back(std::min(kd + 1, f.hi) - std::max(kd, f.lo));
    }
    return f;
}

} // namespace

void AreaDownscale(const Raster& src, Raster& dst) {
    if (&src == &dst || dst.GetWidth() > src.GetWidth() || dst.GetHeight() > src.GetHeight()) {
        throw InvalidArgumentError("bad downscale target");
    }
    const std::int64_t sw = src.GetWidth();
    const std::int64_t sh = src.GetHeight();
    const int dw = dst.GetWidth();
    const int dh = dst.GetHeight();
    if (dw == 0 || dh == 0) {
        return;
    }

    std::vector<double> columnWeights;
    std::vector<Footprint> columns(static_cast<std::size_t>(dw));
    for (int j = 0; j < dw; ++j) {
        columns[static_cast<std::size_t>(j)] = MakeFootprint(j, sw, dw, columnWeights);
    }
    std::vector<double> rowWeights;
    std::vector<Footprint> rowPrints(static_cast<std::size_t>(dh));
    for (int i = 0; i < dh; ++i) {
        rowPrints[static_cast<std::size_t>(i)] = MakeFootprint(i, sh, dh, rowWeights);
    }

    // FloatColor's conversion, channel / 255.0, for every byte value.
    std::array<double, 256> unit{};
    for (int v = 0; v < 256; ++v) {
        unit[static_cast<std::size_t>(v)] = v / 255.0;
    }

    std::vector<Raster::Color*> dstRows(static_cast<std::size_t>(dh));
    for (int i = 0; i < dh; ++i) {
        dstRows[static_cast<std::size_t>(i)] = dst.Row(i).data();
    }

    auto doRows = [&](int rowBegin, int rowEnd) {
        for (int i = rowBegin; i < rowEnd; ++i) {
            const Footprint& fy = rowPrints[static_cast<std::size_t>(i)];
            const double* wy = rowWeights.data() + fy.weights;
            Raster::Color* out = dstRows[static_cast<std::size_t>(i)];
            for (int j = 0; j < dw; ++j) {
                const Footprint& fx = columns[static_cast<std::size_t>(j)];
                const double* wx = columnWeights.data() + fx.weights;
                double r = 0.0;
                double g = 0.0;
                double b = 0.0;
                for (std::int64_t k = fy.first; k <= fy.last; ++k) {
                    const double rowWeight = wy[k - fy.first];
                    const Raster::Color* in = src.Row(static_cast<int>(k)).data();
                    for (std::int64_t l = fx.first; l <= fx.last; ++l) {
                        const double w = rowWeight * wx[l - fx.first];
                        const Raster::Color c = in[l];
                        r = r + unit[c.r] * w;
                        g = g + unit[c.g] * w;
                        b = b + unit[c.b] * w;
                    }
                }
                const double area = (fy.hi - fy.lo) * (fx.hi - fx.lo);
                out[j] = CorvaneFloatColor(r / area, g / area, b / area).ToColor();
            }
        }
    };

    // Threads only pay off on large sources; each takes a band of rows.
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const bool large = sw * sh >= (std::int64_t{1} << 20);
    const int workers = large ? static_cast<int>(std::min<unsigned>(hardware, 8u)) : 1;
    if (workers <= 1 || dh < 2) {
        doRows(0, dh);
        return;
    }
    std::vector<std::thread> threads;
    const int band = (dh + workers - 1) / workers;
    for (int t = 1; t < workers; ++t) {
        const int begin = std::min(dh, t * band);
        const int end = std::min(dh, begin + band);
        if (begin >= end) {
            continue;
        }
        try {
            threads.emplace_back(doRows, begin, end);
        } catch (const std::system_error&) {
            doRows(begin, end); // no thread to be had: do the band here
        }
    }
    doRows(0, std::min(dh, band));
    for (auto& thread : threads) {
        thread.join();
    }
}
