#include "filters/dialogs/CPexaryBlur.h"

#include "filters/ConvolutionParams.h"

#include <QRadioButton>

namespace {
using K = ControlKind;
constexpr int kFirstRadio = 1000;
// clang-format off
constexpr DialogControl kControls[] = {
    {.kind = K::RadioButton, .id = 1000, .text = "(1 1 1)\n(1 1 1)\n(1 1 1)", .x = 9, .y = 15, .width = 35, .height = 31},
    {.kind = K::RadioButton, .id = 1001, .text = "(1 1 1)\n(1 2 1)\n(1 1 1)", .x = 47, .y = 14, .width = 35, .height = 32},
    {.kind = K::RadioButton, .id = 1002, .text = "(1 2 1)\n(2 4 2)\n(1 2 1)", .x = 85, .y = 15, .width = 33, .height = 31},
    {.kind = K::RadioButton, .id = 1003, .text = "(0 1 0)\n(1 2 1)\n(0 1 0)", .x = 122, .y = 15, .width = 34, .height = 31},
    {.kind = K::GroupBox, .text = "Blur", .x = 7, .y = 7, .width = 156, .height = 60},
    {.kind = K::DefButton, .id = IDOK, .text = "OK", .x = 7, .y = 51, .width = 50, .height = 16},
    {.kind = K::Button, .id = IDCANCEL, .text = "Cancel", .x = 113, .y = 51, .width = 50, .height = 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{.width = 170, .height = 74, .controls = kControls};
} // namespace

CPexaryBlur::CPexaryBlur(QWidget* parent)
    : CPexaryDialog(kTemplate, parent), value(kBlurChoiceParam.defaultValue) {
    for (int choice = kBlurChoiceParam.minValue; choice <= kBlurChoiceParam.maxValue; ++choice) {
        QRadioButton* radio = control<QRadioButton>(kFirstRadio + choice - 1);
        connect(radio, &QRadioButton::clicked, this, [this, choice] { choose(choice); });
    }
}

void CPexaryBlur::OnInitDialog() {
    CPexaryDialog::OnInitDialog();
    choose(kBlurChoiceParam.defaultValue);
}

// The choice is kept by the click handlers; there is no box to read.
bool CPexaryBlur::DoDataExchange(bool) {
    return true;
}

void CPexaryBlur::choose(int choice) {
    value = choice;
    for (int n = kBlurChoiceParam.minValue; n <= kBlurChoiceParam.maxValue; ++n)
        control<QRadioButton>(kFirstRadio + n - 1)->setChecked(n == choice);
}
