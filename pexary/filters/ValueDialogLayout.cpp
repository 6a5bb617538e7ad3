#include "filters/ValueDialogLayout.h"

#include "filters/DialogUnits.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 16;
} // namespace

ValueDialogControls buildValueDialog(QDialog* dialog, const ValueDialogLayout& layout) {
    const QFont font = dialogFont();
    const DialogUnits units(font);
    dialog->setFont(font);
    dialog->setWindowTitle(QStringLiteral("Dialog"));
    dialog->setFixedSize(units.size(layout.width, layout.height));

    // The group box is only a frame drawn behind its siblings, as on the
    // original template; the label and the box are children of the dialog.
    auto* group = new QGroupBox(QString::fromLatin1(layout.groupTitle), dialog);
    group->setGeometry(
        units.rect(layout.groupX, layout.groupY, layout.groupWidth, layout.groupHeight));

    auto* label = new QLabel(QString::fromLatin1(layout.label), dialog);
    // The stand-in font runs a few pixels wider than the original, which fit
    // each label into its box; let the label run into the gap before the edit
    // box rather than lose its last characters.
    QRect labelRect =
        units.rect(layout.labelX, layout.labelY, layout.labelWidth, layout.labelHeight);
    labelRect.setWidth(std::max(labelRect.width(), label->sizeHint().width()));
    label->setGeometry(labelRect);

    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(QStringLiteral("edit1004"));
    edit->setGeometry(units.rect(layout.editX, layout.editY, layout.editWidth, layout.editHeight));

    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("ok"));
    ok->setGeometry(units.rect(layout.okX, layout.okY, kButtonWidth, kButtonHeight));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);

    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setGeometry(units.rect(layout.cancelX, layout.cancelY, kButtonWidth, kButtonHeight));
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);

    group->lower();
    QWidget::setTabOrder(edit, ok);
    QWidget::setTabOrder(ok, cancel);
    return {edit, ok, cancel};
}
