#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

// What both batch test files need to start the real program: an argv array
// over strings they own, and this process's environment without any display,
// so the program runs as it would from a script on a server.
namespace programrun {

inline std::vector<char*> Argv(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    return argv;
}

inline std::vector<char*> EnvironmentWithoutDisplay() {
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        if (!entry.starts_with("DISPLAY=") && !entry.starts_with("WAYLAND_DISPLAY=") &&
            !entry.starts_with("QT_QPA_PLATFORM=")) {
            env.push_back(*e);
        }
    }
    env.push_back(nullptr);
    return env;
}

} // namespace programrun
