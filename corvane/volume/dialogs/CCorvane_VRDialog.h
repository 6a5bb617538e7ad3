#pragma once

#include "ui/DialogLayout.h"

#include <array>

// "Volumetric Rendering Parameters": the X, Y and Z layer counts of
// "Render &Volume...", each 1..350.
class CCorvane_VRDialog : public CLayoutDialog {
public:
    explicit CCorvane_VRDialog(QWidget* parent);

    // The edit boxes of the X, Y and Z layers, in the order of kLayerParams.
    static constexpr std::array kLayerEdits{1006, 1007, 1008};
    static const DialogLayout kLayout;
};
