#pragma once

#include "volume/SimdLevel.h"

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

// Room for one thread's work, owned by that thread: for rayRow
// ScratchDoubles(charges, nz) doubles and ScratchInts(nz) ints, for
// blockRange BlockScratchDoubles(charges, layers of the block).
inline int ScratchDoubles(int charges, int nz) {
    return 8 * (charges + 3 * nz + 1) + nz * charges;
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
};

// The kernels of a width this processor runs (SupportedSimdLevels).
const VolumeKernel& VolumeKernelFor(SimdLevel level);
