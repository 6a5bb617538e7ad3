#pragma once

#include "store/CCorvaneDoc.h"

// Layer counts of the volume grid in each direction, as the render dialog
// and batch mode accept them; the renderer refuses anything else.
inline constexpr int kLayersMin = 1;
inline constexpr int kLayersMax = kZoneSize;
// What the dialog shows before the user changes it.
inline constexpr int kLayersDefault = kZoneSize;
