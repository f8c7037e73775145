#include "imageworker/MaskKernels.h"

#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// The mixing rule written out channel by channel, as the stored results were made.
quint32 reference(quint32 s, quint32 f, int m)
{
    if (m <= 0)
        return s;
    if (m >= 255)
        return f;
    const double ws = double(float(255 - m) / 255.0f);
    const double wf = 1.0 - ws;
    auto channel = [&](int shift) {
        volatile double product = double((f >> shift) & 0xff) * wf;
        volatile double other = double((s >> shift) & 0xff) * ws;
        return int(product + other);
    };
    const int a = channel(24);
    return (quint32(a) << 24) | (quint32(std::min(channel(16), a)) << 16) | (quint32(std::min(channel(8), a)) << 8) |
           quint32(std::min(channel(0), a));
}

quint32 premultiplied(quint32 seed)
{
    const quint32 a = seed >> 24;
    auto c = [&](int shift) { return ((seed >> shift) & 0xff) * a / 255; };
    return (a << 24) | (c(16) << 16) | (c(8) << 8) | c(0);
}

} // namespace

class TestMaskBlendRow : public QObject {
    Q_OBJECT

private slots:
    void everyMaskLevel_data();
    void everyMaskLevel();
};

void TestMaskBlendRow::everyMaskLevel_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::newRow("mask") << false;
    QTest::newRow("inverted mask") << true;
}

void TestMaskBlendRow::everyMaskLevel()
{
    QFETCH(bool, inverted);
    // Every mask level against opaque extremes, half-transparent and random premultiplied pairs.
    std::vector<quint32> sources, filtered;
    quint32 seed = 7;
    const quint32 fixed[][2] = {{0xff000000u, 0xffffffffu}, {0xffffffffu, 0xff000000u}, {0x80808080u, 0xff00ff00u},
                                {0u, 0xffffffffu}, {0x01010101u, 0xfefefefeu}};
    for (const auto& pair : fixed) {
        sources.push_back(pair[0]);
        filtered.push_back(pair[1]);
    }
    for (int i = 0; i < 200; ++i) {
        seed = seed * 1664525u + 1013904223u;
        sources.push_back(premultiplied(seed));
        seed = seed * 1664525u + 1013904223u;
        filtered.push_back(premultiplied(seed));
    }
    const int n = int(sources.size());
    for (int m = 0; m < 256; ++m) {
        std::vector<quint32> row(size_t(n), quint32(m) << 24 | 0x00abcdefu);
        maskBlendRow(sources.data(), filtered.data(), row.data(), n, inverted);
        const int level = inverted ? 255 - m : m;
        for (int i = 0; i < n; ++i) {
            const quint32 expected = reference(sources[size_t(i)], filtered[size_t(i)], level);
            if (row[size_t(i)] != expected)
                QFAIL(qPrintable(QString("mask %1, pixel %2: %3 instead of %4")
                                         .arg(m)
                                         .arg(i)
                                         .arg(row[size_t(i)], 8, 16, QChar('0'))
                                         .arg(expected, 8, 16, QChar('0'))));
        }
    }
}

QTEST_MAIN(TestMaskBlendRow)
#include "tst_maskblendrow.moc"
