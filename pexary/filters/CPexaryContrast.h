#pragma once

#include "filters/CPexaryValueDialog.h"

// Asks for the factor of Contrast (dialog 111).
class CPexaryContrast : public CPexaryValueDialog {
    Q_OBJECT

public:
    enum { IDD = 111 };

    explicit CPexaryContrast(QWidget* parent = nullptr);

    double value;

protected:
    void showValue() override;
    bool DoDataExchange() override;
};
