/*
 * Plugs an integer into the shared value dialog: the base class calls showValue on opening and
 * DoDataExchange on OK, and both work on `value`.
 */
#include "filters/CPexaryBrightness.h"

#include "filters/ChannelParams.h"
#include "filters/ValueDialogLayout.h"
#include "ui/DataExchange.h"

namespace {
constexpr ValueDialogLayout kLayout{140, 73, "Brightness", 7, 7,  126, 59, "Brightness(-255 - 255)",
                                    11,  28, 70,           8, 86, 26,  40, 14,
                                    7,   50, 83,           50};
} // namespace

CPexaryBrightness::CPexaryBrightness(QWidget* parent)
    : CPexaryValueDialog(kLayout, parent), value(kBrightnessParam.defaultValue) {}

void CPexaryBrightness::showValue() {
    showIntInBox(edit(), value);
}

// False makes the base accept() return without closing, so the user can correct the entry.
bool CPexaryBrightness::DoDataExchange() {
    return readIntFromBox(edit(), kBrightnessParam, value);
}
