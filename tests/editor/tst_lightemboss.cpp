/*
 * Tests a light emboss effect at three levels: the blur, lighting and blend kernels alone, the
 * light maps and worker built from them, and the editor page on top. Small helpers make masks,
 * photos and float buffers, and the tests compare results with numbers worked out by hand, with a
 * per-pixel formula, or with the same result reached by another route. A height buffer holds one
 * four-byte float per pixel; lighting then overwrites the first byte of each cell with the
 * intensity, and the blend reads that byte. Thread count, vector width and stored colours are
 * shared by all tests, so they are set around each one.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/graphics/HsvColor.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/lines/EditorPropertyLightEmboss.h"
#include "editor/render/EmbossLighting.h"
#include "editor/render/FELighting.h"
#include "editor/filter/ImageUtil.h"
#include "editor/lines/FilterLightEmbossWorker.h"
#include "imageworker/EmbossKernels.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>
#include <QPainterPath>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

// Copies the values as raw native floats, four bytes a cell, which is the layout the kernels take.
// The bytes are the result's own, so a kernel may overwrite them in place without touching the
// vector.
QByteArray floats(const QVector<float>& values)
{
    QByteArray bytes(values.size() * 4, '\0');
    std::memcpy(bytes.data(), values.constData(), size_t(bytes.size()));
    return bytes;
}

// Reads cell i as a float, which holds only before computeLighting has run on the buffer. The copy
// through memcpy avoids reading char storage through a float pointer.
float cell(const QByteArray& buffer, int i)
{
    float v;
    std::memcpy(&v, buffer.constData() + i * 4, 4);
    return v;
}

// Reads what computeLighting leaves in cell i: byte 0, not the float. Without the uchar cast a
// level of 180 would come out as -76 where char is signed.
int intensity(const QByteArray& buffer, int i)
{
    return uchar(buffer.at(i * 4));
}

// Heights rising by step per column.
QByteArray ramp(int w, int h, float step)
{
    // Row-major, like the other buffers here: cell (x, y) lies at y * w + x, so ramp(3, 3, 10)
    // holds 0, 10, 20 in each of its rows.
    QVector<float> v(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[y * w + x] = step * x;
    return floats(v);
}

// Runs the worker synchronously under a controller of its own. The same worker can be passed in
// again, since each call attaches a new controller.
QImage runWorker(FilterWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    // The controller lives on this stack frame, so the worker must let go of it before the
    // function returns or it would keep a dangling pointer.
    worker.setController(nullptr);
    return result;
}

// Builds the map the worker reads and the page writes, with white and black as the fixed colours.
// The unsigned literals make the variants hold UInt, the type pageDefaultsAndReset expects from
// the page.
QVariantMap embossParameters(double length, double softness, double angle, double altitude, double opacity)
{
    return {{"length", length},     {"softness", softness},        {"angle", angle},
            {"altitude", altitude}, {"highlightColor", 0xFFFFFFFFu}, {"shadowColor", 0xFF000000u},
            {"opacity", opacity}};
}

// An opaque disk of alpha 255 in the middle of a transparent mask.
QImage diskMask(int size, int radius)
{
    QImage mask(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels, so the surround has to be cleared before the disk is
    // painted.
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The centre is at size / 2, so size 60 and radius 20 span 10 to 50 on both axes. Antialiasing
    // gives the rim partial alpha, and so heights between 0 and 255.
    p.drawEllipse(QPointF(size / 2.0, size / 2.0), radius, radius);
    return mask;
}

// Dark shapes with clear edges on a light, slightly tinted ground: the structures the threshold
// picks out, far from its decision level.
QImage structuredPhoto(int w, int h)
{
    QImage photo(w, h, QImage::Format_ARGB32_Premultiplied);
    photo.fill(qRgb(230, 220, 200));
    QPainter p(&photo);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 30, 40));
    p.drawRect(QRect(w / 8, h / 6, w / 4, h / 3));
    p.drawEllipse(QPoint(w * 2 / 3, h / 2), w / 6, h / 5);
    p.setPen(QPen(QColor(10, 10, 10), 2));
    p.drawLine(QPoint(0, h - 6), QPoint(w, h - 6));
    return photo;
}

// Reads one byte per pixel, so the image must be Grayscale8. An empty image counts as all grey.
bool allGrey(const QImage& image, int level)
{
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != level)
                return false;
    }
    return true;
}


// Every kind of pixel the shading meets: random premultiplied colours at random alphas, opaque
// ones, greys, and each hue sector's corners.
QImage mixedPremultiplied(int w, int h, quint32 seed)
{
    std::mt19937 random(seed);
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    const QRgb corners[] = {qRgb(255, 0, 0), qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(0, 255, 255),
                            qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 0, 0), qRgb(255, 255, 255)};
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Kind 0 gets a random alpha, kind 1 random opaque colours, kind 2 opaque greys and
            // kind 3 one of the eight corners. Fully transparent pixels can come only from kind 0.
            const int kind = int(random() % 4);
            const int a = kind == 0 ? int(random() % 256) : 255;
            // Drawing from 0 to a keeps each channel at or below its alpha, as a premultiplied
            // pixel requires.
            const auto channel = [&] { return a == 0 ? 0 : int(random() % uint(a + 1)); };
            if (kind == 2) {
                const int g = channel();
                row[x] = qRgba(g, g, g, a);
            } else if (kind == 3) {
                row[x] = corners[random() % 8];
            } else {
                // The compiler may evaluate the three draws in whatever order it likes, so the
                // picture is not fixed across builds. That does no harm, because the test derives
                // its expectation from the picture itself.
                row[x] = qRgba(channel(), channel(), channel(), a);
            }
        }
    }
    return image;
}

// Random alpha in soft blobs, colours at the alpha (a premultiplied white).
QImage blobAlpha(int w, int h, QImage::Format format, quint32 seed)
{
    std::mt19937 random(seed);
    QImage image(w, h, format);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The pattern mixes patches of arbitrary alpha with pixels that are either 0 or 255,
            // so a blur meets both gentle and full steps.
            const int a = (x * 7 + y * 3) % 11 < 5 ? int(random() % 256) : 255 * int(random() % 2);
            // Premultiplied pixels need channels no larger than alpha, hence white times alpha;
            // other formats can keep one fixed colour at every alpha.
            row[x] = format == QImage::Format_ARGB32_Premultiplied ? qRgba(a, a, a, a) : qRgba(200, 90, 30, a);
        }
    }
    return image;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to fill its table. The names init and cleanup are special: they run around every row, not
// once per function.
class TestLightEmboss : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The page takes its colours from these settings and writes them back when deactivated.
        // Without this step, a page test that stored orange or yellow would change the colours the
        // next one starts with.
        CoConfigStore::setValue(EditorPropertyLightEmboss::HighlightKey, 0xFFFFFFFFu);
        CoConfigStore::setValue(EditorPropertyLightEmboss::ShadowKey, 0xFF000000u);
    }
    void cleanup()
    {
        // A failing QCOMPARE or QVERIFY returns from the test at once, so a reset at the end of a
        // test body could be skipped. Doing it here keeps a changed thread count or vector setting
        // out of the following rows.
        ThreadUtil::setImageWorkerThreadCount(0);
        setEmbossVectorLanes(16);
        WebCore::setLightRowsVectorRoad(true);
    }

    void flatMapLightsBySineOfElevation_data();
    void flatMapLightsBySineOfElevation();
    void rampLightsEveryPixelAlike_data();
    void rampLightsEveryPixelAlike();
    void wideLightRowsArePlainRows_data();
    void wideLightRowsArePlainRows();
    void smallMapsStayUnchanged_data();
    void smallMapsStayUnchanged();
    void boxPassAveragesItsWindow_data();
    void boxPassAveragesItsWindow();
    void columnPassIsTheRowPassTurned_data();
    void columnPassIsTheRowPassTurned();
    void blurredHeightsKeepAConstantMask_data();
    void blurredHeightsKeepAConstantMask();
    void fractionalBlurIsQtBlur_data();
    void fractionalBlurIsQtBlur();
    void flatReliefGivesOneGrey_data();
    void flatReliefGivesOneGrey();
    void workingSize_data();
    void workingSize();
    void largeMaskComesBackAtItsSize();
    void blendStepsByPercent_data();
    void blendStepsByPercent();
    void sameMapAtEveryThreadCount_data();
    void sameMapAtEveryThreadCount();
    void mapIsTheBlendOfTheLitHeights_data();
    void mapIsTheBlendOfTheLitHeights();
    void pathMapSameAtEveryThreadCount();
    void pathMapIsItsMaskReduced_data();
    void pathMapIsItsMaskReduced();
    void lightFacingRimIsBrighter();
    void neutralLightKeepsValues();
    void shadingFollowsHsvFormula_data();
    void shadingFollowsHsvFormula();
    void workerOpacityEnds();
    void workerReadsOddParameters_data();
    void workerReadsOddParameters();
    void pageDefaultsAndReset();
    void pageKeepsColoursInSettings();
    void pageRestoresStoredActionAndReplays();
};

void TestLightEmboss::flatMapLightsBySineOfElevation_data()
{
    QTest::addColumn<float>("elevation");
    QTest::addColumn<int>("expected");
    // A flat map gives 255 * sin(elevation) with the fraction cut off: 45 degrees gives 180.3, so
    // 180, and 60 degrees gives 220.8, so 220 rather than 221.
    QTest::newRow("45 gives 180") << 45.0f << 180;
    QTest::newRow("30 gives 127") << 30.0f << 127;
    QTest::newRow("60 gives 220") << 60.0f << 220;
    QTest::newRow("90 gives 255") << 90.0f << 255;
    QTest::newRow("0 gives 0") << 0.0f << 0;
}

void TestLightEmboss::flatMapLightsBySineOfElevation()
{
    QFETCH(float, elevation);
    QFETCH(int, expected);
    // Every cell holds 77.7 before: byte 0 of each must become the intensity, borders included.
    QByteArray heights = floats(QVector<float>(9 * 7, 77.7f));
    // Neither the azimuth of 30 nor the scale of 5 may matter here: all slopes are zero, so the
    // normal points straight up and only the elevation counts.
    computeLighting(heights, QSize(9, 7), 30.0f, elevation, 5.0);
    for (int i = 0; i < 9 * 7; ++i)
        QCOMPARE(intensity(heights, i), expected);
}

void TestLightEmboss::rampLightsEveryPixelAlike_data()
{
    // Heights 10 x with surface scale 255 give the normal (-20, 0, 1) under every kernel, so
    // borders, corners and interior light alike.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("azimuth");
    QTest::addColumn<int>("expected");
    // At azimuth 180 and elevation 45 the light is (-0.707, 0, 0.707). Its product with the normal
    // (-20, 0, 1) is 14.85, divided by the normal's length 20.02 gives 0.7415, and times 255 gives
    // 189.09, stored as 189.
    QTest::newRow("3x3 lit from the low side") << QSize(3, 3) << 180.0f << 189;
    QTest::newRow("64x40 lit from the low side") << QSize(64, 40) << 180.0f << 189;
    // From the other side the product is negative, -14.14 + 0.71, and is held at 0. Lit across the
    // slope, only the upward part 0.707 / 20.02 remains, which gives 9.
    QTest::newRow("7x5 lit from the high side") << QSize(7, 5) << 0.0f << 0;
    QTest::newRow("7x5 lit across") << QSize(7, 5) << 90.0f << 9;
}

void TestLightEmboss::rampLightsEveryPixelAlike()
{
    QFETCH(QSize, size);
    QFETCH(float, azimuth);
    QFETCH(int, expected);
    QByteArray heights = ramp(size.width(), size.height(), 10.0f);
    computeLighting(heights, size, azimuth, 45.0f, 255.0);
    for (int i = 0; i < size.width() * size.height(); ++i)
        QCOMPARE(intensity(heights, i), expected);

    // With a surface scale of 0 the same ramp lights as a flat map.
    heights = ramp(size.width(), size.height(), 10.0f);
    // The buffer is rebuilt first because the earlier call has replaced byte 0 of every cell,
    // which would no longer be a ramp. A scale of 0 removes the slopes, leaving sin(45) * 255.
    computeLighting(heights, size, azimuth, 45.0f, 0.0);
    for (int i = 0; i < size.width() * size.height(); ++i)
        QCOMPARE(intensity(heights, i), 180);
}

void TestLightEmboss::wideLightRowsArePlainRows_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<float>("azimuth");
    QTest::addColumn<float>("elevation");
    QTest::addColumn<double>("scale");
    // Widths leave rows with and without a remainder past the sixteen-pixel steps.
    QTest::newRow("53x29 at 45/30") << QSize(53, 29) << 45.0f << 30.0f << 25.0;
    // Less the two border columns, widths 18 and 130 leave 16 and 128, whole multiples of sixteen,
    // while 53 leaves 51, three past a multiple.
    QTest::newRow("18x5 at 200/60, deep") << QSize(18, 5) << 200.0f << 60.0f << 400.0;
    QTest::newRow("130x41 at 0/10, flat light") << QSize(130, 41) << 0.0f << 10.0f << 0.0;
    QTest::newRow("97x33 at 315/45, negative scale") << QSize(97, 33) << 315.0f << 45.0f << -12.5;
    // Enough pixels that a value within a rounding step of a whole level turns up: a sum taken in
    // another order shows in the bytes.
    QTest::newRow("643x421 at 45/30") << QSize(643, 421) << 45.0f << 30.0f << 12.5;
}

void TestLightEmboss::wideLightRowsArePlainRows()
{
    QFETCH(QSize, size);
    QFETCH(float, azimuth);
    QFETCH(float, elevation);
    QFETCH(double, scale);
    // Random heights with flat patches, where the normal is zero and the light is the flat one.
    std::mt19937 random(uint(size.width() * 31 + size.height()));
    // The generator is seeded from the size alone, so a row gets the same heights on each run and
    // a reported pixel can be looked at again.
    QVector<float> values(size.width() * size.height());
    for (int i = 0; i < values.size(); ++i)
        values[i] = (i / 7) % 3 == 0 ? 128.0f : float(random() % 25600) / 100.0f;
    const QByteArray heights = floats(values);
    QByteArray plain = heights, wide = heights;
    // The plain road sets the reference, and the wide road must then match it byte for byte on one
    // thread and on three. Only byte 0 of each cell is compared, as that is where the intensity
    // goes.
    WebCore::setLightRowsVectorRoad(false);
    computeLighting(plain, size, azimuth, elevation, scale);
    WebCore::setLightRowsVectorRoad(true);
    for (int threads : {1, 3}) {
        ThreadUtil::setImageWorkerThreadCount(threads);
        // Lighting works in place, so each round needs the untouched heights again.
        wide = heights;
        computeLighting(wide, size, azimuth, elevation, scale);
        for (int i = 0; i < values.size(); ++i)
            QVERIFY2(intensity(wide, i) == intensity(plain, i),
                     qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                        .arg(i % size.width()).arg(i / size.width())
                                        .arg(intensity(wide, i)).arg(intensity(plain, i))));
    }
}

void TestLightEmboss::smallMapsStayUnchanged_data()
{
    // Each size has a side shorter than three cells, too small for a 3 x 3 neighbourhood.
    // computeLighting must leave such a buffer as it is, floats included, so callers cannot count
    // on byte 0 being an intensity there.
    QTest::addColumn<QSize>("size");
    QTest::newRow("1x5") << QSize(1, 5);
    QTest::newRow("2x9") << QSize(2, 9);
    QTest::newRow("6x2") << QSize(6, 2);
}

void TestLightEmboss::smallMapsStayUnchanged()
{
    QFETCH(QSize, size);
    const QByteArray before = ramp(size.width(), size.height(), 3.5f);
    QByteArray heights = before;
    computeLighting(heights, size, 45.0f, 45.0f, 10.0);
    QCOMPARE(heights, before);
    // A buffer shorter than its size claims is left alone rather than read past its end.
    QByteArray shortBuffer = ramp(4, 4, 1.0f);
    const QByteArray shortBefore = shortBuffer;
    computeLighting(shortBuffer, QSize(8, 8), 45.0f, 45.0f, 10.0);
    QCOMPARE(shortBuffer, shortBefore);
}

void TestLightEmboss::boxPassAveragesItsWindow_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QVector<float>>("expected");
    // An impulse of 6 at cell 4 of a line of 9: each output averages cells x - left .. x + right - 1.
    QTest::newRow("box 3 spreads over 3 .. 5") << 3 << 1 << 2 << QVector<float>{0, 0, 0, 2, 2, 2, 0, 0, 0};
    // With left 1 and right 3, output x averages cells x - 1 to x + 2. Cell 4 is therefore seen by
    // outputs 2 to 5, each getting 6 / 4 = 1.5.
    QTest::newRow("box 4 spreads over 2 .. 5") << 4 << 1 << 3 << QVector<float>{0, 0, 1.5, 1.5, 1.5, 1.5, 0, 0, 0};
}

void TestLightEmboss::boxPassAveragesItsWindow()
{
    QFETCH(int, box);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QVector<float>, expected);
    // Two lines, the second the reverse of the first, each its own band.
    QVector<float> lines(18, 0.0f);
    lines[4] = 6;
    lines[9 + 4] = 6;
    const QByteArray source = floats(lines);
    QByteArray destination(source.size(), '\0');
    // The last four arguments describe the layout: bytes from one cell of a line to the next,
    // bytes from one line to the next, cells per line, and number of lines. Here that is two rows
    // of nine adjacent floats.
    runBoxBlurPass(source, destination, unsigned(box), left, right, 4, 9 * 4, 9, 2);
    for (int line = 0; line < 2; ++line)
        for (int x = 0; x < 9; ++x)
            QCOMPARE(cell(destination, line * 9 + x), expected[x]);
}

void TestLightEmboss::columnPassIsTheRowPassTurned_data()
{
    // In each row left + right equals box, because the window runs from x - left to x + right - 1
    // and must hold exactly box cells.
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::addColumn<QSize>("size");
    QTest::newRow("box 3") << 3 << 1 << 2 << QSize(13, 7);
    QTest::newRow("box 6, shifted") << 6 << 2 << 4 << QSize(13, 7);
    QTest::newRow("box 9, wider than the lines") << 9 << 4 << 5 << QSize(13, 7);
    // Lines past the wide steps (sixteen side by side, eight rows, sixteen cells) and a remainder.
    QTest::newRow("box 5, 37 lines of 21") << 5 << 2 << 3 << QSize(37, 21);
    // Four groups of sixteen a step, then single groups and a remainder.
    QTest::newRow("box 7, 150 lines of 23") << 7 << 3 << 4 << QSize(150, 23);
}

void TestLightEmboss::columnPassIsTheRowPassTurned()
{
    QFETCH(int, box);
    QFETCH(int, left);
    QFETCH(int, right);
    QFETCH(QSize, size);
    const int w = size.width(), h = size.height();
    // Dividing whole numbers by 7 gives fractions that floats cannot hold exactly, so a running
    // sum taken in a different order tends to show in the last bits.
    std::mt19937 random(static_cast<uint>(box));
    QVector<float> values(w * h), turned(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            turned[x * h + y] = values[y * w + x] = float(random() % 100000) / 7.0f;
    const QByteArray rows = floats(values), columns = floats(turned);
    for (int threads : {1, 3}) {
        ThreadUtil::setImageWorkerThreadCount(threads);
        // Down the columns of the picture, and along the rows of its turned copy.
        QByteArray down(rows.size(), '\0'), along(columns.size(), '\0');
        runBoxBlurPass(rows, down, unsigned(box), left, right, w * 4, 4, h, w);
        runBoxBlurPass(columns, along, unsigned(box), left, right, 4, h * 4, h, w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float a = cell(down, y * w + x), b = cell(along, x * h + y);
                // The bits are compared, not the values within a tolerance as QCOMPARE does for
                // floats: the column pass must do the same sums in the same order as the row pass.
                QVERIFY2(std::memcmp(&a, &b, sizeof a) == 0, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
    }
}

void TestLightEmboss::blurredHeightsKeepAConstantMask_data()
{
    QTest::addColumn<double>("radius");
    QTest::newRow("radius 0") << 0.0;
    QTest::newRow("radius 0.5, fractional only") << 0.5;
    QTest::newRow("radius 3, boxes 3 3 3") << 3.0;
    QTest::newRow("radius 4, boxes 4 4 5") << 4.0;
}

void TestLightEmboss::blurredHeightsKeepAConstantMask()
{
    QFETCH(double, radius);
    QImage opaque(20, 16, QImage::Format_ARGB32_Premultiplied);
    opaque.fill(Qt::white);
    // A high surround keeps an opaque mask at 255 everywhere.
    const QByteArray high = blurredAlphaHeights(opaque, radius, 255);
    QCOMPARE(high.size(), 20 * 16 * 4);
    for (int i = 0; i < 20 * 16; ++i)
        QCOMPARE(cell(high, i), 255.0f);
    // A low surround pulls the corner down once the boxes blur; the centre of a wide enough
    // mask stays up.
    const QByteArray low = blurredAlphaHeights(opaque, radius, 0);
    // Boxes of 4, 4 and 5 cells together cover 4 + 4 + 5 - 2 = 11 cells. Cell (10, 8) of the 20 x
    // 16 mask has at least 7 cells between it and each border, so zeros from outside do not reach
    // it, whereas the corner takes them in on both axes.
    if (radius >= 1) {
        QVERIFY(cell(low, 0) < 200.0f);
        QCOMPARE(cell(low, 8 * 20 + 10), 255.0f);
    } else {
        QCOMPARE(cell(low, 8 * 20 + 10), 255.0f);
    }
    if (radius == 0) {
        // Unblurred: the alpha values themselves.
        QImage half(5, 4, QImage::Format_ARGB32_Premultiplied);
        half.fill(qRgba(0, 0, 0, 0));
        // Pixel (2, 1) of a mask 5 wide becomes cell 1 * 5 + 2 = 7, and its height is the alpha
        // 100, not a value scaled to 0..1.
        half.setPixel(2, 1, qRgba(100, 100, 100, 100));
        const QByteArray plain = blurredAlphaHeights(half, 0.0, 255);
        QCOMPARE(cell(plain, 1 * 5 + 2), 100.0f);
        QCOMPARE(cell(plain, 0), 0.0f);
    }
}

void TestLightEmboss::flatReliefGivesOneGrey_data()
{
    QTest::addColumn<bool>("lightOnly");
    QTest::addColumn<float>("altitude");
    QTest::addColumn<int>("grey");
    // lightOnly shows the intensity; the white-to-black blend steps by 2.55 (71 % of 255 is 181).
    QTest::newRow("light only at 45") << true << 45.0f << 180;
    // The blend rounds to whole percents, so white over black can differ from the light: 180
    // becomes 71 % and 181, while 127 becomes 50 %, 127.5, and is cut to 127.
    QTest::newRow("light only at 30") << true << 30.0f << 127;
    QTest::newRow("white over black at 45") << false << 45.0f << 181;
    QTest::newRow("white over black at 30") << false << 30.0f << 127;
}

void TestLightEmboss::flatReliefGivesOneGrey()
{
    QFETCH(bool, lightOnly);
    QFETCH(float, altitude);
    QFETCH(int, grey);
    // The colours are left at their defaults, so the rows named white over black also pin those
    // defaults down.
    EmbossLightParams params;
    params.length = 6;
    params.angle = 135;
    params.altitude = altitude;
    // Softness 100 brings the surface scale, (100 - softness) * length / 100, to 0. The disk's rim
    // then casts no light or shade, whatever the length and angle.
    params.softness = 100;
    params.lightOnly = lightOnly;
    const QImage map = buildEmbossLightMap(diskMask(60, 20), params);
    QCOMPARE(map.format(), QImage::Format_Grayscale8);
    QCOMPARE(map.size(), QSize(60, 60));
    QVERIFY(allGrey(map, grey));
}

void TestLightEmboss::fractionalBlurIsQtBlur_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("radius");
    QTest::newRow("premultiplied 37 x 23, 0.5") << 37 << 23 << int(QImage::Format_ARGB32_Premultiplied) << 0.5;
    QTest::newRow("premultiplied 101 x 67, 0.97") << 101 << 67 << int(QImage::Format_ARGB32_Premultiplied) << 0.97;
    QTest::newRow("straight 64 x 5, 0.3") << 64 << 5 << int(QImage::Format_ARGB32) << 0.3;
    QTest::newRow("one column, 0.8") << 1 << 40 << int(QImage::Format_ARGB32_Premultiplied) << 0.8;
    QTest::newRow("one row, 0.8") << 70 << 1 << int(QImage::Format_ARGB32_Premultiplied) << 0.8;
    // blobAlpha writes a varying top byte for RGB32 too, but QImage::pixel reports such pixels as
    // opaque.
    QTest::newRow("opaque format, 0.5") << 19 << 13 << int(QImage::Format_RGB32) << 0.5;
}

void TestLightEmboss::fractionalBlurIsQtBlur()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, format);
    QFETCH(double, radius);
    const QImage image = blobAlpha(w, h, QImage::Format(format), quint32(w * 31 + h));
    // blurImage works in place, so it gets a deep copy and the original stays available for
    // blurredAlphaHeights.
    QImage blurred = image.copy();
    blurImage(blurred, float(radius));
    // Sixteen threads is more than the 5 rows or single row of some masks, so the split into bands
    // also has to cope with fewer rows than threads.
    for (int threads : {1, 3, 16}) {
        ThreadUtil::setImageWorkerThreadCount(threads);
        // Below one pixel only the fractional blur acts: the heights are its alpha.
        const QByteArray heights = blurredAlphaHeights(image, radius, 0);
        QCOMPARE(heights.size(), w * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(cell(heights, y * w + x), float(qAlpha(blurred.pixel(x, y))));
    }
}

void TestLightEmboss::workingSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("working");
    QTest::addColumn<int>("factor");
    // Both reduced rows expect a width two above the plain quotient, 2000 / 4 = 500 becoming 502
    // and 1500 / 2 = 750 becoming 752. The heights are plain quotients, and factor 1 leaves the
    // size alone.
    QTest::newRow("2000 x 1500 at a quarter") << QSize(2000, 1500) << QSize(502, 375) << 4;
    QTest::newRow("1500 x 1000 at a half") << QSize(1500, 1000) << QSize(752, 500) << 2;
    QTest::newRow("1000 x 700 at full size") << QSize(1000, 700) << QSize(1000, 700) << 1;
}

void TestLightEmboss::workingSize()
{
    QFETCH(QSize, size);
    QFETCH(QSize, working);
    QFETCH(int, factor);
    int c = 0;
    QCOMPARE(embossWorkingSize(size, &c), working);
    QCOMPARE(c, factor);
}

void TestLightEmboss::largeMaskComesBackAtItsSize()
{
    EmbossLightParams params;
    params.length = 40;
    params.altitude = 45;
    // With the relief flat, the enlarged map must be one even 180. A seam between bands, a border
    // row left unfilled or a trace of the two extra working columns would show as another level.
    params.softness = 100;
    params.lightOnly = true;
    QImage mask(2000, 1500, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::white);
    const QImage map = buildEmbossLightMap(mask, params);
    QCOMPARE(map.size(), QSize(2000, 1500));
    QCOMPARE(map.format(), QImage::Format_Grayscale8);
    QVERIFY(allGrey(map, 180));
}

void TestLightEmboss::blendStepsByPercent_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("lightOnly");
    QTest::addColumn<QRgb>("expected");
    // Shadow (10, 20, 30) to highlight (210, 120, 80) at round(level * 100 / 255) percent.
    QTest::newRow("0 is the shadow") << 0 << false << qRgb(10, 20, 30);
    QTest::newRow("255 is the highlight") << 255 << false << qRgb(210, 120, 80);
    // Worked through: 128 * 100 / 255 = 50.2 rounds to 50 %, which gives 10 + 100 = 110, 20 + 50 =
    // 70 and 30 + 25 = 55.
    QTest::newRow("128 is 50 %") << 128 << false << qRgb(110, 70, 55);
    QTest::newRow("1 rounds to 0 %") << 1 << false << qRgb(10, 20, 30);
    // 3 * 100 / 255 = 1.18 rounds to 1 %. Blue moves from 30 by half a step to 30.5 and is cut to
    // 30: the percentage is rounded, but the colour is truncated.
    QTest::newRow("3 rounds to 1 %") << 3 << false << qRgb(12, 21, 30);
    QTest::newRow("light only is grey") << 77 << true << qRgb(77, 77, 77);
}

void TestLightEmboss::blendStepsByPercent()
{
    QFETCH(int, level);
    QFETCH(bool, lightOnly);
    QFETCH(QRgb, expected);
    QVector<float> cells(4 * 3, 0.0f);
    QByteArray heights = floats(cells);
    for (int i = 0; i < 12; ++i)
        heights[i * 4] = char(level);
    QImage target(4, 3, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    // QImage shares its pixels until one side is written to, so this copy shows whether the blend
    // detaches before it writes.
    const QImage shared = target;
    EmbossLightParams params;
    // The colours' own alphas, 40 and 0, must not matter: the expected pixels are opaque
    // throughout.
    params.shadowColor = QColor(10, 20, 30, 40);
    params.highlightColor = QColor(210, 120, 80, 0);
    params.lightOnly = lightOnly;
    blendEmbossLight(target, heights, params);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(target.pixel(x, y), expected);
    // The target was detached first: its earlier copy is untouched.
    QCOMPARE(shared.pixel(0, 0), 0u);
}

void TestLightEmboss::sameMapAtEveryThreadCount_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("radius");
    QTest::newRow("small disk") << 90 << 30;
    // Worked at half size: reduced and enlarged again in bands of rows.
    QTest::newRow("large disk, worked at half") << 1001 << 430;
}

void TestLightEmboss::sameMapAtEveryThreadCount()
{
    QFETCH(int, size);
    QFETCH(int, radius);
    EmbossLightParams params;
    params.length = 5.5;
    params.angle = 120;
    params.altitude = 35;
    // A negative softness deepens the relief: the scale becomes (100 + 20) * 5.5 / 100 = 6.6
    // instead of 5.5.
    params.softness = -20;
    params.shadowColor = QColor(30, 0, 60);
    params.highlightColor = QColor(255, 240, 200);
    const QImage mask = diskMask(size, radius);
    QImage reference;
    // The single-threaded map comes first and serves as the reference for the others.
    for (int threads : {1, 3, 16}) {
        ThreadUtil::setImageWorkerThreadCount(threads);
        const QImage map = buildEmbossLightMap(mask, params);
        if (reference.isNull())
            reference = map;
        else
            QCOMPARE(map, reference);
    }
    // Equal maps would prove little if they were all one level, so the reference must differ
    // somewhere from its centre pixel.
    QVERIFY(!allGrey(reference, reference.constScanLine(size / 2)[size / 2]));
}

void TestLightEmboss::mapIsTheBlendOfTheLitHeights_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<bool>("transparentOutside");
    QTest::addColumn<bool>("lightOnly");
    QTest::newRow("length 5.5, low outside") << 5.5 << true << false;
    // A rest of 0.8 takes the exponential blur first.
    QTest::newRow("length 3.8, high outside") << 3.8 << false << false;
    QTest::newRow("length 7, light only") << 7.0 << true << true;
}

void TestLightEmboss::mapIsTheBlendOfTheLitHeights()
{
    QFETCH(double, length);
    QFETCH(bool, transparentOutside);
    QFETCH(bool, lightOnly);
    EmbossLightParams params;
    params.length = length;
    params.angle = 200;
    params.altitude = 40;
    params.softness = 15;
    params.transparentOutside = transparentOutside;
    params.lightOnly = lightOnly;
    // Grey ends: the map's grey is the blend's channel.
    params.shadowColor = QColor(20, 20, 20);
    params.highlightColor = QColor(235, 235, 235);
    QImage mask = diskMask(97, 31);
    // The disk is centred at 48.5, so pixel (40, 40) is a hole well inside it, away from the rim
    // and the surround.
    if (!transparentOutside)
        mask.setPixel(40, 40, qRgba(0, 0, 0, 0));
    // The steps one after another: heights, light stored into them, blend.
    QByteArray heights = blurredAlphaHeights(mask, length, transparentOutside ? 0 : 255);
    // For the first row the surface scale is (100 - 15) * 5.5 / 100 = 4.675. The order matters:
    // the heights must be finished before lighting, because lighting destroys them.
    computeLighting(heights, mask.size(), params.angle, params.altitude, (100 - params.softness) * length / 100);
    // The image is not filled beforehand, so the comparison below relies on blendEmbossLight
    // writing every pixel.
    QImage blended(mask.size(), QImage::Format_ARGB32_Premultiplied);
    blendEmbossLight(blended, heights, params);
    for (int threads : {1, 3, 16}) {
        ThreadUtil::setImageWorkerThreadCount(threads);
        const QImage map = buildEmbossLightMap(mask, params);
        QCOMPARE(map.size(), mask.size());
        for (int y = 0; y < map.height(); ++y)
            for (int x = 0; x < map.width(); ++x)
                if (map.constScanLine(y)[x] != qRed(blended.pixel(x, y)))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 on %3 threads: %4 instead of %5")
                                             .arg(x).arg(y).arg(threads).arg(map.constScanLine(y)[x])
                                             .arg(qRed(blended.pixel(x, y)))));
    }
}

void TestLightEmboss::pathMapSameAtEveryThreadCount()
{
    // Rows of the mask are painted by several bands from one path.
    QPainterPath path;
    // Path coordinates have their origin at the middle of the picture, hence the negative corner.
    // The ellipse lies inside the rectangle, and as QPainterPath fills odd-even by default, it
    // cuts a hole and adds inner rims.
    path.addRoundedRect(QRectF(-370, -350, 740, 700), 90, 60);
    path.addEllipse(QPointF(120, -80), 160, 190);
    const EmbossLightParams params = objectEmbossParams(17, 45, 10);
    QImage reference;
    // Sixteen threads run twice, so that a result that changes from one run to the next has
    // another chance to show.
    for (int threads : {1, 3, 16, 16}) {
        ThreadUtil::setImageWorkerThreadCount(threads);
        const QImage map = embossPathLightMap(path, QSize(801, 761), params);
        if (reference.isNull())
            reference = map;
        else
            QCOMPARE(map, reference);
    }
    QVERIFY(!allGrey(reference, reference.constScanLine(380)[400]));
}

void TestLightEmboss::pathMapIsItsMaskReduced_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("transparentOutside");
    QTest::addColumn<double>("depth");
    // Worked at a half and at a quarter, with odd sides whose reduction is not a whole row off.
    QTest::newRow("1500 x 1000, half, low outside") << QSize(1500, 1000) << true << 25.0;
    // Neither area nor the longer side alone decides the reduction: by the row names, 801 x 761 is
    // halved while 700 x 900, with more pixels, stays at full size, as does 1000 x 700 in
    // workingSize with its longer side.
    QTest::newRow("801 x 761, half, high outside") << QSize(801, 761) << false << 17.0;
    QTest::newRow("1603 x 1457, quarter, low outside") << QSize(1603, 1457) << true << 31.0;
    QTest::newRow("2901 x 1501, quarter, high outside") << QSize(2901, 1501) << false << 9.0;
    QTest::newRow("700 x 900, full size") << QSize(700, 900) << true << 12.0;
}

void TestLightEmboss::pathMapIsItsMaskReduced()
{
    QFETCH(QSize, size);
    QFETCH(bool, transparentOutside);
    QFETCH(double, depth);
    QPainterPath path;
    const double w = size.width(), h = size.height();
    // The fractional offsets put the edges between pixels, so antialiased coverage counts and a
    // path shifted by part of a pixel would change the map.
    path.addRoundedRect(QRectF(-w / 2 + 31.5, -h / 2 + 17.25, w - 70, h - 41), 90, 60);
    path.addEllipse(QPointF(w / 7, -h / 9), w / 5, h / 4);
    EmbossLightParams params = objectEmbossParams(depth, 120, 10);
    params.transparentOutside = transparentOutside;
    // The whole mask in one painter, as the path map describes it.
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    // With a high surround the mask is inverted: it starts opaque and the path is cut out of it.
    mask.fill(transparentOutside ? QColor(Qt::transparent) : QColor(Qt::white));
    {
        // The painter has a scope of its own so that it has finished with the mask before the mask
        // is read.
        QPainter p(&mask);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Source mode replaces pixels instead of painting over them. With the default mode, a
        // brush of alpha 0 would leave the white fill untouched and no hole would appear.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.translate(w / 2, h / 2);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, transparentOutside ? 255 : 0));
        p.drawPath(path);
    }
    const QImage expected = buildEmbossLightMap(mask, params);
    for (int threads : {1, 3, 16}) {
        ThreadUtil::setImageWorkerThreadCount(threads);
        const QImage map = embossPathLightMap(path, size, params);
        QCOMPARE(map.size(), size);
        // Only the width is compared, since QImage pads its rows to four bytes: a row of 801 grey
        // pixels takes 804, and the last three mean nothing.
        for (int y = 0; y < size.height(); ++y)
            if (std::memcmp(map.constScanLine(y), expected.constScanLine(y), size_t(size.width())) != 0)
                QFAIL(qPrintable(QStringLiteral("row %1 differs on %2 threads").arg(y).arg(threads)));
    }
    QVERIFY(!allGrey(expected, expected.constScanLine(size.height() / 2)[size.width() / 2]));
}

void TestLightEmboss::lightFacingRimIsBrighter()
{
    // Light pointing to -x falls on rims whose surface faces -x: the left rim of a raised disk.
    EmbossLightParams params;
    params.length = 4;
    params.angle = 180;
    params.altitude = 30;
    params.softness = 0;
    params.lightOnly = true;
    params.transparentOutside = true;
    QPainterPath disk;
    disk.addEllipse(QPointF(0, 0), 20, 20);
    const QImage map = embossPathLightMap(disk, QSize(64, 64), params);
    QCOMPARE(map.size(), QSize(64, 64));
    auto grey = [](const QImage& image, int x, int y) { return int(image.constScanLine(y)[x]); };
    // The centre of the disk is level, so it shows the flat light of 30 degrees, 255 * 0.5 cut to
    // 127. The radius of 20 puts the rims at x = 12 and x = 52 on the middle row.
    const int flat = grey(map, 32, 32);
    QCOMPARE(flat, 127);
    QVERIFY(grey(map, 12, 32) > flat + 40);
    QVERIFY(grey(map, 52, 32) < flat - 40);

    // With the surround high the path is a hole: the lit rim moves to the other side.
    params.transparentOutside = false;
    // The same light angle is used; only the slopes are reversed, so the two rim checks change
    // places.
    const QImage hole = embossPathLightMap(disk, QSize(64, 64), params);
    QVERIFY(grey(hole, 52, 32) > flat + 40);
    QVERIFY(grey(hole, 12, 32) < flat - 40);
}

void TestLightEmboss::neutralLightKeepsValues()
{
    const QImage photo = generatedPicture(23, 17, 5);
    QImage grey(photo.size(), QImage::Format_Grayscale8);
    grey.fill(128);
    const QImage out = applyEmbossLight(photo, grey, 0);
    QCOMPARE(out.size(), photo.size());
    // Grey 128 at brightness 0 keeps every pixel's HSV value (its largest channel) and alpha.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb a = px(photo, x, y), b = px(out, x, y);
            // The way to HSV and back rounds, so the largest channel may move by one level; alpha
            // has to stay exact.
            QVERIFY(std::abs(std::max({qRed(a), qGreen(a), qBlue(a)}) - std::max({qRed(b), qGreen(b), qBlue(b)})) <= 1);
            QCOMPARE(qAlpha(b), qAlpha(a));
        }
    // Lighter grey brightens.
    grey.fill(200);
    // Grey 200 is 72 above the neutral 128, so 60 becomes 132. The light map is larger than this 4
    // x 4 photo, and the photo's size decides the output.
    const QImage lighter = applyEmbossLight(filledPhoto(QSize(4, 4), qRgb(60, 60, 60)), grey, 0);
    QCOMPARE(qRed(lighter.pixel(1, 1)), 132);
}

void TestLightEmboss::shadingFollowsHsvFormula_data()
{
    QTest::addColumn<int>("brightness");
    QTest::addColumn<int>("sweep");
    QTest::newRow("brightness 0") << 0 << 0;
    QTest::newRow("brightness 45") << 45 << 0;
    QTest::newRow("brightness -80") << -80 << 0;
    QTest::newRow("colour sweep, brightness 20") << 20 << 1;
    // Every hue and saturation a channel at 255 gives: all the quotients the wide roads take
    // apart from the divisions.
    QTest::newRow("a full channel, every other pair, brightness -30") << -30 << 2;
}

void TestLightEmboss::shadingFollowsHsvFormula()
{
    QFETCH(int, brightness);
    QFETCH(int, sweep);
    // An odd width leaves each row a remainder past the wide steps.
    const int w = sweep == 2 ? 517 : sweep ? 371 : 77, h = sweep == 2 ? 381 : sweep ? 379 : 29;
    QImage photo = mixedPremultiplied(w, h, quint32(brightness + 200));
    // The index is read as three base-52 digits, since 2704 = 52 * 52, and each digit times 5 runs
    // from 0 to 255. Index 2757 is 2704 + 52 + 1, so its colour is (5, 5, 5).
    if (sweep == 1) {
        // Every fifth level of each channel, opaque.
        for (int i = 0; i < 52 * 52 * 52; ++i)
            reinterpret_cast<QRgb*>(photo.scanLine(i / w))[i % w] = qRgb(i / 2704 * 5, i / 52 % 52 * 5, i % 52 * 5);
    } else if (sweep == 2) {
        // The three blocks of 65536 hold red, green and blue at 255 in turn, with u and v stepping
        // through every pair of levels for the other two channels.
        for (int i = 0; i < 3 * 65536; ++i) {
            const int u = i % 65536 / 256, v = i % 256;
            const QRgb c = i < 65536 ? qRgb(255, u, v) : i < 2 * 65536 ? qRgb(u, 255, v) : qRgb(u, v, 255);
            reinterpret_cast<QRgb*>(photo.scanLine(i / w))[i % w] = c;
        }
    }
    QImage light(w, h, QImage::Format_Grayscale8);
    std::mt19937 random(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            light.scanLine(y)[x] = uchar(random());
    const QVector<int> table = embossBrightnessTable(brightness);
    // Every road the processor offers (AVX-512, AVX2, plain), on one and on three threads.
    for (int road = 0; road < 6; ++road) {
        // The road number codes both settings: half of it picks 16, 8 or 1 lanes and its lowest
        // bit picks one or three threads. Road 3, for example, is 8 lanes on three threads.
        setEmbossVectorLanes(road / 2 == 0 ? 16 : road / 2 == 1 ? 8 : 1);
        ThreadUtil::setImageWorkerThreadCount(road % 2 ? 3 : 1);
        const QImage out = applyEmbossLight(photo, light, brightness);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const QRgb c = reinterpret_cast<const QRgb*>(photo.constScanLine(y))[x];
                int hue, sat, value, r, g, b;
                ColorUtil::rgbToHsv(qRed(c), qGreen(c), qBlue(c), &hue, &sat, &value);
                // Only the value is shaded, while hue and saturation stay. If the table gives 100
                // and the light is 200, the result is 100 + 200 - 128 = 172; the clamp holds sums
                // outside 0..255.
                const int lit = std::clamp(table[value] + light.constScanLine(y)[x] - 128, 0, 255);
                ColorUtil::hsvToRgb(hue, sat, lit, &r, &g, &b);
                const int a = qAlpha(c);
                // The channels are premultiplied and are shaded without dividing by alpha first,
                // so a lit channel can rise above its alpha. Capping it at a keeps the pixel
                // valid: 172 at alpha 150 is stored as 150.
                const QRgb expected = qRgba(std::min(r, a), std::min(g, a), std::min(b, a), a);
                const QRgb got = reinterpret_cast<const QRgb*>(out.constScanLine(y))[x];
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 of %3: %4 instead of %5")
                                             .arg(x).arg(y).arg(c, 8, 16).arg(got, 8, 16).arg(expected, 8, 16)));
            }
    }
}

void TestLightEmboss::workerOpacityEnds()
{
    const QImage photo = structuredPhoto(48, 36);
    FilterLightEmbossWorker worker;
    // At opacity 0 the result must equal the photo exactly, with no rounding left over from a
    // blend.
    QCOMPARE(runWorker(worker, photo, embossParameters(25, 0, 45, 45, 0)), photo);

    // Fully opaque, the relief replaces the photo: grey everywhere; flat at 45 it is 181.
    const QImage flat = runWorker(worker, photo, embossParameters(25, 100, 45, 45, 100));
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x)
            QCOMPARE(flat.pixel(x, y), qRgb(181, 181, 181));

    const QImage relief = runWorker(worker, photo, embossParameters(100, 0, 45, 45, 100));
    // Softness 0 lets the photo's edges through. At least one pixel has to leave the flat level of
    // 181, or the grey check alone would also pass without any relief.
    bool varied = false;
    for (int y = 0; y < relief.height(); ++y) {
        for (int x = 0; x < relief.width(); ++x) {
            const QRgb c = relief.pixel(x, y);
            QVERIFY(qRed(c) == qGreen(c) && qGreen(c) == qBlue(c));
            varied = varied || qRed(c) != 181;
        }
    }
    QVERIFY(varied);

    // Half opacity over black gives half the grey.
    const QImage black = filledPhoto(QSize(20, 20), qRgb(0, 0, 0));
    // Light at 30 degrees gives grey 127, and half of that over black is 63.5; the tolerance of
    // one level covers rounding either way.
    const QImage half = runWorker(worker, black, embossParameters(25, 100, 30, 30, 50));
    QVERIFY(std::abs(qRed(half.pixel(10, 10)) - 64) <= 1);
}

void TestLightEmboss::workerReadsOddParameters_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    // NaN fails every ordered comparison, so it can slip through a plain range check; infinities
    // and values too large for an int need limiting before they are converted.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("empty map: opacity 0") << QVariantMap();
    QTest::newRow("not-a-number values") << embossParameters(nan, nan, nan, nan, nan);
    QTest::newRow("infinite values") << embossParameters(inf, -inf, inf, inf, -inf);
}

void TestLightEmboss::workerReadsOddParameters()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = generatedPicture(30, 20, 4);
    FilterLightEmbossWorker worker;
    // Each of these reads the opacity as 0: the photo comes back as it was.
    QCOMPARE(runWorker(worker, photo, parameters), photo);
    // Far out of range values are kept in range and still draw.
    const QImage wild = runWorker(worker, photo, embossParameters(1e12, -1e9, 1e15, -400, 1e30));
    QCOMPARE(wild.size(), photo.size());
}

void TestLightEmboss::pageDefaultsAndReset()
{
    const QImage photo = structuredPhoto(64, 48);
    PageEditor editor(photo);
    // The page is declared after the editor and is therefore destroyed before it.
    auto page = openShownPage<EditorPropertyLightEmboss>(editor, "LightEmboss");
    QVERIFY(page);
    // The result arrives later through the event loop, so the test waits up to ten seconds for a
    // first image and then for the page to settle before comparing anything.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->thicknessBox()->minimum(), 1.0);
    QCOMPARE(page->thicknessBox()->maximum(), 100.0);
    QCOMPARE(page->softnessBox()->minimum(), -100.0);
    QCOMPARE(page->angleBox()->maximum(), 360.0);
    QCOMPARE(page->altitudeBox()->maximum(), 90.0);
    QCOMPARE(page->opacityBox()->minimum(), 0.0);

    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("LightEmboss"));
    QCOMPARE(built.text(), EditorPropertyLightEmboss::tr("filter/lightemboss"));
    // These are the page's defaults: thickness 25, softness 0, angle 45, altitude 45 and opacity
    // 25. The slider called thickness is stored under the key length.
    const QVariantMap expected = embossParameters(25, 0, 45, 45, 25);
    QCOMPARE(built.parameters(), expected);
    QCOMPARE(built.value("highlightColor").userType(), int(QMetaType::UInt));
    FilterLightEmbossWorker worker;
    // The page's preview has to match a direct run of the worker with the same map, which ties
    // what is shown to what the stored action would draw.
    QCOMPARE(page->resultImage(), runWorker(worker, photo, expected));

    page->thicknessBox()->setValue(80);
    page->opacityBox()->setValue(90);
    page->highlightButton()->setColor(QColor(10, 200, 30));
    QVERIFY(pageSettled(page.get()));
    page->resetButton()->click();
    // The controls change during the click itself, so they can be read at once; the picture
    // follows only after the page has settled again.
    QCOMPARE(page->thicknessBox()->value(), 25.0);
    QCOMPARE(page->opacityBox()->value(), 25.0);
    QCOMPARE(page->highlightButton()->color(), QColor(Qt::white));
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->resultImage(), runWorker(worker, photo, expected));
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestLightEmboss::pageKeepsColoursInSettings()
{
    const QImage photo = generatedPicture(40, 30, 3);
    {
        // The first page and editor end with this block, so the second page can learn the colours
        // only from the settings.
        PageEditor editor(photo);
        auto page = openShownPage<EditorPropertyLightEmboss>(editor, "LightEmboss");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        page->highlightButton()->setColor(QColor(250, 220, 10));
        page->shadowButton()->setColor(QColor(0, 0, 90));
        QVERIFY(pageSettled(page.get()));
        page->deactivate();
    }
    // Stored as opaque ARGB: 250, 220 and 10 are FA, DC and 0A, and the blue of 90 is 5A.
    QCOMPARE(CoConfigStore::uintValue(EditorPropertyLightEmboss::HighlightKey), 0xFFFADC0Au);
    QCOMPARE(CoConfigStore::uintValue(EditorPropertyLightEmboss::ShadowKey), 0xFF00005Au);

    PageEditor editor(photo);
    // An empty stored action changes only the colours, to the stored ones.
    auto page = openShownPage<EditorPropertyLightEmboss>(editor, "LightEmboss");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->highlightButton()->color(), QColor(250, 220, 10));
    QCOMPARE(page->shadowButton()->color(), QColor(0, 0, 90));
    QCOMPARE(page->thicknessBox()->value(), 25.0);
    // Reset shows white and black, and the next deactivation stores them.
    page->resetButton()->click();
    QCOMPARE(page->highlightButton()->color(), QColor(Qt::white));
    QCOMPARE(page->shadowButton()->color(), QColor(Qt::black));
    // The settings still hold the yellow here, because reset changes only the controls; the write
    // happens in deactivate.
    QCOMPARE(CoConfigStore::uintValue(EditorPropertyLightEmboss::HighlightKey), 0xFFFADC0Au);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
    QCOMPARE(CoConfigStore::uintValue(EditorPropertyLightEmboss::HighlightKey), 0xFFFFFFFFu);
    QCOMPARE(CoConfigStore::uintValue(EditorPropertyLightEmboss::ShadowKey), 0xFF000000u);
}

void TestLightEmboss::pageRestoresStoredActionAndReplays()
{
    const QImage photo = structuredPhoto(56, 44);
    // Colours come back opaque; out-of-range numbers are kept inside the sliders' ranges.
    const QVariantMap stored{{"length", 70.0},         {"softness", -30.0},         {"angle", 250.0},
                             {"altitude", 500.0},      {"highlightColor", 0x40FF8000u}, {"shadowColor", 0x00102030u},
                             {"opacity", 60.0}};
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLightEmboss>(editor, "LightEmboss", ActionProperty("LightEmboss", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->thicknessBox()->value(), 70.0);
    QCOMPARE(page->softnessBox()->value(), -30.0);
    QCOMPARE(page->angleBox()->value(), 250.0);
    QCOMPARE(page->altitudeBox()->value(), 90.0);
    QCOMPARE(page->opacityBox()->value(), 60.0);
    // 0x40FF8000 is read as red 255, green 128 and blue 0 with its alpha dropped; a page that kept
    // the alpha would fail this comparison.
    QCOMPARE(page->highlightButton()->color(), QColor(255, 128, 0));
    QCOMPARE(page->shadowButton()->color(), QColor(16, 32, 48));

    const ActionProperty built = page->buildActionProperty(true);
    // The rebuilt action carries the corrected values, not the stored ones, so saving it again
    // writes an opaque colour and an altitude of 90.
    QCOMPARE(built.value("highlightColor").toUInt(), 0xFFFF8000u);
    QCOMPARE(built.value("altitude").toDouble(), 90.0);
    const QImage replayed = replayThroughMacroTable(built, photo);
    QCOMPARE(replayed, page->resultImage());
    // Guards against an empty success: had neither the page nor the replay done anything, the two
    // images would also be equal.
    QVERIFY(replayed != photo);
    page->deactivate();
}

// The page tests need a running application object and event loop, which this macro's main sets
// up. The moc file is included below because the class with Q_OBJECT is declared in a source file,
// not in a header.
QTEST_MAIN(TestLightEmboss)
#include "tst_lightemboss.moc"
