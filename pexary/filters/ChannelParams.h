#pragma once

#include "filters/ParamRange.h"

// Exponent of GammaCorrection. The dialog's label says "0 - 10", but 0 itself
// is refused: the lowest accepted exponent is 0.00001.
inline constexpr RealParam kGammaParam{0.00001, 10.0, 1.0};

// Shift of Brightness.
inline constexpr IntParam kBrightnessParam{-255, 255, 0};

// Factor of Contrast; as for gamma, the label's "0" is not accepted.
inline constexpr RealParam kContrastParam{0.00001, 10.0, 1.0};

// The parameters of each command, as its dialog asks for them.
inline constexpr ParamField kGammaFields[] = {realField("G", kGammaParam)};
inline constexpr ParamField kBrightnessFields[] = {intField("N", kBrightnessParam)};
inline constexpr ParamField kContrastFields[] = {realField("K", kContrastParam)};

class ImageZones;
struct ZonePicture;

// Operations: each reads picture B and gives picture C; none touches a
// zone or a surface.
// Operations: each reads picture B and gives picture C (defined under
// filters/); none touches a zone or a surface.
ZonePicture BlackAndWhite(const ImageZones& zones);
ZonePicture Negative(const ImageZones& zones);
ZonePicture DeleteRCanal(const ImageZones& zones);
ZonePicture DeleteGCanal(const ImageZones& zones);
ZonePicture DeleteBCanal(const ImageZones& zones);
ZonePicture GammaCorrection(const ImageZones& zones, double gamma);
ZonePicture Brightness(const ImageZones& zones, int shift);
ZonePicture Contrast(const ImageZones& zones, double factor);
