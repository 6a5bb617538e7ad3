#pragma once

#include "ui/DialogLayout.h"

#include <array>

// "Dithering Parameters" (dialog 130): the levels per channel of
// Floyd-Steinberg dithering.
class CCorvane_DitherDialog : public CLayoutDialog {
public:
    explicit CCorvane_DitherDialog(QWidget* parent = nullptr);

    // Edit boxes of the red, green and blue levels, in the order of
    // kDitherLevelsParams.
    static constexpr std::array kEditIds{1004, 1002, 1003};
};
