// --import and --export: pictures in the toolkit's formats, run through the
// real program.

#include "support/BatchTestSupport.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

using namespace batchtest;

namespace {

Rgb stripes(int x, int y) {
    return Rgb{(x * 7) % 256, (y * 5) % 256, (x + y) % 256};
}

// The PNG chunk checksum.
std::uint32_t crc32(const Bytes& bytes, std::size_t from, std::size_t to) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBe(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(v >> shift));
}

// A 70-byte PNG whose header declares width x height RGB pixels and whose
// data stream is a few bytes: the shape of a decompression bomb.
Bytes pngDeclaring(std::uint32_t width, std::uint32_t height) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const Bytes& data) {
        putBe(png, std::uint32_t(data.size()));
        const std::size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        putBe(png, crc32(png, start, png.size()));
    };
    Bytes header;
    putBe(header, width);
    putBe(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    return png;
}

struct Chunk {
    const char* type;
    Bytes data;
};

// A PNG of width x height pixels whose rows are all `row` (filter byte
// included), deflated as encoders do, so a large picture is a small file;
// `before` go between the header and the pixels.
Bytes pngOf(std::uint32_t width, std::uint32_t height, int depth, int colourType, const Bytes& row,
            const std::vector<Chunk>& before = {}) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const Bytes& data) {
        putBe(png, std::uint32_t(data.size()));
        const std::size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        putBe(png, crc32(png, start, png.size()));
    };
    Bytes header;
    putBe(header, width);
    putBe(header, height);
    header.insert(header.end(), {std::uint8_t(depth), std::uint8_t(colourType), 0, 0, 0});
    chunk("IHDR", header);
    for (const Chunk& c : before)
        chunk(c.type, c.data);
    z_stream z{};
    deflateInit(&z, 9);
    Bytes data(64 * 1024);
    Bytes pixels;
    for (std::uint32_t y = 0; y <= height; ++y) {
        z.next_in = const_cast<Bytef*>(row.data());
        z.avail_in = y < height ? uInt(row.size()) : 0;
        const int flush = y < height ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = data.data();
            z.avail_out = uInt(data.size());
            deflate(&z, flush);
            pixels.insert(pixels.end(), data.begin(), data.end() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", pixels);
    chunk("IEND", {});
    return png;
}

// A 1-bit grey PNG of width x height, all stripes.
Bytes bitPng(std::uint32_t width, std::uint32_t height) {
    Bytes row((width + 7) / 8 + 1, 0x55);
    row[0] = 0;
    return pngOf(width, height, 1, 0, row);
}

// A compressed text chunk of `size` letters.
Chunk zText(std::size_t size) {
    const Bytes text(size, 'a');
    Bytes data{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    uLongf packed = compressBound(uLong(size));
    Bytes compressed(packed);
    compress2(compressed.data(), &packed, text.data(), uLong(size), 9);
    data.insert(data.end(), compressed.begin(), compressed.begin() + std::ptrdiff_t(packed));
    return {"zTXt", data};
}

// Sets an environment variable for the program runs of one scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        if (value)
            ::setenv(name, value, 1);
    }
    ~ScopedVariable() { ::unsetenv(name_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
};

// `jpeg` with the size in its frame header replaced.
Bytes jpegDeclaring(Bytes jpeg, std::uint16_t width, std::uint16_t height) {
    for (std::size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
            jpeg[i + 6] = static_cast<unsigned char>(height);
            jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
            jpeg[i + 8] = static_cast<unsigned char>(width);
            return jpeg;
        }
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// The filter chain of a photo: a JPEG in, a PNG out. The PNG holds exactly
// the zone C that --save writes for the same chain, and a BMP exported is
// the --save file byte for byte.
TEST(PictureSteps, JpegInBlurPngOutIsZoneCOfTheSameChain) {
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(420, 300, stripes));
    ASSERT_EQ(runPexary({"--open", dir / "in.bmp", "--select", "0,0", "--copy-b-to-c", "--export",
                         dir / "photo.jpg"},
                        dir.path())
                  .status,
              0);

    const RunResult chain =
        runPexary({"--import", dir / "photo.jpg", "--select", "0,0", "--blur", "2", "--export",
                   dir / "out.png", "--export", dir / "out.bmp", "--save", dir / "saved.bmp"},
                  dir.path());
    EXPECT_EQ(chain.status, 0);
    EXPECT_EQ(chain.err, "");
    const Bytes png = readFile(dir / "out.png");
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8),
              (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(readFile(dir / "out.bmp"), readFile(dir / "saved.bmp"));

    // Zone C is at most 350 x 350, so the PNG imported again is picture A
    // whole, and zone B and C of it are the same pixels.
    ASSERT_EQ(runPexary({"--import", dir / "out.png", "--select", "0,0", "--copy-b-to-c", "--save",
                         dir / "back.bmp"},
                        dir.path())
                  .status,
              0);
    EXPECT_EQ(readFile(dir / "back.bmp"), readFile(dir / "saved.bmp"));
}

TEST(PictureSteps, RefusalsAreOneMessageAndStatusOne) {
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(420, 300, stripes));
    writeFile(dir / "text.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    // The MNG reader reports success for this and gives no picture.
    Bytes damaged{0x8a, 'M', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    damaged.resize(28, 0);
    writeFile(dir / "damaged.mng", damaged);
    fs::create_directory(dir / "folder.png");
    ASSERT_EQ(runPexary({"--open", dir / "in.bmp", "--select", "0,0", "--copy-b-to-c", "--export",
                         dir / "whole.jpg"},
                        dir.path())
                  .status,
              0);
    const Bytes whole = readFile(dir / "whole.jpg");
    fs::remove(dir / "whole.jpg");
    writeFile(dir / "cut.jpg",
              Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    const Bytes png = bitPng(300, 200);
    writeFile(dir / "cut.png", Bytes(png.begin(), png.end() - 40));
    // A TIFF whose directory runs past the end of the file.
    writeFile(dir / "broken.tif", Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 5, 0, 0, 1, 3, 0, 1, 0});
    const std::string cutJpeg = dir / "cut.jpg";
    const std::string cutPng = dir / "cut.png";
    const std::string tiff = dir / "broken.tif";
    const std::string ico = dir / "out.ico";
    const std::string nowhere = dir / "nowhere" / "out.png";
    const std::string underFile = dir / "in.bmp" / "out.png";
    const std::string in = dir / "in.bmp";
    const std::string mng = dir / "damaged.mng";
    const std::string tga = dir / "out.tga9";
    const std::string folder = dir / "folder.png";
    const std::string missing = dir / "missing.png";
    const std::string text = dir / "text.png";
    const std::string out = dir / "out.png";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string err;
    };
    const Case cases[] = {
        {"missing file",
         {"--import", missing},
         "Cannot import \"" + missing + "\": there is no such file.\n"},
        {"a folder",
         {"--import", folder},
         "Cannot import \"" + folder + "\": it is not a regular file.\n"},
        {"not a picture",
         {"--import", text},
         "Cannot import \"" + text + "\": Unsupported image format.\n"},
        {"read without a picture",
         {"--import", mng},
         "Cannot import \"" + mng + "\": the file holds no picture.\n"},
        {"zone C empty", {"--open", in, "--export", out}, "You haven't image in zone C!\n"},
        {"unknown extension",
         {"--open", in, "--select", "0,0", "--negative", "--export", tga},
         "Cannot export to \"" + tga +
             "\": the extension names no picture format that can be "
             "written ("},
        {"a JPEG cut short",
         {"--import", cutJpeg},
         "Cannot import \"" + cutJpeg + "\": the file ends before its picture does.\n"},
        // Nothing of what the decoders print themselves comes first.
        {"a PNG cut short", {"--import", cutPng}, "Cannot import \"" + cutPng + "\": "},
        {"a broken TIFF", {"--import", tiff}, "Cannot import \"" + tiff + "\": "},
        {"an icon of more than 256 x 256",
         {"--import", in, "--select", "0,0", "--negative", "--export", ico},
         "Cannot export to \"" + ico +
             "\": a .ico file cannot hold zone C as it is: its 350 x 300 pixels would become "
             "256 x 219.\n"},
        {"onto a folder",
         {"--open", in, "--select", "0,0", "--negative", "--export", folder},
         "Cannot export to \"" + folder + "\": it is a folder.\n"},
        {"into a missing folder",
         {"--open", in, "--select", "0,0", "--negative", "--export", nowhere},
         "Cannot export to \"" + nowhere + "\": the folder \"" + (dir / "nowhere").string() +
             "\" does not exist.\n"},
        {"under a file",
         {"--open", in, "--select", "0,0", "--negative", "--export", underFile},
         "Cannot export to \"" + underFile + "\": \"" + in + "\" is not a folder.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runPexary(c.arguments, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"broken.tif", "cut.jpg", "cut.png", "damaged.mng",
                                        "folder.png", "in.bmp", "text.png"}));
    EXPECT_TRUE(fs::is_empty(dir / "folder.png"));
}

TEST(PictureSteps, DecompressionBombIsRefusedWithinSmallMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(64, 48, stripes));
    ASSERT_EQ(runPexary({"--open", dir / "in.bmp", "--select", "0,0", "--copy-b-to-c", "--export",
                         dir / "small.jpg"},
                        dir.path())
                  .status,
              0);
    writeFile(dir / "bomb.png", pngDeclaring(100000, 100000));
    writeFile(dir / "bomb.jpg", jpegDeclaring(readFile(dir / "small.jpg"), 65000, 65000));

    // The libraries take up to about 100 MB of address space before any
    // step runs; a picture of the declared size would need gigabytes.
    ChildOptions limits;
    limits.addressSpaceBytes = rlim_t(100 + 64) << 20;
    // Raised to the most a BMP holds, the limits still refuse them.
    const ScopedVariable pixels("PEXARY_IMPORT_MAX_PIXELS", "1431655765");
    const ScopedVariable side("PEXARY_IMPORT_MAX_SIDE", "100000");
    const std::array<std::pair<const char*, const char*>, 2> bombs{
        {{"bomb.png", "100000 x 100000"}, {"bomb.jpg", "65000 x 65000"}}};
    for (const auto& [name, size] : bombs) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        const RunResult run = runPexary({"--import", path}, dir.path(), limits);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Cannot import \"" + path + "\": the picture has " + size +
                               " pixels, more than 1431655765 in all; the limit is 1431655765 "
                               "pixels (PEXARY_IMPORT_MAX_PIXELS raises it, up to 1431655765).\n");
    }
}

