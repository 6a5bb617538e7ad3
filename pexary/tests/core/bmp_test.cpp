/*
 * Checks how a document saves picture C as a 24-bit BMP and opens a BMP as picture A, by running
 * CPexaryDoc::Serialize on archives held in memory. Writer tests fill zone C directly and compare
 * the saved bytes with expected ones. Reader tests load a built or saved file and compare picture
 * A with the pixels that went in. Tests of refused files prepare two documents alike, load into
 * one and compare its zones with the other. Several reader tests run twice, the second time
 * through an archive that acts as a pipe.
 */
#include "store/Archive.h"
#include "store/BmpFile.h"
#include "store/CPexaryDoc.h"
#include "support/MessageCapture.h"

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using testfiles::Bytes;
using Header = testfiles::BmpHeader;
using testfiles::bmpHeaderBytes;

// The colour of pixel (x, y) in the pictures the reader tests build.
Color testPixel(int x, int y) {
    // Each channel depends on x and y in its own way, so swapped axes, flipped rows or exchanged
    // channels show up: (1, 0) gives (37, 5, 200) and (0, 1) gives (11, 90, 200).
    return Color::fromInts((37 * x + 11 * y) % 256, (5 * x + 90 * y) % 256, (x * y + 200) % 256);
}

// A whole file: header, `gap` filler bytes, then the rows bottom-up in
// blue-green-red order. Padding bytes are filled with 0xEE, which a reader
// must ignore.
Bytes bmpFile(Header h, std::size_t gap = 0) {
    const int w = h.width;
    const int rows = h.height;
    // A row takes 3 * w bytes and must end on a multiple of 4. Since 3 * w + w is 4 * w, w % 4
    // bytes always fill it up: w = 5 gives 15 + 1 = 16.
    const std::size_t pad = std::size_t(w) % 4;
    // A size set by the caller is kept; zero means work it out, e.g. 54 + 3 * 16 = 102 for 5 x 3
    // without a gap. This has to come before the header is turned into bytes.
    if (h.fileSize == 0)
        h.fileSize = std::uint32_t(54 + gap + std::size_t(rows) * (3 * std::size_t(w) + pad));
    Bytes out = bmpHeaderBytes(h);
    // Filler runs through 0xA0 to 0xAF, so a reader that starts at byte 54 instead of the pixel
    // offset picks up wrong colours.
    for (std::size_t i = 0; i < gap; ++i)
        out.push_back(static_cast<unsigned char>(0xA0 + i % 16));
    for (int y = rows - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const Color c = testPixel(x, y);
            out.push_back(static_cast<unsigned char>(c.b));
            out.push_back(static_cast<unsigned char>(c.g));
            out.push_back(static_cast<unsigned char>(c.r));
        }
        out.insert(out.end(), pad, 0xEE);
    }
    return out;
}

// A stream that cannot tell its size and hands out data in small pieces,
// as a pipe would.
class PipeArchive : public Archive {
public:
    explicit PipeArchive(Bytes bytes) : Archive(false), inner_(std::move(bytes)) {}
    std::size_t read(void* buf, std::size_t n) override {
        // A request for more than 4093 bytes is answered only in part, so the reader has to keep
        // asking. 4093 is a multiple of neither 3 nor 4, so the pieces do not line up with pixels
        // or rows.
        return inner_.read(buf, std::min<std::size_t>(n, 4093));
    }
    void write(const void*, std::size_t) override {}

private:
    MemoryArchive inner_;
};

// Opens `file` into `doc` through a fresh archive. Both kinds of archive carry the same bytes, so
// a difference in outcome comes only from the short reads and the size that a pipe cannot tell.
void load(CPexaryDoc& doc, const Bytes& file, bool pipe = false) {
    if (pipe) {
        PipeArchive ar(file);
        doc.Serialize(ar);
    } else {
        MemoryArchive ar(file);
        doc.Serialize(ar);
    }
}

// An archive built without bytes makes the same Serialize call write instead of read; what it
// collected is the saved file.
Bytes save(CPexaryDoc& doc) {
    MemoryArchive ar;
    doc.Serialize(ar);
    return ar.bytes();
}

