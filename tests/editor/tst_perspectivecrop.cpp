#include "KernelTestSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/shell/Resources.h"
#include "editor/basic/FilterCropWorker.h"
#include "editor/kernels/FilterPerspectiveEngine.h"
#include "imageworker/ImageSamplers.h"

#include <QtTest>

#include <QTemporaryDir>

#include <cmath>

namespace {

QPointF mapped(const FilterPerspectiveEngine& engine, int x, int y)
{
    float out[2];
    engine.mapToSource(x, y, out);
    return QPointF(out[0], out[1]);
}

bool writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QString cropText(const char* key)
{
    return QCoreApplication::translate("FilterCropWorker", key);
}

QString transparentBrush()
{
    CoBrush brush;
    brush.setType(CoBrush::Transparent);
    return brush.toString();
}

} // namespace

class TestPerspectiveCrop : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void engineMapsTheWorkedExamples();
    void degenerateQuadsStayFinite();
    void rowMapEqualsPointMap();
    void boundingRectTruncates_data();
    void boundingRectTruncates();
    void mapToQuad_data();
    void mapToQuad();

    void ratioFile_data();
    void ratioFile();
    void specialEntriesComeFirst();
    void quickListLevelsOnlyPositiveRatios();
    void missingFilesGiveNoFileEntries();
    void presetRectIsTheLargestCentredOne();
    void imageSizeEntryFollowsTheImage();

    void rectangleCrop();
    void circularCropWithTransparentBrush();
    void perspectiveCropOfAnUprightRectangle();
    void perspectiveCropStretchesForeshortening();
    void badMacroMapsReturnTheSource_data();
    void badMacroMapsReturnTheSource();

private:
    QTemporaryDir* m_dir = nullptr;
};

void TestPerspectiveCrop::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    // The ratio files are read through the external resource folder.
    setExternalResourcePath(m_dir->path());
}

void TestPerspectiveCrop::cleanup()
{
    setExternalResourcePath(QString());
    delete m_dir;
    m_dir = nullptr;
}

void TestPerspectiveCrop::engineMapsTheWorkedExamples()
{
    FilterPerspectiveEngine identity;
    identity.setRect(QRect(0, 0, 40, 30));
    identity.setQuad(QPointF(0, 0), QPointF(40, 0), QPointF(40, 30), QPointF(0, 30), true);
    for (int y = 0; y < 30; y += 7)
        for (int x = 0; x < 40; x += 9)
            QCOMPARE(mapped(identity, x, y), QPointF(x, y));

    FilterPerspectiveEngine engine;
    engine.setQuad(QPointF(10, 20), QPointF(110, 20), QPointF(110, 70), QPointF(10, 70), false);
    engine.setRect(QRect(0, 0, 200, 100));
    QCOMPARE(mapped(engine, 100, 50), QPointF(60, 45));
    QCOMPARE(mapped(engine, 0, 0), QPointF(10, 20));

    // A projective quadrilateral: the forward map and its adjoint undo each other.
    FilterPerspectiveEngine forward, back;
    const QPointF q[4] = {QPointF(10, 5), QPointF(90, 20), QPointF(95, 80), QPointF(0, 70)};
    forward.setQuad(q[0], q[1], q[2], q[3], false);
    back.setQuad(q[0], q[1], q[2], q[3], true);
    forward.setRect(QRect(0, 0, 64, 48));
    back.setRect(QRect(0, 0, 64, 48));
    QCOMPARE(mapped(forward, 64, 48), q[2]);
    const QPointF p = mapped(forward, 20, 30);
    const QPointF r = mapped(back, int(std::lround(p.x())), int(std::lround(p.y())));
    QVERIFY(std::abs(r.x() - 20) < 1.5 && std::abs(r.y() - 30) < 1.5);
}

void TestPerspectiveCrop::degenerateQuadsStayFinite()
{
    // Corners 1, 2 and 3 on one line: det is 0 and both perspective terms become 1.
    for (bool inverse : {false, true}) {
        FilterPerspectiveEngine engine;
        engine.setRect(QRect(0, 0, 10, 10));
        engine.setQuad(QPointF(0, 5), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0), inverse);
        for (int i = 0; i < 9; ++i)
            QVERIFY(std::isfinite(engine.coefficients()[i]));
        // u + v + 1 = 0 at (-10, 0): the horizon of the forward map.
        for (int y = -40; y <= 40; y += 5)
            for (int x = -40; x <= 40; x += 5) {
                const QPointF s = mapped(engine, x, y);
                QVERIFY(std::isfinite(s.x()) && std::isfinite(s.y()));
                QVERIFY(std::abs(s.x()) <= 65536 && std::abs(s.y()) <= 65536);
            }
    }
    // An empty rectangle and NaN corners still give bounded numbers.
    FilterPerspectiveEngine broken;
    const double nan = std::nan("");
    broken.setQuad(QPointF(nan, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 1), false);
    const QPointF s = mapped(broken, 3, 3);
    QCOMPARE(s, QPointF(-65536, -65536));
}

