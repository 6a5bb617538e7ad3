#include "ui/BatchCommandLine.h"
#include "ui/BatchRunner.h"
#include "ui/CPexaryApp.h"
#include "ui/ScriptRecorder.h"
#include "ui/Session.h"

#include <QApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* kNoDisplay =
    "pexary: the window needs a display, and none could be opened.\n"
    "Batch steps need none: 'pexary --help' lists them. The window can also run under a\n"
    "virtual X server (xvfb-run -a pexary FILE) or offscreen (QT_QPA_PLATFORM=offscreen).\n";
constexpr int kNoDisplayStatus = 2;
constexpr int kUsageStatus = 2;
constexpr const char* kRecordUsage = "usage: pexary --record SCRIPT [FILE]\n";

// --record SCRIPT, taken out of the command line before anything else reads
// it: it starts the window, so it is no batch step.
struct RecordOption {
    std::optional<std::string> script;
    std::optional<std::string> refusal;
};

RecordOption takeRecordOption(std::vector<char*>& argv) {
    RecordOption option;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        if (std::string(argv[i]) != "--record")
            continue;
        if (option.script) {
            option.refusal = "--record is given twice";
            return option;
        }
        if (i + 1 >= argv.size() || *argv[i + 1] == '\0' || *argv[i + 1] == '-') {
            option.refusal = "--record needs a SCRIPT file name";
            return option;
        }
        option.script = argv[i + 1];
        argv.erase(argv.begin() + std::ptrdiff_t(i), argv.begin() + std::ptrdiff_t(i) + 2);
        --i;
    }
    return option;
}

bool isSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt ends the process with abort() when its platform cannot start, say a
// display that cannot be reached. While the application object is being
// made, that fatal message becomes ours, with the status of a usage error.
bool starting = false;
QtMessageHandler qtHandler = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg && starting) {
        std::fputs(kNoDisplay, stderr);
        std::_Exit(kNoDisplayStatus);
    }
    if (qtHandler)
        qtHandler(type, context, text);
}

// The toolkit's libraries allocate in their static initializers, before
// main: with little memory (ulimit -v) an exception there, or anywhere no
// handler catches it, would end in abort() and the runtime's own text, and
// the OpenMP runtime ends the process with a text of its own. Running out
// of memory ends the program with our message instead: until main starts,
// the error stream is held back, and an exit before main can only be a
// library that could not start.
constexpr char kOutOfMemoryLine[] = "Not enough memory to complete the operation.\n";
std::terminate_handler runtimeTerminate = nullptr;
int heldError = -1;

void releaseErrorStream() {
    if (heldError >= 0) {
        ::dup2(heldError, STDERR_FILENO);
        ::close(heldError);
        heldError = -1;
    }
}

// No allocation from here on: write(2) and _exit(2) alone.
[[noreturn]] void exitOutOfMemory() {
    releaseErrorStream();
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, kOutOfMemoryLine, sizeof kOutOfMemoryLine - 1);
    std::_Exit(1);
}

[[noreturn]] void onTerminate() {
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::bad_alloc&) {
            exitOutOfMemory();
        } catch (...) {
        }
    }
    releaseErrorStream();
    if (runtimeTerminate)
        runtimeTerminate();
    std::abort();
}

void onExitBeforeMain() {
    if (heldError >= 0)
        exitOutOfMemory();
}

// Runs before the initializers of every library: an executable's
// .preinit_array is the first code the loader calls.
void beforeLibraries(int, char**, char**) {
    runtimeTerminate = std::set_terminate(onTerminate);
    heldError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (heldError >= 0 && null >= 0 && ::dup2(null, STDERR_FILENO) >= 0 &&
        std::atexit(onExitBeforeMain) == 0) {
        ::close(null);
        return;
    }
    if (null >= 0)
        ::close(null);
    releaseErrorStream();
}

} // namespace

[[gnu::section(".preinit_array"),
  gnu::used]] static void (*preinitHandlers)(int, char**, char**) = beforeLibraries;

int main(int argc, char** argv) {
    releaseErrorStream();
    // Batch mode runs before any application object exists, so it needs no
    // display.
    std::vector<char*> programArgv(argv, argv + argc);
    const RecordOption record = takeRecordOption(programArgv);
    if (record.refusal) {
        std::cerr << "pexary: " << *record.refusal << '\n' << kRecordUsage;
        return kUsageStatus;
    }
    argc = int(programArgv.size());
    programArgv.push_back(nullptr);
    argv = programArgv.data();

    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // For the build, which writes the manual page and the completion from it.
    if (arguments.size() == 1 && arguments[0] == "--list-steps") {
        std::cout << batchStepListing();
        return std::cout.flush() ? 0 : 1;
    }
    if (isBatchCommandLine(arguments)) {
        if (record.script) {
            std::cerr << "pexary: --record starts the window; it takes no batch steps\n"
                      << kRecordUsage;
            return kUsageStatus;
        }
        return runBatch(arguments, std::cout, std::cerr);
    }

    bool platformGiven = isSet("QT_QPA_PLATFORM");
    for (const std::string& argument : arguments)
        platformGiven = platformGiven || argument == "-platform";
    if (!platformGiven && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        std::fputs(kNoDisplay, stderr);
        return kNoDisplayStatus;
    }

    qtHandler = qInstallMessageHandler(onQtMessage);
    starting = true;
    QApplication app(argc, argv);
    starting = false;
    // Desktops match the window to its desktop entry, and so to its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.pexary.Pexary"));
    std::optional<ScriptRecorder> recorder;
    if (record.script) {
        // The picture the window opens, chosen as start-up chooses it: the
        // script must not be written over it.
        for (const QString& argument : QCoreApplication::arguments().mid(1)) {
            if (argument.startsWith('-'))
                continue;
            if (namesSameFile(*record.script, QFile::encodeName(argument).toStdString())) {
                std::cerr << "pexary: the script " << *record.script
                          << " is the picture to open; recording would replace it\n"
                          << kRecordUsage;
                return kUsageStatus;
            }
            break;
        }
        try {
            recorder.emplace(*record.script, QCoreApplication::applicationFilePath().toStdString());
        } catch (const std::exception& error) {
            std::cerr << "pexary: cannot write the script " << error.what() << '\n';
            return 1;
        }
    }
    CPexaryApp theApp;
    if (recorder)
        theApp.session().recorder = &*recorder;
    // The file name as its bytes: the toolkit's arguments are Unicode, and a
    // name that is not UTF-8 would not survive them. The application object
    // has taken its own options out of argv.
    if (!theApp.InitInstance(argc, argv))
        return 1;
    return QApplication::exec();
}
