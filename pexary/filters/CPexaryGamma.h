#pragma once

#include "filters/CPexaryValueDialog.h"

// Asks for the exponent of GammaCorrection (dialog 109).
class CPexaryGamma : public CPexaryValueDialog {
    Q_OBJECT

public:
    enum { IDD = 109 };

    explicit CPexaryGamma(QWidget* parent = nullptr);

    double value;

protected:
    void showValue() override;
    bool DoDataExchange() override;
};
