/*
 * Exercises the draw engine bottom up: first the parameter map, the random table, the jitter
 * values and the tip masks, then dab spacing and band splitting, and at last whole strokes painted
 * into small QImages. An engine gets the addresses of a source and a result image through init;
 * press, moveTo and release turn points into requests for a worker, whose answers come back
 * through the event loop of the test's thread. A test that reads pixels after live drawing
 * therefore waits for isIdle first, and undo and redo, which block, run on a second thread while
 * this one keeps serving events. Points travel in pairs, the new point first and the previous one
 * second.
 */
#include "editor/brush/engines/BrushDrawContext.h"
#include "editor/brush/engines/BrushDrawEngine.h"
#include "editor/brush/engines/BrushDrawMask.h"
#include "editor/brush/engines/BrushDrawParameters.h"
#include "editor/brush/engines/BrushDrawRandom.h"
#include "editor/brush/engines/BrushDrawThreadWorker.h"
#include "editor/brush/engines/BrushDrawWorker.h"
#include "editor/brush/engines/JitterVariable.h"
#include "editor/filter/ColorUtil.h"

#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

// Lets QList<double> travel in a QVariant, which the xs and fast columns of spacing_data need. It
// has to stand outside the unnamed namespace and before the first use of the type.
Q_DECLARE_METATYPE(QList<double>)

namespace {

// Wraps an address for the command maps. QVariant carries it as a plain void pointer, hence the
// const_cast, and neither owns nor copies the object, so the image or context must outlive the
// calls that receive it.
QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// A small generated photo: horizontal and vertical ramps, opaque.
QImage picture(int w = 400, int h = 300)
{
    // The integer division keeps the ramps below 255: at x = 399 of 400 the red is 399 * 255 / 400
    // = 254. An opaque pixel is the same in premultiplied and straight form, so qRgb values can be
    // stored directly.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb(x * 255 / w, y * 255 / h, 128);
    }
    return img;
}

// Returns the path so that a call can be used in place of the file name. The grey level ends up as
// the tip's coverage: tipCompanions reads a picture of grey 128 back as 128.
QString writePng(const QString& path, int w, int h, int grey)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(grey, grey, grey));
    img.save(path, "PNG");
    return path;
}

// Gives the largest difference of a single channel, alpha included. Unequal sizes answer 1000,
// more than two 8-bit channels can differ by, so an upper-limit check fails on them. Both images
// must have 32 bits per pixel, because the scan lines are read as QRgb.
int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst = std::max({worst, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                              std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return worst;
}

// The CRC-32 that closes a PNG chunk, worked out bit by bit. 0u - (c & 1u) is all ones when the
// low bit is set and zero otherwise, so the polynomial is mixed in only for a set bit, without a
// branch.
quint32 crc32(const QByteArray& data)
{
    quint32 c = 0xffffffffu;
    for (uchar b : data) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return c ^ 0xffffffffu;
}

// PNG stores its numbers with the high byte first. 60000 is 0xEA60 and goes out as 00 00 EA 60;
// each char cast keeps the low eight bits of the shifted value.
void appendBE(QByteArray& a, quint32 v)
{
    a.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
}

// A PNG whose header claims 60000 x 60000 pixels, followed by no image data.
void writeOversizedPng(const QString& path)
{
    // The checksum is computed properly, so the header itself is well formed and the huge size is
    // what a reader has to refuse. A wrong checksum would turn this into one more garbage file.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr("IHDR");
    appendBE(ihdr, 60000);
    appendBE(ihdr, 60000);
    ihdr.append(char(8)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    // 13 counts the header's data only: two 4-byte sizes and five single bytes. The chunk type is
    // not part of the length, yet the checksum covers it, which is why ihdr starts with the
    // letters IHDR.
    appendBE(png, 13);
    png.append(ihdr);
    appendBE(png, crc32(ihdr));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(png);
}

QVariantMap jitterMap(const QString& key, const QString& value)
{
    return QVariantMap{{key, value}};
}

// Brush parameters with a 10-pixel interval.
QVariantMap spacedParameters(int radius = 10)
{
    // The interval is the radius times a factor between spaceMin and spaceMax chosen by spacing.
    // With both ends at 10 / radius the factor no longer depends on spacing, and radius 10 gives
    // 10 * 1.0 = 10 pixels.
    BrushDrawParameters p;
    p.radius = radius;
    p.spacing = 1;
    p.spaceMin = 10.0 / radius;
    p.spaceMax = 10.0 / radius;
    return p.toMap();
}

// Presses, moves and releases, letting each request finish before the next point so that
// every run sends the same batches.
// The engine's hold-still timer
QTimer* holdTimer(BrushDrawEngine& engine)
{
    // The timer is found by type alone, so this relies on the engine having no other QTimer child
    // that findChild could meet first.
    return engine.findChild<QTimer*>();
}

// The smallest rectangle holding every pixel that differs between a and b.
QRect changedBounds(const QImage& a, const QImage& b)
{
    // Starts from a null rectangle, which a union ignores, so equal images answer a null
    // rectangle. The loops follow the size of a, and b must be at least as large.
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The union of the rectangles a rectUpdated spy saw.
QRectF updatedArea(const QSignalSpy& rects)
{
    // The result is one bounding rectangle. It may also hold points between the single updates, so
    // a positive contains check is weaker than asking whether one update covered the point.
    QRectF all;
    for (const QList<QVariant>& r : rects)
        all |= r.first().toRectF();
    return all;
}

// Draws one complete stroke and answers false when a wait runs out; the stroke is then left
// without its release if that happened earlier. The timer keeps its one-day interval after the
// return. A list of one point is a press and a release on the same spot.
bool drawLive(BrushDrawEngine& engine, const QList<QPoint>& points)
{
    // A pointer held still keeps painting; a slow draw must not count as holding still, or the
    // stroke would depend on the machine's speed.
    holdTimer(engine)->setInterval(24 * 3600 * 1000);
    engine.press(points.first());
    for (int i = 1; i < points.size(); ++i) {
        if (!QTest::qWaitFor([&] { return engine.isIdle(); }, 20000))
            return false;
        // Moves made while the worker is busy are collected and sent together, as
        // busyMovesLeaveTogether shows. Waiting for idle before each move keeps a request down to
        // one segment however slow the machine is.
        engine.moveTo(points[i]);
    }
    if (!QTest::qWaitFor([&] { return engine.isIdle(); }, 20000))
        return false;
    // The release can send a last request of its own, for instance the segments that follow mode
    // held back, so the wait after it is needed before the pixels are read.
    engine.release(points.last());
    return QTest::qWaitFor([&] { return engine.isIdle(); }, 20000);
}

QList<QPoint> zigzag()
{
    // Five segments with different slopes and directions, all inside the 400 x 300 pixels that
    // picture() makes by default.
    return {QPoint(30, 40), QPoint(120, 60), QPoint(200, 200), QPoint(330, 120), QPoint(360, 260), QPoint(50, 250)};
}

// Runs f on a second thread while this one processes events. The engine's blocking calls need
// both: they refuse to run on the engine's own thread, and the worker's answers are delivered
// here.
template <typename F>
bool runElsewhere(F f)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        f();
        done = true;
    });
    const bool ok = QTest::qWaitFor([&] { return done.load(); }, 60000);
    // The join comes before the return in the timeout case too, because the thread uses f and done
    // by reference and both end with this function. A false answer therefore comes only after f
    // has finished.
    t.join();
    return ok;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot whose name ends in
// _data fills the table for the slot of the same name, which then runs once per row. There is no
// shared init step: each test builds its own engine, masks and images, so no random position or
// history carries over between them.
class TestBrushDraw : public QObject {
    Q_OBJECT
private slots:
    void parameterMap();
    void emptyMapReadsZero();
    void derivedValues();
    void jitterValues_data();
    void jitterValues();
    void jitterColours();
    void relativeColour_data();
    void relativeColour();
    void randomRepeats();
    void reachMargin();
    void tipCompanions();
    void tipAngleAspect_data();
    void tipAngleAspect();
    void fittedTip();
    void generatedTipsRepeat();
    void textureTips();
    void badTipFiles_data();
    void badTipFiles();
    void randomTipOrder();
    void runImages();
    void spacing_data();
    void spacing();
    void followAngles();
    void zeroIntervalNeverStalls_data();
    void zeroIntervalNeverStalls();
    void bandBodies();
    void bandSplit();
    void slotCounts();
    void sameOnAnyBandCount_data();
    void sameOnAnyBandCount();
    void colourJitterStacksInOrder();
    void heldStillKeepsPainting();
    void followWaitsForThreeSegments();
    void busyMovesLeaveTogether();
    void xorFadesBack();
    void coverageShowsSource();
    void replayAfterUndo();
    void renderStrokesProgress();
    void undoAllThenRedo();
    void cancelAnswersEmpty();
    void blockingCallsRefusedOnOwnThread();
    void oddSavedStrokesEnd();
};

// The size check together with the contains checks pins the key set exactly: a new, dropped or
// renamed key fails here. Saved strokes are such maps with a pointList added, so the keys and
// their types are also the stored form of a stroke.
void TestBrushDraw::parameterMap()
{
    BrushDrawEngine engine;
    const QVariantMap m = engine.parameters();
    QCOMPARE(m.size(), 23);
    const QList<QPair<const char*, QVariant>> expected = {
        {"mode", 0}, {"drawmode", 0}, {"strength", 0.5}, {"amount", 50}, {"amountMin", 1}, {"amountMax", 100},
        {"useSpacing", true}, {"spacing", 2}, {"spaceMin", 0.01}, {"spaceMax", 2.0}, {"angle", 0}, {"aspect", 0},
        {"color", QColor(Qt::white)}, {"path", QString()}, {"radiusMax", 250}, {"radius", 25}, {"orgRadius", 45},
        {"maskType", 0}, {"opacity", 100}, {"blendMode", 0}, {"hueRange", 0},
        {"internalParam", QVariantMap()}, {"jitterParams", QVariantMap()}};
    for (const auto& e : expected) {
        QVERIFY2(m.contains(QLatin1String(e.first)), e.first);
        // The type is compared separately because QVariant treats equal numbers of different types
        // as equal; an amount of 50.0 would pass the value check alone.
        QCOMPARE(m.value(QLatin1String(e.first)).userType(), e.second.userType());
        QCOMPARE(m.value(QLatin1String(e.first)), e.second);
    }
}

// Keys that are absent read as zero, false or an invalid colour; they do not fall back to the
// defaults that parameterMap lists. The radius, for instance, becomes 0 and not 25, the case that
// zeroIntervalNeverStalls builds on.
void TestBrushDraw::emptyMapReadsZero()
{
    BrushDrawEngine engine;
    engine.setParameters(QVariantMap());
    const QVariantMap m = engine.parameters();
    QCOMPARE(m.value("useSpacing").toBool(), false);
    QVERIFY(!m.value("color").value<QColor>().isValid());
    for (const char* k : {"mode", "drawmode", "amount", "amountMin", "amountMax", "spacing", "angle", "aspect",
                          "radiusMax", "radius", "orgRadius", "maskType", "opacity", "blendMode", "hueRange"})
        QCOMPARE(m.value(k).toInt(), 0);
    QCOMPARE(m.value("strength").toDouble(), 0.0);
    QCOMPARE(m.value("spaceMin").toDouble(), 0.0);
    QVERIFY(m.value("path").toString().isEmpty());
}

void TestBrushDraw::derivedValues()
{
    BrushDrawEngine engine;
    engine.setAmount(50);
    QCOMPARE(engine.parameters().value("strength").toDouble(), 0.5);
    engine.setAmount(100);
    QCOMPARE(engine.parameters().value("strength").toDouble(), 1.0);
    // The default interval is radius * (spaceMin + (spaceMax - spaceMin) * (spacing - 1) / 99).
    // Radius 25 and spacing 2 give 25 * (0.01 + 1.99 / 99), about 0.7525 pixels; spacing 1 would
    // give spaceMin alone.
    QVERIFY(std::abs(BrushDrawParameters().interval() - 25 * (0.01 + 1.99 / 99)) < 1e-12);
    QVERIFY(std::abs(BrushDrawParameters().interval() - 0.7525) < 1e-4);
    // The brush size is doubled into the radius key with a lower limit of 3: size 20 gives 40,
    // while size 1 gives 3 instead of 2. radiusMax is lowered along with it.
    engine.setBrushSize(1);
    QCOMPARE(engine.parameters().value("radius").toInt(), 3);
    QCOMPARE(engine.parameters().value("radiusMax").toInt(), 3);
    engine.setBrushSize(20);
    QCOMPARE(engine.parameters().value("radius").toInt(), 40);
}

void TestBrushDraw::jitterValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("slot");
    QTest::addColumn<double>("fallback");
    // The number of steps one valueReal call moves the random index. It matters because replayed
    // strokes must consume the sequence exactly as the first drawing did.
    QTest::addColumn<int>("draws");
    // Expected value for a draw r: a x r + b x (1 - r) for a two-value list a, b.
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    QTest::newRow("one angle turns 15 degrees without a draw") << "jitter-angle" << "15" << 2 << 0.0 << 0 << 15.0
                                                               << 15.0;
    QTest::newRow("two angles spread -30..30") << "jitter-angle" << "-30, 30" << 2 << 0.0 << 1 << -30.0 << 30.0;
    QTest::newRow("empty slot gives the fallback and advances") << "jitter-hue" << "" << 7 << 42.0 << 1 << 42.0
                                                                << 42.0;
    // Text that is no number still counts as one value, so it reads as 0 and not as the fallback
    // of 1.0, and like other single values it takes no draw.
    QTest::newRow("non-number reads as 0") << "jitter-scale" << "abc" << 9 << 1.0 << 0 << 0.0 << 0.0;
    QTest::newRow("reals") << "jitter-scale" << "0.5, 1.5" << 9 << 1.0 << 1 << 0.5 << 1.5;
}

