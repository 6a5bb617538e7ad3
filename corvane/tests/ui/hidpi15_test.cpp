// The window on a screen scaled by 1.5.

#include "HiDpiChecks.h"

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "1.5");
    QApplication application(argc, argv);
    testsupport::HiDpiChecks checks(1.5);
    return QTest::qExec(&checks, argc, argv);
}

#include "moc_HiDpiChecks.cpp"
