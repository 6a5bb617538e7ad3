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
//  1. Each field value is computed once. The range pass visits the centres
//     ((j + 0.5) / nx, (i + 0.5) / ny, (k + 0.5) / nz); a ray's centre
//     (floor(nx (p + 0.5) / 350) + 0.5) / nx is the same double for the
//     integer-valued j that floor gives, so the ray pass reads the range
//     pass's values instead of evaluating them again.
//  2. Pixels whose centres fall into the same cell column see the same field
//     values, hence the same E and T: those are computed once per cell column
//     and combined with each pixel's own B at the end.
//  3. The field is computed for a whole column of layers at once in vector
//     registers (volume/ChargeField.h: the same operations per lane), and the
//     work is shared by all cores. Each cell still sums its charges in file
//     order, and min and max do not depend on the order the cells are visited
//     in (a NaN is never taken, and no field value is -0, since the sum starts
//     at +0), so the split between threads changes nothing.
//  4. exp is a pure function: a layer whose absorption equals the previous
//     layer's reuses its exp (flat stretches of the table, zero absorption:
//     exp(-0 / nz) is exactly 1). A column's table lookups run in vector
//     registers (volume/ColumnSamples.h) and its exp calls are made before its
//     T chain, since none depends on T.
//  5. With both switches off no table is looked up, E stays 0 and T stays 1,
//     whatever the field: the field is not computed at all.
// A position u that is not a number makes the straightforward form fail at
// the first pixel, in row order, whose ray meets it, after writing the pixels
// before it; the same pixels are written here before the same error.

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "volume/ChargeField.h"
#include "volume/ColumnSamples.h"
#include "volume/FieldStore.h"
#include "volume/RenderProgress.h"
#include "volume/TransferTables.h"
#include "volume/VolumeParams.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The running minimum starts at the largest finite double; the running
// maximum at the smallest positive normal double, so it never ends below it.
constexpr double kMinStart = 1.7976931348623157e308;
constexpr double kMaxStart = 2.2250738585072014e-308;

// The cells that the pixels of one axis fall into.
struct Axis {
    std::vector<int> cells;       // distinct cells, increasing
    std::vector<int> slotOfPixel; // pixel -> index into cells
    std::vector<int> slotOfCell;  // grid cell 0..n-1 -> index into cells, or -1
};

Axis MapAxis(int layers, int pixels) {
    Axis axis;
    axis.slotOfPixel.resize(static_cast<std::size_t>(pixels));
    axis.slotOfCell.assign(static_cast<std::size_t>(layers), -1);
    for (int p = 0; p < pixels; ++p) {
        // Non-decreasing in p, so equal cells are neighbours.
        const int cell = static_cast<int>(std::floor(layers * ((p + 0.5) / 350.0)));
        if (axis.cells.empty() || axis.cells.back() != cell) {
            axis.cells.push_back(cell);
            if (cell < layers) {
                axis.slotOfCell[static_cast<std::size_t>(cell)] =
                    static_cast<int>(axis.cells.size()) - 1;
            }
        }
        axis.slotOfPixel[static_cast<std::size_t>(p)] = static_cast<int>(axis.cells.size()) - 1;
    }
    return axis;
}

// What one cell column does to the light behind it.
struct Light {
    double r = 0.0, g = 0.0, b = 0.0; // E
    double t = 1.0;                   // T
    bool failed = false;              // a position on the ray is not a number
};

// Work shared between threads, with the progress the watcher sees.
class Crew {
public:
    Crew(RenderProgress* watcher, long long total) : m_watcher(watcher), m_total(total) {
        const unsigned cores = std::thread::hardware_concurrency();
        m_size = cores == 0 ? 1 : static_cast<int>(cores);
    }

    int Size() const { return m_size; }
    bool Cancelled() const { return m_watcher != nullptr && m_watcher->IsCancelled(); }
    void Advance(long long units) { m_done.fetch_add(units, std::memory_order_relaxed); }

    // body(item, worker) for every item, on Size() threads while the calling
    // thread reports progress. Stops taking items once cancelled.
    template <class Body> void For(int count, Body&& body) {
        std::atomic<int> next{0};
        std::mutex mutex;
        std::condition_variable finished;
        int running = m_size;
        std::exception_ptr error;
        auto work = [&](int worker) {
            try {
                for (int item; !Cancelled() && (item = next.fetch_add(1)) < count;) {
                    body(item, worker);
                }
            } catch (...) {
                const std::lock_guard lock(mutex);
                error = std::current_exception();
                next.store(count);
            }
            const std::lock_guard lock(mutex);
            --running;
            finished.notify_one();
        };
        std::vector<std::thread> threads;
        for (int w = 0; w < m_size; ++w) {
            try {
                threads.emplace_back(work, w);
            } catch (...) {
                // No more threads to be had: the ones running share the work.
                const std::lock_guard lock(mutex);
                running -= m_size - w;
                break;
            }
        }
        if (threads.empty()) {
            running = 1;
            work(0);
        }
        {
            std::unique_lock lock(mutex);
            while (running > 0) {
                finished.wait_for(lock, std::chrono::milliseconds(20));
                Report();
            }
        }
        for (std::thread& t : threads) {
            t.join();
        }
        if (error) {
            std::rethrow_exception(error);
        }
    }

    void Report() const {
        if (m_watcher != nullptr && m_total > 0) {
            m_watcher->SetPercent(static_cast<int>(m_done.load() * 100 / m_total));
        }
    }

private:
    RenderProgress* m_watcher;
    long long m_total;
    std::atomic<long long> m_done{0};
    int m_size = 1;
};

} // namespace

