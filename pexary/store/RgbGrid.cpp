#include "store/RgbGrid.h"

#include <algorithm>
#include <stdexcept>

RgbGrid::RgbGrid(int width, int height, Bytes bytes)
    : width_(width), height_(height), bytes_(std::move(bytes)) {
    if (width < 0 || height < 0 || bytes_.size() != 3 * std::size_t(width) * std::size_t(height))
        throw std::invalid_argument("picture bytes do not match its size");
}

void RgbGrid::resize(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative grid size");
    if (width == width_ && height == height_)
        return;
    const std::size_t count = 3 * std::size_t(width) * std::size_t(height);
    if (width == width_) {
        // Same rows: only the tail changes.
        bytes_.resize(count, 0);
        height_ = height;
        return;
    }
    Bytes bytes(count, 0);
    const std::size_t keep = 3 * std::size_t(std::min(width, width_));
    const int keepRows = std::min(height, height_);
    for (int y = 0; y < keepRows; ++y)
        std::copy_n(row(y), keep, bytes.data() + std::size_t(y) * 3 * std::size_t(width));
    bytes_.swap(bytes);
    width_ = width;
    height_ = height;
}

void RgbGrid::swap(RgbGrid& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    bytes_.swap(other.bytes_);
}
