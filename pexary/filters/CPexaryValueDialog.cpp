/*
 * Runs the common course of the one-value dialogs: showing fills the box, OK reads it, and
 * subclasses supply both conversions.
 */
#include "filters/CPexaryValueDialog.h"

#include "filters/ValueDialogLayout.h"

#include <QLineEdit>
#include <QShowEvent>

CPexaryValueDialog::CPexaryValueDialog(const ValueDialogLayout& layout, QWidget* parent)
    : QDialog(parent) {
    edit_ = buildValueDialog(this, layout).edit;
}

int CPexaryValueDialog::DoModal() {
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CPexaryValueDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window;
    // refilling then would overwrite typed text.
    if (!event->spontaneous())
        OnInitDialog();
}

void CPexaryValueDialog::OnInitDialog() {
    showValue();
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->selectAll();
}

void CPexaryValueDialog::accept() {
    if (DoDataExchange())
        QDialog::accept();
}
