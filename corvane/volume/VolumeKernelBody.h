// The renderer's inner loops for any lane type of volume/VolumeLanes.h: the
// lanes are neighbouring cell columns of one row, so every lane runs the
// scalar steps of the straightforward form for its own column, layer by
// layer, and a column's chain of T never crosses lanes. Lanes past the end
// of a row repeat its last column; their results are dropped.
//
// Included once per width by volume/VolumeKernel.cpp, in that width's
// namespace, like the lanes.

#include "volume/VolumeKernel.h"

#include <cmath>
#include <cstdint>

#if defined(CORVANE_VOLUME_KERNEL_BODY_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef CORVANE_VOLUME_KERNEL_BODY_H_
#undef CORVANE_VOLUME_KERNEL_BODY_H_
#else
#define CORVANE_VOLUME_KERNEL_BODY_H_
#endif

#include "volume/VolumeLanes.h"

HWY_BEFORE_NAMESPACE();
namespace corvane_volume {
namespace HWY_NAMESPACE {

template <class L> struct KernelOf {
    using Real = typename L::Real;
    using Mask = typename L::Mask;
    using Index = typename L::Index;
    static constexpr int kLanes = L::kCount;

    // parts[c * kLanes + lane] = (x - cx)^2 + (y - cy)^2 for charge c.
    static void PlaneParts(const FieldGrid& g, const double* xs, double y, double* parts) {
        const Real x = L::Load(xs);
        for (int c = 0; c < g.charges; ++c) {
            const Real dx = L::Sub(x, L::Splat(g.chargeX[c]));
            const double dy = y - g.chargeY[c];
            L::Store(parts + c * kLanes, L::Add(L::Mul(dx, dx), L::Splat(dy * dy)));
        }
    }

    // The root of charge c's squared distance: the same bits from either
    // unit, see volume/VolumeLanes.h.
    static Real Root(Real s, int c) {
        if constexpr (L::kFusedRootsOfFour > 0) {
            if ((c & 3) < L::kFusedRootsOfFour) {
                return L::FusedSqrt(s);
            }
        }
        return L::Sqrt(s);
    }

    static void FieldRoots(const double* in, double* out, int count) {
        double lanes[kLanes];
        for (int i = 0; i < count; i += kLanes) {
            for (int lane = 0; lane < kLanes; ++lane) {
                lanes[lane] = in[i + lane < count ? i + lane : count - 1];
            }
            L::Store(lanes, Root(L::Load(lanes), 0));
            for (int lane = 0; lane < kLanes && i + lane < count; ++lane) {
                out[i + lane] = lanes[lane];
            }
        }
    }

    // NearestRoot on a[i], g[i] for i < count, a multiple of kLanes: the
    // rounding step of FusedSqrt alone, for tests that feed it estimates one
    // unit off.
    static void NearestRoots(const double* a, const double* g, double* out, int count) {
        if constexpr (L::kFusedRootsOfFour > 0) {
            for (int i = 0; i + kLanes <= count; i += kLanes) {
                L::Store(out + i, NearestRoot<L>(L::Load(a + i), L::Load(g + i)));
            }
        }
    }
    static constexpr auto NearestRootsOrNull() {
        using Function = void (*)(const double*, const double*, double*, int);
        return L::kFusedRootsOfFour > 0 ? &NearestRoots : Function{nullptr};
    }

    // squares[(k - k0) * charges + c] = (z_k - cz)^2 for the layers k0..k1-1,
    // the same for every column.
    static void LayerSquares(const FieldGrid& g, int k0, int k1, double* squares) {
        for (int k = k0; k < k1; ++k) {
            const double z = (k + 0.5) / g.nz;
            for (int c = 0; c < g.charges; ++c) {
                const double dz = z - g.chargeZ[c];
                squares[(k - k0) * g.charges + c] = dz * dz;
            }
        }
    }

    // FieldAt(x, y, z) in every lane, the charges in file order, from the
    // row's parts and the layer's squares.
    static Real Field(const FieldGrid& g, const double* parts, const double* layerSquares) {
        const Real limit = L::Splat(0.1);
        Real sum = L::Splat(0.0);
        for (int c = 0; c < g.charges; ++c) {
            const Real s = L::Add(L::Load(parts + c * kLanes), L::Splat(layerSquares[c]));
            Real d = Root(s, c);
            // A NaN distance is kept, as "if (d < 0.1)" keeps it.
            d = L::AtLeast(limit, d);
            sum = L::Add(sum, L::Div(L::Splat(g.chargeQ[c]), d));
        }
        return sum;
    }

    static void BlockRange(const FieldGrid& g, const CellBlock& b, double* scratch, double& min,
                           double& max) {
        double* xs = scratch;
        double* parts = scratch + kLanes;
        double* squares = parts + g.charges * kLanes;
        LayerSquares(g, b.k0, b.k1, squares);
        Real lo = L::Splat(min);
        Real hi = L::Splat(max);
        for (int i = b.i0; i < b.i1; ++i) {
            const double y = (i + 0.5) / g.ny;
            for (int j = b.j0; j < b.j1; j += kLanes) {
                for (int lane = 0; lane < kLanes; ++lane) {
                    // A repeated column changes neither extreme.
                    const int column = j + lane < b.j1 ? j + lane : b.j1 - 1;
                    xs[lane] = (column + 0.5) / g.nx;
                }
                PlaneParts(g, xs, y, parts);
                for (int k = b.k0; k < b.k1; ++k) {
                    const Real v = Field(g, parts, squares + (k - b.k0) * g.charges);
                    lo = L::Select(L::LessEq(v, lo), v, lo);
                    hi = L::Select(L::GreaterEq(v, hi), v, hi);
                }
            }
        }
        // Each lane's minimum competes only for the minimum; a NaN is never
        // taken and no field value is -0, so the order of the values does
        // not matter.
        double los[kLanes];
        double his[kLanes];
        L::Store(los, lo);
        L::Store(his, hi);
        for (int lane = 0; lane < kLanes; ++lane) {
            if (los[lane] <= min) {
                min = los[lane];
            }
            if (his[lane] >= max) {
                max = his[lane];
            }
        }
    }

    // ---- The certified ray -------------------------------------------
    //
    // Assumptions: IEEE doubles rounding to nearest, no flush to zero, and
    // the straightforward form compiled without contraction (the build
    // passes -ffp-contract=off); RenderVolume.cpp sends only inputs inside
    // the ranges below here (charges within 2^20 of the cube, |q| <= 2^500,
    // |absorption| <= 600, |emission| <= 2^100, every table entry finite,
    // a range of the field that is not nearly flat). u = 2^-53; "the
    // literal" is what the straightforward form computes, bit for bit.

    // 2 / sqrt(s) from the estimate and `steps` >= 1 Newton steps,
    //   y <- y + y (1/2 - (s / 2) y^2)   and, the last one,
    //   2 y' = y (3 - s y^2),
    // the same step with its halving left to the caller (the field folds
    // it into q): within NewtonError(L::kRootEstimateError, steps)
    // (volume/VolumeKernel.h), whose 4 u a step covers the roundings of
    // either form. s / 2 is exact (no underflow: s >= 0.01).
    static HWY_INLINE Real TwiceReciprocalRoot(Real s, int steps) {
        const Real half = L::Splat(0.5);
        Real y = L::RootEstimate(s);
        if (steps > 1) {
            const Real halfS = L::Mul(s, half);
            for (int step = 1; step < steps; ++step) {
                y = L::MulPlus(y, L::MinusMulPlus(halfS, L::Mul(y, y), half), y);
            }
        }
        return L::Mul(y, L::MinusMulPlus(s, L::Mul(y, y), L::Splat(3.0)));
    }

    // The field without the divider. The literal's term of charge c is
    // fl(q / d), d = max(0.1, fl(sqrt(s))) with s the literal's own squared
    // distance (computed here with the same operations, so the same
    // double): d is max(0.1, sqrt(s)) within u, the quotient within another
    // u, so the term is tau = q / max(0.1, sqrt(s)) within 2.0001 u |tau|.
    // Here 1 / sqrt(max(s, 0.01)) differs from 1 / max(0.1, sqrt(s)) by
    // less than 0.33 u (the doubles 0.01 and 0.1^2 differ by 1.2 u), and
    // the estimate's steps add e = NewtonError(...). Both sums run over n
    // charges from +0: recursive summation, products included, errs by at
    // most gamma_n = n u / (1 - n u) times the sum of |terms|. Altogether
    //   |field - literal| <= (e + (2 n + 9) u) S,  S >= sum |tau|,
    // plus 2^-1070 a charge for terms that underflow (absolute, not
    // relative; q / 2 is exact otherwise). S comes from the ray's distance
    // in the xy plane: the literal's s = fl(parts + dz^2) >= parts, both
    // doubles, so |tau| <= |q| / max(0.1, sqrt(parts)) for every layer.
    // halfQ[c] = q_c / 2, worked out once per row.
    template <int kSteps>
    static HWY_INLINE Real ApproximateField(const FieldGrid& g, const double* parts,
                                            const double* halfQ, const double* layerSquares) {
        const Real floor = L::Splat(0.01);
        Real sum = L::Splat(0.0);
        for (int c = 0; c < g.charges; ++c) {
            const Real s = L::Add(L::Load(parts + c * kLanes), L::Splat(layerSquares[c]));
            sum =
                L::MulPlus(L::Splat(halfQ[c]), TwiceReciprocalRoot(L::Max(s, floor), kSteps), sum);
        }
        return sum;
    }
    // The fields of layers k, k - 1, ..., k - kLayers + 1 (kLayers 2 or 4)
    // into fields[(k - i) * kLanes], each summed exactly as
    // ApproximateField does: independent chains of multiply-adds side by
    // side hide their latency, and each charge's plane part and strength
    // are read once for all of them.
    template <int kSteps, int kLayers>
    static HWY_INLINE void ApproximateFields(const FieldGrid& g, const double* parts,
                                             const double* halfQ, const double* squares, int k,
                                             double* fields) {
        static_assert(kLayers == 2 || kLayers == 4);
        const int n = g.charges;
        const Real floor = L::Splat(0.01);
        const double* sA = squares + k * n;
        const double* sB = sA - n;
        // Layers k - 2 and k - 3 only where there are four.
        const double* sC = kLayers == 4 ? sB - n : sB;
        const double* sD = kLayers == 4 ? sC - n : sB;
        Real a = L::Splat(0.0), b = a, c2 = a, d = a;
        for (int c = 0; c < n; ++c) {
            const Real part = L::Load(parts + c * kLanes);
            const Real q = L::Splat(halfQ[c]);
            a = L::MulPlus(
                q, TwiceReciprocalRoot(L::Max(L::Add(part, L::Splat(sA[c])), floor), kSteps), a);
            b = L::MulPlus(
                q, TwiceReciprocalRoot(L::Max(L::Add(part, L::Splat(sB[c])), floor), kSteps), b);
            if constexpr (kLayers == 4) {
                c2 = L::MulPlus(
                    q, TwiceReciprocalRoot(L::Max(L::Add(part, L::Splat(sC[c])), floor), kSteps),
                    c2);
                d = L::MulPlus(
                    q, TwiceReciprocalRoot(L::Max(L::Add(part, L::Splat(sD[c])), floor), kSteps),
                    d);
            }
        }
        L::Store(fields + k * kLanes, a);
        L::Store(fields + (k - 1) * kLanes, b);
        if constexpr (kLayers == 4) {
            L::Store(fields + (k - 2) * kLanes, c2);
            L::Store(fields + (k - 3) * kLanes, d);
        }
    }
    static void HalfCharges(const FieldGrid& g, double* halfQ) {
        for (int c = 0; c < g.charges; ++c) {
            halfQ[c] = 0.5 * g.chargeQ[c];
        }
    }

    // exp(x) as ExpPlanFor(reach) says, for |x| <= reach <= 700.
    // Reduced: x = k ln 2 + r with k the integer nearest x / ln 2 (1.5 x
    // 2^52 added and taken away, exact), |r| <= 0.3466; ln 2 = kLn2High +
    // kLn2Low with kLn2High's 32 bits, so k kLn2High is exact for
    // |k| < 2^21 and x - k kLn2High exact (Sterbenz: both within a factor 2
    // when k != 0); the second step rounds r once (<= u |r|, at most 0.35 u
    // of the result) and kLn2Low's own error, below 2^-85 x 1010, is
    // nothing. 2^k is built exactly. Direct: r = x, nothing to round.
    // Either way the Taylor polynomial of degree d misses
    // |r|^(d+1) / (d+1)! e^|r| (0.05 u at degree 13, |r| <= 0.3466; 0.02 u
    // at degree 8, |r| <= 1/16), and Horner's rule, each step
    // p_i = fl(fl(p_{i+1} r) + c_i) (fused: one rounding), errs at p_i by
    // at most |r| times the error at p_{i+1} plus u (|p_{i+1} r| + |p_i|)
    // (fused: u |p_i|). For |r| <= 0.3466 every tail p_i is positive and
    // grows with r, so on each of 4000 slices [r0, r1] of the range the
    // tails at r1 bound the error's sum from above and e^r0 the result from
    // below; the coefficients' roundings (c_0..c_2 exact) add u |c_i r^i|
    // each. The largest, at r = -0.3466 unfused: 2.09 u of e^r, plus r's
    // rounding 0.35 u, 2.44 u (fused 1.94 u); direct, at r = -1/16:
    // 1.55 u (ExpPlanFor takes 2.5 u and 1.6 u). The tests sweep x and find
    // 1.52 u and 1.36 u unfused: more than half of each.
    static constexpr double kTaylor[] = {1.0 / 6227020800.0,
                                         1.0 / 479001600.0,
                                         1.0 / 39916800.0,
                                         1.0 / 3628800.0,
                                         1.0 / 362880.0,
                                         1.0 / 40320.0,
                                         1.0 / 5040.0,
                                         1.0 / 720.0,
                                         1.0 / 120.0,
                                         1.0 / 24.0,
                                         1.0 / 6.0,
                                         0.5,
                                         1.0,
                                         1.0};
    template <int kDegree> static HWY_INLINE Real Taylor(Real r) {
        Real p = L::Splat(kTaylor[13 - kDegree]);
        for (int i = 14 - kDegree; i < 14; ++i) {
            p = L::MulPlus(p, r, L::Splat(kTaylor[i]));
        }
        return p;
    }
    // Short: the plan for |x| <= kExpShortReach = R, degree 4. Unfused, the
    // error at p_i is at most R times that at p_(i+1) plus u (|p_(i+1)| R +
    // |p_i|), each |p_i| at most its value at r = R (all coefficients
    // positive), plus u c_i R^i for the coefficients rounded (i = 3, 4):
    // 1.042 u of e^r >= e^-R (fused: less). The remainder, at most
    // R^5 / 5! e^R, is at most R^5 / 5! e^(2R) = 8684.84 u of e^r: 8685.88 u
    // in all, and ExpPlanFor takes 8700 u. The remainder alone reaches
    // 8581 u at x = -R, so the tests' sweep finds more than half of it.
    template <int kDegree> static HWY_INLINE Real Exp(Real x) {
        if constexpr (kDegree < 13) {
            return Taylor<kDegree>(x);
        } else {
            constexpr double kLn2High = 0x1.62e42feep-1;
            constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
            const Real shifter = L::Splat(0x1.8p52);
            const Real shifted = L::MulPlus(x, L::Splat(0x1.71547652b82fep0), shifter);
            const Real k = L::Sub(shifted, shifter);
            Real r = L::MinusMulPlus(k, L::Splat(kLn2High), x);
            r = L::MinusMulPlus(k, L::Splat(kLn2Low), r);
            return L::ScaleByPowerOfTwo(Taylor<13>(r), shifted);
        }
    }

    static void ReciprocalRoots(const double* s, double* out, int count, int steps) {
        double lanes[kLanes];
        for (int i = 0; i < count; i += kLanes) {
            for (int lane = 0; lane < kLanes; ++lane) {
                lanes[lane] = s[i + lane < count ? i + lane : count - 1];
            }
            const Real v = L::Load(lanes);
            L::Store(lanes, steps == 0 ? L::RootEstimate(v)
                                       : L::Mul(L::Splat(0.5), TwiceReciprocalRoot(v, steps)));
            for (int lane = 0; lane < kLanes && i + lane < count; ++lane) {
                out[i + lane] = lanes[lane];
            }
        }
    }

    static void ApproximateExps(const double* x, double* out, int count, double reach) {
        const ExpPlan plan = ExpPlanFor(reach);
        double lanes[kLanes];
        for (int i = 0; i < count; i += kLanes) {
            for (int lane = 0; lane < kLanes; ++lane) {
                lanes[lane] = x[i + lane < count ? i + lane : count - 1];
            }
            const Real v = L::Load(lanes);
            L::Store(lanes, plan.reduce ? Exp<13>(v) : plan.degree == 8 ? Exp<8>(v) : Exp<4>(v));
            for (int lane = 0; lane < kLanes && i + lane < count; ++lane) {
                out[i + lane] = lanes[lane];
            }
        }
    }

    // The position's bound rs for each lane's column (see below): S sums
    // n terms of three roundings each, hence the factor 1 + (3 n + 4) u.
    // Each lane sums its own terms in charge order, with the correctly
    // rounded root and quotient, as one double at a time would.
    static void Reaches(const FieldGrid& g, const RayRow& row, const double* parts,
                        double fieldError, double* reach) {
        constexpr double u = 0x1p-53;
        const int n = g.charges;
        const Real limit = L::Splat(0.1);
        Real sums = L::Splat(0.0);
        for (int c = 0; c < n; ++c) {
            const Real root = L::AtLeast(limit, L::Sqrt(L::Load(parts + c * kLanes)));
            sums = L::Add(sums, L::Div(L::Splat(__builtin_fabs(g.chargeQ[c])), root));
        }
        double lanes[kLanes];
        L::Store(lanes, sums);
        for (int lane = 0; lane < kLanes; ++lane) {
            const double s = lanes[lane] * (1 + (3.0 * n + 4) * u);
            const double fieldBound = fieldError * s * (1 + 0x1p-30) + n * 0x1p-1070;
            reach[lane] = 100.0 * fieldBound / row.range * (1 + 0x1p-40) + 1024 * u;
        }
    }

    // The next double above x, and below: nextafter toward +inf and -inf
    // for finite x, without the library call. The bits of a positive
    // double grow with it, those of a negative one shrink; from either
    // zero the step is the smallest subnormal.
    static double Above(double x) {
        if (x == 0.0) {
            return 0x1p-1074;
        }
        std::int64_t bits;
        __builtin_memcpy(&bits, &x, sizeof bits);
        bits += x > 0.0 ? 1 : -1;
        __builtin_memcpy(&x, &bits, sizeof bits);
        return x;
    }
    static double Below(double x) { return -Above(-x); }

    // The lanes (bit per lane) whose positions ps within reach may truncate
    // to entries on both sides of a jump, or two or more entries apart (see
    // the index test below). Out of line: it is rarely called, and the
    // layer loop keeps its accumulators in registers without it.
    static HWY_NOINLINE unsigned Straddling(const double* ps, const double* reach,
                                            const RayBounds& bounds) {
        unsigned lanes = 0;
        for (int lane = 0; lane < kLanes; ++lane) {
            const double low = __builtin_fmax(ps[lane] - reach[lane], 0.0);
            const double high = __builtin_fmin(ps[lane] + reach[lane], 100.0);
            const int lowEntry = static_cast<int>(low);
            const int highEntry = static_cast<int>(high);
            if (highEntry != lowEntry &&
                (highEntry - lowEntry > 1 || bounds.jumps[highEntry] != 0.0)) {
                lanes |= 1u << lane;
            }
        }
        return lanes;
    }

    // 100 u from the approximate field, clamped to [0, 100].
    static HWY_INLINE Real Position(Real field, Real min, Real scale) {
        return L::Min(L::Max(L::Mul(L::Sub(field, min), scale), L::Splat(0.0)), L::Splat(100.0));
    }

    // The first pass's (or the tighter pass's) positions of every layer and
    // their bound, for the tests of that bound: positions[c * nz + k] and
    // reaches[c] for column c of the row.
    static void CertifiedPositions(const RayRow& row, double* scratch, double* positions,
                                   double* reaches, bool tighter) {
        if (tighter) {
            CertifiedPositionsWith<L::kRootSteps + 1>(row, scratch, positions, reaches);
        } else {
            CertifiedPositionsWith<L::kRootSteps>(row, scratch, positions, reaches);
        }
    }
    template <int kSteps>
    static void CertifiedPositionsWith(const RayRow& row, double* scratch, double* positions,
                                       double* reaches) {
        const FieldGrid& g = *row.grid;
        const int nz = g.nz;
        double* xs = scratch;
        double* parts = xs + kLanes;
        double* squares = parts + g.charges * kLanes;
        double* halfQ = squares + nz * g.charges;
        LayerSquares(g, 0, nz, squares);
        HalfCharges(g, halfQ);
        const double fieldError =
            NewtonError(L::kRootEstimateError, kSteps) + (2.0 * g.charges + 9) * 0x1p-53;
        for (int column = 0; column < row.columns; column += kLanes) {
            const int count = row.columns - column < kLanes ? row.columns - column : kLanes;
            for (int lane = 0; lane < kLanes; ++lane) {
                xs[lane] = row.xs[column + (lane < count ? lane : count - 1)];
            }
            PlaneParts(g, xs, row.y, parts);
            double reach[kLanes];
            Reaches(g, row, parts, fieldError, reach);
            for (int k = 0; k < nz; ++k) {
                double lanes[kLanes];
                L::Store(lanes, Position(ApproximateField<kSteps>(g, parts, halfQ,
                                                                  squares + k * g.charges),
                                         L::Splat(row.min), L::Splat(100.0 / row.range)));
                for (int lane = 0; lane < count; ++lane) {
                    positions[(column + lane) * nz + k] = lanes[lane];
                }
            }
            for (int lane = 0; lane < count; ++lane) {
                reaches[column + lane] = reach[lane];
            }
        }
    }

    // The ray with approximate terms and exps, and the bounds that carry
    // their error to E and T (RenderVolume.cpp turns those into pixels).
    //
    // Position. The literal's 100 u is fl(100 clamp(fl(fl(F - min) / R))),
    // R = row.range, and F lies in [min, max] (the range pass saw every
    // cell), so it is within 300.01 u of sigma = 100 (F - min) / R in
    // [0, 100]. Here p = fl(fl(F~ - min) fl(100 / R)), within 3.01 u |p| of
    // 100 (F~ - min) / R, which is within 100 dF / R of sigma (dF the
    // field's bound). Clamping to [0, 100] moves neither closer to the
    // other's complement. With the roundings of p -/+ rs themselves:
    //   rs = 100 dF / R (1 + 2^-40) + 1024 u
    // holds the literal's position inside [fl(p - rs), fl(p + rs)].
    //
    // Index test. If both ends truncate to the same a, the literal takes
    // entry a as this does. If they are one apart across m where no table
    // in use jumps, the lookup is continuous there and either piece gives
    // a value within slope x rs; anything else (a jump, or two integers in
    // between) leaves the column undecided.
    //
    // Lookup. The literal's (1 - f) After[a] + f Before[a + 1] in doubles
    // is within 3.01 u M of its exact value E = After[a] + f (Before[a + 1]
    // - After[a]) (three roundings, weights summing to 1; M = max|entry|).
    // Here After[a] + f D[a], D[a] = fl(Before[a + 1] - After[a]) worked out
    // once per row: D is within u |D| <= 2 u M of the difference, the
    // product f D rounds by at most 2 u M (not where fused) and the sum by
    // u |E| (1 + 4.01 u) <= 1.01 u M: within 5.02 u M of E. The exact
    // values at the two positions differ by at most slope rs. So
    //   rA = slope rs + 8.1 u M + 2^-1000
    // (the last for products that underflow), the same for each emission
    // channel (rC). No NaN arises: every entry is finite.
    //
    // T, in logarithms. The literal's exp argument is fl(-A / nz), this one
    // fl(A~ fl(-1 / nz)): they differ by at most
    //   (rA + 3.1 u (max|A| + rA)) / nz.
    // The C library's exp is taken within 4 ulp, 8 u relative (glibc
    // documents and measures well under 1 ulp), this one within
    // the plan's error; each product T x exp adds u here and u there.
    // So per layer the logarithms of the two T drift apart by at most
    //   lambda = (rA + 3.1 u (max|A| + rA)) / nz + 8.01 u + 1.01 eE + 2.01 u
    // and after all nz layers by Lambda = nz lambda: the literal's T lies
    // within [T~ e^-Lambda, T~ e^Lambda]; |A| <= 600 keeps every T and
    // every exp a normal number. Without absorption both T stay exactly 1.
    //
    // E. With tau = e^Lambda - 1 >= every layer's relative gap in T, and
    // W = sum of this ray's weights T~ / nz,
    //   rE = W (1 + tau) (rC + max|C| tau + (2 nz + 6) u (max|C| + rC))
    // covers the gap in each product C x (T / nz) (rC T, |C| tau T, and the
    // weight's own roundings, u there, 2 u here) and both recursive sums
    // (gamma_nz each, products included), with a factor 1 + 2^-30 for the
    // roundings of the bounds themselves and 2^-1000 for underflow.
    static void CertifiedRay(const RayRow& row, const RayBounds& bounds, double* scratch,
                             LightRange* out, bool tighter) {
        if (tighter) {
            CertifiedRayWith<L::kRootSteps + 1>(row, bounds, scratch, out);
        } else {
            CertifiedRayWith<L::kRootSteps>(row, bounds, scratch, out);
        }
    }

    template <int kSteps>
    static void CertifiedRayWith(const RayRow& row, const RayBounds& bounds, double* scratch,
                                 LightRange* out) {
        constexpr double u = 0x1p-53;
        const FieldGrid& g = *row.grid;
        const int nz = g.nz;
        const int n = g.charges;
        double* xs = scratch;
        double* parts = xs + kLanes;
        double* squares = parts + n * kLanes;
        // Every layer's field, then its position, between the loops below.
        double* positions = squares + nz * n;
        double* halfQ = positions + nz * kLanes;
        // Each table's steps D[m] = Before[m + 1] - After[m], m <= 100: the
        // absorption's at slopes[0..101], channel ch's at slopes[102 (ch +
        // 1)...]; entry 101 stays 0, for the windows' last lane.
        double* slopes = halfQ + n;
        LayerSquares(g, 0, nz, squares);
        HalfCharges(g, halfQ);
        const auto takeSlopes = [&](const double* after, const double* before, double* into) {
            for (int m = 0; m <= 100; ++m) {
                into[m] = before[m + 1] - after[m];
            }
            into[101] = 0.0;
        };
        if (row.absorption) {
            takeSlopes(row.absorptionAfter, row.absorptionBefore, slopes);
        }
        for (int ch = 0; row.emission && ch < 3; ++ch) {
            takeSlopes(row.emissionAfter[ch], row.emissionBefore[ch], slopes + 102 * (ch + 1));
        }
        const Real zero = L::Splat(0.0);
        const Real one = L::Splat(1.0);
        const Real min = L::Splat(row.min);
        const Real scale = L::Splat(100.0 / row.range);
        const Real perLayer = L::Splat(1.0 / nz);
        const Real minusPerLayer = L::Splat(-1.0 / nz);
        // Local copies: the stores to scratch would otherwise make the
        // compiler read them again every layer.
        const bool emission = row.emission;
        const bool absorption = row.absorption;
        const double* const emissionAfter[3] = {row.emissionAfter[0], row.emissionAfter[1],
                                                row.emissionAfter[2]};
        const double* const emissionSlopes[3] = {slopes + 102, slopes + 204, slopes + 306};
        const double* const absorptionAfter = row.absorptionAfter;
        const double* const absorptionSlopes = slopes;
        // exp's arguments: |A| / nz at most, A within rounding of a table
        // entry.
        const ExpPlan expPlan = ExpPlanFor(bounds.absorptionMax * (1 + 0x1p-40) / nz);
        const double fieldError = NewtonError(L::kRootEstimateError, kSteps) + (2.0 * n + 9) * u;

        for (int column = 0; column < row.columns; column += kLanes) {
            const int count = row.columns - column < kLanes ? row.columns - column : kLanes;
            for (int lane = 0; lane < kLanes; ++lane) {
                xs[lane] = row.xs[column + (lane < count ? lane : count - 1)];
            }
            PlaneParts(g, xs, row.y, parts);

            double reach[kLanes];
            Reaches(g, row, parts, fieldError, reach);
            double wider[kLanes];
            for (int lane = 0; lane < kLanes; ++lane) {
                // Covers the roundings of p +/- rs at p <= 100 (ulp 2^-46).
                wider[lane] = reach[lane] * (1 + 0x1p-20) + 0x1p-40;
            }
            const Real wideReach = L::Load(wider);
            const Real wideTop = L::Sub(one, wideReach);

            // First every layer's field, four layers at a time: long chains
            // of multiply-adds with nothing else in their way; then each
            // layer's position and the index test; then the lookups, front
            // layer first.
            unsigned undecidedLanes = 0;
            int layer = nz - 1;
            for (; layer >= 3; layer -= 4) {
                ApproximateFields<kSteps, 4>(g, parts, halfQ, squares, layer, positions);
            }
            if (layer >= 1) {
                ApproximateFields<kSteps, 2>(g, parts, halfQ, squares, layer, positions);
                layer -= 2;
            }
            if (layer == 0) {
                L::Store(positions, ApproximateField<kSteps>(g, parts, halfQ, squares));
            }
            for (int k = 0; k < nz; ++k) {
                const Real p = Position(L::Load(positions + k * kLanes), min, scale);
                const Real f = L::Sub(p, L::ToReal(L::Truncate(p)));
                L::Store(positions + k * kLanes, p);
                // Rare: p's bounds may reach into another entry (the test
                // takes rs a little wider: a superset). Undecided unless the
                // ends are neighbours across a knot where no table jumps.
                if (L::Any(L::Or(L::Less(f, wideReach), L::Greater(f, wideTop)))) {
                    undecidedLanes |= Straddling(positions + k * kLanes, reach, bounds);
                }
            }

            // Named one by one, not an array: kept in registers.
            Real t = one;
            Real red = zero, green = zero, blue = zero;
            Real weights = zero;
            for (int k = nz - 1; k >= 0; --k) {
                const Real p = L::Load(positions + k * kLanes);
                const Index a = L::Truncate(p);
                const Real f = L::Sub(p, L::ToReal(a));
                // Neighbouring rays mostly read the same entry, or entries
                // a few apart: then two loads broadcast it, or one load and
                // a permutation per table stand for a gather (the same
                // values either way). Two lanes mostly agree, and the
                // broadcast is the cheaper test there.
                int base = 0;
                typename L::Offsets offsets{};
                const bool uniform = kLanes <= 2 && L::Uniform(a, base);
                const bool window = !uniform && L::Window(a, base, offsets);
                const auto lookup = [&](const double* after, const double* steps) {
                    if (uniform) {
                        return L::MulPlus(f, L::Splat(steps[base]), L::Splat(after[base]));
                    }
                    return window ? L::MulPlus(f, L::WindowLookup(steps, base, offsets),
                                               L::WindowLookup(after, base, offsets))
                                  : L::MulPlus(f, L::Gather(steps, a), L::Gather(after, a));
                };
                if (emission) {
                    const Real w = L::Mul(t, perLayer);
                    weights = L::Add(weights, w);
                    red = L::Add(red, L::Mul(lookup(emissionAfter[0], emissionSlopes[0]), w));
                    green = L::Add(green, L::Mul(lookup(emissionAfter[1], emissionSlopes[1]), w));
                    blue = L::Add(blue, L::Mul(lookup(emissionAfter[2], emissionSlopes[2]), w));
                }
                if (absorption) {
                    const Real x = L::Mul(lookup(absorptionAfter, absorptionSlopes), minusPerLayer);
                    t = L::Mul(t, expPlan.reduce        ? Exp<13>(x)
                                  : expPlan.degree == 8 ? Exp<8>(x)
                                                        : Exp<4>(x));
                }
            }

            double lanes[5][kLanes];
            L::Store(lanes[0], red);
            L::Store(lanes[1], green);
            L::Store(lanes[2], blue);
            L::Store(lanes[3], t);
            L::Store(lanes[4], weights);
            for (int lane = 0; lane < count; ++lane) {
                LightRange& light = out[column + lane];
                const double rs1 = reach[lane];
                const double lambda =
                    row.absorption ? TransmissionBound(LookupBound(bounds.absorptionSlope, rs1,
                                                                   bounds.absorptionMax),
                                                       bounds.absorptionMax, nz, expPlan.error)
                                   : 0.0;
                // e^Lambda - 1 <= Lambda (1 + Lambda) while Lambda <= 1/2.
                const double tau = lambda * (1 + lambda) * (1 + 0x1p-40);
                const double tFar = lambda * (1 + 0x1p-40);
                const double tHere = lanes[3][lane];
                light.tLow = Below(tHere - tHere * tFar);
                light.tHigh = Above(tHere + tHere * tau);
                for (int ch = 0; ch < 3; ++ch) {
                    const double rE = row.emission
                                          ? EmissionBound(lanes[4][lane], tau,
                                                          LookupBound(bounds.emissionSlope[ch], rs1,
                                                                      bounds.emissionMax[ch]),
                                                          bounds.emissionMax[ch], nz)
                                          : 0.0;
                    const double eHere = lanes[ch][lane];
                    light.eLow[ch] = Below(eHere - rE);
                    light.eHigh[ch] = Above(eHere + rE);
                }
                light.decided = (undecidedLanes >> lane & 1u) == 0 && lambda < 0x1p-10;
            }
        }
    }

    static void Ray(const RayRow& row, double* scratch, int* indexScratch, Light* out) {
        const FieldGrid& g = *row.grid;
        const int nz = g.nz;
        double* xs = scratch;
        double* parts = xs + kLanes;
        double* fractions = parts + g.charges * kLanes;
        double* absorptions = fractions + nz * kLanes;
        double* exps = absorptions + nz * kLanes;
        double* squares = exps + nz * kLanes;
        LayerSquares(g, 0, nz, squares);
        int* indices = indexScratch;
        const Real zero = L::Splat(0.0);
        const Real one = L::Splat(1.0);
        const Real hundred = L::Splat(100.0);
        const Real min = L::Splat(row.min);
        const Real range = L::Splat(row.range);
        const Real layers = L::Splat(nz);

        for (int column = 0; column < row.columns; column += kLanes) {
            const int count = row.columns - column < kLanes ? row.columns - column : kLanes;
            for (int lane = 0; lane < kLanes; ++lane) {
                xs[lane] = row.xs[column + (lane < count ? lane : count - 1)];
            }
            PlaneParts(g, xs, row.y, parts);

            // exp is a pure function: a layer whose absorption equals the
            // previous layer's reuses its exp (zero absorption gives exactly
            // 1). No exp depends on T, so a layer's exps are taken while the
            // next layer's field is computed: the exps keep the multipliers
            // busy while the field waits for the divider.
            double previous[kLanes];
            double previousExp[kLanes];
            for (int lane = 0; lane < kLanes; ++lane) {
                previous[lane] = 0.0;
                previousExp[lane] = 1.0;
            }
            const auto takeExps = [&](int k) {
                for (int lane = 0; lane < count; ++lane) {
                    const double value = absorptions[k * kLanes + lane];
                    if (value != previous[lane]) {
                        previous[lane] = value;
                        previousExp[lane] = std::exp(-value / nz);
                    }
                    exps[k * kLanes + lane] = previousExp[lane];
                }
            };

            // u, its table slot (AbsorptionAt's a and f) and the absorption
            // there, layer by layer.
            Mask failed = L::IsNaN(zero);
            for (int k = 0; k < nz; ++k) {
                Real u = L::Div(L::Sub(Field(g, parts, squares + k * g.charges), min), range);
                const Mask notANumber = L::IsNaN(u);
                failed = L::Or(failed, notANumber);
                u = L::Select(L::Greater(u, one), one, u);
                u = L::Select(L::Less(u, zero), zero, u);
                // Any slot will do for a lane whose ray fails; this one is
                // inside the tables.
                u = L::Select(notANumber, zero, u);
                const Real scaled = L::Mul(u, hundred);
                const Index a = L::Truncate(scaled);
                const Real f = L::Sub(scaled, L::ToReal(a));
                L::StoreIndex(indices + k * kLanes, a);
                L::Store(fractions + k * kLanes, f);
                if (row.absorption) {
                    L::Store(absorptions + k * kLanes,
                             L::Add(L::Mul(L::Sub(one, f), L::Gather(row.absorptionAfter, a)),
                                    L::Mul(f, L::Gather(row.absorptionBefore, L::Next(a)))));
                    if (k > 0) {
                        takeExps(k - 1);
                    }
                }
            }
            if (row.absorption) {
                takeExps(nz - 1);
            }
            const unsigned failedLanes = L::Bits(failed);

            // Front layer first: a layer's emission is weighted with the
            // transmittance in front of it, before its own absorption.
            Real t = one;
            Real e[3] = {zero, zero, zero};
            for (int k = nz - 1; k >= 0; --k) {
                if (row.emission) {
                    const Index a = L::LoadIndex(indices + k * kLanes);
                    const Index next = L::Next(a);
                    const Real f = L::Load(fractions + k * kLanes);
                    const Real rest = L::Sub(one, f);
                    const Real w = L::Div(t, layers);
                    for (int ch = 0; ch < 3; ++ch) {
                        const Real c = L::Add(L::Mul(L::Gather(row.emissionAfter[ch], a), rest),
                                              L::Mul(L::Gather(row.emissionBefore[ch], next), f));
                        e[ch] = L::Add(e[ch], L::Mul(c, w));
                    }
                }
                if (row.absorption) {
                    t = L::Mul(t, L::Load(exps + k * kLanes));
                }
            }
            double lanes[4][kLanes];
            for (int ch = 0; ch < 3; ++ch) {
                L::Store(lanes[ch], e[ch]);
            }
            L::Store(lanes[3], t);
            for (int lane = 0; lane < count; ++lane) {
                out[column + lane] = Light{lanes[0][lane], lanes[1][lane], lanes[2][lane],
                                           lanes[3][lane], (failedLanes >> lane & 1u) != 0};
            }
        }
    }
};

template <class L>
constexpr VolumeKernel kKernelOf = {
    &KernelOf<L>::BlockRange,      &KernelOf<L>::Ray,
    &KernelOf<L>::FieldRoots,      KernelOf<L>::NearestRootsOrNull(),
    &KernelOf<L>::CertifiedRay,    &KernelOf<L>::ReciprocalRoots,
    &KernelOf<L>::ApproximateExps, &KernelOf<L>::CertifiedPositions,
    L::kRootEstimateError,         L::kRootSteps};

} // namespace HWY_NAMESPACE
} // namespace corvane_volume
HWY_AFTER_NAMESPACE();

#endif
