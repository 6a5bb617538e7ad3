// The volume renderer. The unit cube is cut into nx x ny x nz cells; the
// field at every cell centre is normalised by its smallest and largest value
// over the grid; each pixel of zone B casts a ray along the layers of the
// cell column its centre falls into (the volume is mapped onto the 350 x 350
// square at zone B's top-left), front layer first:
//   u = (field - min) / (max - min)
//   E = E + Emission(u) x (T / nz)        emission seen through what is in front
//   T = T x exp(-Absorption(u) / nz)
// and the pixel becomes ToColor(E + B x T). All in double precision.
//
// This computes exactly the same doubles as that straightforward form, and
// these are the shortcuts it takes, each giving bit-identical results:
//  1. The range pass evaluates only the blocks of cells that can hold the
//     smallest or the largest value (volume/FieldRange.cpp; every block when
//     a charge is not finite), and no field value is kept between the
//     passes: the ray pass evaluates each cell column it needs once.
//  2. Pixels whose centres fall into the same cell column see the same field
//     values, hence the same E and T: those are computed once per cell column
//     and combined with each pixel's own B at the end. A ray's centre
//     (floor(nx (p + 0.5) / 350) + 0.5) / nx is the same double as the cell
//     centre (j + 0.5) / nx for the integer-valued j that floor gives.
//  3. Neighbouring cell columns run in the lanes of vector registers, each
//     lane doing the scalar steps in their order (volume/VolumeKernelBody.h,
//     one source for every width: one double, SSE2, AVX2, AVX-512; the width
//     comes from volume/SimdLevel.h), and the work is shared by all cores.
//     Each cell still sums its charges in file order. With AVX2 and AVX-512
//     part of the square roots come from fused multiply-adds, with sqrt's
//     own bits (volume/VolumeLanes.h).
//  4. exp is a pure function: a layer whose absorption equals the previous
//     layer's reuses its exp (flat stretches of the table, zero absorption:
//     exp(-0 / nz) is exactly 1). A layer's exp calls are made while the
//     next layer's field is computed, since none depends on T.
//  5. With both switches off no table is looked up, E stays 0 and T stays 1,
//     whatever the field: the field is not computed at all.
//  6. A pixel is 8 bits a channel, and ToColor's steps (x 255, clamp, + 0.5,
//     truncate) and the composition E + B x T (B >= 0, T > 0) never
//     decrease when E or T grows. So when E and T are known to lie in
//     intervals, and both ends give the same byte, that byte is the
//     straightforward form's. The certified ray (volume/VolumeKernelBody.h)
//     computes E and T without the divider and without the C library's exp
//     and proves such intervals; a cell column any of whose pixels the
//     intervals do not decide is computed again by the exact ray (3., 4.),
//     as is every column when an input lies outside the ranges the proof
//     covers (Certifiable below).
// A position u that is not a number makes the straightforward form fail at
// the first pixel, in row order, whose ray meets it, after writing the pixels
// before it; the same pixels are written here before the same error.

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "volume/FieldRange.h"
#include "volume/RenderCrew.h"
#include "volume/VolumeKernel.h"
#include "volume/VolumeParams.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The cells that the pixels of one axis fall into.
struct Axis {
    std::vector<int> cells;       // distinct cells, increasing
    std::vector<int> slotOfPixel; // pixel -> index into cells
    std::vector<int> firstPixel;  // slot -> its pixels firstPixel[s]..firstPixel[s + 1] - 1
};

Axis MapAxis(int layers, int pixels) {
    Axis axis;
    axis.slotOfPixel.resize(static_cast<std::size_t>(pixels));
    for (int p = 0; p < pixels; ++p) {
        // Non-decreasing in p, so equal cells are neighbours.
        const int cell = static_cast<int>(std::floor(layers * ((p + 0.5) / 350.0)));
        if (axis.cells.empty() || axis.cells.back() != cell) {
            axis.cells.push_back(cell);
            axis.firstPixel.push_back(p);
        }
        axis.slotOfPixel[static_cast<std::size_t>(p)] = static_cast<int>(axis.cells.size()) - 1;
    }
    axis.firstPixel.push_back(pixels);
    return axis;
}

