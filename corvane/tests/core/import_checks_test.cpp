// What the import checks of a file before any decoder reads it: what a
// PNG's compressed metadata inflates to, a JPEG cut short, and the limits
// the environment sets.

#include "store/ImportChecks.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes operator+(Bytes a, const Bytes& b) {
    const std::size_t at = a.size();
    a.resize(at + b.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        a[at + i] = b[i];
    }
    return a;
}

Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A zlib stream that inflates to exactly the given number of bytes, so the count a test expects is
// known beforehand.
Bytes Deflated(std::size_t letters) {
    const Bytes plain(letters, 'a');
    // size goes in as the room in out and comes back as the length written, to which out is then
    // cut.
    uLongf size = compressBound(uLong(letters));
    Bytes out(size);
    compress2(out.data(), &size, plain.data(), uLong(letters), 9);
    out.resize(size);
    return out;
}

// A chunk with a checksum of zeros: the count does not look at it.
Bytes Chunk(const char* type, const Bytes& data) {
    // Filled by index: the optimizer warns wrongly about inserting into a
    // short vector.
    Bytes out(8 + data.size() + 4, 0);
    // The length is big-endian and covers the data alone, not the type or the checksum: 13 bytes
    // of data give 0, 0, 0, 13.
    for (int i = 0; i < 4; ++i) {
        out[std::size_t(i)] = static_cast<unsigned char>(data.size() >> (24 - 8 * i));
        out[std::size_t(4 + i)] = static_cast<unsigned char>(type[i]);
    }
    for (std::size_t i = 0; i < data.size(); ++i) {
        out[8 + i] = data[i];
    }
    return out;
}

const Bytes kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

Bytes Png(const Bytes& chunks) {
    return kPngSignature + Chunk("IHDR", Bytes(13, 1)) + chunks + Chunk("IEND", {});
}

// The bytes in an unlinked temporary file, open for reading.
class OpenBytes {
public:
    // The checks read through the descriptor and would miss bytes still held in the stream's
    // buffer, hence the flush. It leaves the descriptor at the end of the file, so a check has to
    // find the start by itself.
    explicit OpenBytes(const Bytes& bytes) : m_file(std::tmpfile()) {
        std::fwrite(bytes.data(), 1, bytes.size(), m_file);
        std::fflush(m_file);
    }
    // Closing also deletes the file and ends the descriptor handed out by Fd(). A copy would close
    // the same stream twice, so copying is deleted.
    ~OpenBytes() { std::fclose(m_file); }
    OpenBytes(const OpenBytes&) = delete;
    OpenBytes& operator=(const OpenBytes&) = delete;
    int Fd() const { return fileno(m_file); }

private:
    std::FILE* m_file;
};

TEST(ImportChecks, PngMetadataIsCountedInflated) {
    // The zero ends the keyword. What follows depends on the chunk type: zTXt has one method byte,
    // iTXt a compression flag, a method byte and two zero-terminated strings before its text.
    const Bytes keyword = Text("Comment") + Bytes{0};
    const Bytes idat = Chunk("IDAT", Deflated(10));
    struct Case {
        const char* name;
        Bytes file;
        std::uint64_t limit;
        // Only what compressed metadata inflates to is counted: plain text and pixel data give 0,
        // and so does a file without the full signature.
        std::uint64_t counted;
    };
    const Case cases[] = {
        {"zTXt", Png(Chunk("zTXt", keyword + Bytes{0} + Deflated(1000))), 1 << 20, 1000},
        {"iTXt compressed",
         Png(Chunk("iTXt", keyword + Bytes{1, 0} + Text("en") + Bytes{0} + Text("Note") + Bytes{0} +
                               Deflated(700))),
         1 << 20, 700},
        {"iTXt plain", Png(Chunk("iTXt", keyword + Bytes{0, 0, 0, 0} + Bytes(900, 'a'))), 1 << 20,
         0},
        {"iCCP", Png(Chunk("iCCP", Text("icc") + Bytes{0, 0} + Deflated(500))), 1 << 20, 500},
        {"tEXt and pixels", Png(Chunk("tEXt", keyword + Bytes(800, 'a')) + idat), 1 << 20, 0},
        {"after the pixels", Png(idat + Chunk("zTXt", keyword + Bytes{0} + Deflated(300))), 1 << 20,
         300},
        {"not a PNG", Bytes{'G', 'I', 'F', '8', '9', 'a'}, 1 << 20, 0},
        {"cut in its header", Bytes(kPngSignature.begin(), kPngSignature.end() - 1), 1 << 20, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenBytes file(c.file);
        EXPECT_EQ(PngInflatedMetadataBytes(file.Fd(), c.limit), c.counted);
        // The file's own offset is left where it was.
        EXPECT_EQ(::lseek(file.Fd(), 0, SEEK_CUR), off_t(c.file.size()));
    }
}

// A bomb costs no more than the limit to find: the count stops past it.
TEST(ImportChecks, PngMetadataCountStopsPastTheLimit) {
    const Bytes text = Chunk("zTXt", Bytes{'a', 0, 0} + Deflated(4 << 20));
    // A hundred of them.
    Bytes chunks(100 * text.size());
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        chunks[i] = text[i % text.size()];
    }
    const OpenBytes file(Png(chunks));
    // Each chunk inflates to 4 MiB, 400 MiB for them all. The first stays under the limit of 5 MiB
    // and the second passes it; stopping there leaves at most 8 MiB, within the bound of 9 below.
    const std::uint64_t counted = PngInflatedMetadataBytes(file.Fd(), 5 << 20);
    EXPECT_GT(counted, 5u << 20);
    EXPECT_LT(counted, 9u << 20);
}

