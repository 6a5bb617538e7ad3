/*
 * Keeps a picture as one packed byte vector in which pixel (x, y) starts at (y * width + x) * 3.
 * The writing calls clip to the buffer, while pixel() indexes directly and relies on its caller
 * for the range.
 */
#include "store/PixelBuffer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

PixelBuffer::PixelBuffer(int width, int height) : width_(width), height_(height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative surface size");
    // Widening before multiplying keeps the product out of int range limits: 30000 x 30000 x 3
    // does not fit in 32 bits signed.
    bytes_.assign(std::size_t(width) * std::size_t(height) * 3, 0);
}

PixelBuffer::Rgb PixelBuffer::pixel(int x, int y) const {
    const unsigned char* p = bytes_.data() + (std::size_t(y) * std::size_t(width_) + x) * 3;
    return {p[0], p[1], p[2]};
}

void PixelBuffer::fill(Rgb colour) {
    for (std::size_t i = 0; i < bytes_.size(); i += 3) {
        bytes_[i] = colour.r;
        bytes_[i + 1] = colour.g;
        bytes_[i + 2] = colour.b;
    }
}

void PixelBuffer::setPixel(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    unsigned char* p = bytes_.data() + (std::size_t(y) * std::size_t(width_) + x) * 3;
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

void PixelBuffer::setPixelBlock(int x0, int y0, int w, int h, const unsigned char* rgb) {
    // Clip the block to the buffer, then copy what is left row by row.
    const long long left = std::max<long long>(x0, 0);
    // Summed as long long because x0 + w can exceed int.
    const long long right = std::min<long long>((long long)x0 + w, width_);
    const long long top = std::max<long long>(y0, 0);
    const long long bottom = std::min<long long>((long long)y0 + h, height_);
    if (left >= right || top >= bottom)
        return;
    const std::size_t rowBytes = std::size_t(right - left) * 3;
    for (long long y = top; y < bottom; ++y) {
        // Skips the clipped part of the source: with x0 = -2 and w = 5, left is 0 and right is 3,
        // so copying starts two pixels into each source row.
        const unsigned char* src = rgb + (std::size_t(y - y0) * std::size_t(w) + (left - x0)) * 3;
        unsigned char* dst = bytes_.data() + (std::size_t(y) * std::size_t(width_) + left) * 3;
        std::memcpy(dst, src, rowBytes);
    }
}
