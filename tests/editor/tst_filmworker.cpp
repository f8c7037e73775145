// The film worker's layers through the real band road, on small generated pictures.
#include "KernelTestSupport.h"
#include "TestSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/Curve.h"
#include "common/pickers/Lut.h"
#include "editor/render/FilmLayers.h"
#include "editor/film/FilterFilmWorker.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/Histogram.h"
#include "editor/workers/FilterLensFlareWorker.h"
#include "editor/render/MaskImage.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>
#include <QtTest>

#include <sys/stat.h>
#include <zlib.h>
#include <sys/types.h>

namespace {

// The worker's result on 1, 3 and 16 band threads; null (with a warning) when they differ.
QImage film(const QImage& source, const QVariantMap& map)
{
    // A null result from all three runs compares equal and comes back without a warning, which is
    // why the tests check isNull() before they trust a comparison between two film() results.
    QImage first;
    for (int threads : {1, 3, 16}) {
        // Controller and worker are built anew for each thread count, so nothing cached in one run
        // can hide a difference in the next. The controller is declared first and therefore
        // outlives the worker that holds its address.
        FilterWorkerController controller(threads);
        FilterFilmWorker worker;
        worker.setController(&controller);
        const QImage result = worker.process(source, map, 0, 100);
        if (threads == 1) {
            // The single-threaded run is the reference; the runs on 3 and 16 threads must match it
            // pixel for pixel, so a seam between bands shows up as a difference.
            first = result;
        } else if (result != first) {
            qWarning("film result differs at %d bands", threads);
            return QImage();
        }
    }
    return first;
}

// Forces every alpha to 255 while keeping the generated colours. Tests that compare with exact
// colours use it so that partly transparent pixels cannot disturb the expected values.
QImage opaquePicture(int w, int h, quint32 seed = 3)
{
    QImage img = generatedPicture(w, h, seed);
    for (int y = 0; y < h; ++y) {
        // Reading a row as quint32 needs a format with 32 bits per pixel and alpha in the top
        // byte.
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] |= 0xff000000u;
    }
    return img;
}

// Columns [0, w/2) left, the rest right.
QImage halves(int w, int h, QRgb left, QRgb right)
{
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, x < w / 2 ? left : right);
    return img;
}

// Four horizontal stripes of equal height.
QImage stripes(int w, int h, const QVector<QRgb>& colours)
{
    // The row picks its colour by integer division: with 4 colours and h = 40, row 9 gives 36 / 40
    // = 0 and row 10 gives 1. The last row gives 156 / 40 = 3, so the index stays inside a list
    // that is not empty.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, colours.at(y * colours.size() / h));
    return img;
}

// PNG is lossless, so the worker reads back the exact colours that were saved and the tests can
// compare without tolerance. A failed save prints a warning and still returns the path; the
// calling test then fails on its own checks.
QString savePng(const QTemporaryDir& dir, const QString& name, const QImage& img)
{
    const QString path = dir.filePath(name);
    if (!img.save(path, "PNG"))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    // The file object closes, and so flushes, when the function returns; the caller can hand the
    // path straight to the worker.
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// Builds one PNG chunk: big-endian length, tag, data, CRC. The length counts the data alone, so
// the 13 bytes of the IHDR chunk below give 00 00 00 0d.
QByteArray pngChunk(const QByteArray& tag, const QByteArray& data)
{
    QByteArray out;
    for (int shift : {24, 16, 8, 0})
        out += char((data.size() >> shift) & 0xff);
    // The checksum covers tag and data but not the length, so both are joined before crc32 runs.
    // With a wrong CRC a decoder could refuse the chunk before it looks at the claimed size.
    const QByteArray body = tag + data;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size())));
    out += body;
    for (int shift : {24, 16, 8, 0})
        out += char((crc >> shift) & 0xff);
    return out;
}

// A well-formed PNG start whose header claims 100000 x 100000 pixels.
QByteArray hugePngHeader()
{
    // These 64 zero bytes are far less than the claimed size needs. The file stays tiny, and a
    // reader has to judge it by its header.
    const QByteArray row = QByteArray(64, '\0');
    // qCompress puts a four-byte length in front of the zlib stream; mid(4) drops it because IDAT
    // holds the bare stream.
    return QByteArray::fromHex("89504e470d0a1a0a") + pngChunk("IHDR", QByteArray::fromHex("000186a0000186a00806000000"))
         + pngChunk("IDAT", qCompress(row).mid(4)) + pngChunk("IEND", QByteArray());
}

// Packs curves into the look file's layout: a leading word, the number of curves, then for each
// curve its point count and points. A QPoint here is (input, output), so {0, 255}, {255, 0} is an
// inversion.
QByteArray acv(const QList<QList<QPoint>>& curves)
{
    QByteArray out;
    // Words are 16 bits, high byte first: 255 becomes 00 ff.
    auto word = [&](int v) { out.append(char((v >> 8) & 0xff)).append(char(v & 0xff)); };
    word(4);
    word(curves.size());
    for (const auto& points : curves) {
        word(points.size());
        for (const QPoint& p : points) {
            // The output level is stored before the input level, hence y before x.
            word(p.y());
            word(p.x());
        }
    }
    return out;
}

