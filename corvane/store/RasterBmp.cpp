// The BMP reader and writer of Raster: uncompressed 24-bit bottom-up files
// only, little-endian fields, each row padded to a multiple of 4 bytes.

#include "store/ArchiveError.h"
#include "store/ByteStream.h"
#include "store/InvalidArgument.h"
#include "store/Raster.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

constexpr std::uint64_t kHeaderSize = 54;

// Upper bound on the pixels of one picture (3 bytes each); a header that
// declares more is refused like any picture too large for memory.
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 32;

// Pixels converted per read: a row arrives in pieces of this size so that a
// stream of unknown length never makes us allocate more than it delivered.
constexpr std::size_t kChunkPixels = 16384;

[[noreturn]] void Refuse(const char* why) {
    throw ArchiveError(ArchiveError::Cause::BadFormat, why);
}

[[noreturn]] void EndOfFile() {
    throw ArchiveError(ArchiveError::Cause::EndOfFile, "unexpected end of file");
}

void ReadExact(ByteStream& in, void* buffer, std::size_t count) {
    if (in.Read(buffer, count) != count) {
        EndOfFile();
    }
}

std::uint32_t ReadU32(ByteStream& in) {
    unsigned char b[4];
    ReadExact(in, b, 4);
    return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
           std::uint32_t{b[3]} << 24;
}

std::uint16_t ReadU16(ByteStream& in) {
    unsigned char b[2];
    ReadExact(in, b, 2);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::int32_t ReadI32(ByteStream& in) {
    return static_cast<std::int32_t>(ReadU32(in));
}

void PutU16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void PutU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

std::uint64_t Padding(std::uint64_t width) {
    return (4 - (3 * width) % 4) % 4;
}

} // namespace

void Raster::ReadBmp(ByteStream& in) {
    *this = Raster();

    if (in.ReadByte() != 0x42 || in.ReadByte() != 0x4D) {
        Refuse("not a BMP signature");
    }
    in.Skip(8);
    const std::uint32_t dataOffset = ReadU32(in);
    in.Skip(4);
    const std::int32_t width = ReadI32(in);
    if (width < 0) {
        Refuse("negative width");
    }
    const std::int32_t height = ReadI32(in);
    if (height < 0) {
        Refuse("top-down or negative height");
    }
    if (ReadU16(in) != 1) {
        Refuse("planes not 1");
    }
    if (ReadU16(in) != 24) {
        Refuse("not 24 bits per pixel");
    }
    if (ReadU32(in) != 0) {
        Refuse("compressed");
    }
    in.Skip(20);
    if (dataOffset > kHeaderSize) {
        in.Skip(dataOffset - kHeaderSize);
    }

    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    const std::uint64_t pixelBytes = 3 * w;
    const std::uint64_t padding = Padding(w);
    const std::uint64_t rowBytes = pixelBytes + padding;

    // Check what the header declares before allocating any of it.
    if (pixelBytes * h > kMaxPictureBytes) {
        Refuse("picture too large");
    }
    const std::optional<std::uint64_t> remaining = in.Remaining();
    if (remaining && h > 0 && rowBytes > *remaining / h) {
        EndOfFile();
    }

    // When the stream knows its size, the whole picture is made at once and
    // each row converted straight into its place (rows arrive bottom first).
    // Otherwise rows are appended in file order as they arrive and turned
    // round at the end, so memory never runs ahead of the data.
    std::vector<Color> pixels;
    if (remaining) {
        pixels.resize(static_cast<std::size_t>(w * h));
    }
    std::vector<unsigned char> buffer(std::min<std::uint64_t>(w, kChunkPixels) * 3);
    for (std::uint64_t y = 0; w > 0 && y < h; ++y) {
        Color* row = remaining ? pixels.data() + (h - 1 - y) * w : nullptr;
        for (std::uint64_t done = 0; done < w;) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(w - done, kChunkPixels));
            ReadExact(in, buffer.data(), 3 * n);
            const unsigned char* p = buffer.data();
            if (row) {
                for (std::size_t i = 0; i < n; ++i, p += 3) {
                    row[done + i] = Color(p[2], p[1], p[0]);
                }
            } else {
                for (std::size_t i = 0; i < n; ++i, p += 3) {
                    pixels.emplace_back(p[2], p[1], p[0]);
                }
            }
            done += n;
        }
        if (padding > 0) {
            unsigned char pad[3];
            ReadExact(in, pad, static_cast<std::size_t>(padding));
        }
    }
    if (!remaining && w > 0) {
        for (std::uint64_t top = 0, bottom = h - 1; h > 0 && top < bottom; ++top, --bottom) {
            std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(top * w),
                             pixels.begin() + static_cast<std::ptrdiff_t>((top + 1) * w),
                             pixels.begin() + static_cast<std::ptrdiff_t>(bottom * w));
        }
    }

    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
}

std::uint64_t BmpRowBytes(std::uint64_t width) {
    return 3 * width + Padding(width);
}

void PutBmpHeader(unsigned char* header, std::uint64_t width, std::uint64_t height) {
    const std::uint64_t imageSize = BmpRowBytes(width) * height;
    std::fill_n(header, kHeaderSize, 0);
    header[0] = 0x42;
    header[1] = 0x4D;
    PutU32(header + 2, static_cast<std::uint32_t>(kHeaderSize + imageSize));
    PutU32(header + 10, static_cast<std::uint32_t>(kHeaderSize));
    PutU32(header + 14, 40);
    PutU32(header + 18, static_cast<std::uint32_t>(width));
    PutU32(header + 22, static_cast<std::uint32_t>(height));
    PutU16(header + 26, 1);
    PutU16(header + 28, 24);
    PutU32(header + 34, static_cast<std::uint32_t>(imageSize));
}

void Raster::WriteBmp(ByteStream& out) const {
    if (m_width == 0 || m_height == 0) {
        throw InvalidArgumentError("writing an empty raster");
    }
    const auto w = static_cast<std::uint64_t>(m_width);
    const auto h = static_cast<std::uint64_t>(m_height);
    const std::uint64_t rowBytes = BmpRowBytes(w);
    // The size fields hold 32 bits; a larger file would carry wrong sizes.
    if (kHeaderSize + rowBytes * h > std::numeric_limits<std::uint32_t>::max()) {
        throw ArchiveError(ArchiveError::Cause::WriteFailed, "picture too large for BMP");
    }

    unsigned char header[kHeaderSize];
    PutBmpHeader(header, w, h);
    out.Write(header, sizeof header);

    std::vector<unsigned char> line(rowBytes, 0);
    for (int row = m_height - 1; row >= 0; --row) {
        unsigned char* p = line.data();
        for (const Color& c : Row(row)) {
            *p++ = c.b;
            *p++ = c.g;
            *p++ = c.r;
        }
        out.Write(line.data(), line.size());
    }
}
