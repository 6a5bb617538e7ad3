#pragma once

#include <cstdint>

// One pixel, 8 bits per channel, stored r, g, b. Used everywhere as
// CCorvaneDoc::Color; it lives outside the document only so that Raster can
// hold it without the whole document.
struct CorvaneColor {
    // Every default-constructed pixel copies this one constant: new pixels are
    // white, never black.
    static const CorvaneColor kWhite;

    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;

    constexpr CorvaneColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
        : r(red), g(green), b(blue) {}
    constexpr CorvaneColor();

    friend constexpr bool operator==(const CorvaneColor&, const CorvaneColor&) = default;
};

inline constexpr CorvaneColor CorvaneColor::kWhite{255, 255, 255};

constexpr CorvaneColor::CorvaneColor() : CorvaneColor(kWhite) {}
