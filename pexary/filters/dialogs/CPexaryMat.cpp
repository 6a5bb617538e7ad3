#include "filters/dialogs/CPexaryMat.h"

#include "filters/DitheringParams.h"
#include "ui/DataExchange.h"

#include <QLineEdit>

namespace {
using K = ControlKind;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::Static, .text = "Input matrix size(must be power of 2)", .x = 7, .y = 7, .width = 115, .height = 8},
    {.kind = K::Edit, .id = 1004, .x = 40, .y = 21, .width = 40, .height = 14, .style = kDigitsOnly},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 42, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 73, .y = 42, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 130, .height = 65, .controls = kControls};
} // namespace

CPexaryMat::CPexaryMat(QWidget* parent)
    : CPexaryDialog(kTemplate, parent), value(kMatrixSizeParam.defaultValue) {}

// Only the range is checked: a size that is not a power of two is taken.
bool CPexaryMat::DoDataExchange(bool save) {
    return exchangeInt(control<QLineEdit>(1004), save, kMatrixSizeParam, value);
}
