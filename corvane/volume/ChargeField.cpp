#include "store/CCorvaneDoc.h"

#include <cmath>

double CCorvaneDoc::FieldAt(double x, double y, double z) const {
    double sum = 0.0;
    for (const Charge& c : m_charges) {
        double d = std::sqrt((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) + (z - c.z) * (z - c.z));
        // Closer than 0.1 counts as 0.1: a charge at a cell centre gives 10 q.
        if (d < 0.1) {
            d = 0.1;
        }
        sum = sum + c.q / d;
    }
    return sum;
}
