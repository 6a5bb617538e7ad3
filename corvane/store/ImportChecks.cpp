#include "store/ImportChecks.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <unistd.h>

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A whole number of decimal digits, read the same in every locale.
bool ReadWholeNumber(std::string_view text, std::uint64_t& value) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Replaces `limit` with the variable's value when it is set; false with the
// refusal filled when the value is no whole number from `lowest` to
// `highest`.
bool ReadVariable(const char* name, std::uint64_t lowest, std::uint64_t highest,
                  std::uint64_t& limit, std::string& refusal) {
    const char* text = std::getenv(name);
    if (!text) {
        return true;
    }
    std::uint64_t value = 0;
    if (ReadWholeNumber(text, value) && value >= lowest && value <= highest) {
        limit = value;
        return true;
    }
    refusal = std::string(name) + " must be a whole number from " + std::to_string(lowest) +
              " to " + std::to_string(highest) + ", not \"" + text + "\".";
    return false;
}

bool PreadAll(int fd, unsigned char* into, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, into, size, off_t(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        into += got;
        size -= std::size_t(got);
        offset += std::uint64_t(got);
    }
    return true;
}

std::uint32_t BigEndian32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 |
           std::uint32_t(p[3]);
}

// Inflates the zlib stream fed to it, keeping nothing but the count.
class InflatedCounter {
public:
    InflatedCounter() { m_ok = inflateInit(&m_stream) == Z_OK; }
    ~InflatedCounter() {
        if (m_ok) {
            inflateEnd(&m_stream);
        }
    }
    InflatedCounter(const InflatedCounter&) = delete;
    InflatedCounter& operator=(const InflatedCounter&) = delete;

    // Feeds `size` bytes; false once the stream has ended, is broken or has
    // passed `stopAbove` bytes in all (`counted` included).
    bool Feed(const unsigned char* data, std::size_t size, std::uint64_t& counted,
              std::uint64_t stopAbove) {
        if (!m_ok) {
            return false;
        }
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = uInt(size);
        while (m_stream.avail_in > 0) {
            m_stream.next_out = m_out.data();
            m_stream.avail_out = uInt(m_out.size());
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            counted += m_out.size() - m_stream.avail_out;
            if (counted > stopAbove || (result != Z_OK && result != Z_BUF_ERROR)) {
                m_ok = false;
                inflateEnd(&m_stream);
                return false;
            }
            if (result == Z_BUF_ERROR) {
                break;
            }
        }
        return true;
    }

private:
    z_stream m_stream{};
    bool m_ok = false;
    std::array<unsigned char, 64 * 1024> m_out{};
};

// What comes before the compressed stream of a chunk, field by field.
enum class Field { UntilNul, Byte, CompressionFlag, Stream };

constexpr Field kTextFields[] = {Field::UntilNul, Field::Byte, Field::Stream};
// Keyword, flag, method, language, translated keyword, then the text,
// which is a stream only when the flag is set.
constexpr Field kInternationalTextFields[] = {Field::UntilNul, Field::CompressionFlag,
                                              Field::Byte,     Field::UntilNul,
                                              Field::UntilNul, Field::Stream};

// zTXt and iCCP (keyword or profile name, NUL, method, stream) and iTXt;
// nullptr for a chunk the reader does not inflate.
const Field* FieldsOf(const unsigned char* type) {
    if (std::memcmp(type, "zTXt", 4) == 0 || std::memcmp(type, "iCCP", 4) == 0) {
        return kTextFields;
    }
    if (std::memcmp(type, "iTXt", 4) == 0) {
        return kInternationalTextFields;
    }
    return nullptr;
}

// Counts the inflated bytes of one chunk's compressed stream, reading its
// `length` data bytes from `offset`.
void CountChunk(int fd, const Field* field, std::uint64_t offset, std::uint64_t length,
                std::uint64_t& counted, std::uint64_t stopAbove) {
    InflatedCounter counter;
    std::array<unsigned char, 64 * 1024> block{};
    for (std::uint64_t done = 0; done < length;) {
        const std::size_t size = std::size_t(std::min<std::uint64_t>(block.size(), length - done));
        if (!PreadAll(fd, block.data(), size, offset + done)) {
            return;
        }
        done += size;
        std::size_t i = 0;
        for (; i < size && *field != Field::Stream; ++i) {
            if (*field == Field::CompressionFlag && block[i] == 0) {
                return; // uncompressed text
            }
            if (*field != Field::UntilNul || block[i] == 0) {
                ++field;
            }
        }
        if (*field == Field::Stream &&
            !counter.Feed(block.data() + i, size - i, counted, stopAbove)) {
            return;
        }
    }
}

} // namespace

