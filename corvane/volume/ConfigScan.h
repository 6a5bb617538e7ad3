#pragma once

#include <string>
#include <utility>

// The scans of a configuration line, as the C library's "%d" and "%lg" read
// them in the C locale, whatever the user's locale: each number may follow
// white space, and whatever follows the last number is ignored.
class ConfigScan {
public:
    explicit ConfigScan(std::string line) : m_line(std::move(line)), m_text(m_line.c_str()) {}
    ConfigScan(const ConfigScan&) = delete;
    ConfigScan& operator=(const ConfigScan&) = delete;

    // An optional sign and decimal digits ("3.7" reads 3). Fails on anything
    // else, and on a number beyond 32 bits rather than wrapping it round into
    // range.
    bool Int(int& value);
    // Any real the C library reads: decimal, exponent, hexadecimal, inf, nan.
    bool Real(double& value);

private:
    void SkipSpace();

    std::string m_line;
    const char* m_text; // the next character to scan, inside m_line
};
