#include "KernelTestSupport.h"

#include "editor/color/FilterAutocolorWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterColorWorker.h"

#include <QtTest>

#include <cmath>

namespace {

QImage filled(QRgb colour, QSize size = QSize(4, 4))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A warm cast over a spread of levels, one translucent pixel.
QImage castPicture()
{
    QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int v = 30 + 14 * (4 * y + x);
            image.setPixel(x, y, qRgb(std::min(255, v + 25), v + 5, std::max(0, v - 20)));
        }
    image.setPixel(2, 2, qPremultiply(qRgba(120, 100, 80, 160)));
    return image;
}

QImage run(const QImage& source, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    FilterAutocolorWorker worker;
    worker.setController(&controller);
    return worker.process(source, parameters, 0, 100);
}

bool within(const QImage& a, const QImage& b, int tolerance)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const quint32 p = reinterpret_cast<const quint32*>(a.constScanLine(y))[x];
            const quint32 q = reinterpret_cast<const quint32*>(b.constScanLine(y))[x];
            for (int shift : {0, 8, 16, 24})
                if (std::abs(int((p >> shift) & 0xff) - int((q >> shift) & 0xff)) > tolerance)
                    return false;
        }
    return true;
}

// The "awb" rule written out: the mean a and b, each pixel moved by L / 100 of it times the rate.
QImage expectedAwb(const QImage& source, int threshold)
{
    const int n = source.width() * source.height();
    std::vector<float> lab(size_t(n) * 3);
    double sumA = 0, sumB = 0;
    for (int i = 0; i < n; ++i) {
        const quint32 p = reinterpret_cast<const quint32*>(source.constScanLine(i / source.width()))[i % source.width()];
        ColorUtil::rgbToLab(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &lab[3 * i], &lab[3 * i + 1],
                            &lab[3 * i + 2]);
        sumA += lab[3 * i + 1];
        sumB += lab[3 * i + 2];
    }
    const double rate = threshold / 100.0 + 0.5;
    QImage result = source.copy();
    for (int i = 0; i < n; ++i) {
        const float L = lab[3 * i];
        const float a = float(lab[3 * i + 1] - L / 100.0 * (sumA / n) * rate);
        const float b = float(lab[3 * i + 2] - L / 100.0 * (sumB / n) * rate);
        int r, g, bl;
        ColorUtil::labToRgb(L, a, b, &r, &g, &bl);
        auto* line = reinterpret_cast<quint32*>(result.scanLine(i / source.width()));
        line[i % source.width()] = (line[i % source.width()] & 0xff000000u) | (quint32(std::clamp(r, 0, 255)) << 16) |
                                   (quint32(std::clamp(g, 0, 255)) << 8) | quint32(std::clamp(bl, 0, 255));
    }
    return result;
}

} // namespace

class TestAutocolor : public QObject {
    Q_OBJECT
private slots:
    void neutralGreyStays_data();
    void neutralGreyStays();
    void awbShiftsByTheMean_data();
    void awbShiftsByTheMean();
    void yuvCases_data();
    void yuvCases();
    void yuvRemovesNearGreyCast();
    void sameForAnyBandCount_data();
    void sameForAnyBandCount();
    void stretchesRunLevelsThenContrast();
    void presetProperty();
    void unknownModeCopiesSource_data();
    void unknownModeCopiesSource();
    void emptyImageGivesEmpty();
    void colorWorkerAutoColorMode();
};

void TestAutocolor::neutralGreyStays_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("threshold");
    QTest::newRow("awb 50") << "awb" << 50;
    QTest::newRow("awb 100") << "awb" << 100;
    QTest::newRow("yuv 50") << "yuv" << 50;
}

void TestAutocolor::neutralGreyStays()
{
    QFETCH(QString, mode);
    QFETCH(int, threshold);
    QImage grey(4, 4, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 16; ++i)
        grey.setPixel(i % 4, i / 4, qRgb(i * 16, i * 16, i * 16));
    QVERIFY(within(run(grey, {{"mode", mode}, {"threshold", threshold}}), grey, 1));
}

void TestAutocolor::awbShiftsByTheMean_data()
{
    QTest::addColumn<int>("threshold");
    QTest::newRow("threshold 0 still shifts by half") << 0;
    QTest::newRow("threshold 50 shifts by the mean") << 50;
    QTest::newRow("threshold 100 by one and a half") << 100;
}

void TestAutocolor::awbShiftsByTheMean()
{
    QFETCH(int, threshold);
    const QImage source = castPicture();
    const QImage result = run(source, {{"mode", "awb"}, {"threshold", threshold}});
    QVERIFY(within(result, expectedAwb(source, threshold), 1));
    QVERIFY(!within(result, source, 2));
}

