/*
 * Compares mask blending with a slow per-channel model of the same formula. The row test runs
 * maskBlendRow over every mask level under both rounding rules, with the mask straight and
 * inverted. The image test sends whole pictures through ThreadUtil and expects nearest rounding.
 * In both, the mask buffer is also the output, so its levels are gone once the call returns.
 */
#include "imageworker/MaskKernels.h"
#include "imageworker/ThreadUtil.h"

#include <QImage>
#include <QtTest>

#include <algorithm>
#include <vector>

namespace {

// The mixing rules written out channel by channel: the filter kernel's, as the stored results
// were made (weight in floats, truncated), and the image worker's (doubles, nearest).
quint32 reference(quint32 s, quint32 f, int m, MaskMix rule = MaskMix::Truncated)
{
    // The two end levels hand back an input bit for bit, without the rounding or the clamp to
    // alpha below.
    if (m <= 0)
        return s;
    if (m >= 255)
        return f;
    const bool nearest = rule == MaskMix::Nearest;
    const double ws = nearest ? (255 - m) / 255.0 : double(float(255 - m) / 255.0f);
    const double wf = 1.0 - ws;
    auto channel = [&](int shift) {
        // Volatile forces each product to a rounded double before the sum. A fused multiply-add
        // could land on the other side of a whole number and change the truncated result.
        volatile double product = double((f >> shift) & 0xff) * wf;
        volatile double other = double((s >> shift) & 0xff) * ws;
        // Red 10 mixed with 250 at level 1 gives 9.96 + 0.98 = 10.94, which is 10 when truncated
        // and 11 to the nearest.
        return nearest ? qRound(product + other) : int(product + other);
    };
    const int a = channel(24);
    // The channels are rounded separately, so each colour is capped at alpha to keep the pixel
    // validly premultiplied.
    return (quint32(a) << 24) | (quint32(std::min(channel(16), a)) << 16) | (quint32(std::min(channel(8), a)) << 8) |
           quint32(std::min(channel(0), a));
}

// Integer division keeps every colour at or below alpha: 0x80ff4000 becomes 0x80802000, as 255 *
// 128 / 255 = 128 and 64 * 128 / 255 = 32.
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
    void imageWorkerKernelRoundsToNearest();
};

void TestMaskBlendRow::everyMaskLevel_data()
{
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<bool>("nearest");
    QTest::newRow("mask") << false << false;
    QTest::newRow("inverted mask") << true << false;
    QTest::newRow("mask, nearest") << false << true;
    QTest::newRow("inverted mask, nearest") << true << true;
}

void TestMaskBlendRow::everyMaskLevel()
{
    QFETCH(bool, inverted);
    QFETCH(bool, nearest);
    const MaskMix rule = nearest ? MaskMix::Nearest : MaskMix::Truncated;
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
        // Unsigned arithmetic wraps at 32 bits, so the fixed start value gives the same pairs on
        // every run.
        seed = seed * 1664525u + 1013904223u;
        sources.push_back(premultiplied(seed));
        seed = seed * 1664525u + 1013904223u;
        filtered.push_back(premultiplied(seed));
    }
    const int n = int(sources.size());
    for (int m = 0; m < 256; ++m) {
        // The level sits in the top byte. The lower bytes are filler the reference never sees, so
        // a function that mixed them in would fail. The row is built anew for each level because
        // the call overwrites it.
        std::vector<quint32> row(size_t(n), quint32(m) << 24 | 0x00abcdefu);
        maskBlendRow(sources.data(), filtered.data(), row.data(), n, inverted, rule);
        const int level = inverted ? 255 - m : m;
        for (int i = 0; i < n; ++i) {
            const quint32 expected = reference(sources[size_t(i)], filtered[size_t(i)], level, rule);
            if (row[size_t(i)] != expected)
                QFAIL(qPrintable(QString("mask %1, pixel %2: %3 instead of %4")
                                         .arg(m)
                                         .arg(i)
                                         .arg(row[size_t(i)], 8, 16, QChar('0'))
                                         .arg(expected, 8, 16, QChar('0'))));
        }
    }
}

// "MaskBlend" of the image worker, as the objects' and modes' masks run it: every mask level
// over a row of grey pairs, mixed to the nearest level.
void TestMaskBlendRow::imageWorkerKernelRoundsToNearest()
{
    const int w = 256, h = 3;
    QImage source(w, h, QImage::Format_ARGB32_Premultiplied), filtered(w, h, QImage::Format_ARGB32_Premultiplied),
        mask(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            source.setPixel(x, y, qRgba(10 + y, 200, 3 * y, 255));
            filtered.setPixel(x, y, qRgba(250, 7 + 20 * y, 131, 255));
            // Alpha equals the column, so the 256 columns cover each level once per row.
            mask.setPixel(x, y, qRgba(0, 0, 0, x));
        }
    ThreadUtil::runImageKernel("MaskBlend",
                               {{"width", w}, {"height", h},
                                {"src", QVariant::fromValue(static_cast<void*>(&source))},
                                {"dst", QVariant::fromValue(static_cast<void*>(&mask))},
                                {"filterImagePtr", QVariant::fromValue(static_cast<void*>(&filtered))}},
                               h);
    int differsFromTruncation = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 s = source.pixel(x, y), f = filtered.pixel(x, y);
            QCOMPARE(QString::number(mask.pixel(x, y), 16), QString::number(reference(s, f, x, MaskMix::Nearest), 16));
            differsFromTruncation += reference(s, f, x, MaskMix::Nearest) != reference(s, f, x) ? 1 : 0;
        }
    // Guards the test data: if no pixel told the two rules apart, a truncating kernel would pass
    // the comparison above as well.
    QVERIFY(differsFromTruncation > 100);
}

QTEST_MAIN(TestMaskBlendRow)
#include "tst_maskblendrow.moc"
