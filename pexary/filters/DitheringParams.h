#pragma once

#include "filters/ParamRange.h"

// Level count of one channel, asked for red, green and blue in turn.
inline constexpr IntParam kDitheringLevelsParam{2, 255, 2};

// Requested side of the ordered dithering matrix; a size that is not a power
// of two is accepted (the next power of two above it is used).
inline constexpr IntParam kMatrixSizeParam{4, 1024, 16};