void TestBrushDraw::jitterValues()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(int, slot);
    QFETCH(double, fallback);
    QFETCH(int, draws);
    QFETCH(double, first);
    QFETCH(double, second);
    BrushDrawRandom random;
    JitterVariable jitter(&random);
    jitter.setParameters(value.isEmpty() ? QVariantMap() : jitterMap(key, value));
    for (int i = 0; i < 3; ++i) {
        const int before = random.index();
        // The table entry is read before the call, since valueReal moves the index on. Dividing by
        // 32767, the largest entry possible, puts r between 0 and 1 with both ends included.
        const double r = BrushDrawRandom::table()[before] / 32767.0;
        const double v = jitter.valueReal(slot, fallback);
        QCOMPARE(random.index(), before + draws);
        // For the list -30, 30 and r = 0.25 the value is -30 * 0.25 + 30 * 0.75 = 15, so a large
        // draw leans towards the first number. With equal ends, or without a draw, the result is
        // fixed.
        const double expected = draws == 0 || first == second ? first : first * r + second * (1 - r);
        QVERIFY2(std::abs(v - expected) < 1e-9, qPrintable(QString::number(v)));
    }
}

void TestBrushDraw::jitterColours()
{
    BrushDrawRandom random;
    JitterVariable jitter(&random);
    // Three numbers make a single colour, and a list with fewer than two is dropped. jitterColor
    // then answers a fully transparent colour and not the white it was given, which is why a fixed
    // colour has to be written twice, as bandBodies does.
    jitter.setParameters(jitterMap("jitter-color", "255, 0, 0"));
    QVERIFY(jitter.list(JitterVariable::Color).isEmpty());
    QCOMPARE(jitter.jitterColor(Qt::white), QColor(0, 0, 0, 0));

    jitter.setParameters(jitterMap("jitter-color", "255, 0, 0, 0, 0, 255"));
    QCOMPARE(jitter.list(JitterVariable::Color).size(), 2);
    QVERIFY(jitter.hasColourJitter());
    QVERIFY(jitter.hasJitter());
    for (int i = 0; i < 50; ++i) {
        // One draw mixes all the channels, so red and blue complement each other. With r = 0.25
        // the red is int(63.75) = 63 and the blue int(191.25) = 191: the parts are cut off, not
        // rounded.
        const double r = BrushDrawRandom::table()[random.index()] / 32767.0;
        const QColor c = jitter.jitterColor(Qt::white);
        // A draw of 0 gives pure blue, of 1 pure red.
        QCOMPARE(c.red(), int(255 * r));
        QCOMPARE(c.blue(), int(255 * (1 - r)));
        QCOMPARE(c.green(), 0);
        QCOMPARE(c.alpha(), 255);
    }
}

void TestBrushDraw::relativeColour_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("lightness");
    // rgb(255, 0, 45) has hue 350, saturation 255, lightness 128.
    QTest::newRow("hue 350 + 20 wraps to 10")
        << QColor(255, 0, 45)
        << QVariantMap{{"jitter-hue", "20"}, {"jitter-saturation", "0"}, {"jitter-lightness", "0"}} << 10 << 255
        << 128;
    // Grey has no hue, so the expected hue of 359 here and of -1 in the last row makes no
    // difference to the colour; with saturation 0 the lightness alone decides. The lightness would
    // be 270 and is held at 255.
    QTest::newRow("lightness 250 + 20 stops at 255")
        << QColor(250, 250, 250) << QVariantMap{{"jitter-hue", "0"}, {"jitter-lightness", "20"}} << 359 << 0 << 255;
    // This base has saturation 10 and lightness (133 + 123) / 2 = 128. The sum of 10 and -30 is
    // held at 0, so a negative saturation cannot flip the colour to the opposite hue.
    QTest::newRow("saturation 10 - 30 stops at 0")
        << QColor(133, 123, 128) << QVariantMap{{"jitter-hue", "0"}, {"jitter-saturation", "-30"}} << -1 << 0 << 128;
}