QRgb pixel(const QImage& img, int x, int y)
{
    return img.pixel(x, y);
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the slot of the same name. Most tests build a small source, run it through
// film() and compare with exact pixels or with a second way to compute the same picture. They
// share one temporary folder, so a new test needs file names of its own.
class TestFilmWorker : public QObject {
    Q_OBJECT
private slots:
    // When this check fails, Qt Test skips the remaining tests, so they need not test the folder
    // again.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void unknownModesCopy_data();
    void unknownModesCopy();
    void cinemaTables();
    void cinemaCapsSaturation();
    void strengthIsClamped_data();
    void strengthIsClamped();
    void curveFileLook();
    void duotoneWithoutPathKeepsColour();
    void histogramsOnlyFromPointers();
    void overlayStretchedCoversExactly_data();
    void overlayStretchedCoversExactly();
    void overlayCoverShiftsByOverflow_data();
    void overlayCoverShiftsByOverflow();
    void dirtGreyWithShadow();
    void dirtShadowWithoutScaleIsDrawn();
    void lightLeakScaleIsClamped();
    void lightLeakCompositionModes_data();
    void lightLeakCompositionModes();
    void lightLeakFillCentres();
    void textureScaleIsClamped();
    void maskInvertTransparent();
    void maskStampsAPatternMask();
    void shiftedDifferenceSmall();
    void placementInStrips_data();
    void placementInStrips();
    void badLayerFilesCopy_data();
    void badLayerFilesCopy();
    void lightModesShareOneWorker();
    void progressThroughProcessor_data();
    void progressThroughProcessor();
    void generatedLooks_data();
    void generatedLooks();

private:
    QTemporaryDir m_dir;
};

void TestFilmWorker::unknownModesCopy_data()
{
    QTest::addColumn<QVariantMap>("map");
    // Mode names are case-sensitive: the same map with "Film" changes the picture, as the strength
    // test shows.
    QTest::newRow("lower-case film") << QVariantMap{{"mode", "film"}, {"path", "@Cinema"}, {"strength", 1.0}};
    QTest::newRow("no mode") << QVariantMap{{"path", "@Cinema"}};
    QTest::newRow("unknown mode") << QVariantMap{{"mode", "Sepia"}};
    QTest::newRow("film without path") << QVariantMap{{"mode", "Film"}, {"strength", 1.0}};
    QTest::newRow("overlay without path") << QVariantMap{{"mode", "Overlay"}, {"opacity", 100}};
    // A mask without any path copies the photo, whereas a mask whose path cannot be read covers it
    // with the fill; badLayerFilesCopy checks that other case.
    QTest::newRow("mask without path") << QVariantMap{{"mode", "Mask"}, {"opacity", 100}};
}

void TestFilmWorker::unknownModesCopy()
{
    QFETCH(QVariantMap, map);
    const QImage source = generatedPicture(4, 4, 7);
    const QImage result = film(source, map);
    QCOMPARE(result, source);
    // QImage shares its pixels between copies, so equality alone would also pass if the worker
    // handed back the source. Different addresses prove that the result has its own buffer.
    // constBits() is used because bits() would detach and make the check meaningless.
    QVERIFY(result.constBits() != source.constBits());
}

void TestFilmWorker::cinemaTables()
{
    Lut rgb, hsl;
    // Reads the two tables directly, without a picture, so the expected levels are exact.
    QVERIFY(FilterFilmWorker::loadLookLuts({{"path", "@Cinema"}, {"strength", 1.0}}, &rgb, &hsl));
    // The contrast curve lifts 200 to 222 and lowers 64 to 45, for red and green alike. Blue has
    // to stay the identity, which the loop checks at every level.
    QCOMPARE(int(rgb.red[200]), 222);
    QCOMPARE(int(rgb.green[200]), 222);
    QCOMPARE(int(rgb.red[64]), 45);
    QCOMPARE(int(rgb.green[64]), 45);
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(int(rgb.blue[i]), i);
        QCOMPARE(int(hsl.red[i]), i);
        QCOMPARE(int(hsl.blue[i]), i);
    }
    // In the second table the green slot carries saturation: full saturation, 255, comes down to
    // 175 and zero stays zero. The red and blue slots change nothing.
    QCOMPARE(int(hsl.green[255]), 175);
    QCOMPARE(int(hsl.green[0]), 0);
}

void TestFilmWorker::cinemaCapsSaturation()
{
    // Pure red keeps its levels through the contrast table; only its saturation falls to the cap.
    const QImage source = solid(4, 4, 0xffff0000u);
    const QImage result = film(source, {{"mode", "Film"}, {"path", "@Cinema"}, {"strength", 1.0}});
    QVERIFY(!result.isNull());
    int h, s, l;
    const QRgb p = pixel(result, 2, 1);
    // Saturation comes back on a 0 to 255 scale, so the cap of 175 can be read directly. One step
    // of tolerance is allowed because the result went through 8-bit RGB and back, and both
    // conversions round.
    ColorUtil::rgbToHsl(qRed(p), qGreen(p), qBlue(p), &h, &s, &l);
    QVERIFY2(qAbs(s - 175) <= 1, qPrintable(QString::number(s)));
    QCOMPARE(qAlpha(p), 255);
}

void TestFilmWorker::strengthIsClamped_data()
{
    // The column holds a QVariant rather than a double so that an invalid one can stand for a map
    // without the key.
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<double>("applied");
    QTest::newRow("0.2 acts as 0.5") << QVariant(0.2) << 0.5;
    QTest::newRow("3.0 acts as 1.5") << QVariant(3.0) << 1.5;
    // Leaving the key out gives the lower bound, not the neutral-looking 1.0. A caller that wants
    // full strength has to say so.
    QTest::newRow("missing acts as 0.5") << QVariant() << 0.5;
}

