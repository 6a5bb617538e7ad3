// --import and --export: pictures in the toolkit's formats, run through the
// real program.

#include "support/BatchTestSupport.h"

#include <algorithm>
#include <array>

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
    writeFile(dir / "in.bmp", bmpFile(20, 10, stripes));
    writeFile(dir / "text.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    // The MNG reader reports success for this and gives no picture.
    Bytes damaged{0x8a, 'M', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    damaged.resize(28, 0);
    writeFile(dir / "damaged.mng", damaged);
    fs::create_directory(dir / "folder.png");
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
        {"onto a folder",
         {"--open", in, "--select", "0,0", "--negative", "--export", folder},
         "Failed to save document.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult run = runPexary(c.arguments, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
    EXPECT_EQ(dir.names(),
              (std::vector<std::string>{"damaged.mng", "folder.png", "in.bmp", "text.png"}));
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
    const std::array<std::pair<const char*, const char*>, 2> bombs{
        {{"bomb.png", "100000 x 100000"}, {"bomb.jpg", "65000 x 65000"}}};
    for (const auto& [name, size] : bombs) {
        SCOPED_TRACE(name);
        const std::string path = dir / name;
        const RunResult run = runPexary({"--import", path}, dir.path(), limits);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "Cannot import \"" + path + "\": the picture has " + size +
                               " pixels, more than 1431655765 in all.\n");
    }
}

} // namespace
