#pragma once

#include "ui/CPexaryDialog.h"

#include <array>

// Asks for the level counts of the dithering commands (dialog 105): red,
// green and blue in edit boxes 1004, 1005 and 1006.
class CPexaryDithering : public CPexaryDialog {
    Q_OBJECT

public:
    explicit CPexaryDithering(QWidget* parent = nullptr);

    std::array<int, 3> values; // red, green, blue

protected:
    bool DoDataExchange(bool save) override;
};
