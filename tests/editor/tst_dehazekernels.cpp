#include "KernelTestSupport.h"

#include "editor/kernels/MaxGrayValue.h"

#include <QtTest>

namespace {

quint32 rgb(int r, int g, int b, int a = 255)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

using Bytes = QVector<uchar>;

Bytes generatedBytes(int n, quint32 seed)
{
    Bytes b(n);
    quint32 s = seed;
    for (int i = 0; i < n; ++i) {
        s = s * 1664525u + 1013904223u;
        b[i] = uchar(s >> 24);
    }
    return b;
}

// The dark channel of a picture through "DehazeDarkest" on the given band count.
Bytes darkest(int threads, const QImage& src, bool inverse)
{
    Bytes out(src.width() * src.height(), 7);
    runKernel(threads, "DehazeDarkest", src, {{"dst", ptr(out.data())}, {"inverse", inverse}, {"type", 1}});
    return out;
}

// Both passes of the smoothing, as the dehaze filter runs them.
Bytes smoothed(int threads, const Bytes& raw, int w, int h, int cutoff)
{
    Bytes buf(raw.size(), 0), out(raw.size(), 0);
    const QImage frame(w, h, QImage::Format_ARGB32_Premultiplied);
    runKernel(threads, "DehazeNogpu", frame,
              {{"type", 3}, {"src", ptr(raw.data())}, {"dst", ptr(out.data())}, {"buf", ptr(buf.data())},
               {"cutoff", cutoff}},
              KernelWorker::RowsThenColumns);
    return out;
}

QVariantMap restorationParameters(int amount, int airlight, const Bytes& dark)
{
    return {{"type", 8}, {"amount", amount}, {"airlight", airlight}, {"dark", ptr(dark.data())}};
}

} // namespace

class TestDehazeKernels : public QObject {
    Q_OBJECT

private slots:
    void maxGrayValueFindsTheLargestByte_data();
    void maxGrayValueFindsTheLargestByte();
    void darkestPixel_data();
    void darkestPixel();
    void darkestBandedEqualsWhole();
    void smoothing_data();
    void smoothing();
    void smoothingBandedEqualsWhole();
    void clampOfSmoothed_data();
    void clampOfSmoothed();
    void airlightIsTheLargestByte_data();
    void airlightIsTheLargestByte();
    void restoration_data();
    void restoration();
    void restorationBandedEqualsWhole_data();
    void restorationBandedEqualsWhole();
    void badValuesWriteNothing_data();
    void badValuesWriteNothing();
};

void TestDehazeKernels::maxGrayValueFindsTheLargestByte_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty size gives 0") << 0 << 5 << -1 << 0;
    QTest::newRow("one byte") << 1 << 1 << 0 << 201;
    QTest::newRow("largest in the tail after the eight-byte steps") << 13 << 1 << 12 << 201;
    QTest::newRow("largest in the first eight") << 9 << 3 << 3 << 201;
    QTest::newRow("largest on the last row") << 17 << 5 << 17 * 4 + 16 << 201;
}

void TestDehazeKernels::maxGrayValueFindsTheLargestByte()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, at);
    QFETCH(int, expected);
    Bytes b(qMax(1, w * h), 0);
    for (int i = 0; i < w * h; ++i)
        b[i] = uchar(i % 200);
    if (at >= 0)
        b[at] = uchar(expected);
    QCOMPARE(maxGrayValue(QSize(w, h), b.constData()), expected);
    QCOMPARE(maxGrayValue(QSize(w, h), nullptr), 0);
}

void TestDehazeKernels::darkestPixel_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<bool>("inverse");
    QTest::addColumn<int>("expected");
    QTest::newRow("smallest colour byte") << rgb(200, 100, 50) << false << 50;
    QTest::newRow("inverse is 255 - largest") << rgb(200, 100, 50) << true << 55;
    QTest::newRow("alpha takes no part") << rgb(9, 30, 40, 40) << false << 9;
    QTest::newRow("inverse of a transparent black pixel") << rgb(0, 0, 0, 0) << true << 255;
}