void TestBrushDraw::relativeColour()
{
    QFETCH(QColor, base);
    QFETCH(QVariantMap, params);
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(int, lightness);
    BrushDrawRandom random;
    JitterVariable jitter(&random);
    jitter.setParameters(params);
    const QColor c = jitter.jitterColor(base);
    int r = 0, g = 0, b = 0;
    // The expected colour takes the same integer conversion as the code under test, so the
    // comparison can be exact instead of allowing for rounding.
    ColorUtil::hslToRgb(hue, saturation, lightness, &r, &g, &b);
    QCOMPARE(c, QColor(r, g, b, 255));
    if (saturation == 0)
        QVERIFY(c.red() == c.green() && c.green() == c.blue());
}

// The sequence is a fixed table walked in a circle: after kTableSize draws the index is back at 0
// and the same numbers follow. reset goes back to the start at once, which a replay needs to meet
// the same values.
void TestBrushDraw::randomRepeats()
{
    BrushDrawRandom random;
    const int first = random.next();
    for (int i = 1; i < BrushDrawRandom::kTableSize; ++i)
        random.next();
    QCOMPARE(random.index(), 0);
    QCOMPARE(random.next(), first);
    random.reset();
    QCOMPARE(random.next(), first);
    for (int i = 0; i < BrushDrawRandom::kTableSize; ++i)
        QVERIFY(BrushDrawRandom::table()[i] >= 0 && BrushDrawRandom::table()[i] <= 32767);
}

// All three cases use the argument 30: the margin is 20 without jitter, 60 with a scale of up to 3
// and 80 with a position jitter of up to 2. One object serves them all, so each setParameters must
// also discard the lists of the call before; otherwise the last case could not return to 20.
void TestBrushDraw::reachMargin()
{
    BrushDrawRandom random;
    JitterVariable jitter(&random);
    jitter.setParameters({{"jitter-position-x", "-2, 2"}, {"jitter-position-y", "-0.5, 0.5"}});
    QCOMPARE(jitter.reachMargin(30), 80);
    jitter.setParameters({{"jitter-scale", "0.5, 3"}});
    QCOMPARE(jitter.reachMargin(30), 60);
    jitter.setParameters(QVariantMap());
    QCOMPARE(jitter.reachMargin(30), 20);
}

// A tip file brings along its companions name-1, name-2 and so on, in number order, and
// nextImageIndex deals them out in turn. Radius 38 gives a tip of 40 pixels, two more than the
// radius, so the 40-pixel pictures keep their size and their grey levels come through unchanged.
void TestBrushDraw::tipCompanions()
{
    QTemporaryDir dir;
    const QString main = writePng(dir.filePath("leaf.png"), 40, 40, 255);
    writePng(dir.filePath("leaf-1.png"), 40, 40, 128);
    writePng(dir.filePath("leaf-2.png"), 40, 40, 60);
    BrushDrawRandom random;
    {
        BrushDrawMask mask(&random);
        mask.setParameters({{"mode", 1}, {"path", main}, {"radius", 38}});
        QCOMPARE(mask.images().size(), 3);
        QCOMPARE(mask.images()[0].constScanLine(20)[20], uchar(255));
        QCOMPARE(mask.images()[1].constScanLine(20)[20], uchar(128));
        QCOMPARE(mask.images()[2].constScanLine(20)[20], uchar(60));
        QCOMPARE(mask.tipSize(), QSize(40, 40));
        QCOMPARE(mask.nextImageIndex(), 0);
        QCOMPARE(mask.nextImageIndex(), 1);
        QCOMPARE(mask.nextImageIndex(), 2);
        QCOMPARE(mask.nextImageIndex(), 0);
    }
    // With leaf-1 gone the search stops at the gap: leaf-2 is still on the disk but is not loaded.
    // A fresh mask makes sure the answer comes from the files and not from the images above.
    QFile::remove(dir.filePath("leaf-1.png"));
    BrushDrawMask mask(&random);
    mask.setParameters({{"mode", 1}, {"path", main}, {"radius", 38}});
    QCOMPARE(mask.images().size(), 1);
}

void TestBrushDraw::tipAngleAspect_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<int>("aspect");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("coveredWidth");
    QTest::addColumn<int>("coveredHeight");
    // Turned by 45 degrees, a square of 100 needs its diagonal, 100 * 1.414 = 141 pixels after
    // truncation. The covered size of -1 marks a row that checks only the side.
    QTest::newRow("angle 45 widens by sqrt 2") << 45 << 0 << 141 << -1 << -1;
    QTest::newRow("angle 90 keeps the side") << 90 << 0 << 100 << 100 << 100;
    // A positive aspect narrows the width and a negative one the height. 95 would leave 5 percent,
    // but a tip keeps at least 10, so the covered width is 10 pixels; -30 leaves 70 percent of the
    // height.
    QTest::newRow("aspect 95 keeps 10 percent of the width") << 0 << 95 << 100 << 10 << 100;
    QTest::newRow("aspect -30 keeps 70 percent of the height") << 0 << -30 << 100 << 100 << 70;
}

void TestBrushDraw::tipAngleAspect()
{
    QFETCH(int, angle);
    QFETCH(int, aspect);
    QFETCH(int, side);
    QFETCH(int, coveredWidth);
    QFETCH(int, coveredHeight);
    QTemporaryDir dir;
    const QString path = writePng(dir.filePath("tip.png"), 100, 100, 255);
    BrushDrawRandom random;
    BrushDrawMask mask(&random);
    mask.setParameters({{"mode", 1}, {"path", path}, {"radius", 98}, {"angle", angle}, {"aspect", aspect}});
    QCOMPARE(mask.tipSize(), QSize(side, side));
    const QImage tip = mask.images().first();
    QCOMPARE(tip.format(), QImage::Format_Alpha8);
    if (coveredWidth < 0)
        return;
    int w = 0, h = 0;
    // Counts the pixels that are more than half covered along the middle row and the middle
    // column. The smoothed edge may fall on either side of one half, hence the tolerance of one
    // pixel.
    for (int x = 0; x < side; ++x)
        w += tip.constScanLine(side / 2)[x] > 127 ? 1 : 0;
    for (int y = 0; y < side; ++y)
        h += tip.constScanLine(y)[side / 2] > 127 ? 1 : 0;
    QVERIFY2(std::abs(w - coveredWidth) <= 1, qPrintable(QString::number(w)));
    QVERIFY2(std::abs(h - coveredHeight) <= 1, qPrintable(QString::number(h)));
}

// A picture that is not square keeps its proportions. 200 x 100 shrinks to 100 x 50 and is centred
// in the 100 x 100 tip, so rows 25 to 74 are covered and rows 24 and 75 are just outside.
void TestBrushDraw::fittedTip()
{
    QTemporaryDir dir;
    const QString path = writePng(dir.filePath("wide.png"), 200, 100, 255);
    BrushDrawRandom random;
    BrushDrawMask mask(&random);
    mask.setParameters({{"mode", 1}, {"path", path}, {"radius", 98}});
    const QImage tip = mask.images().first();
    QCOMPARE(tip.constScanLine(24)[50], uchar(0));
    QCOMPARE(tip.constScanLine(25)[0], uchar(255));
    QCOMPARE(tip.constScanLine(74)[99], uchar(255));
    QCOMPARE(tip.constScanLine(75)[50], uchar(0));
}

// Mode 0 makes a tip without a file, and it must depend on the parameter map alone: saved strokes
// are painted again from their maps. The masks share one random object, so a tip built from that
// running sequence would differ the second time.
void TestBrushDraw::generatedTipsRepeat()
{
    BrushDrawRandom random;
    QImage tips[2];
    for (int i = 0; i < 2; ++i) {
        const int org = 29 + i;
        BrushDrawMask mask(&random);
        const QVariantMap map{{"mode", 0}, {"radius", 80}, {"orgRadius", org}};
        mask.setParameters(map);
        tips[i] = mask.images().first();
        // Dropping the images first makes the next call produce them anew, so the comparison is
        // between two builds and not an image with itself.
        mask.clearImages();
        mask.setParameters(map);
        QCOMPARE(mask.images().first(), tips[i]);
        // Another renderer with the same map builds the same tip.
        BrushDrawMask other(&random);
        other.setParameters(map);
        QCOMPARE(other.images().first(), tips[i]);
        int covered = 0;
        for (int y = 0; y < tips[i].height(); ++y)
            for (int x = 0; x < tips[i].width(); ++x)
                covered += tips[i].constScanLine(y)[x] > 0;
        // Two blank tips would also be equal, so the tip must cover something before the repeat
        // checks mean anything.
        QVERIFY(covered > 20);
    }
    QVERIFY(tips[0] != tips[1]);
}

