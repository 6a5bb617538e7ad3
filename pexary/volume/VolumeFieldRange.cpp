// The field's smallest and largest value over the voxel grid, without
// evaluating every voxel. The grid is cut into bricks; for each brick a
// bound on the field follows from the nearest and farthest point of the
// brick's voxel centres to each charge. Bricks are then evaluated exactly,
// highest upper bound first and by all threads at once, until no remaining
// brick can hold a value above the largest one found; the same from below
// for the smallest. The extremes of a set of doubles do not depend on the
// order they are visited in (no NaN, and a sum that starts at +0 is never
// -0), so the result is the plain scan's result. The renderer evaluates
// each voxel the pixels use at most once more, layer by layer, which makes
// the field cost at most about one evaluation per voxel instead of two,
// with no voxel table in memory. The same bounds, over the blocks of one
// voxel column (boundColumnOf in VolumeKernelBody.h), let it skip voxels.

#include "volume/VolumePlan.h"
#include "volume/VolumeScalar.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <numeric>
#include <utility>

namespace volume_detail {

namespace {

constexpr int kBrickX = 8;  // voxel columns of a brick
constexpr int kBrickZ = 16; // layers of a brick; rows are one vector (kLanes)

struct Bricks {
    int cols, rows, layers; // bricks along x, y, z
    int count() const { return cols * rows * layers; }
};

struct Extremes {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    bool any = false;
    void add(double v) {
        if (std::isnan(v))
            return;
        any = true;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    void add(const Extremes& e) {
        if (!e.any)
            return;
        any = true;
        min = std::min(min, e.min);
        max = std::max(max, e.max);
    }
};

// Exact extremes of one brick, NaN values left out.
Extremes evaluateBrick(const Plan& p, const Kernels& kern, const Bricks& b, int brick,
                       std::vector<double>& buffer) {
    const int bz = brick % b.layers;
    const int by = (brick / b.layers) % b.rows;
    const int bx = brick / (b.layers * b.rows);
    const int k0 = bz * kBrickZ, k1 = std::min(p.nz, k0 + kBrickZ);
    const int jb = by * kLanes, lanes = std::min(kLanes, p.ny - jb);
    Extremes e;
    buffer.resize(std::size_t(kBrickZ) * kLanes);
    for (int i = bx * kBrickX; i < std::min(p.nx, (bx + 1) * kBrickX); ++i) {
        kern.fieldBlock(p, i, jb, k0, k1, buffer.data());
        for (int k = 0; k < k1 - k0; ++k)
            for (int l = 0; l < lanes; ++l)
                e.add(buffer[std::size_t(k) * kLanes + std::size_t(l)]);
    }
    return e;
}

// Squared distance from a charge coordinate to the nearest and to the
// farthest of the centres lo..hi along one axis.
AxisReach reach(double lo, double hi, double c) {
    const double near = c < lo ? lo - c : c > hi ? c - hi : 0.0;
    const double far = std::max(std::fabs(lo - c), std::fabs(hi - c));
    return {near * near, far * far};
}

// reach() of every block of `size` centres along one axis, for every charge.
std::vector<AxisReach> axisReach(const std::vector<double>& centres, int n, int size,
                                 const std::vector<double>& charge) {
    const int blocks = (n + size - 1) / size;
    std::vector<AxisReach> out(std::size_t(blocks) * charge.size());
    for (int b = 0; b < blocks; ++b) {
        const double lo = centres[std::size_t(b) * size];
        const double hi = centres[std::size_t(std::min(n, (b + 1) * size) - 1)];
        for (std::size_t c = 0; c < charge.size(); ++c)
            out[std::size_t(b) * charge.size() + c] = reach(lo, hi, charge[c]);
    }
    return out;
}

// Whether the bounds below hold: the field stays finite and is never NaN.
// Partial sums stay below 10 times the total charge (each term is at most
// |q| / 0.1), so that total must be finite with room to spare.
//
// The bounds need no slack beyond that. A voxel's value and a bound are
// computed by the same operations in the same order (differences, their
// squares summed x, y, z, the root, the floor at 0.1, q divided by it,
// the terms summed in file order from +0), and each of those operations,
// rounded to nearest, is monotone: a larger exact input never gives a
// smaller rounded result. The nearest voxel centre of a block to a charge
// gives the smallest difference along each axis, and the farthest the
// largest (the same subtractions, |a - b| rounding like |b - a|), so every
// step of a voxel's value lies between the bound's two, to the last bit;
// the build keeps the compiler from fusing a multiply and add (which
// would round once where the other side rounds twice).
bool fieldIsBounded(const Plan& p) {
    double totalCharge = 0.0;
    bool finite = true;
    for (int c = 0; c < p.chargeCount; ++c) {
        finite = finite && std::isfinite(p.chargeX[std::size_t(c)]) &&
                 std::isfinite(p.chargeY[std::size_t(c)]) &&
                 std::isfinite(p.chargeZ[std::size_t(c)]) &&
                 std::isfinite(p.chargeQ[std::size_t(c)]);
        totalCharge += std::fabs(p.chargeQ[std::size_t(c)]);
    }
    return finite && std::isfinite(20.0 * totalCharge);
}

} // namespace

bool boundField(const Plan& p, int sizeX, int sizeZ, int threads, const RenderProgress* progress,
                FieldBounds& out) {
    out = FieldBounds{};
    const int nq = p.chargeCount;
    if (!fieldIsBounded(p))
        return false;

    FieldBounds b;
    b.sizeX = sizeX;
    b.sizeZ = sizeZ;
    b.cols = (p.nx + sizeX - 1) / sizeX;
    b.rows = (p.ny + kLanes - 1) / kLanes;
    b.layers = (p.nz + sizeZ - 1) / sizeZ;
    const std::vector<AxisReach> rx = axisReach(p.px, p.nx, sizeX, p.chargeX);
    const std::vector<AxisReach> ry = axisReach(p.py, p.ny, kLanes, p.chargeY);
    const std::vector<AxisReach> rz = axisReach(p.pz, p.nz, sizeZ, p.chargeZ);
    b.lower.resize(std::size_t(b.count()));
    b.upper.resize(std::size_t(b.count()));
    std::atomic<int> nextCol{0};
    auto cancelled = [progress] { return progress && progress->cancelled(); };
    // Layers innermost, so that the compiler can work on several at once.
    runParallel(threads, [&](int) {
        std::vector<double> lo(std::size_t(b.layers)), hi(std::size_t(b.layers));
        for (int bx = nextCol++; bx < b.cols && !cancelled(); bx = nextCol++)
            for (int by = 0; by < b.rows; ++by) {
                std::fill(lo.begin(), lo.end(), 0.0);
                std::fill(hi.begin(), hi.end(), 0.0);
                for (int c = 0; c < nq; ++c) {
                    const AxisReach& x = rx[std::size_t(bx) * nq + c];
                    const AxisReach& y = ry[std::size_t(by) * nq + c];
                    const double q = p.chargeQ[std::size_t(c)];
                    const double nearXY = x.near2 + y.near2, farXY = x.far2 + y.far2;
                    for (int bz = 0; bz < b.layers; ++bz) {
                        const AxisReach& z = rz[std::size_t(bz) * nq + c];
                        const double nearD = std::max(std::sqrt(nearXY + z.near2), 0.1);
                        const double farD = std::max(std::sqrt(farXY + z.far2), 0.1);
                        lo[std::size_t(bz)] += q >= 0.0 ? q / farD : q / nearD;
                        hi[std::size_t(bz)] += q >= 0.0 ? q / nearD : q / farD;
                    }
                }
                for (int bz = 0; bz < b.layers; ++bz) {
                    const std::size_t block = (std::size_t(bx) * b.rows + by) * b.layers + bz;
                    b.lower[block] = lo[std::size_t(bz)];
                    b.upper[block] = hi[std::size_t(bz)];
                }
            }
    });
    if (cancelled())
        return false;
    out = std::move(b);
    return true;
}

bool prepareColumnBounds(Plan& p) {
    ColumnBounds& b = p.columnBounds;
    b.ready = fieldIsBounded(p);
    if (b.ready) {
        const std::size_t nq = std::size_t(p.chargeCount);
        b.x = axisReach(p.px, p.nx, 1, p.chargeX);
        b.y = axisReach(p.py, p.ny, kLanes, p.chargeY);
        const std::vector<AxisReach> z = axisReach(p.pz, p.nz, kShortcutZ, p.chargeZ);
        b.layers = (p.nz + kShortcutZ - 1) / kShortcutZ;
        b.zStride = (b.layers + kLanes - 1) / kLanes * kLanes;
        b.zNear2.assign(nq * std::size_t(b.zStride), 0.0);
        b.zFar2.assign(nq * std::size_t(b.zStride), 0.0);
        for (std::size_t c = 0; c < nq; ++c)
            for (std::size_t bz = 0; bz < std::size_t(b.layers); ++bz) {
                b.zNear2[c * std::size_t(b.zStride) + bz] = z[bz * nq + c].near2;
                b.zFar2[c * std::size_t(b.zStride) + bz] = z[bz * nq + c].far2;
            }
    }
    return b.ready;
}

bool findFieldRange(Plan& p, const Kernels& kern, int threads, RenderProgress* progress,
                    long long laterWork) {
    const Bricks b{(p.nx + kBrickX - 1) / kBrickX, (p.ny + kLanes - 1) / kLanes,
                   (p.nz + kBrickZ - 1) / kBrickZ};
    auto cancelled = [progress] { return progress && progress->cancelled(); };

    // Progress counts voxel evaluations, as the layers do: a brick weighs
    // its full size. `budget` bricks are expected; more are not counted.
    constexpr long long kBrickWeight = (long long)kBrickX * kLanes * kBrickZ;
    long long budget = 0;
    std::atomic<long long> charged{0};
    auto startProgress = [&](long long bricks) {
        budget = bricks;
        if (progress)
            progress->start(budget * kBrickWeight + laterWork);
    };
    auto chargeBrick = [&] {
        const long long before = charged.fetch_add(1);
        if (progress && before < budget)
            progress->advance(kBrickWeight);
    };

    FieldBounds bounds;
    const bool bounded = boundField(p, kBrickX, kBrickZ, threads, progress, bounds);
    if (cancelled())
        return false;

    Extremes found;
    if (!bounded) {
        // Values may overflow or be NaN: scan every brick. The plain scan
        // starts from voxel (0, 0, 0) and never takes a NaN, so it ends with
        // the extremes of the other values unless that first one is NaN.
        startProgress(b.count());
        std::atomic<int> next{0};
        std::atomic<bool> stop{false};
        std::vector<Extremes> part(static_cast<std::size_t>(threads));
        runParallel(threads, [&](int t) {
            std::vector<double> buffer;
            for (int brick = next++; brick < b.count() && !stop; brick = next++) {
                part[std::size_t(t)].add(evaluateBrick(p, kern, b, brick, buffer));
                chargeBrick();
                if (cancelled())
                    stop = true;
            }
        });
        if (stop)
            return false;
        for (const Extremes& e : part)
            found.add(e);
        const double first = fieldAt(p, 0, 0, 0);
        if (std::isnan(first))
            found.min = found.max = first;
    } else {
        const std::vector<double>& lower = bounds.lower;
        const std::vector<double>& upper = bounds.upper;

        // Bricks in the order of their bounds. A search skips a brick, with
        // every later one, once the extreme found so far is at least its
        // bound; the brick holding the extreme is never skipped, since its
        // bound is at least the extreme itself.
        std::vector<int> byUpper(std::size_t(b.count())), byLower(std::size_t(b.count()));
        std::iota(byUpper.begin(), byUpper.end(), 0);
        std::sort(byUpper.begin(), byUpper.end(),
                  [&](int a, int c) { return upper[std::size_t(a)] > upper[std::size_t(c)]; });
        std::iota(byLower.begin(), byLower.end(), 0);
        std::sort(byLower.begin(), byLower.end(),
                  [&](int a, int c) { return lower[std::size_t(a)] < lower[std::size_t(c)]; });
        std::vector<char> done(std::size_t(b.count()), 0);
        std::vector<double> buffer;
        for (const int brick : {byUpper.front(), byLower.front()})
            if (!done[std::size_t(brick)]) {
                done[std::size_t(brick)] = 1;
                found.add(evaluateBrick(p, kern, b, brick, buffer));
            }

        // The first bricks' values bound the extremes from inside: the
        // searches evaluate no brick whose bounds do not reach them.
        long long candidates = 0;
        for (int brick = 0; brick < b.count(); ++brick)
            candidates += !done[std::size_t(brick)] && (upper[std::size_t(brick)] >= found.max ||
                                                        lower[std::size_t(brick)] <= found.min);
        startProgress(candidates);

        // The searches share their bricks between the threads.
        std::mutex foundMutex;
        auto search = [&](const std::vector<int>& order, auto beyondFound) {
            std::atomic<std::size_t> next{0};
            std::atomic<bool> stop{false};
            runParallel(threads, [&](int) {
                std::vector<double> values;
                for (std::size_t n = next++; n < order.size() && !stop; n = next++) {
                    const int brick = order[n];
                    {
                        std::lock_guard<std::mutex> lock(foundMutex);
                        if (!beyondFound(brick))
                            break;
                    }
                    if (done[std::size_t(brick)])
                        continue;
                    done[std::size_t(brick)] = 1;
                    const Extremes e = evaluateBrick(p, kern, b, brick, values);
                    {
                        std::lock_guard<std::mutex> lock(foundMutex);
                        found.add(e);
                    }
                    chargeBrick();
                    if (cancelled())
                        stop = true;
                }
            });
            return !stop;
        };
        // No voxel of this brick, nor of any later one, exceeds the max.
        if (!search(byUpper, [&](int brick) { return upper[std::size_t(brick)] > found.max; }))
            return false;
        if (!search(byLower, [&](int brick) { return lower[std::size_t(brick)] < found.min; }))
            return false;
        if (progress && charged < budget)
            progress->advance((budget - charged) * kBrickWeight);
    }

    p.fieldMin = found.min;
    p.fieldMax = found.max;
    p.fieldSpan = p.fieldMax - p.fieldMin;
    p.spanZero = !(p.fieldMax != p.fieldMin);
    return true;
}

} // namespace volume_detail