void TestDehazeKernels::darkestPixel()
{
    QFETCH(quint32, pixel);
    QFETCH(bool, inverse);
    QFETCH(int, expected);
    for (int threads : {1, 3, 16}) {
        const Bytes out = darkest(threads, solid(4, 5, pixel), inverse);
        for (uchar v : out)
            QCOMPARE(int(v), expected);
    }
}

void TestDehazeKernels::darkestBandedEqualsWhole()
{
    const QImage src = generatedPicture(31, 19, 4);
    for (bool inverse : {false, true}) {
        const Bytes whole = darkest(1, src, inverse);
        QVERIFY(whole != Bytes(whole.size(), 7));
        QCOMPARE(darkest(3, src, inverse), whole);
        QCOMPARE(darkest(16, src, inverse), whole);
    }
}

void TestDehazeKernels::smoothing_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<Bytes>("raw");
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<Bytes>("expected");
    // Column: rows -1 and 3 read rows 1 and 2; the smoothed value never exceeds the raw one.
    QTest::newRow("one column mirrors its rows") << 1 << 3 << Bytes{0, 100, 200} << 100 << Bytes{0, 100, 175};
    QTest::newRow("one row: every vertical tap reads row 0")
        << 3 << 1 << Bytes{40, 200, 40} << 100 << Bytes{40, 120, 40};
    QTest::newRow("cutoff 0 is 100") << 3 << 1 << Bytes{40, 200, 40} << 0 << Bytes{40, 120, 40};
    QTest::newRow("cutoff 50 halves before the minimum") << 3 << 1 << Bytes{40, 200, 40} << 50 << Bytes{40, 60, 40};
    QTest::newRow("negative cutoff stops at 0") << 3 << 1 << Bytes{40, 200, 40} << -50 << Bytes{0, 0, 0};
    QTest::newRow("one pixel") << 1 << 1 << Bytes{90} << 100 << Bytes{90};
}

void TestDehazeKernels::smoothing()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(Bytes, raw);
    QFETCH(int, cutoff);
    QFETCH(Bytes, expected);
    for (int threads : {1, 3, 16})
        QCOMPARE(smoothed(threads, raw, w, h, cutoff), expected);
}

void TestDehazeKernels::smoothingBandedEqualsWhole()
{
    const int w = 29, h = 23;
    const Bytes raw = generatedBytes(w * h, 5);
    for (int cutoff : {0, 70}) {
        const Bytes whole = smoothed(1, raw, w, h, cutoff);
        QVERIFY(whole != raw);
        QCOMPARE(smoothed(3, raw, w, h, cutoff), whole);
        QCOMPARE(smoothed(16, raw, w, h, cutoff), whole);
    }
}

void TestDehazeKernels::clampOfSmoothed_data()
{
    QTest::addColumn<int>("cutoff");
    QTest::addColumn<Bytes>("expected");
    // raw {100, 50, 0, 255}, smoothed {80, 80, 80, 200}
    QTest::newRow("cutoff 0 keeps the smoothed value below the raw one") << 0 << Bytes{80, 50, 0, 200};
    QTest::newRow("cutoff 50 halves") << 50 << Bytes{40, 40, 0, 100};
    QTest::newRow("negative cutoff stops at 0") << -20 << Bytes{0, 0, 0, 0};
}

void TestDehazeKernels::clampOfSmoothed()
{
    QFETCH(int, cutoff);
    QFETCH(Bytes, expected);
    const Bytes raw{100, 50, 0, 255};
    for (int threads : {1, 3, 16}) {
        Bytes dst{80, 80, 80, 200};
        runKernel(threads, "DehazeNogpu", solid(2, 2, 0),
                  {{"type", 5}, {"src", ptr(raw.data())}, {"dst", ptr(dst.data())}, {"cutoff", cutoff}});
        QCOMPARE(dst, expected);
    }
}

void TestDehazeKernels::airlightIsTheLargestByte_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("expected");
    QTest::newRow("from 0: the largest byte") << 0 << 231;
    QTest::newRow("a larger value stays") << 240 << 240;
}

