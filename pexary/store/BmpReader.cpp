#include "store/Archive.h"
#include "store/BmpFile.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr std::uint64_t kHeaderSize = 54;
// Rows are spread over the columns in bands of about this many bytes, small
// enough to stay in cache while each column takes its part of the band.
constexpr std::uint64_t kBandBytes = 1024 * 1024;
constexpr std::size_t kChunk = 1 << 20;

std::uint32_t get16(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}

std::uint32_t get32(const unsigned char* p) {
    return get16(p) | get16(p + 2) << 16;
}

// Reads until n bytes came or the stream ends, in calls of at most kChunk
// bytes. A stream that hands out less than asked before its end (a pipe) is
// simply asked again.
std::uint64_t readFully(Archive& ar, unsigned char* buf, std::uint64_t n) {
    std::uint64_t total = 0;
    while (total < n) {
        const std::size_t part = std::size_t(std::min<std::uint64_t>(n - total, kChunk));
        const std::size_t got = ar.read(buf + total, part);
        if (got == 0)
            break;
        total += got;
    }
    return total;
}

// Skips n bytes; false if the stream ends first.
bool skip(Archive& ar, std::uint64_t n) {
    std::vector<unsigned char> scratch(std::size_t(std::min<std::uint64_t>(n, kChunk)));
    while (n > 0) {
        const std::uint64_t part = std::min<std::uint64_t>(n, scratch.size());
        if (readFully(ar, scratch.data(), part) < part)
            return false;
        n -= part;
    }
    return true;
}

// All pixel bytes of the file (in place when the stream holds them in
// memory), or nothing when the stream ends first. When the stream knows its
// size a short file is refused before anything of the declared size is
// allocated; otherwise the buffer grows only as data actually arrives.
struct PixelBytes {
    std::unique_ptr<unsigned char[]> owned;
    std::vector<unsigned char> grown;
    const unsigned char* data = nullptr;
};

bool readPixelBytes(Archive& ar, std::uint64_t gapBytes, std::uint64_t pixelBytes,
                    PixelBytes& out) {
    if (const auto left = ar.remaining()) {
        if (*left < gapBytes || *left - gapBytes < pixelBytes)
            return false;
        if (!skip(ar, gapBytes))
            return false;
        if ((out.data = ar.view(pixelBytes)))
            return true;
        out.owned.reset(new unsigned char[std::size_t(pixelBytes)]);
        if (readFully(ar, out.owned.get(), pixelBytes) < pixelBytes)
            return false;
        out.data = out.owned.get();
        return true;
    }
    if (!skip(ar, gapBytes))
        return false;
    while (out.grown.size() < pixelBytes) {
        const std::size_t old = out.grown.size();
        const std::size_t part = std::size_t(std::min<std::uint64_t>(pixelBytes - old, kChunk));
        out.grown.resize(old + part);
        if (readFully(ar, out.grown.data() + old, part) < part)
            return false;
    }
    out.data = out.grown.data();
    return true;
}

// File row i (bottom row first) is picture row height - 1 - i; red, green,
// blue are bytes 3x + 2, 3x + 1, 3x of the row; padding is ignored.
void decodeRows(const unsigned char* rows, std::uint64_t rowLength, int width, int height,
                Grid& grid) {
    if (width == 0 || height == 0)
        return;
    const int bandRows =
        int(std::clamp<std::uint64_t>(kBandBytes / rowLength, 1, std::uint64_t(height)));
    for (int i = 0; i < height; i += bandRows) {
        const int count = std::min(bandRows, height - i);
        const unsigned char* band = rows + std::uint64_t(i) * rowLength;
        // Walk each column downwards so cells are written in storage order.
        const int top = height - i - count;
        for (int x = 0; x < width; ++x) {
            Color* cell = grid[x] + top;
            const unsigned char* src =
                band + std::uint64_t(count - 1) * rowLength + 3 * std::uint64_t(x);
            for (int t = 0; t < count; ++t, src -= rowLength) {
                cell[t].r = src[2];
                cell[t].g = src[1];
                cell[t].b = src[0];
            }
        }
    }
}

} // namespace

BmpReadStatus readBmp(Archive& ar, Grid& grid, int& width, int& height) {
    unsigned char header[kHeaderSize];
    if (readFully(ar, header, kHeaderSize) < kHeaderSize || header[0] != 'B' || header[1] != 'M')
        return BmpReadStatus::mismatchFileFormat;

    const auto w = std::int32_t(get32(header + 18));
    const auto h = std::int32_t(get32(header + 22));
    const std::uint32_t pixelOffset = get32(header + 10);
    const std::uint32_t planes = get16(header + 26);
    const std::uint32_t bitsPerPixel = get16(header + 28);
    const std::uint32_t compression = get32(header + 30);
    // Only the layout the writer produces can be read; anything else would
    // come out garbled. A negative height (top-down rows) is refused too.
    if (w < 0 || h < 0 || planes != 1 || bitsPerPixel != 24 || compression != 0)
        return BmpReadStatus::mismatchFileFormat;

    // Sizes in 64 bits: 3W + W mod 4 alone can exceed 32 bits.
    const std::uint64_t rowLength = 3 * std::uint64_t(w) + std::uint64_t(w) % 4;
    const std::uint64_t pixelBytes = rowLength * std::uint64_t(h);
    // Pixels start at the offset the header gives, but never before byte 54.
    const std::uint64_t gapBytes = pixelOffset > kHeaderSize ? pixelOffset - kHeaderSize : 0;

    // Every byte is read before the grid is touched, so a short file leaves
    // it as it was.
    PixelBytes pixels;
    if (!readPixelBytes(ar, gapBytes, pixelBytes, pixels))
        return BmpReadStatus::unexpectedEndOfFile;

    grid.resizeForOverwrite(w, h);
    decodeRows(pixels.data, rowLength, w, h, grid);
    width = w;
    height = h;
    return BmpReadStatus::ok;
}
