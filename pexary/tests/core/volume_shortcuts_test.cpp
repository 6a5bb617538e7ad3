// Each shortcut of the renderer held to the edge it guards, one ulp or one
// unit either side, at every kernel width the processor runs: the random
// scenes of volume_fast_test.cpp almost never land a value there.

#include "core/VolumeReference.h"
#include "volume/VolumePlan.h"
#include "volume/VolumeRender.h"
#include "volume/VolumeScalar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace volume_detail;

constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<VolumeKernel> widths() {
    std::vector<VolumeKernel> out;
    for (VolumeKernel k :
         {VolumeKernel::Scalar, VolumeKernel::Neon, VolumeKernel::Avx2, VolumeKernel::Avx512})
        if (volumeKernelFor(k) == k)
            out.push_back(k);
    return out;
}

double up(double v) {
    return std::nextafter(v, kInf);
}
double down(double v) {
    return std::nextafter(v, -kInf);
}

// A plan's grid and charges, as RenderVolume sets them.
Plan gridPlan(int nx, int ny, int nz, const std::vector<CPexaryQ>& charges) {
    Plan p;
    p.nx = nx;
    p.ny = ny;
    p.nz = nz;
    for (int i = 0; i < nx; ++i)
        p.px.push_back((i + 0.5) / nx);
    for (int j = 0; j < ny; ++j)
        p.py.push_back((j + 0.5) / ny);
    p.py.resize((p.py.size() + kLanes - 1) / kLanes * kLanes + kLanes, p.py.back());
    for (int k = 0; k < nz; ++k)
        p.pz.push_back((k + 0.5) / nz);
    p.chargeCount = int(charges.size());
    for (const CPexaryQ& c : charges) {
        p.chargeX.push_back(c.x);
        p.chargeY.push_back(c.y);
        p.chargeZ.push_back(c.z);
        p.chargeQ.push_back(c.q);
    }
    return p;
}

void setRange(Plan& p, double lo, double hi) {
    p.fieldMin = lo;
    p.fieldMax = hi;
    p.fieldSpan = hi - lo;
    p.spanZero = !(hi != lo);
}

// How many bound-voxel pairs hold the voxel's value exactly.
struct BoundCheck {
    long long voxels = 0;
    long long onBound = 0;
    void check(double v, double lo, double hi, const std::string& where) {
        ++voxels;
        onBound += v == lo || v == hi;
        if (!(lo <= v && v <= hi))
            ADD_FAILURE() << where << ": " << v << " outside [" << lo << ", " << hi << "]";
    }
};

