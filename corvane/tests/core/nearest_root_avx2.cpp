// Built with -mavx2 -mfma; see nearest_roots.h.
#include "nearest_roots.h"

#include "volume/VolumeLanes.h"

// Runs NearestRoot over the arrays one full AVX2 vector at a time, leaving any shorter tail of out
// unwritten.
void NearestRootsAvx2(const double* a, const double* g, double* out, int count) {
    using L = Avx2Lanes;
    for (int i = 0; i + L::kCount <= count; i += L::kCount) {
        L::Store(out + i, NearestRoot<L>(L::Load(a + i), L::Load(g + i)));
    }
}