TEST(ImportChecks, JpegCutShort) {
    const Bytes soi{0xFF, 0xD8};
    // The two length bytes count themselves: 6 is 2 for the length and 4 for the letters.
    const Bytes app0{0xFF, 0xE0, 0, 6, 'J', 'F', 'I', 'F'};
    // An EXIF block whose thumbnail has an end marker of its own.
    const Bytes exif{0xFF, 0xE1, 0, 6, 0xFF, 0xD8, 0xFF, 0xD9};
    const Bytes sos{0xFF, 0xDA, 0, 4, 1, 2};
    // FF 00 stands for a data byte FF, and FF D3 is a restart marker. Neither ends the scan, so
    // the file is whole only if FF D9 follows.
    const Bytes data{0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD3, 0x56};
    const Bytes eoi{0xFF, 0xD9};
    struct Case {
        const char* name;
        Bytes file;
        bool cut;
    };
    const Case cases[] = {
        {"whole", soi + app0 + sos + data + eoi, false},
        {"trailing bytes after the end", soi + app0 + sos + data + eoi + Bytes{1, 2, 3}, false},
        {"cut in the scan", soi + app0 + sos + data, true},
        {"cut after a stuffed byte", soi + app0 + sos + Bytes{0x12, 0xFF}, true},
        {"end marker only in the thumbnail", soi + exif + sos + data, true},
        {"cut in a header", soi + Bytes{0xFF, 0xE0, 0, 6, 'J'}, true},
        {"not a JPEG", Bytes{0x89, 'P', 'N', 'G'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenBytes file(c.file);
        EXPECT_EQ(JpegIsCutShort(file.Fd()), c.cut);
    }
}

TEST(ImportChecks, LimitsFromTheEnvironment) {
    struct Case {
        const char* variable;
        const char* value;
        bool taken;
    };
    // The bounds differ by variable: 0 is refused for the side but taken for the metadata, and
    // 1431655765 is the last pixel count taken. An empty value is refused, unlike an unset
    // variable, which leaves the default. The 23-digit number does not fit 64 bits and must be
    // refused, not wrapped.
    const Case cases[] = {
        {kImportPixelsVariable, "30000000", true},
        {kImportPixelsVariable, "1431655765", true},
        {kImportPixelsVariable, "1431655766", false},
        {kImportPixelsVariable, "", false},
        {kImportPixelsVariable, "-5", false},
        {kImportPixelsVariable, "+5", false},
        {kImportPixelsVariable, " 5", false},
        {kImportPixelsVariable, "5 ", false},
        {kImportPixelsVariable, "3,000", false},
        {kImportSideVariable, "0", false},
        {kImportMetadataVariable, "0", true},
        {kImportMetadataVariable, "4097", false},
        {kImportSideVariable, "99999999999999999999999", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
        ::setenv(c.variable, c.value, 1);
        const ImportLimitsReading reading = ImportLimitsFromEnvironment();
        ::unsetenv(c.variable);
        EXPECT_EQ(reading.refusal.empty(), c.taken) << reading.refusal;
    }
    // The loop unset each variable after reading it, so none of the three is set here and the
    // defaults show.
    const ImportLimitsReading defaults = ImportLimitsFromEnvironment();
    EXPECT_EQ(defaults.refusal, "");
    EXPECT_EQ(defaults.limits.pixels, kDefaultImportLimits.pixels);
    ::setenv(kImportMetadataVariable, "3", 1);
    // The variable counts in MiB and the limit in bytes: 3 becomes 3 * 1048576 = 3145728.
    EXPECT_EQ(ImportLimitsFromEnvironment().limits.metadataBytes, 3u << 20);
    ::unsetenv(kImportMetadataVariable);
}

} // namespace
