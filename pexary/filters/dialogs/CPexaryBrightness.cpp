/*
 * Asks for one whole number in an edit box, starting from the default in kBrightnessParam and
 * passing it through exchangeInt, which works on value directly.
 */
#include "filters/dialogs/CPexaryBrightness.h"

#include "filters/ChannelParams.h"
#include "ui/DataExchange.h"

#include <QLineEdit>

namespace {
using K = ControlKind;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::GroupBox, .text = "Brightness", .x = 7, .y = 7, .width = 126, .height = 59},
    {.kind = K::Static, .text = "Brightness(-255 - 255)", .x = 11, .y = 28, .width = 70, .height = 8},
    {.kind = K::Edit, .id = 1004, .x = 86, .y = 26, .width = 40, .height = 14},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 50, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 83, .y = 50, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 140, .height = 73, .controls = kControls};
} // namespace

CPexaryBrightness::CPexaryBrightness(QWidget* parent)
    : CPexaryDialog(kTemplate, parent), value(kBrightnessParam.defaultValue) {}

bool CPexaryBrightness::DoDataExchange(bool save) {
    // The id must match the Edit entry in kControls. The limits come from kBrightnessParam, but
    // the label's "-255 - 255" is fixed text, so change both together.
    return exchangeInt(control<QLineEdit>(1004), save, kBrightnessParam, value);
}
