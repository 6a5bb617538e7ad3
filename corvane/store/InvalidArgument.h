#pragma once

#include <stdexcept>

// Raised for an out-of-range pixel, zone or table access or a negative size.
// The shell reports it as "Encountered an improper argument." and ends the
// command or mouse action that raised it, keeping the changes made so far.
class InvalidArgumentError : public std::invalid_argument {
public:
    explicit InvalidArgumentError(const char* what = "invalid argument");
};