void TestAutocolor::yuvCases_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("black: offsets 0") << qRgb(0, 0, 0);
    QTest::newRow("no near-grey pixel: unchanged") << qRgb(220, 30, 40);
    QTest::newRow("translucent black") << qRgba(0, 0, 0, 0);
}

void TestAutocolor::yuvCases()
{
    QFETCH(QRgb, colour);
    const QImage source = filled(colour);
    QVERIFY(within(run(source, {{"mode", "yuv"}, {"threshold", 50}}), source, 1));
}

void TestAutocolor::yuvRemovesNearGreyCast()
{
    // Every pixel near grey with the same slight cast: the mean chroma is removed from all.
    const QImage source = filled(qRgb(130, 128, 120));
    const QImage result = run(source, {{"mode", "yuv"}, {"threshold", 100}});
    const QRgb p = result.pixel(0, 0);
    QVERIFY(std::abs(qRed(p) - qGreen(p)) <= 1);
    QVERIFY(std::abs(qGreen(p) - qBlue(p)) <= 1);
    const double y = 0.299 * 130 + 0.587 * 128 + 0.114 * 120;
    QVERIFY(std::abs(qGreen(p) - int(std::lround(y))) <= 1);
}

void TestAutocolor::sameForAnyBandCount_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("awb") << "awb";
    QTest::newRow("yuv") << "yuv";
}

void TestAutocolor::sameForAnyBandCount()
{
    QFETCH(QString, mode);
    const QVariantMap parameters{{"mode", mode}, {"threshold", 30}};
    const QImage one = run(castPicture(), parameters, 1);
    QCOMPARE(run(castPicture(), parameters, 3), one);
    QCOMPARE(run(castPicture(), parameters, 16), one);
}

void TestAutocolor::stretchesRunLevelsThenContrast()
{
    QImage source(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 64; ++i)
        source.setPixel(i % 8, i / 8, qRgb(60 + i, 70 + i / 2, 90 + i / 3));
    FilterWorkerController controller(3);
    FilterColorWorker colour;
    colour.setController(&controller);
    const QImage levelled = colour.process(source, {{"mode", "AutoLevel"}, {"threshold", 0.1}}, 0, 100);
    const QImage both = colour.process(levelled, {{"mode", "AutoContrast"}, {"threshold", 0.1}}, 0, 100);
    const QImage contrasted = colour.process(source, {{"mode", "AutoContrast"}, {"threshold", 0.1}}, 0, 100);
    QCOMPARE(run(source, {{"autolevel", true}}), levelled);
    QCOMPARE(run(source, {{"autocontrast", true}}), contrasted);
    QCOMPARE(run(source, {{"autolevel", true}, {"autocontrast", true}}), both);
    QVERIFY(both != source);
}

void TestAutocolor::presetProperty()
{
    FilterAutocolorWorker worker;
    QCOMPARE(worker.preset()->levelCount(), 3);
    ActionProperty property = worker.presetProperty();
    QCOMPARE(property.value("mode").toString(), QStringLiteral("awb"));
    QCOMPARE(property.value("threshold").toInt(), 50);
    worker.preset()->setCurrentLevel(0);
    QCOMPARE(worker.presetProperty().value("threshold").toInt(), 10);
    worker.preset()->setCurrentLevel(2);
    QCOMPARE(worker.presetProperty().value("threshold").toInt(), 100);
}

void TestAutocolor::unknownModeCopiesSource_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("empty map") << QVariantMap();
    QTest::newRow("unknown mode") << QVariantMap{{"mode", "sepia"}};
    QTest::newRow("case differs") << QVariantMap{{"mode", "AWB"}};
    QTest::newRow("histogram mode not built here") << QVariantMap{{"mode", "gray"}, {"threshold", 50}};
}

void TestAutocolor::unknownModeCopiesSource()
{
    QFETCH(QVariantMap, parameters);
    QCOMPARE(run(castPicture(), parameters), castPicture());
}

void TestAutocolor::emptyImageGivesEmpty()
{
    QVERIFY(run(QImage(), {{"mode", "awb"}}).isNull());
    QVERIFY(run(QImage(), {{"mode", "yuv"}, {"autolevel", true}}).isNull());
}

void TestAutocolor::colorWorkerAutoColorMode()
{
    const QImage source = castPicture();
    FilterWorkerController controller(3);
    FilterColorWorker colour;
    colour.setController(&controller);
    // The colour worker's threshold is a fraction: 0.3 is "awb" at 30.
    QCOMPARE(colour.process(source, {{"mode", "AutoColor"}, {"threshold", 0.3}}, 0, 100),
             run(source, {{"mode", "awb"}, {"threshold", 30}}));
}

QTEST_MAIN(TestAutocolor)
#include "tst_autocolor.moc"
