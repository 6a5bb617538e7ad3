#include "store/Archive.h"
#include "store/BmpFile.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr std::uint64_t kHeaderSize = 54;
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
    std::vector<unsigned char> scratch(std::size_t(std::min<std::uint64_t>(n, 64 * 1024)));
    while (n > 0) {
        const std::uint64_t part = std::min<std::uint64_t>(n, scratch.size());
        if (readFully(ar, scratch.data(), part) < part)
            return false;
        n -= part;
    }
    return true;
}

// File rows hold blue, green, red; picture A holds red, green, blue.
void toRgb(unsigned char* out, const unsigned char* in, std::uint64_t pixels) {
    for (std::uint64_t x = 0; x < pixels; ++x, out += 3, in += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
    }
}

// Turns rows kept in file order (bottom row first) into top-first order.
void reverseRows(unsigned char* bytes, std::uint64_t rowBytes, std::uint64_t height) {
    for (std::uint64_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(bytes + top * rowBytes, bytes + (top + 1) * rowBytes,
                         bytes + bottom * rowBytes);
}

} // namespace

BmpReadStatus readBmp(Archive& ar, RgbGrid& grid, int& width, int& height) {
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
    const std::uint64_t rowBytes = 3 * std::uint64_t(w);
    const std::uint64_t padding = std::uint64_t(w) % 4;
    // At most (3 * (2^31 - 1) + 3) * (2^31 - 1) bytes: no overflow in 64 bits.
    const std::uint64_t fileBytes = (rowBytes + padding) * std::uint64_t(h);
    // Pixels start at the offset the header gives, but never before byte 54.
    const std::uint64_t gapBytes = pixelOffset > kHeaderSize ? pixelOffset - kHeaderSize : 0;

    // A stream that knows its size refuses a short file before anything of
    // the declared size is allocated, whatever size the header declares, and
    // each row is read straight into its place. Otherwise (a pipe) the rows
    // are kept in file order and the memory grows only as data actually
    // arrives.
    const auto left = ar.remaining();
    if (left && (*left < gapBytes || *left - gapBytes < fileBytes))
        return BmpReadStatus::unexpectedEndOfFile;
    if (rowBytes * std::uint64_t(h) > kMaxPictureBytes)
        return BmpReadStatus::mismatchFileFormat;
    if (!skip(ar, gapBytes))
        return BmpReadStatus::unexpectedEndOfFile;

    // Everything is read into new storage, so a short file leaves `grid` as
    // it was. Rows come through a small buffer, many at a time when they are
    // short; a row longer than the buffer comes in parts.
    const std::uint64_t fileRowBytes = rowBytes + padding;
    const std::uint64_t bandRows = std::clamp<std::uint64_t>(
        kChunk / std::max<std::uint64_t>(fileRowBytes, 1), 1, std::max<std::int32_t>(h, 1));
    const std::uint64_t partBytes = kChunk / 3 * 3;
    std::vector<unsigned char> buffer(
        std::size_t(std::min(fileRowBytes * bandRows, std::uint64_t(kChunk))));
    RgbGrid::Bytes bytes;
    if (left)
        bytes.resize(std::size_t(rowBytes * std::uint64_t(h)));
    // File row i (bottom row first) is picture row h - 1 - i.
    auto rowAt = [&](std::uint64_t i) {
        return bytes.data() + (left ? std::uint64_t(h) - 1 - i : i) * rowBytes;
    };
    for (std::uint64_t i = 0; rowBytes > 0 && i < std::uint64_t(h);) {
        if (fileRowBytes <= kChunk) {
            const std::uint64_t n = std::min(bandRows, std::uint64_t(h) - i);
            if (readFully(ar, buffer.data(), n * fileRowBytes) < n * fileRowBytes)
                return BmpReadStatus::unexpectedEndOfFile;
            if (!left)
                bytes.resize(std::size_t((i + n) * rowBytes));
            for (std::uint64_t r = 0; r < n; ++r)
                toRgb(rowAt(i + r), buffer.data() + r * fileRowBytes, std::uint64_t(w));
            i += n;
            continue;
        }
        for (std::uint64_t done = 0; done < rowBytes;) {
            const std::uint64_t part = std::min(rowBytes - done, partBytes);
            if (readFully(ar, buffer.data(), part) < part)
                return BmpReadStatus::unexpectedEndOfFile;
            if (!left)
                bytes.resize(std::size_t(i * rowBytes + done + part));
            toRgb(rowAt(i) + done, buffer.data(), part / 3);
            done += part;
        }
        if (readFully(ar, buffer.data(), padding) < padding)
            return BmpReadStatus::unexpectedEndOfFile;
        ++i;
    }
    if (!left && rowBytes > 0 && h > 0)
        reverseRows(bytes.data(), rowBytes, std::uint64_t(h));

    RgbGrid picture(w, h, std::move(bytes));
    grid.swap(picture);
    width = w;
    height = h;
    return BmpReadStatus::ok;
}