ImportLimitsReading ImportLimitsFromEnvironment() {
    ImportLimitsReading reading{kDefaultImportLimits, {}};
    ImportLimits& limits = reading.limits;
    std::uint64_t metadataMiB = limits.metadataBytes / kMiB;
    if (ReadVariable(kImportPixelsVariable, 1, kMaxImportPixels, limits.pixels, reading.refusal) &&
        ReadVariable(kImportSideVariable, 1, kMaxImportPixels, limits.side, reading.refusal) &&
        ReadVariable(kImportMetadataVariable, 0, kMaxImportMetadataMiB, metadataMiB,
                     reading.refusal)) {
        limits.metadataBytes = metadataMiB * kMiB;
    }
    return reading;
}

std::string PixelLimitText(const ImportLimits& limits) {
    return "the limit is " + std::to_string(limits.pixels) + " pixels (" + kImportPixelsVariable +
           " raises it, up to " + std::to_string(kMaxImportPixels) + ")";
}

std::string SideLimitText(const ImportLimits& limits) {
    return "the limit is " + std::to_string(limits.side) + " pixels a side (" +
           kImportSideVariable + " raises it)";
}

std::string MetadataLimitText(const ImportLimits& limits) {
    return "the limit is " + std::to_string(limits.metadataBytes / kMiB) + " MiB (" +
           kImportMetadataVariable + " raises it)";
}

std::uint64_t PngInflatedMetadataBytes(int fd, std::uint64_t limit) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    unsigned char head[8];
    if (!PreadAll(fd, head, sizeof head, 0) || std::memcmp(head, kSignature, sizeof head) != 0) {
        return 0;
    }
    std::uint64_t counted = 0;
    std::uint64_t offset = sizeof head;
    // Length, type, data, checksum; the reader stops at IEND.
    while (counted <= limit && PreadAll(fd, head, sizeof head, offset)) {
        const std::uint64_t length = BigEndian32(head);
        if (std::memcmp(head + 4, "IEND", 4) == 0) {
            break;
        }
        if (const Field* fields = FieldsOf(head + 4)) {
            CountChunk(fd, fields, offset + 8, length, counted, limit);
        }
        offset += 8 + length + 4;
    }
    return counted;
}

bool JpegIsCutShort(int fd) {
    unsigned char head[4];
    if (!PreadAll(fd, head, 2, 0) || head[0] != 0xFF || head[1] != 0xD8) {
        return false;
    }
    // The segments before the first scan have their lengths; an EXIF
    // thumbnail among them has an end marker of its own.
    std::uint64_t offset = 2;
    for (;;) {
        if (!PreadAll(fd, head, 2, offset)) {
            return true;
        }
        if (head[0] != 0xFF) {
            return false; // not what a reader takes: its own refusal is better
        }
        if (head[1] == 0xFF || head[1] == 0x01 || (head[1] >= 0xD0 && head[1] <= 0xD7)) {
            offset += head[1] == 0xFF ? 1 : 2; // fill byte, or a marker without a length
            continue;
        }
        if (head[1] == 0xD9) {
            return false;
        }
        if (!PreadAll(fd, head + 2, 2, offset + 2)) {
            return true;
        }
        const std::uint64_t length = std::uint64_t(head[2]) << 8 | head[3];
        offset += 2 + length;
        if (head[1] == 0xDA) {
            break;
        }
    }
    // Within and between the scans a 0xFF data byte is followed by 0x00, so
    // 0xFF 0xD9 is the end marker.
    std::array<unsigned char, 64 * 1024> block{};
    bool afterFF = false;
    for (;;) {
        const ssize_t got = ::pread(fd, block.data(), block.size(), off_t(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return true;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (afterFF && block[std::size_t(i)] == 0xD9) {
                return false;
            }
            afterFF = block[std::size_t(i)] == 0xFF;
        }
        offset += std::uint64_t(got);
    }
}