// Compares field by field without stopping, so one failure does not hide the next. A field added
// to ImageZones needs a line here, or a refused load could change it unnoticed.
void expectSameZones(const ImageZones& a, const ImageZones& b) {
    EXPECT_EQ(a.srcWidth, b.srcWidth);
    EXPECT_EQ(a.srcHeight, b.srcHeight);
    EXPECT_EQ(a.dispWidth, b.dispWidth);
    EXPECT_EQ(a.dispHeight, b.dispHeight);
    EXPECT_EQ(a.bWidth, b.bWidth);
    EXPECT_EQ(a.bHeight, b.bHeight);
    EXPECT_EQ(a.selWidth, b.selWidth);
    EXPECT_EQ(a.selHeight, b.selHeight);
    EXPECT_EQ(a.cWidth, b.cWidth);
    EXPECT_EQ(a.cHeight, b.cHeight);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.hasA, b.hasA);
    EXPECT_EQ(a.hasB, b.hasB);
    EXPECT_EQ(a.hasC, b.hasC);
    EXPECT_EQ(a.rebuildPending, b.rebuildPending);
    EXPECT_EQ(a.zonesShown, b.zonesShown);
    EXPECT_EQ(a.frameHalfWidth, b.frameHalfWidth);
    EXPECT_EQ(a.frameHalfHeight, b.frameHalfHeight);
    EXPECT_EQ(a.selX, b.selX);
    EXPECT_EQ(a.selY, b.selY);
    // The grids go through EXPECT_TRUE so that a mismatch does not print their cells.
    EXPECT_TRUE(a.gridA == b.gridA);
    EXPECT_TRUE(a.gridB == b.gridB);
    EXPECT_TRUE(a.gridC == b.gridC);
}

// A document holding a small picture in all three zones, with flags a fresh
// open would not produce, so that any change shows.
void prepare(CPexaryDoc& doc) {
    // Takes up messages shown during this set-up, so they do not mix with the capture a test
    // creates afterwards.
    ScopedMessageCapture quiet;
    Header h;
    h.width = 5;
    h.height = 3;
    load(doc, bmpFile(h));
    // One marked cell in B and one in C reveal a load that clears or rebuilds those grids without
    // touching their sizes.
    doc.zones.gridB[1][1] = Color::fromInts(1, 2, 3);
    doc.zones.gridC[2][2] = Color::fromInts(4, 5, 6);
    // A successful open ends with hasB and hasC at 0 and rebuildPending at 1, so the values here
    // are the opposite ones.
    doc.zones.hasB = 1;
    doc.zones.hasC = 1;
    doc.zones.rebuildPending = 0;
    doc.zones.selX = 0;
    doc.zones.selY = 0;
}

// Puts a picture straight into zone C without running a filter. `columnMajor` must hold w * h
// colours; cell (x, y) is entry x * h + y, so in a 2 x 2 picture (1, 0) is entry 2.
void setPictureC(CPexaryDoc& doc, int w, int h, const std::vector<Color>& columnMajor) {
    doc.zones.cWidth = w;
    doc.zones.cHeight = h;
    doc.zones.resizeGrid(doc.zones.gridC, w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            doc.zones.gridC[x][y] = columnMajor[std::size_t(x) * h + y];
    // Without this flag the document counts zone C as empty and saves nothing, whatever the grid
    // holds.
    doc.zones.hasC = 1;
}

// ---- writer ----------------------------------------------------------------

TEST(BmpWriter, OneByOnePictureIsFiftyEightBytes) {
    CPexaryDoc doc;
    setPictureC(doc, 1, 1, {Color::fromInts(10, 20, 30)});
    // Written out byte by byte rather than through bmpHeaderBytes, so a mistake shared by that
    // helper and the writer cannot go unseen. The one pixel takes 3 bytes and 1 of padding: 54 + 4
    // = 58.
    const Bytes expected = {
        'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0,  0,  0, // file header
        40,  0,   0,  0, 1, 0, 0, 0, 1, 0, 0,  0,         // info size, width, height
        1,   0,   24, 0,                                  // planes, bits per pixel
        0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,
        0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 30, 20, 10, 0, // blue, green, red, padding
    };
    EXPECT_EQ(save(doc), expected);
}

struct WriteCase {
    const char* name;
    int w, h;
    std::vector<Color> cells; // column-major
    unsigned fileSize;
    Bytes pixels; // everything after the header
};

TEST(BmpWriter, RowsAreBottomUpBgrWithPadding) {
    // Widths 1 to 4 cover each possible padding. In the 2 x 2 case the bottom row is (7, 8, 9),
    // (10, 11, 12), so the pixels begin 9, 8, 7, 12, 11, 10 and two zeros, and the top row
    // follows.
    const WriteCase cases[] = {
        {"2 x 2",
         2,
         2,
         {Color::fromInts(1, 2, 3), Color::fromInts(7, 8, 9), Color::fromInts(4, 5, 6),
          Color::fromInts(10, 11, 12)},
         70,
         {9, 8, 7, 12, 11, 10, 0, 0, 3, 2, 1, 6, 5, 4, 0, 0}},
        {"3 x 1",
         3,
         1,
         {Color::fromInts(1, 2, 3), Color::fromInts(4, 5, 6), Color::fromInts(7, 8, 9)},
         66,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0}},
        {"4 x 1",
         4,
         1,
         {Color::fromInts(1, 2, 3), Color::fromInts(4, 5, 6), Color::fromInts(7, 8, 9),
          Color::fromInts(255, 0, 128)},
         66,
         {3, 2, 1, 6, 5, 4, 9, 8, 7, 128, 0, 255}},
        {"1 x 3",
         1,
         3,
         {Color::fromInts(1, 1, 1), Color::fromInts(2, 2, 2), Color::fromInts(3, 3, 3)},
         66,
         {3, 3, 3, 0, 2, 2, 2, 0, 1, 1, 1, 0}},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        CPexaryDoc doc;
        setPictureC(doc, c.w, c.h, c.cells);
        Header h;
        h.width = c.w;
        h.height = c.h;
        h.fileSize = c.fileSize;
        Bytes expected = bmpHeaderBytes(h);
        expected.insert(expected.end(), c.pixels.begin(), c.pixels.end());
        EXPECT_EQ(save(doc), expected);
        // Checks the table itself: the hand-written pixel bytes plus the header must add up to the
        // size the case declares.
        EXPECT_EQ(expected.size(), c.fileSize);
    }
}

