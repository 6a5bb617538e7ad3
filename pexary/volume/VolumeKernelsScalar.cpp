// The kernels one double at a time, for processors without AVX2.

#include "volume/VolumePlan.h"
#include "volume/VolumeScalar.h"

#include <cmath>
#include <cstdint>
#include <vector>

#define VOLUME_TARGET

namespace volume_detail {
namespace {

// The same interface as the vector structs in plain C++, so the shared kernel templates compile
// for one lane. A mask is a bool, and the bit sets returned by bits and its relatives use bit 0
// alone.
struct LanesScalar {
    static constexpr int kWidth = 1;
    using D = double;
    using I = std::int32_t;
    using M = bool;

    static D load(const double* p) { return *p; }
    static void store(double* p, D v) { *p = v; }
    static D set(double v) { return v; }
    static D add(D a, D b) { return a + b; }
    static D sub(D a, D b) { return a - b; }
    static D mul(D a, D b) { return a * b; }
    static D div(D a, D b) { return a / b; }
    static D sqrt(D a) { return std::sqrt(a); }
    static D neg(D a) { return -a; }
    // When the comparison fails, as for equal values or a NaN, a is returned.
    static D min(D a, D b) { return b < a ? b : a; }
    // 1 / sqrt(r2) in single precision: within 2^-22 of the double's
    // value (two roundings of 2^-24 and the conversions).
    static constexpr double kEstimateError = 0x1p-20;
    // The root and the division are done on floats: r2 = 4 gives 0.5, and r2 = 0 gives infinity,
    // which the caller has to cap.
    static D rsqrtEstimate(D r2) { return double(1.0f / std::sqrt(float(r2))); }
    static D ceil(D a) { return std::ceil(a); }
    static M lt(D a, D b) { return a < b; }
    static M le(D a, D b) { return a <= b; }
    static M ge(D a, D b) { return a >= b; }
    static M neq(D a, D b) { return a != b; }
    // b is chosen when m holds, matching the argument order of the vector blends.
    static D blend(M m, D a, D b) { return m ? b : a; }
    static unsigned bits(M m) { return m ? 1u : 0u; }

    static I loadI(const std::int32_t* p) { return *p; }
    static void storeI(std::int32_t* p, I v) { *p = v; }
    static I setI(std::int32_t v) { return v; }
    // A plain cast of NaN or of a value out of range is undefined in C++, so the conversion is
    // left to truncToInt.
    static I truncI(D v) { return truncToInt(v); }
    static D toDouble(I v) { return v; }
    static I minI(I a, I b) { return a < b ? a : b; }
    // The difference must fit in 32 bits: signed overflow is undefined here, whereas the vector
    // subtraction wraps.
    static I subI(I a, I b) { return a - b; }
    static I maxI(I a, I b) { return a > b ? a : b; }
    static unsigned bitsGeZero(I v) { return v >= 0 ? 1u : 0u; }
    static unsigned bitsEq(I v, std::int32_t b) { return v == b ? 1u : 0u; }
    static unsigned bitsNonZero(I v) { return v != 0 ? 1u : 0u; }
    static I countIf(I n, M m) { return m ? n + 1 : n; }
    // Lane 0 is the one lane there is, so higher bits are ignored.
    static I blendBits(unsigned bits, I a, I b) { return bits & 1u ? b : a; }
    // The qualification is needed: an unqualified call would find this member and recurse without
    // end.
    static I addRounded(I a, I b) { return volume_detail::addRounded(a, b); }
    static I clamp255(I v) { return clampChannel(v); }
    // The index is used unchecked, so it must lie inside the table.
    static I lookup16(const std::int32_t* table, I i) { return table[i]; }
    static I gatherI(const std::int32_t* base, I i) { return base[i]; }
    static D pick(const double* eight, I lane) { return eight[lane]; }
    static I pickI(const std::int32_t* eight, I lane) { return eight[lane]; }

    using Table = const double*;
    // One double at a time gains nothing from a register copy, so the count is ignored. The
    // pointer stays valid only while the vector keeps its storage.
    static Table table(const std::vector<double>& values, int) { return values.data(); }
    static D lookup(Table t, I seg) { return t[seg]; }
};

} // namespace
} // namespace volume_detail

#include "volume/VolumeKernelBody.h"

namespace volume_detail {

Kernels scalarKernels() {
    // The order follows the first two members of Kernels: the field block, then the render unit.
    return {fieldBlockOf<LanesScalar>, renderUnitOf<LanesScalar>};
}

} // namespace volume_detail
