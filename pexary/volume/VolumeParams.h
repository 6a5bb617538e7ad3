#pragma once

#include "filters/ParamRange.h"

// Voxel columns, rows and layers of a render. The "Run" dialog opens with
// 350 in each box, whatever was entered the time before.
inline constexpr IntParam kVoxelCountParam{1, 350, 350};

// The parameters of "Run", as CPexaryVRC asks for them.
inline constexpr ParamField kRunFields[] = {intField("NX", kVoxelCountParam),
                                            intField("NY", kVoxelCountParam),
                                            intField("NZ", kVoxelCountParam)};
