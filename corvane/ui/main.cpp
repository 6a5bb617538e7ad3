#include "ui/BatchRunner.h"
#include "ui/CCorvaneApp.h"
#include "ui/CommandTable.h"
#include "ui/ScriptRecorder.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kNoDisplay =
    "corvane: the window needs a display, and none could be opened.\n"
    "Batch steps need none: corvane --help lists them. The window can also run under a\n"
    "virtual X server (xvfb-run -a corvane FILE) or offscreen (QT_QPA_PLATFORM=offscreen).\n";
constexpr int kNoDisplayStatus = 2;
constexpr int kUsageStatus = 2;
constexpr const char* kRecordUsage = "usage: corvane --record SCRIPT [FILE]\n";

// --record SCRIPT, taken out of the command line before anything else reads
// it: it starts the window, so it is no batch step.
struct RecordOption {
    std::optional<std::string> script;
    std::optional<std::string> refusal;
};

RecordOption TakeRecordOption(std::vector<char*>& argv) {
    RecordOption option;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (std::string_view(argv[i]) != "--record") {
            continue;
        }
        if (option.script) {
            option.refusal = "--record is given twice";
            return option;
        }
        if (i + 1 >= argv.size() || *argv[i + 1] == '\0' || *argv[i + 1] == '-') {
            option.refusal = "--record needs a SCRIPT file name";
            return option;
        }
        option.script = argv[i + 1];
        argv.erase(argv.begin() + static_cast<std::ptrdiff_t>(i),
                   argv.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        --i;
    }
    return option;
}

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Qt ends the process with abort() when its platform cannot start, say a
// display that cannot be reached. While the application object is being
// made, that fatal message becomes ours, with the status of a usage error.
bool g_starting = false;
QtMessageHandler g_qtHandler = nullptr;

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && g_starting) {
        std::fputs(kNoDisplay, stderr);
        std::_Exit(kNoDisplayStatus);
    }
    if (g_qtHandler != nullptr) {
        g_qtHandler(type, context, text);
    }
}

int Run(int argc, char** argv) {
    std::vector<char*> programArgv(argv, argv + argc);
    const RecordOption record = TakeRecordOption(programArgv);
    if (record.refusal) {
        std::cerr << "corvane: " << *record.refusal << '\n' << kRecordUsage;
        return kUsageStatus;
    }
    argc = static_cast<int>(programArgv.size());
    programArgv.push_back(nullptr);
    argv = programArgv.data();

    // Steps on the command line run without a window, and so without a
    // QApplication: constructing one needs a display.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // For the build, which writes the manual page and the completion from it.
    if (arguments.size() == 1 && arguments[0] == "--list-steps") {
        std::cout << BatchStepListing();
        return std::cout.flush() ? 0 : 1;
    }
    if (IsBatchCommandLine(arguments)) {
        if (record.script) {
            std::cerr << "corvane: --record starts the window; it takes no batch steps\n"
                      << kRecordUsage;
            return kUsageStatus;
        }
        return RunBatch(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    }

    bool platformGiven = IsSet("QT_QPA_PLATFORM");
    for (std::string_view argument : arguments) {
        platformGiven = platformGiven || argument == "-platform";
    }
    if (!platformGiven && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) {
        std::fputs(kNoDisplay, stderr);
        return kNoDisplayStatus;
    }

    g_qtHandler = qInstallMessageHandler(OnQtMessage);
    g_starting = true;
    QApplication application(argc, argv);
    g_starting = false;
    // Desktops match the window to its desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.corvane.Corvane"));
    std::optional<ScriptRecorder> recorder;
    if (record.script) {
        // The picture the window opens, chosen as start-up chooses it: the
        // script must not be written over it.
        const QStringList startArguments = QCoreApplication::arguments();
        for (qsizetype i = 1; i < startArguments.size(); ++i) {
            if (startArguments[i].startsWith(QLatin1Char('-'))) {
                continue;
            }
            if (NamesSameFile(*record.script, startArguments[i].toStdString())) {
                std::cerr << "corvane: the script " << *record.script
                          << " is the picture to open; recording would replace it\n"
                          << kRecordUsage;
                return kUsageStatus;
            }
            break;
        }
        try {
            recorder.emplace(*record.script, QCoreApplication::applicationFilePath().toStdString());
        } catch (const std::exception& error) {
            std::cerr << "corvane: cannot write the script " << error.what() << '\n';
            return 1;
        }
    }
    CCorvaneApp app;
    if (recorder) {
        app.GetSession().SetRecorder(&*recorder);
    }
    // The file name as its bytes: the toolkit's arguments are Unicode, and a
    // name that is not UTF-8 would not survive them. The application object
    // has taken its own options out of argv.
    if (!app.InitInstance(argc, argv)) {
        return 1;
    }
    const int status = application.exec();
    app.ExitInstance();
    return status;
}

// The toolkit's libraries allocate in their static initializers, before
// main: with little memory (ulimit -v) an exception there, or anywhere no
// handler catches it, would end in abort() and the runtime's own text, and
// the OpenMP runtime ends the process with a text of its own. Running out
// of memory ends the program with our message instead: until main starts,
// the error stream is held back, and an exit before main can only be a
// library that could not start.
constexpr char kOutOfMemoryLine[] = "corvane: Not enough memory to complete the operation.\n";
std::terminate_handler g_runtimeTerminate = nullptr;
int g_heldError = -1;

void ReleaseErrorStream() {
    if (g_heldError >= 0) {
        ::dup2(g_heldError, STDERR_FILENO);
        ::close(g_heldError);
        g_heldError = -1;
    }
}

// No allocation from here on: write(2) and _exit(2) alone.
[[noreturn]] void ExitOutOfMemory() {
    ReleaseErrorStream();
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, kOutOfMemoryLine, sizeof kOutOfMemoryLine - 1);
    std::_Exit(1);
}

[[noreturn]] void OnTerminate() {
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            ExitOutOfMemory();
        } catch (...) {
        }
    }
    ReleaseErrorStream();
    if (g_runtimeTerminate != nullptr) {
        g_runtimeTerminate();
    }
    std::abort();
}

void OnExitBeforeMain() {
    if (g_heldError >= 0) {
        ExitOutOfMemory();
    }
}

// Runs before the initializers of every library: an executable's
// .preinit_array is the first code the loader calls.
void BeforeLibraries(int, char**, char**) {
    g_runtimeTerminate = std::set_terminate(OnTerminate);
    g_heldError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (g_heldError >= 0 && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0 &&
        std::atexit(OnExitBeforeMain) == 0) {
        ::close(null);
        return;
    }
    if (null >= 0) {
        ::close(null);
    }
    ReleaseErrorStream();
}

} // namespace

[[gnu::section(".preinit_array"),
  gnu::used]] static void (*g_preinitHandlers)(int, char**, char**) = BeforeLibraries;

int main(int argc, char** argv) {
    ReleaseErrorStream();
    // Commands report exhausted memory themselves; this is for what runs
    // outside them (reading the command line, making the window).
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "corvane: %s\n", kOutOfMemoryText);
        return 1;
    }
}
