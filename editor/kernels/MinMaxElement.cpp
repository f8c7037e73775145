#include "editor/kernels/MinMaxElement.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The first element equal to v: the one the ordered scans return among equal values (it
// decides the sign of a zero).
double firstEqual(const double* v, size_t n, double value)
{
    return *std::find(v, v + n, value);
}

} // namespace

void minMaxElement(const std::vector<double>& values, double* min, double* max, double* range)
{
    if (values.empty())
        return;
    const double* v = values.data();
    const size_t n = values.size();
    double lo = 0, hi = 0;
    bool done = false;
#if defined(__SSE2__)
    // Both ends in one pass, four values a step: the slice bands each scan the whole plane. A
    // NaN anywhere leaves the ordered scans to decide, as their skipping depends on where it is.
    if (n >= 4) {
        __m128d lo0 = _mm_loadu_pd(v), lo1 = _mm_loadu_pd(v + 2);
        __m128d hi0 = lo0, hi1 = lo1;
        __m128d unordered = _mm_cmpunord_pd(lo0, lo1);
        size_t i = 4;
        for (; i + 4 <= n; i += 4) {
            const __m128d a = _mm_loadu_pd(v + i), b = _mm_loadu_pd(v + i + 2);
            lo0 = _mm_min_pd(lo0, a);
            lo1 = _mm_min_pd(lo1, b);
            hi0 = _mm_max_pd(hi0, a);
            hi1 = _mm_max_pd(hi1, b);
            unordered = _mm_or_pd(unordered, _mm_cmpunord_pd(a, b));
        }
        if (_mm_movemask_pd(unordered) == 0) {
            alignas(16) double l[4], h[4];
            _mm_store_pd(l, lo0);
            _mm_store_pd(l + 2, lo1);
            _mm_store_pd(h, hi0);
            _mm_store_pd(h + 2, hi1);
            lo = std::min({l[0], l[1], l[2], l[3]});
            hi = std::max({h[0], h[1], h[2], h[3]});
            bool tailNaN = false;
            for (; i < n; ++i) {
                tailNaN |= v[i] != v[i];
                lo = std::min(lo, v[i]);
                hi = std::max(hi, v[i]);
            }
            done = !tailNaN;
            if (done && lo == 0)
                lo = firstEqual(v, n, lo);
            if (done && hi == 0)
                hi = firstEqual(v, n, hi);
        }
    }
#endif
    if (!done) {
        lo = *std::min_element(values.begin(), values.end());
        hi = *std::max_element(values.begin(), values.end());
    }
    if (min)
        *min = lo;
    if (max)
        *max = hi;
    if (range)
        *range = hi - lo;
}
