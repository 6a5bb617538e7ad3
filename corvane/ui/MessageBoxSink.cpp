/*
 * Shows one message and waits: exec returns only when the user has closed the box, so the caller
 * goes on after that.
 */
#include "ui/MessageBoxSink.h"

#include <QMessageBox>

void MessageBoxSink::showMessage(const std::string& text, MessageIcon icon) {
    // An icon that is neither Stop nor Warning is shown as Information.
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Stop      ? QMessageBox::Critical
                                      : icon == MessageIcon::Warning ? QMessageBox::Warning
                                                                     : QMessageBox::Information;
    QMessageBox box(boxIcon, QStringLiteral("Corvane"), QString::fromStdString(text),
                    QMessageBox::Ok, m_parent);
    // Enter and Esc both close a box that has only OK.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}
