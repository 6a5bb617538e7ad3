#pragma once

#include "store/Color.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Leaves new elements uninitialised, so a block about to be overwritten by a
// file's rows is not zeroed first (for a large picture that is a whole extra
// pass over its memory).
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Picture A: the pixels exactly as read from a file, three bytes per pixel
// (red, green, blue), rows top to bottom, packed without padding. Nothing but
// the reader writes it, so bytes are all it needs; the grids of B and C keep
// full Color values, whose out-of-range components matter.
//
// The bytes may be shared (copies of the grid, a surface that shows them
// without a copy of its own); a change first gives the grid bytes of its
// own, so a sharer never sees one.
//
// Resizing keeps the pixels both sizes share; new pixels are (0, 0, 0).
class RgbGrid {
public:
    using Bytes = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

    RgbGrid() = default;
    // Takes `bytes` (3 * width * height of them, in the layout above).
    RgbGrid(int width, int height, Bytes bytes);

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }

    // Pixel (x, y) as a Color with components 0..255; must lie inside.
    Color at(int x, int y) const {
        const unsigned char* p = row(y) + 3 * std::size_t(x);
        return Color::fromInts(p[0], p[1], p[2]);
    }
    // Stores the low 8 bits of each component of `c` at pixel (x, y).
    void set(int x, int y, const Color& c) {
        unsigned char* p = mutableRow(y) + 3 * std::size_t(x);
        p[0] = static_cast<unsigned char>(c.r);
        p[1] = static_cast<unsigned char>(c.g);
        p[2] = static_cast<unsigned char>(c.b);
    }

    // Row y: width pixels of red, green, blue.
    const unsigned char* row(int y) const { return data() + std::size_t(y) * rowBytes(); }
    // All rows, top to bottom (3 * width * height bytes).
    const unsigned char* data() const { return bytes_ ? bytes_->data() : nullptr; }
    // The bytes, kept alive for as long as the caller holds them, also after
    // the grid changes or gets another picture.
    std::shared_ptr<const Bytes> share() const { return bytes_; }

    // Throws std::invalid_argument for a negative size.
    void resize(int width, int height);
    void swap(RgbGrid& other) noexcept;

    bool operator==(const RgbGrid& other) const;

private:
    std::size_t rowBytes() const { return 3 * std::size_t(width_); }
    // Row y of bytes this grid alone holds.
    unsigned char* mutableRow(int y);

    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<Bytes> bytes_; // null for an empty grid
};
