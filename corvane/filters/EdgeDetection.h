#pragma once

#include "filters/ParamRange.h"

// Threshold of both edge detectors, shared by the two commands. A pixel is an
// edge when its gradient magnitude (at most sqrt 2) exceeds threshold / 255;
// 360 stands for 1.41176, just below the largest magnitude.
inline constexpr IntParam kEdgeThresholdParam{0, 360, 15};
