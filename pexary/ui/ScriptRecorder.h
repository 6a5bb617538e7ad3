#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

// Writes what the user does in the window as a shell script that runs the
// same steps in batch mode, one step per line. The whole script is kept in
// memory and, after every step, written to a new file beside the script that
// then replaces it: the script on disk always holds every step done so far,
// each one whole, and is never open for writing where it could be run (a
// script still open for writing cannot be executed). Every line of the
// command ends in a continuation, so a copy cut after any step still runs.
//
// The first picture opened or imported, at any point of the session, is the
// one the script's first argument replaces.
class ScriptRecorder {
public:
    // Writes like write(2); a test gives its own to make the disk full.
    using Writer = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

    // Creates scriptPath, or replaces a regular file there, executable
    // where it is readable, with the head naming programPath. Throws
    // std::runtime_error when scriptPath is a symbolic link or anything else
    // that is not a regular file (nothing is opened there), and
    // std::system_error when the file cannot be written.
    ScriptRecorder(const std::string& scriptPath, const std::string& programPath,
                   Writer writer = {});
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;

    // A picture file was opened.
    void opened(const std::string& path);
    // A picture of any format was imported.
    void imported(const std::string& path);
    // A new document: written once anything else is, since a batch run
    // starts with one.
    void renewed();
    // Any other step: "--negative", "--gamma" "0.5", "--save" path
    // (argument already a shell word; empty for none).
    void step(std::string_view option, std::string_view argument = {});

    // A step could not be written, or the script was replaced by another
    // file: the user was told once, and nothing more is written.
    bool stopped() const { return stopped_; }

private:
    void picture(std::string_view option, const std::string& path);
    std::string text() const;
    // Replaces the script with text(); false, with error set (an errno value,
    // or -1 when the script is no longer the file last written), when that
    // failed and the script on disk is left as it was.
    bool writeWhole(int& error);
    void commit(std::string line);

    std::string scriptPath_;
    std::string folder_;
    std::string name_;
    std::string programPath_;
    Writer writer_;
    // The first picture and the step that reads it (--open or --import).
    std::optional<std::string> picture_;
    std::string pictureStep_;
    std::vector<std::string> steps_;
    mode_t mode_ = 0;
    // The file last written, to notice another one put in its place.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool stopped_ = false;
};

// text as one shell word: in single quotes, each ' written as '\''.
std::string shellQuoted(std::string_view text);

// Whether the two names are the same file (or, where the first does not
// exist, the same name), so that recording to one would replace the other.
bool namesSameFile(const std::string& first, const std::string& second);
