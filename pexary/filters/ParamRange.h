#pragma once

#include <climits>
#include <span>
#include <vector>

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

// An integer the dialog takes without a range check: any 32-bit value.
inline constexpr IntParam kAnyInteger{INT_MIN, INT_MAX, 0};

enum class FieldKind { Integer, Real };

// One value of a command's parameters, in the order the command's dialogs
// ask for them. `name` is how batch mode writes it ("G" in "--gamma G").
struct ParamField {
    const char* name;
    FieldKind kind;
    IntParam intRange;   // Integer fields
    RealParam realRange; // Real fields
};

constexpr ParamField intField(const char* name, IntParam range = kAnyInteger) {
    return {name, FieldKind::Integer, range, {}};
}
constexpr ParamField realField(const char* name, RealParam range) {
    return {name, FieldKind::Real, {}, range};
}

// The values of a command's parameters, one per field; integers are held
// exactly.
using ParamValues = std::vector<double>;

// Every field's default, in field order.
inline ParamValues defaultValues(std::span<const ParamField> fields) {
    ParamValues values;
    for (const ParamField& field : fields)
        values.push_back(field.kind == FieldKind::Integer ? double(field.intRange.defaultValue)
                                                          : field.realRange.defaultValue);
    return values;
}