void TestFilmWorker::strengthIsClamped()
{
    QFETCH(QVariant, given);
    QFETCH(double, applied);
    const QImage source = opaquePicture(4, 4);
    QVariantMap map{{"mode", "Film"}, {"path", "@Cinema"}};
    if (given.isValid())
        map.insert("strength", given);
    const QImage result = film(source, map);
    const QImage expected = film(source, {{"mode", "Film"}, {"path", "@Cinema"}, {"strength", applied}});
    QVERIFY(!result.isNull());
    QCOMPARE(result, expected);
    // Without this check a worker that ignored strength altogether would pass, since the two
    // pictures above would still be equal.
    QVERIFY(result != film(source, {{"mode", "Film"}, {"path", "@Cinema"}, {"strength", 1.0}}));
}

void TestFilmWorker::curveFileLook()
{
    // Red inverted, the others straight: the look file's tables, and nothing for blue.
    const QString path = writeFile(m_dir, "invert-red.acv",
                                   acv({{{0, 0}, {255, 255}}, {{0, 255}, {255, 0}}, {{0, 0}, {255, 255}},
                                        {{0, 0}, {255, 255}}}));
    // The three channels have different levels, so tables applied to the wrong channel would show.
    const QImage source = solid(4, 4, 0xff204060u);
    const QImage result = film(source, {{"mode", "Film"}, {"path", path}, {"strength", 1.0}});
    QVERIFY(!result.isNull());
    // The inverting curve is the second of the four and changes red: 0x20 is 32 and becomes 223.
    // The first curve is straight and leaves the channels as they are.
    QCOMPARE(qRed(pixel(result, 3, 3)), 255 - 0x20);
    QCOMPARE(qGreen(pixel(result, 3, 3)), 0x40);
    QCOMPARE(qBlue(pixel(result, 3, 3)), 0x60);
}

void TestFilmWorker::duotoneWithoutPathKeepsColour()
{
    const QImage source = opaquePicture(4, 4);
    // Duotone turns the picture grey as part of applying a look. With no look to apply it must
    // return the colours untouched, not a grey copy.
    QCOMPARE(film(source, {{"mode", "Duotone"}, {"strength", 1.0}}), source);
    // With a look the picture is grey first.
    const QString straight = writeFile(m_dir, "straight.acv", acv({{{0, 0}, {255, 255}}}));
    // A straight curve changes no level, so the grey seen below can come only from the mode
    // itself.
    const QImage grey = film(source, {{"mode", "Duotone"}, {"path", straight}, {"strength", 1.0}});
    QVERIFY(!grey.isNull());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const QRgb p = grey.pixel(x, y);
            QCOMPARE(qRed(p), qGreen(p));
            QCOMPARE(qGreen(p), qBlue(p));
        }
}

void TestFilmWorker::histogramsOnlyFromPointers()
{
    const QImage source = opaquePicture(4, 4);
    for (const QString& mode : {QStringLiteral("Film"), QStringLiteral("3dlut")}) {
        Histogram result, original;
        // Stale counts are planted on purpose. A worker that added to them would end with 99 + 3 *
        // 16 = 147 after the three runs instead of 16, one count for each pixel of the 4 x 4
        // photo.
        result.counts[0][7] = 99;
        original.counts[1][9] = 99;
        // The histograms travel in the map as typed pointers and must stay alive while film()
        // runs. The .cube file does not exist, so the second mode also shows that the counts are
        // filled when the picture is merely copied.
        film(source, {{"mode", mode}, {"path", mode == "Film" ? "@Cinema" : m_dir.filePath("none.cube")},
                      {"histogram", ptr(&result)}, {"histogramOriginal", ptr(&original)}});
        // Three runs fill each histogram anew.
        QCOMPARE(result.total(0), 16);
        QCOMPARE(original.total(1), 16);
        // The second histogram describes the picture before the look, so the source's own green
        // level at the first pixel must have been counted.
        QCOMPARE(original.counts[1][qGreen(source.pixel(0, 0))] > 0, true);
    }
    // An address given as a number (a macro, a settings file) is not a histogram.
    Histogram untouched;
    untouched.counts[0][7] = 99;
    // The address is passed once as qulonglong and once as quintptr; neither may be turned back
    // into a pointer. The planted 99 must survive both as a single level and as the channel's
    // total.
    const QImage copy = film(source, {{"mode", "Film"},
                                      {"histogram", QVariant::fromValue(qulonglong(quintptr(&untouched)))},
                                      {"histogramOriginal", QVariant::fromValue(quintptr(&untouched))}});
    QCOMPARE(copy, source);
    QCOMPARE(untouched.counts[0][7], 99);
    QCOMPARE(untouched.total(0), 99);
}

void TestFilmWorker::overlayStretchedCoversExactly_data()
{
    QTest::addColumn<int>("offset");
    // The three rows expect the same picture. Offsets are percentages of the overflow, and a layer
    // stretched to the photo at scale 100 has none: 50 * (4 - 4) / 100 = 0.
    QTest::newRow("offsets 0") << 0;
    QTest::newRow("offsets 50") << 50;
    QTest::newRow("offsets -100") << -100;
}

