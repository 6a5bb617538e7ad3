#include "ui/DataExchange.h"

#include "filters/ParamCheck.h"
#include "store/MessageSink.h"

#include <QLineEdit>
#include <QString>

namespace {

// The message comes first, then the focus: a message box takes the focus
// while it is open and would otherwise leave it somewhere else.
void refuse(QLineEdit* box, const std::string& message) {
    showMessage(message);
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

} // namespace

void showIntInBox(QLineEdit* box, int value) {
    box->setText(QString::fromStdString(formatIntText(value)));
}

void showRealInBox(QLineEdit* box, double value) {
    box->setText(QString::fromStdString(formatRealText(value)));
}

bool readIntFromBox(QLineEdit* box, const IntParam& param, int& value) {
    const ParamCheck<int> check = checkIntText(box->text().toStdString(), param);
    if (!check.ok()) {
        refuse(box, check.message);
        return false;
    }
    value = *check.value;
    return true;
}

bool readRealFromBox(QLineEdit* box, const RealParam& param, double& value) {
    const ParamCheck<double> check = checkRealText(box->text().toStdString(), param);
    if (!check.ok()) {
        refuse(box, check.message);
        return false;
    }
    value = *check.value;
    return true;
}
