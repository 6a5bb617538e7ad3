#pragma once

// Files for the tests: a scratch folder that removes itself, whole-file reads
// and writes, and BMP files built byte by byte.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace testfiles {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// A new folder in the temporary folder, removed with everything in it.
class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "pexary-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        if (!path_.empty())
            fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    // The names of the folder's entries, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(path_))
            out.push_back(entry.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path path_;
};

inline Bytes readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const fs::path& p, const Bytes& bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs `body` with the rights of an ordinary user and returns its result:
// directly when the tests do not run as root, otherwise in a child process
// that first becomes "nobody" (root may write any file). Whatever `body`
// needs must be reachable by that user.
inline bool runUnprivileged(const std::function<bool()>& body) {
    if (::geteuid() != 0)
        return body();
    const pid_t child = ::fork();
    if (child == 0) {
        const bool dropped = ::setegid(65534) == 0 && ::seteuid(65534) == 0;
        ::_exit(dropped && body() ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Header fields a test may vary; the defaults describe a plain 24-bit file.
struct BmpHeader {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t pixelOffset = 54;
    std::uint32_t infoSize = 40;
    std::uint32_t planes = 1;
    std::uint32_t bitsPerPixel = 24;
    std::uint32_t compression = 0;
    std::uint32_t fileSize = 0;
};

inline void putLe(Bytes& out, std::size_t at, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i)
        out[at + std::size_t(i)] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}

// The 54 header bytes; fields not in BmpHeader are 0.
inline Bytes bmpHeaderBytes(const BmpHeader& h) {
    Bytes out(54, 0);
    out[0] = 'B';
    out[1] = 'M';
    putLe(out, 2, h.fileSize, 4);
    putLe(out, 10, h.pixelOffset, 4);
    putLe(out, 14, h.infoSize, 4);
    putLe(out, 18, std::uint32_t(h.width), 4);
    putLe(out, 22, std::uint32_t(h.height), 4);
    putLe(out, 26, h.planes, 2);
    putLe(out, 28, h.bitsPerPixel, 2);
    putLe(out, 30, h.compression, 4);
    return out;
}

struct Rgb {
    int r, g, b;
};
using PixelFn = std::function<Rgb(int x, int y)>;

// A whole file as the program writes one: 54-byte header, then the rows
// bottom-up in blue-green-red order, each padded with W mod 4 zero bytes.
// `bitsPerPixel` other than 24 makes a file the reader refuses.
inline Bytes bmpFile(int width, int height, const PixelFn& pixel, int bitsPerPixel = 24) {
    const std::size_t row = 3 * std::size_t(width) + std::size_t(width) % 4;
    BmpHeader h;
    h.width = width;
    h.height = height;
    h.bitsPerPixel = std::uint32_t(bitsPerPixel);
    h.fileSize = std::uint32_t(54 + row * std::size_t(height));
    // Sized first and the header copied in: growing the 54 header bytes
    // trips a false -Warray-bounds of GCC 12.
    Bytes bytes(h.fileSize, 0);
    const Bytes header = bmpHeaderBytes(h);
    std::copy(header.begin(), header.end(), bytes.begin());
    for (int y = 0; y < height; ++y) {
        std::size_t at = 54 + row * std::size_t(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const Rgb c = pixel(x, y);
            bytes[at++] = static_cast<unsigned char>(c.b);
            bytes[at++] = static_cast<unsigned char>(c.g);
            bytes[at++] = static_cast<unsigned char>(c.r);
        }
    }
    return bytes;
}

} // namespace testfiles