// The charges in the kernels' layout.
struct ChargeColumns {
    std::vector<double> x, y, z, q;

    explicit ChargeColumns(const std::vector<CCorvaneDoc::Charge>& charges) {
        for (const CCorvaneDoc::Charge& c : charges) {
            x.push_back(c.x);
            y.push_back(c.y);
            z.push_back(c.z);
            q.push_back(c.q);
        }
    }

    FieldGrid Grid(int nx, int ny, int nz) const {
        return {x.data(), y.data(), z.data(), q.data(), static_cast<int>(q.size()), nx, ny, nz};
    }
};

// Cell columns of a row handed to a thread at a time: short enough that a
// cancel is seen soon with many charges.
constexpr int kColumnsPerItem = 16;

bool Within(double v, double limit) {
    return std::isfinite(v) && std::fabs(v) <= limit;
}

// Whether the certified ray's proof covers this render, and what it needs
// of the tables. Its ranges: charges within 2^20 of the cube (squared
// distances stay below 2^42, inside float's range for the single-precision
// estimates), |q| <= 2^500 (no field sum near overflow), a field range that
// is a normal number and not below 2^-20 of the field's magnitude (else
// hardly any position would be certain), |absorption| <= 600 (exp and T
// stay normal: T >= e^-600 after all layers), |emission| <= 2^100, and
// every table entry in use finite.
bool Certifiable(const ChargeColumns& charges, double min, double max, bool absorption,
                 const std::vector<double>& absorptionAfter,
                 const std::vector<double>& absorptionBefore, bool emission,
                 const std::array<std::vector<double>, 6>& emissionTables, RayBounds& bounds) {
    for (std::size_t c = 0; c < charges.q.size(); ++c) {
        if (!Within(charges.x[c], 0x1p20) || !Within(charges.y[c], 0x1p20) ||
            !Within(charges.z[c], 0x1p20) || !Within(charges.q[c], 0x1p500)) {
            return false;
        }
    }
    const double range = max - min;
    if (!std::isfinite(min) || !std::isfinite(max) || !(range >= 0x1p-900) ||
        !std::isfinite(range) || range < 0x1p-20 * std::max(std::fabs(min), std::fabs(max))) {
        return false;
    }
    bounds = RayBounds{};
    // Each table in use: entries After[0..100] and Before[1..101] are read.
    const auto take = [&](const double* after, const double* before, double limit, double& slope,
                          double& largest) {
        slope = 0.0;
        largest = 0.0;
        for (int m = 0; m <= 101; ++m) {
            if ((m <= 100 && !Within(after[m], limit)) || (m >= 1 && !Within(before[m], limit))) {
                return false;
            }
            largest = std::max({largest, m <= 100 ? std::fabs(after[m]) : 0.0,
                                m >= 1 ? std::fabs(before[m]) : 0.0});
            if (m < 100) {
                slope = std::max(slope, std::fabs(before[m + 1] - after[m]));
            }
            if (m >= 1 && m <= 100 && after[m] != before[m]) {
                bounds.jumps[m] = 1.0;
            }
        }
        // The slope's own rounding: the difference is within u of exact.
        slope *= 1 + 0x1p-50;
        return true;
    };
    if (absorption && !take(absorptionAfter.data(), absorptionBefore.data(), 600.0,
                            bounds.absorptionSlope, bounds.absorptionMax)) {
        return false;
    }
    for (std::size_t ch = 0; emission && ch < 3; ++ch) {
        if (!take(emissionTables[ch].data(), emissionTables[ch + 3].data(), 0x1p100,
                  bounds.emissionSlope[ch], bounds.emissionMax[ch])) {
            return false;
        }
    }
    return true;
}

