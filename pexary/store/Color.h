#pragma once

// One pixel of Pexary's grids. Components are signed and are never clamped
// implicitly: intermediate results may leave 0..255 until `clamp` is called.
struct Color {
    int r = 0;
    int g = 0;
    int b = 0;

    Color() = default;
    // Rounds each value by adding 0.5 and truncating toward zero, so negative
    // values round toward zero (-0.7 gives 0, -5.0 gives -4).
    Color(double red, double green, double blue);
    // The components exactly as given, without the rounding above.
    static Color fromInts(int red, int green, int blue) {
        Color c;
        c.r = red;
        c.g = green;
        c.b = blue;
        return c;
    }

    Color operator-(const Color& other) const;
    Color operator+(const Color& other) const;
    Color& operator+=(const Color& other);
    Color& operator/=(double d);
    void clamp();

    bool operator==(const Color& other) const = default;
};

Color operator*(double d, const Color& c);
