/*
 * Runs the colour-key and colour-replacement kernels on small pictures and checks the resulting
 * pixels, masks and distance tables. Kernels are chosen by name and take their settings from a
 * QVariantMap; Lab tables and masks travel in that map as addresses, so the buffers behind them
 * have to outlive the run. Solid pictures pin down hand-calculated values, while generated
 * pictures check rules such as limits, the change mask and independence from the band count. The
 * helpers at the top build colours, tables and parameter maps, and state in integers what a kernel
 * is expected to produce.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Packs the channels without masking, so each must be within 0..255; a larger or negative value
// would spill into its neighbours. Colours meant as premultiplied pixels need r, g and b no
// greater than a, and nothing here enforces that.
quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Comparing pixels as hex text makes a failed QCOMPARE show the channels, for example ff00ff00
// instead of 4278255360. Leading zeros are dropped, so a fully transparent black pixel prints as
// 0.
QString hex(quint32 v)
{
    return QString::number(v, 16);
}

struct Lab {
    float L, a, b;
};

// Ignores alpha: 0x00a05030 and 0xffa05030 give the same Lab values. The colour bytes go in as
// stored, with no division by alpha, so a half-transparent premultiplied pixel is measured by its
// darkened bytes.
Lab labOf(quint32 c)
{
    Lab lab;
    ColorUtil::rgbToLab((c >> 16) & 0xff, (c >> 8) & 0xff, c & 0xff, &lab.L, &lab.a, &lab.b);
    return lab;
}

// The Lab table of a picture, as the conversion kernel fills it.
std::vector<float> labTableOf(const QImage& img)
{
    std::vector<float> t;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const Lab lab = labOf(px(img, x, y));
            // Three floats per pixel, row after row without padding, so pixel (x, y) starts at
            // index 3 * (y * width + x). LabDistance is tested against this same layout.
            t.insert(t.end(), {lab.L, lab.a, lab.b});
        }
    }
    return t;
}

// A table in which every pixel lies `distance` lightness units from the key.
std::vector<float> tableAround(quint32 key, float distance, int pixels)
{
    // Only L is moved and a and b stay equal to the key's, so a Euclidean difference equals the
    // given distance up to float rounding. That lets a test choose the distance directly, whatever
    // colour the picture itself has.
    const Lab k = labOf(key);
    std::vector<float> t;
    for (int i = 0; i < pixels; ++i)
        t.insert(t.end(), {k.L + distance, k.a, k.b});
    return t;
}

QImage zeroMask(QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    // QImage leaves fresh pixel memory uninitialised, so the fill is what makes the starting value
    // 0 certain. Tests that expect 0 where a kernel leaves the mask alone depend on it.
    mask.fill(0);
    return mask;
}

// The four corners of a trapezoid: rising from hr0 to hr1, full effect up to hr2, falling to hr3.
// The corners may run across 0, as in 340, 350, 10, 20.
QVariantMap hueKey(int hr0, int hr1, int hr2, int hr3)
{
    return {{"hr0", hr0}, {"hr1", hr1}, {"hr2", hr2}, {"hr3", hr3}};
}

// saturation and lightness are percentages around 0, and their default of 0 means no change. The
// order of the arguments is colour, new hue, tolerance, which is easy to mix up as the last two
// are both int.
QVariantMap replacing(quint32 colour, int newHue, int tolerance, int saturation = 0, int lightness = 0)
{
    return {{"color", colour}, {"newHue", newHue}, {"tolerance", tolerance}, {"saturation", saturation},
            {"lightness", lightness}};
}

// p moved toward the new colour by a percentage, channel by channel in integers.
quint32 mixedBy(quint32 p, int r, int g, int b, int percent)
{
    // Integer division truncates toward zero, so a falling channel ends up slightly high. From 255
    // to 0 at 25 percent, -6375 / 100 is -63 and the result is 192, not 191. Alpha is carried over
    // unmixed.
    auto ch = [percent](int from, int to) { return from + (to - from) * percent / 100; };
    return argb(int(p >> 24), ch((p >> 16) & 0xff, r), ch((p >> 8) & 0xff, g), ch(p & 0xff, b));
}

quint32 hsl(int a, int h, int s, int l)
{
    int r, g, b;
    ColorUtil::hslToRgb(h, s, l, &r, &g, &b);
    // Capping each channel at alpha keeps the pixel valid as premultiplied. With alpha 255 the cap
    // has no effect.
    return argb(a, std::min(r, a), std::min(g, a), std::min(b, a));
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The pairing is by name alone, so a rename has to change both, and the column names
// and types must match the QFETCH calls.
class TestKeyKernels : public QObject {
    Q_OBJECT

private slots:
    void hueKeys_data();
    void hueKeys();
    void greyIsNeverHueKeyed();
    void distanceKeys_data();
    void distanceKeys();
    void distanceCutNeverRaisesTheMask();
    void changeMaskMarksExactlyTheChangedPixels_data();
    void changeMaskMarksExactlyTheChangedPixels();
    void labDistances_data();
    void labDistances();
    void colorReplacement_data();
    void colorReplacement();
    void hueReplacement_data();
    void hueReplacement();
    void newHueIsTakenIntoOneTurn_data();
    void newHueIsTakenIntoOneTurn();
    void missingTablesWriteNothing_data();
    void missingTablesWriteNothing();
    void valuesBeyondTheirRangesActAsTheLimits_data();
    void valuesBeyondTheirRangesActAsTheLimits();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

void TestKeyKernels::hueKeys_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("expected");
    const QVariantMap green = hueKey(90, 100, 140, 150);
    QTest::newRow("hue 120 in 90..150 is removed") << "Chromakey" << green << argb(255, 0, 255, 0) << 0u;
    QTest::newRow("pure red is kept") << "Chromakey" << green << argb(255, 255, 0, 0) << argb(255, 255, 0, 0);
    // The pixels are premultiplied, so keeping half scales colour and alpha together: 255, 112,
    // 144, 112 becomes 127, 56, 72, 56, with 127.5 truncated to 127. This row and the next have a
    // hue near or at 120, inside the full range, so it is the low saturation or low value of 32
    // that softens the removal.
    QTest::newRow("saturation 32 keeps half the alpha") << "Chromakey" << green << argb(255, 112, 144, 112)
                                                        << argb(127, 56, 72, 56);
    QTest::newRow("value 32 keeps half the alpha") << "Chromakey" << green << argb(255, 0, 32, 0)
                                                   << argb(127, 0, 16, 0);
    // Green plus 106 of blue is hue 120 + 60 * 106 / 255, about 145. That is the middle of the
    // falling ramp 140..150, so half of the pixel stays and 106 becomes 53.
    QTest::newRow("hue 145 on the falling ramp") << "Chromakey" << green << argb(255, 0, 255, 106)
                                                 << argb(127, 0, 127, 53);
    const QVariantMap acrossZero = hueKey(340, 350, 10, 20);
    QTest::newRow("hue 5 across 0 is removed") << "Chromakey" << acrossZero << argb(255, 255, 21, 0) << 0u;
    QTest::newRow("hue 345 across 0 is half removed") << "Chromakey" << acrossZero << argb(255, 255, 0, 68)
                                                      << argb(127, 127, 0, 34);
    QTest::newRow("hue 30 outside a range across 0") << "Chromakey" << acrossZero << argb(255, 255, 128, 0)
                                                     << argb(255, 255, 128, 0);
    // The brightness key uses the same four corners, and its rows fit a value stretched to 0..360.
    // Value 38 gives 38 * 360 / 255, about 54, the middle of the ramp 36..72, so half is removed;
    // value 60 gives about 85 and lies outside.
    const QVariantMap dark = hueKey(0, 0, 36, 72);
    QTest::newRow("black on a black key is removed") << "ChromakeyBW" << dark << argb(255, 0, 0, 0) << 0u;
    QTest::newRow("value 38 on a black key is half removed") << "ChromakeyBW" << dark << argb(255, 38, 38, 38)
                                                             << argb(127, 19, 19, 19);
    QTest::newRow("value 60 is above a black key") << "ChromakeyBW" << dark << argb(255, 60, 60, 60)
                                                   << argb(255, 60, 60, 60);
    // The mirror image of the black key: 255 stretches to 360, the upper end of the range. The
    // pixel 255, 120, 120 has the same full value as white, so only its saturation can keep it.
    const QVariantMap white = hueKey(288, 324, 360, 360);
    QTest::newRow("white on a white key is removed") << "ChromakeyBW" << white << argb(255, 255, 255, 255) << 0u;
    QTest::newRow("saturated colour is kept from a white key") << "ChromakeyBW" << white << argb(255, 255, 120, 120)
                                                               << argb(255, 255, 120, 120);
}

void TestKeyKernels::hueKeys()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    QFETCH(quint32, source);
    QFETCH(quint32, expected);
    // Three bands cannot divide four rows evenly, and each pixel is checked, so a row lost or
    // handled twice at a band border would show up as a wrong colour.
    const QImage out = runKernel(3, kernel, solid(3, 4, source), parameters);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(hex(px(out, x, y)), hex(expected));
}

void TestKeyKernels::greyIsNeverHueKeyed()
{
    // Row 0 holds the 256 greys, row 1 darker greys made with 128. Halving v keeps those at 127 or
    // less, below 128. The key spans the whole circle, so a grey that was treated as having some
    // hue would be removed.
    QImage ramp(256, 2, QImage::Format_ARGB32_Premultiplied);
    for (int v = 0; v < 256; ++v) {
        reinterpret_cast<quint32*>(ramp.scanLine(0))[v] = grey(v);
        reinterpret_cast<quint32*>(ramp.scanLine(1))[v] = grey(v / 2, 128);
    }
    QCOMPARE(runKernel(3, "Chromakey", ramp, hueKey(0, 0, 359, 359)), ramp);
}

void TestKeyKernels::distanceKeys_data()
{
    QTest::addColumn<int>("feathering");
    QTest::addColumn<float>("distance");
    QTest::addColumn<quint32>("expected");
    // Tolerance 30: t = 9.9; feathering 50 gives the soft band 8.91..10.89.
    const quint32 source = argb(255, 200, 100, 50);
    // The middle of the band keeps half: 200, 100, 50 becomes 100, 50, 25. The band is a tenth of
    // t to either side at feathering 50. At feathering 0 it shrinks to a hard cut at 9.9, which
    // the rows at 9.8 and 10 enclose.
    QTest::newRow("distance 9.9 keeps half the alpha") << 50 << 9.9f << argb(127, 100, 50, 25);
    QTest::newRow("distance 12 is unchanged") << 50 << 12.0f << source;
    QTest::newRow("distance 5 is removed") << 50 << 5.0f << 0u;
    QTest::newRow("distance 0 is removed") << 50 << 0.0f << 0u;
    QTest::newRow("no feathering: distance 9.8 is removed") << 0 << 9.8f << 0u;
    QTest::newRow("no feathering: distance 10 is unchanged") << 0 << 10.0f << source;
}

void TestKeyKernels::distanceKeys()
{
    QFETCH(int, feathering);
    QFETCH(float, distance);
    QFETCH(quint32, expected);
    const quint32 key = 0xff20c040u;
    const QImage source = solid(5, 3, argb(255, 200, 100, 50));
    // One entry for each of the 5 * 3 pixels. The distances come from this table and not from the
    // picture, whose colour is nowhere near the key.
    const std::vector<float> table = tableAround(key, distance, 15);
    const QVariantMap params{{"color", key}, {"tolerance", 30}, {"feathering", feathering},
                             {"labTable", ptr(table.data())}};
    const QImage out = runKernel(3, "ChromakeyDistance", source, params);
    // A table distance of 9.9 in floats lands a hair off the band's middle: the colour bytes of
    // the half-kept pixel may truncate one lower, the alpha (127.5) may not.
    const bool half = (expected >> 24) == 127;
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            const quint32 p = px(out, x, y);
            if (!half) {
                QCOMPARE(hex(p), hex(expected));
                continue;
            }
            QCOMPARE(int(p >> 24), 127);
            for (int shift : {0, 8, 16}) {
                const int got = (p >> shift) & 0xff, want = (expected >> shift) & 0xff;
                // Only a shortfall of one is accepted. A colour byte one too high fails, as does
                // any change in alpha, which is compared exactly above.
                QVERIFY2(got == want || got == want - 1, qPrintable(hex(p)));
            }
        }
    }

    // The cut-out form scales the mask by the same band.
    QImage in(source.size(), QImage::Format_Grayscale8);
    in.fill(200);
    QImage cut = zeroMask(source.size());
    QVariantMap cutParams = params;
    cutParams.insert("mask", ptr(&in));
    cutParams.insert("dstMask", ptr(&cut));
    runKernel(3, "ChromakeyDistanceCut", source, cutParams);
    // A mask value of 200 tells the two ways of combining apart: in the middle of the band the
    // expected result is 127, the band's own value, where a product would give 100. Outside the
    // band the mask keeps its 200, and inside the key it drops to 0.
    const int want = expected == 0 ? 0 : expected == px(source, 0, 0) ? 200 : 127;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            QCOMPARE(int(cut.constScanLine(y)[x]), want);
}

void TestKeyKernels::distanceCutNeverRaisesTheMask()
{
    const QImage source = generatedPicture(29, 21, 5);
    const std::vector<float> table = labTableOf(source);
    QImage in(source.size(), QImage::Format_Grayscale8);
    // The steps 31 and 17 spread the mask over the range 0..255, so neighbouring pixels start from
    // very different values and both outcomes, lowered and kept, can occur.
    for (int y = 0; y < in.height(); ++y)
        for (int x = 0; x < in.width(); ++x)
            in.scanLine(y)[x] = uchar((x * 31 + y * 17) % 256);
    int lowered = 0, kept = 0;
    for (int type : {0, 2, 3, 4}) {
        QImage out = zeroMask(source.size());
        runKernel(3, "ChromakeyDistanceCut", source,
                  {{"color", 0xff808080u}, {"type", type}, {"tolerance", 120}, {"feathering", 80},
                   {"labTable", ptr(table.data())}, {"mask", ptr(&in)}, {"dstMask", ptr(&out)}});
        for (int y = 0; y < in.height(); ++y) {
            for (int x = 0; x < in.width(); ++x) {
                QVERIFY(out.constScanLine(y)[x] <= in.constScanLine(y)[x]);
                (out.constScanLine(y)[x] < in.constScanLine(y)[x] ? lowered : kept)++;
            }
        }
    }
    // The comparison inside the loop would also hold if the mask were merely copied or cleared.
    // Requiring more than 50 of each outcome over the four difference types shows that the key
    // really selects.
    QVERIFY(lowered > 50 && kept > 50);
}

void TestKeyKernels::changeMaskMarksExactlyTheChangedPixels_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("hue key") << "Chromakey" << hueKey(60, 90, 180, 240);
    QTest::newRow("brightness key") << "ChromakeyBW" << hueKey(0, 20, 60, 120);
    QTest::newRow("distance key") << "ChromakeyDistance"
                                  << QVariantMap{{"color", 0xff30a040u}, {"tolerance", 100}, {"feathering", 60}};
    QTest::newRow("colour replacement")
        << "ColorReplacement"
        << QVariantMap{{"color", 0xff30a040u}, {"tolerance", 60}, {"newHue", 300}, {"saturation", 20}};
    QTest::newRow("hue replacement") << "HueReplacement" << replacing(0xff30a040u, 300, 60, -30, 20);
    QTest::newRow("hue replacement, black") << "HueReplacementBlack" << replacing(0xff101010u, 200, 80);
    QTest::newRow("hue replacement, low saturation")
        << "HueReplacementSat" << replacing(0xff807878u, 40, 90, 30, -20);
}

void TestKeyKernels::changeMaskMarksExactlyTheChangedPixels()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    const QImage source = generatedPicture(37, 23, 9);
    const std::vector<float> table = labTableOf(source);
    QImage mask = zeroMask(source.size());
    // The table is handed to each kernel in the list, including hue and brightness keys that are
    // not tested for needing it, so one test body serves them all.
    parameters.insert("labTable", ptr(table.data()));
    parameters.insert("maskBitmapPtr", ptr(&mask));
    const QImage out = runKernel(3, kernel, source, parameters);
    int changed = 0;
    for (int y = 0; y < source.height(); ++y) {
        for (int x = 0; x < source.width(); ++x) {
            // The comparison is exact, so a pixel that a kernel selects but leaves at the same
            // value must stay 0 in the mask. A mark set from the weight alone, without comparing
            // old and new pixel, would fail here.
            const bool differs = px(out, x, y) != px(source, x, y);
            changed += differs;
            QCOMPARE(int(mask.constScanLine(y)[x]), differs ? 255 : 0);
            const quint32 p = px(out, x, y);
            // Red and blue above alpha would break the premultiplied format, for instance when a
            // new hue is written to a half-transparent pixel without capping it.
            QVERIFY(int((p >> 16) & 0xff) <= int(p >> 24) && int(p & 0xff) <= int(p >> 24));
        }
    }
    // At least one pixel must stay untouched and more than 10 must change, so that both mask
    // values are really exercised.
    QVERIFY(changed > 10 && changed < source.width() * source.height());
}

// Types 2, 3 and 4 select their own formula; other numbers fall back to CIE76, which the rows for
// 1 and 7 check.
void TestKeyKernels::labDistances_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("CIE76") << 0;
    QTest::newRow("type 1 is CIE76") << 1;
    QTest::newRow("CIE94") << 2;
    QTest::newRow("CIEDE2000") << 3;
    QTest::newRow("CMC") << 4;
    QTest::newRow("type 7 is CIE76") << 7;
}

void TestKeyKernels::labDistances()
{
    QFETCH(int, type);
    const quint32 reference = 0x00a05030u; // alpha 0: the colour bytes alone count
    const Lab k = labOf(reference);
    // Equal, then (3, 4, 0) and (0, 0, -12) away, then a far colour, over two rows.
    std::vector<float> table{k.L, k.a, k.b, k.L + 3, k.a + 4, k.b, k.L, k.a, k.b - 12, 90.0f, -40.0f, 70.0f,
                             k.L, k.a, k.b, 10.0f, 5.0f, 5.0f};
    // A start value of -1 cannot be a distance, so an entry that the kernel skips fails the check
    // for d >= 0 below. The picture is plain black because the distances come from the table
    // alone.
    std::vector<float> distances(6, -1.0f);
    runKernel(3, "LabDistance", solid(3, 2, 0xff000000u),
              {{"color", reference}, {"type", type}, {"labTable", ptr(table.data())}, {"dTable", ptr(distances.data())}});
    // Entries 0 and 4 both equal the reference. Entry 4 lies in the second row of the 3 by 2
    // picture, so it also catches a wrong row offset into the table.
    QCOMPARE(distances[0], 0.0f);
    QCOMPARE(distances[4], 0.0f);
    for (float d : distances)
        QVERIFY(d >= 0.0f);
    const bool euclidean = type != 2 && type != 3 && type != 4;
    if (euclidean) {
        // The lengths are chosen to come out whole: offsets 3 and 4 give 5, and -12 gives 12. The
        // small allowance covers the rounding when an offset is added to k.
        QVERIFY(std::fabs(distances[1] - 5.0f) < 1e-4f);
        QVERIFY(std::fabs(distances[2] - 12.0f) < 1e-4f);
    }
    // The reference is the first triple of the difference.
    for (int i = 0; i < 6; ++i) {
        // The argument order matters, because CIE94 and CMC weight the difference by the chroma of
        // the first colour. Swapping reference and table entry would change the results for those
        // types.
        const float want = float(std::fabs(ColorUtil::deltaE(type, k.L, k.a, k.b, table[3 * i], table[3 * i + 1],
                                                             table[3 * i + 2])));
        QCOMPARE(distances[size_t(i)], want);
    }
    QVERIFY(distances[3] > distances[1]);
}

void TestKeyKernels::colorReplacement_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<float>("distance");
    QTest::addColumn<quint32>("expected");
    const quint32 red = 0xffff0000u;
    const QVariantMap toGreen{{"color", red}, {"newHue", 120}, {"tolerance", 20}};
    QTest::newRow("the chosen colour takes the new hue") << toGreen << red << 0.0f << hsl(255, 120, 255, 128);
    // The weight is the square of the remaining share: (1 - 9.99 / 20) squared is 0.2505, or 25
    // percent once truncated. At exactly 10 a tiny float error could push it to 24, hence 9.99.
    QTest::newRow("near half the tolerance mixes 25 percent")
        << toGreen << red << 9.99f << 0u; // the expected mix is made in the test body
    QTest::newRow("at the tolerance nothing changes") << toGreen << red << 20.0f << red;
    QTest::newRow("tolerance 0 changes nothing") << QVariantMap{{"color", red}, {"newHue", 120}} << red << 0.0f << red;
    // Pixel 200, 40, 40 has lightness 120 and HSL saturation 170. Lightness -100 moves the 120
    // down to the smallest channel, 40, and the next row moves it up to the largest, 200; hue and
    // saturation stay.
    QTest::newRow("lightness -100 gives the smallest channel")
        << QVariantMap{{"color", red}, {"newHue", 0}, {"tolerance", 20}, {"lightness", -100}} << argb(255, 200, 40, 40)
        << 0.0f << hsl(255, 0, 170, 40);
    QTest::newRow("lightness 100 gives the largest channel")
        << QVariantMap{{"color", red}, {"newHue", 0}, {"tolerance", 20}, {"lightness", 100}} << argb(255, 200, 40, 40)
        << 0.0f << hsl(255, 0, 170, 200);
    QTest::newRow("saturation -100 makes grey")
        << QVariantMap{{"color", red}, {"newHue", 0}, {"tolerance", 20}, {"saturation", -100}}
        << argb(255, 200, 40, 40) << 0.0f << argb(255, 120, 120, 120);
    // Pixel 160, 100, 100 has lightness 130 and saturation 60 * 255 / 250, truncated to 61, so
    // doubling it gives 122.
    QTest::newRow("saturation 100 doubles the saturation")
        << QVariantMap{{"color", red}, {"newHue", 0}, {"tolerance", 20}, {"saturation", 100}}
        << argb(255, 160, 100, 100) << 0.0f << hsl(255, 0, 122, 130);
    // The hue is moved by new hue minus chosen hue, and a grey counts as -1 here: 119 + 1 turns
    // red into hue 120. Red is selected although the chosen colour is grey because the table sets
    // its distance to 0.
    QTest::newRow("a grey colour shifts by the new hue plus one")
        << QVariantMap{{"color", 0xff808080u}, {"newHue", 119}, {"tolerance", 20}} << red << 0.0f
        << hsl(255, 120, 255, 128);
    QTest::newRow("a transparent pixel stays transparent") << toGreen << 0u << 0.0f << 0u;
}

void TestKeyKernels::colorReplacement()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(quint32, source);
    QFETCH(float, distance);
    QFETCH(quint32, expected);
    if (QByteArray(QTest::currentDataTag()) == "near half the tolerance mixes 25 percent") {
        const quint32 green = hsl(255, 120, 255, 128);
        expected = mixedBy(source, (green >> 16) & 0xff, (green >> 8) & 0xff, green & 0xff, 25);
        QVERIFY(expected != source && expected != green);
    }
    const QImage image = solid(4, 3, source);
    // The table is built around the chosen colour, not around the source pixel. Each row can
    // therefore combine any pixel colour with any distance.
    const std::vector<float> table = tableAround(parameters.value("color").toUInt(), distance, 12);
    parameters.insert("labTable", ptr(table.data()));
    const QImage out = runKernel(3, "ColorReplacement", image, parameters);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(hex(px(out, x, y)), hex(expected));
}

void TestKeyKernels::hueReplacement_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("expected");
    const QVariantMap redToBlue = replacing(0xffff0000u, 240, 30);
    QTest::newRow("red becomes blue at full weight") << "HueReplacement" << redToBlue << argb(255, 255, 0, 0)
                                                     << hsl(255, 240, 255, 128);
    // Hue 15 is half the tolerance away: weight 0.25, so 25 percent of hue 255.
    const quint32 hue15 = argb(255, 255, 64, 0);
    const quint32 at255 = hsl(255, 255, 255, 128);
    QTest::newRow("hue 15 gets opacity 25 and hue 255")
        << "HueReplacement" << redToBlue << hue15
        << mixedBy(hue15, (at255 >> 16) & 0xff, (at255 >> 8) & 0xff, at255 & 0xff, 25);
    // Hue 30 lies exactly at the tolerance, where the weight has fallen to 0, so the upper end is
    // excluded.
    QTest::newRow("hue 30 has weight 0") << "HueReplacement" << redToBlue << argb(255, 255, 128, 0)
                                         << argb(255, 255, 128, 0);
    QTest::newRow("grey never changes") << "HueReplacement" << replacing(0xffff0000u, 240, 180)
                                        << argb(255, 90, 90, 90) << argb(255, 90, 90, 90);
    QTest::newRow("a grey colour changes nothing") << "HueReplacement" << replacing(0xff808080u, 240, 180)
                                                   << argb(255, 255, 0, 0) << argb(255, 255, 0, 0);
    // The short way from 350 to 10 runs through 0 and is 20 degrees, not 340. At tolerance 20 that
    // is weight 0. The later row with tolerance 40 gets (1 - 20 / 40) squared, 25 percent, and the
    // shift 100 - 350 = -250 takes hue 10 to -240, which is 120 after wrapping.
    QTest::newRow("hue 350 to hue 10 is 20 degrees") << "HueReplacement" << replacing(0xffff002fu, 100, 20)
                                                     << argb(255, 255, 43, 0) << argb(255, 255, 43, 0);
    const quint32 hue10 = argb(255, 255, 43, 0);
    const quint32 at120 = hsl(255, 120, 255, 128);
    QTest::newRow("hue 350 to hue 10 is half of 40 degrees")
        << "HueReplacement" << replacing(0xffff002fu, 100, 40) << hue10
        << mixedBy(hue10, (at120 >> 16) & 0xff, (at120 >> 8) & 0xff, at120 & 0xff, 25);
    // Red's smallest channel is 0 and its largest 255, so lightness -100 ends in black and
    // lightness 100 in white, whatever the new hue.
    QTest::newRow("lightness -100 pulls to the smallest channel")
        << "HueReplacement" << replacing(0xffff0000u, 240, 30, 0, -100) << argb(255, 255, 0, 0)
        << argb(255, 0, 0, 0);
    QTest::newRow("lightness 100 washes out to the value")
        << "HueReplacement" << replacing(0xffff0000u, 240, 30, 0, 100) << argb(255, 255, 0, 0)
        << argb(255, 255, 255, 255);
    QTest::newRow("black goes to the mid-tone of the new hue") << "HueReplacementBlack"
                                                               << replacing(0xff000000u, 0, 40)
                                                               << argb(255, 0, 0, 0) << argb(255, 128, 64, 64);
    // Selection here goes by value, not hue: 20 of 40 leaves (1 - 0.5) squared, 25 percent. Mixed
    // toward 128, 64, 64 that gives 20 + 27 = 47 and 20 + 11 = 31.
    QTest::newRow("value 20 of 40 mixes 25 percent") << "HueReplacementBlack" << replacing(0xff000000u, 0, 40)
                                                     << argb(255, 20, 20, 20) << argb(255, 47, 31, 31);
    QTest::newRow("value 40 of 40 is not selected") << "HueReplacementBlack" << replacing(0xff000000u, 0, 40)
                                                    << argb(255, 40, 10, 10) << argb(255, 40, 10, 10);
    QTest::newRow("a transparent pixel stays transparent") << "HueReplacementBlack"
                                                           << replacing(0xff000000u, 0, 40) << 0u << 0u;
    QTest::newRow("grey at the colour's value takes the pure hue")
        << "HueReplacementSat" << replacing(0xff808080u, 120, 40) << argb(255, 128, 128, 128)
        << argb(255, 0, 255, 0);
    // Pixel 128, 64, 64 has the same value as the chosen colour and the tolerance is wide, so its
    // saturation of 64 * 255 / 128, truncated to 127, is what excludes it.
    QTest::newRow("saturation 127 is never selected")
        << "HueReplacementSat" << replacing(0xff808080u, 120, 200) << argb(255, 128, 64, 64)
        << argb(255, 128, 64, 64);
    QTest::newRow("tolerance 0 changes nothing") << "HueReplacementSat" << replacing(0xff808080u, 120, 0)
                                                 << argb(255, 128, 128, 128) << argb(255, 128, 128, 128);
}

void TestKeyKernels::hueReplacement()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    QFETCH(quint32, source);
    QFETCH(quint32, expected);
    const QImage out = runKernel(3, kernel, solid(3, 5, source), parameters);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            QCOMPARE(hex(px(out, x, y)), hex(expected));
}

void TestKeyKernels::newHueIsTakenIntoOneTurn_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<int>("turns");
    for (int turns : {-3, -1, 1, 5}) {
        QTest::addRow("hue replacement, %d turns", turns) << "HueReplacement" << 0xff30a040u << turns;
        QTest::addRow("hue replacement, black, %d turns", turns) << "HueReplacementBlack" << 0xff101010u << turns;
        QTest::addRow("hue replacement, low saturation, %d turns", turns)
            << "HueReplacementSat" << 0xff807878u << turns;
        QTest::addRow("colour replacement, %d turns", turns) << "ColorReplacement" << 0xff30a040u << turns;
    }
}

// The new hue counts modulo 360, also below zero: -3 turns make 75 - 1080 = -1005. In C++ -1005 %
// 360 is -285, so a bare remainder would not be enough to get back to 75.
void TestKeyKernels::newHueIsTakenIntoOneTurn()
{
    QFETCH(QString, kernel);
    QFETCH(quint32, colour);
    QFETCH(int, turns);
    const QImage source = generatedPicture(31, 19, 4);
    const std::vector<float> table = labTableOf(source);
    QVariantMap params = replacing(colour, 75, 90, 20, -10);
    params.insert("labTable", ptr(table.data()));
    const QImage once = runKernel(3, kernel, source, params);
    // Without a visible change in the first run, the comparison below would hold for a kernel that
    // does nothing.
    QVERIFY(once != source);
    params.insert("newHue", 75 + 360 * turns);
    QCOMPARE(runKernel(3, kernel, source, params), once);
}

void TestKeyKernels::missingTablesWriteNothing_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("distance key without a table")
        << "ChromakeyDistance" << QVariantMap{{"color", 0xff00ff00u}, {"tolerance", 100}};
    QTest::newRow("colour replacement without a table")
        << "ColorReplacement" << QVariantMap{{"color", 0xff00ff00u}, {"tolerance", 100}, {"newHue", 10}};
}

void TestKeyKernels::missingTablesWriteNothing()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    const QImage marker = solid(5, 4, 0x80402010u);
    // The marker is passed as the prepared output picture. Getting it back unchanged shows that
    // the kernel wrote no pixel at all, not even a copy of the source.
    QCOMPARE(runKernel(3, kernel, generatedPicture(5, 4), parameters, KernelWorker::Rows, marker), marker);
    // Nor do the table-only kernels without their tables.
    std::vector<float> distances(20, -1.0f);
    const QImage source = generatedPicture(5, 4);
    const std::vector<float> table = labTableOf(source);
    // Only the output table is given, the Lab table is absent, so the -1 entries have to survive.
    runKernel(3, "LabDistance", source, {{"dTable", ptr(distances.data())}});
    QVERIFY(std::all_of(distances.begin(), distances.end(), [](float d) { return d == -1.0f; }));
    QImage in(source.size(), QImage::Format_Grayscale8);
    in.fill(77);
    // With no dstMask there is no output to compare; the call only has to return. The second call
    // leaves out the input mask instead, and there the prepared 99 must remain.
    runKernel(3, "ChromakeyDistanceCut", source, {{"labTable", ptr(table.data())}, {"mask", ptr(&in)}});
    QImage out(source.size(), QImage::Format_Grayscale8);
    out.fill(99);
    // copy() makes a deep copy that shares no pixels with out, so a write into out could not
    // change the reference as well.
    const QImage untouched = out.copy();
    runKernel(3, "ChromakeyDistanceCut", source, {{"labTable", ptr(table.data())}, {"dstMask", ptr(&out)}});
    QCOMPARE(out, untouched);
}

// Each row pairs an excessive setting with the limit it must equal: tolerance stops at 180,
// saturation and lightness at -100 and 100. The other settings are the same on both sides, so a
// difference can only come from the limiting.
void TestKeyKernels::valuesBeyondTheirRangesActAsTheLimits_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("beyond");
    QTest::addColumn<QVariantMap>("limit");
    QTest::newRow("hue replacement, tolerance 1000") << "HueReplacement" << replacing(0xffc06030u, 200, 1000, 40, -30)
                                                     << replacing(0xffc06030u, 200, 180, 40, -30);
    QTest::newRow("hue replacement, saturation 500 and lightness -700")
        << "HueReplacement" << replacing(0xffc06030u, 200, 70, 500, -700) << replacing(0xffc06030u, 200, 70, 100, -100);
    QTest::newRow("hue replacement, black, lightness 250") << "HueReplacementBlack"
                                                           << replacing(0xff101010u, 200, 90, 0, 250)
                                                           << replacing(0xff101010u, 200, 90, 0, 100);
    QTest::newRow("colour replacement, tolerance 999 and saturation -300")
        << "ColorReplacement" << replacing(0xffc06030u, 200, 999, -300, 20) << replacing(0xffc06030u, 200, 180, -100, 20);
    // The text replaces the colour under the same key. A string that is no number converts to 0 in
    // a QVariant, and the other side of the pair passes 0 as its colour.
    QVariantMap textColour = replacing(0xffc06030u, 200, 90, 10, 10);
    textColour.insert("color", QStringLiteral("no colour"));
    QTest::newRow("colour replacement, a colour that is text is black")
        << "ColorReplacement" << textColour << replacing(0, 200, 90, 10, 10);
}

void TestKeyKernels::valuesBeyondTheirRangesActAsTheLimits()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, beyond);
    QFETCH(QVariantMap, limit);
    const QImage source = generatedPicture(29, 23, 6);
    const std::vector<float> table = labTableOf(source);
    beyond.insert("labTable", ptr(table.data()));
    limit.insert("labTable", ptr(table.data()));
    QCOMPARE(runKernel(3, kernel, source, beyond), runKernel(3, kernel, source, limit));
}

void TestKeyKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("hue key") << "Chromakey" << hueKey(300, 340, 40, 90);
    QTest::newRow("brightness key") << "ChromakeyBW" << hueKey(0, 30, 90, 200);
    // Each difference formula gets its own row, since each one decides differently which pixels
    // fall inside the tolerance.
    for (int type : {0, 2, 3, 4}) {
        QTest::addRow("distance key, type %d", type)
            << "ChromakeyDistance"
            << QVariantMap{{"color", 0xffc06030u}, {"type", type}, {"tolerance", 90}, {"feathering", 70}};
    }
    QTest::newRow("colour replacement")
        << "ColorReplacement"
        << QVariantMap{{"color", 0xffc06030u}, {"tolerance", 90}, {"newHue", 200}, {"saturation", -40}, {"lightness", 30}};
    QTest::newRow("hue replacement") << "HueReplacement" << replacing(0xffc06030u, 200, 70, 40, -30);
    QTest::newRow("hue replacement, black") << "HueReplacementBlack" << replacing(0xff101010u, 200, 90, 10, 10);
    QTest::newRow("hue replacement, low saturation")
        << "HueReplacementSat" << replacing(0xff807878u, 40, 120, -20, 40);
}

void TestKeyKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    const QImage source = generatedPicture(41, 37, 2);
    const std::vector<float> table = labTableOf(source);
    parameters.insert("labTable", ptr(table.data()));
    // The run with one band is the reference, as it has no inner borders. Sixteen bands over 37
    // rows leave two or three rows each, so a kernel that reads its table or counts its rows from
    // the start of a band instead of the picture would differ.
    const QImage one = runKernel(1, kernel, source, parameters);
    QVERIFY(one != source);
    QCOMPARE(runKernel(3, kernel, source, parameters), one);
    QCOMPARE(runKernel(16, kernel, source, parameters), one);
}

// QImage works without a GUI application, so the tests can run where there is no display. The moc
// file included after this is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestKeyKernels)
#include "tst_keykernels.moc"