void TestDehazeKernels::airlightIsTheLargestByte()
{
    QFETCH(int, before);
    QFETCH(int, expected);
    const int w = 21, h = 17;
    Bytes dark(w * h);
    for (int i = 0; i < w * h; ++i)
        dark[i] = uchar(i % 230);
    dark[w * 13 + 5] = 231; // on a row only some bands hold
    for (int threads : {1, 3, 16}) {
        int airlight = before;
        runKernel(threads, "DehazeNogpu", solid(w, h, 0),
                  {{"type", 6}, {"src", ptr(dark.data())}, {"airlight", ptr(&airlight)}});
        QCOMPARE(airlight, expected);
    }
}

void TestDehazeKernels::restoration_data()
{
    QTest::addColumn<quint32>("pixel");
    QTest::addColumn<int>("dark");
    QTest::addColumn<QVariantMap>("extra");
    QTest::addColumn<quint32>("expected");
    const QVariantMap none;
    // amount 100 (omega 0.65), airlight 200, dark 100: t = 0.675
    QTest::newRow("t 0.675: |(c - A) / t + A|") << rgb(150, 200, 100) << 100 << none << rgb(125, 200, 51);
    QTest::newRow("negative results are made positive") << rgb(0, 0, 0) << 100 << none << rgb(96, 96, 96);
    QTest::newRow("amount 50 is omega 0.4: t 0.8")
        << rgb(150, 200, 100) << 100 << QVariantMap{{"amount", 50}} << rgb(137, 200, 75);
    QTest::newRow("amount 0 copies") << rgb(150, 20, 100) << 250 << QVariantMap{{"amount", 0}} << rgb(150, 20, 100);
    QTest::newRow("airlight 0 copies the source")
        << rgb(150, 20, 100, 160) << 250 << QVariantMap{{"airlight", 0}} << rgb(150, 20, 100, 160);
    QTest::newRow("tolerance 0 floors t at 0.4") << rgb(150, 200, 100) << 200 << none << rgb(75, 200, 50);
    QTest::newRow("tolerance 10 lets t fall to 0.35")
        << rgb(150, 200, 100) << 200 << QVariantMap{{"tolerance", 10}} << rgb(57, 200, 85);
    QTest::newRow("tolerance 50 floors t at 0.5")
        << rgb(150, 200, 100) << 200 << QVariantMap{{"tolerance", 50}} << rgb(100, 200, 0);
    QTest::newRow("colours held to alpha") << rgb(0, 0, 0, 128) << 200 << none << rgb(128, 128, 128, 128);
    QTest::newRow("transparent gives transparent black") << rgb(0, 0, 0, 0) << 200 << none << rgb(0, 0, 0, 0);
    QTest::newRow("inverse dehazes the inverted picture")
        << rgb(105, 55, 155) << 100 << QVariantMap{{"inverse", true}} << rgb(130, 55, 204);
    QTest::newRow("skin tones: hue 20 fully saturated keeps its colour")
        << rgb(255, 85, 0) << 100 << QVariantMap{{"skintones", true}} << rgb(255, 85, 0);
    QTest::newRow("skin tones: blue takes the dehazed value")
        << rgb(0, 0, 150) << 100 << QVariantMap{{"skintones", true}} << rgb(96, 96, 125);
}

void TestDehazeKernels::restoration()
{
    QFETCH(quint32, pixel);
    QFETCH(int, dark);
    QFETCH(QVariantMap, extra);
    QFETCH(quint32, expected);
    const int w = 3, h = 5;
    const Bytes channel(w * h, uchar(dark));
    QVariantMap p = restorationParameters(100, 200, channel);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        p.insert(it.key(), it.value());
    for (int threads : {1, 3, 16}) {
        const QImage out = runKernel(threads, "DehazeNogpu", solid(w, h, pixel), p);
        const QImage viaDehaze = runKernel(threads, "Dehaze", solid(w, h, pixel), p);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                QCOMPARE(QString::number(px(out, x, y), 16), QString::number(expected, 16));
                QCOMPARE(px(viaDehaze, x, y), expected);
            }
    }
}

void TestDehazeKernels::restorationBandedEqualsWhole_data()
{
    QTest::addColumn<QVariantMap>("extra");
    QTest::newRow("plain") << QVariantMap();
    QTest::newRow("inverse, skin tones, tolerance 10")
        << QVariantMap{{"inverse", true}, {"skintones", true}, {"tolerance", 10}};
}

