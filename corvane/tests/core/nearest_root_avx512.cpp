// Built with -mavx512f -mfma; see nearest_root_avx512.h.
#include "nearest_root_avx512.h"

#include "volume/VolumeLanes.h"

// Runs NearestRoot on one full AVX-512 vector after another; the loop bound stops before a partial
// one, so such a tail stays unwritten.
void NearestRootsAvx512(const double* a, const double* g, double* out, int count) {
    for (int i = 0; i + Avx512Lanes::kCount <= count; i += Avx512Lanes::kCount) {
        Avx512Lanes::Store(
            out + i, NearestRoot<Avx512Lanes>(Avx512Lanes::Load(a + i), Avx512Lanes::Load(g + i)));
    }
}