TEST(BmpWriter, PicturesWithoutPixelsWriteOnlyTheHeader) {
    // However wide a picture without rows, or however tall one without
    // columns: nothing to allocate and no rows to write.
    const std::pair<int, int> sizes[] = {{2147483647, 0}, {0, 2147483647}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        CPexaryDoc doc;
        // Set by hand because setPictureC would step through 2147483647 columns even when there
        // are no rows.
        doc.zones.cWidth = w;
        doc.zones.cHeight = h;
        doc.zones.resizeGrid(doc.zones.gridC, w, h);
        doc.zones.hasC = 1;
        Header header;
        header.width = w;
        header.height = h;
        header.fileSize = 54;
        EXPECT_EQ(save(doc), bmpHeaderBytes(header));
    }
}

TEST(BmpWriter, EmptyZoneCWritesNothing) {
    CPexaryDoc doc;
    setPictureC(doc, 2, 2, std::vector<Color>(4));
    // The four cells stay in place, so it is the flag and not an empty grid that stops the save.
    doc.zones.hasC = 0;
    ScopedMessageCapture capture;
    // The archive is kept here instead of calling save(), which returns only the bytes and could
    // not answer abandoned().
    MemoryArchive ar;
    doc.Serialize(ar);
    EXPECT_TRUE(ar.bytes().empty());
    EXPECT_TRUE(ar.abandoned());
    EXPECT_EQ(capture.messages, std::vector<std::string>{kNoImageInZoneC});
}

// ---- reader ----------------------------------------------------------------

void expectPictureA(const ImageZones& z, int w, int h) {
    // The sizes are asserted first because a failed assertion leaves this helper before at() is
    // called with positions outside the grid. The calling test itself still goes on.
    ASSERT_EQ(z.srcWidth, w);
    ASSERT_EQ(z.srcHeight, h);
    ASSERT_EQ(z.gridA.width(), w);
    ASSERT_EQ(z.gridA.height(), h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            ASSERT_EQ(z.gridA.at(x, y), testPixel(x, y)) << x << "," << y;
}

TEST(BmpReader, ReadsPicturesOfEveryPaddingAndFitsThem) {
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 2}, {3, 1},    {4, 1},
                                         {5, 3}, {7, 9}, {700, 360}};
    // The 700 x 360 file has 54 + 360 * 2100 = 756054 bytes, so a pipe needs at least 185 reads to
    // deliver it.
    for (const bool pipe : {false, true})
        for (const auto& [w, hgt] : sizes) {
            SCOPED_TRACE(testing::Message() << w << " x " << hgt << (pipe ? " from a pipe" : ""));
            CPexaryDoc doc;
            // Set beforehand so that the zeros expected below can only come from the load.
            doc.zones.hasB = doc.zones.hasC = 1;
            Header h;
            h.width = w;
            h.height = hgt;
            ScopedMessageCapture capture;
            load(doc, bmpFile(h), pipe);
            EXPECT_TRUE(capture.messages.empty());
            expectPictureA(doc.zones, w, hgt);
            EXPECT_EQ(doc.zones.hasA, 1);
            EXPECT_EQ(doc.zones.hasB, 0);
            EXPECT_EQ(doc.zones.hasC, 0);
            EXPECT_EQ(doc.zones.rebuildPending, 1);
            EXPECT_EQ(doc.zones.zonesShown, 1);
            // Zone B is at most 350 wide: the widths up to 7 are kept and 700 becomes 350.
            EXPECT_EQ(doc.zones.bWidth, std::min(w, 350));
        }
}

