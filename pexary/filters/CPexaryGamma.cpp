/*
 * Lets the shared value dialog edit a real exponent, held in `value` between showing and OK.
 */
#include "filters/CPexaryGamma.h"

#include "filters/ChannelParams.h"
#include "filters/ValueDialogLayout.h"
#include "ui/DataExchange.h"

namespace {
constexpr ValueDialogLayout kLayout{
    117, 73, "Gamma", 7, 7, 103, 59, "Gamma (0 - 10)", 7, 28, 49, 8, 61, 27, 40, 14, 7, 50, 60, 50};
} // namespace

// Starts at 1.0, where pow(c / 255, 1) * 255 gives back c.
CPexaryGamma::CPexaryGamma(QWidget* parent)
    : CPexaryValueDialog(kLayout, parent), value(kGammaParam.defaultValue) {}

void CPexaryGamma::showValue() {
    showRealInBox(edit(), value);
}

bool CPexaryGamma::DoDataExchange() {
    return readRealFromBox(edit(), kGammaParam, value);
}
