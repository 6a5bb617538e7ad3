// libFuzzer target: the volume configuration loader, once from a stream that
// knows its size and once from one that does not (a pipe handing out small
// pieces). Both must end the same way. A refusal shows the loader's own
// messages; a configuration loaded shows none and each of its counts equals
// the size of its table.

#include "FuzzSupport.h"
#include "store/Archive.h"
#include "support/MessageCapture.h"
#include "volume/ConfigReader.h"
#include "volume/VolumeMessages.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// Bit for bit, so that a NaN read from the file equals itself.
bool same(double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool same(const std::optional<VRConfig>& a, const std::optional<VRConfig>& b) {
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->absCount != b->absCount || a->emCount != b->emCount ||
        a->chargeCount != b->chargeCount || a->emTable != b->emTable ||
        a->absTable.size() != b->absTable.size() || a->charges.size() != b->charges.size())
        return false;
    for (std::size_t i = 0; i < a->absTable.size(); ++i)
        if (a->absTable[i].level != b->absTable[i].level ||
            !same(a->absTable[i].absorption, b->absTable[i].absorption))
            return false;
    for (std::size_t i = 0; i < a->charges.size(); ++i) {
        const CPexaryQ& x = a->charges[i];
        const CPexaryQ& y = b->charges[i];
        if (!same(x.x, y.x) || !same(x.y, y.y) || !same(x.z, y.z) || !same(x.q, y.q))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ScopedMessageCapture capture;
    MemoryArchive file(data, size);
    const std::optional<VRConfig> config = ReadVRConfig(file);
    const std::vector<std::string> messages = capture.messages;

    capture.messages.clear();
    PipeArchive pipe(data, size, 7);
    require(same(ReadVRConfig(pipe), config) && capture.messages == messages,
            "a pipe ends the same way as a file");

    if (!config) {
        // A file ending right after a CR says so before the refusal itself.
        require(!messages.empty() && std::all_of(messages.begin(), messages.end(),
                                                 [](const std::string& m) {
                                                     return m == kIllegalFile ||
                                                            m == kImproperArgument;
                                                 }),
                "a refusal shows the loader's own messages");
        return 0;
    }
    require(messages.empty(), "a configuration loaded shows no message");
    require(config->absCount == int(config->absTable.size()) &&
                config->emCount == int(config->emTable.size()) &&
                config->chargeCount == int(config->charges.size()),
            "each count equals the size of its table");
    return 0;
}