void TestFilmWorker::overlayStretchedCoversExactly()
{
    QFETCH(int, offset);
    // One flat colour keeps resampling out of the test: 2 x 8 becomes 4 x 4 without new shades, so
    // a differing pixel means that the photo shows through at an edge.
    const QString path = savePng(m_dir, "tall.png", solid(2, 8, 0xff3080c0u).convertToFormat(QImage::Format_ARGB32));
    const QImage source = opaquePicture(4, 4);
    const QImage result = film(source, {{"mode", "Overlay"}, {"path", path}, {"stretch", true}, {"scale", 100},
                                        {"offsetx", offset}, {"offsety", offset}, {"opacity", 100},
                                        {"blend", "normal"}});
    QCOMPARE(result, solid(4, 4, 0xff3080c0u));
}

void TestFilmWorker::overlayCoverShiftsByOverflow_data()
{
    QTest::addColumn<int>("offsetx");
    QTest::addColumn<QVector<QRgb>>("columns"); // 0 = the photo's own pixel
    const QRgb red = 0xffff0000u, blue = 0xff0000ffu;
    QTest::newRow("centred") << 0 << QVector<QRgb>{red, red, blue, blue};
    // Centred, photo column x shows picture column x + 2, which gives 2 and 3 red, 4 and 5 blue.
    // Offset 100 moves the layer 4 columns to the right, so x shows x - 2: columns 0 and 1 fall
    // outside the picture and keep the photo, 2 and 3 show red.
    QTest::newRow("offsetx 100 moves by the whole overflow") << 100 << QVector<QRgb>{0, 0, red, red};
    QTest::newRow("offsetx -100") << -100 << QVector<QRgb>{blue, blue, 0, 0};
}

void TestFilmWorker::overlayCoverShiftsByOverflow()
{
    QFETCH(int, offsetx);
    QFETCH(QVector<QRgb>, columns);
    // An 8 x 4 picture covers a 4 x 4 photo at scale 1 and overflows by 4 columns.
    const QString path = savePng(m_dir, "wide.png", halves(8, 4, 0xffff0000u, 0xff0000ffu));
    const QImage source = opaquePicture(4, 4);
    const QImage result = film(source, {{"mode", "Overlay"}, {"path", path}, {"stretch", false},
                                        {"offsetx", offsetx}, {"opacity", 100}});
    QVERIFY(!result.isNull());
    // Zero is free to mark a photo pixel because both layer colours are opaque and so never 0.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(result.pixel(x, y), columns[x] ? columns[x] : source.pixel(x, y));
}

namespace {

// Reference blend: one thread, one pixel at a time, with the same blendPixel that defines the
// modes. The canvas must be at least as large as the base and have 32-bit pixels, because rows are
// read without a size check.
QImage blendOver(const QImage& base, const QImage& canvas, int mode, int opacity)
{
    QImage out = base.copy();
    for (int y = 0; y < base.height(); ++y) {
        auto* o = reinterpret_cast<quint32*>(out.scanLine(y));
        const auto* c = reinterpret_cast<const quint32*>(canvas.constScanLine(y));
        for (int x = 0; x < base.width(); ++x)
            o[x] = ColorUtil::blendPixel(o[x], c[x], mode, opacity);
    }
    return out;
}

// Rebuilds the dirt result step by step from the public helpers, so that the worker's banded
// version can be compared with it exactly.
QImage expectedDirt(const QImage& source, const QImage& dirtPicture, int shadowMode, int dirtMode, int opacity)
{
    const QImage dirt = dirtPicture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The shadow is made from the dirt itself, shifted by one pixel. Its grey level then becomes
    // its alpha, so dark parts turn transparent and bright parts stay visible.
    QImage shadow = shiftedDifference(dirt, -1, true, true);
    shadow.setAlphaChannel(shadow.convertToFormat(QImage::Format_Grayscale8));
    // Inverting must come after the alpha is taken, or the transparent and visible parts would
    // swap. InvertRgb leaves that alpha alone.
    shadow.invertPixels(QImage::InvertRgb);
    // The shadow goes onto the photo first and the dirt onto that result. The two blend modes
    // differ, so the other order would give other colours.
    const QImage afterShadow =
        blendOver(source, placeLayer(shadow, source.size(), QTransform(), 100, 0, 0, true), shadowMode, opacity);
    return blendOver(afterShadow, placeLayer(dirt, source.size(), QTransform(), 100, 0, 0, true), dirtMode, opacity);
}

} // namespace

void TestFilmWorker::dirtGreyWithShadow()
{
    const QImage dirtPicture = opaquePicture(4, 4, 11).convertToFormat(QImage::Format_ARGB32);
    const QString path = savePng(m_dir, "dirt.png", dirtPicture);
    const QImage source = opaquePicture(4, 4, 5);
    // Type 2 has to select the blend modes by itself: the map also says "normal", yet the expected
    // picture uses ColorBurn for the shadow and Exclusion for the dirt.
    const QVariantMap map{{"mode", "Dirt"}, {"path", path}, {"type", 2}, {"shadow", true}, {"stretch", true},
                          {"scale", 100}, {"opacity", 80}, {"blend", "normal"}};
    const QImage result = film(source, map);
    QVERIFY(!result.isNull());
    // The expectation starts from the decoded file, as the worker does, and not from the picture
    // in memory.
    const QImage loaded = QImage(path);
    QCOMPARE(result, expectedDirt(source, loaded, ColorUtil::ColorBurn, ColorUtil::Exclusion, 80));
    // A different pair of modes must give a different picture; otherwise the comparison above
    // could not tell which modes ran.
    QVERIFY(result != expectedDirt(source, loaded, ColorUtil::Multiply, ColorUtil::Screen, 80));
}

