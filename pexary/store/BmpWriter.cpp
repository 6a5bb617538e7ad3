#include "store/Archive.h"
#include "store/BmpFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

void put16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void put32(unsigned char* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

} // namespace

void fillBmpHeader(unsigned char* header, int width, int height) {
    const std::uint64_t w = std::uint64_t(std::max(width, 0));
    const std::uint64_t h = std::uint64_t(std::max(height, 0));
    std::fill_n(header, kBmpHeaderSize, 0);
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, std::uint32_t(kBmpHeaderSize + h * bmpRowLength(w)));
    put32(header + 10, kBmpHeaderSize);
    put32(header + 14, 40);
    put32(header + 18, std::uint32_t(width));
    put32(header + 22, std::uint32_t(height));
    put16(header + 26, 1);
    put16(header + 28, 24);
}

void writeBmp(Archive& ar, const Grid& grid, int width, int height) {
    const std::uint64_t w = std::uint64_t(std::max(width, 0));
    const std::uint64_t h = std::uint64_t(std::max(height, 0));
    const std::uint64_t rowLength = bmpRowLength(w);

    unsigned char header[kBmpHeaderSize];
    fillBmpHeader(header, width, height);
    ar.write(header, sizeof header);

    // Bottom row first; blue, green, red; zero padding. Each row overwrites
    // the same 3W pixel bytes, so the padding keeps the zeros it starts with.
    // A picture without rows needs no row buffer, however wide it is, and
    // one without columns has no row bytes to write, however tall it is.
    std::vector<unsigned char> row(h > 0 ? rowLength : 0);
    for (std::uint64_t i = 0; rowLength > 0 && i < h; ++i) {
        const int y = int(h - 1 - i);
        for (int x = 0; x < int(w); ++x) {
            const Color& c = grid[x][y];
            row[3 * std::size_t(x)] = static_cast<unsigned char>(c.b);
            row[3 * std::size_t(x) + 1] = static_cast<unsigned char>(c.g);
            row[3 * std::size_t(x) + 2] = static_cast<unsigned char>(c.r);
        }
        ar.write(row.data(), row.size());
    }
}
