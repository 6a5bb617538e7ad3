#include "filters/CPexaryGamma.h"

#include "filters/ChannelParams.h"
#include "filters/ValueDialogLayout.h"
#include "ui/DataExchange.h"

#include <QLineEdit>
#include <QShowEvent>

namespace {
constexpr ValueDialogLayout kLayout{
    117, 73, "Gamma", 7, 7, 103, 59, "Gamma (0 - 10)", 7, 28, 49, 8, 61, 27, 40, 14, 7, 50, 60, 50};
} // namespace

CPexaryGamma::CPexaryGamma(QWidget* parent) : QDialog(parent), value(kGammaParam.defaultValue) {
    edit_ = buildValueDialog(this, kLayout).edit;
}

int CPexaryGamma::DoModal() {
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CPexaryGamma::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        OnInitDialog();
}

void CPexaryGamma::OnInitDialog() {
    showRealInBox(edit_, value);
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->selectAll();
}

bool CPexaryGamma::DoDataExchange() {
    return readRealFromBox(edit_, kGammaParam, value);
}

void CPexaryGamma::accept() {
    if (DoDataExchange())
        QDialog::accept();
}
