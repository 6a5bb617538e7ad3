#include "store/Color.h"

namespace {
int roundHalfUpTowardZero(double v) {
    return static_cast<int>(v + 0.5);
}
} // namespace

Color::Color(double red, double green, double blue)
    : r(roundHalfUpTowardZero(red)), g(roundHalfUpTowardZero(green)),
      b(roundHalfUpTowardZero(blue)) {}

Color Color::operator-(const Color& o) const {
    return Color(double(r - o.r), double(g - o.g), double(b - o.b));
}

Color Color::operator+(const Color& o) const {
    return Color(double(r + o.r), double(g + o.g), double(b + o.b));
}

Color& Color::operator+=(const Color& o) {
    r += o.r;
    g += o.g;
    b += o.b;
    return *this;
}

Color& Color::operator/=(double d) {
    r = roundHalfUpTowardZero(r / d);
    g = roundHalfUpTowardZero(g / d);
    b = roundHalfUpTowardZero(b / d);
    return *this;
}

void Color::clamp() {
    auto clampOne = [](int& v) {
        if (v < 0)
            v = 0;
        if (v >= 256)
            v = 255;
    };
    clampOne(r);
    clampOne(g);
    clampOne(b);
}

Color operator*(double d, const Color& c) {
    return Color(d * c.r, d * c.g, d * c.b);
}