void TestFilmWorker::dirtShadowWithoutScaleIsDrawn()
{
    // Without "scale" both passes keep the default zoom: the shadow is drawn, not dropped.
    const QString path = savePng(m_dir, "dirt2.png", opaquePicture(4, 4, 13).convertToFormat(QImage::Format_ARGB32));
    const QImage source = opaquePicture(4, 4, 5);
    const QVariantMap plain{{"mode", "Dirt"}, {"path", path}, {"type", 2}, {"stretch", true}, {"opacity", 100}};
    QVariantMap shadowed = plain;
    shadowed.insert("shadow", true);
    const QImage withShadow = film(source, shadowed);
    QVERIFY(!withShadow.isNull());
    // expectedDirt places both layers at 100, so this equality also fixes the zoom that a missing
    // "scale" stands for.
    QCOMPARE(withShadow, expectedDirt(source, QImage(path), ColorUtil::ColorBurn, ColorUtil::Exclusion, 100));
    QVERIFY(withShadow != film(source, plain));
}

void TestFilmWorker::lightLeakScaleIsClamped()
{
    // Stripes make the zoom visible; a flat picture would look the same at any scale.
    const QImage picture = stripes(40, 40, {0xff00ff00u, 0xffff0000u, 0xff0000ffu, 0xffffff00u});
    const QImage source = opaquePicture(8, 8);
    auto leak = [&](const QVariant& scale) {
        // The leak is handed over as a QImage under "image", so no file is involved.
        QVariantMap map{{"mode", "LightLeak"}, {"image", picture}, {"opacity", 100}};
        if (scale.isValid())
            map.insert("scale", scale);
        return film(source, map);
    };
    QVERIFY(!leak(300).isNull());
    // Scale is held between 100 and 200: 300 acts as 200, 50 as 100, and a missing value as 100.
    // The last check shows that the two ends really differ.
    QCOMPARE(leak(300), leak(200));
    QCOMPARE(leak(50), leak(100));
    QCOMPARE(leak(QVariant()), leak(100));
    QVERIFY(leak(200) != leak(100));
}

void TestFilmWorker::lightLeakCompositionModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("actsAs");
    QTest::newRow("multiply") << int(QPainter::CompositionMode_Multiply) << int(QPainter::CompositionMode_Multiply);
    // The highest value in QPainter's enum must still be accepted; this row guards the upper limit
    // against being one too low.
    QTest::newRow("last raster operation") << int(QPainter::RasterOp_NotDestination)
                                           << int(QPainter::RasterOp_NotDestination);
    // The mode arrives as a plain integer from the map, so values outside the enum are possible on
    // either side. Both fall back to SourceOver, Qt's default mode.
    QTest::newRow("beyond the table draws normally") << 1000 << int(QPainter::CompositionMode_SourceOver);
    QTest::newRow("negative draws normally") << -3 << int(QPainter::CompositionMode_SourceOver);
}

void TestFilmWorker::lightLeakCompositionModes()
{
    QFETCH(int, mode);
    QFETCH(int, actsAs);
    const QImage picture = opaquePicture(4, 4, 21);
    const QImage source = opaquePicture(4, 4, 22);
    const QImage result = film(source, {{"mode", "LightLeak"}, {"image", picture}, {"opacity", 60},
                                        {"compositionMode", mode}});
    // The same drawing done directly with QPainter. Leak and photo are both 4 x 4, so nothing is
    // resampled, and opacity 60 becomes 0.6.
    QImage expected = source.copy();
    QPainter painter(&expected);
    painter.setCompositionMode(QPainter::CompositionMode(actsAs));
    painter.setOpacity(0.6);
    painter.drawImage(QRect(0, 0, 4, 4), picture);
    // The painter has to finish before the image is read for the comparison.
    painter.end();
    QCOMPARE(result, expected);
}

void TestFilmWorker::lightLeakFillCentres()
{
    // A square of four stripes on a 2:1 photo: "fill" crops the outer stripes, stretching shows all four.
    const QRgb green = 0xff00ff00u, red = 0xffff0000u, blue = 0xff0000ffu, yellow = 0xffffff00u;
    const QString path = savePng(m_dir, "leak.png", stripes(40, 40, {green, red, blue, yellow}));
    const QImage source = opaquePicture(8, 4);
    const QImage filled = film(source, {{"mode", "LightLeak"}, {"path", path}, {"type", "fill"}, {"opacity", 100}});
    const QImage stretched = film(source, {{"mode", "LightLeak"}, {"path", path}, {"opacity", 100}});
    QVERIFY(!filled.isNull());
    // Fill scales by the larger of 8 / 40 and 4 / 40, which is 0.2, so the square becomes 8 x 8
    // with two rows for each stripe. The photo shows the middle rows 2 to 5: red, red, blue, blue.
    // Stretched to 8 x 4, each stripe gets one row.
    const QVector<QRgb> fillRows{red, red, blue, blue}, stretchRows{green, red, blue, yellow};
    for (int y = 0; y < 4; ++y) {
        QCOMPARE(filled.pixel(4, y), fillRows[y]);
        QCOMPARE(stretched.pixel(4, y), stretchRows[y]);
    }
}

