#pragma once

#include "ui/DialogTemplate.h"

#include <QDialog>

#include <map>

// Base of the parameter dialogs: builds the controls from the dialog's
// table and runs the modal protocol. A new dialog object is made for every
// command, so it opens with the values its owner set before DoModal.
class CPexaryDialog : public QDialog {
    Q_OBJECT

public:
    // Runs the dialog modally: 1 (OK; the members hold the accepted values)
    // or 2 (Cancel, Esc or closed; the members are unchanged).
    int DoModal();

    // The control with id `id`, or nullptr.
    template <class T> T* control(int id) const {
        const auto it = controls_.find(id);
        return it == controls_.end() ? nullptr : qobject_cast<T*>(it->second);
    }

    // Reads and checks the controls; a refusal keeps the dialog open.
    void accept() override;

protected:
    CPexaryDialog(const DialogTemplate& layout, QWidget* parent);

    // Runs OnInitDialog each time the dialog is shown by the program.
    void showEvent(QShowEvent* event) override;
    // Puts the members into the controls, then gives the first edit box the
    // focus with its text selected.
    virtual void OnInitDialog();
    // save false: members into controls. save true: controls into members,
    // each checked; false after a refusal (its message has been shown).
    virtual bool DoDataExchange(bool save) = 0;

private:
    std::map<int, QWidget*> controls_;
};
