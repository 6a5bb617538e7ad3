#include "filters/CPexaryContrast.h"

#include "filters/ChannelParams.h"
#include "filters/ValueDialogLayout.h"
#include "ui/DataExchange.h"

#include <QLineEdit>
#include <QShowEvent>

namespace {
constexpr ValueDialogLayout kLayout{120, 70, "Contrast", 7, 7,  106, 56, "Contrast (0 - 10)",
                                    11,  27, 51,         8, 66, 25,  40, 14,
                                    7,   47, 63,         47};
} // namespace

CPexaryContrast::CPexaryContrast(QWidget* parent)
    : QDialog(parent), value(kContrastParam.defaultValue) {
    edit_ = buildValueDialog(this, kLayout).edit;
}

int CPexaryContrast::DoModal() {
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CPexaryContrast::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        OnInitDialog();
}

void CPexaryContrast::OnInitDialog() {
    showRealInBox(edit_, value);
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->selectAll();
}

bool CPexaryContrast::DoDataExchange() {
    return readRealFromBox(edit_, kContrastParam, value);
}

void CPexaryContrast::accept() {
    if (DoDataExchange())
        QDialog::accept();
}
