#pragma once

#include "filters/ParamRange.h"
#include "ui/CPexaryDialog.h"

// Asks for the level of the edge detectors (dialog 112): a trackbar over
// 1..500 and an edit box kept in step with it.
class CPexaryLevel : public CPexaryDialog {
    Q_OBJECT

public:
    // `param` is the command's level declaration (its default is the level
    // the dialog opens with).
    explicit CPexaryLevel(const IntParam& param, QWidget* parent = nullptr);

    int value;

protected:
    void OnInitDialog() override;
    bool DoDataExchange(bool save) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void onTrackbarScrolled();
    void onEditLostFocus();

    const IntParam& param_;
    bool closing_ = false;
};
