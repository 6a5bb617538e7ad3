#pragma once

// The kernels' NearestRoot (volume/VolumeLanes.h) on a[i], g[i] for i < count,
// a multiple of 8, as the AVX2 and the AVX-512 kernel take it. Each only for
// a processor that runs that width.
void NearestRootsAvx2(const double* a, const double* g, double* out, int count);
void NearestRootsAvx512(const double* a, const double* g, double* out, int count);
