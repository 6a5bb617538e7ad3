/*
 * Two scope guards that change signal handling in the constructor and put the saved state back in
 * the destructor, so nested guards must end in reverse order.
 */
#include "store/SaveSignals.h"

#include <pthread.h>

TerminatingSignalsHeld::TerminatingSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kTerminatingSignals) {
        sigaddset(&set, sig);
    }
    ::pthread_sigmask(SIG_BLOCK, &set, &m_old);
}

TerminatingSignalsHeld::~TerminatingSignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
}

FileSizeLimitAsError::FileSizeLimitAsError() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    m_changed = ::sigaction(SIGXFSZ, &ignore, &m_previous) == 0;
}

FileSizeLimitAsError::~FileSizeLimitAsError() {
    // Without a successful change, m_previous holds nothing to restore.
    if (m_changed) {
        ::sigaction(SIGXFSZ, &m_previous, nullptr);
    }
}
