/*
 * Compares the bytes that Raster::WriteBmp puts into a MemoryByteStream with complete files
 * assembled by hand from Header and pixel bytes. Empty sizes must be refused, and several other
 * sizes make a round trip in which ReadBmp takes the picture back from the stream WriteBmp has
 * just filled.
 */
#include "raster_of.h"

#include "store/CCorvaneDoc.h"
#include "store/InvalidArgument.h"
#include "store/MemoryByteStream.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

using Color = CCorvaneDoc::Color;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes Written(const Raster& r) {
    MemoryByteStream out;
    r.WriteBmp(out);
    return out.data();
}

// The fixed header fields from offset 6 to 17 and 26 to 33 of every file.
Bytes Header(std::uint8_t fileSize, std::uint8_t width, std::uint8_t height,
             std::uint8_t imageSize) {
    // Each size is a single byte, so this serves only files under 256 bytes; the higher bytes of
    // the little-endian fields stay 0.
    return {0x42,  0x4D, fileSize, 0, 0,      0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0,         0,
            width, 0,    0,        0, height, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0,  0, imageSize, 0,
            0,     0,    0,        0, 0,      0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0,         0};
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(CorvaneBmpWrite, OneByOneIs58Bytes) {
    Raster r;
    r.Resize(1, 1);
    r.SetPixel(0, 0, Color(1, 2, 3));
    // Three bytes in blue, green, red order plus one zero of padding make a 4-byte row, and 54 + 4
    // = 58.
    const Bytes expected = Concat(Header(58, 1, 1, 4), {3, 2, 1, 0});
    EXPECT_EQ(Written(r), expected);
}

TEST(CorvaneBmpWrite, TwoByTwoIs70BytesBottomRowFirst) {
    Raster r;
    r.Resize(2, 2);
    r.SetPixel(0, 0, Color(1, 2, 3));
    r.SetPixel(0, 1, Color(4, 5, 6));
    r.SetPixel(1, 0, Color(7, 8, 9));
    r.SetPixel(1, 1, Color(10, 11, 12));
    const Bytes expected = Concat(Header(70, 2, 2, 16), {9, 8, 7, 12, 11, 10, 0, 0, //
                                                         3, 2, 1, 6, 5, 4, 0, 0});
    EXPECT_EQ(Written(r), expected);
}

TEST(CorvaneBmpWrite, EmptyRasterWritesNothing) {
    for (auto [width, height] : {std::pair{0, 0}, std::pair{0, 3}, std::pair{3, 0}}) {
        Raster r;
        r.Resize(width, height);
        MemoryByteStream out;
        EXPECT_THROW(r.WriteBmp(out), InvalidArgumentError) << width << "x" << height;
        // The refusal has to come before the first byte, or a partial file would be left behind.
        EXPECT_TRUE(out.data().empty());
    }
}

TEST(CorvaneBmpWrite, ReaderTakesBackWhatWriterWrote) {
    // Widths 1 to 5 need 1, 2, 3, 0 and 1 bytes of row padding, so each possible padding occurs.
    for (auto [width, height] :
         {std::pair{1, 1}, std::pair{3, 2}, std::pair{5, 7}, std::pair{4, 4}, std::pair{2, 9}}) {
        const Raster r = RasterOf(width, height, [](int i, int j) {
            return Color(static_cast<std::uint8_t>(i * 31 + j),
                         static_cast<std::uint8_t>(255 - j * 17), static_cast<std::uint8_t>(i * j));
        });
        MemoryByteStream stream;
        r.WriteBmp(stream);
        Raster back;
        back.ReadBmp(stream);
        EXPECT_EQ(back, r) << width << "x" << height;
        EXPECT_EQ(stream.Remaining(), 0u); // nothing written past the pixels
    }
}
