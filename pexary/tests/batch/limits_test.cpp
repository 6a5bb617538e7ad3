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
// first under a small limit varies with the libraries installed. Below the
// smallest limit the program starts with, the loader itself fails first
// (its own text, status 127: no code of ours has run yet); between that and
// a start, whatever fails is reported as our message. The band is found on
// this machine rather than fixed, since it moves with the libraries' size.
TEST(BatchLimits, MemoryTooSmallToStartIsReported) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    ScratchFolder dir;
    const auto runWithin = [&](rlim_t kib) {
        ChildOptions limits;
        limits.addressSpaceBytes = kib << 10;
        return runPexary({"--version"}, dir.path(), limits);
    };
    rlim_t fails = 16 << 10, starts = 1 << 20; // KiB
    ASSERT_EQ(runWithin(starts).status, 0);
    while (starts - fails > 64) {
        const rlim_t middle = (fails + starts) / 2;
        (runWithin(middle).status == 0 ? starts : fails) = middle;
    }
    int ours = 0;
    for (rlim_t kib = starts > (8 << 10) ? starts - (8 << 10) : 0; kib < starts; kib += 128) {
        const RunResult result = runWithin(kib);
        if (result.status == 127 && result.err.find("shared lib") != std::string::npos)
            continue; // the loader's
        if (result.status == 127 && result.err.find("cannot allocate") != std::string::npos)
            continue; // the loader's, for the first thread
        if (result.status == 0)
            continue;
        EXPECT_EQ(result.status, 1) << kib << " KiB";
        EXPECT_EQ(result.err, "Not enough memory to complete the operation.\n") << kib << " KiB";
        ++ours;
    }
    EXPECT_GT(ours, 0) << "no limit below " << starts << " KiB got past the loader";
}

} // namespace
