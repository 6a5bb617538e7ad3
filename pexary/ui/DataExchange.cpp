#include "ui/DataExchange.h"

#include "filters/ParamCheck.h"
#include "store/MessageSink.h"

#include <QLineEdit>
#include <QString>

namespace {

// Stores the checked value; on a refusal shows the message, then gives the
// box the focus with its text selected. The message comes first: a message
// box takes the focus while it is open and would otherwise leave it
// somewhere else.
template <class T> bool take(QLineEdit* box, const ParamCheck<T>& check, T& value) {
    if (!check.ok()) {
        showMessage(check.message);
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
        return false;
    }
    value = *check.value;
    return true;
}

} // namespace

bool exchangeInt(QLineEdit* box, bool save, const IntParam& param, int& value) {
    if (!save) {
        box->setText(QString::fromStdString(formatIntText(value)));
        return true;
    }
    return take(box, checkIntText(box->text().toStdString(), param), value);
}

bool exchangeReal(QLineEdit* box, bool save, const RealParam& param, double& value) {
    if (!save) {
        box->setText(QString::fromStdString(formatRealText(value)));
        return true;
    }
    return take(box, checkRealText(box->text().toStdString(), param), value);
}
