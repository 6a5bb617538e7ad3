#include "ui/CPexaryApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CPexaryApp theApp;
    if (!theApp.InitInstance(QCoreApplication::arguments().mid(1)))
        return 1;
    return QApplication::exec();
}