void TestFilmWorker::textureScaleIsClamped()
{
    QImage texture(4, 4, QImage::Format_ARGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            texture.setPixel(x, y, qRgb(x < 2 ? 60 : 200, 128, 128));
    const QString path = savePng(m_dir, "texture.png", texture);
    const QImage source = opaquePicture(4, 4);
    // A texture of two different columns is needed here, since a change of zoom moves the boundary
    // between 60 and 200 in red.
    auto textured = [&](double scale) {
        return film(source, {{"mode", "Texture"}, {"path", path}, {"scale", scale}, {"amount", 80}, {"base", 128}});
    };
    QVERIFY(!textured(0.1).isNull());
    // The lower bound is 0.5, so 0.1 gives the same tiling. The checks after it show that zoom
    // matters at this size and that the texture has an effect at all.
    QCOMPARE(textured(0.1), textured(0.5));
    QVERIFY(textured(0.5) != textured(1.0));
    QVERIFY(textured(1.0) != source);

    // A 1440-pixel short side doubles the zoom: at 0.5 the texture tiles at its own size.
    const QImage large = solid(1440, 2000, grey(128));
    const QImage big = film(large, {{"mode", "Texture"}, {"path", path}, {"scale", 0.5}, {"amount", 80}, {"base", 128}});
    QVERIFY(!big.isNull());
    // Column 0 falls on the dark half of the tile (60) and column 2 on the bright half (200).
    QVERIFY(qRed(big.pixel(0, 7)) < qRed(big.pixel(2, 7)));
    // The tile repeats every 4 pixels. Since 1439 = 4 * 359 + 3, the last column must match column
    // 3; a zoom slightly off would have drifted by then.
    QCOMPARE(big.pixel(0, 7), big.pixel(4, 7));
    QCOMPARE(big.pixel(3, 7), big.pixel(1439, 1999));
}

void TestFilmWorker::maskInvertTransparent()
{
    // Left half white, right half black: inverted, the photo stays where the mask is dark.
    const QString path = savePng(m_dir, "mask.png", halves(4, 4, 0xffffffffu, 0xff000000u));
    CoBrush transparent;
    transparent.setType(4);
    const QImage source = opaquePicture(4, 4);
    // The brush travels through the map in its string form, like the other settings.
    const QImage result = film(source, {{"mode", "Mask"}, {"path", path}, {"invert", true}, {"stretch", true},
                                        {"opacity", 100}, {"background", transparent.toString()}});
    QVERIFY(!result.isNull());
    for (int y = 0; y < 4; ++y) {
        // The left half of the mask is white and turns black when inverted, so the photo gives way
        // to the transparent background there. The right half keeps it.
        QCOMPARE(qAlpha(result.pixel(0, y)), 0);
        QCOMPARE(result.pixel(3, y), source.pixel(3, y));
    }
    // A white fill replaces the photo outside the mask (where it is dark) instead.
    const QImage filled = film(source, {{"mode", "Mask"}, {"path", path}, {"stretch", true}, {"opacity", 100},
                                        {"background", QString()}});
    // Without "invert" the halves change roles: the photo stays under the white half, and the fill
    // appears under the black one.
    QCOMPARE(filled.pixel(0, 2), source.pixel(0, 2));
    QCOMPARE(filled.pixel(3, 2), 0xffffffffu);
}

void TestFilmWorker::maskStampsAPatternMask()
{
    // A white square stamped once on a transparent 40 x 40 canvas keeps the photo only there.
    QImage stamp(10, 10, QImage::Format_ARGB32);
    stamp.fill(0xffffffffu);
    QVERIFY(stamp.save(m_dir.filePath("stamp.png")));
    // The description gives no picture file name; the stamp has to be found through the name it
    // shares with stamp.png in the same folder.
    QFile description(m_dir.filePath("stamp.ini"));
    QVERIFY(description.open(QIODevice::WriteOnly));
    description.write("[stamp]\ntype=pattern\npatternsize=40,40\npattern=10,20\n");
    // Closing flushes the text; the worker opens the same file by its path right afterwards.
    description.close();
    CoBrush transparent;
    transparent.setType(4);
    const QImage source = opaquePicture(40, 40);
    const QImage result = film(source, {{"mode", "Mask"}, {"path", description.fileName()}, {"stretch", true},
                                        {"opacity", 100}, {"background", transparent.toString()}});
    QVERIFY(!result.isNull());
    // Canvas and photo are both 40 x 40, so mask positions are photo positions. (10, 20) is the
    // place given in the description; (10, 5) shares its column but lies above the stamp, and (30,
    // 30) lies beyond it in both directions.
    QCOMPARE(result.pixel(10, 20), source.pixel(10, 20));
    QCOMPARE(qAlpha(result.pixel(30, 30)), 0);
    QCOMPARE(qAlpha(result.pixel(10, 5)), 0);
}

void TestFilmWorker::shiftedDifferenceSmall()
{
    const QImage small = opaquePicture(3, 3);
    // A 3 x 3 picture is too small to be shifted and comes back unchanged.
    QCOMPARE(shiftedDifference(small, 1, false, true), small);
    const QImage picture = opaquePicture(5, 5);
    const QImage moved = shiftedDifference(picture, 1, false, false);
    // A shift of 1 moves the content right and down, so (2, 3) shows what was at (1, 2). The
    // corner has no source pixel and becomes opaque black. With -1 the content moves the other
    // way.
    QCOMPARE(moved.pixel(0, 0), 0xff000000u);
    QCOMPARE(moved.pixel(2, 3), picture.pixel(1, 2));
    const QImage back = shiftedDifference(picture, -1, true, false);
    QCOMPARE(back.pixel(1, 2), picture.pixel(2, 3));
}

void TestFilmWorker::placementInStrips_data()
{
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QTransform>("transform");
    QTest::addColumn<bool>("stretch");
    // None of the heights 700, 513 and 600 divides evenly by 16, the largest thread count tried
    // below.
    QTest::newRow("cover, zoomed and moved") << QSize(300, 700) << QTransform() << false;
    QTest::newRow("stretched") << QSize(257, 513) << QTransform() << true;
    QTest::newRow("rotated first") << QSize(320, 600) << QTransform().rotate(12) << false;
}

void TestFilmWorker::placementInStrips()
{
    QFETCH(QSize, target);
    QFETCH(QTransform, transform);
    QFETCH(bool, stretch);
    const QImage picture = opaquePicture(90, 60, 17);
    // The last argument is the thread count. One thread gives the reference, which is first
    // checked against a plain QPainter drawing and then against 3 and 16 threads.
    const QImage one = placeLayer(picture, target, transform, 137, 30, -40, stretch, 1);
    // Painted at once by one painter, as the placement is defined.
    const QImage moved = transform.isIdentity() ? picture : picture.transformed(transform, Qt::FastTransformation);
    // Stretching keeps one factor per axis; covering takes the larger for both. For 90 x 60 on 300
    // x 700 these are 3.33 and 11.67, so both become 11.67 and the width overflows.
    double sx = double(target.width()) / moved.width(), sy = double(target.height()) / moved.height();
    if (!stretch)
        sx = sy = std::max(sx, sy);
    const double f = 1.37;
    QImage whole(target, QImage::Format_ARGB32_Premultiplied);
    whole.fill(0);
    QPainter painter(&whole);
    // The hints must match those of the placement, because the comparison below allows no
    // tolerance.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QTransform place;
    // Offsets are percentages of the overflow, rounded to whole pixels. In the first row the width
    // is 1.37 * 1050 = 1438.5, which is 1138.5 too wide, and 30 percent of that moves the layer
    // 342 to the right. Vertically, -40 percent of 259 gives -104.
    place.translate(target.width() * 0.5 + qRound(30 * (f * sx * moved.width() - target.width()) / 100.0),
                    target.height() * 0.5 + qRound(-40 * (f * sy * moved.height() - target.height()) / 100.0));
    place.scale(f * sx, f * sy);
    // QTransform applies the step added last first: the picture's centre moves to the origin, is
    // scaled there, and is then carried to the target's centre plus the offset.
    place.translate(-moved.width() * 0.5, -moved.height() * 0.5);
    painter.setTransform(place);
    painter.drawImage(0, 0, moved);
    painter.end();
    QCOMPARE(one, whole);
    for (int threads : {3, 16})
        QCOMPARE(placeLayer(picture, target, transform, 137, 30, -40, stretch, threads), one);
}

void TestFilmWorker::badLayerFilesCopy_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("kind");
    // Seven modes with five kinds of bad file make 35 rows. newRow copies its tag, so the
    // temporary string may go away.
    for (const char* mode : {"Film", "Overlay", "Texture", "Dirt", "LightLeak", "Mask", "3dlut"})
        for (const char* kind : {"missing", "fifo", "huge", "text", "folder"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(mode, kind))) << QString(mode) << QString(kind);
}

