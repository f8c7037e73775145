#pragma once

#include "raw/color/LookupTable.h"

// A tone curve of a raw development: one table over 0..65535, empty when the curve is not used.
class ToneCurve {
public:
    bool isEmpty() const { return lutToneCurve.getSize() == 0; }

    LookupTable lutToneCurve;
};
