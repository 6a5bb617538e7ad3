#pragma once

// Accepted range and default of one integer dialog parameter, declared once
// beside its operation. The dialog's check and range message, the batch-mode
// parser, the view's remembered value after New or Open, and the tests all
// read the same object.
struct IntParam {
    int minValue;
    int maxValue;
    int defaultValue;

    constexpr bool Accepts(int value) const { return value >= minValue && value <= maxValue; }
};