// The bounds of the range search's bricks and of the render's blocks hold
// every computed value, with nothing to spare: where the extremes of a
// block lie on its border voxels (every charge beyond one corner of the
// cube), they are attained to the bit, so a bound one ulp tighter leaves
// a voxel out.
TEST(VolumeShortcuts, FieldBoundsHoldEveryVoxelToTheBit) {
    struct Case {
        const char* name;
        std::vector<CPexaryQ> charges;
        bool attained; // some voxel lies on its block's bound
    };
    const std::vector<Case> cases = {
        {"positive charges beyond a corner",
         {{-0.3, -0.2, -0.25, 1.0}, {-0.1, -0.4, -0.3, 2.5}, {-0.05, -0.02, -0.6, 0.3}},
         true},
        {"negative charges beyond a corner", {{1.2, 1.3, 1.1, -1.5}, {1.05, 1.4, 1.6, -0.7}}, true},
        {"a charge on a voxel centre", {{0.5 / 19, 0.5 / 13, 0.5 / 21, 2.0}}, true},
        {"charges inside, both signs",
         {{0.31, 0.72, 0.45, 1.3}, {0.66, 0.2, 0.9, -2.1}, {0.5, 0.5, 0.5, 0.4}},
         false},
        {"tiny strengths (subnormal terms)",
         {{-0.3, -0.2, -0.25, 1e-310}, {1.3, 1.2, 1.1, -3e-312}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan p = gridPlan(19, 13, 21, c.charges);
        FieldBounds bricks;
        ASSERT_TRUE(boundField(p, 8, 16, 2, nullptr, bricks));
        ASSERT_TRUE(prepareColumnBounds(p));
        for (VolumeKernel width : widths()) {
            SCOPED_TRACE(volumeKernelName(width));
            const Kernels kern = kernelsFor(width);
            std::vector<double> field(std::size_t(p.nz) * kLanes);
            Scratch s;
            s.size(p.nz);
            BoundCheck brickCheck, blockCheck;
            for (int i = 0; i < p.nx; ++i)
                for (int jb = 0; jb < p.ny; jb += kLanes) {
                    kern.fieldBlock(p, i, jb, 0, p.nz, field.data());
                    kern.boundColumn(p, i, jb / kLanes, s);
                    for (int k = 0; k < p.nz; ++k)
                        for (int l = 0; l < std::min(kLanes, p.ny - jb); ++l) {
                            const double v = field[std::size_t(k) * kLanes + std::size_t(l)];
                            const std::string at = "voxel " + std::to_string(i) + "," +
                                                   std::to_string(jb + l) + "," + std::to_string(k);
                            const std::size_t brick =
                                (std::size_t(i / bricks.sizeX) * bricks.rows + jb / kLanes) *
                                    bricks.layers +
                                k / bricks.sizeZ;
                            brickCheck.check(v, bricks.lower[brick], bricks.upper[brick],
                                             "brick, " + at);
                            const std::size_t block = std::size_t(k / kShortcutZ);
                            blockCheck.check(v, s.lower[block], s.upper[block], "block, " + at);
                        }
                }
            if (c.attained) {
                EXPECT_GT(brickCheck.onBound, 0);
                EXPECT_GT(blockCheck.onBound, 0);
            }
        }
    }
}

// What the reference emits at field value v: nothing when its lookup fails.
struct RefEmission {
    bool failed;
    int e[3];
};

RefEmission referenceEmission(const VRConfig& cfg, const Plan& p, double v) {
    VolumeSettings set;
    set.nz = p.nz;
    volume_reference::Renderer ref(cfg, set);
    ref.fieldMin = p.fieldMin;
    ref.fieldMax = p.fieldMax;
    try {
        const Color c = ref.EmissionColor(v, p.nz);
        return {false, {c.r, c.g, c.b}};
    } catch (const std::out_of_range&) {
        return {true, {0, 0, 0}};
    }
}

// The smallest double v >= lo whose level is at least `level`, by
// bisection over the doubles' order.
double firstValueAtLevel(const Plan& p, double lo, double hi, double level) {
    while (up(lo) < hi) {
        const double mid = std::midpoint(lo, hi);
        const double m = mid == lo ? up(lo) : mid;
        if (levelOf(p, m) >= level)
            hi = m;
        else
            lo = m;
    }
    return levelOf(p, lo) >= level ? lo : hi;
}

// The emission steps found by bisection over the doubles: at every break,
// one ulp below gives the step before and the break itself the step after;
// and around every knot (the field value where the level reaches a
// point's level, one ulp either side) the steps say what the reference
// emits.
TEST(VolumeShortcuts, EmissionStepsChangeAtTheirBreaksExactly) {
    struct Case {
        const char* name;
        std::vector<CPexaryEm> table;
    };
    const std::vector<Case> cases = {
        {"two points", {{0, 0, 0, 255}, {100, 255, 0, 0}}},
        {"a step at 50",
         {{0, 0, 0, 0}, {50, 10, 20, 30}, {50, 240, 250, 200}, {100, 255, 255, 255}}},
        {"up and down", {{0, 0, 255, 0}, {30, 255, 0, 0}, {70, 0, 0, 255}, {100, 0, 255, 0}}},
        {"out of order", {{0, 200, 0, 0}, {70, 0, 255, 0}, {30, 0, 0, 255}, {100, 9, 9, 9}}},
        {"starts above 0", {{40, 255, 0, 0}, {100, 0, 255, 0}}},
        {"ends below 100", {{0, 255, 0, 0}, {60, 0, 255, 0}}},
    };
    const std::pair<double, double> ranges[] = {{-1.3, 2.7}, {0.0, 1.0}, {1e-3, 1e-3 + 1e-9}};
    int usableSeen = 0;
    for (const Case& c : cases)
        for (const auto& [lo, hi] : ranges)
            for (int nz : {350, 120, 7}) {
                SCOPED_TRACE(std::string(c.name) + ", nz " + std::to_string(nz) + ", range " +
                             std::to_string(lo));
                VRConfig cfg;
                cfg.emTable = c.table;
                cfg.emCount = int(c.table.size());
                Plan p = gridPlan(1, 1, nz, {});
                setRange(p, lo, hi);
                p.em = emissionTable(c.table);
                const EmissionSteps steps = emissionSteps(p);
                if (!steps.usable)
                    continue;
                ++usableSeen;
                std::vector<double> probes = {lo, up(lo), down(hi), hi};
                for (const double b : steps.breaks)
                    probes.insert(probes.end(), {down(b), b, up(b)});
                for (const CPexaryEm& knot : c.table) {
                    const double v = firstValueAtLevel(p, lo, hi, knot.level);
                    probes.insert(probes.end(), {down(v), v, up(v)});
                }
                for (const double v : probes) {
                    if (!(v >= lo && v <= hi))
                        continue;
                    const int m =
                        int(std::upper_bound(steps.breaks.begin(), steps.breaks.end(), v) -
                            steps.breaks.begin());
                    const RefEmission want = referenceEmission(cfg, p, v);
                    ASSERT_EQ(bool(steps.failed[m]), want.failed) << "at " << v;
                    for (int ch = 0; ch < 3 && !want.failed; ++ch)
                        ASSERT_EQ(steps.emission[ch][m], want.e[ch])
                            << "channel " << ch << " at " << v << " (step " << m << ")";
                }
            }
    EXPECT_GT(usableSeen, 20);
}

// The estimate of 1 / sqrt(r2) that the emission shortcut uses stays
// within the error it claims, over every leading mantissa pattern an
// estimate table could key on, at both exponent parities, and below the
// distance floor (where the estimate is capped at 10).
TEST(VolumeShortcuts, InverseRootEstimatesStayWithinTheirError) {
    std::vector<double> r2;
    for (int e : {-8, -7, 0, 1, 40, 41})
        for (std::uint64_t m = 0; m < (1u << 16); ++m) {
            const double low = double((m * 2654435761u) & 0xfff) * 0x1p-30;
            r2.push_back(std::ldexp(1.0 + double(m) * 0x1p-16 + low, e));
        }
    r2.insert(r2.end(), {0.0, 1e-300, 0.01, down(0.01), up(0.01), 1e-4});
    r2.resize((r2.size() + kLanes - 1) / kLanes * kLanes, 1.0);
    std::vector<double> out(r2.size());
    std::printf("largest estimate error / claimed:");
    for (VolumeKernel width : widths()) {
        SCOPED_TRACE(volumeKernelName(width));
        const Kernels kern = kernelsFor(width);
        kern.inverseRoots(r2.data(), out.data(), int(r2.size()));
        double worst = 0;
        for (std::size_t n = 0; n < r2.size(); ++n) {
            // Within 2^-52 of the exact value: far below any claimed error.
            const double exact = 1.0 / std::max(std::sqrt(r2[n]), 0.1);
            const double error = std::fabs(out[n] - exact) / exact;
            worst = std::max(worst, error);
            if (!(error <= kern.estimateError))
                ADD_FAILURE() << "1 / sqrt(" << r2[n] << ") estimated " << out[n];
        }
        std::printf(" %s %.3f", volumeKernelName(width), worst / kern.estimateError);
    }
    std::printf("\n");
}

// The emission from an estimate of the field, with a step's break placed
// on the computed field value itself or one ulp above it: the shortcut
// must either give the computed value's step or leave the layer to the
// exact field. The charges sit where the estimates err the most, so an
// interval narrower than the proof's (half of it, say) lets the estimate's
// step through.
TEST(VolumeShortcuts, EstimatedEmissionNeverCrossesABreak) {
    std::mt19937 rng(31);
    std::uniform_real_distribution<double> pos(-0.5, 1.5), strength(0.2, 3.0);
    constexpr int kN = 4; // grid of 1 x kLanes x kN voxels
    for (VolumeKernel width : widths()) {
        SCOPED_TRACE(volumeKernelName(width));
        const Kernels kern = kernelsFor(width);
        // Candidate single charges, the worst estimates first.
        struct Candidate {
            CPexaryQ q;
            double error;
        };
        std::vector<Candidate> candidates;
        for (int n = 0; n < 4000; ++n) {
            const CPexaryQ q{pos(rng), pos(rng), pos(rng), (n % 2 ? -1 : 1) * strength(rng)};
            Plan p = gridPlan(1, kLanes, kN, {q});
            std::vector<double> field(std::size_t(kN) * kLanes);
            kern.fieldBlock(p, 0, 0, 0, kN, field.data());
            alignas(64) double r2[kLanes], inv[kLanes];
            const double dx = p.px[0] - q.x, dz = p.pz[0] - q.z;
            for (int l = 0; l < kLanes; ++l) {
                const double dy = p.py[std::size_t(l)] - q.y;
                r2[l] = dx * dx + dy * dy + dz * dz;
            }
            kern.inverseRoots(r2, inv, kLanes);
            candidates.push_back({q, std::fabs(q.q * inv[0] - field[0]) / std::fabs(field[0])});
        }
        std::sort(candidates.begin(), candidates.end(),
                  [](const Candidate& a, const Candidate& b) { return a.error > b.error; });
        candidates.resize(200);
        // Two charges: the interval's width comes from both magnitudes.
        for (int n = 0; n < 100; ++n)
            candidates.push_back({{pos(rng), pos(rng), pos(rng), -strength(rng)}, 0.0});
        int settled = 0, deferred = 0;
        for (std::size_t n = 0; n < candidates.size(); ++n) {
            std::vector<CPexaryQ> charges = {candidates[n].q};
            if (n >= 200)
                charges.push_back(candidates[n - 200].q);
            Plan p = gridPlan(1, kLanes, kN, charges);
            std::vector<double> field(std::size_t(kN) * kLanes);
            kern.fieldBlock(p, 0, 0, 0, kN, field.data());
            Scratch s;
            s.size(kN);
            s.xy.resize(charges.size() * kLanes);
            s.zz.resize(charges.size());
            for (std::size_t c = 0; c < charges.size(); ++c)
                for (int l = 0; l < kLanes; ++l) {
                    const double dx = p.px[0] - charges[c].x;
                    const double dy = p.py[std::size_t(l)] - charges[c].y;
                    s.xy[c * kLanes + std::size_t(l)] = dx * dx + dy * dy;
                }
            p.emSteps.usable = true;
            for (int ch = 0; ch < 3; ++ch) {
                p.emSteps.emission[ch][0] = 10 + ch;
                p.emSteps.emission[ch][1] = 20 + ch;
            }
            for (int k = 0; k < kN; ++k)
                for (int l = 0; l < kLanes; ++l) {
                    const double v = field[std::size_t(k) * kLanes + std::size_t(l)];
                    for (const double b : {v, up(v)}) {
                        p.emSteps.breaks = {b};
                        const int want = v >= b ? 1 : 0;
                        if (!kern.emissionByEstimate(p, k, s, 1u << l)) {
                            ++deferred;
                            continue;
                        }
                        ++settled;
                        const std::size_t at = std::size_t(k) * kLanes + std::size_t(l);
                        for (int ch = 0; ch < 3; ++ch)
                            ASSERT_EQ(s.emission[ch][at], p.emSteps.emission[ch][want])
                                << "charge " << n << ", voxel row " << l << ", layer " << k
                                << ", field " << v << ", break " << b;
                    }
                }
        }
        // Most of these breaks lie inside the estimate's interval.
        EXPECT_GT(deferred, settled);
    }
}

// The smallest t with trunc(exp(-t) * c + 0.5) != c, by bisection over the
// doubles in [0, 1].
double firstChangingArgument(int c) {
    auto changes = [c](double t) { return std::int32_t(std::exp(-t) * c + 0.5) != c; };
    double lo = 0.0, hi = 1.0;
    while (up(lo) < hi) {
        const double mid = std::midpoint(lo, hi);
        const double m = mid == lo ? up(lo) : mid;
        (changes(m) ? hi : lo) = m;
    }
    return changes(lo) ? lo : hi;
}

// The absorption a block's pixels skip: for every channel value c, at the
// first argument t where the factor changes c by one, c * t must lie above
// the bound under which the kernels leave the pixel alone; and a one-layer
// render whose every voxel has that t gives the reference's picture for
// every grey at once.
TEST(VolumeShortcuts, AbsorptionSkippedOnlyWhereTheChannelKeeps) {
    VRConfig cfg;
    cfg.charges = {{0.5, 0.5, 0.5, 1.0}};
    cfg.chargeCount = 1;
    VolumeSettings set;
    set.nx = set.ny = set.nz = 1;
    set.absorptionOn = 1;
    // Grey pixels, one per row of pixels the kernels hold together, so that
    // each is judged by its own value.
    Grid background(256, 1);
    for (int x = 0; x < 256; ++x)
        background[x][0] = Color::fromInts(x, x, x);
    for (int c = 1; c <= 255; ++c) {
        const double t = firstChangingArgument(c);
        EXPECT_GT(double(c) * t, kUnchangedBound) << "channel " << c << ", t " << t;
        cfg.absTable = {{0, t}, {100, t}};
        cfg.absCount = 2;
        const VolumeResult want = volume_reference::RenderVolume(cfg, background, set);
        for (VolumeKernel width : widths()) {
            const VolumeResult got = RenderVolume(cfg, background, set, nullptr, width);
            ASSERT_TRUE(got.picture == want.picture)
                << volumeKernelName(width) << ", channel " << c << ", absorption " << t;
        }
    }
}

// A block's shortcut over [lo, hi] around a knot of the absorption table,
// with hi one ulp either side of the value whose level reaches the knot:
// every value of the block absorbs no more than tMax allows, so the pixels
// it leaves alone keep their colour under the reference's factor; and the
// emission it settles is the reference's.
TEST(VolumeShortcuts, BlockShortcutsHoldAcrossKnots) {
    struct Case {
        const char* name;
        std::vector<CPexaryAbs> abs;
        int knot;
    };
    const std::vector<Case> cases = {
        {"zero, then rising at 40", {{0, 0.0}, {40, 0.0}, {41, 0.8}, {100, 1.0}}, 40},
        {"a step up at 50", {{0, 0.0}, {50, 0.0}, {50, 0.6}, {100, 0.6}}, 50},
        {"falling to zero at 60", {{0, 0.9}, {60, 0.0}, {100, 0.0}}, 60},
        {"rising from 70", {{0, 0.01}, {70, 0.01}, {71, 1.0}, {100, 1.0}}, 70},
    };
    const std::vector<CPexaryEm> em = {{0, 0, 0, 255}, {50, 0, 200, 0}, {100, 255, 0, 0}};
    const double fmin = -0.7, fmax = 2.3;
    int absorptionSettled = 0;
    for (const Case& c : cases)
        for (int nz : {350, 40, 3}) {
            VRConfig cfg;
            cfg.absTable = c.abs;
            cfg.absCount = int(c.abs.size());
            cfg.emTable = em;
            cfg.emCount = int(em.size());
            Plan p = gridPlan(1, 1, nz, {});
            setRange(p, fmin, fmax);
            p.absorb = p.emit = 1;
            p.abs = absorptionTable(c.abs);
            p.em = emissionTable(em);
            p.emSteps = emissionSteps(p);
            VolumeSettings set;
            set.nz = nz;
            volume_reference::Renderer ref(cfg, set);
            ref.fieldMin = fmin;
            ref.fieldMax = fmax;
            const double v = firstValueAtLevel(p, fmin, fmax, c.knot);
            for (const double hi : {down(v), v, up(v)})
                for (const double lo : {fmin, v - 0.05, down(v), v}) {
                    if (lo > hi)
                        continue;
                    SCOPED_TRACE(std::string(c.name) + ", nz " + std::to_string(nz) + ", [" +
                                 std::to_string(lo) + ", " + std::to_string(hi) + "]");
                    const BlockShortcut b = blockShortcut(p, lo, hi);
                    std::vector<double> probes = {lo, hi};
                    for (const double x : {down(v), v, up(v), std::midpoint(lo, hi)})
                        if (x >= lo && x <= hi)
                            probes.push_back(x);
                    for (const double x : probes) {
                        if (b.absorptionKnown) {
                            ++absorptionSettled;
                            const double factor = ref.AbsorptionFactor(x, nz);
                            for (int ch = 1; ch <= 255; ++ch) {
                                if (ch * b.tMax <= kUnchangedBound) { // as the kernels skip
                                    ASSERT_EQ(std::int32_t(factor * ch + 0.5), ch)
                                        << "channel " << ch << " at " << x;
                                }
                            }
                        }
                        if (b.emissionKnown) {
                            const RefEmission want = referenceEmission(cfg, p, x);
                            ASSERT_FALSE(want.failed);
                            for (int ch = 0; ch < 3; ++ch)
                                ASSERT_EQ(b.emission[ch], want.e[ch]) << "at " << x;
                        }
                    }
                }
        }
    EXPECT_GT(absorptionSettled, 0);
}

} // namespace