std::atomic<long long> lastColumns{0};
std::atomic<long long> lastTighter{0};
std::atomic<long long> lastExact{0};

} // namespace

bool CCorvaneDoc::RenderVolume(int nx, int ny, int nz, JobProgress* progress) {
    return RenderVolumeTo(m_zoneC, nx, ny, nz, progress);
}

bool CCorvaneDoc::RenderVolumeTo(Raster& target, int nx, int ny, int nz,
                                 JobProgress* progress) const {
    const int layers[] = {nx, ny, nz};
    for (std::size_t i = 0; i < kLayerParams.size(); ++i) {
        if (layers[i] < kLayerParams[i].min || layers[i] > kLayerParams[i].max) {
            throw InvalidArgumentError("layer count out of range");
        }
    }
    const int width = m_zoneB.GetWidth();
    const int height = m_zoneB.GetHeight();
    const bool emission = m_emissionEnabled;
    const bool absorption = m_absorptionEnabled;
    const bool lit = (emission || absorption) && width > 0 && height > 0;

    const Axis columns = MapAxis(nx, width);
    const Axis rows = MapAxis(ny, height);
    const std::size_t nX = columns.cells.size();
    const std::size_t nY = rows.cells.size();
    // What each cell column does to the light behind it, where the exact ray
    // computed it; columns the certified ray decides write their pixels into
    // `decided` instead, so a render that needs no exact ray keeps no Light
    // per column (4.9 MB at 350 x 350, each page a fault to fill).
    std::vector<Light> lights;
    Raster decided;
    bool direct = false; // every pixel is in `decided`
    // Every pixel's colour: the light its column sends, over the pixel of
    // zone B behind it.
    const auto compose = [](const Light& light, const auto& behind) {
        const FloatColor e(light.r, light.g, light.b);
        return (e + FloatColor(behind) * light.t).ToColor();
    };
    // Writes the pixels that cell column `id` lights into `decided`.
    const auto paintColumn = [&](std::size_t id, const Light& light) {
        const std::size_t a = id / nX;
        const std::size_t b = id % nX;
        for (int i = rows.firstPixel[a]; i < rows.firstPixel[a + 1]; ++i) {
            const auto in = m_zoneB.Row(i);
            const auto out = decided.Row(i);
            for (int j = columns.firstPixel[b]; j < columns.firstPixel[b + 1]; ++j) {
                out[std::size_t(j)] = compose(light, in[std::size_t(j)]);
            }
        }
    };

    if (lit) {
        const VolumeKernel& kernel = VolumeKernelFor(ChosenSimdLevel());
        const ChargeColumns charges(m_charges);
        const FieldGrid grid = charges.Grid(nx, ny, nz);
        const long long rayUnits = static_cast<long long>(nX * nY) * nz;
        RenderCrew crew(progress, static_cast<long long>(nx) * ny * nz + rayUnits);
        FieldExtremes extremes{};
        if (!FindFieldRange(kernel, grid, rayUnits, crew, extremes)) {
            return false;
        }
        // The plan, now exact: what the range pass did, then the rays.
        crew.Replan(crew.Done() + rayUnits);

        std::vector<double> xs(nX);
        for (std::size_t b = 0; b < nX; ++b) {
            xs[b] = (columns.cells[b] + 0.5) / nx;
        }
        // The emission tables channel by channel.
        std::array<std::vector<double>, 6> emissionTables;
        for (std::size_t e = 0; e < m_emissionAfter.size(); ++e) {
            for (const auto& [table, from] :
                 {std::pair{0, &m_emissionAfter}, std::pair{3, &m_emissionBefore}}) {
                const FloatColor& c = (*from)[e];
                emissionTables[std::size_t(table)].push_back(c.r);
                emissionTables[std::size_t(table) + 1].push_back(c.g);
                emissionTables[std::size_t(table) + 2].push_back(c.b);
            }
        }
        struct alignas(64) Scratch {
            std::vector<double> reals;
            std::vector<int> ints;
        };
        std::vector<Scratch> scratch(static_cast<std::size_t>(crew.Size()));
        for (Scratch& s : scratch) {
            s.reals.resize(static_cast<std::size_t>(ScratchDoubles(grid.charges, nz)));
            s.ints.resize(static_cast<std::size_t>(ScratchInts(nz)));
        }
        const auto rowOf = [&](std::size_t a, const double* rowXs, int count) {
            return RayRow{
                &grid,
                rowXs,
                count,
                (rows.cells[a] + 0.5) / ny,
                extremes.min,
                extremes.max - extremes.min,
                absorption,
                emission,
                m_absorptionAfter.data(),
                m_absorptionBefore.data(),
                {emissionTables[0].data(), emissionTables[1].data(), emissionTables[2].data()},
                {emissionTables[3].data(), emissionTables[4].data(), emissionTables[5].data()}};
        };
        // Runs the body over the cell columns idAt(0..count) (ids a x nX +
        // b, increasing), in runs of up to kColumnsPerItem within one row:
        // body(row, first, count, worker) for the columns first..first+count.
        const auto forRuns = [&](std::size_t count, auto&& idAt, auto&& body) {
            std::vector<std::size_t> starts;
            for (std::size_t n = 0; n < count; ++n) {
                if (starts.empty() || idAt(n) / nX != idAt(starts.back()) / nX ||
                    n - starts.back() == static_cast<std::size_t>(kColumnsPerItem)) {
                    starts.push_back(n);
                }
            }
            crew.For(static_cast<int>(starts.size()), [&](int item, int worker) {
                const std::size_t first = starts[static_cast<std::size_t>(item)];
                const std::size_t end = static_cast<std::size_t>(item) + 1 < starts.size()
                                            ? starts[static_cast<std::size_t>(item) + 1]
                                            : count;
                const int run = static_cast<int>(end - first);
                double runXs[kColumnsPerItem];
                for (int c = 0; c < run; ++c) {
                    runXs[c] = xs[idAt(first + static_cast<std::size_t>(c)) % nX];
                }
                body(rowOf(idAt(first) / nX, runXs, run), first, run,
                     scratch[static_cast<std::size_t>(worker)]);
                crew.Advance(static_cast<long long>(run) * nz);
            });
        };

        lastTighter = 0;
        RayBounds bounds;
        const bool certified =
            Certifiable(charges, extremes.min, extremes.max, absorption, m_absorptionAfter,
                        m_absorptionBefore, emission, emissionTables, bounds);
        // A column is decided when every pixel it lights gets the same byte
        // from both ends of its intervals (6.); then the low ends' bytes are
        // its pixels.
        const auto decide = [&](const LightRange& r, std::size_t id) {
            if (!r.decided) {
                return false;
            }
            const std::size_t a = id / nX;
            const std::size_t b = id % nX;
            for (int i = rows.firstPixel[a]; i < rows.firstPixel[a + 1]; ++i) {
                const auto in = m_zoneB.Row(i);
                for (int j = columns.firstPixel[b]; j < columns.firstPixel[b + 1]; ++j) {
                    const FloatColor behind(in[std::size_t(j)]);
                    const double channels[3] = {behind.r, behind.g, behind.b};
                    for (int ch = 0; ch < 3; ++ch) {
                        if (corvane_detail::ChannelToByte(r.eLow[ch] + channels[ch] * r.tLow) !=
                            corvane_detail::ChannelToByte(r.eHigh[ch] + channels[ch] * r.tHigh)) {
                            return false;
                        }
                    }
                }
            }
            paintColumn(id, Light{r.eLow[0], r.eLow[1], r.eLow[2], r.tLow, false});
            return true;
        };
        // The columns still to compute: all of them at first.
        std::vector<std::size_t> open;
        if (certified) {
            decided.Resize(width, height);
            // The certified ray, then for the columns it leaves undecided
            // the same with a Newton step more, narrower bounds. Each run's
            // columns are decided on the thread that computed them, and no
            // interval outlives its run.
            for (int pass = 0; pass < 2 && (pass == 0 || !open.empty()); ++pass) {
                const std::size_t count = pass == 0 ? nX * nY : open.size();
                const auto idAt = [&](std::size_t n) { return pass == 0 ? n : open[n]; };
                std::vector<char> undecided(count, 0);
                forRuns(count, idAt,
                        [&](const RayRow& row, std::size_t first, int run, Scratch& s) {
                            LightRange ranges[kColumnsPerItem];
                            kernel.certifiedRayRow(row, bounds, s.reals.data(), ranges, pass == 1);
                            for (int c = 0; c < run; ++c) {
                                const std::size_t n = first + static_cast<std::size_t>(c);
                                undecided[n] = decide(ranges[c], idAt(n)) ? 0 : 1;
                            }
                        });
                if (crew.Cancelled()) {
                    return false;
                }
                std::vector<std::size_t> left;
                for (std::size_t n = 0; n < count; ++n) {
                    if (undecided[n] != 0) {
                        left.push_back(idAt(n));
                    }
                }
                open.swap(left);
                if (pass == 0) {
                    lastTighter = static_cast<long long>(open.size());
                }
                // Each pass over the open columns costs about as much as the
                // exact ray's: the plan grows by one more pass.
                crew.Replan(crew.Done() + static_cast<long long>(open.size()) * nz);
            }
        } else {
            open.resize(nX * nY);
            for (std::size_t id = 0; id < open.size(); ++id) {
                open[id] = id;
            }
        }

        // The exact ray over what is left.
        std::vector<Light> exact(open.size());
        forRuns(
            open.size(), [&](std::size_t n) { return open[n]; },
            [&](const RayRow& row, std::size_t first, int, Scratch& s) {
                kernel.rayRow(row, s.reals.data(), s.ints.data(), &exact[first]);
            });
        if (crew.Cancelled()) {
            return false;
        }
        direct = certified;
        for (std::size_t n = 0; n < open.size() && direct; ++n) {
            // No position is NaN where the proof holds; were one, the
            // composition below would report it at its pixel, as always.
            direct = !exact[n].failed;
        }
        if (direct) {
            for (std::size_t n = 0; n < open.size(); ++n) {
                paintColumn(open[n], exact[n]);
            }
        } else if (!certified) {
            lights.swap(exact);
        } else {
            // Not reached: the decided columns' Lights are gone, so every
            // column is computed again by the exact ray.
            lights.resize(nX * nY);
            forRuns(
                nX * nY, [](std::size_t n) { return n; },
                [&](const RayRow& row, std::size_t first, int, Scratch& s) {
                    kernel.rayRow(row, s.reals.data(), s.ints.data(), &lights[first]);
                });
            if (crew.Cancelled()) {
                return false;
            }
        }
        crew.Finish();
        lastColumns = certified ? static_cast<long long>(nX * nY) : 0;
        lastExact = certified ? static_cast<long long>(open.size()) : 0;
    }

    if (direct) {
        target = std::move(decided);
        return true;
    }
    if (!lit) {
        lights.assign(nX * nY, Light{});
    }
    target.Resize(width, height);
    for (int i = 0; i < height; ++i) {
        const auto in = m_zoneB.Row(i);
        const auto out = target.Row(i);
        const std::size_t base = static_cast<std::size_t>(rows.slotOfPixel[std::size_t(i)]) * nX;
        for (int j = 0; j < width; ++j) {
            const Light& light =
                lights[base + static_cast<std::size_t>(columns.slotOfPixel[std::size_t(j)])];
            if (lit && light.failed) {
                throw InvalidArgumentError("transfer function looked up at a position that is "
                                           "not a number");
            }
            out[static_cast<std::size_t>(j)] = compose(light, in[std::size_t(j)]);
        }
    }
    return true;
}

RayTally LastRayTally() {
    return {lastColumns.load(), lastTighter.load(), lastExact.load()};
}