void TestPerspectiveCrop::rowMapEqualsPointMap()
{
    // The kernel maps whole rows; each number must be the one mapToSource gives, bit for bit.
    const QPolygonF quads[] = {
        QPolygonF({QPointF(10, 5), QPointF(90, 20), QPointF(95, 80), QPointF(0, 70)}),
        QPolygonF({QPointF(0, 5), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0)}),
        QPolygonF({QPointF(700, 0), QPointF(5300, 0), QPointF(5999, 3999), QPointF(0, 3999)}),
    };
    for (const QPolygonF& quad : quads)
        for (bool inverse : {false, true}) {
            FilterPerspectiveEngine engine;
            engine.setQuad(quad[0], quad[1], quad[2], quad[3], inverse);
            engine.setRect(QRect(0, 0, 37, 23));
            for (int y = -30; y <= 60; y += 7) {
                float xs[41], ys[41];
                engine.mapRow(-13, y, 41, xs, ys);
                for (int i = 0; i < 41; ++i) {
                    float point[2];
                    engine.mapToSource(-13 + i, y, point);
                    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&xs[i]), 4),
                             QByteArray(reinterpret_cast<const char*>(&point[0]), 4));
                    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&ys[i]), 4),
                             QByteArray(reinterpret_cast<const char*>(&point[1]), 4));
                }
            }
        }
}

void TestPerspectiveCrop::boundingRectTruncates_data()
{
    QTest::addColumn<QPolygonF>("quad");
    QTest::addColumn<QRect>("box");
    QTest::newRow("positive") << QPolygonF({QPointF(0.9, 0.5), QPointF(10.7, 0.2), QPointF(10.7, 5.99), QPointF(0.3, 5.5)})
                              << QRect(0, 0, 10, 5);
    QTest::newRow("toward zero, not down")
        << QPolygonF({QPointF(-2.5, 1), QPointF(8, 1), QPointF(8, 9.9), QPointF(-2.5, 9.9)}) << QRect(-2, 1, 10, 8);
}

void TestPerspectiveCrop::boundingRectTruncates()
{
    QFETCH(QPolygonF, quad);
    QFETCH(QRect, box);
    FilterPerspectiveEngine engine;
    engine.setQuad(quad[0], quad[1], quad[2], quad[3], true);
    QCOMPARE(engine.boundingRect(), box);
}

void TestPerspectiveCrop::mapToQuad_data()
{
    QTest::addColumn<QPolygonF>("quad");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<QPointF>("expected");
    const QPolygonF skew({QPointF(10, 5), QPointF(90, 20), QPointF(95, 80), QPointF(0, 70)});
    QTest::newRow("top-left corner") << skew << QRect(0, 0, 101, 101) << QPointF(0, 0) << QPointF(10, 5);
    QTest::newRow("bottom-right corner") << skew << QRect(0, 0, 101, 101) << QPointF(100, 100) << QPointF(95, 80);
    QTest::newRow("centre as the projective map") << skew << QRect(0, 0, 101, 101) << QPointF(50, 50)
                                                  << QPointF(51.341, 41.477);
    const QPolygonF parallel({QPointF(0, 0), QPointF(100, 0), QPointF(100, 50), QPointF(0, 50)});
    QTest::newRow("parallel edges, nudged centre") << parallel << QRect(0, 0, 101, 51) << QPointF(50, 25)
                                                   << QPointF(49.948, 25.025);
    QTest::newRow("parallel edges, nudged corner") << parallel << QRect(0, 0, 101, 51) << QPointF(100, 50)
                                                   << QPointF(100.001, 50.100);
}

