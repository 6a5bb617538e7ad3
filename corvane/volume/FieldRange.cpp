// The smallest and largest field value over the grid without evaluating
// every cell and without keeping any value. The grid is cut into blocks of
// cells; from the nearest and the farthest cell centre of a block to each
// charge follow a lower and an upper bound of the field on the block. Blocks
// are then evaluated exactly, highest upper bound first, until no block left
// can hold a value above the largest one found, and the same from below for
// the smallest. "if (v <= min) min = v; if (v >= max) max = v" gives the
// same result in any order of the values (a NaN is never taken; no field
// value is -0, since each sum starts at +0), so the blocks left out change
// nothing.
//
// How far a computed value can lie from the exact sum of exact terms, and a
// computed bound from its exact value: each term is at most |q| / 0.1 and
// carries a handful of roundings (differences, squares, sums, root,
// division), the sum one rounding per charge of a partial sum below
// 10 sum |q|. (charges + 16) x 2^-50 x 10 sum |q| covers both with room to
// spare; 1e-300 covers terms that underflow. When a coordinate or strength is
// not finite, or the sums could overflow, every block is evaluated.

#include "volume/FieldRange.h"

#include "volume/RenderCrew.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Cells of a block along x (a multiple of every lane count), y and z.
constexpr int kBlockColumns = 8;
constexpr int kBlockRows = 8;
constexpr int kBlockLayers = 16;

// Progress units (cells evaluated) that bounding one block is worth: its
// two roots and two divisions per charge take about as long as the field
// of 16 cells at the AVX2 and AVX-512 widths. Both grow with the charges,
// so the bounds keep their share of the progress at any charge count.
constexpr long long kBoundUnits = 16;

// The grid cut into blocks, or with `scale` 2 into boxes of 2 x 2 x 2
// blocks.
struct Blocks {
    int columns, rows, layers;

    explicit Blocks(const FieldGrid& g, int scale = 1)
        : columns((g.nx + scale * kBlockColumns - 1) / (scale * kBlockColumns)),
          rows((g.ny + scale * kBlockRows - 1) / (scale * kBlockRows)),
          layers((g.nz + scale * kBlockLayers - 1) / (scale * kBlockLayers)) {}

    int Count() const { return columns * rows * layers; }
    int Index(int bx, int by, int bz) const { return (bx * rows + by) * layers + bz; }

    CellBlock Cells(const FieldGrid& g, int index) const {
        const int bz = index % layers;
        const int by = index / layers % rows;
        const int bx = index / layers / rows;
        return {bx * kBlockColumns, std::min(g.nx, (bx + 1) * kBlockColumns),
                by * kBlockRows,    std::min(g.ny, (by + 1) * kBlockRows),
                bz * kBlockLayers,  std::min(g.nz, (bz + 1) * kBlockLayers)};
    }
};

long long CellCount(const CellBlock& b) {
    return static_cast<long long>(b.j1 - b.j0) * (b.i1 - b.i0) * (b.k1 - b.k0);
}

// Squared distance along one axis from a charge to the nearest and the
// farthest centre of a block.
struct Reach {
    double near2, far2;
};

// Reach of every block along an axis of n cells (block size `size`) to every
// charge coordinate, at [block * charges + c]. The centres are the doubles
// the kernels use.
std::vector<Reach> AxisReach(int n, int size, const double* coordinate, int charges) {
    const int blocks = (n + size - 1) / size;
    std::vector<Reach> out(static_cast<std::size_t>(blocks) * static_cast<std::size_t>(charges));
    for (int b = 0; b < blocks; ++b) {
        const double lo = (b * size + 0.5) / n;
        const double hi = (std::min(n, (b + 1) * size) - 1 + 0.5) / n;
        for (int c = 0; c < charges; ++c) {
            const double at = coordinate[c];
            const double near = at < lo ? lo - at : at > hi ? at - hi : 0.0;
            const double far = std::max(std::fabs(lo - at), std::fabs(hi - at));
            out[static_cast<std::size_t>(b) * static_cast<std::size_t>(charges) +
                static_cast<std::size_t>(c)] = {near * near, far * far};
        }
    }
    return out;
}

struct alignas(64) Worker {
    double min = kFieldMinStart;
    double max = kFieldMaxStart;
    std::vector<double> scratch;
};

void Raise(std::atomic<double>& shared, double v) {
    double seen = shared.load();
    while (v > seen && !shared.compare_exchange_weak(seen, v)) {
    }
}

void Lower(std::atomic<double>& shared, double v) {
    double seen = shared.load();
    while (v < seen && !shared.compare_exchange_weak(seen, v)) {
    }
}

} // namespace