void TestBrushDraw::textureTips()
{
    QTemporaryDir dir;
    // A centred disc and a bar along the left edge, on black.
    QImage art(40, 40, QImage::Format_RGB32);
    art.fill(Qt::black);
    {
        // The painter lives in its own block because it must have finished with the image before
        // the image is saved below.
        QPainter p(&art);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(20, 20), 8, 8);
        p.drawRect(0, 0, 3, 40);
    }
    const QString fixedPath = dir.filePath("art.png");
    art.save(fixedPath);
    BrushDrawRandom random;
    BrushDrawMask fixed(&random);
    fixed.setParameters({{"mode", 1}, {"path", fixedPath}, {"radius", 98}, {"orgRadius", 45}, {"maskType", 2}});
    const QImage f = fixed.images().first();
    QCOMPARE(f.format(), QImage::Format_Alpha8);
    // The disc in the middle must survive at full strength while the bar disappears; a tip that
    // came out wholly empty would pass the rim check on its own.
    QCOMPARE(f.constScanLine(50)[50], uchar(255));
    // The bar reaches the rim of the tip's disc, so it goes whole.
    int outer = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            outer += std::hypot(x - 50.0, y - 50.0) > 35.0 && f.constScanLine(y)[x] > 0;
    QCOMPARE(outer, 0);

    // A pattern tiles at the photo's scale: white rows over black rows, 5 pixels each.
    QImage stripes(10, 10, QImage::Format_RGB32);
    stripes.fill(Qt::black);
    // The temporary painter ends with this statement, so the save that follows sees the finished
    // stripes.
    QPainter(&stripes).fillRect(0, 0, 10, 5, Qt::white);
    const QString patternPath = dir.filePath("stripes.png");
    stripes.save(patternPath);
    BrushDrawMask pattern(&random);
    // For a photo of this size the pattern keeps its 10-pixel period. The tip is 40 pixels and its
    // centre is row 20; the picture's own centre is row 5, so its first row lands on 15. White
    // rows are then 15 to 19, and 5 to 9 for the tile above.
    pattern.setSourceSize(QSize(960, 960));
    pattern.setParameters({{"mode", 1}, {"path", patternPath}, {"radius", 38}, {"maskType", 1}});
    const QImage t = pattern.images().first();
    QList<int> rows;
    for (int y = 0; y < t.height(); ++y)
        rows << (t.constScanLine(y)[20] > 127 ? 1 : 0);
    // The picture's centre sits on the tip's centre (20, 20): white rows 15..19, then every 10.
    QCOMPARE(rows.mid(0, 20), (QList<int>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}));
}

void TestBrushDraw::badTipFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("unreadable file") << "garbage";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("oversized picture") << "oversized";
}

void TestBrushDraw::badTipFiles()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.png");
    // A valid companion stands beside the bad file. It must not be picked up in its place: the
    // test expects exactly one image, and that one blank.
    writePng(dir.filePath("bad-1.png"), 20, 20, 255);
    if (kind == "garbage") {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("not a picture at all");
    } else if (kind == "oversized") {
        writeOversizedPng(path);
    }
    BrushDrawRandom random;
    BrushDrawMask mask(&random);
    // The blank tip keeps the regular size, radius 30 plus 2, with zero coverage throughout. A
    // stroke whose tip file has gone bad can therefore still be processed with a tip of the
    // expected size; it just leaves no paint.
    mask.setParameters({{"mode", 1}, {"path", path}, {"radius", 30}, {"maskType", 2}});
    QCOMPARE(mask.images().size(), 1);
    const QImage tip = mask.images().first();
    QCOMPARE(tip.size(), QSize(32, 32));
    for (int y = 0; y < tip.height(); ++y)
        for (int x = 0; x < tip.width(); ++x)
            QCOMPARE(tip.constScanLine(y)[x], uchar(0));
}

void TestBrushDraw::randomTipOrder()
{
    QTemporaryDir dir;
    const QString path = writePng(dir.filePath("a.png"), 20, 20, 255);
    writePng(dir.filePath("a-1.png"), 20, 20, 100);
    BrushDrawRandom random;
    BrushDrawMask mask(&random);
    mask.setParameters({{"mode", 1}, {"path", path}, {"radius", 18}});
    mask.setRandomOrder(1);
    for (int i = 0; i < 200; ++i) {
        // Looks at the next table entry before nextImageIndex uses it. The range 0 to 32767 is
        // divided evenly between the two tips: 16383 still gives the first and 16384 gives the
        // second.
        const int v = BrushDrawRandom::table()[random.index()];
        QCOMPARE(mask.nextImageIndex(), v <= 16383 ? 0 : 1);
    }
}

void TestBrushDraw::runImages()
{
    QTemporaryDir dir;
    const QString path = writePng(dir.filePath("dot.png"), 10, 10, 255);
    BrushDrawRandom random;
    BrushDrawMask mask(&random);
    mask.setParameters({{"mode", 1}, {"path", path}, {"radius", 2}, {"strength", 1.0}});
    QCOMPARE(mask.tipSize(), QSize(4, 4));
    // Three dabs, 20 apart: at the centre and one interval either side.
    const QImage three = mask.renderRun(QPointF(3, 0), 20.0, 3);
    QCOMPARE(three.size(), QSize(46, 6));
    const int cy = 3;
    for (int x : {23, 3, 43})
        QVERIFY2(three.constScanLine(cy)[x] == 255, qPrintable(QString::number(x)));
    QCOMPARE(three.constScanLine(cy)[13], uchar(0));
    // Two dabs: half an interval either side of the centre.
    const QImage two = mask.renderRun(QPointF(1, 0), 20.0, 2);
    QCOMPARE(two.size(), QSize(26, 6));
    QCOMPARE(two.constScanLine(cy)[3], uchar(255));
    QCOMPARE(two.constScanLine(cy)[23], uchar(255));
    QCOMPARE(two.constScanLine(cy)[13], uchar(0));
    // The images hold runs of growing length. Index 2 is the run of 8, the one that spacing knows
    // as fastindex 3, because a fastindex of 0 stands for a single dab.
    const QVariantList runs = mask.buildRunImages(QPointF(1, 0), 20.0, 3);
    QCOMPARE(runs.size(), 3);
    const QImage eight = runs[2].value<QImage>();
    int dabs = 0;
    // Counts the places in the middle row where the coverage rises past one half, so a dab counts
    // once whatever its width. The loop starts at 1 because it looks at the pixel to the left.
    for (int x = 1; x < eight.width(); ++x)
        dabs += eight.constScanLine(eight.height() / 2)[x] > 127 && eight.constScanLine(eight.height() / 2)[x - 1] <= 127;
    QCOMPARE(dabs, 8);
}

void TestBrushDraw::spacing_data()
{
    QTest::addColumn<QVariantMap>("jitter");
    QTest::addColumn<QVariantList>("segments");
    QTest::addColumn<QList<double>>("xs");
    QTest::addColumn<QList<double>>("fast");
    // An angle jitter from 0 to 0 does not turn anything, but its presence rules out the
    // ready-made runs, so the dabs come out one by one and their rhythm can be checked.
    const QVariantMap jittered{{"jitter-angle", "0, 0"}};
    QTest::newRow("press pair gives jitter-count dabs at the press point")
        << QVariantMap{{"jitter-angle", "0, 0"}, {"jitter-count", "3"}}
        << QVariantList{QPoint(0, 100), QPoint(0, 100)} << QList<double>{0, 0, 0} << QList<double>{0, 0, 0};
    // With an interval of 10 the press gives 0 and the first 25 pixels give 10 and 20, which
    // leaves 5 over. The next segment runs from 25 to 32, and its dab falls at 30, after another 5
    // pixels; without the carried rest it would give none.
    QTest::newRow("25 then 7 pixels continue the rhythm")
        << jittered << QVariantList{QPoint(0, 100), QPoint(0, 100), QPoint(25, 100), QPoint(0, 100),
                                    QPoint(32, 100), QPoint(25, 100)}
        << QList<double>{0, 10, 20, 30} << QList<double>{0, 0, 0, 0};
    // The segment needs dabs at 10, 20 up to 90. The first eight become one run image with its
    // middle at (10 + 80) / 2 = 45 and fastindex 3, and 90 is left as a single dab.
    QTest::newRow("90 pixels without jitter: a run of 8 and one dab")
        << QVariantMap() << QVariantList{QPoint(0, 100), QPoint(0, 100), QPoint(90, 100), QPoint(0, 100)}
        << QList<double>{0, 45, 90} << QList<double>{0, 3, 0};
    // Position jitter alone keeps the runs: each run dab moves as a whole (12-pixel tip x 0.5 / 2).
    QTest::newRow("position jitter alone moves whole runs")
        << QVariantMap{{"jitter-position-x", "0.5"}}
        << QVariantList{QPoint(0, 100), QPoint(0, 100), QPoint(90, 100), QPoint(0, 100)}
        << QList<double>{3, 48, 93} << QList<double>{0, 3, 0};
    // The dabs at 10 and 20 merge into a run of two around 15, which has fastindex 1. The
    // remaining 5 pixels do not reach another dab.
    QTest::newRow("25 pixels without jitter: a run of 2")
        << QVariantMap() << QVariantList{QPoint(0, 100), QPoint(0, 100), QPoint(25, 100), QPoint(0, 100)}
        << QList<double>{0, 15} << QList<double>{0, 1};
}

