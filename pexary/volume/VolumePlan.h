#pragma once

// Internal to the renderer: what a render works out once before the voxels
// are visited, shared by the range search and by the kernels of every
// vector width.

#include "store/Grid.h"
#include "volume/RenderProgress.h"
#include "volume/VRConfig.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

enum class VolumeKernel; // VolumeRender.h

namespace volume_detail {

// Voxel rows handled together: one AVX-512 vector of doubles, two AVX2
// vectors, four NEON vectors, or eight doubles one after the other.
constexpr int kLanes = 8;

// Where the segment search of a transfer function ends, without walking
// the table. The search moves on from point s while the level of point
// s + 1 lies below the level looked up, so it stops at the first point
// s + 1 that does not: s is the number of leading points 1, 2, ... whose
// levels all lie below, which is the number of running maxima
// max(level[1..m]) below it. The running maxima never decrease, so a
// binary search counts them, with the same answer for tables out of order,
// for steps (equal levels) and for a NaN level (no comparison holds: 0).
// The point levels are integers, so for levels in (n - 1, n] the answer
// depends on n only; levels in 0..100 (all of them, unless the field is
// constant or not finite) read it from a table by ceil(level).
// The lookup fails when point s + 1 does not exist.
constexpr int kMaxTabulatedLevel = 100;

struct SegmentIndex {
    int count = 0;                    // points
    std::vector<double> runningMax;   // max(level[1..m]) for m = 1 .. count - 1
    std::vector<std::int32_t> atCeil; // s for ceil(level) = 0 .. kMaxTabulatedLevel
};

// Absorption transfer function by segment (point s to point s + 1).
// Per-segment arrays have at least kLanes entries and at least one more than
// there are segments, so that a lane whose lookup failed still reads inside
// them and a small table fills one vector register.
struct AbsorptionTable {
    SegmentIndex index;
    std::vector<double> level; // level of point s
    std::vector<double> value; // absorption of point s
    // (absorption[s + 1] - absorption[s]) / (level[s + 1] - level[s]): the
    // same double the formula computes at every lookup.
    std::vector<double> slope;
    std::vector<double> flat; // 1 where the two levels are equal (a step)
};

// Emission transfer function by segment; channels 0, 1, 2 are r, g, b.
struct EmissionTable {
    SegmentIndex index;
    std::vector<double> level;
    std::vector<double> width; // level[s + 1] - level[s]
    std::vector<double> flat;
    std::vector<double> value[3]; // channel of point s
    std::vector<double> delta[3]; // channel[s + 1] - channel[s]
};

// The emission of one layer as a step function of the field value. The
// emitted integers, and whether the lookup fails, depend on the voxel only
// through its field value v, via the level (nondecreasing in v), the segment
// (nondecreasing in the level: the search counts leading knots below it)
// and, within a segment, a chain of monotone roundings. So they are constant
// between the values in `breaks`, which bisection over the doubles finds
// exactly: where two values give the same result and the same segment,
// every value between them does too. Interval m holds the field values v
// with exactly m breaks <= v.
struct EmissionSteps {
    static constexpr int kMaxIntervals = 16;
    bool usable = false; // false: too many steps, or a field that may be NaN
    std::vector<double> breaks;
    std::int32_t emission[3][kMaxIntervals] = {};
    std::int32_t failed[kMaxIntervals] = {};
};

// Squared distance from a charge coordinate to the nearest and to the
// farthest of a run of voxel centres along one axis.
struct AxisReach {
    double near2, far2;
};

// What bounds the field over blocks of one voxel column, kLanes rows and
// kShortcutZ layers: the reach of every column and row block to every
// charge (block * charges + charge), and of every layer block to every
// charge (charge * zStride + block, zStride a whole number of vectors,
// padded with zeros). Not ready when the field may overflow or be NaN.
struct ColumnBounds {
    bool ready = false;
    std::vector<AxisReach> x, y;
    int layers = 0;
    int zStride = 0;
    std::vector<double> zNear2, zFar2;
};

// Layers of a block whose bounds may spare its voxels' evaluation.
constexpr int kShortcutZ = 8;

// See Plan::estimable.
constexpr double kNearCharges = 1e6;

// What the bounds of a block of voxels tell about them without evaluating
// them. absorptionKnown (when absorbing): no absorption lookup of theirs
// fails, and their absorption leaves a pixel channel c unchanged when
// 0 <= c and c * tMax <= kUnchangedBound: the computed t = a / nz of every
// voxel lies in [0, tMax], and a rounded product grows with its factors.
// emissionKnown (when emitting): no emission lookup fails, and each emits
// `emission`. `known`: both hold, as far as the render uses them. Only
// pixels that keep their colour skip a voxel; for any other, the voxel's
// layer is evaluated first.
struct BlockShortcut {
    bool known = false;
    bool absorptionKnown = false;
    bool emissionKnown = false;
    double tMax = 0.0;
    std::int32_t emission[3] = {};
};

struct Plan {
    int nx = 0;
    int ny = 0;
    int nz = 0;
    int absorb = 0;
    int emit = 0;

