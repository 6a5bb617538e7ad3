#pragma once

// The golden harness both programs' batch tests use: a run of the real
// program becomes a text record (exit status, standard output and error
// verbatim, and the saved picture as its size, checksum and pixel
// statistics), kept beside the tests as a file a reviewer can read. A
// mismatch fails with the lines that differ. With WORKBENCH_UPDATE_GOLDENS=1
// in the environment the records are written instead of compared.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/resource.h>

namespace golden {

namespace fs = std::filesystem;

struct Run {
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

// Runs `program` with `arguments`, without DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM, and with HOME and XDG_CONFIG_HOME inside `home` so no
// per-user setting of the machine is read or written. Both output streams
// are read until the program closes them; a program that never ends is
// left to the test runner's own timeout.
Run runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const fs::path& home, const ChildOptions& options = {});

// Size, checksum, per-channel minimum, mean and maximum and a 4 x 4 grid of
// mean colours of a 24-bit BMP file; "picture: none" when there is no file.
std::string describePicture(const fs::path& file);

// The whole record of one run: its arguments, the run and the picture.
std::string record(const std::vector<std::string>& arguments, const Run& run,
                   const fs::path& picture);

// The lines of `expected` and `actual` that differ, as "-" and "+" lines
// with two lines of context; empty when they are equal.
std::string lineDiff(const std::string& expected, const std::string& actual);

// Compares `actual` with the file `expected`, or writes it there in update
// mode.
::testing::AssertionResult matchesGoldenFile(const fs::path& expected, const std::string& actual);

// A fresh empty folder under the temporary folder, removed with the object.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

} // namespace golden
