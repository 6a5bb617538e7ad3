#pragma once

#include <QDialog>

// The About box (dialog 100): icon, version line, author line and OK.
class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Runs modally; 1 when closed with OK or Enter, 2 otherwise.
    int DoModal();
};
