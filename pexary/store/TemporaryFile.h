#pragma once

#include <string>

// A new file in a folder, for a save that replaces a file there. Its name is
// short and its own (".pexary-" and random letters): the target's name may
// already be as long as the folder allows, so nothing is added to it. It is
// created exclusively, like mkstemp, with the permissions a new file gets.
//
// While it exists, SIGINT or SIGTERM first removes it and then ends the
// process as the signal would have; a signal the process ignores stays
// ignored. One temporary file at a time has this protection.
class TemporaryFile {
public:
    // Creates the file in `folder`; isOpen() tells whether that worked.
    explicit TemporaryFile(const std::string& folder);
    // Removes the file unless renameTo() succeeded.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Open for writing; the caller closes it (see release()).
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    // The caller has taken over the descriptor and will close it.
    void release() { fd_ = -1; }

    // Renames the file over `target`; afterwards it is no longer removed.
    bool renameTo(const std::string& target);
    void remove();

private:
    int fd_ = -1;
    std::string path_;
};
