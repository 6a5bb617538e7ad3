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
constexpr VolumeKernel kKernelOf = {&KernelOf<L>::BlockRange, &KernelOf<L>::Ray,
                                    &KernelOf<L>::FieldRoots, KernelOf<L>::NearestRootsOrNull()};

} // namespace HWY_NAMESPACE
} // namespace corvane_volume
HWY_AFTER_NAMESPACE();

#endif
