#include "editor/kernels/MaxGrayValue.h"

#include <algorithm>

int maxGrayValue(const QSize& size, const uchar* bits)
{
    if (!bits || size.width() <= 0 || size.height() <= 0)
        return 0;
    const qsizetype n = qsizetype(size.width()) * qsizetype(size.height());
    // Eight independent maxima let the compiler keep them in one vector register.
    uchar lanes[8] = {};
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k)
            lanes[k] = std::max(lanes[k], bits[i + k]);
    uchar m = *std::max_element(lanes, lanes + 8);
    for (; i < n; ++i)
        m = std::max(m, bits[i]);
    return m;
}