void TestPerspectiveCrop::mapToQuad()
{
    QFETCH(QPolygonF, quad);
    QFETCH(QRect, rect);
    QFETCH(QPointF, point);
    QFETCH(QPointF, expected);
    FilterPerspectiveEngine engine;
    engine.setQuad(quad[0], quad[1], quad[2], quad[3], true);
    engine.setRect(rect);
    const QPointF p = engine.mapToQuad(point);
    QVERIFY2(std::abs(p.x() - expected.x()) < 0.002 && std::abs(p.y() - expected.y()) < 0.002,
             qPrintable(QStringLiteral("(%1, %2)").arg(p.x(), 0, 'f', 4).arg(p.y(), 0, 'f', 4)));
}

void TestPerspectiveCrop::ratioFile_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("ratio");
    QTest::newRow("numbers shown when the text is empty") << QByteArray("16,9 =") << "16 x 9" << QSize(16000, 9000);
    QTest::newRow("named") << QByteArray("3,2 = Classic") << "Classic" << QSize(3000, 2000);
    QTest::newRow("real numbers truncated") << QByteArray("2.35,1=") << "2.35 x 1" << QSize(2350, 1000);
    QTest::newRow("white space around") << QByteArray("   4 , 3 =  Four  ") << "Four" << QSize(4000, 3000);
    QTest::newRow("UTF-8 text") << QByteArray("5,4 = Gro\xc3\x9f") << QString::fromUtf8("Gro\xc3\x9f") << QSize(5000, 4000);
    QTest::newRow("not a number reads 0") << QByteArray("a,9 = A") << "A" << QSize(0, 9000);
    QTest::newRow("three numbers") << QByteArray("1,2,3 = x") << QString() << QSize();
    QTest::newRow("starts with the equals sign") << QByteArray("=4,3") << QString() << QSize();
    QTest::newRow("one number") << QByteArray("5 = five") << QString() << QSize();
    QTest::newRow("number sign") << QByteArray("# 4,3 =") << QString() << QSize();
    QTest::newRow("semicolon") << QByteArray("; 4,3 =") << QString() << QSize();
    QTest::newRow("no equals sign") << QByteArray("4,3") << QString() << QSize();
    QTest::newRow("empty key part kept") << QByteArray(",3 = Empty") << "Empty" << QSize(0, 3000);
}

void TestPerspectiveCrop::ratioFile()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, text);
    QFETCH(QSize, ratio);
    const QString path = m_dir->filePath("ratios.ini");
    QVERIFY(writeText(path, "\n" + line + "\n\n"));
    const QList<FilterCropWorker::CropRatio> entries = FilterCropWorker::readRatioFile(path);
    if (text.isNull()) {
        QVERIFY(entries.isEmpty());
        return;
    }
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].text, text);
    QCOMPARE(entries[0].ratio, ratio);
    QCOMPARE(entries[0].kind, ratio);
}

void TestPerspectiveCrop::specialEntriesComeFirst()
{
    QVERIFY(writeText(m_dir->filePath("res/data/cropratio.ini"), "4,3 =\n3,2 = Classic\n"));
    FilterCropWorker worker;
    const QList<FilterCropWorker::CropRatio> list = worker.ratioList();
    QCOMPARE(list.size(), 6);
    QCOMPARE(list[0].text, cropText("crop/cropfree"));
    QCOMPARE(list[0].kind, QSize(-3, -3));
    QCOMPARE(list[1].text, cropText("custom") + "...");
    QCOMPARE(list[1].kind, QSize(-2, -2));
    QCOMPARE(list[2].kind, QSize(0, 0));
    QCOMPARE(list[3].kind, QSize(-1, -1));
    QCOMPARE(list[5].text, QStringLiteral("Classic"));
    QCOMPARE(worker.preset()->levelCount(), 6);
    QCOMPARE(worker.preset()->levelValue(5), 5);
    QCOMPARE(worker.preset()->currentLevel(), 0);
    // The free entry crops nothing.
    worker.setImageSize(QSize(400, 300));
    QVERIFY(worker.presetProperty().parameters().isEmpty());
}

void TestPerspectiveCrop::quickListLevelsOnlyPositiveRatios()
{
    QVERIFY(writeText(m_dir->filePath("res/data/cropratioquick.ini"), "0,1 = Zero\n16,9 =\n"));
    FilterCropWorker worker(true);
    QCOMPARE(worker.ratioList().size(), 2);
    QCOMPARE(worker.ratioList()[0].text, QStringLiteral("Zero"));
    QCOMPARE(worker.preset()->levelCount(), 1);
    QCOMPARE(worker.preset()->levelValue(0), 1);
    QCOMPARE(worker.preset()->levelName(0, false), QStringLiteral("16 x 9"));
}

