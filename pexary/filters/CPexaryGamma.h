#pragma once

#include <QDialog>

class QLineEdit;

// Asks for the exponent of GammaCorrection (dialog 109). A new dialog opens with
// the default; OK is accepted only with a valid value in range.
class CPexaryGamma : public QDialog {
    Q_OBJECT

public:
    enum { IDD = 109 };

    explicit CPexaryGamma(QWidget* parent = nullptr);

    // Runs the dialog modally: 1 (OK, `value` holds the accepted value) or
    // 2 (Cancel, Esc or closed; `value` unchanged).
    int DoModal();

    QLineEdit* edit() const { return edit_; }

    double value;

    // Validates the edit box; a refusal keeps the dialog open.
    void accept() override;

protected:
    // Runs OnInitDialog each time the dialog is shown by the program.
    void showEvent(QShowEvent* event) override;
    // Puts `value` into the edit box and gives it the focus, text selected.
    void OnInitDialog();
    // Reads the edit box into `value`; false after a refusal.
    bool DoDataExchange();

private:
    QLineEdit* edit_;
};