void TestBrushDraw::spacing()
{
    QFETCH(QVariantMap, jitter);
    QFETCH(QVariantList, segments);
    QFETCH(QList<double>, xs);
    QFETCH(QList<double>, fast);
    QImage source = picture();
    QImage result = source;
    BrushDrawContext ctx;
    ctx.processCommand({{"cmd", "init"}, {"sourceImage", ptr(&source)}, {"resultImage", ptr(&result)}});
    QVariantMap params = spacedParameters();
    params.insert("jitterParams", jitter);
    ctx.processCommand({{"cmd", "pressed"}, {"parameters", params}, {"resultImage", ptr(&result)}});
    QList<double> gotX, gotFast;
    int requests = 0;
    // The segments are pairs of new point and previous point, handed in one after another to the
    // same context, because it carries the unused distance from one segment to the next.
    for (int j = 0; j + 1 < segments.size(); j += 2) {
        QVariantMap maskRequest;
        const QVariantList dabs =
            ctx.generateDabs(segments[j].toPoint(), segments[j + 1].toPoint(), QString::number(j / 2), maskRequest);
        // generateDabs fills the mask request when it wants run images. The check below ties the
        // two together: a request must appear for rows with runs and must stay away for the
        // others.
        requests += maskRequest.isEmpty() ? 0 : 1;
        for (const QVariant& d : dabs) {
            const QVariantMap dab = d.toMap();
            gotX << dab.value("point").toPointF().x();
            gotFast << dab.value("fastindex").toInt();
            QCOMPARE(dab.value("point").toPointF().y(), 100.0);
        }
    }
    QCOMPARE(gotX, xs);
    QCOMPARE(gotFast, fast);
    QCOMPARE(requests > 0, fast.contains(1) || fast.contains(2) || fast.contains(3));

    // The synchronous path spaces the same positions.
    BrushDrawContext sync;
    // A fresh context is needed here, since the first one still holds the distance left over from
    // its last segment and would shift the positions.
    sync.processCommand({{"cmd", "init"}, {"sourceImage", ptr(&source)}, {"resultImage", ptr(&result)}});
    sync.processCommand({{"cmd", "pressed"}, {"parameters", params}, {"resultImage", ptr(&result)}});
    QList<double> syncX;
    for (int j = 0; j + 1 < segments.size(); j += 2) {
        for (const QVariant& p : sync.dabPoints(segments[j].toPoint(), segments[j + 1].toPoint()))
            syncX << p.toPointF().x();
    }
    // Only rows made of plain single dabs are compared. In the other rows xs holds repeated dabs
    // or the middles of runs, which is not a plain list of positions.
    if (jitter.value("jitter-count").toString().isEmpty() && !fast.contains(3) && !fast.contains(1))
        QCOMPARE(syncX, xs);
}

void TestBrushDraw::followAngles()
{
    BrushDrawContext ctx;
    QImage source = picture();
    QImage result = source;
    ctx.processCommand({{"cmd", "init"}, {"sourceImage", ptr(&source)}, {"resultImage", ptr(&result)}});
    QVariantMap params = spacedParameters();
    params.insert("jitterParams", QVariantMap{{"jitter-angletype", "follow"}});
    ctx.processCommand({{"cmd", "pressed"}, {"parameters", params}, {"resultImage", ptr(&result)}});
    QVERIFY(ctx.followMode());
    // Before a direction is known the angle reads -1000, a value no real direction takes, so it
    // cannot be mistaken for 0 degrees.
    QCOMPARE(ctx.dabAngle(), -1000.0);
    const QPointF p0(100, 100);
    const QPointF p1 = p0 + QPointF(std::cos(-10 * M_PI / 180) * 50, std::sin(-10 * M_PI / 180) * 50);
    const QPointF p2 = p1 + QPointF(std::cos(10 * M_PI / 180) * 50, std::sin(10 * M_PI / 180) * 50);
    // The three pairs are the press, a segment at -10 degrees and one at +10. Their mean is 0 and
    // is answered as 360; the press and the first segment take the same angle. The points are
    // rounded to whole pixels, hence the tolerance.
    const QList<double> first = ctx.followDirections({p0.toPoint(), p0.toPoint(), p1.toPoint(), p0.toPoint(),
                                                      p2.toPoint(), p1.toPoint()});
    QCOMPARE(first.size(), 3);
    for (double a : first)
        QVERIFY2(std::abs(a - 360.0) < 1.0, qPrintable(QString::number(a)));
    const QPointF p3 = p2 + QPointF(std::cos(30 * M_PI / 180) * 50, std::sin(30 * M_PI / 180) * 50);
    // The new segment runs at 30 degrees and the one before at 10, so the smoothed angle is 20.
    // The second pair has no length and therefore no direction, and it repeats the angle before
    // it.
    const QList<double> next = ctx.followDirections({p3.toPoint(), p2.toPoint(), p3.toPoint(), p3.toPoint()});
    QCOMPARE(next.size(), 2);
    QVERIFY2(std::abs(next[0] - 20.0) < 1.5, qPrintable(QString::number(next[0])));
    QCOMPARE(next[1], next[0]);
}

void TestBrushDraw::zeroIntervalNeverStalls_data()
{
    QTest::addColumn<QVariantMap>("params");
    // A missing radius reads as 0, so the interval becomes 0 as well. Stepping along a segment by
    // 0 would not reach its end.
    QVariantMap noRadius = spacedParameters();
    noRadius.remove("radius");
    QVariantMap noSpace = spacedParameters();
    noSpace.remove("spaceMin");
    noSpace.remove("spaceMax");
    QVariantMap nanSpace = spacedParameters();
    nanSpace.insert("spaceMin", std::numeric_limits<double>::quiet_NaN());
    nanSpace.insert("spaceMax", std::numeric_limits<double>::infinity());
    QTest::newRow("map without radius") << noRadius;
    QTest::newRow("map without space keys") << noSpace;
    QTest::newRow("map with non-finite space keys") << nanSpace;
}

void TestBrushDraw::zeroIntervalNeverStalls()
{
    QFETCH(QVariantMap, params);
    QImage source = picture();
    QImage result = source;
    BrushDrawContext ctx;
    ctx.processCommand({{"cmd", "init"}, {"sourceImage", ptr(&source)}, {"resultImage", ptr(&result)}});
    ctx.processCommand({{"cmd", "pressed"}, {"parameters", params}, {"resultImage", ptr(&result)}});
    QVariantMap maskRequest;
    // The 300-pixel segment yields one dab, at its new end, instead of a loop without progress or
    // an empty list. The dabPoints and drawSegment calls below must hold to the same rule.
    const QVariantList dabs = ctx.generateDabs(QPoint(300, 100), QPoint(0, 100), "0", maskRequest);
    QCOMPARE(dabs.size(), 1);
    QCOMPARE(dabs.first().toMap().value("point").toPointF(), QPointF(300, 100));
    QCOMPARE(ctx.dabPoints(QPoint(300, 100), QPoint(0, 100)).size(), 1);
    QVERIFY(!ctx.drawSegment(QPoint(300, 100), QPoint(0, 100), {{"resultImage", ptr(&result)}}).isEmpty());
}

void TestBrushDraw::bandBodies()
{
    QTemporaryDir dir;
    const QString path = writePng(dir.filePath("full.png"), 32, 32, 255);
    QImage source(100, 100, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::black);
    QImage result = source;
    BrushDrawWorker worker(1);
    BrushDrawContext* ctx = worker.context();
    ctx->processCommand({{"cmd", "init"}, {"sourceImage", ptr(&source)}, {"resultImage", ptr(&result)}});
    BrushDrawParameters p;
    p.mode = 1;
    p.path = path;
    p.radius = 20;
    p.strength = 1.0;
    QVariantMap params = p.toMap();
    // The two colours are equal, so any draw gives pure red. The opacity of 128 becomes the alpha
    // of the dab's colour, which the patch below must show.
    params.insert("jitterParams", QVariantMap{{"jitter-color", "255, 0, 0, 255, 0, 0"}, {"jitter-opacity", "128"}});
    ctx->processCommand({{"cmd", "pressed"}, {"parameters", params}, {"resultImage", ptr(&result)}});
    BrushDrawThreadWorker band(&worker);

    // A colour whose alpha is 128 over a fully covering tip at strength 1 gives alpha 128.
    QVariantMap dab = ctx->makeDab(50, 50, QPointF(), false, 0, QString());
    QCOMPARE(dab.value("color").value<QColor>().alpha(), 128);
    // Sets the strength to 1 so that the tip's full coverage passes unchanged and the colour's
    // alpha alone decides the result.
    dab.insert("strength", 1.0);
    QImage patch;
    // startN and endN form a half-open range into the point list, so 0 to 1 is the single dab.
    QVariantMap request{{"cmd", "Draw"}, {"context", ptr(ctx)}, {"resultImage", ptr(&result)},
                        {"dstImage", ptr(&result)}, {"pointList", QVariantList{dab}}, {"startN", 0}, {"endN", 1}};
    QVariantMap reply = band.drawBand(request, &patch);
    const QRect rect = reply.value("updateRect").toRect();
    QVERIFY(rect.contains(QPoint(50, 50)));
    QCOMPARE(reply.value("topLeft").toPoint(), rect.topLeft());
    QCOMPARE(reply.value("cmd").toString(), QString("Draw"));
    // The patch covers only the band's own rectangle, so picture positions are shifted by its top
    // left corner. Its pixels are premultiplied: pure red at alpha 128 is stored as red 128, not
    // 255.
    QCOMPARE(qAlpha(patch.pixel(QPoint(50, 50) - rect.topLeft())), 128);
    QCOMPARE(qRed(patch.pixel(QPoint(50, 50) - rect.topLeft())), 128);

    // Dabs wholly outside the picture give an empty band and no patch.
    dab.insert("point", QPointF(-500, 40));
    // The request holds its own copy of the dab, so the changed point must be put in again to take
    // effect.
    request.insert("pointList", QVariantList{dab});
    reply = band.drawBand(request, &patch);
    QVERIFY(reply.value("updateRect").toRect().isEmpty());
    QVERIFY(patch.isNull());

    // Without a context a band only copies the keys.
    request.remove("context");
    reply = band.drawBand(request, &patch);
    QVERIFY(!reply.contains("updateRect"));
    QCOMPARE(reply.value("cmd").toString(), QString("Draw"));
}