void TestPerspectiveCrop::missingFilesGiveNoFileEntries()
{
    FilterCropWorker page;
    QCOMPARE(page.ratioList().size(), 4);
    FilterCropWorker quick(true);
    QVERIFY(quick.ratioList().isEmpty());
    QCOMPARE(quick.preset()->levelCount(), 0);
    quick.setImageSize(QSize(100, 100));
    QVERIFY(quick.presetProperty().parameters().isEmpty());
}

void TestPerspectiveCrop::presetRectIsTheLargestCentredOne()
{
    QVERIFY(writeText(m_dir->filePath("res/data/cropratioquick.ini"), "16,9 =\n1,1 =\n"));
    FilterCropWorker worker(true);
    worker.setImageSize(QSize(4000, 3000));
    QCOMPARE(worker.presetProperty().value("rect").toRect(), QRect(0, 375, 4000, 2250));
    worker.preset()->setCurrentLevel(1);
    QCOMPARE(worker.presetProperty().value("rect").toRect(), QRect(500, 0, 3000, 3000));
    // Through the worker the preset crops to that rectangle.
    const QImage src = generatedPicture(40, 30, 3);
    worker.setImageSize(src.size());
    worker.preset()->setCurrentLevel(0);
    const QImage out = runWorker(worker, 2, src, worker.presetProperty().parameters(), true);
    QCOMPARE(out, src.copy(0, 4, 40, 22));
}

void TestPerspectiveCrop::imageSizeEntryFollowsTheImage()
{
    FilterCropWorker worker;
    worker.setImageSize(QSize(640, 480));
    const QString expected = cropText("crop/croporiginal") + QStringLiteral(" (640 x 480)");
    QCOMPARE(worker.ratioList()[2].text, expected);
    QCOMPARE(worker.ratioList()[2].ratio, QSize(640, 480));
    QCOMPARE(worker.preset()->levelName(2, false), expected);
    QCOMPARE(worker.imageSize(), QSize(640, 480));
    QVERIFY(worker.ratioList()[3].text.startsWith(cropText("crop/cropdisplay") + QStringLiteral(" (")));
    worker.preset()->setCurrentLevel(2);
    QCOMPARE(worker.presetProperty().value("rect").toRect(), QRect(0, 0, 640, 480));
}

void TestPerspectiveCrop::rectangleCrop()
{
    const QImage src = generatedPicture(30, 20, 5);
    FilterCropWorker worker;
    QCOMPARE(runWorker(worker, 1, src, {{"rect", QRect(3, 4, 10, 6)}}), src.copy(3, 4, 10, 6));
    QCOMPARE(runWorker(worker, 1, src, {{"mode", "rect"}, {"rect", QRect(25, 15, 10, 10)}}),
             src.copy(25, 15, 10, 10));
}

void TestPerspectiveCrop::circularCropWithTransparentBrush()
{
    const QImage src = solid(41, 31, 0xff336699u);
    FilterCropWorker worker;
    const QImage out =
        runWorker(worker, 1, src, {{"mode", "circular"}, {"rect", QRect(0, 0, 41, 31)}, {"backgroundBrush", transparentBrush()}});
    QCOMPARE(out.size(), QSize(41, 31));
    for (const QPoint corner : {QPoint(0, 0), QPoint(40, 0), QPoint(0, 30), QPoint(40, 30)})
        QCOMPARE(qAlpha(out.pixel(corner)), 0);
    QCOMPARE(px(out, 20, 15), 0xff336699u);
    // A colour brush paints the corners in its colour.
    CoBrush red(QColor(255, 0, 0), QString(), 255);
    const QImage painted =
        runWorker(worker, 1, src, {{"mode", "circular"}, {"rect", QRect(0, 0, 41, 31)}, {"backgroundBrush", red.toString()}});
    QCOMPARE(px(painted, 0, 0), 0xffff0000u);
    QCOMPARE(px(painted, 20, 15), 0xff336699u);
}