    // Voxel centres (i + 0.5) / nx, (j + 0.5) / ny, (k + 0.5) / nz. py is
    // padded to whole vectors by repeating its last value.
    std::vector<double> px;
    std::vector<double> py;
    std::vector<double> pz;

    // Charges in file order.
    int chargeCount = 0;
    std::vector<double> chargeX;
    std::vector<double> chargeY;
    std::vector<double> chargeZ;
    std::vector<double> chargeQ;

    // Pixels of picture B by voxel: xStart[i] is the first pixel column
    // whose voxel column is i or more, so column i covers pixel columns
    // [xStart[i], xStart[i + 1]); the same for rows. Voxels of index
    // usedCols / usedRows and beyond cover no pixel.
    int usedCols = 0;
    int usedRows = 0;
    std::vector<int> xStart; // usedCols + 1 entries
    std::vector<int> yStart; // usedRows + 1 entries
    std::vector<int> rowOf;  // voxel row of each pixel row

    double fieldMin = 0.0;
    double fieldMax = 0.0;
    double fieldSpan = 0.0; // fieldMax - fieldMin
    bool spanZero = false;  // the extremes are equal: the level is fieldMin

    AbsorptionTable abs;
    EmissionTable em;
    EmissionSteps emSteps;

    // For the shortcuts of the units' blocks (BlockShortcut).
    ColumnBounds columnBounds;
    // Every charge lies within kNearCharges of the cube: a voxel's field
    // can be estimated with an approximate reciprocal square root (the
    // kernels' emissionByEstimate).
    bool estimable = false;

    const Grid* background = nullptr;
    Grid* picture = nullptr;
};

// Per-thread working memory of a render unit.
struct Scratch {
    std::vector<double> field;  // nz x kLanes
    std::vector<double> expArg; // -a / nz per voxel
    std::vector<double> factor; // exp(expArg), or -1 while not computed
    std::vector<std::int32_t> emission[3];
    // For estimates of the field: (px - x)^2 + (py - y)^2 of each charge
    // and row of the unit (charges x kLanes), (pz - z)^2 of each charge.
    std::vector<double> xy;
    std::vector<double> zz;
    // The unit's blocks of kShortcutZ layers: bounds, then shortcuts.
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<BlockShortcut> shortcuts;
    // Per layer: kEvaluated when the arrays above hold its voxels' values,
    // kEmissionOnly when they hold only the emission, kSettled when the
    // block's shortcut stands for them.
    enum : char { kSettled, kEmissionOnly, kEvaluated };
    std::vector<char> layer;
    double lastArg = 0.0; // the last exp computed, for flat segments
    double lastFactor = 1.0;
    void size(int nz);
};

struct Kernels {
    // Field at voxels (i, jb + l, k) for l < kLanes and k0 <= k < k1, into
    // out[(k - k0) * kLanes + l]; lanes past ny repeat the last row.
    void (*fieldBlock)(const Plan&, int i, int jb, int k0, int k1, double* out);
    // Renders every pixel whose voxel column is i and whose voxel row lies
    // in [jb, jb + kLanes) into the picture, through all layers. Returns
    // false when a transfer-function lookup of one of these voxels fails.
    bool (*renderUnit)(const Plan&, int i, int jb, Scratch&);

