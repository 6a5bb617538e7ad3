#include "ui/BatchCommandLine.h"
#include "ui/BatchRunner.h"
#include "ui/CPexaryApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kNoDisplay =
    "pexary: the window needs a display, and none could be opened.\n"
    "Batch steps need none: 'pexary --help' lists them. The window can also run under a\n"
    "virtual X server (xvfb-run -a pexary FILE) or offscreen (QT_QPA_PLATFORM=offscreen).\n";
constexpr int kNoDisplayStatus = 2;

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

} // namespace

int main(int argc, char** argv) {
    // Batch mode runs before any application object exists, so it needs no
    // display.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (isBatchCommandLine(arguments))
        return runBatch(arguments, std::cout, std::cerr);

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
    CPexaryApp theApp;
    if (!theApp.InitInstance(QCoreApplication::arguments().mid(1)))
        return 1;
    return QApplication::exec();
}
