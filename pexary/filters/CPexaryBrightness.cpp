#include "filters/CPexaryBrightness.h"

#include "filters/ChannelParams.h"
#include "filters/ValueDialogLayout.h"
#include "ui/DataExchange.h"

#include <QLineEdit>
#include <QShowEvent>

namespace {
constexpr ValueDialogLayout kLayout{140, 73, "Brightness", 7, 7,  126, 59, "Brightness(-255 - 255)",
                                    11,  28, 70,           8, 86, 26,  40, 14,
                                    7,   50, 83,           50};
} // namespace

CPexaryBrightness::CPexaryBrightness(QWidget* parent)
    : QDialog(parent), value(kBrightnessParam.defaultValue) {
    edit_ = buildValueDialog(this, kLayout).edit;
}

int CPexaryBrightness::DoModal() {
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CPexaryBrightness::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous())
        OnInitDialog();
}

void CPexaryBrightness::OnInitDialog() {
    showIntInBox(edit_, value);
    edit_->setFocus(Qt::OtherFocusReason);
    edit_->selectAll();
}

bool CPexaryBrightness::DoDataExchange() {
    return readIntFromBox(edit_, kBrightnessParam, value);
}

void CPexaryBrightness::accept() {
    if (DoDataExchange())
        QDialog::accept();
}
