#pragma once

#include "filters/ParamRange.h"

// Level count of one channel, asked for red, green and blue in turn.
inline constexpr IntParam kDitheringLevelsParam{2, 255, 2};

// Requested side of the ordered dithering matrix; a size that is not a power
// of two is accepted (the next power of two above it is used).
inline constexpr IntParam kMatrixSizeParam{4, 1024, 16};

// The parameters of each command, as its dialogs ask for them: the level
// counts (red, green, blue) and, for ordered dithering, the matrix size
// asked next in a second dialog.
inline constexpr ParamField kDitheringFields[] = {intField("R", kDitheringLevelsParam),
                                                  intField("G", kDitheringLevelsParam),
                                                  intField("B", kDitheringLevelsParam)};
inline constexpr ParamField kOrderedDitheringFields[] = {
    intField("R", kDitheringLevelsParam), intField("G", kDitheringLevelsParam),
    intField("B", kDitheringLevelsParam), intField("SIZE", kMatrixSizeParam)};

class ImageZones;
struct ZonePicture;

// Operations: each reads picture B and gives picture C; none touches a
// zone or a surface.
ZonePicture ThresholdDithering(const ImageZones& zones, int redLevels, int greenLevels,
                               int blueLevels);
ZonePicture OrderedDithering(const ImageZones& zones, int redLevels, int greenLevels,
                             int blueLevels, int matrixSize);
ZonePicture FloydSteinberg(const ImageZones& zones, int redLevels, int greenLevels, int blueLevels);
