// --import and --export: pictures in the toolkit's formats, run through the
// real program.

#include "../core/bmp_bytes.h"
#include "../core/raster_of.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Outcome {
    int status = -1;
    std::string err;
};

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The PNG chunk checksum.
std::uint32_t Crc32(const Bytes& bytes, std::size_t from, std::size_t to) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = from; i < to; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void PutBe(Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// A 70-byte PNG whose header declares width x height RGB pixels: the shape
// of a decompression bomb.
Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto chunk = [&](const char* type, const Bytes& data) {
        PutBe(png, std::uint32_t(data.size()));
        const std::size_t start = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        PutBe(png, Crc32(png, start, png.size()));
    };
    Bytes header;
    PutBe(header, width);
    PutBe(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk("IEND", {});
    return png;
}

class PictureSteps : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "corvane-picture-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        WriteBytes(Path("in.bmp"), BmpFileOf(RasterOf(420, 300, [](int row, int column) {
                       return CorvaneColor{static_cast<std::uint8_t>((7 * row + column) % 256),
                                           static_cast<std::uint8_t>((3 * column) % 256),
                                           static_cast<std::uint8_t>((row ^ column) & 0xFF)};
                   })));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::string Path(const std::string& name) const { return (m_dir / name).string(); }

    // Runs the program without a display; "@name" is a file of the temporary
    // folder. addressSpace: a limit on the program's memory, 0 for none.
    Outcome Corvane(const std::string& line, rlim_t addressSpace = 0) const {
        std::vector<std::string> arguments{CORVANE_EXECUTABLE};
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            arguments.push_back(word.starts_with('@') ? Path(word.substr(1)) : word);
        }
        Outcome run;
        run.status = programrun::Run(arguments, "/dev/null", Path("stderr.txt"), addressSpace);
        const Bytes err = ReadBytes(Path("stderr.txt"));
        run.err.assign(err.begin(), err.end());
        return run;
    }

    fs::path m_dir;
};

// The filter chain of a photo: a JPEG in, a PNG out. The PNG holds exactly
// the zone C that --save writes for the same chain, and a BMP exported is
// the --save file byte for byte.
TEST_F(PictureSteps, JpegInBlurPngOutIsZoneCOfTheSameChain) {
    ASSERT_EQ(Corvane("--open @in.bmp --select 0,0 --copy-right --export @photo.jpg").status, 0);
    const Outcome chain = Corvane("--import @photo.jpg --select 0,0 --blur --export @out.png "
                                  "--export @out.bmp --save @saved.bmp");
    EXPECT_EQ(chain.status, 0);
    EXPECT_EQ(chain.err, "");
    const Bytes png = ReadBytes(Path("out.png"));
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(Bytes(png.begin(), png.begin() + 8),
              (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    EXPECT_EQ(ReadBytes(Path("out.bmp")), ReadBytes(Path("saved.bmp")));
    // Zone C is at most 350 x 350: the PNG imported again is the source
    // whole, and the window over it is the same pixels.
    ASSERT_EQ(Corvane("--import @out.png --select 0,0 --copy-right --save @back.bmp").status, 0);
    EXPECT_EQ(ReadBytes(Path("back.bmp")), ReadBytes(Path("saved.bmp")));
}

TEST_F(PictureSteps, RefusalsAreOneMessageAndStatusOne) {
    WriteBytes(Path("text.png"), {'n', 'o', 't'});
    // The MNG reader reports success for this and gives no picture.
    Bytes damaged{0x8a, 'M', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    damaged.resize(28, 0);
    WriteBytes(Path("damaged.mng"), damaged);
    fs::create_directory(m_dir / "folder.png");
    struct Case {
        const char* line;
        std::string err;
    };
    const Case cases[] = {
        {"--import @missing.png",
         "Cannot import \"" + Path("missing.png") + "\": there is no such file.\n"},
        {"--import @folder.png",
         "Cannot import \"" + Path("folder.png") + "\": it is not a regular file.\n"},
        {"--import @text.png",
         "Cannot import \"" + Path("text.png") + "\": Unsupported image format.\n"},
        {"--import @damaged.mng",
         "Cannot import \"" + Path("damaged.mng") + "\": the file holds no picture.\n"},
        {"--open @in.bmp --export @out.png",
         "corvane: --export: \"Export\" is not available: zone C is empty\n"},
        {"--open @in.bmp --select 0,0 --invert --export @out.tga9",
         "Cannot export to \"" + Path("out.tga9") +
             "\": the extension names no picture format that can be written ("},
        {"--open @in.bmp --select 0,0 --invert --export @folder.png", "Save image failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Outcome run = Corvane(c.line);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    }
    EXPECT_FALSE(fs::exists(m_dir / "out.png"));
    EXPECT_FALSE(fs::exists(m_dir / "out.tga9"));
    EXPECT_TRUE(fs::is_empty(m_dir / "folder.png"));
}

TEST_F(PictureSteps, DecompressionBombIsRefusedWithinSmallMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    WriteBytes(Path("bomb.png"), PngDeclaring(100000, 100000));
    // The libraries take up to about 100 MB of address space before any step
    // runs; the declared picture would need 30 GB.
    const Outcome run = Corvane("--import @bomb.png", rlim_t(100 + 64) << 20);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot import \"" + Path("bomb.png") +
                           "\": the picture has 100000 x 100000 pixels, more than 1431655765 "
                           "in all.\n");
}

} // namespace