void TestFilmWorker::badLayerFilesCopy()
{
    QFETCH(QString, mode);
    QFETCH(QString, kind);
    // Mode and kind are both part of the name, so rows do not meet each other's files; mkfifo and
    // mkpath leave real objects behind in the shared folder.
    const QString stem = m_dir.filePath(mode + "-" + kind);
    QString path;
    if (kind == "missing") {
        path = stem + ".png";
    } else if (kind == "fifo") {
        path = stem + ".png";
        // Opening a FIFO for reading waits for a writer, and here there is none. A loader that
        // simply opened the path would hang the test instead of failing it.
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == "huge") {
        // A picture beyond the decode limits; a look file beyond the preset size.
        path = mode == "Film" ? writeFile(m_dir, mode + "-huge.acv", QByteArray(70 * 1024, '\0'))
                              : writeFile(m_dir, mode + "-huge.png", hugePngHeader());
    } else if (kind == "text") {
        path = writeFile(m_dir, mode + "-text.png", "not a picture\n");
    } else {
        path = stem + ".png";
        QVERIFY(QDir().mkpath(path));
    }
    if (mode == "Film" && kind != "huge")
        path.replace(".png", ".acv");
    // A table file gets its own .cube path in place of the one built above. The "huge" text claims
    // an edge of 100000, which would mean 10^15 entries, while the file holds just that one line.
    if (mode == "3dlut") {
        path = m_dir.filePath(mode + "-" + kind + ".cube");
        if (kind == "fifo")
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "text")
            writeFile(m_dir, mode + "-text.cube", "not a table\n");
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == "huge")
            writeFile(m_dir, mode + "-huge.cube", "LUT_3D_SIZE 100000\n");
    }
    const QImage source = opaquePicture(4, 4);
    // The map carries settings for several modes at once, so one call serves every row.
    const QImage result = film(source, {{"mode", mode}, {"path", path}, {"strength", 1.0}, {"opacity", 100},
                                        {"stretch", true}, {"shadow", true}, {"amount", 80}, {"base", 128}});
    if (mode == "Mask") {
        // No picture is an all-black mask: the white fill covers the photo.
        QCOMPARE(result, solid(4, 4, 0xffffffffu));
    } else {
        QCOMPARE(result, source);
    }
}

