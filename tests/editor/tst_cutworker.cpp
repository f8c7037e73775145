#include "editor/distort/FilterCutWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>

namespace {

// Every row and column tells where it came from.
QImage placePhoto(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8), 255));
    return image;
}

// A drawing 40 units long and 240 high: light pieces above and below a black run across the
// middle. Its left half has the run 110..130 (exactly 2 x 10 units), its right half 100..140.
QString writeShape(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='240' viewBox='0 0 40 240'>"
               "<rect x='0' y='0' width='40' height='240' fill='#ffffff'/>"
               "<rect x='0' y='110' width='20' height='20' fill='#000000'/>"
               "<rect x='20' y='100' width='20' height='40' fill='#000000'/>"
               "</svg>");
    return path;
}

// A band drawn on an image of org size: lines at a and b (a < b) across the cut.
QVariantMap cutParameters(int type, const QSize& org, double a, double b, const QString& path, double distance,
                          double scale = 100, int baseline = 10)
{
    const QPointF center(org.width() / 2.0, org.height() / 2.0);
    QVariantMap band;
    band.insert(QStringLiteral("center"), center);
    band.insert(QStringLiteral("bottomPoint"), center.y() - a);
    band.insert(QStringLiteral("topPoint"), center.y() - b);
    band.insert(QStringLiteral("rightPoint"), center.x() - a);
    band.insert(QStringLiteral("leftPoint"), center.x() - b);
    QVariantMap p;
    p.insert(QStringLiteral("mode"), QStringLiteral("Cut"));
    p.insert(QStringLiteral("type"), type);
    p.insert(QStringLiteral("angle"), 0);
    p.insert(QStringLiteral("orgRect"), QRect(QPoint(0, 0), org));
    p.insert(QStringLiteral("path"), path);
    p.insert(QStringLiteral("baseline"), baseline);
    p.insert(QStringLiteral("distance"), distance);
    p.insert(QStringLiteral("scale"), scale);
    p.insert(QStringLiteral("parameters"), band);
    return p;
}

QImage transposed(const QImage& image)
{
    return image.transformed(QTransform(0, 1, 1, 0, 0, 0)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

const QRgb kWhite = 0xffffffffu;

} // namespace

class TestCutWorker : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); shape = writeShape(dir.filePath(QStringLiteral("wave.svg"))); }

    void bandRangeRescales_data();
    void bandRangeRescales();
    void removesBandAndOpensGap_data();
    void removesBandAndOpensGap();
    void edgesFollowTheDrawing_data();
    void edgesFollowTheDrawing();
    void stretchedShapeSpansTheCut();
    void theWholePathStretches();
    void withoutShapeOnlyTheFillShows();
    void wholeBandGivesOnePixel();
    void outsideValuesStayInRange_data();
    void outsideValuesStayInRange();
    void macroStepCutsTheSame();

private:
    // No "-" in the folder's name, so only the names a row chooses can mark a shape stretched.
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/cutworkerXXXXXX")};
    QString shape;
};

void TestCutWorker::bandRangeRescales_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("end");
    // Drawn on 360 x 180 between 40 and 90 across the cut.
    QTest::newRow("horizontal preview") << 1 << QSize(360, 180) << 40.0 << 90.0;
    QTest::newRow("horizontal full") << 1 << QSize(1440, 720) << 160.0 << 360.0;
    QTest::newRow("vertical full") << 2 << QSize(1440, 720) << 160.0 << 360.0;
    QTest::newRow("vertical preview") << 0 << QSize(360, 180) << 40.0 << 90.0;
}

void TestCutWorker::bandRangeRescales()
{
    QFETCH(int, type);
    QFETCH(QSize, imageSize);
    QFETCH(double, start);
    QFETCH(double, end);
    const QSize org = type == 1 ? QSize(360, 180) : QSize(180, 360);
    const QSize size = type == 1 ? imageSize : imageSize.transposed();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    const QPair<double, double> range = FilterCutWorker::bandRange(image, cutParameters(type, org, 40, 90, shape, 0));
    QCOMPARE(range.first, start);
    QCOMPARE(range.second, end);
}

void TestCutWorker::removesBandAndOpensGap_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("distance");
    for (int type : {1, 2, 0, 7}) {
        QTest::newRow(qPrintable(QStringLiteral("type %1 no gap").arg(type))) << type << 0.0;
        QTest::newRow(qPrintable(QStringLiteral("type %1 gap 10").arg(type))) << type << 10.0;
    }
}

