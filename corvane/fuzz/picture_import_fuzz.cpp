// libFuzzer target: the import of a picture in any format the toolkit reads
// (--import, a dropped file), from a file as the program reads one. A
// refused file gives one warning; a decoded one is a 24-bit BMP that the
// document's load entry reads without a message, with the size the decoder
// gave.

#include "FuzzSupport.h"
#include "store/CCorvaneDoc.h"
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
// fuzzer's memory limit.
constexpr std::uint64_t kMaxPixels = std::uint64_t{1} << 22;

class Capture : public MessageSink {
public:
    Capture() : m_previous(setMessageSink(this)) {}
    ~Capture() override { setMessageSink(m_previous); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    void showMessage(const std::string&, MessageIcon icon) override {
        Require(icon == MessageIcon::Warning, "an import refusal is a warning");
        ++m_count;
    }
    int Count() const { return m_count; }

private:
    MessageSink* m_previous;
    int m_count = 0;
};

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

    Capture capture;
    auto bmp = DecodePictureAsBmp(path, kMaxPixels);
    if (!bmp) {
        Require(capture.Count() == 1, "a refused file gives one message");
        return 0;
    }
    Require(capture.Count() == 0, "a decoded file gives no message");
    CCorvaneDoc doc;
    MemoryByteStream in(std::move(*bmp));
    Require(doc.LoadImage(in), "the BMP of a decoded picture loads");
    Require(capture.Count() == 0, "the BMP of a decoded picture loads without a message");
    const std::uint64_t pixels =
        std::uint64_t(doc.m_source.GetWidth()) * std::uint64_t(doc.m_source.GetHeight());
    Require(pixels > 0 && pixels <= kMaxPixels, "the picture has the size allowed");
    return 0;
}
