#pragma once

#include "store/ZoneSurface.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <vector>

// A plain RGB surface for tests and benchmarks: width x height pixels,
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
    PixelBuffer(int width, int height) : width_(width), height_(height) {
        if (width < 0 || height < 0)
            throw std::invalid_argument("negative surface size");
        bytes_.assign(std::size_t(width) * std::size_t(height) * 3, 0);
    }

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<unsigned char>& bytes() const { return bytes_; }

    // Pixel (x, y); must lie inside the buffer.
    Rgb pixel(int x, int y) const {
        const unsigned char* p = bytes_.data() + offset(x, y);
        return {p[0], p[1], p[2]};
    }

    void fill(Rgb colour) {
        for (std::size_t i = 0; i < bytes_.size(); i += 3) {
            bytes_[i] = colour.r;
            bytes_[i + 1] = colour.g;
            bytes_[i + 2] = colour.b;
        }
    }

    void setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) override {
        if (x < 0 || y < 0 || x >= width_ || y >= height_)
            return;
        unsigned char* p = bytes_.data() + offset(x, y);
        p[0] = r;
        p[1] = g;
        p[2] = b;
    }

    void setPixelBlock(int x0, int y0, int w, int h, const unsigned char* rgb) override {
        // Clip the block to the buffer, then copy what is left row by row.
        const long long left = std::max<long long>(x0, 0);
        const long long right = std::min<long long>((long long)x0 + w, width_);
        const long long top = std::max<long long>(y0, 0);
        const long long bottom = std::min<long long>((long long)y0 + h, height_);
        if (left >= right || top >= bottom)
            return;
        const std::size_t rowBytes = std::size_t(right - left) * 3;
        for (long long y = top; y < bottom; ++y) {
            const unsigned char* src =
                rgb + (std::size_t(y - y0) * std::size_t(w) + std::size_t(left - x0)) * 3;
            std::memcpy(bytes_.data() + offset(int(left), int(y)), src, rowBytes);
        }
    }

private:
    std::size_t offset(int x, int y) const {
        return (std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 3;
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> bytes_;
};
