// The program under the limits a user or the system may set: memory it
// cannot get, a file-size limit, and signals that end it during a save.

#include "support/BatchTestSupport.h"

using namespace batchtest;

namespace {

TEST(BatchLimits, PictureTooLargeForMemoryIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    ScratchFolder dir;
    // 20000 x 20000 pixels: 1.2 GB of rows, in a sparse file.
    writeFile(dir / "huge.bmp", bmpHeaderBytes(BmpHeader{20000, 20000}));
    fs::resize_file(dir / "huge.bmp", 54 + std::uintmax_t(3) * 20000 * 20000);
    ChildLimits limits;
    limits.addressSpaceBytes = rlim_t(400) << 20;
    const RunResult run =
        runPexary({"--open", dir / "huge.bmp", "--select", "0,0"}, dir.path(), limits);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Not enough memory to complete the operation.\n");
}

} // namespace
