// The renderer. What the plain algorithm does, and where this one saves:
//  - the field range needs the extremes only: most voxels are ruled out by
//    bounds and never evaluated for it (VolumeFieldRange.cpp);
//  - a pixel depends only on its own voxel column through all layers, so
//    each unit of (voxel column, eight voxel rows) is rendered through all
//    layers at once: the field of its voxels is evaluated at most once, the
//    transfer functions once per voxel (not per pixel), and the pixels'
//    colours stay in registers from the first layer to the last;
//  - the same kind of bounds as the range search's, over blocks of eight
//    layers of a unit, often settle its voxels without their field: every
//    voxel of the block emits the same colour and absorbs too little to
//    change the pixels behind it (BlockShortcut in VolumePlan.h); where
//    only the emission is unsettled, an estimate of the field with a proven
//    error mostly settles it (emissionByEstimate in VolumeKernelBody.h); a
//    voxel is evaluated exactly only when neither suffices;
//  - units are shared between the processor's cores, and the kernels work
//    on eight voxels or pixels at once with AVX-512, four with AVX2, two
//    with NEON (VolumeKernelBody.h, one source for every width, compiled
//    per target by VolumeKernels.cpp);
//  - the segment of a transfer function is found without walking the
//    table (SegmentIndex in VolumePlan.h), so a long table costs no more
//    per voxel than a short one;
//  - a voxel's exp is computed once for all the pixels it covers, and an
//    exp already computed for the same argument is reused (a pixel-by-
//    pixel test for factors that leave a pixel unchanged saved nothing
//    measurable over that, at any width, and is gone);
//  - the emission of a layer is a step function of the field value, whose
//    steps are found once per render (EmissionSteps in VolumePlan.h): a
//    voxel then needs a few comparisons instead of the level, the segment
//    search and six divisions.
// Every value is computed by the same operations in the same order as the
// plain algorithm, so the picture and the range are the same bits.

#include "volume/VolumeRender.h"

#include "volume/VolumePlan.h"
#include "volume/VolumeScalar.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

using namespace volume_detail;

void volume_detail::Scratch::size(int nz) {
    const std::size_t n = std::size_t(nz) * kLanes;
    field.resize(n);
    expArg.resize(n);
    layer.resize(std::size_t(nz));
    factor.resize(n);
    for (std::vector<std::int32_t>& e : emission)
        e.resize(n);
}

namespace {

template <class Point> SegmentIndex segmentIndex(const std::vector<Point>& points) {
    SegmentIndex index;
    index.count = int(points.size());
    double runningMax = -std::numeric_limits<double>::infinity();
    for (std::size_t m = 1; m < points.size(); ++m) {
        runningMax = std::max(runningMax, double(points[m].level));
        index.runningMax.push_back(runningMax);
    }
    for (int n = 0; n <= kMaxTabulatedLevel; ++n)
        index.atCeil.push_back(segmentSearch(index, double(n)));
    return index;
}

} // namespace

AbsorptionTable volume_detail::absorptionTable(const std::vector<CPexaryAbs>& points) {
    AbsorptionTable t;
    t.index = segmentIndex(points);
    const std::size_t slots = std::max<std::size_t>(points.size(), kLanes);
    t.level.assign(slots, 0.0);
    t.value.assign(slots, 0.0);
    t.slope.assign(slots, 0.0);
    t.flat.assign(slots, 1.0);
    for (std::size_t s = 0; s < points.size(); ++s) {
        const CPexaryAbs& p0 = points[s];
        t.level[s] = p0.level;
        t.value[s] = p0.absorption;
        if (s + 1 < points.size() && p0.level != points[s + 1].level) {
            const CPexaryAbs& p1 = points[s + 1];
            t.slope[s] = (p1.absorption - p0.absorption) / (p1.level - p0.level);
            t.flat[s] = 0.0;
        }
    }
    return t;
}

EmissionTable volume_detail::emissionTable(const std::vector<CPexaryEm>& points) {
    EmissionTable t;
    t.index = segmentIndex(points);
    const std::size_t slots = std::max<std::size_t>(points.size(), kLanes);
    t.level.assign(slots, 0.0);
    t.width.assign(slots, 1.0);
    t.flat.assign(slots, 1.0);
    for (int ch = 0; ch < 3; ++ch) {
        t.value[ch].assign(slots, 0.0);
        t.delta[ch].assign(slots, 0.0);
    }
    for (std::size_t s = 0; s < points.size(); ++s) {
        const CPexaryEm& p0 = points[s];
        const int c0[3] = {p0.r, p0.g, p0.b};
        t.level[s] = p0.level;
        for (int ch = 0; ch < 3; ++ch)
            t.value[ch][s] = c0[ch];
        if (s + 1 < points.size() && p0.level != points[s + 1].level) {
            const CPexaryEm& p1 = points[s + 1];
            const int c1[3] = {p1.r, p1.g, p1.b};
            t.width[s] = p1.level - p0.level;
            t.flat[s] = 0.0;
            for (int ch = 0; ch < 3; ++ch)
                t.delta[ch][s] = c1[ch] - c0[ch];
        }
    }
    return t;
}

