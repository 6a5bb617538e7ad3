#pragma once

#include "filters/ParamRange.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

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

inline constexpr ParamField kMatrixEdgesFields[] = {intField("L", kMatrixEdgesLevelParam)};
inline constexpr ParamField kRobertsEdgesFields[] = {intField("L", kRobertsEdgesLevelParam)};
inline constexpr ParamField kSobelEdgesFields[] = {intField("L", kSobelEdgesLevelParam)};

// What the level's edit box holds when it loses the focus: the value of the
// text's leading decimal digits (after blanks and a sign), 0 when there are
// none; values beyond 32 bits saturate. The dialog then clamps it to the
// trackbar's span.
inline int leadingIntText(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (text[i] - '0'), std::int64_t(INT_MAX) + 1);
    return int(std::clamp<std::int64_t>(negative ? -value : value, INT_MIN, INT_MAX));
}

class ImageZones;
struct ZonePicture;

// Operations: each reads picture B and gives picture C; none touches a
// zone or a surface.
ZonePicture SobelEdges(const ImageZones& zones, int level);
ZonePicture RobertsEdges(const ImageZones& zones, int level);
ZonePicture MatrixEdges(const ImageZones& zones, int level);
