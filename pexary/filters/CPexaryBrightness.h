#pragma once

#include "filters/CPexaryValueDialog.h"

// Asks for the shift of Brightness (dialog 110).
class CPexaryBrightness : public CPexaryValueDialog {
    Q_OBJECT

public:
    enum { IDD = 110 };

    explicit CPexaryBrightness(QWidget* parent = nullptr);

    int value;

protected:
    void showValue() override;
    bool DoDataExchange() override;
};
