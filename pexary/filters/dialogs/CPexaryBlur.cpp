/*
 * Lets the user pick one of four blur kernels from radio buttons. A click and an arrow key both
 * end in choose(), which stores the choice in value and redraws the check marks, so the two stay
 * in step. The constructor wires the buttons, and OnInitDialog then checks the default one.
 */
#include "filters/dialogs/CPexaryBlur.h"

#include "filters/ConvolutionParams.h"

#include <QKeyEvent>
#include <QRadioButton>

namespace {
using K = ControlKind;
// Choice n is the button with id kFirstRadio + n - 1, so choice 3 is 1002; the ids in kControls
// must stay consecutive and in choice order.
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
        radio->installEventFilter(this);
    }
}

// Plain radio buttons only move the focus on the arrow keys; here the
// kernel reached is chosen as a click would choose it, so what Enter
// applies is what shows the focus. Past either end the keys wrap around.
bool CPexaryBlur::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return CPexaryDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    int step = 0;
    if (key->key() == Qt::Key_Right || key->key() == Qt::Key_Down)
        step = 1;
    else if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up)
        step = -1;
    // Qt flags arrows on the numeric keypad with KeypadModifier; dropping it lets them work too,
    // while Shift, Ctrl or Alt combinations go to the base class.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (step == 0 || modifiers != Qt::NoModifier)
        return CPexaryDialog::eventFilter(watched, event);
    const int first = kBlurChoiceParam.minValue;
    const int count = kBlurChoiceParam.maxValue - first + 1;
    for (int choice = first; choice < first + count; ++choice) {
        if (watched != control<QRadioButton>(kFirstRadio + choice - 1))
            continue;
        // Adding count keeps the left operand of % from going negative: from choice 1 with step
        // -1, (0 - 1 + 4) % 4 + 1 gives 4.
        const int next = (choice - first + step + count) % count + first;
        control<QRadioButton>(kFirstRadio + next - 1)
            ->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        choose(next);
        // Consumes the key, so the radio button does not act on the same press as well.
        return true;
    }
    return CPexaryDialog::eventFilter(watched, event);
}

void CPexaryBlur::OnInitDialog() {
    CPexaryDialog::OnInitDialog();
    choose(kBlurChoiceParam.defaultValue);
}

// The choice is kept by the click handlers; there is no box to read.
bool CPexaryBlur::DoDataExchange(bool) {
    return true;
}

// setChecked does not emit clicked, so updating the buttons here cannot call back into this
// method.
void CPexaryBlur::choose(int choice) {
    value = choice;
    for (int n = kBlurChoiceParam.minValue; n <= kBlurChoiceParam.maxValue; ++n)
        control<QRadioButton>(kFirstRadio + n - 1)->setChecked(n == choice);
}
