#pragma once

// Nearest integer with halves away from zero on the positive side: the integer part by
// truncation, plus 1 for a fraction of 0.5 or more, minus 1 below -0.5 (2.5 -> 3, -2.5 -> -2,
// -2.6 -> -3). The table builders rely on this exact rule. The value must fit an int.
inline int roundToInt(double value)
{
    int n = int(value);
    const double fraction = value - n;
    if (fraction >= 0.5)
        ++n;
    else if (fraction < -0.5)
        --n;
    return n;
}
