#include "store/TemporaryFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM};

// What the signal handler needs, kept where it may read it: the path of the
// file to remove and the handlers to put back.
char removePath[4096];
volatile std::sig_atomic_t armed = 0;
struct sigaction previous[2];
bool installed[2] = {false, false};

void restoreHandlers() {
    for (int i = 0; i < 2; ++i)
        if (installed[i]) {
            ::sigaction(kSignals[i], &previous[i], nullptr);
            installed[i] = false;
        }
}

extern "C" void removeAndResignal(int sig) {
    if (armed) {
        ::unlink(removePath);
        armed = 0;
    }
    // Only async-signal-safe calls: put the old handler back and send the
    // signal again; it arrives as soon as this handler returns.
    for (int i = 0; i < 2; ++i)
        if (installed[i])
            ::sigaction(kSignals[i], &previous[i], nullptr);
    ::raise(sig);
}

// Blocks SIGINT and SIGTERM while it exists, so that the file and the
// handler's record of it appear together.
class BlockedSignals {
public:
    BlockedSignals() {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : kSignals)
            sigaddset(&set, sig);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

void arm(const std::string& path) {
    if (armed || path.size() >= sizeof removePath)
        return;
    std::memcpy(removePath, path.c_str(), path.size() + 1);
    armed = 1;
    for (int i = 0; i < 2; ++i) {
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        struct sigaction ours {};
        ours.sa_handler = removeAndResignal;
        sigemptyset(&ours.sa_mask);
        for (int sig : kSignals)
            sigaddset(&ours.sa_mask, sig);
        if (::sigaction(kSignals[i], &ours, &previous[i]) == 0)
            installed[i] = true;
    }
}

void disarm(const std::string& path) {
    BlockedSignals blocked;
    if (armed && path == removePath) {
        armed = 0;
        restoreHandlers();
    }
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& folder) {
    const std::string dir = folder.empty() ? std::string(".") : folder;
    auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= static_cast<unsigned long long>(::getpid()) << 32;
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char name[32];
        std::snprintf(name, sizeof name, ".pexary-%08llx.tmp", (seed >> 32) & 0xFFFFFFFFULL);
        const std::string candidate = dir + "/" + name;
        BlockedSignals blocked;
        // 0666 before the umask: the permissions a newly created file gets.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            path_ = candidate;
            arm(path_);
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

TemporaryFile::~TemporaryFile() {
    remove();
}

bool TemporaryFile::renameTo(const std::string& target) {
    BlockedSignals blocked;
    if (path_.empty() || ::rename(path_.c_str(), target.c_str()) != 0)
        return false;
    disarm(path_);
    path_.clear();
    return true;
}

void TemporaryFile::remove() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!path_.empty()) {
        BlockedSignals blocked;
        ::unlink(path_.c_str());
        disarm(path_);
        path_.clear();
    }
}
