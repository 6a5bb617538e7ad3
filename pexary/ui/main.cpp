#include "ui/BatchCommandLine.h"
#include "ui/BatchRunner.h"
#include "ui/CPexaryApp.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Batch mode runs before any application object exists, so it needs no
    // display.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (isBatchCommandLine(arguments))
        return runBatch(arguments, std::cout, std::cerr);

    QApplication app(argc, argv);
    CPexaryApp theApp;
    if (!theApp.InitInstance(QCoreApplication::arguments().mid(1)))
        return 1;
    return QApplication::exec();
}
