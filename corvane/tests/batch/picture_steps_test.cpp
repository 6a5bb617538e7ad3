// --import and --export: pictures in the toolkit's formats, run through the
// real program.

#include "../core/bmp_bytes.h"
#include "../core/raster_of.h"
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

struct Chunk {
    const char* type;
    Bytes data;
};

// A PNG of width x height pixels whose rows are all row (filter byte
// included), deflated as encoders do, so a large picture is a small file;
// the chunks before go between the header and the pixels.
Bytes PngOf(std::uint32_t width, std::uint32_t height, int depth, int colourType, const Bytes& row,
            const std::vector<Chunk>& before = {}) {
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
    header.insert(header.end(), {std::uint8_t(depth), std::uint8_t(colourType), 0, 0, 0});
    chunk("IHDR", header);
    for (const Chunk& c : before) {
        chunk(c.type, c.data);
    }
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
Bytes BitPng(std::uint32_t width, std::uint32_t height) {
    Bytes row((width + 7) / 8 + 1, 0x55);
    row[0] = 0;
    return PngOf(width, height, 1, 0, row);
}

// A compressed text chunk of size letters.
Chunk ZText(std::size_t size) {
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
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (value != nullptr) {
            setenv(name, value, 1);
        }
    }
    ~ScopedVariable() { unsetenv(m_name); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
};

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
    ASSERT_EQ(Corvane("--open @in.bmp --select 0,0 --copy-right --export @whole.jpg").status, 0);
    const Bytes whole = ReadBytes(Path("whole.jpg"));
    WriteBytes(Path("cut.jpg"),
               Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2)));
    const Bytes png = BitPng(300, 200);
    WriteBytes(Path("cut.png"), Bytes(png.begin(), png.end() - 40));
    // A TIFF whose directory runs past the end of the file.
    WriteBytes(Path("broken.tif"), {'I', 'I', 42, 0, 8, 0, 0, 0, 5, 0, 0, 1, 3, 0, 1, 0});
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
        {"--import @cut.jpg",
         "Cannot import \"" + Path("cut.jpg") + "\": the file ends before its picture does.\n"},
        // Nothing of what the decoders print themselves comes first.
        {"--import @cut.png", "Cannot import \"" + Path("cut.png") + "\": "},
        {"--import @broken.tif", "Cannot import \"" + Path("broken.tif") + "\": "},
        {"--open @in.bmp --select 0,0 --invert --export @out.ico",
         "Cannot export to \"" + Path("out.ico") +
             "\": a .ico file cannot hold zone C as it is: its 350 x 300 pixels would become "
             "256 x 219.\n"},
        {"--open @in.bmp --select 0,0 --invert --export @folder.png",
         "Cannot export to \"" + Path("folder.png") + "\": it is a folder.\n"},
        {"--open @in.bmp --select 0,0 --invert --export @nowhere/out.png",
         "Cannot export to \"" + Path("nowhere/out.png") + "\": the folder \"" + Path("nowhere") +
             "\" does not exist.\n"},
        {"--open @in.bmp --select 0,0 --invert --export @in.bmp/out.png",
         "Cannot export to \"" + Path("in.bmp/out.png") + "\": \"" + Path("in.bmp") +
             "\" is not a folder.\n"},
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
    EXPECT_FALSE(fs::exists(m_dir / "out.ico"));
    EXPECT_TRUE(fs::is_empty(m_dir / "folder.png"));
}

TEST_F(PictureSteps, DecompressionBombIsRefusedWithinSmallMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    WriteBytes(Path("bomb.png"), PngDeclaring(100000, 100000));
    // Raised to the most a BMP holds, the limits still refuse it.
    const ScopedVariable pixels("CORVANE_IMPORT_MAX_PIXELS", "1431655765");
    const ScopedVariable side("CORVANE_IMPORT_MAX_SIDE", "100000");
    // The libraries take up to about 100 MB of address space before any step
    // runs; the declared picture would need 30 GB.
    const Outcome run = Corvane("--import @bomb.png", rlim_t(100 + 64) << 20);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot import \"" + Path("bomb.png") +
                           "\": the picture has 100000 x 100000 pixels, more than 1431655765 "
                           "in all; the limit is 1431655765 pixels (CORVANE_IMPORT_MAX_PIXELS "
                           "raises it, up to 1431655765).\n");
}

