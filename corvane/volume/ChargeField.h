#pragma once

#include "store/CCorvaneDoc.h"

#include <span>
#include <vector>

// The field of the charges along one cell column of the volume grid: the
// values FieldAt gives at (x, y, z_k) for every layer k, computed for many
// layers at once. Every lane does exactly FieldAt's operations in its order
// (square root and division are correctly rounded in vector form too, and
// nothing is fused), so each value is the same double.

// Vector widths the line kernel can use on this processor.
enum class SimdLevel { Scalar, Avx2, Avx512 };

// The widest level this processor runs.
SimdLevel BestSimdLevel();
// Levels this processor runs, narrowest first (Scalar always).
std::vector<SimdLevel> SupportedSimdLevels();

// Layers are padded to a multiple of this in every buffer the kernel touches.
inline constexpr int kFieldLanes = 8;

inline int PaddedLayers(int nz) {
    return (nz + kFieldLanes - 1) / kFieldLanes * kFieldLanes;
}

// The charges and layer positions of one grid, prepared once for every line.
class FieldLines {
public:
    FieldLines(std::span<const CCorvaneDoc::Charge> charges, int nz);

    // out[k] = FieldAt(x, y, (k + 0.5) / nz) for k < nz; out holds
    // PaddedLayers(nz) doubles, the padding gets harmless values. parts is
    // scratch for Charges() doubles, owned by the calling thread.
    void Line(SimdLevel level, double x, double y, double* parts, double* out) const;

    std::size_t Charges() const { return m_charges.size(); }

private:
    std::span<const CCorvaneDoc::Charge> m_charges;
    int m_padded;
    // (z_k - c.z)^2 for charge c at [c * m_padded + k].
    std::vector<double> m_dz2;
};
