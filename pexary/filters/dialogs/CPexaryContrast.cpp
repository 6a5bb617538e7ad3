/*
 * Asks for one real number in an edit box, with value starting at the default in kContrastParam
 * and exchangeReal linking it to the box.
 */
#include "filters/dialogs/CPexaryContrast.h"

#include "filters/ChannelParams.h"
#include "ui/DataExchange.h"

#include <QLineEdit>

namespace {
using K = ControlKind;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::GroupBox, .text = "Contrast", .x = 7, .y = 7, .width = 106, .height = 56},
    {.kind = K::Static, .text = "Contrast (0 - 10)", .x = 11, .y = 27, .width = 51, .height = 8},
    {.kind = K::Edit, .id = 1004, .x = 66, .y = 25, .width = 40, .height = 14},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 47, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 63, .y = 47, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 120, .height = 70, .controls = kControls};
} // namespace

CPexaryContrast::CPexaryContrast(QWidget* parent)
    : CPexaryDialog(kTemplate, parent), value(kContrastParam.defaultValue) {}

bool CPexaryContrast::DoDataExchange(bool save) {
    // The limits come from kContrastParam, while the "0 - 10" in the label is separate literal
    // text that has to be edited by hand if the range changes.
    return exchangeReal(control<QLineEdit>(1004), save, kContrastParam, value);
}
