#pragma once

#include <string>
#include <string_view>

// `text` as it may safely be written to a terminal: control characters, which
// a terminal would act on (line ends, escape sequences), are shown escaped
// instead - "\n", "\t", "\x1b", "\u009b" for a C1 control - and so are bytes
// that are not UTF-8 ("\xff"). Everything else, other scripts included, is
// kept as given. For echoing arguments and file names to standard error.
std::string escapeControls(std::string_view text);
