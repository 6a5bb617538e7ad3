// libFuzzer target: the BMP reader as File > Open runs it (the document's
// Serialize in load mode), once from a stream that knows its size and once
// from one that does not (a pipe handing out small pieces). Both must end
// the same way, except that a file too short for a picture above 4 GiB ends
// early where a pipe, which cannot tell, refuses the header. A refused file leaves every field of
// the pixel store as it was; a picture read has the sizes its grids have, and the writer and the
// reader give it back unchanged.

#include "FuzzSupport.h"
#include "store/Archive.h"
#include "store/BmpFile.h"
#include "store/CPexaryDoc.h"
#include "support/MessageCapture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Pictures in all three zones and flags that a fresh open would not leave,
// so that any change a refusal makes shows.
void prepare(CPexaryDoc& doc) {
    ImageZones& z = doc.zones;
    z.srcWidth = 3;
    z.srcHeight = 2;
    z.resizeGrid(z.gridA, 3, 2);
    z.gridA.set(2, 1, Color::fromInts(1, 2, 3));
    z.fitToZone(doc.zoneWidth, doc.zoneHeight);
    z.gridB[1][1] = Color::fromInts(300, -4, 5);
    z.gridC[0][0] = Color::fromInts(7, 8, 9);
    z.hasB = z.hasC = 1;
    z.rebuildPending = 0;
    z.selX = 1;
}

bool same(const ImageZones& a, const ImageZones& b) {
    return a.srcWidth == b.srcWidth && a.srcHeight == b.srcHeight && a.dispWidth == b.dispWidth &&
           a.dispHeight == b.dispHeight && a.bWidth == b.bWidth && a.bHeight == b.bHeight &&
           a.selWidth == b.selWidth && a.selHeight == b.selHeight && a.cWidth == b.cWidth &&
           a.cHeight == b.cHeight && a.scale == b.scale && a.hasA == b.hasA && a.hasB == b.hasB &&
           a.hasC == b.hasC && a.rebuildPending == b.rebuildPending &&
           a.zonesShown == b.zonesShown && a.frameHalfWidth == b.frameHalfWidth &&
           a.frameHalfHeight == b.frameHalfHeight && a.selX == b.selX && a.selY == b.selY &&
           a.gridA == b.gridA && a.gridB == b.gridB && a.gridC == b.gridC;
}

// A readable header (signature aside) whose picture is above 4 GiB.
bool declaresOverFourGiB(const std::uint8_t* data, std::size_t size) {
    if (size < 54)
        return false;
    auto get32 = [data](std::size_t at) {
        return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 |
               std::uint32_t(data[at + 2]) << 16 | std::uint32_t(data[at + 3]) << 24;
    };
    const auto w = std::int32_t(get32(18));
    const auto h = std::int32_t(get32(22));
    return w >= 0 && h >= 0 && 3 * std::uint64_t(w) * std::uint64_t(h) > kMaxPictureBytes;
}

std::vector<std::string> load(CPexaryDoc& doc, Archive& ar) {
    ScopedMessageCapture capture;
    doc.Serialize(ar);
    return capture.messages;
}

// Picture A written as picture C and read back.
void checkRoundTrip(const ImageZones& read) {
    CPexaryDoc writer;
    ImageZones& z = writer.zones;
    z.cWidth = read.srcWidth;
    z.cHeight = read.srcHeight;
    z.resizeGrid(z.gridC, z.cWidth, z.cHeight);
    for (int x = 0; x < z.cWidth; ++x)
        for (int y = 0; y < z.cHeight; ++y)
            z.gridC[x][y] = read.gridA.at(x, y);
    z.hasC = 1;
    MemoryArchive out;
    ScopedMessageCapture capture;
    writer.Serialize(out);
    CPexaryDoc reader;
    MemoryArchive in(out.bytes());
    reader.Serialize(in);
    require(capture.messages.empty(), "a written picture reads back without a message");
    require(reader.zones.gridA == read.gridA, "a written picture reads back unchanged");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CPexaryDoc before;
    prepare(before);

    CPexaryDoc sized;
    prepare(sized);
    MemoryArchive file(data, size);
    const std::vector<std::string> messages = load(sized, file);

    CPexaryDoc piped;
    prepare(piped);
    PipeArchive pipe(data, size, 1000);
    const std::vector<std::string> pipeMessages = load(piped, pipe);
    if (declaresOverFourGiB(data, size))
        require(pipeMessages == std::vector<std::string>{kMismatchFileFormat} &&
                    (messages == pipeMessages ||
                     messages == std::vector<std::string>{kUnexpectedEndOfFile}),
                "a pipe refuses a picture above 4 GiB; a file refuses it or ends early");
    else
        require(pipeMessages == messages, "a pipe gives the same message as a file");
    require(same(piped.zones, sized.zones), "a pipe gives the same picture as a file");

    const ImageZones& z = sized.zones;
    require(messages.size() <= 1, "at most one message");
    if (!messages.empty()) {
        require(messages[0] == kMismatchFileFormat || messages[0] == kUnexpectedEndOfFile,
                "only the reader's own messages");
        require(same(z, before.zones), "a refused file changes nothing");
        return 0;
    }
    require(z.hasA == 1 && z.hasB == 0 && z.hasC == 0 && z.rebuildPending == 1 && z.zonesShown == 1,
            "an open shows A and empties B and C");
    require(z.gridA.width() == z.srcWidth && z.gridA.height() == z.srcHeight,
            "picture A has its stated size");
    require(z.gridB.width() == z.bWidth && z.gridB.height() == z.bHeight &&
                z.gridC.width() == z.cWidth && z.gridC.height() == z.cHeight,
            "grids B and C have their stated sizes");
    require(z.bWidth == std::min(350, z.srcWidth) && z.bHeight == std::min(350, z.srcHeight),
            "the selection is at most a zone");
    require(z.dispWidth <= 350 && z.dispHeight <= 350, "zone A fits");
    checkRoundTrip(z);
    return 0;
}
