#pragma once

#include <QDialog>

// About box (dialog 100): icon, "Corvane 1.0", a second line, OK.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};
