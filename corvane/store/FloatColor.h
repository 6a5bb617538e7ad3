#pragma once

#include "store/Color.h"

// A colour (1.0 stands for 255) or a 3-vector (x, y, z in r, g, b) in double
// precision. Used everywhere as CCorvaneDoc::FloatColor. Values are never
// clamped in this form; only ToColor clamps.
struct CorvaneFloatColor {
    // (1, 1, 1): the white Color converted once.
    static const CorvaneFloatColor kWhite;

    double r;
    double g;
    double b;

    constexpr CorvaneFloatColor(double red, double green, double blue)
        : r(red), g(green), b(blue) {}
    constexpr CorvaneFloatColor();
    // Each channel divided by 255.0.
    constexpr explicit CorvaneFloatColor(const CorvaneColor& c)
        : r(c.r / 255.0), g(c.g / 255.0), b(c.b / 255.0) {}

    // 0.299 r + 0.587 g + 0.114 b, summed in that order.
    constexpr double Luminance() const { return 0.299 * r + 0.587 * g + 0.114 * b; }

    // Per channel: v = channel * 255, clamped to 0..255, plus 0.5, truncated.
    CorvaneColor ToColor() const;

    constexpr CorvaneFloatColor operator+(const CorvaneFloatColor& o) const {
        return {r + o.r, g + o.g, b + o.b};
    }
    constexpr CorvaneFloatColor operator-(const CorvaneFloatColor& o) const {
        return {r - o.r, g - o.g, b - o.b};
    }
    constexpr CorvaneFloatColor operator*(double f) const { return {r * f, g * f, b * f}; }
    constexpr CorvaneFloatColor operator/(double f) const { return {r / f, g / f, b / f}; }

    friend constexpr bool operator==(const CorvaneFloatColor&, const CorvaneFloatColor&) = default;
};

inline constexpr CorvaneFloatColor CorvaneFloatColor::kWhite{CorvaneColor::kWhite};

constexpr CorvaneFloatColor::CorvaneFloatColor() : CorvaneFloatColor(kWhite) {}

namespace corvane_detail {
// One channel of ToColor; shared by the inline paths of the filters.
inline std::uint8_t ChannelToByte(double channel) {
    double v = channel * 255.0;
    // NaN goes to 0 like a negative value: converting it would be undefined.
    if (!(v >= 0)) {
        v = 0;
    } else if (v > 255) {
        v = 255;
    }
    return static_cast<std::uint8_t>(v + 0.5);
}
} // namespace corvane_detail

inline CorvaneColor CorvaneFloatColor::ToColor() const {
    return {corvane_detail::ChannelToByte(r), corvane_detail::ChannelToByte(g),
            corvane_detail::ChannelToByte(b)};
}
