#pragma once

#include <csignal>
#include <string>

// A new file in a folder, for a save that replaces a file there. Its name is
// short and its own (".pexary-" and random letters): the target's name may
// already be as long as the folder allows, so nothing is added to it. The
// folder is held open and the file is named relative to it, so a folder
// path as long as the system takes still leaves room for the name. The file
// is created exclusively, like mkstemp, with the permissions a new file gets.
//
// While it exists, a signal that ends the process by default (SIGHUP,
// SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2) first
// removes it and then ends the process as the signal would have (or runs
// the handler that was installed before); a signal the process ignores
// stays ignored. One temporary file at a time has this protection.
class TemporaryFile {
public:
    // Creates the file in `folder` ("" is the current folder); isOpen()
    // tells whether that worked.
    explicit TemporaryFile(const std::string& folder);
    // Removes the file unless renameOver() succeeded.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Open for writing; the caller closes it (see release()).
    int fd() const { return fd_; }
    // The caller has taken over the descriptor and will close it.
    void release() { fd_ = -1; }

    // Renames the file over `name` in the same folder; afterwards it is no
    // longer removed.
    bool renameOver(const std::string& name);
    void remove();

private:
    int folderFd_ = -1;
    int fd_ = -1;
    std::string name_;
};

// The signals above wait, in this thread, while this exists, and arrive
// when it goes: what is done meanwhile is not cut short by them.
class HeldSignals {
public:
    HeldSignals();
    ~HeldSignals();
    HeldSignals(const HeldSignals&) = delete;
    HeldSignals& operator=(const HeldSignals&) = delete;

private:
    sigset_t old_;
};
