#pragma once

// Message box texts of the volume commands.
inline constexpr const char* kIllegalFile = "Illegal file!";
// A table lookup outside its bounds or a negative table size.
inline constexpr const char* kImproperArgument = "Encountered an improper argument.";
