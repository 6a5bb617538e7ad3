#include "ui/BatchRunner.h"
#include "ui/CCorvaneApp.h"

#include <QApplication>

#include <iostream>
#include <string_view>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    // Steps on the command line run without a window, and so without a
    // QApplication: constructing one needs a display.
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (IsBatchCommandLine(arguments)) {
        return RunBatch(arguments, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    }
    QApplication application(argc, argv);
    CCorvaneApp app;
    if (!app.InitInstance(QCoreApplication::arguments())) {
        return 1;
    }
    const int status = application.exec();
    app.ExitInstance();
    return status;
}