bool FindFieldRange(const VolumeKernel& kernel, const FieldGrid& grid, long long laterUnits,
                    RenderCrew& crew, FieldExtremes& out) {
    const Blocks blocks(grid);
    std::vector<Worker> workers(static_cast<std::size_t>(crew.Size()));
    for (Worker& w : workers) {
        w.scratch.resize(static_cast<std::size_t>(BlockScratchDoubles(grid.charges, kBlockLayers)));
    }
    auto evaluate = [&](int block, int worker) {
        Worker& w = workers[static_cast<std::size_t>(worker)];
        const CellBlock cells = blocks.Cells(grid, block);
        kernel.blockRange(grid, cells, w.scratch.data(), w.min, w.max);
        crew.Advance(CellCount(cells));
    };

    const int charges = grid.charges;
    double totalCharge = 0.0;
    bool finite = true;
    for (int c = 0; c < charges; ++c) {
        finite = finite && std::isfinite(grid.chargeX[c]) && std::isfinite(grid.chargeY[c]) &&
                 std::isfinite(grid.chargeZ[c]) && std::isfinite(grid.chargeQ[c]);
        totalCharge += std::fabs(grid.chargeQ[c]);
    }
    const double margin = (charges + 16) * 0x1p-50 * (10.0 * totalCharge) + 1e-300;
    finite = finite && std::isfinite(20.0 * totalCharge) && std::isfinite(margin);

    if (!finite) {
        crew.For(blocks.Count(), evaluate);
    } else {
        // Until the bounds tell how many, every cell may need evaluating.
        const long long cells = static_cast<long long>(grid.nx) * grid.ny * grid.nz;
        crew.Replan(crew.Done() + blocks.Count() * kBoundUnits + cells + laterUnits);
        // Bounds of a box of cells from its reach along each axis to every
        // charge.
        const auto bound = [&](const Reach* x, const Reach* y, const Reach* z, double& lo,
                               double& hi) {
            lo = 0.0;
            hi = 0.0;
            for (int c = 0; c < charges; ++c) {
                const double nearD = std::max(std::sqrt(x[c].near2 + y[c].near2 + z[c].near2), 0.1);
                const double farD = std::max(std::sqrt(x[c].far2 + y[c].far2 + z[c].far2), 0.1);
                const double q = grid.chargeQ[c];
                lo += q >= 0.0 ? q / farD : q / nearD;
                hi += q >= 0.0 ? q / nearD : q / farD;
            }
            lo -= margin;
            hi += margin;
        };
        // First boxes of 2 x 2 x 2 blocks: only those that may hold a value
        // beyond what another box surely holds have their blocks bounded
        // one by one; the blocks of the others take the box's bounds, which
        // hold for them too (the box is around them).
        const Blocks boxes(grid, 2);
        // Reaches are handed on as pointers from data(): with no charges the
        // vectors are empty, and indexing one would be undefined.
        const auto at = [](int i) { return static_cast<std::size_t>(i); };
        const std::vector<Reach> bx2 = AxisReach(grid.nx, 2 * kBlockColumns, grid.chargeX, charges);
        const std::vector<Reach> by2 = AxisReach(grid.ny, 2 * kBlockRows, grid.chargeY, charges);
        const std::vector<Reach> bz2 = AxisReach(grid.nz, 2 * kBlockLayers, grid.chargeZ, charges);
        std::vector<double> boxLower(at(boxes.Count()));
        std::vector<double> boxUpper(boxLower.size());
        // One column of boxes along z at a time: with many charges the
        // bounds take long, and the progress moves and a cancel is seen
        // between columns.
        crew.For(boxes.columns * boxes.rows, [&](int column, int) {
            const int sx = column / boxes.rows;
            const int sy = column % boxes.rows;
            for (int sz = 0; sz < boxes.layers; ++sz) {
                const auto index = at(boxes.Index(sx, sy, sz));
                bound(bx2.data() + at(sx * charges), by2.data() + at(sy * charges),
                      bz2.data() + at(sz * charges), boxLower[index], boxUpper[index]);
            }
            crew.Advance(8 * boxes.layers * kBoundUnits);
        });
        if (crew.Cancelled()) {
            return false;
        }
        const double boxSurelyAbove = *std::max_element(boxLower.begin(), boxLower.end());
        const double boxSurelyBelow = *std::min_element(boxUpper.begin(), boxUpper.end());
        const std::vector<Reach> rx = AxisReach(grid.nx, kBlockColumns, grid.chargeX, charges);
        const std::vector<Reach> ry = AxisReach(grid.ny, kBlockRows, grid.chargeY, charges);
        const std::vector<Reach> rz = AxisReach(grid.nz, kBlockLayers, grid.chargeZ, charges);
        std::vector<double> lower(static_cast<std::size_t>(blocks.Count()));
        std::vector<double> upper(lower.size());
        crew.For(boxes.columns * boxes.rows, [&](int column, int) {
            const int sx = column / boxes.rows;
            const int sy = column % boxes.rows;
            for (int sz = 0; sz < boxes.layers; ++sz) {
                const auto box = at(boxes.Index(sx, sy, sz));
                const bool open = boxUpper[box] > boxSurelyAbove || boxLower[box] < boxSurelyBelow;
                for (int bx = 2 * sx; bx < std::min(2 * sx + 2, blocks.columns); ++bx) {
                    for (int by = 2 * sy; by < std::min(2 * sy + 2, blocks.rows); ++by) {
                        for (int bz = 2 * sz; bz < std::min(2 * sz + 2, blocks.layers); ++bz) {
                            const auto index = at(blocks.Index(bx, by, bz));
                            lower[index] = boxLower[box];
                            upper[index] = boxUpper[box];
                            if (open) {
                                double lo = 0.0;
                                double hi = 0.0;
                                bound(rx.data() + at(bx * charges), ry.data() + at(by * charges),
                                      rz.data() + at(bz * charges), lo, hi);
                                // Both bounds hold: the tighter of each.
                                lower[index] = std::max(lo, lower[index]);
                                upper[index] = std::min(hi, upper[index]);
                            }
                        }
                    }
                }
            }
        });
        if (crew.Cancelled()) {
            return false;
        }

        // About the blocks that will be evaluated: those whose bounds reach
        // beyond the bound every block is sure to meet.
        const double surelyAbove = *std::max_element(lower.begin(), lower.end());
        const double surelyBelow = *std::min_element(upper.begin(), upper.end());
        long long candidates = 0;
        for (int block = 0; block < blocks.Count(); ++block) {
            if (upper[at(block)] > surelyAbove || lower[at(block)] < surelyBelow) {
                candidates += CellCount(blocks.Cells(grid, block));
            }
        }
        crew.Replan(crew.Done() + candidates + laterUnits);

        // Only the blocks that can hold a value beyond what some block
        // surely holds are ordered, with that block itself (its lower bound
        // is surelyAbove): once it has been evaluated, or a block has shown
        // a value at or above its upper bound, every block left out holds
        // nothing above what was found. Likewise from below.
        const int surelyAboveBlock =
            static_cast<int>(std::max_element(lower.begin(), lower.end()) - lower.begin());
        const int surelyBelowBlock =
            static_cast<int>(std::min_element(upper.begin(), upper.end()) - upper.begin());
        std::vector<std::pair<double, int>> fromAbove;
        std::vector<std::pair<double, int>> fromBelow;
        for (int block = 0; block < blocks.Count(); ++block) {
            if (upper[at(block)] > surelyAbove || block == surelyAboveBlock) {
                fromAbove.emplace_back(-upper[at(block)], block);
            }
            if (lower[at(block)] < surelyBelow || block == surelyBelowBlock) {
                fromBelow.emplace_back(lower[at(block)], block);
            }
        }
        std::vector<char> done(lower.size(), 0);
        // Highest upper bound first, until no block left can raise the maximum.
        std::sort(fromAbove.begin(), fromAbove.end());
        std::atomic<double> highest{kFieldMaxStart};
        std::atomic<bool> enough{false};
        crew.For(static_cast<int>(fromAbove.size()), [&](int item, int worker) {
            const int block = fromAbove[at(item)].second;
            if (enough.load() || upper[at(block)] <= highest.load()) {
                enough.store(true); // the later blocks' bounds are lower still
                return;
            }
            evaluate(block, worker);
            done[at(block)] = 1;
            Raise(highest, workers[at(worker)].max);
        });
        if (crew.Cancelled()) {
            return false;
        }
        // Lowest lower bound first, until no block left can lower the minimum.
        std::atomic<double> lowest{kFieldMinStart};
        for (const Worker& w : workers) {
            Lower(lowest, w.min);
        }
        std::sort(fromBelow.begin(), fromBelow.end());
        enough.store(false);
        crew.For(static_cast<int>(fromBelow.size()), [&](int item, int worker) {
            const int block = fromBelow[at(item)].second;
            if (enough.load() || lower[at(block)] >= lowest.load()) {
                enough.store(true);
                return;
            }
            if (done[at(block)] == 0) {
                evaluate(block, worker);
                Lower(lowest, workers[at(worker)].min);
            }
        });
    }
    if (crew.Cancelled()) {
        return false;
    }
    double min = kFieldMinStart;
    double max = kFieldMaxStart;
    for (const Worker& w : workers) {
        if (w.min <= min) {
            min = w.min;
        }
        if (w.max >= max) {
            max = w.max;
        }
    }
    out = {min, max};
    return true;
}
