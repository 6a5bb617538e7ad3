// File names the program must take as the system does.

#include "support/BatchTestSupport.h"

#include <climits>

using namespace batchtest;

namespace {

// Folders nested under `base`, reached only by a name relative to it: made,
// read and removed one level at a time from inside, since the absolute
// name may be too long for the system.
class DeepFolder {
public:
    DeepFolder(const fs::path& base, int levels, std::size_t nameLength)
        : base_(base), level_(nameLength, 'd'), levels_(levels) {
        for (int i = 0; i < levels; ++i)
            relative_ += level_ + "/";
        inside(
            [&](int depth) {
                if (depth < levels_)
                    ::mkdir(level_.c_str(), 0755);
            },
            levels);
    }
    ~DeepFolder() {
        // Bottom up: empty each level from inside its parent.
        for (int depth = levels_; depth > 0; --depth)
            inside(
                [&](int at) {
                    if (at == depth - 1)
                        fs::remove_all(level_);
                },
                depth - 1);
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

    // "ddd/ddd/.../": the bottom folder relative to the base.
    const std::string& relative() const { return relative_; }

    void writeAtBottom(const std::string& name, const Bytes& bytes) {
        inside(
            [&](int depth) {
                if (depth == levels_)
                    writeFile(name, bytes);
            },
            levels_);
    }
    Bytes readAtBottom(const std::string& name) {
        Bytes bytes;
        inside(
            [&](int depth) {
                if (depth == levels_)
                    bytes = readFile(name);
            },
            levels_);
        return bytes;
    }

private:
    // Walks from the base down `depth` levels, calling `at` at each level
    // (before stepping further), then returns to the folder it started in.
    template <class At> void inside(At at, int depth) {
        const fs::path start = fs::current_path();
        fs::current_path(base_);
        for (int d = 0;; ++d) {
            at(d);
            if (d == depth || ::chdir(level_.c_str()) != 0)
                break;
        }
        fs::current_path(start);
    }

    fs::path base_;
    std::string level_;
    std::string relative_;
    int levels_;
};

TEST(BatchPaths, LongRelativeNamesOpenAndSave) {
    ScratchFolder dir;
    // 16 folders of 250 characters and a 74-character name: 4,090
    // characters, whose absolute form is longer than the system takes.
    DeepFolder deep(dir.path(), 16, 250);
    const std::string in = deep.relative() + std::string(70, 'p') + ".bmp";
    const std::string out = deep.relative() + std::string(70, 'q') + ".bmp";
    ASSERT_EQ(in.size(), 4090u);
    ASSERT_GE((dir.path() / in).string().size(), std::size_t(PATH_MAX));
    const auto colour = [](int x, int y) { return Rgb{x % 256, y % 256, 7}; };
    deep.writeAtBottom(std::string(70, 'p') + ".bmp", bmpFile(5, 4, colour));

    ChildOptions options;
    options.workingFolder = dir.path();
    const RunResult run = runPexary(
        {"--open", in, "--select", "0,0", "--copy-b-to-c", "--save", out}, dir.path(), options);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(deep.readAtBottom(std::string(70, 'q') + ".bmp"), bmpFile(5, 4, colour));
}

} // namespace
