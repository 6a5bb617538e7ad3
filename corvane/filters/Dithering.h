#pragma once

#include "filters/Parameters.h"

#include <array>

// Levels per channel of Floyd-Steinberg dithering, red, green, blue: 2 gives
// black or full intensity, 256 every byte value.
inline constexpr std::array kDitherLevelsParams{IntParam{"R", 2, 256, 2}, IntParam{"G", 2, 256, 2},
                                                IntParam{"B", 2, 256, 2}};

// Thresholds of ordered dithering, [row mod 16][column mod 16]: each of
// 0..255 once, built by repeatedly replacing the s x s matrix A with the
// 2s x 2s matrix [4A, 4A + 2; 4A + 3, 4A + 1].
using ThresholdMatrix = std::array<std::array<int, 16>, 16>;
ThresholdMatrix MakeThresholdMatrix();
