// The window on a screen scaled by 2.

#include "HiDpiChecks.h"

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication application(argc, argv);
    testsupport::HiDpiChecks checks(2);
    return QTest::qExec(&checks, argc, argv);
}

#include "moc_HiDpiChecks.cpp"
