/*
 * Finds the smallest and largest value and their difference; null outputs are skipped, and an
 * empty list leaves all of them unwritten.
 */
#include "editor/basic/MinMaxElement.h"

#include <algorithm>

void minMaxElement(const std::vector<double>& values, double* min, double* max, double* range)
{
    if (values.empty())
        return;
    const double lo = *std::min_element(values.begin(), values.end());
    const double hi = *std::max_element(values.begin(), values.end());
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    if (range)
        *range = hi - lo;
}