// The default limits at their edge, with small files of the shape bombs
// have: what is within them imports (the fuzz target runs with a lower
// pixel cap of its own, so only this shows it), one pixel or one byte more
// is refused with the limit and its variable named, and the variable
// raises the limit.
TEST_F(PictureSteps, DefaultLimitsAtTheirEdge) {
    WriteBytes(Path("area.png"), BitPng(4096, 4096));
    WriteBytes(Path("area+1.png"), BitPng(4096, 4097));
    WriteBytes(Path("side.png"), BitPng(32768, 1));
    WriteBytes(Path("side+1.png"), BitPng(32769, 1));
    const Bytes row{0, 0x80, 0x40, 0x20};
    WriteBytes(Path("text.png"), PngOf(1, 1, 8, 2, row, {ZText(8 << 20), ZText(8 << 20)}));
    WriteBytes(Path("text+1.png"),
               PngOf(1, 1, 8, 2, row, {ZText(8 << 20), ZText(8 << 20), ZText(1)}));
    EXPECT_LT(fs::file_size(Path("area.png")), 100'000u);
    struct Case {
        const char* file;
        const char* variable;
        const char* value;
        std::string err;
    };
    const auto refusal = [&](const char* file, const std::string& why) {
        return "Cannot import \"" + Path(file) + "\": " + why + "\n";
    };
    const Case cases[] = {
        {"area.png", nullptr, nullptr, ""},
        {"area+1.png", nullptr, nullptr,
         refusal("area+1.png", "the picture has 4096 x 4097 pixels, more than 16777216 in all; "
                               "the limit is 16777216 pixels (CORVANE_IMPORT_MAX_PIXELS raises "
                               "it, up to 1431655765).")},
        {"area+1.png", "CORVANE_IMPORT_MAX_PIXELS", "16781312", ""},
        {"side.png", nullptr, nullptr, ""},
        {"side+1.png", nullptr, nullptr,
         refusal("side+1.png", "the picture has 32769 x 1 pixels, more than 32768 a side; the "
                               "limit is 32768 pixels a side (CORVANE_IMPORT_MAX_SIDE raises "
                               "it).")},
        {"side+1.png", "CORVANE_IMPORT_MAX_SIDE", "40000", ""},
        {"text.png", nullptr, nullptr, ""},
        {"text+1.png", nullptr, nullptr,
         refusal("text+1.png", "its text and colour profile inflate to more than the limit; the "
                               "limit is 16 MiB (CORVANE_IMPORT_MAX_METADATA_MB raises it).")},
        {"text+1.png", "CORVANE_IMPORT_MAX_METADATA_MB", "17", ""},
        {"area.png", "CORVANE_IMPORT_MAX_PIXELS", "25e6",
         refusal("area.png", "CORVANE_IMPORT_MAX_PIXELS must be a whole number from 1 to "
                             "1431655765, not \"25e6\".")},
        {"area.png", "CORVANE_IMPORT_MAX_SIDE", "0",
         refusal("area.png", "CORVANE_IMPORT_MAX_SIDE must be a whole number from 1 to "
                             "1431655765, not \"0\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + (c.variable != nullptr ? c.variable : ""));
        const ScopedVariable variable(c.variable != nullptr ? c.variable : "CORVANE_UNSET",
                                      c.value);
        const Outcome run = Corvane(std::string("--import @") + c.file);
        EXPECT_EQ(run.status, c.err.empty() ? 0 : 1);
        EXPECT_EQ(run.err, c.err);
    }
}

// File names are bytes: one that is not UTF-8 is imported and exported
// under the name given.
TEST_F(PictureSteps, NamesThatAreNotUtf8) {
    WriteBytes(Path("caf\xe9.png"), BitPng(30, 20));
    const Outcome run = Corvane("--import @caf\xe9.png --select 0,0 --copy-right --export "
                                "@caf\xe9-out.png");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_regular_file(Path("caf\xe9-out.png")));
}

TEST_F(PictureSteps, ExportOverTheFileSizeLimitSaysSo) {
    // As after `ulimit -f 100`: the BMP of 350 x 300 pixels needs 315,054
    // bytes.
    const int status = programrun::Run({"/bin/sh", "-c", "ulimit -f 100 && exec \"$0\" \"$@\"",
                                        CORVANE_EXECUTABLE, "--open", Path("in.bmp"), "--select",
                                        "0,0", "--invert", "--export", Path("out.bmp")},
                                       "/dev/null", Path("stderr.txt"));
    const Bytes err = ReadBytes(Path("stderr.txt"));
    const Outcome run{status, std::string(err.begin(), err.end())};
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Cannot export to \"" + Path("out.bmp") +
                           "\": the file would be larger than the file-size limit (ulimit -f).\n");
    EXPECT_FALSE(fs::exists(m_dir / "out.bmp"));
}

// The toolkit's libraries allocate before main, and which allocation fails
// first under a small limit varies from run to run.
// Below the smallest limit the program starts with, the loader itself
// fails first (its own text, status 127: no code of ours has run); between
// that and a start, whatever allocates first is reported as our message.
// The band moves with the size of the libraries, so it is found here.
TEST_F(PictureSteps, MemoryTooSmallToStartIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    const auto runWithin = [&](rlim_t kib) { return Corvane("--version", kib << 10); };
    rlim_t fails = 16 << 10, starts = 1 << 20; // KiB
    ASSERT_EQ(runWithin(starts).status, 0);
    while (starts - fails > 64) {
        const rlim_t middle = (fails + starts) / 2;
        (runWithin(middle).status == 0 ? starts : fails) = middle;
    }
    int ours = 0;
    for (rlim_t kib = starts > (8 << 10) ? starts - (8 << 10) : 0; kib < starts; kib += 128) {
        const Outcome outcome = runWithin(kib);
        if (outcome.status == 127 && (outcome.err.find("shared lib") != std::string::npos ||
                                      outcome.err.find("cannot allocate") != std::string::npos)) {
            continue; // the loader's
        }
        if (outcome.status == 0) {
            continue;
        }
        EXPECT_EQ(outcome.status, 1) << kib << " KiB";
        EXPECT_EQ(outcome.err, "corvane: Not enough memory to complete the operation.\n")
            << kib << " KiB";
        ++ours;
    }
    EXPECT_GT(ours, 0) << "no limit below " << starts << " KiB got past the loader";
}

} // namespace
