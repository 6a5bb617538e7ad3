// libFuzzer target: the import of a picture in any format the toolkit reads
// (--import, a dropped file), from a file as the program reads one. A
// refused file gives one warning; a decoded one is a 24-bit BMP that the
// document's load entry reads without a message, with the size the decoder
// gave.

#include "FuzzSupport.h"
#include "store/CCorvaneDoc.h"
#include "store/ImportChecks.h"
#include "store/MemoryByteStream.h"
#include "store/MessageSink.h"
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

const std::string& InputPath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/corvane-import-fuzz-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            std::abort();
        }
        ::close(fd);
        return pattern;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = InputPath();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0) {
        std::abort();
    }

    MessageCapture capture;
    auto bmp = DecodePictureAsBmp(path, kLimits);
    if (!bmp) {
        Require(capture.messages.size() == 1, "a refused file gives one message");
        Require(capture.messages[0].second == MessageIcon::Warning,
                "an import refusal is a warning");
        return 0;
    }
    Require(capture.messages.empty(), "a decoded file gives no message");
    CCorvaneDoc doc;
    MemoryByteStream in(std::move(*bmp));
    Require(doc.LoadImage(in), "the BMP of a decoded picture loads");
    Require(capture.messages.empty(), "the BMP of a decoded picture loads without a message");
    const std::uint64_t pixels =
        std::uint64_t(doc.m_source.GetWidth()) * std::uint64_t(doc.m_source.GetHeight());
    Require(pixels > 0 && pixels <= kMaxPixels, "the picture has the size allowed");
    return 0;
}
