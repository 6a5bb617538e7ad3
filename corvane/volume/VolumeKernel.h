#pragma once

#include "volume/SimdLevel.h"

#include <cstdint>

// The renderer's inner loops, one source (volume/VolumeKernelBody.h) built
// once per vector width (volume/VolumeKernel.cpp). Only plain data and
// function pointers cross this boundary, so nothing compiled for a wide
// width is shared with code that runs on any processor.

// The charges and layers of one grid, read by every thread. Every field
// value is FieldAt's: ((x - cx)^2 + (y - cy)^2) + (z - cz)^2, its square
// root raised to 0.1, q divided by it, summed over the charges in file
// order from +0.
struct FieldGrid {
    const double* chargeX;
    const double* chargeY;
    const double* chargeZ;
    const double* chargeQ;
    int charges;
    int nx, ny, nz;
};

// The cells j0..j1-1, i0..i1-1, k0..k1-1 of the grid.
struct CellBlock {
    int j0, j1, i0, i1, k0, k1;
};

// What one cell column does to the light behind it.
struct Light {
    double r = 0.0, g = 0.0, b = 0.0; // E
    double t = 1.0;                   // T
    bool failed = false;              // a position on the ray is not a number
};

// One row of cell columns for the ray pass.
struct RayRow {
    const FieldGrid* grid;
    const double* xs; // centre x of each cell column
    int columns;
    double y;
    double min, range;
    bool absorption, emission;
    const double* absorptionAfter; // 102 entries each
    const double* absorptionBefore;
    const double* emissionAfter[3]; // per channel r, g, b
    const double* emissionBefore[3];
};

// What the certified ray needs of the tables in use, worked out once per
// render (RenderVolume.cpp): where they jump and how steep and how large
// they get.
struct RayBounds {
    // 1 where a table in use jumps at entry m (After[m] != Before[m]), else 0.
    double jumps[102];
    // max |Before[a + 1] - After[a]| over a < 100: the lookup's slope per
    // unit of 100 u, and max |entry|; for the absorption and each emission
    // channel.
    double absorptionSlope, absorptionMax;
    double emissionSlope[3], emissionMax[3];
};

// What the certified ray proves about one cell column: the straightforward
// form's E and T lie in these closed intervals. Not decided when a position
// on the ray may fall on the other side of a table jump than the
// straightforward form's, or the bounds grew too wide to hold.
struct LightRange {
    double eLow[3], eHigh[3];
    double tLow, tHigh;
    bool decided;
};

// Relative error bound of `steps` Newton steps y <- y + y (1/2 - s y^2 / 2)
// for 1 / sqrt(s), from an estimate within relative error e. Exactly,
// y = (1 + e) / sqrt(s) becomes (1 + e)(1 - e - e^2 / 2) / sqrt(s)
// = (1 - 3 e^2 / 2 - e^3 / 2) / sqrt(s). The roundings of a step (y y, the
// product with s / 2, the difference from 1/2, y h, the sum; fused or not)
// add less than 2.3 u for |e| < 1/16 (u = 2^-53): taken as 4 u.
constexpr double NewtonError(double e, int steps) {
    for (int i = 0; i < steps; ++i) {
        e = 1.5 * e * e + 0.5 * e * e * e + 4 * 0x1p-53;
    }
    return e;
}

// Room for one thread's work, owned by that thread: for rayRow
// ScratchDoubles(charges, nz) doubles and ScratchInts(nz) ints, for
// blockRange BlockScratchDoubles(charges, layers of the block).
inline int ScratchDoubles(int charges, int nz) {
    return 8 * (charges + 3 * nz + 1) + nz * charges + charges + 4 * 102;
}
inline int BlockScratchDoubles(int charges, int layers) {
    return 8 * (charges + 1) + layers * charges;
}
inline int ScratchInts(int nz) {
    return 8 * nz;
}

struct VolumeKernel {
    // Folds every value of the block into min and max as the range pass
    // does: "if (v <= min) min = v; if (v >= max) max = v".
    void (*blockRange)(const FieldGrid& grid, const CellBlock& block, double* scratch, double& min,
                       double& max);
    // Light of every cell column of the row, into out[0..columns).
    void (*rayRow)(const RayRow& row, double* scratch, int* indexScratch, Light* out);
    // The square roots the field takes, of in[0..count) into out: sqrt's
    // own at every width, whichever unit gives them.
    void (*fieldRoots)(const double* in, double* out, int count);
    // The last step of those roots where the width takes them from fused
    // multiply-adds (null elsewhere): the correctly rounded root of a[i]
    // from g[i] within one unit of it, for i < count, a multiple of 8.
    void (*nearestRoots)(const double* a, const double* g, double* out, int count);

