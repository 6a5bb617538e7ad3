#pragma once

#include "ui/CPexaryDialog.h"

// Asks which of the four kernels "Blur" uses (dialog 104): four plain radio
// buttons whose texts show the kernels.
class CPexaryBlur : public CPexaryDialog {
    Q_OBJECT

public:
    explicit CPexaryBlur(QWidget* parent = nullptr);

    int value; // the choice, 1..4

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    // The arrow keys on a radio button choose the next or previous kernel.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Choice n: checks radio button 1000 + n - 1 and unchecks the others.
    void choose(int choice);
};
