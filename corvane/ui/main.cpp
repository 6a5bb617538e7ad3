#include "ui/CCorvaneApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    // A run without a window must decide before this point: constructing the
    // QApplication needs a display.
    QApplication application(argc, argv);
    CCorvaneApp app;
    if (!app.InitInstance(QCoreApplication::arguments())) {
        return 1;
    }
    const int status = application.exec();
    app.ExitInstance();
    return status;
}
