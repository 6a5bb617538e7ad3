/*
 * Reads numbers one after another from a line: each call skips white space, parses at m_text, and
 * stores the value and moves m_text past it only on success, so a failed number can be scanned
 * again.
 */
#include "volume/ConfigScan.h"

#include "volume/ConfigLines.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

locale_t CLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

} // namespace

void ConfigScan::SkipSpace() {
    while (IsConfigSpace(*m_text)) {
        ++m_text;
    }
}

bool ConfigScan::Int(int& value) {
    SkipSpace();
    const char* p = m_text;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    if (*p < '0' || *p > '9') {
        return false;
    }
    // Accumulate the magnitude in 64 bits; stop caring once it is out of range.
    long long magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // The magnitude stops at 21474836489 at most, far from overflowing, yet 2147483648
        // survives for INT_MIN.
        if (magnitude <= INT_MAX + 1LL) {
            magnitude = magnitude * 10 + (*p - '0');
        }
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue < INT_MIN || signedValue > INT_MAX) {
        return false;
    }
    value = static_cast<int>(signedValue);
    m_text = p;
    return true;
}

bool ConfigScan::Real(double& value) {
    SkipSpace();
    char* end = nullptr;
    const double v = strtod_l(m_text, &end, CLocale());
    // No conversion leaves end at the start; an overflowing number still succeeds, as an infinity.
    if (end == m_text) {
        return false;
    }
    value = v;
    m_text = end;
    return true;
}
