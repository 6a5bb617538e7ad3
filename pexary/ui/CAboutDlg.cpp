/*
 * Builds the About box as a fixed-size dialog measured in dialog units and reports how it was
 * closed as 1 or 2.
 */
#include "ui/CAboutDlg.h"

#include "res/Strings.h"
#include "res/ToolbarImages.h"
#include "ui/DialogUnits.h"
#include "ui/version.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(kAboutCaption));
    setFont(dialogFont());
    // The font is set first because the units are measured from font(); the other way round, the
    // layout would not fit the text.
    const DialogUnits du(font());
    setFixedSize(du.size(235, 55));

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(applicationIcon()));
    // Only the corner is in dialog units; the picture stays 32 by 32 pixels.
    icon->setGeometry(QRect(du.toPixelsX(11), du.toPixelsY(17), 32, 32));

    auto* version = new QLabel(
        QStringLiteral("%1 Version %2").arg(QString::fromUtf8(kAppTitle), programVersion()), this);
    version->setGeometry(du.rect(40, 10, 119, 8));

    auto* author = new QLabel(QString::fromUtf8(kAboutAuthorLine), this);
    author->setGeometry(du.rect(40, 25, 119, 8));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(du.rect(178, 7, 50, 16));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

int CAboutDlg::DoModal() {
    return exec() == QDialog::Accepted ? 1 : 2;
}