void TestFilmWorker::lightModesShareOneWorker()
{
    FilterWorkerController controller(3);
    FilterFilmWorker worker;
    worker.setController(&controller);
    // Resetting must work before any light mode has run and must not create the light worker; that
    // happens on first use.
    worker.resetCache(QVariant());
    QVERIFY(!worker.lightWorker());
    const QImage source = opaquePicture(4, 4);
    // A light mode without a path copies the photo, but it is enough to create the inner worker.
    QCOMPARE(worker.process(source, {{"mode", "Lensflare"}}, 0, 100), source);
    FilterLensFlareWorker* light = worker.lightWorker();
    QVERIFY(light);
    worker.process(source, {{"mode", "Bokeh"}, {"path", m_dir.filePath("a.len")}}, 0, 100);
    // The second mode must reuse the same object, and that object must run on the controller given
    // to the film worker.
    QCOMPARE(worker.lightWorker(), light);
    QCOMPARE(light->controller(), &controller);
}

void TestFilmWorker::progressThroughProcessor_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("withHistogram");
    QTest::newRow("film look with histograms") << "Film" << true;
    QTest::newRow("duotone look") << "Duotone" << false;
    QTest::newRow("overlay") << "Overlay" << false;
    QTest::newRow("dirt with shadow") << "Dirt" << false;
    QTest::newRow("texture") << "Texture" << false;
    QTest::newRow("3dlut with histograms") << "3dlut" << true;
}

void TestFilmWorker::progressThroughProcessor()
{
    QFETCH(QString, mode);
    QFETCH(bool, withHistogram);
    const QString picturePath =
        savePng(m_dir, "layer-" + mode + ".png", opaquePicture(16, 12, 31).convertToFormat(QImage::Format_ARGB32));
    // Film and Duotone get the built-in look; the other modes, 3dlut included, get the generated
    // PNG as their path.
    QVariantMap map{{"mode", mode}, {"path", mode == "Film" || mode == "Duotone" ? QString("@Cinema") : picturePath},
                    {"strength", 1.0}, {"opacity", 70}, {"shadow", true}, {"type", 2}, {"amount", 50}, {"base", 128},
                    {"blend", "multiply"}};
    // The map stores bare addresses of these two, so they are declared before the processor and
    // outlive it.
    Histogram result, original;
    if (withHistogram) {
        map.insert("histogram", ptr(&result));
        map.insert("histogramOriginal", ptr(&original));
    }
    const QImage source = generatedPicture(64, 48, 9);
    // Declared before the processor, which is given its address, so the worker is destroyed after
    // it.
    FilterFilmWorker worker;
    FilterProcessor processor;
    // The spies must be connected before process() starts, or early signals would be missed.
    QSignalSpy progress(&processor, &FilterProcessor::progressChanged);
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    processor.process(&worker, source, ActionProperty(QStringLiteral("Film"), map), 0, 20, 80);
    // wait() sees only signals that arrive after the call. If the work had already finished, it
    // would time out, and the second condition accepts the signal recorded earlier.
    QVERIFY(finished.wait(20000) || !finished.isEmpty());
    QCOMPARE(finished.first()[2].toInt(), 0);
    const QImage image = finished.first()[0].value<QImage>();
    QCOMPARE(image.size(), source.size());
    QVERIFY(!progress.isEmpty());
    // The caller asked for the range 20 to 80, so a layer pass may not report outside it, and the
    // last report must be exactly 80 even when a mode runs several passes.
    for (const QList<QVariant>& args : progress)
        QVERIFY2(args[0].toInt() >= 20 && args[0].toInt() <= 80, qPrintable(args[0].toString()));
    QCOMPARE(progress.last()[0].toInt(), 80);
    if (withHistogram) {
        QCOMPARE(original.total(0), 64 * 48);
        QCOMPARE(result.total(2), 64 * 48);
    }
    // film() runs the worker three more times and would refill the histograms. Dropping the keys
    // also shows that asking for histograms does not change the picture.
    map.remove("histogram");
    map.remove("histogramOriginal");
    QCOMPARE(image, film(source, map));
}

void TestFilmWorker::generatedLooks_data()
{
    QTest::addColumn<QString>("name");
    for (const char* name : {"basic/crossprocess", "basic/velvia", "basic/provia", "basic/portra", "basic/agfa",
                             "basic/Kinsfolk", "basic/Primavera", "free/Warm-Glow", "free/Cool-Mist", "zud/Fade-Soft"})
        QTest::newRow(name) << QString(name);
}

void TestFilmWorker::generatedLooks()
{
    QFETCH(QString, name);
    const QString folder = TestSupport::buildDir() + "/resources/generated-film/curves/";
    // The looks are made by a separate build step; without them the rows are skipped rather than
    // failed.
    if (!QFileInfo::exists(folder))
        QSKIP("the resource bundle's looks are not generated in this build");
    const QString path = folder + name + ".acv";
    Curve curve;
    // The file is loaded on its own first because the worker answers an unreadable look with a
    // plain copy. A failure here points to the file, a failure at the end to the worker.
    QVERIFY(curve.loadFile(path));
    const QImage source = opaquePicture(4, 4);
    const QImage look = film(source, {{"mode", "Film"}, {"path", path}, {"strength", 1.0}});
    QVERIFY(!look.isNull());
    QVERIFY(look != source);
}

// Supplies main() with an application object. The .moc include after it is needed because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestFilmWorker)
#include "tst_filmworker.moc"
