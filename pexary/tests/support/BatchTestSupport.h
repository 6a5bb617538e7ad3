#pragma once

// Helpers of the batch-mode tests: the files of TestFiles.h, and the real
// program run as a child process with no display.

#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace batchtest {

using namespace testfiles;

struct RunResult {
    int status = -1; // exit status; minus the signal number if it was killed
    std::string out;
    std::string err;
};

// How the child starts: resource limits as `ulimit` sets them (0 leaves one
// as it is) and the folder it starts in (empty: the test's own).
struct ChildOptions {
    rlim_t addressSpaceBytes = 0; // ulimit -v
    rlim_t fileSizeBytes = 0;     // ulimit -f
    fs::path workingFolder;
};

// Runs the program with `arguments`, without DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM, and with HOME and XDG_CONFIG_HOME pointing at `home` so
// no per-user setting of the machine is read or written. Killed after a
// minute.
inline RunResult runPexary(const std::vector<std::string>& arguments, const fs::path& home,
                           const ChildOptions& options = {}) {
    static const char* const kDropped[] = {
        "DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "HOME=", "XDG_CONFIG_HOME="};
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const bool drop = std::any_of(std::begin(kDropped), std::end(kDropped), [&](const char* d) {
            return std::strncmp(*e, d, std::strlen(d)) == 0;
        });
        if (!drop)
            environment.push_back(*e);
    }
    environment.push_back("HOME=" + home.string());
    environment.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());

    std::vector<std::string> argvText{PEXARY_EXECUTABLE};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    RunResult result;
    int outPipe[2];
    int errPipe[2];
    if (::pipe(outPipe) != 0 || ::pipe(errPipe) != 0) {
        ADD_FAILURE() << "pipe failed";
        return result;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        ::close(outPipe[0]);
        ::close(outPipe[1]);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        if (!options.workingFolder.empty() && ::chdir(options.workingFolder.c_str()) != 0)
            ::_exit(126);
        const std::pair<int, rlim_t> wanted[] = {{RLIMIT_AS, options.addressSpaceBytes},
                                                 {RLIMIT_FSIZE, options.fileSizeBytes}};
        for (const auto& [resource, value] : wanted) {
            const rlimit limit{value, value};
            if (value != 0 && ::setrlimit(resource, &limit) != 0)
                ::_exit(126);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);

    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (open > 0 && std::chrono::steady_clock::now() < deadline) {
        if (::poll(fds, 2, 1000) < 0)
            break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                sinks[i]->append(buffer, std::size_t(got));
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (open > 0) {
        ADD_FAILURE() << "the program did not finish within a minute";
        ::kill(pid, SIGKILL);
        for (const pollfd& f : fds)
            if (f.fd >= 0)
                ::close(f.fd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return result;
}

} // namespace batchtest