TEST(BmpReader, BytesAfterTheLastRowAreIgnored) {
    Header h;
    h.width = 3;
    h.height = 2;
    Bytes file = bmpFile(h);
    // The header was built before these bytes were added, so it still declares 54 + 2 * 12 = 78
    // bytes while the file has 178.
    file.insert(file.end(), 100, 0x55);
    CPexaryDoc doc;
    ScopedMessageCapture capture;
    load(doc, file);
    EXPECT_TRUE(capture.messages.empty());
    expectPictureA(doc.zones, 3, 2);
}

TEST(BmpReader, RoundTripGivesBackPictureC) {
    CPexaryDoc doc;
    std::vector<Color> cells;
    // Green is 255 - i and so differs in every cell, which makes a misplaced cell visible. Width 5
    // also puts a padding byte in each row.
    for (int i = 0; i < 5 * 3; ++i)
        cells.push_back(Color::fromInts(i * 17 % 256, 255 - i, i * i % 256));
    setPictureC(doc, 5, 3, cells);
    const Bytes file = save(doc);

    CPexaryDoc reread;
    ScopedMessageCapture capture;
    load(reread, file);
    EXPECT_TRUE(capture.messages.empty());
    EXPECT_EQ(reread.zones.srcWidth, 5);
    EXPECT_EQ(reread.zones.srcHeight, 3);
    for (int x = 0; x < 5; ++x)
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(reread.zones.gridA.at(x, y), doc.zones.gridC[x][y]) << x << "," << y;
    EXPECT_EQ(reread.zones.hasA, 1);
    EXPECT_EQ(reread.zones.dispWidth, 5);
    EXPECT_EQ(reread.zones.dispHeight, 3);
}

TEST(BmpReader, EmptyPicturesLoad) {
    const std::pair<int, int> sizes[] = {{0, 0}, {0, 4}, {4, 0}, {2147483647, 0}, {0, 2147483647}};
    for (const auto& [w, hgt] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << hgt);
        CPexaryDoc doc;
        Header h;
        h.width = w;
        h.height = hgt;
        ScopedMessageCapture capture;
        // The header alone is a complete file here: with no rows or no columns there are no pixel
        // bytes to miss, so no end-of-file message may appear.
        load(doc, bmpHeaderBytes(h));
        EXPECT_TRUE(capture.messages.empty());
        EXPECT_EQ(doc.zones.hasA, 1);
        EXPECT_EQ(doc.zones.srcWidth, w);
        EXPECT_EQ(doc.zones.srcHeight, hgt);
        EXPECT_TRUE(doc.zones.gridA.empty());
    }
}

struct OtherToolCase {
    const char* name;
    std::uint32_t infoSize;
    std::uint32_t pixelOffset;
    std::size_t gapBytes; // bytes between the 54-byte header and the pixels
};

TEST(BmpReader, HonoursThePixelOffsetOfLargerHeaders) {
    // The offset counts from the start of the file, so the gap is the offset minus 54: 14 + 108 =
    // 122 leaves 68 for V4 and 14 + 124 = 138 leaves 84 for V5. The last two cases have their
    // pixels at byte 54.
    const OtherToolCase cases[] = {
        {"V4 header", 108, 122, 68},
        {"V5 header", 124, 138, 84},
        {"info header plus 2 spare bytes", 40, 56, 2},
        {"offset below 54 means 54", 40, 0, 0},
        {"offset 26 means 54", 40, 26, 0},
    };
    for (const OtherToolCase& c : cases)
        for (const bool pipe : {false, true}) {
            SCOPED_TRACE(c.name);
            Header h;
            h.width = 6;
            h.height = 5;
            h.infoSize = c.infoSize;
            h.pixelOffset = c.pixelOffset;
            CPexaryDoc doc;
            ScopedMessageCapture capture;
            load(doc, bmpFile(h, c.gapBytes), pipe);
            EXPECT_TRUE(capture.messages.empty());
            expectPictureA(doc.zones, 6, 5);
        }
}

