/*
 * Turns untrusted or changing values into text fit for one terminal line. escapeControls walks its
 * input byte by byte and asks sequenceLength about anything above ASCII. ProgressLine keeps the
 * last text and the highest share shown, and passes each new line through rewrite, which emits
 * output only on a change.
 */
#include "store/TerminalText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

void appendHex(std::string& out, const char* prefix, unsigned value, int digits) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s%0*x", prefix, digits, value);
    out += buf;
}

// Length of the UTF-8 sequence starting at text[i] (2 to 4), or 0 when the
// bytes there are not one. Overlong forms and surrogates count as not UTF-8.
std::size_t sequenceLength(std::string_view text, std::size_t i, unsigned& codePoint) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned lead = byte(i);
    std::size_t n = 0;
    unsigned min = 0;
    // C0 and C1 could only begin overlong two-byte forms, so valid leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: C2 9B gives 0x02 << 6 | 0x1B = 0x9B.
        codePoint = codePoint << 6 | (byte(i + k) & 0x3F);
    }
    // The lead byte alone does not settle validity: E0 80 80 decodes to 0, below the three-byte
    // minimum 0x800, and ED A0 80 decodes to the surrogate 0xD800.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return n;
}

} // namespace

std::string escapeControls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += char(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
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
                appendHex(out, "\\x", c, 2);
                break;
            }
            ++i;
            continue;
        }
        unsigned codePoint = 0;
        const std::size_t n = sequenceLength(text, i, codePoint);
        // Only the one bad byte is consumed, so valid text right after a broken lead byte is still
        // decoded and kept.
        if (n == 0) {
            appendHex(out, "\\x", c, 2);
            ++i;
        } else if (codePoint <= 0x9F) {
            appendHex(out, "\\u", codePoint, 4); // a C1 control, such as CSI
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string timeLeftText(double seconds) {
    // Also keeps llround within range, since NaN or a huge estimate has no usable integer value.
    if (std::isnan(seconds) || seconds > 1e9)
        seconds = 1e9; // a few decades: nothing to plan by
    if (seconds < 60.0)
        return "less than a minute left";
    // Rounding comes before the choice of format, so 3570 s is 59.5, becomes 60 and reads "about 1
    // h 00 min left", not "about 60 min left".
    const long long minutes = std::llround(seconds / 60.0);
    char text[64];
    if (minutes < 60)
        std::snprintf(text, sizeof text, "about %lld min left", minutes);
    else
        std::snprintf(text, sizeof text, "about %lld h %02lld min left", minutes / 60,
                      minutes % 60);
    return text;
}

std::string ProgressLine::update(long long done, long long total, double seconds) {
    done = std::clamp(done, 0LL, std::max(total, 0LL));
    // Thousandths, in integers: the share reaches 100 only when all is done.
    // Units are voxel evaluations, far below 2^63 / 1000.
    const long long permille = total > 0 ? done * 1000 / total : 0;
    // The shown share is held at its maximum, even if a later call reports less done or a larger
    // total.
    permille_ = std::max(permille_, permille);
    char share[32];
    if (seconds < kDetailAfterSeconds) {
        std::snprintf(share, sizeof share, "%lld%%", permille_ / 10);
        return rewrite(what_ + ": " + share);
    }
    std::snprintf(share, sizeof share, "%lld.%lld%%", permille_ / 10, permille_ % 10);
    std::string text = what_ + ": " + share;
    // Needs done > 0 for the division. For 250 of 1000 units after 20 s, 20 * 750 / 250 leaves 60
    // s, "about 1 min left".
    if (done > 0 && done < total)
        text += ", " + timeLeftText(seconds * double(total - done) / double(done));
    return rewrite(text);
}

std::string ProgressLine::finish() {
    std::string out = rewrite(what_ + ": done");
    // The line already reads "done", so it is repeated to give the line feed something to end.
    if (out.empty())
        out = "\r" + shown_;
    return out + "\n";
}

std::string ProgressLine::rewrite(const std::string& text) {
    if (text == shown_)
        return {};
    std::string out = "\r" + text;
    // The carriage return erases nothing, so spaces cover the tail of a longer old line; shown_
    // keeps the text without them.
    if (shown_.size() > text.size())
        out.append(shown_.size() - text.size(), ' ');
    shown_ = text;
    return out;
}