    // The shortcuts renderUnit takes, one by one, for the tests that hold
    // each to the edge it guards.
    // Bounds of the field over the blocks of voxel column i and rows
    // [by * kLanes, by * kLanes + kLanes), into scratch.lower and .upper.
    void (*boundColumn)(const Plan&, int i, int by, Scratch&);
    // The emission of layer k from an estimate of its field (xy and zz of
    // the scratch filled as renderUnit does); false when the estimate
    // cannot settle a used row.
    bool (*emissionByEstimate)(const Plan&, int k, Scratch&, unsigned used);
    // min(estimate of 1 / sqrt(r2[n]), 10) for n < count (a multiple of
    // kLanes), each within a relative estimateError of
    // 1 / max(sqrt(r2), 0.1).
    void (*inverseRoots)(const double* r2, double* out, int count);
    double estimateError;
};

// One instance of the kernels (VolumeKernelBody.h) per vector width this
// build has (VolumeKernels.cpp). kernelRuns: the build has `width` and the
// processor runs it (never for Best). widestKernel: the widest that runs.
// kernelsFor: those of `width` when it runs, otherwise the widest's.
bool kernelRuns(VolumeKernel width);
VolumeKernel widestKernel();
Kernels kernelsFor(VolumeKernel width);

// Sets plan.columnBounds; false when the field may not be finite.
bool prepareColumnBounds(Plan& plan);

// Bounds of the field over blocks of sizeX voxel columns, kLanes rows and
// sizeZ layers (the range search's bricks), each holding the computed
// values of the block's voxels.
struct FieldBounds {
    int sizeX = 0;
    int sizeZ = 0;
    int cols = 0; // blocks along x, y and z
    int rows = 0;
    int layers = 0;
    std::vector<double> lower; // block (bx * rows + by) * layers + bz
    std::vector<double> upper;
    int count() const { return cols * rows * layers; }
};
// False (and no bounds) when the field may overflow or be NaN, or when
// cancelled on the way.
bool boundField(const Plan& plan, int sizeX, int sizeZ, int threads, const RenderProgress* progress,
                FieldBounds& out);

// The emission of one layer at field value v: the segment (-1 when the
// lookup fails) and the three emitted integers, as the plain algorithm
// computes them.
struct EmissionAt {
    int segment;
    std::int32_t e[3];
    bool operator==(const EmissionAt&) const = default;
};
EmissionAt emissionAt(const Plan& plan, double v);
// The transfer functions' tables, from the configuration's points.
AbsorptionTable absorptionTable(const std::vector<CPexaryAbs>& points);
EmissionTable emissionTable(const std::vector<CPexaryEm>& points);
// The steps of emissionAt over [fieldMin, fieldMax] (EmissionSteps).
EmissionSteps emissionSteps(const Plan& plan);
// What a block whose computed field values lie in [lo, hi] needs of them.
BlockShortcut blockShortcut(const Plan& plan, double lo, double hi);
// The shortcuts of a unit's blocks of layers, into scratch.shortcuts, from
// their bounds in scratch.lower and scratch.upper (boundColumnOf).
void unitShortcuts(const Plan& plan, Scratch& scratch);

// Sets fieldMin, fieldMax, fieldSpan and spanZero from the smallest and
// largest field value over the whole voxel grid. False when cancelled.
// Progress: once the bricks' bounds are known, starts `progress` with the
// voxels the search may still evaluate plus `laterWork`, and advances it
// as bricks are evaluated (by their voxel counts) and at the end by what
// the search no longer needs.
bool findFieldRange(Plan& plan, const Kernels& kernels, int threads, RenderProgress* progress,
                    long long laterWork);

// Where a render's threads come from: one per processor (at most eight),
// each started as a std::thread. Tests ask for another count, or start
// threads with a function of their own that refuses some.
struct ThreadSupply {
    int count = 0; // 0: one per processor, at most eight
    std::thread (*start)(std::function<void()> body) = nullptr; // nullptr: std::thread
};
ThreadSupply& threadSupply();

// The threads a render asks runParallel for.
int renderThreads();
// Starts body on a thread of the supply; throws when none can be had.
std::thread startThread(std::function<void()> body);

// Runs fn(0) .. fn(threads - 1), each on a thread of its own and fn(0) on
// the calling thread. The system may refuse a thread (a process limit, no
// room for its stack): then that fn(t), and every later one, runs on the
// calling thread after fn(0), so the callers hand out their work through a
// shared counter and finish on however many threads started. What fn throws
// on any thread is thrown here once every thread has ended.
template <class Fn> void runParallel(int threads, const Fn& fn) {
    std::vector<std::exception_ptr> errors(std::size_t(std::max(threads, 1)));
    std::atomic<bool> failed{false};
    auto run = [&](int t) {
        try {
            fn(t);
        } catch (...) {
            errors[std::size_t(t)] = std::current_exception();
            failed = true;
        }
    };
    std::vector<std::thread> pool;
    // Room first: a thread that has started must find its place, since a
    // joinable std::thread that is dropped ends the process.
    pool.reserve(errors.size());
    int started = 1;
    for (; started < threads; ++started) {
        try {
            pool.push_back(startThread([&run, started] { run(started); }));
        } catch (const std::system_error&) {
            break;
        } catch (const std::bad_alloc&) {
            break; // memory for the thread itself: the threads running do the work
        }
    }
    run(0);
    for (int t = started; t < threads && !failed; ++t)
        run(t);
    for (std::thread& th : pool)
        th.join();
    for (const std::exception_ptr& error : errors)
        if (error)
            std::rethrow_exception(error);
}

} // namespace volume_detail
