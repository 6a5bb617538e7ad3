#pragma once

#include "filters/ConvolutionParams.h"
#include "ui/CPexaryDialog.h"

#include <array>

// Asks for the 5 x 5 matrix of "Special" (dialog 108): value i in edit box
// 1004 + i, any integer.
class CPexarySpecial : public CPexaryDialog {
    Q_OBJECT

public:
    explicit CPexarySpecial(QWidget* parent = nullptr);

    std::array<int, kSpecialValueCount> values{};

protected:
    bool DoDataExchange(bool save) override;
};
