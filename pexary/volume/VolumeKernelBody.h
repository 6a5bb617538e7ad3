// The kernels, written once for every vector width. VolumeKernels.cpp
// includes this file once per Highway target, after its lane type L
// (Lanes there) holding L::kWidth doubles, or as many 32-bit integers, with
// the few operations the kernels use. Every lane performs the scalar
// operations in the scalar order: IEEE addition, multiplication, division
// and square root give the same doubles in vector form, conversions
// truncate like truncToInt (out of range or NaN gives INT_MIN in both), and
// exp stays the scalar library call.
//
// Everything here lives in the target's own namespace (and an unnamed one
// inside it), compiled for that target's instructions: none of it is
// shared with code that runs before the processor check.

// No include guard: this file is meant to be read once per target.
#include "volume/VolumePlan.h"
#include "volume/VolumeScalar.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace volume_detail {
namespace HWY_NAMESPACE {
namespace {

template <class L> void fieldBlockOf(const Plan& p, int i, int jb, int k0, int k1, double* out) {
    using D = typename L::D;
    constexpr int kChunks = kLanes / L::kWidth;
    const int nq = p.chargeCount;
    // (px - x)^2 + (py - y)^2 of each charge is the same for every layer;
    // the sum of squares is formed in the order x, y, z, as for one voxel.
    constexpr int kStack = 32;
    alignas(64) double stackXY[kStack * kLanes];
    std::vector<double> heapXY;
    double* xy = stackXY;
    if (nq > kStack) {
        heapXY.resize(std::size_t(nq) * kLanes);
        xy = heapXY.data();
    }
    for (int h = 0; h < kLanes; h += L::kWidth) {
        const D py = L::load(&p.py[std::size_t(jb + h)]);
        for (int c = 0; c < nq; ++c) {
            const double dx = p.px[std::size_t(i)] - p.chargeX[std::size_t(c)];
            const D dy = L::sub(py, L::set(p.chargeY[std::size_t(c)]));
            L::store(xy + std::size_t(c) * kLanes + std::size_t(h),
                     L::add(L::set(dx * dx), L::mul(dy, dy)));
        }
    }
    const D floor = L::set(0.1);
    auto term = [&](int c, int h, double dz) HWY_ATTR {
        D d = L::sqrt(
            L::add(L::load(xy + std::size_t(c) * kLanes + std::size_t(h)), L::set(dz * dz)));
        d = L::select(L::lt(d, floor), floor, d);
        return L::div(L::set(p.chargeQ[std::size_t(c)]), d);
    };
    int k = k0;
    // Two layers at a time keep independent sums in flight; each voxel's
    // sum still runs over the charges in file order.
    for (; k + 1 < k1; k += 2) {
        const double pz0 = p.pz[std::size_t(k)];
        const double pz1 = p.pz[std::size_t(k) + 1];
        D s0[kChunks], s1[kChunks];
        for (int h = 0; h < kChunks; ++h)
            s0[h] = s1[h] = L::set(0.0);
        for (int c = 0; c < nq; ++c) {
            const double dz0 = pz0 - p.chargeZ[std::size_t(c)];
            const double dz1 = pz1 - p.chargeZ[std::size_t(c)];
            for (int h = 0; h < kChunks; ++h) {
                s0[h] = L::add(s0[h], term(c, h * L::kWidth, dz0));
                s1[h] = L::add(s1[h], term(c, h * L::kWidth, dz1));
            }
        }
        for (int h = 0; h < kChunks; ++h) {
            L::store(out + std::size_t(k - k0) * kLanes + std::size_t(h * L::kWidth), s0[h]);
            L::store(out + std::size_t(k - k0 + 1) * kLanes + std::size_t(h * L::kWidth), s1[h]);
        }
    }
    for (; k < k1; ++k) {
        const double pz = p.pz[std::size_t(k)];
        D s[kChunks];
        for (int h = 0; h < kChunks; ++h)
            s[h] = L::set(0.0);
        for (int c = 0; c < nq; ++c) {
            const double dz = pz - p.chargeZ[std::size_t(c)];
            for (int h = 0; h < kChunks; ++h)
                s[h] = L::add(s[h], term(c, h * L::kWidth, dz));
        }
        for (int h = 0; h < kChunks; ++h)
            L::store(out + std::size_t(k - k0) * kLanes + std::size_t(h * L::kWidth), s[h]);
    }
}

// Bounds of the field over the blocks of voxel column i, the kLanes rows
// from by * kLanes, and kShortcutZ layers each, into s.lower and s.upper
// (one pair per block of layers), each holding the computed values of the
// block's voxels: the charges' terms at the nearest and farthest distances,
// as the range search bounds its bricks (fieldIsBounded in
// VolumeFieldRange.cpp says why no slack is needed).
template <class L> void boundColumnOf(const Plan& p, int i, int by, Scratch& s) {
    using D = typename L::D;
    const ColumnBounds& b = p.columnBounds;
    const int nq = p.chargeCount;
    s.lower.resize(std::size_t(b.zStride));
    s.upper.resize(std::size_t(b.zStride));
    const D floor = L::set(0.1);
    for (int bz = 0; bz < b.layers; bz += L::kWidth) {
        D lo = L::set(0.0), hi = L::set(0.0);
        for (int c = 0; c < nq; ++c) {
            const AxisReach& x = b.x[std::size_t(i) * nq + c];
            const AxisReach& y = b.y[std::size_t(by) * nq + c];
            const std::size_t at = std::size_t(c) * std::size_t(b.zStride) + std::size_t(bz);
            D nearD = L::sqrt(L::add(L::set(x.near2 + y.near2), L::load(&b.zNear2[at])));
            D farD = L::sqrt(L::add(L::set(x.far2 + y.far2), L::load(&b.zFar2[at])));
            nearD = L::select(L::lt(nearD, floor), floor, nearD);
            farD = L::select(L::lt(farD, floor), floor, farD);
            const double q = p.chargeQ[std::size_t(c)];
            const D qv = L::set(q);
            lo = L::add(lo, L::div(qv, q >= 0.0 ? farD : nearD));
            hi = L::add(hi, L::div(qv, q >= 0.0 ? nearD : farD));
        }
        L::store(&s.lower[std::size_t(bz)], lo);
        L::store(&s.upper[std::size_t(bz)], hi);
    }
}

// The segment search's s of each lane (SegmentIndex): from the table by
// ceil(level) when every level lies in 0..100, otherwise by the binary
// search lane by lane.
template <class L> typename L::I segmentsOf(const SegmentIndex& index, typename L::D level) {
    const unsigned all = (1u << L::kWidth) - 1u;
    const unsigned inTable = L::bits(L::ge(level, L::set(0.0))) &
                             L::bits(L::le(level, L::set(double(kMaxTabulatedLevel))));
    if (inTable == all)
        return L::gatherI(index.atCeil.data(), L::truncI(L::ceil(level)));
    alignas(64) double levels[L::kWidth];
    alignas(64) std::int32_t s[L::kWidth];
    L::store(levels, level);
    for (int l = 0; l < L::kWidth; ++l)
        s[l] = segmentSearch(index, levels[l]);
    return L::loadI(s);
}

// Lanes whose lookup fails: the segment's second point does not exist.
template <class L> unsigned failedLookups(typename L::I seg, int count) {
    if (count < 2)
        return (1u << L::kWidth) - 1u;
    return L::bitsEq(seg, count - 1);
}

// The transfer functions of the voxels (i, jb + l, k) with l in
// [h, h + kWidth), from their field values, into the scratch arrays.
// False when the lookup of a voxel some pixel uses fails.
template <class L> struct VoxelPass {
    using D = typename L::D;
    using I = typename L::I;
    using Table = typename L::Table;

    const Plan& p;
    Table absLevel, absValue, absSlope, absFlat;
    Table emLevel, emWidth, emFlat, emValue[3], emDelta[3];

    explicit VoxelPass(const Plan& plan)
        : p(plan), absLevel(L::table(p.abs.level, p.abs.index.count)),
          absValue(L::table(p.abs.value, p.abs.index.count)),
          absSlope(L::table(p.abs.slope, p.abs.index.count)),
          absFlat(L::table(p.abs.flat, p.abs.index.count)),
          emLevel(L::table(p.em.level, p.em.index.count)),
          emWidth(L::table(p.em.width, p.em.index.count)),
          emFlat(L::table(p.em.flat, p.em.index.count)),
          emValue{L::table(p.em.value[0], p.em.index.count),
                  L::table(p.em.value[1], p.em.index.count),
                  L::table(p.em.value[2], p.em.index.count)},
          emDelta{L::table(p.em.delta[0], p.em.index.count),
                  L::table(p.em.delta[1], p.em.index.count),
                  L::table(p.em.delta[2], p.em.index.count)} {}

    bool run(Scratch& s, std::size_t at, unsigned used) const {
        const int nz = p.nz;
        const D half = L::set(0.5);
        const D nzv = L::set(double(nz));
        const D v = L::load(&s.field[at]);
        const EmissionSteps& steps = p.emSteps;
        if (p.emit && steps.usable) {
            // The step of each lane: how many breaks lie at or below v.
            D count = L::set(0.0);
            for (const double b : steps.breaks)
                count = L::countIf(count, L::ge(v, L::set(b)));
            const I step = L::truncI(count);
            if (L::bitsNonZero(L::lookup16(steps.failed, step)) & used)
                return false;
            for (int ch = 0; ch < 3; ++ch)
                L::storeI(&s.emission[ch][at], L::lookup16(steps.emission[ch], step));
            if (!p.absorb)
                return true;
        }
        const D fmin = L::set(p.fieldMin);
        const D level =
            p.spanZero ? fmin : L::mul(L::div(L::sub(v, fmin), L::set(p.fieldSpan)), L::set(100.0));
        if (p.absorb) {
            const I seg = segmentsOf<L>(p.abs.index, level);
            if (failedLookups<L>(seg, p.abs.index.count) & used)
                return false;
            const D a0 = L::lookup(absValue, seg);
            const D ramp = L::add(
                L::mul(L::sub(level, L::lookup(absLevel, seg)), L::lookup(absSlope, seg)), a0);
            const D a = L::select(L::neq(L::lookup(absFlat, seg), L::set(0.0)), a0, ramp);
            L::store(&s.expArg[at], L::div(L::neg(a), nzv));
            L::store(&s.factor[at], L::set(-1.0));
        }
        if (p.emit && !steps.usable) {
            const I seg = segmentsOf<L>(p.em.index, level);
            if (failedLookups<L>(seg, p.em.index.count) & used)
                return false;
            const D offset = L::sub(level, L::lookup(emLevel, seg));
            const D width = L::lookup(emWidth, seg);
            const auto flat = L::neq(L::lookup(emFlat, seg), L::set(0.0));
            for (int ch = 0; ch < 3; ++ch) {
                const D c0 = L::lookup(emValue[ch], seg);
                const D ramp =
                    L::add(L::div(L::mul(L::lookup(emDelta[ch], seg), offset), width), c0);
                const I rounded = L::truncI(L::add(L::select(flat, c0, ramp), half));
                L::storeI(&s.emission[ch][at],
                          L::truncI(L::add(L::div(L::toDouble(rounded), nzv), half)));
            }
        }
        return true;
    }
};

// The emission of layer k of a unit, from an estimate of its field (the
// unit's (px - x)^2 + (py - y)^2 are in s.xy): the terms q * e with
// e = min(rsqrt(r2), 10) from the lane type's approximate reciprocal
// square root, within a relative E = L::kEstimateError of the exact
// 1 / max(sqrt(r2), 0.1). With S the computed sum of the |q| * e and n the
// charges, the computed field lies within S * (E (1 + 2^-8) + (n + 2) 2^-50)
// of the estimate: the exact terms differ by at most E |q| / max(...),
// which S bounds after dividing by (1 - E)(1 - n 2^-53) (E <= 2^-10 here);
// the computed terms carry three roundings (root, division, product), the
// two sums n each of 2^-53 of S, and the interval's ends one more. Where
// the interval holds no break, the step is the computed field's step.
// False when a used voxel's interval holds a break, or its step fails: the
// layer is then evaluated exactly.
template <class L> bool emissionByEstimate(const Plan& p, int k, Scratch& s, unsigned used) {
    using D = typename L::D;
    using I = typename L::I;
    const EmissionSteps& steps = p.emSteps;
    const int nq = p.chargeCount;
    const double pz = p.pz[std::size_t(k)];
    const std::size_t at = std::size_t(k) * kLanes;
    const D ten = L::set(10.0);
    const D slack = L::set(L::kEstimateError * (1.0 + 0x1p-8) + (nq + 2) * 0x1p-50);
    for (int c = 0; c < nq; ++c) {
        const double dz = pz - p.chargeZ[std::size_t(c)];
        s.zz[std::size_t(c)] = dz * dz;
    }
    for (int h = 0; h < kLanes; h += L::kWidth) {
        const unsigned usedHere = (used >> h) & ((1u << L::kWidth) - 1u);
        if (!usedHere)
            continue;
        D v = L::set(0.0), magnitude = L::set(0.0);
        for (int c = 0; c < nq; ++c) {
            const D r2 = L::add(L::load(&s.xy[std::size_t(c) * kLanes + std::size_t(h)]),
                                L::set(s.zz[std::size_t(c)]));
            const D inverse = L::min(L::rsqrtEstimate(r2), ten);
            const double q = p.chargeQ[std::size_t(c)];
            v = L::add(v, L::mul(L::set(q), inverse));
            magnitude = L::add(magnitude, L::mul(L::set(std::fabs(q)), inverse));
        }
        const D error = L::add(L::mul(magnitude, slack), L::set(1e-300));
        const D lo = L::sub(v, error), hi = L::add(v, error);
        D countLo = L::set(0.0), countHi = L::set(0.0);
        for (const double b : steps.breaks) {
            countLo = L::countIf(countLo, L::ge(lo, L::set(b)));
            countHi = L::countIf(countHi, L::ge(hi, L::set(b)));
        }
        if (L::bits(L::neq(countHi, countLo)) & usedHere)
            return false;
        const I stepLo = L::truncI(countLo);
        if (L::bitsNonZero(L::lookup16(steps.failed, stepLo)) & usedHere)
            return false;
        for (int ch = 0; ch < 3; ++ch)
            L::storeI(&s.emission[ch][at + std::size_t(h)],
                      L::lookup16(steps.emission[ch], stepLo));
    }
    return true;
}

// Renders every pixel whose voxel column is i and whose voxel row lies in
// [jb, jb + kLanes) through all layers: first the transfer functions of
// the voxels whose blocks' bounds do not settle them, then the pixels,
// kWidth picture rows at a time, with their colours held in vectors from
// the first layer to the last.
template <class L> bool renderUnitOf(const Plan& p, int i, int jb, Scratch& s) {
    using D = typename L::D;
    using I = typename L::I;
    constexpr int W = L::kWidth;
    const int lanes = std::min(kLanes, p.usedRows - jb);
    const int nz = p.nz;
    unsigned used = 0; // voxel rows some pixel looks up
    for (int l = 0; l < lanes; ++l)
        if (p.yStart[std::size_t(jb + l)] < p.yStart[std::size_t(jb + l + 1)])
            used |= 1u << l;

    // The voxels of layers [k0, k1) evaluated exactly.
    const VoxelPass<L> voxels(p);
    auto evaluate = [&](int k0, int k1) HWY_ATTR {
        fieldBlockOf<L>(p, i, jb, k0, k1, &s.field[std::size_t(k0) * kLanes]);
        for (int k = k0; k < k1; ++k) {
            for (int h = 0; h < lanes; h += W) {
                const unsigned usedHere = (used >> h) & ((1u << W) - 1u);
                if (usedHere && !voxels.run(s, std::size_t(k) * kLanes + std::size_t(h), usedHere))
                    return false;
            }
            s.layer[std::size_t(k)] = Scratch::kEvaluated;
        }
        return true;
    };
    // Blocks whose bounds settle their voxels (BlockShortcut) are left for
    // now; in those whose bounds settle all but the emission, the emission
    // comes from the field's estimate where it can; every other layer is
    // evaluated.
    const BlockShortcut* shortcuts = nullptr;
    if (p.columnBounds.ready) {
        boundColumnOf<L>(p, i, jb / kLanes, s);
        unitShortcuts(p, s);
        shortcuts = s.shortcuts.data();
    }
    std::fill(s.layer.begin(), s.layer.end(), Scratch::kSettled);
    if (p.estimable) {
        s.xy.resize(std::size_t(p.chargeCount) * kLanes);
        s.zz.resize(std::size_t(p.chargeCount));
        for (int c = 0; c < p.chargeCount; ++c) {
            const double dx = p.px[std::size_t(i)] - p.chargeX[std::size_t(c)];
            for (int h = 0; h < kLanes; h += W) {
                const D dy =
                    L::sub(L::load(&p.py[std::size_t(jb + h)]), L::set(p.chargeY[std::size_t(c)]));
                L::store(&s.xy[std::size_t(c) * kLanes + std::size_t(h)],
                         L::add(L::set(dx * dx), L::mul(dy, dy)));
            }
        }
    }
    for (int k0 = 0; k0 < nz; k0 += kShortcutZ) {
        const int k1 = std::min(nz, k0 + kShortcutZ);
        const BlockShortcut* block = shortcuts ? &shortcuts[k0 / kShortcutZ] : nullptr;
        if (block && block->known)
            continue;
        if (block && p.estimable && (!p.absorb || block->absorptionKnown)) {
            for (int k = k0; k < k1; ++k) {
                if (emissionByEstimate<L>(p, k, s, used))
                    s.layer[std::size_t(k)] = Scratch::kEmissionOnly;
                else if (!evaluate(k, k + 1))
                    return false;
            }
            continue;
        }
        if (!evaluate(k0, k1))
            return false;
    }

    const Grid& bg = *p.background;
    Grid& out = *p.picture;
    const D half = L::set(0.5);
    const D bound = L::set(kUnchangedBound);
    const int yEnd = p.yStart[std::size_t(jb + lanes)];
    for (int x = p.xStart[std::size_t(i)]; x < p.xStart[std::size_t(i) + 1]; ++x) {
        const Color* src = bg[x];
        Color* dst = out[x];
        for (int y0 = p.yStart[std::size_t(jb)]; y0 < yEnd; y0 += W) {
            const int n = std::min(W, yEnd - y0);
            const unsigned live = (1u << n) - 1u;
            alignas(64) std::int32_t idx[W];
            alignas(64) std::int32_t ch[3][W] = {};
            for (int l = 0; l < W; ++l) {
                idx[l] = p.rowOf[std::size_t(y0 + std::min(l, n - 1))] - jb;
                if (l < n) {
                    ch[0][l] = src[y0 + l].r;
                    ch[1][l] = src[y0 + l].g;
                    ch[2][l] = src[y0 + l].b;
                }
            }
            const I lane = L::loadI(idx);
            I c[3] = {L::loadI(ch[0]), L::loadI(ch[1]), L::loadI(ch[2])};

            for (int k = 0; k < nz; ++k) {
                const std::size_t at = std::size_t(k) * kLanes;
                const char state = s.layer[std::size_t(k)];
                // The block's shortcut, for the absorption unless evaluated.
                const BlockShortcut* known =
                    state == Scratch::kEvaluated ? nullptr : &shortcuts[k / kShortcutZ];
                if (p.absorb && known) {
                    // Pixels that keep their colour under any t in [0, tMax]
                    // need no more; for any other, the layer is evaluated.
                    const I lo = L::minI(c[0], L::minI(c[1], c[2]));
                    const I hi = L::maxI(c[0], L::maxI(c[1], c[2]));
                    const unsigned unchanged =
                        L::bitsGeZero(lo) &
                        L::bits(L::le(L::mul(L::toDouble(hi), L::set(known->tMax)), bound));
                    if (live & ~unchanged) {
                        if (!evaluate(k, k + 1))
                            return false;
                        known = nullptr;
                    }
                }
                if (p.absorb && !known) {
                    // Each voxel's exp once, for all the pixels it covers.
                    alignas(64) double f[W] = {};
                    for (int l = 0; l < n; ++l) {
                        const std::size_t slot = at + std::size_t(idx[l]);
                        double fv = s.factor[slot];
                        if (fv < 0.0) { // not computed yet
                            const double a = s.expArg[slot];
                            fv = a == s.lastArg ? s.lastFactor : std::exp(a);
                            s.factor[slot] = fv;
                            s.lastArg = a;
                            s.lastFactor = fv;
                        }
                        f[l] = fv;
                    }
                    const D fv = L::load(f);
                    for (I& v : c) // lanes past n are never stored
                        v = L::truncI(L::add(L::mul(fv, L::toDouble(v)), half));
                }
                if (p.emit)
                    for (int q = 0; q < 3; ++q)
                        c[q] = L::addRounded(c[q], s.layer[std::size_t(k)] == Scratch::kSettled
                                                       ? L::setI(known->emission[q])
                                                       : L::pickI(&s.emission[q][at], lane));
            }
            for (int q = 0; q < 3; ++q)
                L::storeI(ch[q], L::clamp255(c[q]));
            for (int l = 0; l < n; ++l)
                dst[y0 + l] = Color::fromInts(ch[0][l], ch[1][l], ch[2][l]);
        }
    }
    return true;
}

void boundColumn(const Plan& p, int i, int by, Scratch& s) {
    boundColumnOf<Lanes>(p, i, by, s);
}

bool estimateEmission(const Plan& p, int k, Scratch& s, unsigned used) {
    return emissionByEstimate<Lanes>(p, k, s, used);
}

void inverseRoots(const double* r2, double* out, int count) {
    for (int n = 0; n < count; n += Lanes::kWidth)
        Lanes::store(out + n,
                     Lanes::min(Lanes::rsqrtEstimate(Lanes::load(r2 + n)), Lanes::set(10.0)));
}

// This target's kernels, for the table of widths in VolumeKernels.cpp.
constexpr Kernels kKernels = {fieldBlockOf<Lanes>, renderUnitOf<Lanes>, boundColumn,
                              estimateEmission,    inverseRoots,        Lanes::kEstimateError};

} // namespace
} // namespace HWY_NAMESPACE
} // namespace volume_detail
HWY_AFTER_NAMESPACE();
