#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// What the batch test files need to start the real program: an argv array
// over strings they own, this process's environment without any display, so
// the program runs as it would from a script on a server, and a run with its
// output streams in files.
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

// Runs arguments[0] with the rest, without a display, its standard output
// and error written to the files outPath and errPath; addressSpace limits
// its memory (0: no limit). Its exit status, or -1 when it did not exit.
inline int Run(std::vector<std::string> arguments, const std::string& outPath,
               const std::string& errPath, rlim_t addressSpace = 0) {
    std::vector<char*> argv = Argv(arguments);
    std::vector<char*> env = EnvironmentWithoutDisplay();
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
            _exit(127);
        }
        const rlimit limit{addressSpace, addressSpace};
        if (addressSpace != 0 && setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(127);
        }
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    return -1;
}

} // namespace programrun
