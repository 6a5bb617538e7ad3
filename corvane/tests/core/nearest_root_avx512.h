#pragma once

// The AVX-512 kernel's NearestRoot (volume/VolumeLanes.h) on a[i], g[i] for
// i < count, a multiple of 8. Only for a processor with AVX-512 and FMA.
void NearestRootsAvx512(const double* a, const double* g, double* out, int count);
