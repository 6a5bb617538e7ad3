/*
 * Creates a new file for a save and removes it again unless it is renamed into place. The
 * constructor opens the file and arms signal handlers with its path; RenameTo() and Remove()
 * disarm them. Handler and normal code share a static path, a flag and the saved handlers, so the
 * calling thread holds terminating signals back while the file and that state change together.
 */
#include "store/TemporaryFile.h"

#include "store/SaveSignals.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// What the signal handler reads: the file to remove and the handlers to put
// back. Plain static storage, since the handler may not allocate.
char g_removePath[4096];
volatile std::sig_atomic_t g_armed = 0;
struct sigaction g_previous[kTerminatingSignalCount];
bool g_installed[kTerminatingSignalCount] = {};

void RestoreHandlers() {
    for (int i = 0; i < kTerminatingSignalCount; ++i) {
        if (g_installed[i]) {
            ::sigaction(kTerminatingSignals[i], &g_previous[i], nullptr);
            g_installed[i] = false;
        }
    }
}

extern "C" void RemoveAndResignal(int sig) {
    if (g_armed) {
        ::unlink(g_removePath);
        g_armed = 0;
    }
    // Async-signal-safe calls only: the old handler back, the signal again;
    // it is delivered as soon as this handler returns.
    for (int i = 0; i < kTerminatingSignalCount; ++i) {
        if (g_installed[i]) {
            ::sigaction(kTerminatingSignals[i], &g_previous[i], nullptr);
        }
    }
    ::raise(sig);
}

void Arm(const std::string& path) {
    // One path at a time is guarded, of at most 4095 bytes plus the terminator. A file turned away
    // here is still removed by its destructor.
    if (g_armed || path.size() >= sizeof g_removePath) {
        return;
    }
    std::memcpy(g_removePath, path.c_str(), path.size() + 1);
    g_armed = 1;
    for (int i = 0; i < kTerminatingSignalCount; ++i) {
        struct sigaction current {};
        if (::sigaction(kTerminatingSignals[i], nullptr, &current) != 0 ||
            current.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction ours {};
        ours.sa_handler = RemoveAndResignal;
        sigemptyset(&ours.sa_mask);
        // Blocks the whole group while the handler runs, so a second terminating signal cannot
        // interrupt the cleanup.
        for (int sig : kTerminatingSignals) {
            sigaddset(&ours.sa_mask, sig);
        }
        if (::sigaction(kTerminatingSignals[i], &ours, &g_previous[i]) == 0) {
            g_installed[i] = true;
        }
    }
}

void Disarm(const std::string& path) {
    // A file that Arm() turned away has another path, so its end leaves the guarded file's
    // protection in place.
    if (g_armed && path == g_removePath) {
        g_armed = 0;
        RestoreHandlers();
    }
}

} // namespace

TemporaryFile::TemporaryFile(const std::string& dir) {
    const std::string folder = dir.empty() ? std::string(".") : dir;
    auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= static_cast<unsigned long long>(::getpid()) << 32;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // One step of a linear congruential generator; the upper 32 bits become the eight hex
        // digits of the name.
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        char name[32];
        std::snprintf(name, sizeof name, ".corvane-%08llx.tmp", (seed >> 32) & 0xFFFFFFFFULL);
        const std::string candidate = folder + "/" + name;
        // Held from before open() until Arm() is through, so a signal cannot fall between them and
        // leave the file behind.
        TerminatingSignalsHeld held;
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_path = candidate;
            Arm(m_path);
            return;
        }
        // Only a name already taken is worth another try; after other errors m_fd stays -1, which
        // IsOpen() reports.
        if (errno != EEXIST) {
            return;
        }
    }
}

TemporaryFile::~TemporaryFile() {
    Remove();
}

int TemporaryFile::Release() {
    const int fd = m_fd;
    // m_path stays set, so the destructor still removes the file unless it is renamed.
    m_fd = -1;
    return fd;
}

bool TemporaryFile::RenameTo(const std::string& target) {
    TerminatingSignalsHeld held;
    if (m_path.empty() || ::rename(m_path.c_str(), target.c_str()) != 0) {
        return false;
    }
    Disarm(m_path);
    m_path.clear();
    return true;
}

void TemporaryFile::Remove() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_path.empty()) {
        TerminatingSignalsHeld held;
        ::unlink(m_path.c_str());
        Disarm(m_path);
        m_path.clear();
    }
}
