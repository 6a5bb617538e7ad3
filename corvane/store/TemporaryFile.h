#pragma once

#include <string>

// A new file in a directory, for a save that replaces a file there. Its name
// is short and its own (".corvane-" and random letters): the target's name
// may already be as long as the directory allows, so nothing is added to it.
// It is created exclusively, like mkstemp, with the permissions an ordinary
// new file gets.
//
// While it exists, a terminating signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2) first removes it and then ends the
// process as the signal would have; a signal the process ignores stays
// ignored. One temporary file at a time has this protection.
class TemporaryFile {
public:
    // Creates the file in dir; IsOpen() tells whether that worked.
    explicit TemporaryFile(const std::string& dir);
    // Removes the file unless RenameTo() succeeded.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // Open for writing, until Release().
    int Fd() const { return m_fd; }
    // The caller takes over the descriptor and closes it.
    int Release();

    // Renames the file over target; afterwards it is no longer removed.
    bool RenameTo(const std::string& target);

private:
    void Remove();

    int m_fd = -1;
    std::string m_path;
};
