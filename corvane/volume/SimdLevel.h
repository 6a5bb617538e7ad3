#pragma once

#include <string_view>
#include <vector>

// The vector widths the renderer's kernels come in. Each kernel gives the
// same doubles at every width; the width only changes the speed.
enum class SimdLevel { Scalar, Sse2, Avx2, Avx512 };

// Widths this processor runs, narrowest first (Scalar always).
std::vector<SimdLevel> SupportedSimdLevels();

// "scalar", "sse2", "avx2" or "avx512".
const char* SimdLevelName(SimdLevel level);

// The width a render uses: the one named by request ("scalar", "sse2",
// "avx2", "avx512"), or the best of supported narrower than it when the processor
// lacks it; the best of supported when request is empty or names no width.
SimdLevel SimdLevelFor(std::string_view request, const std::vector<SimdLevel>& supported);

// SimdLevelFor the environment variable CORVANE_SIMD on this processor.
SimdLevel ChosenSimdLevel();
