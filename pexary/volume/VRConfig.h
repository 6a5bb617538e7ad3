#pragma once

#include <vector>

// One knot of the absorption transfer function: at `level` percent of the
// field's range the medium absorbs with coefficient `absorption` (0..1).
struct CPexaryAbs {
    int level = 0;
    double absorption = 0.0;
    bool operator==(const CPexaryAbs&) const = default;
};

// One knot of the emission transfer function: the colour emitted at `level`.
struct CPexaryEm {
    int level = 0;
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const CPexaryEm&) const = default;
};

// A point charge in the unit cube; y grows downward, z is the depth across
// which the layers are stacked. Its potential is q / distance.
struct CPexaryQ {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double q = 0.0;
    bool operator==(const CPexaryQ&) const = default;
};

// The loaded volume configuration. Each count equals the size of its table;
// the tables keep file order.
struct VRConfig {
    int absCount = 0;
    std::vector<CPexaryAbs> absTable;
    int emCount = 0;
    std::vector<CPexaryEm> emTable;
    int chargeCount = 0;
    std::vector<CPexaryQ> charges;
    bool operator==(const VRConfig&) const = default;
};