EmissionAt volume_detail::emissionAt(const Plan& p, double v) {
    const EmissionTable& t = p.em;
    const double level = levelOf(p, v);
    EmissionAt out{segmentOf(t.index, level), {0, 0, 0}};
    if (out.segment < 0)
        return out;
    const std::size_t seg = std::size_t(out.segment);
    for (int ch = 0; ch < 3; ++ch) {
        double c = t.value[ch][seg];
        if (t.flat[seg] == 0.0)
            c = (t.delta[ch][seg] * (level - t.level[seg])) / t.width[seg] + t.value[ch][seg];
        out.e[ch] = truncToInt(truncToInt(c + 0.5) / double(p.nz) + 0.5);
    }
    return out;
}

namespace {

// Doubles in the order of their values, as unsigned integers.
std::uint64_t orderKey(double d) {
    const std::uint64_t u = std::bit_cast<std::uint64_t>(d);
    return u >> 63 ? ~u : u | (std::uint64_t(1) << 63);
}

double fromOrderKey(std::uint64_t k) {
    return std::bit_cast<double>(k >> 63 ? k & ~(std::uint64_t(1) << 63) : ~k);
}

// Appends the first key of every new step in (lo, hi]; false beyond `cap`.
bool findBreaks(const Plan& p, std::uint64_t lo, std::uint64_t hi, const EmissionAt& atLo,
                const EmissionAt& atHi, std::vector<double>& breaks, std::size_t cap) {
    if (atLo == atHi)
        return true;
    if (hi - lo == 1) {
        breaks.push_back(fromOrderKey(hi));
        return breaks.size() <= cap;
    }
    const std::uint64_t mid = lo + (hi - lo) / 2;
    const EmissionAt atMid = emissionAt(p, fromOrderKey(mid));
    return findBreaks(p, lo, mid, atLo, atMid, breaks, cap) &&
           findBreaks(p, mid, hi, atMid, atHi, breaks, cap);
}

} // namespace

EmissionSteps volume_detail::emissionSteps(const Plan& p) {
    EmissionSteps steps;
    if (std::isnan(p.fieldMin) || std::isnan(p.fieldMax) || p.fieldMin > p.fieldMax)
        return steps;
    const EmissionAt first = emissionAt(p, p.fieldMin);
    if (!findBreaks(p, orderKey(p.fieldMin), orderKey(p.fieldMax), first, emissionAt(p, p.fieldMax),
                    steps.breaks, EmissionSteps::kMaxIntervals - 1))
        return EmissionSteps{};
    for (std::size_t m = 0; m <= steps.breaks.size(); ++m) {
        const EmissionAt at = m == 0 ? first : emissionAt(p, steps.breaks[m - 1]);
        steps.failed[m] = at.segment < 0;
        for (int ch = 0; ch < 3; ++ch)
            steps.emission[ch][m] = at.e[ch];
    }
    steps.usable = true;
    return steps;
}

