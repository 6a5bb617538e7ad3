// The program under the limits a user or the system may set: memory it
// cannot get, a file-size limit, and signals that end it during a save.

#include "support/BatchTestSupport.h"

using namespace batchtest;

namespace {

TEST(BatchLimits, PictureTooLargeForMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    ScratchFolder dir;
    // 20000 x 20000 pixels: 1.2 GB of rows, in a sparse file.
    writeFile(dir / "huge.bmp", bmpHeaderBytes(BmpHeader{20000, 20000}));
    fs::resize_file(dir / "huge.bmp", 54 + std::uintmax_t(3) * 20000 * 20000);
    ChildOptions limits;
    limits.addressSpaceBytes = rlim_t(400) << 20;
    const RunResult run =
        runPexary({"--open", dir / "huge.bmp", "--select", "0,0"}, dir.path(), limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Not enough memory to complete the operation.\n");
}

// A render under an address-space limit near what the program needs: some
// of its threads cannot get a stack, and it then renders on those it got;
// it ends either with the picture saved or with the memory message, never
// with the failed thread start or an abort.
TEST(BatchLimits, RenderWithLittleMemoryFinishesOrSaysSo) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    const std::string samples = PEXARY_SAMPLES_DIR;
    for (rlim_t megabytes = 80; megabytes <= 100; megabytes += 2) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        ScratchFolder dir;
        ChildOptions limits;
        limits.addressSpaceBytes = megabytes << 20;
        const RunResult run =
            runPexary({"--open", samples + "/waves-1000x500.bmp", "--select", "0,0", "--config",
                       samples + "/dipole.cfg", "--run", "60,60,60", "--save", dir / "out.bmp"},
                      dir.path(), limits);
        if (run.status == 0) {
            EXPECT_EQ(dir.names(), std::vector<std::string>{"out.bmp"});
        } else {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "Not enough memory to complete the operation.\n");
            EXPECT_TRUE(dir.names().empty());
        }
    }
}

TEST(BatchLimits, FileSizeLimitFailsTheSaveAndLeavesNothing) {
    // As after `ulimit -f 100`: the 350 x 300 picture needs 315,654 bytes.
    ScratchFolder dir;
    writeFile(dir / "in.bmp", bmpFile(400, 300, [](int x, int y) { return Rgb{x % 256, y, 3}; }));
    ChildOptions limits;
    limits.fileSizeBytes = 100 * 1024;
    const RunResult run = runPexary(
        {"--open", dir / "in.bmp", "--select", "0,0", "--negative", "--save", dir / "out.bmp"},
        dir.path(), limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Failed to save document.\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"in.bmp"});
}

// The toolkit's libraries allocate before main, and which allocation fails
// first under a small limit varies from run to run.
TEST(BatchLimits, MemoryTooSmallToStartIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    ScratchFolder dir;
    ChildOptions limits;
    limits.addressSpaceBytes = rlim_t(77500) << 10;
    for (int run = 0; run < 3; ++run) {
        const RunResult result = runPexary({"--version"}, dir.path(), limits);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Not enough memory to complete the operation.\n");
    }
}

} // namespace
