#pragma once

#include "filters/Parameters.h"

#include <array>

// Threshold of both edge detectors, shared by the two commands. A pixel is an
// edge when its gradient magnitude (at most sqrt 2) exceeds threshold / 255;
// 360 stands for 1.41176, just below the largest magnitude.
inline constexpr std::array kEdgeThresholdParams{IntParam{"T", 0, 360, 15}};
