#pragma once

#include "ui/CPexaryDialog.h"

// Asks for the factor of Contrast (dialog 111).
class CPexaryContrast : public CPexaryDialog {
    Q_OBJECT

public:
    explicit CPexaryContrast(QWidget* parent = nullptr);

    double value;

protected:
    bool DoDataExchange(bool save) override;
};
