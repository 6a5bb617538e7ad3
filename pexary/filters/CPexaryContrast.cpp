/*
 * Real-valued variant of the shared value dialog, whose base class decides when `value` is shown
 * and read back.
 */
#include "filters/CPexaryContrast.h"

#include "filters/ChannelParams.h"
#include "filters/ValueDialogLayout.h"
#include "ui/DataExchange.h"

namespace {
constexpr ValueDialogLayout kLayout{120, 70, "Contrast", 7, 7,  106, 56, "Contrast (0 - 10)",
                                    11,  27, 51,         8, 66, 25,  40, 14,
                                    7,   47, 63,         47};
} // namespace

// The default 1.0 is neutral: (c / 255 - 0.5) * 1 + 0.5 is c / 255 again.
CPexaryContrast::CPexaryContrast(QWidget* parent)
    : CPexaryValueDialog(kLayout, parent), value(kContrastParam.defaultValue) {}

void CPexaryContrast::showValue() {
    showRealInBox(edit(), value);
}

bool CPexaryContrast::DoDataExchange() {
    return readRealFromBox(edit(), kContrastParam, value);
}
