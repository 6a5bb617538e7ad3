#include "volume/ConfigLines.h"

#include "store/ArchiveError.h"
#include "store/ByteStream.h"

bool ReadRawLine(ByteStream& in, std::string& line) {
    line.clear();
    unsigned char byte = 0;
    while (in.Read(&byte, 1) == 1) {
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
