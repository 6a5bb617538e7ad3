/*
 * Builds text for a terminal: escaped copies of strings, estimates of time left, and a progress
 * line rewritten in place. EscapeControls() walks the bytes and has SequenceLength() decide
 * whether a non-ASCII byte starts a valid UTF-8 character or must be shown as hex.
 * ProgressLineText::Update() remembers the last line and the highest share between calls, so it
 * can return nothing for an unchanged line and blank out what a longer one left.
 */
#include "store/TerminalText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%s%0*x", prefix, digits, value);
    out += buffer;
}

// Length of the UTF-8 sequence starting at text[i] (2 to 4), or 0 when the
// bytes there are not one. Overlong forms and surrogates count as not UTF-8.
std::size_t SequenceLength(std::string_view text, std::size_t i, unsigned& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    std::size_t n = 0;
    unsigned smallest = 0;
    // C0 and C1 could only start overlong forms, and F5 and above would lie past U+10FFFF, so none
    // of them is accepted as a lead byte.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    if (i + n > text.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        codePoint = codePoint << 6 | (byte(i + k) & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; F4 90 80 80 gives 0x110000
    // and is refused as too large.
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return n;
}

} // namespace

std::string EscapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x80) {
            switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                AppendHex(out, "\\x", c, 2);
                break;
            }
            ++i;
        } else {
            unsigned codePoint = 0;
            const std::size_t n = SequenceLength(text, i, codePoint);
            if (n == 0) {
                // Only one byte is consumed, so decoding starts afresh at the next: FF 41 gives
                // \xff and then A.
                AppendHex(out, "\\x", c, 2);
                ++i;
            } else if (codePoint <= 0x9F) {
                // C2 9B, for example, decodes to 2 << 6 | 0x1B = 0x9B.
                AppendHex(out, "\\u", codePoint, 4); // a C1 control, such as CSI
                i += n;
            } else {
                out.append(text.substr(i, n));
                i += n;
            }
        }
    }
    return out;
}

std::string TimeLeftText(double seconds) {
    // NaN needs its own test, as it fails both comparisons and would reach llround().
    if (std::isnan(seconds) || seconds > 1e9) {
        seconds = 1e9; // decades: as good as unknown, but a number to print
    }
    if (seconds < 60.0) {
        return "less than a minute left";
    }
    // Rounded before the format is chosen, so 3599 s becomes 60 minutes and shows as 1 h 00 min.
    const long long minutes = std::llround(seconds / 60.0);
    char text[64];
    if (minutes < 60) {
        std::snprintf(text, sizeof text, "about %lld min left", minutes);
    } else {
        std::snprintf(text, sizeof text, "about %lld h %02lld min left", minutes / 60,
                      minutes % 60);
    }
    return text;
}

std::string ProgressLineText::Update(long long done, long long planned, double seconds) {
    planned = std::max(planned, 0LL);
    done = std::clamp(done, 0LL, planned);
    // Whole thousandths, counted in integers: 100 shows only once all is
    // done. The units (cells) stay far below 2^63 / 1000.
    m_permille = std::max(m_permille, planned > 0 ? done * 1000 / planned : 0);
    char share[32];
    std::string line = m_what + ": ";
    if (seconds < kDetailAfterSeconds) {
        std::snprintf(share, sizeof share, "%lld%%", m_permille / 10);
        line += share;
    } else {
        std::snprintf(share, sizeof share, "%lld.%lld%%", m_permille / 10, m_permille % 10);
        line += share;
        // A pace needs some work done, which also avoids dividing by zero. With 250 of 1000 units
        // after 30 s, 30 * 750 / 250 = 90 s remain, shown as about 2 min.
        if (done > 0 && done < planned) {
            line += ", " + TimeLeftText(seconds * static_cast<double>(planned - done) /
                                        static_cast<double>(done));
        }
    }
    if (line == m_shown) {
        return {};
    }
    std::string out = "\r" + line;
    // The carriage return only moves the cursor, so the tail of a longer line has to be
    // overwritten with spaces.
    if (m_shown.size() > line.size()) {
        out.append(m_shown.size() - line.size(), ' ');
    }
    m_shown = line;
    return out;
}
