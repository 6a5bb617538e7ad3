#pragma once

#include "store/Color.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ByteStream;

// A picture as rows of Colors, addressed (row, column): row 0 is the top row,
// column 0 the left column. A new Raster is empty (0 x 0); emptying means
// assigning Raster(). Copies are deep.
//
// The rows lie one after another in a single block, so a picture costs its
// pixels and nothing per row: millions of empty rows cost nothing.
class Raster {
public:
    using Color = CorvaneColor;

    Raster() = default;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    // Columns first. Pixels inside both the old and the new size keep their
    // values, all others are white. Throws InvalidArgumentError on a negative
    // size, changing nothing.
    void Resize(int width, int height);

    // Throw InvalidArgumentError unless 0 <= row < height and
    // 0 <= column < width.
    Color GetPixel(int row, int column) const;
    void SetPixel(int row, int column, const Color& color);

    // The pixel at the nearest valid position (edge pixels repeat). Throws
    // InvalidArgumentError on an empty Raster.
    Color GetPixelClamped(int row, int column) const;

    // One whole row (width Colors) for loops over many pixels. Throws
    // InvalidArgumentError unless 0 <= row < height.
    std::span<const Color> Row(int row) const;
    std::span<Color> Row(int row);

    // Reads an uncompressed 24-bit bottom-up BMP. On any failure the Raster is
    // left empty and the error passes on: ArchiveError for a refused header
    // (also one declaring over 4 GiB of pixels) or data that ends too early
    // (also when the declared pixels would not fit in what the stream holds),
    // std::bad_alloc when memory runs out. On a stream of unknown length the
    // memory grows with the pixels that arrive, never ahead of them.
    void ReadBmp(ByteStream& in);

    // Writes a 24-bit bottom-up BMP with a 54-byte header. Throws
    // InvalidArgumentError before writing anything when the Raster is empty
    // in either direction; write errors pass on as ArchiveError.
    void WriteBmp(ByteStream& out) const;

    friend bool operator==(const Raster&, const Raster&) = default;

private:
    std::size_t Index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_width) +
               static_cast<std::size_t>(column);
    }

    std::vector<Color> m_pixels; // m_height rows of m_width, top row first
    int m_width = 0;
    int m_height = 0;
};

inline constexpr std::size_t kBmpHeaderSize = 54;
// Bytes of one stored row of a 24-bit BMP: 3W rounded up to a multiple of 4.
std::uint64_t BmpRowBytes(std::uint64_t width);
// The 54-byte header Raster::WriteBmp writes for a width x height picture.
void PutBmpHeader(unsigned char* header, std::uint64_t width, std::uint64_t height);
