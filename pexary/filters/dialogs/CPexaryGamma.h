#pragma once

#include "ui/CPexaryDialog.h"

// Asks for the exponent of GammaCorrection (dialog 109).
class CPexaryGamma : public CPexaryDialog {
    Q_OBJECT

public:
    explicit CPexaryGamma(QWidget* parent = nullptr);

    double value;

protected:
    bool DoDataExchange(bool save) override;
};
