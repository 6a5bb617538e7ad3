#pragma once

#include "store/ZoneSurface.h"

#include <cstddef>
#include <vector>

// A plain RGB surface for headless use and tests: width x height pixels,
// three bytes each (red, green, blue), rows top to bottom, no padding.
// A new buffer is black.
class PixelBuffer : public ZoneSurface {
public:
    struct Rgb {
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        bool operator==(const Rgb&) const = default;
    };

    PixelBuffer() = default;
    PixelBuffer(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

    // Pixel (x, y); must lie inside the buffer.
    Rgb pixel(int x, int y) const;
    void fill(Rgb colour);

    void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) override;
    void setPixelBlock(int x0, int y0, int w, int h, const unsigned char* rgb) override;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> bytes_;
};
