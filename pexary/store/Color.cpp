#include "store/Color.h"

namespace {
int roundHalfUpTowardZero(double v) {
    return static_cast<int>(v + 0.5);
}

// Component sums and differences wrap modulo 2^32, as the processor's integer
// adder does, instead of overflowing: only extreme volume configurations get
// there, and the fast renderer reproduces the same wrapped values.
int wrappingAdd(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
int wrappingSub(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}
} // namespace

Color::Color(double red, double green, double blue)
    : r(roundHalfUpTowardZero(red)), g(roundHalfUpTowardZero(green)),
      b(roundHalfUpTowardZero(blue)) {}

Color Color::operator-(const Color& o) const {
    return Color(double(wrappingSub(r, o.r)), double(wrappingSub(g, o.g)),
                 double(wrappingSub(b, o.b)));
}

Color Color::operator+(const Color& o) const {
    return Color(double(wrappingAdd(r, o.r)), double(wrappingAdd(g, o.g)),
                 double(wrappingAdd(b, o.b)));
}

Color& Color::operator+=(const Color& o) {
    r = wrappingAdd(r, o.r);
    g = wrappingAdd(g, o.g);
    b = wrappingAdd(b, o.b);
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
