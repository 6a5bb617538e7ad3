#pragma once

#include "volume/VolumeKernel.h"

class RenderCrew;

// The range pass of the renderer: the running minimum and maximum over
// every cell of the grid, as the straightforward form leaves them.
struct FieldExtremes {
    double min;
    double max;
};

// Advances crew by one unit per cell it evaluates, and by what bounding the
// field over blocks of cells is worth in cells, from the start: it plans the
// bounds, every cell and laterUnits more, and once it knows about how many
// cells it will evaluate, those and laterUnits. Returns false, with out
// unchanged, when the crew was cancelled.
bool FindFieldRange(const VolumeKernel& kernel, const FieldGrid& grid, long long laterUnits,
                    RenderCrew& crew, FieldExtremes& out);

// The running minimum starts at the largest finite double; the running
// maximum at the smallest positive normal double, so it never ends below it.
inline constexpr double kFieldMinStart = 1.7976931348623157e308;
inline constexpr double kFieldMaxStart = 2.2250738585072014e-308;
