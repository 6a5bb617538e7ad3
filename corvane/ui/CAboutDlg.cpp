/*
 * Builds the fixed-size About box entirely in its constructor, placing the controls in dialog
 * units that are converted for the dialog's font.
 */
#include "ui/CAboutDlg.h"

#include "res/ToolbarImages.h"
#include "ui/DialogUnits.h"
#include "ui/version.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Corvane"));
    const QFont font = DialogUnits::DialogFont();
    setFont(font);
    // Must be made from the same font that the dialog uses, or the controls would not fit their
    // text.
    const DialogUnits du(font);
    setFixedSize(du.Size(235, 55));

    // An icon control shows the icon at its own size; the template's 20 x 20
    // only places it.
    auto* icon = new QLabel(this);
    // The dialog is the parent of each control and deletes it, so the plain pointers need no
    // cleanup.
    icon->setObjectName(QStringLiteral("icon128"));
    icon->setPixmap(QPixmap::fromImage(MainIconImage(32)));
    icon->setGeometry(QRect(du.Rect(11, 17, 20, 20).topLeft(), QSize(32, 32)));

    auto* name =
        new QLabel(QStringLiteral("Corvane %1").arg(QString::fromLatin1(programVersion())), this);
    name->setGeometry(du.Rect(40, 10, 119, 8));
    auto* second = new QLabel(QStringLiteral("Three-zone image workbench"), this);
    second->setGeometry(du.Rect(40, 25, 119, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("IDOK"));
    ok->setGeometry(du.Rect(178, 7, 50, 16));
    ok->setDefault(true);
    // Accepting ends the exec() call that shows the box.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