void TestBrushDraw::bandSplit()
{
    using Ranges = QList<QPair<int, int>>;
    // The ranges are half-open and follow each other without gaps. 10 dabs over 4 bands are 2 each
    // with 2 left over, and the first two bands take one more. With fewer dabs than bands there
    // are only as many ranges as dabs, so no band is empty.
    QCOMPARE(BrushDrawWorker::bandRanges(10, 4), (Ranges{{0, 3}, {3, 6}, {6, 8}, {8, 10}}));
    QCOMPARE(BrushDrawWorker::bandRanges(3, 8), (Ranges{{0, 1}, {1, 2}, {2, 3}}));
    QCOMPARE(BrushDrawWorker::bandRanges(16, 16).size(), 16);
    QVERIFY(BrushDrawWorker::bandRanges(0, 4).isEmpty());
}

void TestBrushDraw::slotCounts()
{
    // The slot count is the thread count held between 1 and 16: 0 becomes 1 and 32 becomes 16. An
    // engine made with a count of its own, such as 3 below, does not look at the machine.
    QCOMPARE(BrushDrawWorker::slotCountFor(0), 1);
    QCOMPARE(BrushDrawWorker::slotCountFor(1), 1);
    QCOMPARE(BrushDrawWorker::slotCountFor(6), 6);
    QCOMPARE(BrushDrawWorker::slotCountFor(32), 16);
    BrushDrawEngine engine;
    QCOMPARE(engine.bandThreadCount(), BrushDrawWorker::slotCountFor(QThread::idealThreadCount()));
    BrushDrawEngine three(nullptr, 3);
    QCOMPARE(three.bandThreadCount(), 3);
}

void TestBrushDraw::sameOnAnyBandCount_data()
{
    QTest::addColumn<QVariantMap>("jitter");
    QTest::addColumn<int>("opacity");
    QTest::newRow("plain brush") << QVariantMap() << 100;
    QTest::newRow("colour and position jitter")
        << QVariantMap{{"jitter-color", "255, 0, 0, 0, 0, 255"}, {"jitter-position", "-1, 1"}} << 100;
    QTest::newRow("angle and scale jitter through a stroke layer")
        << QVariantMap{{"jitter-angle", "-40, 40"}, {"jitter-scale", "0.5, 1.5"}} << 60;
}

void TestBrushDraw::sameOnAnyBandCount()
{
    QFETCH(QVariantMap, jitter);
    QFETCH(int, opacity);
    const QImage source = picture();
    QImage results[3];
    const int threads[3] = {1, 3, 16};
    for (int i = 0; i < 3; ++i) {
        // The images are declared before the engine, which keeps their addresses, so they are
        // destroyed after it. Each run has its own engine and thus starts the random sequence from
        // the beginning.
        QImage src = source;
        results[i] = source;
        BrushDrawEngine engine(nullptr, threads[i]);
        engine.init(&src, &results[i], true);
        engine.setBrushSize(12);
        engine.setSpacing(10);
        engine.setAmount(70);
        engine.setOpacity(opacity);
        engine.setColor(QColor(240, 200, 20));
        engine.setJitterParams(jitter);
        QVERIFY(drawLive(engine, zigzag()));
        // A second stroke in the same engine checks that the random position carried on from the
        // first stroke does not depend on the number of bands either.
        QVERIFY(drawLive(engine, {QPoint(10, 150), QPoint(390, 150)}));
    }
    // Three untouched pictures would agree perfectly, so the stroke must first be shown to have
    // changed something.
    QVERIFY(maxDifference(results[0], source) > 50);
    // Bands group the dabs differently and each patch is composited in 8 bits, so a channel may
    // move by a rounding step or two; anything more is a lost, doubled or misplaced dab.
    QVERIFY2(maxDifference(results[0], results[1]) <= 2, qPrintable(QString::number(maxDifference(results[0], results[1]))));
    QVERIFY2(maxDifference(results[0], results[2]) <= 2, qPrintable(QString::number(maxDifference(results[0], results[2]))));
}

void TestBrushDraw::colourJitterStacksInOrder()
{
    // Two colours only: the later dab of a straight stroke covers the earlier one.
    QImage source(400, 300, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::black);
    QImage results[2];
    const int threads[2] = {1, 16};
    for (int i = 0; i < 2; ++i) {
        QImage src = source;
        results[i] = source;
        BrushDrawEngine engine(nullptr, threads[i]);
        engine.init(&src, &results[i], true);
        engine.setBrushSize(20);
        // The radius is 40, so dabs follow each other about 40 * 0.0301 = 1.2 pixels apart and
        // overlap heavily. If 16 bands were put together in the wrong order, red would show where
        // blue belongs, far beyond the tolerance of 1.
        engine.setSpacing(2);
        engine.setAmount(100);
        engine.setJitterParams({{"jitter-color", "255, 0, 0, 0, 0, 255"}});
        QVERIFY(drawLive(engine, {QPoint(20, 150), QPoint(380, 150)}));
    }
    QVERIFY2(maxDifference(results[0], results[1]) <= 1, qPrintable(QString::number(maxDifference(results[0], results[1]))));
}

void TestBrushDraw::heldStillKeepsPainting()
{
    QImage source(100, 100, QImage::Format_ARGB32_Premultiplied);
    source.fill(Qt::white);
    QImage src = source;
    QImage result = source;
    BrushDrawEngine engine;
    engine.init(&src, &result, true);
    engine.setBrushSize(10);
    // A weak brush leaves grey after the press, so there is room for the later dabs to darken the
    // pixel; at full strength the first dab could already reach black.
    engine.setAmount(30);
    engine.setColor(Qt::black);
    QTimer* timer = holdTimer(engine);
    QVERIFY(timer);
    // The long interval keeps the timer quiet during the press, so the value in once comes from
    // the press alone.
    timer->setInterval(24 * 3600 * 1000);
    engine.press(QPoint(50, 50));
    QVERIFY(QTest::qWaitFor([&] { return engine.isIdle(); }, 20000));
    const int once = qGray(result.pixel(50, 50));
    QVERIFY(once < 255);

    // Each tick while the pointer stays put lays another dab on the same spot.
    timer->setInterval(1);
    QSignalSpy ticks(timer, &QTimer::timeout);
    QVERIFY(QTest::qWaitFor([&] { return ticks.count() >= 3; }, 20000));
    // The timer must be slowed down again before the wait. With ticks every millisecond new
    // requests could keep the engine from becoming idle.
    timer->setInterval(24 * 3600 * 1000);
    QVERIFY(QTest::qWaitFor([&] { return engine.isIdle(); }, 20000));
    engine.release(QPoint(50, 50));
    QVERIFY(QTest::qWaitFor([&] { return engine.isIdle(); }, 20000));
    QVERIFY2(qGray(result.pixel(50, 50)) < once, qPrintable(QString::number(qGray(result.pixel(50, 50)))));
}