bool CCorvaneDoc::RenderVolume(int nx, int ny, int nz, RenderProgress* progress) {
    return RenderVolumeTo(m_zoneC, nx, ny, nz, progress);
}

bool CCorvaneDoc::RenderVolumeTo(Raster& target, int nx, int ny, int nz,
                                 RenderProgress* progress) const {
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
    std::vector<Light> lights(nX * nY);

    if (lit) {
        const SimdLevel level = BestSimdLevel();
        const FieldLines lines(m_charges, nz);
        const std::size_t padded = static_cast<std::size_t>(PaddedLayers(nz));
        // Every value is written before it is read.
        const FieldStore field(nX * nY * padded);

        Crew crew(progress, static_cast<long long>(nx) * ny + static_cast<long long>(nX * nY));
        // One cache line apart, so that threads never write to a line the
        // other one reads.
        struct alignas(64) Scratch {
            std::vector<double> parts, line, fraction, absorption, exps;
            std::vector<int> index;
            double min = kMinStart, max = kMaxStart;
        };
        std::vector<Scratch> scratch(static_cast<std::size_t>(crew.Size()));
        for (Scratch& s : scratch) {
            s.parts.resize(lines.Charges());
            s.line.resize(padded);
            for (std::vector<double>* v : {&s.fraction, &s.absorption, &s.exps}) {
                v->resize(static_cast<std::size_t>(nz));
            }
            s.index.resize(static_cast<std::size_t>(nz));
        }

        // Range pass, one grid row per item; keeps the lines that rays read.
        crew.For(ny, [&](int i, int worker) {
            Scratch& s = scratch[static_cast<std::size_t>(worker)];
            double rowMin = s.min;
            double rowMax = s.max;
            const int rowSlot = rows.slotOfCell[static_cast<std::size_t>(i)];
            // A cancel is honoured between lines: what a row leaves half done is
            // never used.
            for (int j = 0; j < nx && !crew.Cancelled(); ++j) {
                const int columnSlot = columns.slotOfCell[static_cast<std::size_t>(j)];
                double* out = rowSlot >= 0 && columnSlot >= 0
                                  ? field.get() + (rowSlot * nX + columnSlot) * padded
                                  : s.line.data();
                lines.Line(level, (j + 0.5) / nx, (i + 0.5) / ny, s.parts.data(), out);
                ColumnRange(level, out, nz, rowMin, rowMax);
            }
            s.min = rowMin;
            s.max = rowMax;
            crew.Advance(nx);
        });
        if (crew.Cancelled()) {
            return false;
        }
        double min = kMinStart;
        double max = kMaxStart;
        for (const Scratch& s : scratch) {
            if (s.min <= min) {
                min = s.min;
            }
            if (s.max >= max) {
                max = s.max;
            }
        }
        const double range = max - min;

        // Ray pass, one row of cell columns per item.
        crew.For(static_cast<int>(nY), [&](int a, int worker) {
            Scratch& s = scratch[static_cast<std::size_t>(worker)];
            const double y = (rows.cells[static_cast<std::size_t>(a)] + 0.5) / ny;
            for (std::size_t b = 0; b < nX && !crew.Cancelled(); ++b) {
                const std::size_t slot = a * nX + b;
                double* f = field.get() + slot * padded;
                const int cellX = columns.cells[b];
                // Beyond the grid (zone B wider or taller than 350): the range
                // pass never saw this column, so it is computed here.
                if (cellX >= nx || rows.cells[static_cast<std::size_t>(a)] >= ny) {
                    lines.Line(level, (cellX + 0.5) / nx, y, s.parts.data(), f);
                }
                Light light;
                const LayerSamples samples{s.index.data(), s.fraction.data(), s.absorption.data()};
                if (!SampleColumn(level, f, nz, min, range, m_absorptionAfter.data(),
                                  m_absorptionBefore.data(), samples)) {
                    light.failed = true;
                } else {
                    if (absorption) {
                        double previous = 0.0;
                        double previousExp = 1.0;
                        for (int k = 0; k < nz; ++k) {
                            const double value = s.absorption[static_cast<std::size_t>(k)];
                            if (value != previous) {
                                previous = value;
                                previousExp = std::exp(-value / nz);
                            }
                            s.exps[static_cast<std::size_t>(k)] = previousExp;
                        }
                    }
                    for (int k = nz - 1; k >= 0; --k) {
                        const auto at = static_cast<std::size_t>(k);
                        if (emission) {
                            const FloatColor c =
                                SampleEmission(m_emissionAfter.data(), m_emissionBefore.data(),
                                               TableSlot{s.index[at], s.fraction[at]});
                            const double w = light.t / nz;
                            light.r = light.r + c.r * w;
                            light.g = light.g + c.g * w;
                            light.b = light.b + c.b * w;
                        }
                        if (absorption) {
                            light.t = light.t * s.exps[at];
                        }
                    }
                }
                lights[slot] = light;
            }
            crew.Advance(static_cast<long long>(nX));
        });
        if (crew.Cancelled()) {
            return false;
        }
        crew.Report();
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
            const FloatColor e(light.r, light.g, light.b);
            out[static_cast<std::size_t>(j)] =
                (e + FloatColor(in[std::size_t(j)]) * light.t).ToColor();
        }
    }
    return true;
}
