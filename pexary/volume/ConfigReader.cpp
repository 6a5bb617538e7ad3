#include "volume/ConfigReader.h"

#include "store/MessageSink.h"
#include "volume/VolumeMessages.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

namespace {

constexpr std::size_t kChunk = 128;
constexpr std::size_t kMaxLineKept = 1 << 16;

// Runs sscanf in the C locale whatever the user's locale is: a decimal
// point is always '.'.
class CLocaleScope {
public:
    CLocaleScope() : c_(newlocale(LC_ALL_MASK, "C", locale_t(nullptr))) {
        if (c_)
            previous_ = uselocale(c_);
    }
    ~CLocaleScope() {
        if (c_) {
            uselocale(previous_);
            freelocale(c_);
        }
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t c_;
    locale_t previous_ = locale_t(nullptr);
};

bool readCount(ConfigLineReader& lines, int& count) {
    const std::string line = lines.ReadConfigLine();
    if (std::sscanf(line.c_str(), "%d", &count) != 1) {
        showMessage(kIllegalFile);
        return false;
    }
    // The table would be sized to the count: a negative size is the
    // invalid-argument error.
    if (count < 0) {
        showMessage(kImproperArgument);
        return false;
    }
    return true;
}

bool inRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

} // namespace

bool ConfigLineReader::readMore(std::size_t n) {
    if (pos_ > 0) {
        pending_.erase(0, pos_);
        pos_ = 0;
    }
    const std::size_t had = pending_.size();
    pending_.resize(had + n);
    const std::size_t got = file_.read(pending_.data() + had, n);
    pending_.resize(had + got);
    return got > 0;
}

bool ConfigLineReader::atCommentMark() {
    if (pendingEmpty() || front() != '/')
        return false;
    if (pending_.size() - pos_ < 2 && !readMore(1))
        return false;
    return pending_[pos_ + 1] == '/';
}

std::string ConfigLineReader::ReadConfigLine() {
    std::string line;
    if (pendingEmpty())
        readMore(kChunk);

    for (bool removed = true; removed;) {
        removed = false;
        if (!pendingEmpty() && front() == '\r') {
            ++pos_;
            if (pendingEmpty() && !readMore(1)) {
                showMessage(kIllegalFile);
                return line;
            }
            ++pos_; // the second half of the pair, whatever it is
            removed = true;
        }
        if (!pendingEmpty() && front() == '\n') {
            ++pos_;
            removed = true;
        }
        if (atCommentMark()) {
            while (front() != '\r' && front() != '\n') {
                ++pos_;
                if (pendingEmpty() && !readMore(kChunk))
                    return line;
            }
            removed = true;
        }
        if (pendingEmpty()) {
            if (!readMore(kChunk))
                return line;
            removed = true;
        }
    }

    while (front() != '\r' && front() != '\n' && !atCommentMark()) {
        // The conversions read a line as a C string, up to its first NUL;
        // what lies beyond the kept length cannot hold the values of a
        // record either. Both are consumed without being kept, so one
        // endless line costs no memory.
        if (line.size() < kMaxLineKept && (line.empty() || line.back() != '\0'))
            line += front();
        ++pos_;
        if (pendingEmpty() && !readMore(kChunk))
            return line;
    }
    return line;
}

std::optional<VRConfig> ReadVRConfig(Archive& file) {
    CLocaleScope cLocale;
    ConfigLineReader lines(file);
    VRConfig config;

    if (!readCount(lines, config.absCount))
        return std::nullopt;
    for (int n = 0; n < config.absCount; ++n) {
        const std::string line = lines.ReadConfigLine();
        CPexaryAbs point;
        // The negated range test also refuses a NaN absorption.
        if (std::sscanf(line.c_str(), "%d %lf", &point.level, &point.absorption) != 2 ||
            !inRange(point.level, 0, 100) ||
            !(point.absorption >= 0.0 && point.absorption <= 1.0)) {
            showMessage(kIllegalFile);
            return std::nullopt;
        }
        config.absTable.push_back(point);
    }

    if (!readCount(lines, config.emCount))
        return std::nullopt;
    for (int n = 0; n < config.emCount; ++n) {
        const std::string line = lines.ReadConfigLine();
        CPexaryEm point;
        if (std::sscanf(line.c_str(), "%d %d %d %d", &point.level, &point.r, &point.g, &point.b) !=
                4 ||
            !inRange(point.level, 0, 100) || !inRange(point.r, 0, 255) ||
            !inRange(point.g, 0, 255) || !inRange(point.b, 0, 255)) {
            showMessage(kIllegalFile);
            return std::nullopt;
        }
        config.emTable.push_back(point);
    }

    if (!readCount(lines, config.chargeCount))
        return std::nullopt;
    for (int n = 0; n < config.chargeCount; ++n) {
        const std::string line = lines.ReadConfigLine();
        CPexaryQ charge;
        // Any real is a valid charge, but an infinity or a NaN would make
        // the whole field undefined.
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &charge.x, &charge.y, &charge.z,
                        &charge.q) != 4 ||
            !std::isfinite(charge.x) || !std::isfinite(charge.y) || !std::isfinite(charge.z) ||
            !std::isfinite(charge.q)) {
            showMessage(kIllegalFile);
            return std::nullopt;
        }
        config.charges.push_back(charge);
    }
    return config;
}
