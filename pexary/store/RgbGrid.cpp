/*
 * Holds picture bytes behind a shared pointer, so copies are cheap and a write through
 * mutableRow() first detaches from other holders. Resizing builds a new block instead of changing
 * the shared one.
 */
#include "store/RgbGrid.h"

#include <algorithm>
#include <stdexcept>

RgbGrid::RgbGrid(int width, int height, Bytes bytes) : width_(width), height_(height) {
    if (width < 0 || height < 0 || bytes.size() != 3 * std::size_t(width) * std::size_t(height))
        throw std::invalid_argument("picture bytes do not match its size");
    bytes_ = std::make_shared<Bytes>(std::move(bytes));
}

bool RgbGrid::operator==(const RgbGrid& other) const {
    if (width_ != other.width_ || height_ != other.height_)
        return false;
    const std::size_t size = 3 * std::size_t(width_) * std::size_t(height_);
    // An empty grid may have a null data(), so the size is tested before any pointer is formed.
    return size == 0 || std::equal(data(), data() + size, other.data());
}

unsigned char* RgbGrid::mutableRow(int y) {
    if (bytes_.use_count() > 1)
        bytes_ = std::make_shared<Bytes>(*bytes_);
    return bytes_->data() + std::size_t(y) * rowBytes();
}

void RgbGrid::resize(int width, int height) {
    if (width < 0 || height < 0)
        throw std::invalid_argument("negative grid size");
    if (width == width_ && height == height_)
        return;
    const std::size_t count = 3 * std::size_t(width) * std::size_t(height);
    // The explicit 0 matters: without a value the allocator would leave the new bytes
    // uninitialised.
    auto bytes = std::make_shared<Bytes>(count, 0);
    const std::size_t keep = 3 * std::size_t(std::min(width, width_));
    const int keepRows = std::min(height, height_);
    // keep is 0 when either width is 0, which also keeps row() away from a grid without bytes.
    for (int y = 0; keep > 0 && y < keepRows; ++y)
        std::copy_n(row(y), keep, bytes->data() + std::size_t(y) * 3 * std::size_t(width));
    bytes_ = std::move(bytes);
    width_ = width;
    height_ = height;
}

void RgbGrid::swap(RgbGrid& other) noexcept {
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
    bytes_.swap(other.bytes_);
}
