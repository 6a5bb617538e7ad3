#include "store/TemporaryFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The signals whose default action ends the process and that a user or the
// system sends to ask for it; the ones that report a fault of the process
// itself (SIGSEGV and the like) are not among them.
constexpr int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};
constexpr std::size_t kSignalCount = std::size(kSignals);

// What the signal handler needs, kept where it may read it: the folder and
// name of the file to remove and the handlers to put back.
char removeName[256];
volatile std::sig_atomic_t removeFolder = -1;
volatile std::sig_atomic_t armed = 0;
struct sigaction previous[kSignalCount];
bool installed[kSignalCount] = {};

void restoreHandlers() {
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (installed[i]) {
            ::sigaction(kSignals[i], &previous[i], nullptr);
            installed[i] = false;
        }
}

extern "C" void removeAndResignal(int sig) {
    if (armed) {
        ::unlinkat(removeFolder, removeName, 0);
        armed = 0;
    }
    // Only async-signal-safe calls: put the old handlers back and send the
    // signal again; it arrives as soon as this handler returns.
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (installed[i])
            ::sigaction(kSignals[i], &previous[i], nullptr);
    ::raise(sig);
}

void arm(int folderFd, const std::string& name) {
    if (armed || name.size() >= sizeof removeName)
        return;
    std::memcpy(removeName, name.c_str(), name.size() + 1);
    removeFolder = folderFd;
    armed = 1;
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        // An ignored signal stays ignored; any other action runs after the
        // file is gone.
        struct sigaction current {};
        if (::sigaction(kSignals[i], nullptr, &current) != 0 ||
            (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN))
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

void disarm(int folderFd, const std::string& name) {
    HeldSignals held;
    if (armed && removeFolder == folderFd && name == removeName) {
        armed = 0;
        restoreHandlers();
    }
}

} // namespace

HeldSignals::HeldSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kSignals)
        sigaddset(&set, sig);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
}

HeldSignals::~HeldSignals() {
    ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
}

TemporaryFile::TemporaryFile(const std::string& folder) {
    folderFd_ = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        return;
    auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= static_cast<unsigned long long>(::getpid()) << 32;
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char name[32];
        std::snprintf(name, sizeof name, ".pexary-%08llx.tmp", (seed >> 32) & 0xFFFFFFFFULL);
        HeldSignals held;
        // 0666 before the umask: the permissions a newly created file gets.
        const int fd = ::openat(folderFd_, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            fd_ = fd;
            name_ = name;
            arm(folderFd_, name_);
            return;
        }
        if (errno != EEXIST)
            return;
    }
}

TemporaryFile::~TemporaryFile() {
    remove();
    if (folderFd_ >= 0)
        ::close(folderFd_);
}

bool TemporaryFile::renameOver(const std::string& name) {
    HeldSignals held;
    if (name_.empty() || ::renameat(folderFd_, name_.c_str(), folderFd_, name.c_str()) != 0)
        return false;
    disarm(folderFd_, name_);
    name_.clear();
    return true;
}

void TemporaryFile::remove() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!name_.empty()) {
        HeldSignals held;
        ::unlinkat(folderFd_, name_.c_str(), 0);
        disarm(folderFd_, name_);
        name_.clear();
    }
}
