#pragma once

#include <QDialog>

struct ValueDialogLayout;
class QLineEdit;

// A modal parameter dialog with one edit box (id 1004). A new dialog object
// opens with the default, because the subclass sets `value` before it is shown;
// OK is accepted only once the box holds a valid value in range.
class CPexaryValueDialog : public QDialog {
    Q_OBJECT

public:
    // Runs the dialog modally: 1 (OK, the subclass's `value` holds the accepted
    // value) or 2 (Cancel, Esc or closed; `value` unchanged).
    int DoModal();

    QLineEdit* edit() const { return edit_; }

    // Validates the edit box; a refusal keeps the dialog open.
    void accept() override;

protected:
    CPexaryValueDialog(const ValueDialogLayout& layout, QWidget* parent);

    // Runs OnInitDialog each time the dialog is shown by the program.
    void showEvent(QShowEvent* event) override;
    // Puts `value` into the edit box and gives it the focus, text selected.
    void OnInitDialog();
    // Writes the subclass's value into the edit box.
    virtual void showValue() = 0;
    // Reads the edit box into the subclass's value; false after a refusal.
    virtual bool DoDataExchange() = 0;

private:
    QLineEdit* edit_;
};
