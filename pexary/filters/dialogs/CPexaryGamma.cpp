/*
 * Shows one edit box and exchanges it with `value` as a real number, which is why the box lacks
 * the kDigitsOnly style: 0.5 needs its point.
 */
#include "filters/dialogs/CPexaryGamma.h"

#include "filters/ChannelParams.h"
#include "ui/DataExchange.h"

#include <QLineEdit>

namespace {
using K = ControlKind;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::GroupBox, .text = "Gamma", .x = 7, .y = 7, .width = 103, .height = 59},
    {.kind = K::Static, .text = "Gamma (0 - 10)", .x = 7, .y = 28, .width = 49, .height = 8},
    {.kind = K::Edit, .id = 1004, .x = 61, .y = 27, .width = 40, .height = 14},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 50, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 60, .y = 50, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 117, .height = 73, .controls = kControls};
} // namespace

// The default comes from kGammaParam, but the "0 - 10" in the label is fixed text and has to be
// changed by hand if that parameter's range changes.
CPexaryGamma::CPexaryGamma(QWidget* parent)
    : CPexaryDialog(kTemplate, parent), value(kGammaParam.defaultValue) {}

bool CPexaryGamma::DoDataExchange(bool save) {
    return exchangeReal(control<QLineEdit>(1004), save, kGammaParam, value);
}