    // The certified ray: the same row, no table gathered at a position that
    // might differ, bounds instead of exact bits (RenderVolume.cpp decides
    // each pixel from them). Scratch as for rayRow.
    // `tighter` takes a Newton step more: for the columns the first pass
    // left undecided.
    void (*certifiedRayRow)(const RayRow& row, const RayBounds& bounds, double* scratch,
                            LightRange* out, bool tighter);
    // The certified ray's approximations alone, for the tests of their
    // bounds: 1 / sqrt(s[i]) from the width's estimate and `steps` Newton
    // steps (0: the estimate itself), and exp(x[i]) for |x[i]| <= 700; count
    // any.
    void (*reciprocalRoots)(const double* s, double* out, int count, int steps);
    void (*approximateExps)(const double* x, double* out, int count, double reach);
    // The certified ray's table positions 100 u and their bound rs, as the
    // ray of each column takes them: positions[c * nz + k], reaches[c].
    // Scratch as for rayRow.
    void (*certifiedPositions)(const RayRow& row, double* scratch, double* positions,
                               double* reaches, bool tighter);
    // The estimate's documented relative error and the Newton steps the ray
    // takes (one more when tighter): its terms are within
    // NewtonError(rootEstimateError, rootSteps).
    double rootEstimateError;
    int rootSteps;
};

// How the certified ray takes exp(x) for every |x| <= reach (derivations
// beside the polynomial, volume/VolumeKernelBody.h): for reach <=
// kExpShortReach the Taylor polynomial of degree 4 straight away, for reach
// <= 1/16 that of degree 8, beyond that degree 13 after taking out the
// nearest multiple of ln 2. `error` bounds its relative error, fused
// multiply-adds or not. The short plan takes two multiply-adds a layer less
// than degree 6 would for a looser bound (8700 u against 1.1 u): summed over
// the layers it stays far below the ray's limit on Lambda (2^-10), and on
// the scenes measured it left no more columns undecided.
struct ExpPlan {
    bool reduce;
    int degree; // of the direct polynomial
    double error;
};
constexpr double kExpDirectReach = 0.0625;
constexpr double kExpShortReach = 0x1.5p-7; // 0.01025..., above 3 / 350
constexpr ExpPlan ExpPlanFor(double reach) {
    if (!(reach <= kExpDirectReach)) {
        // Horner's roundings and the remainder 2.09 u of e^r at worst
        // (r = -0.3466, unfused), r's own rounding 0.35 u: 2.44 u.
        return {true, 13, 2.5 * 0x1p-53};
    }
    if (!(reach <= kExpShortReach)) {
        // Horner's roundings and the remainder: 1.55 u (r = -1/16, unfused).
        return {false, 8, 1.6 * 0x1p-53};
    }
    // Horner's roundings 1.042 u, the remainder 8684.84 u: 8685.88 u.
    return {false, 4, 8700 * 0x1p-53};
}

// The certified ray's bounds (derivations beside CertifiedRayWith,
// volume/VolumeKernelBody.h), u = 2^-53:
// how far a table lookup may lie from the straightforward form's when the
// positions differ by at most `reach` (entries within `largest`, neighbours
// within `slope` of each other where the table is continuous): rA, rC;
constexpr double LookupBound(double slope, double reach, double largest) {
    return slope * reach + 8.1 * 0x1p-53 * largest + 0x1p-1000;
}
// Lambda, how far apart the logarithms of the two T may drift over nz
// layers, each absorption lookup within `lookup` (rA), entries within
// `largest`, the approximate exp within `expError`;
constexpr double TransmissionBound(double lookup, double largest, int nz, double expError) {
    constexpr double u = 0x1p-53;
    const double lambda =
        nz * ((lookup + 3.1 * u * (largest + lookup)) / nz + 8.01 * u + 1.01 * expError + 2.01 * u);
    return lambda * (1 + 0x1p-30);
}
// rE, how far E may lie from the straightforward form's: `weights` the sum
// of the ray's T / nz, tau = e^Lambda - 1 the relative gap in T, each
// emission lookup within `lookup` (rC), entries within `largest`.
constexpr double EmissionBound(double weights, double tau, double lookup, double largest, int nz) {
    constexpr double u = 0x1p-53;
    return weights * (1 + tau) *
               (lookup + largest * tau + (2.0 * nz + 6) * u * (largest + lookup)) * (1 + 0x1p-30) +
           0x1p-1000;
}

// What the last finished render did with its cell columns: how many, how
// many the certified ray's first pass left to its tighter one, and how many
// neither could decide and the exact ray recomputed
// (columns stays 0 when the whole render took the exact ray). For the
// benchmark's report.
struct RayTally {
    long long columns = 0;
    long long tighter = 0; // left undecided by the first pass
    long long exact = 0;
};
RayTally LastRayTally();

// The widths of kernels this build compiled that a processor with Highway's
// target bits targets runs, narrowest first: SupportedSimdLevels is
// SimdLevelsOf this processor's targets.
std::vector<SimdLevel> SimdLevelsOf(int64_t targets);

// The kernels of a width this processor runs (SupportedSimdLevels).
const VolumeKernel& VolumeKernelFor(SimdLevel level);
