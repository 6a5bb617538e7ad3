#pragma once

#include "filters/ParamRange.h"

#include <climits>

// The edge level. The trackbar spans 1..500 with a tick every 10, and leaving
// the edit box clamps it into that span; but OK reads the box again without a
// range check, so a value typed and confirmed with Enter is used unclamped.
// The box takes digits only, so that value is never negative.
inline constexpr int kLevelTrackbarMin = 1;
inline constexpr int kLevelTrackbarMax = 500;
inline constexpr int kLevelTickFrequency = 10;

// Each command opens the dialog with its own level.
inline constexpr IntParam kMatrixEdgesLevelParam{0, INT_MAX, 45};
inline constexpr IntParam kRobertsEdgesLevelParam{0, INT_MAX, 80};
inline constexpr IntParam kSobelEdgesLevelParam{0, INT_MAX, 200};
