#include "volume/ConfigLines.h"

#include "store/ArchiveError.h"
#include "store/ByteStream.h"

namespace {

// No line of a configuration comes near this. A longer one is refused as soon
// as it gets there, so an endless line costs neither time nor memory.
constexpr std::size_t kMaxLineLength = 64 * 1024;

} // namespace

bool ReadRawLine(ByteStream& in, std::string& line) {
    line.clear();
    unsigned char byte = 0;
    while (in.Read(&byte, 1) == 1) {
        if (line.size() == kMaxLineLength) {
            throw ArchiveError(ArchiveError::Cause::BadFormat, "configuration line too long");
        }
        line.push_back(byte < 128 ? static_cast<char>(byte) : '?');
        if (byte == '\r' || byte == '\n') {
            break;
        }
    }
    return !line.empty();
}

std::string ReadConfigLine(ByteStream& in) {
    std::string line;
    for (;;) {
        if (!ReadRawLine(in, line)) {
            throw ArchiveError(ArchiveError::Cause::EndOfFile, "configuration ends too early");
        }
        std::size_t start = 0;
        while (start < line.size() && IsConfigSpace(line[start])) {
            ++start;
        }
        line.erase(0, start);
        if (line.empty() || line.starts_with("//")) {
            continue;
        }
        return line;
    }
}
