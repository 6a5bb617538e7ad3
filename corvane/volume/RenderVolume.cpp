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
#include <cmath>
#include <vector>

namespace {

// The cells that the pixels of one axis fall into.
struct Axis {
    std::vector<int> cells;       // distinct cells, increasing
    std::vector<int> slotOfPixel; // pixel -> index into cells
};

Axis MapAxis(int layers, int pixels) {
    Axis axis;
    axis.slotOfPixel.resize(static_cast<std::size_t>(pixels));
    for (int p = 0; p < pixels; ++p) {
        // Non-decreasing in p, so equal cells are neighbours.
        const int cell = static_cast<int>(std::floor(layers * ((p + 0.5) / 350.0)));
        if (axis.cells.empty() || axis.cells.back() != cell) {
            axis.cells.push_back(cell);
        }
        axis.slotOfPixel[static_cast<std::size_t>(p)] = static_cast<int>(axis.cells.size()) - 1;
    }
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
    std::vector<Light> lights(nX * nY);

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
        const int itemsPerRow = (static_cast<int>(nX) + kColumnsPerItem - 1) / kColumnsPerItem;
        crew.For(static_cast<int>(nY) * itemsPerRow, [&](int item, int worker) {
            const auto a = static_cast<std::size_t>(item / itemsPerRow);
            const auto b0 = static_cast<std::size_t>(item % itemsPerRow * kColumnsPerItem);
            const int count = static_cast<int>(std::min<std::size_t>(kColumnsPerItem, nX - b0));
            const RayRow row{
                &grid,
                xs.data() + b0,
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
            Scratch& s = scratch[static_cast<std::size_t>(worker)];
            kernel.rayRow(row, s.reals.data(), s.ints.data(), &lights[a * nX + b0]);
            crew.Advance(static_cast<long long>(count) * nz);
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
