#pragma once

#include <csignal>
#include <iterator>

// The signals around a save: those that end the process, which a save holds
// off while a file is half-made, and the file-size limit's SIGXFSZ.

// Every signal whose default action ends the process and that a user, a
// terminal, a timer or a closed pipe sends.
inline constexpr int kTerminatingSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                              SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2};
inline constexpr int kTerminatingSignalCount = static_cast<int>(std::size(kTerminatingSignals));

// The terminating signals wait in this thread while this exists; they are
// delivered when it goes.
class TerminatingSignalsHeld {
public:
    TerminatingSignalsHeld();
    ~TerminatingSignalsHeld();
    TerminatingSignalsHeld(const TerminatingSignalsHeld&) = delete;
    TerminatingSignalsHeld& operator=(const TerminatingSignalsHeld&) = delete;

private:
    sigset_t m_old;
};

// A write beyond the file-size limit ends the process with SIGXFSZ; while
// this exists the signal is ignored, so the write fails with EFBIG instead
// and the save reports it.
class FileSizeLimitAsError {
public:
    FileSizeLimitAsError();
    ~FileSizeLimitAsError();
    FileSizeLimitAsError(const FileSizeLimitAsError&) = delete;
    FileSizeLimitAsError& operator=(const FileSizeLimitAsError&) = delete;

private:
    struct sigaction m_previous {};
    bool m_changed = false;
};