// Follow mode takes its angle from neighbouring segments, so the engine holds requests back until
// three pairs exist. The press counts as the first, a pair of equal points; the second move
// completes the third, and the request carries all 6 points.
void TestBrushDraw::followWaitsForThreeSegments()
{
    QImage src = picture();
    QImage result = src;
    BrushDrawEngine engine;
    engine.init(&src, &result, true);
    engine.setJitterParams({{"jitter-angletype", "follow"}});
    QSignalSpy requests(&engine, &BrushDrawEngine::BrushDrawRequested);
    engine.press(QPoint(10, 10));
    engine.moveTo(QPoint(30, 10));
    QCOMPARE(requests.count(), 0);
    engine.moveTo(QPoint(50, 20));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().first().toMap().value("pointList").toList().size(), 6);
    QTRY_VERIFY(engine.isIdle());
    engine.release(QPoint(50, 20));
    QCOMPARE(engine.strokeCount(), 1);

    // A stroke of one segment is drawn only by the release.
    requests.clear();
    engine.press(QPoint(100, 100));
    engine.moveTo(QPoint(120, 100));
    QCOMPARE(requests.count(), 0);
    // The release sends what is still held back: the press pair and one segment, 4 points. It
    // happens at the last move's position and adds no pair of its own.
    engine.release(QPoint(120, 100));
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.first().first().toMap().value("pointList").toList().size(), 4);
    QTRY_VERIFY(engine.isIdle());
}

void TestBrushDraw::busyMovesLeaveTogether()
{
    QImage src = picture();
    QImage result = src;
    BrushDrawEngine engine;
    engine.init(&src, &result, true);
    // The held-still timer would add its own request if a loaded machine made the wait long.
    QTimer* holdTimer = engine.findChild<QTimer*>();
    QVERIFY(holdTimer);
    holdTimer->setInterval(600000);
    QSignalSpy requests(&engine, &BrushDrawEngine::BrushDrawRequested);
    QSignalSpy commands(&engine, &BrushDrawEngine::BrushDrawCommandRequested);
    engine.press(QPoint(10, 10));
    QCOMPARE(commands.count(), 2); // resetRandom before the first stroke, then pressed
    QCOMPARE(commands[0].first().toMap().value("cmd").toString(), QString("resetRandom"));
    QCOMPARE(commands[1].first().toMap().value("cmd").toString(), QString("pressed"));
    QCOMPARE(requests.count(), 1);
    // The answer is delivered on this thread, so the worker still counts as busy here.
    engine.moveTo(QPoint(20, 10));
    engine.moveTo(QPoint(30, 10));
    engine.moveTo(QPoint(40, 10));
    QCOMPARE(requests.count(), 1);
    QTRY_VERIFY(engine.isIdle());
    // Becoming idle does not send the waiting moves by itself; the next move takes them along. The
    // request therefore has four pairs, each with the new point first, and each previous point is
    // the new point of the pair before.
    engine.moveTo(QPoint(50, 10));
    QCOMPARE(requests.count(), 2);
    const QVariantList pts = requests[1].first().toMap().value("pointList").toList();
    QCOMPARE(pts, (QVariantList{QPoint(20, 10), QPoint(10, 10), QPoint(30, 10), QPoint(20, 10), QPoint(40, 10),
                                QPoint(30, 10), QPoint(50, 10), QPoint(40, 10)}));
    QTRY_VERIFY(engine.isIdle());
    engine.release(QPoint(50, 10));
    QCOMPARE(engine.strokeCount(), 1);
    // The saved stroke is independent of how it was split into requests: the press pair and four
    // moves make 10 points.
    QCOMPARE(engine.strokes().toList().first().toMap().value("pointList").toList().size(), 10);
    // The second stroke does not restart the random sequence.
    commands.clear();
    // Only pressed is sent this time. The replay after an undo has to run the sequence through the
    // strokes in the same way, or their jitter would change.
    engine.press(QPoint(5, 5));
    QCOMPARE(commands.count(), 1);
    QTRY_VERIFY(engine.isIdle());
    engine.release(QPoint(5, 5));
}

void TestBrushDraw::xorFadesBack()
{
    QTemporaryDir dir;
    const QString path = writePng(dir.filePath("full.png"), 64, 64, 255);
    const QRgb base = qRgb(48, 96, 192);
    const QColor colour(200, 100, 50);
    for (int opacity : {100, 50}) {
        QImage src(200, 200, QImage::Format_ARGB32_Premultiplied);
        src.fill(base);
        QImage result = src;
        BrushDrawEngine engine;
        engine.init(&src, &result, true);
        engine.setMode(1, QVariantMap());
        engine.setPath(path);
        engine.setBrushSize(20);
        engine.setAmount(100);
        engine.setColor(colour);
        engine.setBlendMode(15);
        engine.setOpacity(opacity);
        QSignalSpy rects(&engine, &BrushDrawEngine::rectUpdated);
        QVERIFY(drawLive(engine, {QPoint(100, 100)}));
        QVERIFY(rects.count() >= 1);
        QVERIFY(rects.last().first().toRectF().contains(QPointF(100, 100)));
        // The view is told of every pixel the stroke changed.
        const QRect changed = changedBounds(src, result);
        QVERIFY(changed.contains(QPoint(100, 100)));
        // Compares the real change with the reported area. A rectangle that is too small would
        // leave old pixels standing on the screen although the image itself is right.
        QVERIFY2(updatedArea(rects).contains(QRectF(changed)),
                 qPrintable(QString("changed %1,%2 %3x%4").arg(changed.x()).arg(changed.y()).arg(changed.width()).arg(changed.height())));
        const QRgb got = result.pixel(100, 100);
        const int channels[3][2] = {{qRed(base), colour.red()}, {qGreen(base), colour.green()},
                                    {qBlue(base), colour.blue()}};
        const int values[3] = {qRed(got), qGreen(got), qBlue(got)};
        for (int c = 0; c < 3; ++c) {
            // For the red channel 48 ^ 200 = 248. At opacity 50 the result lies halfway back to
            // the base: (248 + 48) / 2 = 148. Two levels are allowed for the rounding of 8-bit
            // blending.
            const int x = channels[c][0] ^ channels[c][1];
            const int expected = opacity == 100 ? x : (x + channels[c][0]) / 2;
            QVERIFY2(std::abs(values[c] - expected) <= 2,
                     qPrintable(QString("opacity %1 channel %2: %3, expected %4").arg(opacity).arg(c).arg(values[c]).arg(expected)));
        }
        // Outside the stroke the picture stays.
        QCOMPARE(result.pixel(5, 5), base);
    }
}

void TestBrushDraw::coverageShowsSource()
{
    QTemporaryDir dir;
    const QString path = writePng(dir.filePath("full.png"), 64, 64, 255);
    QImage src(200, 200, QImage::Format_ARGB32_Premultiplied);
    src.fill(qRgb(0, 0, 255));
    QImage result(200, 200, QImage::Format_ARGB32_Premultiplied);
    // Source and result differ on purpose. In draw mode 1 the stroke uncovers the source, so blue
    // appears in the red picture; with equal images the stroke could not be seen.
    result.fill(qRgb(255, 0, 0));
    BrushDrawEngine engine;
    engine.init(&src, &result, true);
    engine.setMode(1, QVariantMap());
    engine.setPath(path);
    engine.setBrushSize(15);
    engine.setAmount(100);
    engine.setDrawMode(1);
    QSignalSpy rects(&engine, &BrushDrawEngine::rectUpdated);
    QImage before(200, 200, QImage::Format_ARGB32_Premultiplied);
    before.fill(qRgb(255, 0, 0));
    QVERIFY(drawLive(engine, {QPoint(100, 100), QPoint(120, 100)}));
    QCOMPARE(result.pixel(110, 100), qRgb(0, 0, 255));
    QCOMPARE(result.pixel(10, 10), qRgb(255, 0, 0));
    const QRectF all = updatedArea(rects);
    QVERIFY(all.contains(QPointF(110, 100)));
    // The reported area must not simply be the whole picture, which would satisfy the other checks
    // as well.
    QVERIFY(!all.contains(QPointF(10, 10)));
    // Every pixel that now shows the source lies in the area the view was told of.
    const QRect changed = changedBounds(before, result);
    QVERIFY(changed.contains(QPoint(110, 100)));
    QVERIFY2(all.contains(QRectF(changed)),
             qPrintable(QString("changed %1,%2 %3x%4").arg(changed.x()).arg(changed.y()).arg(changed.width()).arg(changed.height())));
}

void TestBrushDraw::replayAfterUndo()
{
    QImage src = picture();
    QImage result = src;
    BrushDrawEngine engine(nullptr, 3);
    engine.init(&src, &result, true);
    engine.setBrushSize(10);
    engine.setSpacing(8);
    engine.setJitterParams({{"jitter-color", "255, 0, 0, 0, 255, 0, 0, 0, 255"},
                            {"jitter-position-x", "-1, 1"},
                            {"jitter-scale", "0.6, 1.4"}});
    QVERIFY(drawLive(engine, zigzag()));
    engine.setJitterParams(QVariantMap());
    engine.setColor(Qt::cyan);
    QVERIFY(drawLive(engine, {QPoint(20, 20), QPoint(380, 280)}));
    // The state after two strokes, which the undo of the third has to reach again. The first
    // stroke uses jitter, so its colours, places and sizes come back only if the random sequence
    // restarts and is drawn from in the same order.
    const QImage drawn = result;
    engine.setColor(Qt::magenta);
    QVERIFY(drawLive(engine, {QPoint(380, 20), QPoint(20, 280)}));
    QVERIFY(result != drawn);
    QCOMPARE(engine.strokeCount(), 3);

    bool undone = false;
    QVERIFY(runElsewhere([&] { undone = engine.undo(&result); }));
    QVERIFY(undone);
    QCOMPARE(engine.strokeCount(), 2);
    QCOMPARE(engine.redoCount(), 1);
    QVERIFY2(maxDifference(result, drawn) <= 1, qPrintable(QString::number(maxDifference(result, drawn))));
    // The engine's own parameters survive the replay.
    QCOMPARE(engine.parameters().value("color").value<QColor>(), QColor(Qt::magenta));
}

