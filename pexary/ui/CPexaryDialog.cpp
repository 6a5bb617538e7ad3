/*
 * Shows a table-built dialog whose members fill the controls on opening and are read back on OK.
 */
#include "ui/CPexaryDialog.h"

#include <QLineEdit>
#include <QShowEvent>

CPexaryDialog::CPexaryDialog(const DialogTemplate& layout, QWidget* parent)
    : QDialog(parent), controls_(buildDialog(this, layout)) {}

int CPexaryDialog::DoModal() {
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CPexaryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show, such as restoring a minimised window, must not overwrite what the user
    // has typed.
    if (!event->spontaneous())
        OnInitDialog();
}

void CPexaryDialog::OnInitDialog() {
    DoDataExchange(false);
    // The map is sorted by id, so the edit box with the lowest id gets the focus.
    for (const auto& [id, widget] : controls_) {
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return;
        }
    }
}

void CPexaryDialog::accept() {
    if (DoDataExchange(true))
        QDialog::accept();
}