// What a block whose computed field values lie in [lo, hi] needs of them
// (BlockShortcut). The emission step, the level and the segment grow with
// the value, and within a segment the computed absorption is monotone in
// the level (a difference, a product by a constant, a sum), so its values
// at the two ends of a span of levels bound it over the span.
BlockShortcut volume_detail::blockShortcut(const Plan& p, double lo, double hi) {
    constexpr int kMaxSegments = 16;
    BlockShortcut out;
    if (!(lo <= hi))
        return out;
    const EmissionSteps& steps = p.emSteps;
    if (steps.usable) {
        auto stepOf = [&steps](double v) {
            return int(std::upper_bound(steps.breaks.begin(), steps.breaks.end(), v) -
                       steps.breaks.begin());
        };
        const int m = stepOf(lo);
        if (m == stepOf(hi) && !steps.failed[m]) {
            out.emissionKnown = true;
            for (int ch = 0; ch < 3; ++ch)
                out.emission[ch] = steps.emission[ch][m];
        }
    }
    // Every value lies within the field's range, so within the range's
    // levels, 0..100 unless the field is constant: there the segment is
    // the same for all levels with the same ceil(level) (SegmentIndex), so
    // the bounds cost the same for any length of table.
    const AbsorptionTable& t = p.abs;
    const double levelLo = levelOf(p, std::max(lo, p.fieldMin));
    const double levelHi = levelOf(p, std::min(hi, p.fieldMax));
    double aMin = std::numeric_limits<double>::infinity(), aMax = -aMin;
    bool bounded = t.index.count >= 2;
    auto absorptionAt = [&](int s, double level) {
        double a = t.value[std::size_t(s)];
        if (t.flat[std::size_t(s)] == 0.0)
            a = (level - t.level[std::size_t(s)]) * t.slope[std::size_t(s)] +
                t.value[std::size_t(s)];
        bounded = bounded && !std::isnan(a);
        aMin = std::min(aMin, a);
        aMax = std::max(aMax, a);
    };
    if (levelLo >= 0.0 && levelLo <= levelHi && levelHi <= kMaxTabulatedLevel) {
        for (int n = int(std::ceil(levelLo)); bounded && n <= int(std::ceil(levelHi)); ++n) {
            const int s = t.index.atCeil[std::size_t(n)];
            if (s + 1 >= t.index.count) {
                bounded = false;
                break;
            }
            absorptionAt(s, std::max(levelLo, n - 1.0));
            absorptionAt(s, std::min(levelHi, double(n)));
        }
    } else {
        const int first = segmentSearch(t.index, levelLo), last = segmentSearch(t.index, levelHi);
        bounded = bounded && last + 1 < t.index.count && last - first <= kMaxSegments;
        for (int s = first; bounded && s <= last; ++s) {
            absorptionAt(s, levelLo);
            absorptionAt(s, levelHi);
        }
    }
    if (bounded && aMin >= 0.0) {
        out.absorptionKnown = true;
        // The kernels' t is -((-a) / nz), the same double as a / nz.
        out.tMax = aMax / p.nz;
    }
    out.known = (!p.absorb || out.absorptionKnown) && (!p.emit || out.emissionKnown);
    return out;
}

void volume_detail::unitShortcuts(const Plan& p, Scratch& s) {
    s.shortcuts.resize(std::size_t(p.columnBounds.layers));
    for (std::size_t b = 0; b < s.shortcuts.size(); ++b)
        s.shortcuts[b] = blockShortcut(p, s.lower[b], s.upper[b]);
}

namespace {

// Pixel index -> voxel index, trunc(n * pixel / zone + 0.5) capped at
// covered - 1, and the first pixel of every voxel that some pixel uses.
void mapPixels(int pixels, int n, int zone, int covered, std::vector<int>* voxelOf,
               std::vector<int>& start, int& used) {
    std::vector<int> of(static_cast<std::size_t>(pixels));
    for (int x = 0; x < pixels; ++x) {
        int v = int(double(n * x) / zone + 0.5);
        if (v >= covered)
            v = covered - 1;
        of[std::size_t(x)] = v;
    }
    used = pixels > 0 ? of.back() + 1 : 0;
    start.assign(std::size_t(used) + 1, pixels);
    for (int x = pixels - 1; x >= 0; --x)
        for (int v = of[std::size_t(x)]; v >= 0 && start[std::size_t(v)] > x; --v)
            start[std::size_t(v)] = x;
    if (voxelOf)
        *voxelOf = std::move(of);
}

int covered(int pixels, int zone, int n) {
    int q = int(double(pixels) / zone * n + 1);
    if (q < 1)
        q = 1;
    if (q > n)
        q = n;
    return q;
}

} // namespace

