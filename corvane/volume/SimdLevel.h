#pragma once

#include <string_view>
#include <vector>

// The vector widths the renderer's kernels come in. Each kernel gives the
// same doubles at every width; the width only changes the speed. Sse2 is
// the 2 doubles of x86-64's 128-bit registers, Neon those of aarch64's.
enum class SimdLevel { Scalar, Sse2, Neon, Avx2, Avx512 };

// Widths this processor runs, narrowest first (Scalar always).
std::vector<SimdLevel> SupportedSimdLevels();

// "scalar", "sse2", "neon", "avx2" or "avx512".
const char* SimdLevelName(SimdLevel level);

// Doubles per register: 1, 2, 2, 4 or 8.
int SimdLevelLanes(SimdLevel level);

// The width a render uses: the one named by request, or the widest of
// supported that is not wider than it when the processor lacks it; the
// widest of supported when request is empty or names no width.
SimdLevel SimdLevelFor(std::string_view request, const std::vector<SimdLevel>& supported);

// SimdLevelFor the environment variable CORVANE_SIMD on this processor.
SimdLevel ChosenSimdLevel();