void TestBrushDraw::renderStrokesProgress()
{
    QImage src = picture();
    QImage result = src;
    BrushDrawEngine engine;
    engine.init(&src, &result, true);
    QVariantMap a = engine.parameters();
    QVariantList pa, pb;
    // Each segment is added as new point, then previous point. The first stroke has 4 segments and
    // the second 6, which makes 10 in all, so one segment is worth 10 percent of the progress
    // below.
    for (int i = 0; i < 4; ++i)
        pa << QPoint(20 + 30 * (i + 1), 50) << QPoint(20 + 30 * i, 50);
    for (int i = 0; i < 6; ++i)
        pb << QPoint(20 + 30 * (i + 1), 200) << QPoint(20 + 30 * i, 200);
    a.insert("pointList", pa);
    QVariantMap b = engine.parameters();
    b.insert("pointList", pb);
    b.insert("color", QColor(Qt::red));
    QSignalSpy progress(&engine, &BrushDrawEngine::progressChanged);
    QSignalSpy rects(&engine, &BrushDrawEngine::rectUpdated);
    QImage out = src;
    QVERIFY(engine.renderStrokes(&src, &out, QVariantList{a, b}));
    QList<int> values;
    for (const QList<QVariant>& p : progress)
        values << p.first().toInt();
    // The segments are drawn in batches of at most three that do not reach over the end of a
    // stroke. The first stroke gives 3 and 1, so 30 and 40; the second gives 3 and 3, so 70 and
    // 100.
    QCOMPARE(values, (QList<int>{30, 40, 70, 100}));
    QVERIFY(rects.count() > 0);
    QVERIFY(out != src);
    QVERIFY(updatedArea(rects).contains(QRectF(changedBounds(src, out))));
    QVERIFY(qRed(out.pixel(100, 200)) > qRed(src.pixel(100, 200)) + 10);
    QVERIFY(qRed(out.pixel(100, 300 - 1)) == qRed(src.pixel(100, 300 - 1)));
    // The engine's own history is not touched.
    QCOMPARE(engine.strokeCount(), 0);
}

void TestBrushDraw::undoAllThenRedo()
{
    QImage src = picture();
    QImage result = src;
    BrushDrawEngine engine;
    engine.init(&src, &result, true);
    QVERIFY(!engine.undoAll());
    QVERIFY(drawLive(engine, {QPoint(10, 10), QPoint(100, 10)}));
    QVERIFY(drawLive(engine, {QPoint(10, 100), QPoint(100, 100)}));
    const QVariantList strokes = engine.strokes().toList();
    QStringList seen;
    // All strokes move to the redo side at once, with the engine idle afterwards. The call answers
    // false only in the first case above, where there is nothing to take back.
    QVERIFY(engine.undoAll());
    QCOMPARE(engine.strokeCount(), 0);
    QCOMPARE(engine.redoCount(), 2);
    QVERIFY(engine.isIdle());
    // Puts the photo back by hand, so the pixel checks at the end show what redo painted and not
    // what is left from the live strokes.
    result = src;
    bool ok = false;
    QVERIFY(runElsewhere([&] { ok = engine.redo(&result); }));
    QVERIFY(ok);
    // Redo returns the strokes in the order they were drawn, the oldest first, with parameters and
    // points equal to those saved before.
    QCOMPARE(engine.strokes().toList(), strokes.mid(0, 1));
    QVERIFY(runElsewhere([&] { ok = engine.redo(&result); }));
    QCOMPARE(engine.strokes().toList(), strokes);
    QCOMPARE(engine.redoCount(), 0);
    QVERIFY(result.pixel(50, 10) != src.pixel(50, 10));
    QVERIFY(result.pixel(50, 100) != src.pixel(50, 100));
}

void TestBrushDraw::cancelAnswersEmpty()
{
    QImage src = picture(1600, 1200);
    QImage result = src;
    BrushDrawEngine engine(nullptr, 2);
    engine.init(&src, &result, true);
    // A large brush, tight spacing and two long lines, 2000 and 1600 pixels, make a job that is
    // meant to be still running when it is cancelled right after it was sent.
    engine.setBrushSize(150);
    engine.setSpacing(1);
    engine.setJitterParams({{"jitter-color", "255, 0, 0, 0, 0, 255"}, {"jitter-angle", "-90, 90"}});
    QSignalSpy progress(&engine, &BrushDrawEngine::progressChanged);
    QSignalSpy ends(&engine, &BrushDrawEngine::endJob);
    engine.press(QPoint(0, 0));
    QTRY_VERIFY(engine.isIdle());
    // Drops the end signal of the press, so the one counted below belongs to the cancelled job.
    // That job still reports its end exactly once but gives no progress, so a caller counting ends
    // is not left waiting.
    ends.clear();
    engine.drawSegments({QPoint(1600, 1200), QPoint(0, 0), QPoint(0, 1200), QPoint(1600, 1200)}, &result,
                        {{"num", 1}, {"pos", 1}}, true);
    engine.waitIdle(true);
    QVERIFY(engine.isIdle());
    QCOMPARE(ends.count(), 1);
    QCOMPARE(progress.count(), 0);
    // The flags are cleared again: the next request is drawn.
    engine.drawSegments({QPoint(800, 600), QPoint(800, 600)}, &result, {{"num", 1}, {"pos", 1}}, true);
    QTRY_COMPARE(progress.count(), 1);
}

void TestBrushDraw::blockingCallsRefusedOnOwnThread()
{
    QImage src = picture();
    QImage result = src;
    BrushDrawEngine engine;
    engine.init(&src, &result, true);
    QVERIFY(drawLive(engine, {QPoint(10, 10), QPoint(100, 10)}));
    // These calls wait for the worker, whose answers are delivered on this very thread; waiting
    // here would block them. They answer false and change nothing, so the stroke count stays at 1.
    QVERIFY(!engine.undo(&result));
    QVERIFY(!engine.replay(engine.strokes().toList(), &result, true));
    QVERIFY(!engine.drawStroke(engine.strokes().toList().first().toMap(), &result));
    QCOMPARE(engine.strokeCount(), 1);
    // A synchronous replay runs on the calling thread.
    QImage again = src;
    QVERIFY(engine.replay(engine.strokes().toList(), &again, false));
    QVERIFY(again != src);
    QVERIFY(engine.isIdle());
}

void TestBrushDraw::oddSavedStrokesEnd()
{
    QImage src = picture();
    QImage out = src;
    BrushDrawEngine engine(nullptr, 2);
    engine.init(&src, &out, true);
    QVariantList strokes;
    // None of these is a usable radius: not a number, negative, and far beyond any picture.
    // Together with points at 1e12 they stand for damaged saved strokes, which must end in
    // reasonable time instead of looping or asking for a huge tip.
    const QVariant radii[] = {std::numeric_limits<double>::quiet_NaN(), -40, 10000000, 1e12};
    for (const QVariant& radius : radii) {
        QVariantMap s = engine.parameters();
        s.insert("radius", radius);
        s.insert("orgRadius", radius);
        s.insert("pointList", QVariantList{QPointF(1e12, 1e12), QPointF(-1e12, 5), QPoint(10, 10)});
        strokes << s;
    }
    // At radius 3 and spacing 1 the interval is 0.03 pixels, so the full line of 2e12 pixels would
    // take over 6e13 dabs. Only the part near the picture can be drawn in practice. The odd last
    // entry has no partner and is not a point at all.
    QVariantMap far = engine.parameters();
    far.insert("radius", 3);
    far.insert("spacing", 1);
    far.insert("pointList", QVariantList{QPointF(-1e12, 150), QPointF(1e12, 150), QPointF(1e12, -1e12),
                                         QPointF(std::numeric_limits<double>::quiet_NaN(), 0), QString("x")});
    strokes << far;
    QVERIFY(engine.renderStrokes(&src, &out, strokes));
    QCOMPARE(out.size(), src.size());
    engine.setParameters(strokes.first().toMap());
    // A radius that is not a number is stored as 0, so it does not spread into the later size and
    // interval calculations.
    QCOMPARE(engine.parameters().value("radius").toInt(), 0);
    // The horizontal line through the picture was drawn.
    QVERIFY(out.pixel(200, 150) != src.pixel(200, 150));
}

// No platform is needed: the renderer paints into QImages only.
QTEST_GUILESS_MAIN(TestBrushDraw)
#include "tst_brushdraw.moc"
