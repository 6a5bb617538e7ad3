/*
 * Builds a box for each message and blocks in its own event loop until the user closes it.
 */
#include "ui/MessageBoxSink.h"

#include "res/Strings.h"

#include <QMessageBox>

void MessageBoxSink::showMessage(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kAppTitle),
                    QString::fromStdString(text), QMessageBox::Ok, parent_);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
