#pragma once

// Builds BMP files byte by byte, so that every field is visible in the test
// that uses it: odd files for the reader, and the exact bytes a writer owes.

#include "store/MessageSink.h"
#include "store/Raster.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct BmpBytes {
    std::vector<std::uint8_t> bytes;

    BmpBytes& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    BmpBytes& u16(std::uint16_t v) { return u8(v & 0xFF).u8(static_cast<std::uint8_t>(v >> 8)); }
    BmpBytes& u32(std::uint32_t v) {
        return u16(v & 0xFFFF).u16(static_cast<std::uint16_t>(v >> 16));
    }
    BmpBytes& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    BmpBytes& fill(std::size_t count, std::uint8_t v) {
        bytes.insert(bytes.end(), count, v);
        return *this;
    }
    // One pixel as the file holds it: blue, green, red.
    BmpBytes& bgr(std::uint8_t b, std::uint8_t g, std::uint8_t r) { return u8(b).u8(g).u8(r); }
};

struct BmpHeader {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint32_t offset = 54;
    std::uint32_t infoSize = 40;
    std::uint16_t planes = 1;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    char sig1 = 'B';
    char sig2 = 'M';
};

// The 54 header bytes; the file size and image size fields hold junk on
// purpose, since the reader must ignore them.
inline BmpBytes HeaderBytes(const BmpHeader& h) {
    BmpBytes b;
    b.u8(static_cast<std::uint8_t>(h.sig1)).u8(static_cast<std::uint8_t>(h.sig2));
    b.u32(0xDEADBEEF).u16(7).u16(9);
    b.u32(h.offset).u32(h.infoSize);
    b.i32(h.width).i32(h.height);
    b.u16(h.planes).u16(h.bitsPerPixel).u32(h.compression);
    b.u32(0xFFFFFFFF).u32(2835).u32(2835).u32(0).u32(0);
    return b;
}

// Pixel rows of a picture as a file holds them: bottom row first, blue
// green red, each row padded to 4 bytes (padding bytes 0x77 unless told
// otherwise, which the reader must not look at). dropLastPadding leaves the
// top row's padding out.
inline void AppendRows(BmpBytes& b, const Raster& r, bool dropLastPadding = false,
                       std::uint8_t padByte = 0x77) {
    const int padding = (4 - (3 * r.GetWidth()) % 4) % 4;
    for (int row = r.GetHeight() - 1; row >= 0; --row) {
        for (int column = 0; column < r.GetWidth(); ++column) {
            const auto c = r.GetPixel(row, column);
            b.bgr(c.b, c.g, c.r);
        }
        if (!(dropLastPadding && row == 0)) {
            b.fill(static_cast<std::size_t>(padding), padByte);
        }
    }
}

// A plain 24-bit file of the picture with a 54-byte header.
inline std::vector<std::uint8_t> BmpFileOf(const Raster& r) {
    BmpHeader h;
    h.width = r.GetWidth();
    h.height = r.GetHeight();
    BmpBytes b = HeaderBytes(h);
    AppendRows(b, r);
    return b.bytes;
}

// The file a writer makes of the picture: true file and image sizes, every
// other field of the 54-byte header and every padding byte zero.
inline std::vector<std::uint8_t> WrittenBmpOf(const Raster& r) {
    const int padding = (4 - (3 * r.GetWidth()) % 4) % 4;
    const auto imageSize = static_cast<std::uint32_t>((3 * r.GetWidth() + padding) * r.GetHeight());
    BmpBytes b;
    b.u8('B').u8('M').u32(54 + imageSize).u32(0).u32(54);
    b.u32(40).i32(r.GetWidth()).i32(r.GetHeight()).u16(1).u16(24).u32(0).u32(imageSize);
    b.fill(16, 0);
    AppendRows(b, r, false, 0);
    return b.bytes;
}

// Records every message instead of showing it, and restores the previous
// sink when it goes away.
class CapturingSink : public MessageSink {
public:
    CapturingSink() : m_previous(setMessageSink(this)) {}
    ~CapturingSink() override { setMessageSink(m_previous); }
    CapturingSink(const CapturingSink&) = delete;
    CapturingSink& operator=(const CapturingSink&) = delete;

    void showMessage(const std::string& text, MessageIcon icon) override {
        messages.emplace_back(text, icon);
    }

    std::vector<std::pair<std::string, MessageIcon>> messages;

private:
    MessageSink* m_previous;
};