// On 720 x 720 the drawing has its own size; the left half's edges meet exactly, so with a
// band of 200..300 the rows above 200 stay and the rows from 300 move up by the band and
// down by the gap (720 x distance / 200).
void TestCutWorker::removesBandAndOpensGap()
{
    QFETCH(int, type);
    QFETCH(double, distance);
    const QImage photo = placePhoto(720, 720);
    FilterCutWorker worker;
    QImage out = worker.process(photo, cutParameters(type, QSize(360, 360), 100, 150, shape, distance), 0, 100)
                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const bool horizontal = type == 1;
    if (!horizontal)
        out = transposed(out);
    const QImage src = horizontal ? photo : transposed(photo);
    const int gap = int(720 * distance / 200);
    QCOMPARE(out.size(), QSize(720, 720 - 100 + gap));
    for (int x = 0; x < 20; ++x) {
        for (int y = 0; y < out.height(); ++y) {
            const QRgb expected = y < 200 ? src.pixel(x, y) : y < 200 + gap ? kWhite : src.pixel(x, y + 100 - gap);
            if (out.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

void TestCutWorker::edgesFollowTheDrawing_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("period");
    QTest::addColumn<int>("fillFrom");
    QTest::addColumn<int>("fillTo");
    // The right half's run is 20 units wider than twice the baseline: the fill shows there.
    QTest::newRow("scale 100") << 100.0 << 40 << 350 << 370;
    QTest::newRow("scale 200") << 200.0 << 80 << 340 << 380;
}

// A band of zero width with no gap keeps the size; the pieces meet along the drawing's edges.
void TestCutWorker::edgesFollowTheDrawing()
{
    QFETCH(double, scale);
    QFETCH(int, period);
    QFETCH(int, fillFrom);
    QFETCH(int, fillTo);
    const QImage photo = placePhoto(720, 720);
    FilterCutWorker worker;
    const QImage out = worker.process(photo, cutParameters(1, QSize(720, 720), 360, 360, shape, 0, scale), 0, 100)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(out.size(), photo.size());
    for (int x = 0; x < 720; x += 7) {
        const bool notch = x % period >= period / 2;
        for (int y = 300; y < 420; ++y) {
            const QRgb expected = notch && y >= fillFrom && y < fillTo ? kWhite : photo.pixel(x, y);
            if (out.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
        }
    }
}

// "-s" in the path: the drawing spans the cut once and the scale is not read.
void TestCutWorker::stretchedShapeSpansTheCut()
{
    const QString stretched = writeShape(dir.filePath(QStringLiteral("wave-s.svg")));
    const QImage photo = placePhoto(720, 720);
    FilterCutWorker worker;
    const QImage out = worker.process(photo, cutParameters(1, QSize(720, 720), 360, 360, stretched, 0, 50), 0, 100)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage big = worker.process(photo, cutParameters(1, QSize(720, 720), 360, 360, stretched, 0, 200), 0, 100)
                           .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(out, big);
    // 18 pixels a unit: the right half's edges lie 180 above and below the meeting line, but a
    // piece reaches at most 25 pixels into the band, so the first piece ends at row 179 and the
    // second starts at row 540.
    for (int y = 0; y < 720; ++y) {
        QCOMPARE(out.pixel(100, y), photo.pixel(100, y));
        const QRgb expected = y >= 180 && y < 540 ? kWhite : photo.pixel(500, y);
        if (out.pixel(500, y) != expected)
            QFAIL(qPrintable(QStringLiteral("row %1").arg(y)));
    }
}

// "-s" anywhere in the shape's path marks a stretched shape, as the shipped folders name them;
// the case matters.
void TestCutWorker::theWholePathStretches()
{
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("wave-s")));
    const QString inFolder = writeShape(dir.filePath(QStringLiteral("wave-s/wave.svg")));
    QVERIFY(FilterCutWorker::isStretchedShape(inFolder));
    QVERIFY(FilterCutWorker::isStretchedShape(dir.filePath(QStringLiteral("wave-s.svg"))));
    QVERIFY(!FilterCutWorker::isStretchedShape(dir.filePath(QStringLiteral("wave-S.svg"))));
    QVERIFY(!FilterCutWorker::isStretchedShape(QStringLiteral("/shapes/scissor.svg")));
    const QImage photo = placePhoto(720, 720);
    FilterCutWorker worker;
    // Stretched once along the cut, so "scale" no longer matters; a tiled shape's does.
    const QVariantMap stretchedSmall = cutParameters(1, QSize(720, 720), 360, 360, inFolder, 0, 50);
    const QVariantMap stretchedLarge = cutParameters(1, QSize(720, 720), 360, 360, inFolder, 0, 200);
    QCOMPARE(worker.process(photo, stretchedSmall, 0, 100), worker.process(photo, stretchedLarge, 0, 100));
    const QVariantMap tiledSmall = cutParameters(1, QSize(720, 720), 360, 360, shape, 0, 50);
    const QVariantMap tiledLarge = cutParameters(1, QSize(720, 720), 360, 360, shape, 0, 200);
    QVERIFY(worker.process(photo, tiledSmall, 0, 100) != worker.process(photo, tiledLarge, 0, 100));
}

void TestCutWorker::withoutShapeOnlyTheFillShows()
{
    FilterCutWorker worker;
    QVariantMap p = cutParameters(1, QSize(720, 720), 200, 300, QString(), 10);
    p.insert(QStringLiteral("backgroundBrush"), QString());
    const QImage out = worker.process(placePhoto(720, 720), p, 0, 100).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The gap is then the raw distance.
    QCOMPARE(out.size(), QSize(720, 630));
    QImage white(out.size(), QImage::Format_ARGB32_Premultiplied);
    white.fill(kWhite);
    QCOMPARE(out, white);

    // A file the renderer cannot read gives the same.
    const QString broken = dir.filePath(QStringLiteral("broken.svg"));
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<svg this is not");
    file.close();
    // So do a folder and a device, which are never read.
    for (const QString& path : {broken, dir.path(), QStringLiteral("/dev/zero")}) {
        const QImage out2 = worker.process(placePhoto(720, 720), cutParameters(1, QSize(720, 720), 200, 300, path, 0), 0, 100)
                                .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(out2.size(), QSize(720, 620));
        white = QImage(out2.size(), QImage::Format_ARGB32_Premultiplied);
        white.fill(kWhite);
        QCOMPARE(out2, white);
    }
}

void TestCutWorker::wholeBandGivesOnePixel()
{
    FilterCutWorker worker;
    for (int type : {1, 2}) {
        const QImage out = worker.process(placePhoto(300, 200), cutParameters(type, QSize(300, 200), -10, 400, shape, 0),
                                          0, 100);
        QCOMPARE(type == 1 ? out.height() : out.width(), 1);
        QCOMPARE(type == 1 ? out.width() : out.height(), type == 1 ? 300 : 200);
    }
}

void TestCutWorker::outsideValuesStayInRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("distance nan") << "distance" << QVariant(nan);
    QTest::newRow("distance huge") << "distance" << QVariant(1e300);
    QTest::newRow("scale inf") << "scale" << QVariant(inf);
    QTest::newRow("scale tiny") << "scale" << QVariant(-1e300);
    QTest::newRow("baseline huge") << "baseline" << QVariant(2147483647);
    QTest::newRow("empty orgRect") << "orgRect" << QVariant(QRect());
    QTest::newRow("band nan") << "parameters"
                              << QVariant(QVariantMap{{"center", QPointF(nan, inf)}, {"topPoint", nan}, {"bottomPoint", -inf}});
}

void TestCutWorker::outsideValuesStayInRange()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QVariantMap p = cutParameters(1, QSize(100, 80), 20, 40, shape, 10);
    p.insert(key, value);
    FilterCutWorker worker;
    const QImage out = worker.process(placePhoto(100, 80), p, 0, 100);
    QVERIFY(!out.isNull());
    QCOMPARE(out.width(), 100);
    QVERIFY(out.height() >= 1 && out.height() <= 80 + 40);
}

// A recorded "Cut" replays through the macro table's worker with the same pixels.
void TestCutWorker::macroStepCutsTheSame()
{
    FilterWorker* replay = MACRO::MacroFilterContainer::instance()->workers()->worker(QStringLiteral("Cut"));
    QVERIFY(replay && !replay->isPlaceholder());
    const QImage photo = placePhoto(360, 240);
    const QVariantMap p = cutParameters(2, QSize(180, 120), 50, 80, shape, 20, 150);
    FilterCutWorker worker;
    const QImage direct = worker.process(photo, p, 0, 100);
    QCOMPARE(direct.size(), QSize(360 - 60 + 24, 240));
    QCOMPARE(replay->process(photo, p, 0, 100), direct);
}

QTEST_MAIN(TestCutWorker)
#include "tst_cutworker.moc"
