/*
 * Feeds BMP files built in memory to Raster::ReadBmp and checks the resulting raster, the
 * exception and the memory requested on the way. Two tables of cases, one accepted and one
 * refused, go through ForBothStreams, which repeats each check on a stream that knows its
 * remaining length and on one that does not. The replaced operator new adds to a counter while a
 * flag is set, so a check resets the counter, sets the flag just around the read and clears it
 * before comparing.
 */
#include "bmp_bytes.h"
#include "raster_of.h"

#include "store/ArchiveError.h"
#include "store/CCorvaneDoc.h"
#include "store/MemoryByteStream.h"
#include "store/Raster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>

// Bytes allocated while the probe is on, to show that a header promising a
// huge picture is not allocated before its bytes arrive.
namespace {
// Both atomics are initialised at compile time, so operator new can use them even when static
// constructors allocate before main.
std::atomic<bool> g_probeOn{false};
// A running total of requests: freeing subtracts nothing, so a buffer that grows counts once for
// each size it had.
std::atomic<std::size_t> g_allocated{0};
} // namespace

// Replaces the allocator of the whole test program; the standard array form calls this one, so
// arrays are counted too.
void* operator new(std::size_t size) {
    if (g_probeOn.load(std::memory_order_relaxed)) {
        // Counted before malloc is tried, so a huge request shows up even if it fails.
        g_allocated += size;
    }
    // malloc(0) may return null, but operator new must not, hence at least one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Out of line on purpose: once inlined, GCC sees free() meet a pointer from
// operator new and warns of a mismatch that these replacements do not have.
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may call this sized form when it knows the size; it has to match malloc just as the
// plain form does.
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

using Color = CCorvaneDoc::Color;

namespace {

// A stream that cannot tell how much is left, like a pipe.
class UnsizedStream : public MemoryByteStream {
public:
    using MemoryByteStream::MemoryByteStream;
    // Without a length the reader cannot compare the declared size with what is there and finds a
    // short file only by running out of bytes.
    std::optional<std::uint64_t> Remaining() const override { return std::nullopt; }
};

// The channels start at 10, 100 and 200 and vary by row, by column and by both, so swapped colours
// or flipped rows show up. Values wrap: green in column 299 is 399 - 256 = 143.
Raster Picture(int width, int height) {
    return RasterOf(width, height, [](int i, int j) {
        return Color(static_cast<std::uint8_t>(10 + i), static_cast<std::uint8_t>(100 + j),
                     static_cast<std::uint8_t>(200 + i + j));
    });
}

// The gap is filler between the 54 header bytes and the pixels; the header's offset field is not
// adjusted, so the caller sets it to match.
BmpBytes File(const BmpHeader& h, const Raster& r, std::size_t gap = 0) {
    BmpBytes b = HeaderBytes(h);
    b.fill(gap, 0xEE);
    AppendRows(b, r);
    return b;
}

BmpHeader Header(int width, int height) {
    BmpHeader h;
    h.width = width;
    h.height = height;
    return h;
}

// Runs the reader over both a sized and an unsized stream; both must agree.
template <typename Check> void ForBothStreams(const std::vector<std::uint8_t>& bytes, Check check) {
    {
        // Each check gets a fresh stream, since reading uses it up.
        MemoryByteStream in(bytes);
        check(in, "sized stream");
    }
    {
        UnsizedStream in(bytes);
        check(in, "unsized stream");
    }
}

} // namespace

TEST(CorvaneBmpRead, AcceptedFiles) {
    struct Case {
        const char* name;
        BmpBytes bytes;
        Raster expected;
    };
    std::vector<Case> cases;
    cases.push_back(
        {"2x2, 2 padding bytes per row", File(Header(2, 2), Picture(2, 2)), Picture(2, 2)});
    cases.push_back({"3x1, 3 padding bytes", File(Header(3, 1), Picture(3, 1)), Picture(3, 1)});
    {
        // The info header starts at byte 14, so 124 bytes of it end at 138; 54 header bytes plus a
        // gap of 84 lead to the same place.
        BmpHeader h = Header(3, 2);
        h.infoSize = 124;
        h.offset = 138;
        cases.push_back(
            {"124-byte info header, D = 138", File(h, Picture(3, 2), 84), Picture(3, 2)});
    }
    for (std::uint32_t offset : {0u, 26u, 54u}) {
        BmpHeader h = Header(2, 3);
        h.offset = offset;
        cases.push_back(
            {"D at or below 54: pixels from 54", File(h, Picture(2, 3)), Picture(2, 3)});
    }
    {
        BmpBytes b = File(Header(2, 2), Picture(2, 2));
        b.fill(10, 0x12);
        cases.push_back({"bytes after the last row are ignored", b, Picture(2, 2)});
    }
    {
        BmpBytes b = HeaderBytes(Header(4, 2));
        AppendRows(b, Picture(4, 2), true); // width 4: no padding to drop
        cases.push_back({"width 4 ends right after the last pixel", b, Picture(4, 2)});
    }
    {
        Raster tall;
        tall.Resize(0, 5);
        cases.push_back({"width 0", HeaderBytes(Header(0, 5)), tall});
        Raster flat;
        flat.Resize(7, 0);
        cases.push_back({"height 0", HeaderBytes(Header(7, 0)), flat});
    }
    {
        Raster wide = Picture(300, 3);
        cases.push_back({"rows longer than a read buffer", File(Header(300, 3), wide), wide});
    }
    {
        // Memory follows the pixels, not the number of rows.
        Raster noPixels;
        // With no pixels the bound below is the slack alone, so any memory kept per row would
        // break it.
        noPixels.Resize(0, 2147483647);
        cases.push_back(
            {"width 0 with two billion rows", HeaderBytes(Header(0, 2147483647)), noPixels});
        // Each row is 3 pixel bytes and 1 of padding. The sized bound is 3,145,728 + 262,144 =
        // 3,407,872 bytes, so storing the padding as well, 4,194,304 bytes, would already exceed
        // it.
        const Raster column = Picture(1, 1 << 20);
        cases.push_back({"1 x 2^20", File(Header(1, 1 << 20), column), column});
    }

    for (const Case& c : cases) {
        ForBothStreams(c.bytes.bytes, [&](ByteStream& in, const char* kind) {
            // Starts with a pixel in it, so the read must replace old content.
            Raster r = Picture(1, 1);
            g_allocated = 0;
            g_probeOn = true;
            ASSERT_NO_THROW(r.ReadBmp(in)) << c.name << ", " << kind;
            g_probeOn = false;
            EXPECT_EQ(r, c.expected) << c.name << ", " << kind;
            // The pixels once when the size is known up front, otherwise a
            // growing block that at worst doubles each time.
            const std::size_t pixels = 3 * static_cast<std::size_t>(c.expected.GetWidth()) *
                                       static_cast<std::size_t>(c.expected.GetHeight());
            const std::size_t slack = std::size_t{256} << 10;
            // Compares text, so the literal must stay the same as the one in ForBothStreams.
            const bool sized = std::string_view(kind) == "sized stream";
            // Capacities that double end below 2 * pixels, and all the earlier ones together add
            // less than that again, hence the factor 4.
            EXPECT_LE(g_allocated.load(), (sized ? pixels : 4 * pixels) + slack)
                << c.name << ", " << kind;
        });
    }
}

TEST(CorvaneBmpRead, RefusedFiles) {
    struct Case {
        const char* name;
        BmpBytes bytes;
    };
    std::vector<Case> cases;
    // Changes one field of an otherwise valid 2 x 2 file, so that field alone can be the reason
    // for the refusal.
    auto withHeader = [&](const char* name, auto change) {
        BmpHeader h = Header(2, 2);
        change(h);
        cases.push_back({name, File(h, Picture(2, 2))});
    };
    withHeader("first signature byte", [](BmpHeader& h) { h.sig1 = 'M'; });
    withHeader("second signature byte", [](BmpHeader& h) { h.sig2 = 'A'; });
    withHeader("top-down (negative height)", [](BmpHeader& h) { h.height = -2; });
    withHeader("negative width", [](BmpHeader& h) { h.width = -2; });
    withHeader("planes 0", [](BmpHeader& h) { h.planes = 0; });
    withHeader("planes 2", [](BmpHeader& h) { h.planes = 2; });
    withHeader("24-bit but compressed", [](BmpHeader& h) { h.compression = 1; });
    {
        BmpHeader h = Header(2, 2);
        h.bitsPerPixel = 32;
        BmpBytes b = HeaderBytes(h);
        // All 2 * 2 * 4 = 16 pixel bytes are there, so the file is refused for its depth, not for
        // its length.
        b.fill(16, 0x40);
        cases.push_back({"32 bits per pixel", b});
    }
    {
        BmpHeader h = Header(4, 2);
        h.bitsPerPixel = 8;
        h.offset = 54 + 1024;
        BmpBytes b = HeaderBytes(h);
        // A full palette of 256 * 4 bytes and two rows of 4 indices: again nothing is missing.
        b.fill(1024, 0x33).fill(8, 1);
        cases.push_back({"8 bits with a palette", b});
    }
    {
        BmpHeader h = Header(4, 2);
        h.bitsPerPixel = 8;
        h.compression = 1;
        h.offset = 54 + 1024;
        BmpBytes b = HeaderBytes(h);
        // After the palette come a run of four 1s, end of line, a run of four 2s and end of
        // bitmap, a complete RLE8 stream.
        b.fill(1024, 0x33).u8(4).u8(1).u8(0).u8(0).u8(4).u8(2).u8(0).u8(1);
        cases.push_back({"RLE8", b});
    }
    {
        // At width 1 a row needs one padding byte, and the last row owes it too: the file has 61
        // bytes instead of 62.
        BmpBytes b = HeaderBytes(Header(1, 2));
        AppendRows(b, Picture(1, 2), true);
        cases.push_back({"last row's padding missing", b});
    }
    {
        BmpBytes b = File(Header(1, 2), Picture(1, 2));
        b.bytes.resize(b.bytes.size() - 2);
        cases.push_back({"file ends inside the last padding", b});
    }
    {
        BmpBytes b = File(Header(2, 2), Picture(2, 2));
        // Leaves one whole pixel and the first byte of the next.
        b.bytes.resize(54 + 4);
        cases.push_back({"file ends inside a pixel", b});
    }
    {
        BmpBytes b = HeaderBytes(Header(2, 2));
        b.bytes.resize(30);
        cases.push_back({"file ends inside the header", b});
    }
    { cases.push_back({"empty file", BmpBytes{}}); }
    {
        BmpHeader h = Header(2, 2);
        h.offset = 138;
        BmpBytes b = HeaderBytes(h);
        // The offset calls for 84 bytes after the header, but only 40 follow.
        b.fill(40, 0);
        cases.push_back({"file ends inside the gap before the pixels", b});
    }
    {
        BmpHeader h = Header(2, 2);
        // As a signed 32-bit number this offset would be -16 and could pass for one below 54.
        h.offset = 0xFFFFFFF0;
        cases.push_back({"pixel offset far past the end", File(h, Picture(2, 2))});
    }
    {
        // Declares 3,750,000,000 pixel bytes, more than a signed 32-bit size can hold.
        BmpBytes b = HeaderBytes(Header(50000, 25000));
        b.fill(300, 1);
        cases.push_back({"declares far more pixels than it holds", b});
    }
    {
        // About 1.38e19 bytes, beyond a signed 64-bit integer, so the size arithmetic is tested as
        // well.
        BmpBytes b = HeaderBytes(Header(2147483647, 2147483647));
        b.fill(300, 1);
        cases.push_back({"largest declared size", b});
    }

    for (const Case& c : cases) {
        ForBothStreams(c.bytes.bytes, [&](ByteStream& in, const char* kind) {
            Raster r = Picture(3, 3);
            g_allocated = 0;
            g_probeOn = true;
            EXPECT_THROW(r.ReadBmp(in), ArchiveError) << c.name << ", " << kind;
            g_probeOn = false;
            // A failed read must leave the raster empty, neither with its old 3 x 3 picture nor
            // with part of the new one.
            EXPECT_EQ(r, Raster()) << c.name << ", " << kind;
            // The same bound holds for both streams: even without a known length, memory may grow
            // only with the bytes that arrive.
            EXPECT_LT(g_allocated.load(), std::size_t{256} << 10) << c.name << ", " << kind;
        });
    }
}
