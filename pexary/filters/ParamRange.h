#pragma once

// Accepted range and default of one dialog parameter, declared once beside
// its operation. The dialog's check, its range message, the batch-mode
// parser and the tests all read the same object.
struct IntParam {
    int minValue;
    int maxValue;
    int defaultValue;
};

struct RealParam {
    double minValue;
    double maxValue;
    double defaultValue;
};