// The default limits at their edge, with small files of the shape bombs
// have: what is within them imports (the fuzz target runs with a lower
// pixel cap of its own, so only this shows it), one pixel or one byte more
// is refused with the limit and its variable named, and the variable
// raises the limit.
TEST(PictureSteps, DefaultLimitsAtTheirEdge) {
    ScratchFolder dir;
    writeFile(dir / "area.png", bitPng(4096, 4096));
    writeFile(dir / "area+1.png", bitPng(4096, 4097));
    writeFile(dir / "side.png", bitPng(32768, 1));
    writeFile(dir / "side+1.png", bitPng(32769, 1));
    const Bytes row{0, 0x80, 0x40, 0x20};
    writeFile(dir / "text.png", pngOf(1, 1, 8, 2, row, {zText(8 << 20), zText(8 << 20)}));
    writeFile(dir / "text+1.png",
              pngOf(1, 1, 8, 2, row, {zText(8 << 20), zText(8 << 20), zText(1)}));
    EXPECT_LT(fs::file_size(dir / "area.png"), 100'000u);
    struct Case {
        const char* file;
        const char* variable;
        const char* value;
        std::string err;
    };
    const auto refusal = [&](const char* file, const std::string& why) {
        return "Cannot import \"" + (dir / file).string() + "\": " + why + "\n";
    };
    const Case cases[] = {
        {"area.png", nullptr, nullptr, ""},
        {"area+1.png", nullptr, nullptr,
         refusal("area+1.png", "the picture has 4096 x 4097 pixels, more than 16777216 in all; "
                               "the limit is 16777216 pixels (PEXARY_IMPORT_MAX_PIXELS raises "
                               "it, up to 1431655765).")},
        {"area+1.png", "PEXARY_IMPORT_MAX_PIXELS", "16781312", ""},
        {"side.png", nullptr, nullptr, ""},
        {"side+1.png", nullptr, nullptr,
         refusal("side+1.png", "the picture has 32769 x 1 pixels, more than 32768 a side; the "
                               "limit is 32768 pixels a side (PEXARY_IMPORT_MAX_SIDE raises "
                               "it).")},
        {"side+1.png", "PEXARY_IMPORT_MAX_SIDE", "40000", ""},
        {"text.png", nullptr, nullptr, ""},
        {"text+1.png", nullptr, nullptr,
         refusal("text+1.png", "its text and colour profile inflate to more than the limit; the "
                               "limit is 16 MiB (PEXARY_IMPORT_MAX_METADATA_MB raises it).")},
        {"text+1.png", "PEXARY_IMPORT_MAX_METADATA_MB", "17", ""},
        {"area.png", "PEXARY_IMPORT_MAX_PIXELS", "25e6",
         refusal("area.png", "PEXARY_IMPORT_MAX_PIXELS must be a whole number from 1 to "
                             "1431655765, not \"25e6\".")},
        {"area.png", "PEXARY_IMPORT_MAX_SIDE", "0",
         refusal("area.png",
                 "PEXARY_IMPORT_MAX_SIDE must be a whole number from 1 to 1431655765, not \"0\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.variable ? c.variable : ""));
        const ScopedVariable variable(c.variable ? c.variable : "PEXARY_UNSET", c.value);
        const RunResult run = runPexary({"--import", dir / c.file}, dir.path());
        EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(run.err, c.err);
    }
}

// File names are bytes: one that is not UTF-8 is imported and exported
// under the name given.
TEST(PictureSteps, NamesThatAreNotUtf8) {
    ScratchFolder dir;
    const std::string in = dir / "caf\xe9.png";
    const std::string out = dir / "caf\xe9 out.png";
    writeFile(in, bitPng(30, 20));
    const RunResult run = runPexary(
        {"--import", in, "--select", "0,0", "--copy-b-to-c", "--export", out}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_regular_file(out));
}

TEST(PictureSteps, ExportOverTheFileSizeLimitSaysSo) {
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(400, 300, stripes));
    ChildOptions limits;
    limits.fileSizeBytes = 100 * 1024;
    const std::string out = dir / "out.bmp";
    const RunResult run =
        runPexary({"--open", dir / "in.bmp", "--select", "0,0", "--negative", "--export", out},
                  dir.path(), limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot export to \"" + out +
                           "\": the file would be larger than the file-size limit (ulimit -f).\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.bmp"});
}

} // namespace