void TestPerspectiveCrop::perspectiveCropOfAnUprightRectangle()
{
    const QImage src = generatedPicture(130, 80, 7);
    FilterCropWorker worker;
    const QVariantMap p{{"mode", "perspective"},
                        {"tl", QPoint(10, 10)},
                        {"tr", QPoint(110, 10)},
                        {"br", QPoint(110, 60)},
                        {"bl", QPoint(10, 60)}};
    const QImage out = runWorkerOnAnyBands(worker, src, p, true);
    QCOMPARE(out.size(), QSize(100, 50));
    QCOMPARE(out, src.copy(10, 10, 100, 50));
    // All corners on one point still give a 2 x 2 picture.
    const QImage dot = runWorker(worker, 2, src,
                                 {{"mode", "perspective"}, {"tl", QPoint(5, 5)}, {"tr", QPoint(5, 5)},
                                  {"br", QPoint(5, 5)}, {"bl", QPoint(5, 5)}});
    QCOMPARE(dot.size(), QSize(2, 2));
}

void TestPerspectiveCrop::perspectiveCropStretchesForeshortening()
{
    // Narrower at the top than at the bottom: taller than its bounding box.
    const QImage src = generatedPicture(120, 70, 9);
    FilterCropWorker worker;
    const QVariantMap p{{"mode", "perspective"},
                        {"tl", QPoint(40, 5)},
                        {"tr", QPoint(80, 5)},
                        {"br", QPoint(110, 55)},
                        {"bl", QPoint(10, 55)}};
    const QImage out = runWorkerOnAnyBands(worker, src, p, true);
    const double r = 100.0 / (50.0 * (1 + std::sin(std::atan(60.0 / 50.0))));
    QCOMPARE(out.size(), QSize(100, int(100 / r)));
    QVERIFY(out.height() > 50);
    // The top corners of the output are the quadrilateral's top corners.
    QCOMPARE(px(out, 0, 0), px(src, 40, 5));
    QVERIFY(channelsWithinAlpha(out));
    // Every pixel is the engine's point sampled bilinearly in the copy of the bounding box,
    // mirrored at its edges.
    const QImage box = src.copy(10, 5, 100, 50);
    FilterPerspectiveEngine engine;
    engine.setBorderMode(BorderMode::Mirror);
    engine.setQuad(QPointF(30, 0), QPointF(70, 0), QPointF(100, 50), QPointF(0, 50), false);
    engine.setRect(QRect(QPoint(10, 5), out.size()));
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            float p[2];
            engine.mapToSource(x, y, p);
            const quint32 sample = sampleBilinear(reinterpret_cast<const quint32*>(box.constBits()), 100, 50, p[0],
                                                  p[1], BorderMode::Mirror, 0);
            const quint32 a = sample >> 24;
            const quint32 limited = (a << 24) | (std::min((sample >> 16) & 0xff, a) << 16) |
                                    (std::min((sample >> 8) & 0xff, a) << 8) | std::min(sample & 0xff, a);
            QCOMPARE(px(out, x, y), limited);
        }
}

void TestPerspectiveCrop::badMacroMapsReturnTheSource_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("no rect") << QVariantMap{};
    QTest::newRow("rect as text") << QVariantMap{{"rect", "garbage"}};
    QTest::newRow("negative size") << QVariantMap{{"rect", QRect(5, 5, -3, 4)}};
    QTest::newRow("circular without rect") << QVariantMap{{"mode", "circular"}};
    QTest::newRow("rect beyond the decode limit") << QVariantMap{{"rect", QRect(0, 0, 100000, 100000)}};
    QTest::newRow("circular beyond the decode limit")
        << QVariantMap{{"mode", "circular"}, {"rect", QRect(-50000, -50000, 100000, 100000)}};
    QTest::newRow("corners beyond the decode limit")
        << QVariantMap{{"mode", "perspective"}, {"tl", QPoint(0, 0)}, {"tr", QPoint(100000, 0)},
                       {"br", QPoint(100000, 100000)}, {"bl", QPoint(0, 100000)}};
    QTest::newRow("corners at the ends of int")
        << QVariantMap{{"mode", "perspective"}, {"tl", QPoint(-2147483647, 0)}, {"tr", QPoint(2147483647, 0)},
                       {"br", QPoint(2147483647, 3)}, {"bl", QPoint(-2147483647, 3)}};
}

void TestPerspectiveCrop::badMacroMapsReturnTheSource()
{
    QFETCH(QVariantMap, parameters);
    const QImage src = generatedPicture(12, 9, 2);
    FilterCropWorker worker;
    const QImage out = runWorker(worker, 2, src, parameters, true);
    QCOMPARE(out, src);
}

QTEST_MAIN(TestPerspectiveCrop)
#include "tst_perspectivecrop.moc"