VolumeResult RenderVolume(const VRConfig& config, const Grid& background,
                          const VolumeSettings& settings, RenderProgress* progress,
                          VolumeKernel kernel) {
    VolumeResult result;
    if (settings.nx < 1 || settings.ny < 1 || settings.nz < 1 || settings.nx > 350 ||
        settings.ny > 350 || settings.nz > 350 || settings.zoneWidth < 1 ||
        settings.zoneHeight < 1) {
        result.outcome = RenderOutcome::ImproperArgument;
        return result;
    }

    Plan p;
    p.nx = settings.nx;
    p.ny = settings.ny;
    p.nz = settings.nz;
    p.absorb = settings.absorptionOn == 1;
    p.emit = settings.emissionOn == 1;
    for (int i = 0; i < p.nx; ++i)
        p.px.push_back((i + 0.5) / p.nx);
    for (int j = 0; j < p.ny; ++j)
        p.py.push_back((j + 0.5) / p.ny);
    p.py.resize((p.py.size() + kLanes - 1) / kLanes * kLanes + kLanes, p.py.back());
    for (int k = 0; k < p.nz; ++k)
        p.pz.push_back((k + 0.5) / p.nz);
    p.chargeCount = int(config.charges.size());
    for (const CPexaryQ& c : config.charges) {
        p.chargeX.push_back(c.x);
        p.chargeY.push_back(c.y);
        p.chargeZ.push_back(c.z);
        p.chargeQ.push_back(c.q);
    }
    const int bWidth = background.width(), bHeight = background.height();
    mapPixels(bWidth, p.nx, settings.zoneWidth, covered(bWidth, settings.zoneWidth, p.nx), nullptr,
              p.xStart, p.usedCols);
    mapPixels(bHeight, p.ny, settings.zoneHeight, covered(bHeight, settings.zoneHeight, p.ny),
              &p.rowOf, p.yStart, p.usedRows);
    p.abs = absorptionTable(config.absTable);
    p.em = emissionTable(config.emTable);
    p.background = &background;

    const Kernels kern = kernelsFor(volumeKernelFor(kernel));
    const int threads = renderThreads();

    // Work: the range, then units of one voxel column and eight voxel rows.
    // Progress counts voxel evaluations in both.
    struct Unit {
        int i, jb;
    };
    std::vector<Unit> units;
    for (int i = 0; i < p.usedCols; ++i)
        if (p.xStart[std::size_t(i)] < p.xStart[std::size_t(i) + 1])
            for (int jb = 0; jb < p.usedRows; jb += kLanes)
                units.push_back({i, jb});
    const bool layersWork = p.absorb || p.emit;
    const long long unitWork = (long long)p.nz * kLanes;
    if (progress)
        progress->start(0);

    if (!findFieldRange(p, kern, threads, progress,
                        layersWork ? unitWork * (long long)units.size() : 0) ||
        (progress && progress->cancelled()))
        return VolumeResult{};
    result.fieldMin = p.fieldMin;
    result.fieldMax = p.fieldMax;
    if (p.emit)
        p.emSteps = emissionSteps(p);
    if (layersWork && prepareColumnBounds(p)) {
        p.estimable = p.emit && p.emSteps.usable;
        for (int c = 0; c < p.chargeCount; ++c)
            for (const std::vector<double>* axis : {&p.chargeX, &p.chargeY, &p.chargeZ})
                p.estimable = p.estimable && std::fabs((*axis)[std::size_t(c)]) <= kNearCharges;
    }

    Grid picture;
    picture.resizeForOverwrite(bWidth, bHeight);
    p.picture = &picture;
    if (!p.absorb && !p.emit) {
        for (int x = 0; x < bWidth; ++x)
            for (int y = 0; y < bHeight; ++y) {
                const Color& c = background[x][y];
                picture[x][y] =
                    Color::fromInts(clampChannel(c.r), clampChannel(c.g), clampChannel(c.b));
            }
    } else {
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        std::atomic<bool> stopped{false};
        runParallel(threads, [&](int) {
            Scratch scratch;
            scratch.size(p.nz);
            for (std::size_t u = next++; u < units.size() && !failed && !stopped; u = next++) {
                if (!kern.renderUnit(p, units[u].i, units[u].jb, scratch))
                    failed = true;
                if (progress) {
                    progress->advance(unitWork);
                    if (progress->cancelled())
                        stopped = true;
                }
            }
        });
        if (stopped && !failed)
            return VolumeResult{};
        if (failed) {
            result.outcome = RenderOutcome::ImproperArgument;
            return result;
        }
    }
    result.picture = std::move(picture);
    result.outcome = RenderOutcome::Rendered;
    return result;
}

namespace volume_detail {

ThreadSupply& threadSupply() {
    static ThreadSupply supply;
    return supply;
}

int renderThreads() {
    const int count = threadSupply().count;
    return count > 0 ? count : int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

std::thread startThread(std::function<void()> body) {
    if (const auto start = threadSupply().start)
        return start(std::move(body));
    return std::thread(std::move(body));
}

} // namespace volume_detail

VolumeKernel volumeKernelFor(VolumeKernel requested) {
    if (requested == VolumeKernel::Best) {
        requested = widestKernel();
        if (const char* name = std::getenv("PEXARY_SIMD")) {
            for (VolumeKernel k : {VolumeKernel::Scalar, VolumeKernel::Avx2, VolumeKernel::Avx512,
                                   VolumeKernel::Neon})
                if (std::strcmp(name, volumeKernelName(k)) == 0)
                    requested = k;
        }
    }
    return kernelRuns(requested) ? requested : widestKernel();
}

const char* volumeKernelName(VolumeKernel kernel) {
    switch (kernel) {
    case VolumeKernel::Scalar:
        return "scalar";
    case VolumeKernel::Avx2:
        return "avx2";
    case VolumeKernel::Avx512:
        return "avx512";
    case VolumeKernel::Neon:
        return "neon";
    case VolumeKernel::Best:
        break;
    }
    return "best";
}

ZonePicture TakePicture(VolumeResult& result) {
    ZonePicture picture;
    picture.width = result.picture.width();
    picture.height = result.picture.height();
    picture.grid = std::move(result.picture);
    return picture;
}
