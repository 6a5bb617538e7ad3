// libFuzzer target: the import of a picture in any format the toolkit reads
// (--import, a dropped file), from a file as the program reads one. A
// refused file gives one message; a decoded one is a 24-bit BMP that File
// Open reads without a message, with the size the decoder gave.

#include "FuzzSupport.h"
#include "store/Archive.h"
#include "store/CPexaryDoc.h"
#include "store/ImportChecks.h"
#include "support/MessageCapture.h"
#include "ui/PictureFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include <unistd.h>

namespace {

// Small enough that the decoded picture and its copies stay far below the
// fuzzer's memory limit; the other limits are the program's own.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 22;
constexpr ImportLimits kLimits{kMaxPixels, kDefaultImportLimits.side,
                               kDefaultImportLimits.metadataBytes};

const std::string& inputPath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/pexary-import-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = inputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();

    ScopedMessageCapture capture;
    auto bmp = decodePictureAsBmp(path, kLimits);
    if (!bmp) {
        require(capture.messages.size() == 1, "a refused file gives one message");
        return 0;
    }
    require(capture.messages.empty(), "a decoded file gives no message");
    require(bmp->size() >= 54, "the BMP has its header");
    CPexaryDoc doc;
    MemoryArchive ar(std::move(*bmp));
    require(doc.ReadDocument(ar), "the BMP of a decoded picture is read");
    require(capture.messages.empty(), "the BMP of a decoded picture is read without a message");
    const ImageZones& z = doc.zones;
    require(std::uint64_t(z.srcWidth) * std::uint64_t(z.srcHeight) <= kMaxPixels,
            "the picture has the size allowed");
    require(z.gridA.width() == z.srcWidth && z.gridA.height() == z.srcHeight,
            "picture A has the size read");
    return 0;
}