struct RefusalCase {
    const char* name;
    Bytes file;
    const char* message;
    const char* pipeMessage = nullptr; // when a pipe gets another message
};

std::vector<RefusalCase> refusalCases() {
    // Starts from a 2 x 2 picture, 54 + 2 * 8 = 70 bytes, and changes the header before the file
    // is built. The pixels stay valid 24-bit rows at byte 54, so the changed field alone must
    // cause the refusal.
    auto withHeader = [](auto change) {
        Header h;
        h.width = 2;
        h.height = 2;
        change(h);
        return bmpFile(h);
    };
    std::vector<RefusalCase> cases;
    const Bytes good = withHeader([](Header&) {});
    cases.push_back({"empty file", {}, kMismatchFileFormat});
    // One byte short of a header is a wrong format; a full header with nothing behind it, tested
    // below, is an early end.
    cases.push_back({"53 bytes", Bytes(good.begin(), good.begin() + 53), kMismatchFileFormat});
    Bytes bx = good;
    bx[1] = 'X';
    cases.push_back({"signature BX", bx, kMismatchFileFormat});
    Bytes mb = good;
    std::swap(mb[0], mb[1]);
    cases.push_back({"signature MB", mb, kMismatchFileFormat});
    // Negative sizes are patched into the finished bytes, width at 18 and height at 22, because
    // bmpFile computes its rows from the header and cannot work with a negative number.
    Bytes negW = good;
    testfiles::putLe(negW, 18, std::uint32_t(-2), 4);
    cases.push_back({"negative width", negW, kMismatchFileFormat});
    Bytes negH = good;
    testfiles::putLe(negH, 22, std::uint32_t(-2), 4);
    cases.push_back({"negative height (top-down)", negH, kMismatchFileFormat});
    cases.push_back({"32 bits per pixel", withHeader([](Header& h) { h.bitsPerPixel = 32; }),
                     kMismatchFileFormat});
    cases.push_back({"8 bits per pixel", withHeader([](Header& h) { h.bitsPerPixel = 8; }),
                     kMismatchFileFormat});
    cases.push_back({"planes 0", withHeader([](Header& h) { h.planes = 0; }), kMismatchFileFormat});
    cases.push_back({"planes 2", withHeader([](Header& h) { h.planes = 2; }), kMismatchFileFormat});
    cases.push_back({"run-length compressed", withHeader([](Header& h) { h.compression = 1; }),
                     kMismatchFileFormat});
    cases.push_back(
        {"bit fields", withHeader([](Header& h) { h.compression = 3; }), kMismatchFileFormat});

    // 2 x 2 declared, 8 bytes of pixels: the first row only.
    cases.push_back(
        {"one row of two", Bytes(good.begin(), good.begin() + 54 + 8), kUnexpectedEndOfFile});
    // The missing byte is padding, as rows of width 2 end with two such bytes. All colours are
    // there, yet the row counts as incomplete.
    cases.push_back(
        {"last byte missing", Bytes(good.begin(), good.end() - 1), kUnexpectedEndOfFile});
    cases.push_back({"header only", Bytes(good.begin(), good.begin() + 54), kUnexpectedEndOfFile});
    // A file too short for its declared rows ends early, however large the
    // picture it declares; a pipe cannot tell its size, so a picture above
    // 4 GiB of pixels is refused there by its header alone.
    auto declared = [](std::int32_t w, std::int32_t h) {
        Bytes file = bmpHeaderBytes(Header{w, h});
        file.insert(file.end(), 1000, 0);
        return file;
    };
    cases.push_back({"declares 2^31 - 1 squared", declared(2147483647, 2147483647),
                     kUnexpectedEndOfFile, kMismatchFileFormat});
    cases.push_back(
        {"one row of 6 GB", declared(2147483647, 1), kUnexpectedEndOfFile, kMismatchFileFormat});
    // A row of 65536 pixels takes 196608 bytes. 21846 rows make 4295098368 bytes, above 2^32 =
    // 4294967296, while the 21845 rows used further down make 4294901760 and stay below it.
    cases.push_back(
        {"one byte over 4 GiB", declared(65536, 21846), kUnexpectedEndOfFile, kMismatchFileFormat});
    Bytes fourPixels = bmpHeaderBytes(Header{60000, 40000});
    fourPixels.insert(fourPixels.end(), 4, 0);
    cases.push_back({"58 bytes declaring 60000 x 40000", fourPixels, kUnexpectedEndOfFile,
                     kMismatchFileFormat});
    cases.push_back({"just under 4 GiB", declared(65536, 21845), kUnexpectedEndOfFile});
    cases.push_back({"declares 30000 squared", declared(30000, 30000), kUnexpectedEndOfFile});
    // This offset does not fit a signed 32-bit number. Taken as negative it would count as below
    // 54, and the file would load.
    cases.push_back({"pixel offset past the end",
                     withHeader([](Header& h) { h.pixelOffset = 4000000000u; }),
                     kUnexpectedEndOfFile});
    // 62 is 54 plus one row of 8 bytes, so only 8 of the 16 pixel bytes needed are left.
    cases.push_back({"pixel offset eats a row", withHeader([](Header& h) { h.pixelOffset = 62; }),
                     kUnexpectedEndOfFile});
    return cases;
}

