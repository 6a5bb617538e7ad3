#pragma once

#include "store/FloatColor.h"

#include <cmath>
#include <vector>

// The sampled transfer functions. Each function is sampled at the 101
// positions k / 100; for every k the After table holds the value just to the
// right of k and the Before table the value just to the left, so a jump at a
// knot is the two entries differing. Entry 101 is never written and stays 0:
// the lookup reads it only with weight 0.

// Fills the segment from knot index a (value va) to knot index b (value vb):
// linear in between, After[a] = va, Before[b] = vb. Nothing at all when
// a = b (that is how a repeated index makes a jump); only the two end entries
// when b < a. Indices must lie in 0..100.
void FillAbsorptionSegment(std::vector<double>& after, std::vector<double>& before, int a, int b,
                           double va, double vb);
void FillEmissionSegment(std::vector<CorvaneFloatColor>& after,
                         std::vector<CorvaneFloatColor>& before, int a, int b,
                         const CorvaneFloatColor& ca, const CorvaneFloatColor& cb);

// Where a position u falls in the tables: entry a and the fraction f towards
// a + 1. The lookup is (1 - f) After[a] + f Before[a + 1].
struct TableSlot {
    int a;
    double f;
};

// u clamped to 0..1 first. Returns false for a u that is not a number: it
// has no table index.
inline bool SlotAt(double u, TableSlot& slot) {
    if (std::isnan(u)) {
        return false;
    }
    if (u > 1) {
        u = 1;
    } else if (u < 0) {
        u = 0;
    }
    slot.a = static_cast<int>(u * 100.0);
    slot.f = u * 100.0 - slot.a;
    return true;
}

inline double SampleAbsorption(const double* after, const double* before, TableSlot s) {
    return (1 - s.f) * after[s.a] + s.f * before[s.a + 1];
}

inline CorvaneFloatColor SampleEmission(const CorvaneFloatColor* after,
                                        const CorvaneFloatColor* before, TableSlot s) {
    return after[s.a] * (1 - s.f) + before[s.a + 1] * s.f;
}