void TestDehazeKernels::restorationBandedEqualsWhole()
{
    QFETCH(QVariantMap, extra);
    const QImage src = generatedPicture(27, 21, 9);
    const Bytes dark = darkest(1, src, extra.value("inverse").toBool());
    QVariantMap p = restorationParameters(80, maxGrayValue(src.size(), dark.constData()), dark);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        p.insert(it.key(), it.value());
    const QImage whole = runKernel(1, "DehazeNogpu", src, p);
    QVERIFY(whole != src);
    QCOMPARE(runKernel(3, "DehazeNogpu", src, p), whole);
    QCOMPARE(runKernel(16, "DehazeNogpu", src, p), whole);
}

void TestDehazeKernels::badValuesWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<bool>("withSrc");
    QTest::addColumn<bool>("withDst");
    QTest::addColumn<bool>("withBuf");
    QTest::addColumn<bool>("withDark");
    QTest::newRow("type 2 touches nothing") << "DehazeNogpu" << QVariantMap{{"type", 2}} << true << true << true << true;
    QTest::newRow("no type touches nothing") << "Dehaze" << QVariantMap() << true << true << true << true;
    QTest::newRow("darkest without dst") << "DehazeDarkest" << QVariantMap() << true << false << true << true;
    QTest::newRow("smoothing without buf") << "DehazeNogpu" << QVariantMap{{"type", 3}} << true << true << false << true;
    QTest::newRow("smoothing without src") << "DehazeNogpu" << QVariantMap{{"type", 3}} << false << true << true << true;
    QTest::newRow("clamp without src") << "DehazeNogpu" << QVariantMap{{"type", 5}} << false << true << true << true;
    QTest::newRow("airlight without src") << "DehazeNogpu" << QVariantMap{{"type", 6}} << false << true << true << true;
    QTest::newRow("restoration without dark")
        << "DehazeNogpu" << QVariantMap{{"type", 8}, {"amount", 90}, {"airlight", 200}} << true << true << true
        << false;
    QTest::newRow("restoration with a negative tolerance")
        << "Dehaze" << QVariantMap{{"type", 8}, {"amount", 100}, {"airlight", 1}, {"tolerance", -100}} << true << true
        << true << true;
}

void TestDehazeKernels::badValuesWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    QFETCH(bool, withSrc);
    QFETCH(bool, withDst);
    QFETCH(bool, withBuf);
    QFETCH(bool, withDark);
    const int w = 6, h = 5;
    const QImage src = generatedPicture(w, h, 2);
    const Bytes raw = generatedBytes(w * h, 3);
    Bytes dst(w * h, 11), buf(w * h, 12);
    int airlight = 17;
    QVariantMap p = parameters;
    if (withSrc)
        p.insert("src", ptr(raw.data()));
    if (withDst)
        p.insert("dst", ptr(dst.data()));
    if (withBuf)
        p.insert("buf", ptr(buf.data()));
    if (withDark)
        p.insert("dark", ptr(raw.data()));
    if (!p.contains("airlight"))
        p.insert("airlight", ptr(&airlight));
    const QImage marker = solid(w, h, rgb(1, 2, 3, 4));
    for (int threads : {1, 3, 16}) {
        for (const char* pass : {"1", "2"}) {
            p.insert("pass", QString::fromLatin1(pass));
            const QImage out = runKernel(threads, kernel, src, p, KernelWorker::Rows, marker);
            QCOMPARE(dst, Bytes(w * h, 11));
            QCOMPARE(buf, Bytes(w * h, 12));
            QCOMPARE(airlight, 17);
            if (!p.value("tolerance").isValid())
                QVERIFY(out == marker);
            else
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const quint32 v = px(out, x, y);
                        QVERIFY((v >> 24) == (px(src, x, y) >> 24));
                        QVERIFY(((v >> 16) & 0xff) <= v >> 24 && ((v >> 8) & 0xff) <= v >> 24 &&
                                (v & 0xff) <= v >> 24);
                    }
        }
    }
}

QTEST_MAIN(TestDehazeKernels)
#include "tst_dehazekernels.moc"