TEST(BmpReader, RefusedFilesShowTheirMessageAndChangeNothing) {
    for (const RefusalCase& c : refusalCases())
        for (const bool pipe : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (pipe ? " from a pipe" : ""));
            CPexaryDoc doc;
            prepare(doc);
            // A second document prepared the same way serves as the picture of the state before
            // the load.
            CPexaryDoc before;
            prepare(before);
            // Created after both documents are ready, so the list must hold exactly the one
            // message of the load under test.
            ScopedMessageCapture capture;
            load(doc, c.file, pipe);
            const char* message = pipe && c.pipeMessage ? c.pipeMessage : c.message;
            EXPECT_EQ(capture.messages, std::vector<std::string>{message});
            expectSameZones(doc.zones, before.zones);
        }
}

// An endless stream of pixel bytes that cannot tell its size, as from a pipe.
class EndlessArchive : public Archive {
public:
    explicit EndlessArchive(Bytes header) : Archive(false), header_(std::move(header)) {}
    // Fills every request completely: first the header, then 0x5A without end. `delivered` runs on
    // across calls and so marks the position in the stream.
    std::size_t read(void* buf, std::size_t n) override {
        auto* out = static_cast<unsigned char*>(buf);
        for (std::size_t i = 0; i < n; ++i, ++delivered)
            out[i] = delivered < header_.size() ? header_[delivered] : 0x5A;
        return n;
    }
    void write(const void*, std::size_t) override {}
    // Public so that a test can see how far the reader got.
    std::uint64_t delivered = 0;

private:
    Bytes header_;
};

TEST(BmpReader, HugeHeaderBeforeEndlessDataIsRefusedBeforeAnyRow) {
    CPexaryDoc doc;
    prepare(doc);
    CPexaryDoc before;
    prepare(before);
    EndlessArchive ar(bmpHeaderBytes(Header{2147483647, 2147483647}));
    ScopedMessageCapture capture;
    doc.Serialize(ar);
    EXPECT_EQ(capture.messages, std::vector<std::string>{kMismatchFileFormat});
    // Exactly the header was consumed, so the size check came before any pixel was requested; the
    // reader may not fetch ahead either.
    EXPECT_EQ(ar.delivered, 54u);
    expectSameZones(doc.zones, before.zones);
}

TEST(BmpReader, RefusalKeepsAPictureThatWasShown) {
    // After a successful open the flags say A is shown; a refused file must
    // not leave them describing a half-read picture.
    CPexaryDoc doc;
    Header h;
    h.width = 4;
    h.height = 4;
    // Covers both loads, so the single message expected at the end also proves that the first load
    // showed none.
    ScopedMessageCapture capture;
    load(doc, bmpFile(h));
    h.width = 9;
    h.height = 9;
    Bytes truncated = bmpFile(h);
    // Rows of width 9 take 28 bytes, so cutting 30 removes the top row and 2 bytes of the one
    // below. Seven complete rows can be read before the data ends.
    truncated.resize(truncated.size() - 30);
    load(doc, truncated);
    EXPECT_EQ(capture.messages, std::vector<std::string>{kUnexpectedEndOfFile});
    expectPictureA(doc.zones, 4, 4);
    EXPECT_EQ(doc.zones.dispWidth, 4);
    EXPECT_EQ(doc.zones.hasA, 1);
}

} // namespace
