#pragma once

// Helpers of the batch-mode tests: the files of TestFiles.h, and the real
// program run as a child process with no display.

#include "support/TestFiles.h"

#include "GoldenRecord.h"

#include <string>
#include <vector>

namespace batchtest {

using namespace testfiles;

using RunResult = golden::Run;
using ChildOptions = golden::ChildOptions;

// Runs the program with `arguments` as golden::runProgram does, with HOME
// and XDG_CONFIG_HOME inside `home`.
inline RunResult runPexary(const std::vector<std::string>& arguments, const fs::path& home,
                           const ChildOptions& options = {}) {
    return golden::runProgram(PEXARY_EXECUTABLE, arguments, home, options);
}

} // namespace batchtest
