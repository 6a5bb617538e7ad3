#pragma once

#include "filters/Parameters.h"
#include "store/CCorvaneDoc.h"

#include <array>

// Layer counts of the volume grid, in the order the render dialog reads them
// (X, Y, Z layers). The dialog, batch mode and the renderer itself refuse
// anything outside 1..350.
inline constexpr std::array kLayerParams{IntParam{"X", 1, kZoneSize, kZoneSize},
                                         IntParam{"Y", 1, kZoneSize, kZoneSize},
                                         IntParam{"Z", 1, kZoneSize, kZoneSize}};
