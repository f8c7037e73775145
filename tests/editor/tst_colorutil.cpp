/*
 * Tests ColorUtil's blend modes, colour conversions, colour differences and lookup tables, and the
 * two combo boxes built on those tables. Most cases are tables of inputs with expected values that
 * come from the formulas, so a change in rounding or truncation shows as a difference of one. Two
 * conventions run through the file: hue -1 means no hue, and id 0 stands for normal as well as for
 * an unknown key. The test of the lazily built Lab tables depends on running before other slots
 * that convert to Lab.
 */
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "image/JpegReader.h"

#include <QStandardItemModel>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

// Qt Test runs the slots in the order of declaration. The thread test has to stay first, because
// an earlier Lab conversion would build the tables and leave nothing to race on.
class TestColorUtil : public QObject {
    Q_OBJECT

private slots:
    void labTablesBuiltOnceFromManyThreads();
    void separableModes_data();
    void separableModes();
    void luminosityMode();
    void opacity();
    void modeNames_data();
    void modeNames();
    void selfBlend();
    void conversions();
    void hslAndHsvCases();
    void hsvToRgbCases_data();
    void hsvToRgbCases();
    void labCases_data();
    void labCases();
    void labRoundTrip();
    void yuvFloat();
    void cmykWithoutProfile();
    void setLumCases_data();
    void setLumCases();
    void deltaE2000Pairs_data();
    void deltaE2000Pairs();
    void otherDifferences_data();
    void otherDifferences();
    void cmcNeverNaN();
    void tableLookups_data();
    void tableLookups();
    void selfBlendModes_data();
    void selfBlendModes();
    void blendPixelEdges();
    void saturationGains();
    void blendModeCombo();
    void compositionModeCombo();
};

// Each expected value can be worked out from 100 and 200: linear burn is 100 + 200 - 256 = 44, xor
// is the bitwise 100 ^ 200 = 172, and overlay is 2 x 100 x 200 / 256 = 156.
void TestColorUtil::separableModes_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("expected");
    // base 100 under top 200, every channel
    QTest::newRow("normal") << "normal" << 200;
    QTest::newRow("screen") << "screen" << 222;
    QTest::newRow("multiply") << "multiply" << 78;
    QTest::newRow("overlay") << "overlay" << 156;
    QTest::newRow("hardlight") << "hardlight" << 189;
    QTest::newRow("add") << "add" << 255;
    QTest::newRow("linearburn") << "linearburn" << 44;
    QTest::newRow("lighten") << "lighten" << 200;
    QTest::newRow("darken") << "darken" << 100;
    QTest::newRow("difference") << "difference" << 100;
    // 255 - (155 x 255 / 200) = 255 - 197 = 58, with the quotient truncated.
    QTest::newRow("colorburn") << "colorburn" << 58;
    QTest::newRow("colordodge") << "colordodge" << 255;
    QTest::newRow("exclusion") << "exclusion" << 144;
    QTest::newRow("xor") << "xor" << 172;
    QTest::newRow("softlight") << "softlight" << 134;
    // A top of 128 or more dodges with twice its excess: 2 x (200 - 128) = 144, and 100 x 255 /
    // (255 - 144) = 229.
    QTest::newRow("vividlight") << "vividlight" << 229;
    QTest::newRow("hardmix") << "hardmix" << 255;
    // For a bright top the result is the larger of the base and 2 x (200 - 128) = 144.
    QTest::newRow("pinlight") << "pinlight" << 144;
}

void TestColorUtil::separableModes()
{
    QFETCH(QString, mode);
    QFETCH(int, expected);
    // Base grey 100 and top grey 200, both opaque and at 100 percent, so the output is the bare
    // result of the mode with no mixing.
    const quint32 out = ColorUtil::blendPixel(0xff646464u, 0xffc8c8c8u, ColorUtil::blendModeFromName(mode), 100);
    QCOMPARE(int(out >> 24), 255);
    QCOMPARE(int((out >> 16) & 0xff), expected);
    QCOMPARE(int((out >> 8) & 0xff), expected);
    QCOMPARE(int(out & 0xff), expected);
}

void TestColorUtil::luminosityMode()
{
    // The base 200, 100, 40 has a luminosity of about 123 and the grey top has 130, so each
    // channel rises by 7 to 207, 107, 47. The colour stays and only the lightness follows the top.
    const quint32 out = ColorUtil::blendPixel(0xffc86428u, 0xff828282u, ColorUtil::Luminosity, 100);
    QCOMPARE(QString::number(out, 16), QString::number(0xffcf6b2fu, 16));
    // Colour of a grey top on a grey base keeps the base's lightness.
    const quint32 grey = ColorUtil::blendPixel(0xff505050u, 0xffa0a0a0u, ColorUtil::Color, 100);
    QCOMPARE(grey, 0xff505050u);
}

// The last check goes from 50 to 25 at 50 percent: the step of -12.5 truncates toward zero to -12,
// which gives 38 (0x26). Rounding down would give 37.
void TestColorUtil::opacity()
{
    // At 0 percent the base comes back unchanged, even under opaque black.
    QCOMPARE(ColorUtil::blendPixel(0xffc86428u, 0xff000000u, ColorUtil::Normal, 0), 0xffc86428u);
    // A half-transparent top scales the percent: 128 x 100 / 255 = 50.
    const quint32 out = ColorUtil::blendPixel(0xffc8c8c8u, 0x80646464u, ColorUtil::Normal, 100);
    // 50 percent of the way from 200 to 100.
    QCOMPARE(int((out >> 16) & 0xff), 150);
    QCOMPARE(int(out >> 24), 255);
    // Half strength moves half way, truncating.
    QCOMPARE(ColorUtil::blendPixel(0xff323232u, 0xff191919u, ColorUtil::Normal, 50) & 0xff, 0x26u);
}

// Keys are matched exactly and an unknown key gives 0, the same as normal, so a caller cannot tell
// the two apart by the id. Average has an id but no key.
void TestColorUtil::modeNames_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    QTest::newRow("normal") << "normal" << 0;
    QTest::newRow("screen") << "screen" << 1;
    QTest::newRow("difference") << "difference" << 10;
    QTest::newRow("pinlight") << "pinlight" << 20;
    QTest::newRow("luminosity") << "luminosity" << 24;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("case matters") << "Screen" << 0;
    QTest::newRow("no key for average") << "average" << 0;
}

void TestColorUtil::modeNames()
{
    QFETCH(QString, key);
    QFETCH(int, id);
    QCOMPARE(ColorUtil::blendModeFromName(key), id);
}

void TestColorUtil::selfBlend()
{
    // blendSelf uses the level as both base and top: 200 x 200 / 256 = 156. At 50 percent the
    // result is half way back toward 200, which is 178.
    QCOMPARE(ColorUtil::blendSelf(200, ColorUtil::Multiply, 100), 156);
    QCOMPARE(ColorUtil::blendSelf(200, ColorUtil::Multiply, 50), 178);
    QCOMPARE(ColorUtil::blendSelf(200, ColorUtil::Multiply, 0), 200);
    QCOMPARE(ColorUtil::blendSelf(60, ColorUtil::Screen, 100), 255 - ((195 * 195) >> 8));
}

void TestColorUtil::conversions()
{
    QCOMPARE(ColorUtil::hue(255, 0, 0), 0);
    QCOMPARE(ColorUtil::hue(0, 255, 0), 120);
    QCOMPARE(ColorUtil::hue(0, 0, 255), 240);
    // Grey has no hue; -1 marks it, since 0 already means red.
    QCOMPARE(ColorUtil::hue(5, 5, 5), -1);
    int h, s, l;
    ColorUtil::rgbToHsl(255, 0, 0, &h, &s, &l);
    QCOMPARE(h, 0);
    QCOMPARE(s, 255);
    // (255 + 0) / 2 = 127.5 rounds up to 128.
    QCOMPARE(l, 128);
    ColorUtil::rgbToHsl(90, 90, 90, &h, &s, &l);
    QCOMPARE(h, -1);
    QCOMPARE(s, 0);
    QCOMPARE(l, 90);
    // Hue, saturation and lightness are rounded to integers on the way, so up to 3 levels per
    // channel may be lost.
    for (const QColor& c : {QColor(200, 100, 40), QColor(12, 240, 99), QColor(70, 20, 200)}) {
        int r, g, b;
        ColorUtil::rgbToHsl(c.red(), c.green(), c.blue(), &h, &s, &l);
        ColorUtil::hslToRgb(h, s, l, &r, &g, &b);
        QVERIFY(qAbs(r - c.red()) <= 3 && qAbs(g - c.green()) <= 3 && qAbs(b - c.blue()) <= 3);
    }
    int y, cb, cr, r, g, b;
    ColorUtil::rgbToYuv(255, 255, 255, &y, &cb, &cr);
    QCOMPARE(y, 235);
    QCOMPARE(cb, 128);
    QCOMPARE(cr, 128);
    // Luma 235 is full white and 16 is black, so the way back has to stretch this range to 0..255.
    ColorUtil::yuvToRgb(235, 128, 128, &r, &g, &b);
    QCOMPARE(r, 255);
    QCOMPARE(g, 255);
    QCOMPARE(b, 255);
    ColorUtil::yuvToRgb(16, 128, 128, &r, &g, &b);
    QCOMPARE(r, 0);
}

namespace {

float labL(int r, int g, int b)
{
    float L, a, bb;
    ColorUtil::rgbToLab(r, g, b, &L, &a, &bb);
    return L;
}

// blockingMapped passes each element by const reference, hence the parameter type.
float greyLab(const int& v)
{
    return labL(v, v, v);
}

} // namespace

void TestColorUtil::labTablesBuiltOnceFromManyThreads()
{
    // First use races on the lazily built tables; every thread must see them whole.
    QVector<int> levels;
    // 37 is odd, so the 64 levels are all different and spread over the whole range rather than
    // filling one end of the tables.
    for (int i = 0; i < 64; ++i)
        levels.append((i * 37) % 256);
    // The results keep the order of the input, so parallel[i] belongs to levels[i] whichever
    // thread computed it.
    const QVector<float> parallel = QtConcurrent::blockingMapped<QVector<float>>(levels, greyLab);
    for (int i = 0; i < levels.size(); ++i)
        QCOMPARE(parallel[i], labL(levels[i], levels[i], levels[i]));
    QVERIFY(qAbs(labL(255, 255, 255) - 100.0f) < 1e-4f);
}

void TestColorUtil::hslAndHsvCases()
{
    int h, s, l, r, g, b;
    ColorUtil::rgbToHsl(128, 128, 128, &h, &s, &l);
    QCOMPARE(h, -1);
    QCOMPARE(s, 0);
    QCOMPARE(l, 128);
    // With hue -1 the saturation of 200 is ignored and the result is grey at the given lightness.
    ColorUtil::hslToRgb(-1, 200, 77, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({77, 77, 77}));
    // Hues of a turn and more are the same hue less whole turns.
    for (int hue : {10, 100, 200, 350}) {
        int r0, g0, b0;
        ColorUtil::hslToRgb(hue, 200, 120, &r0, &g0, &b0);
        for (int turns : {1, 2, 5}) {
            // Hue 350 with five turns is 2150, so wrapping must remove several turns and not just
            // one.
            ColorUtil::hslToRgb(hue + 360 * turns, 200, 120, &r, &g, &b);
            QCOMPARE(QVector<int>({r, g, b}), QVector<int>({r0, g0, b0}));
        }
    }
    // 100000 is 277 turns and 280 degrees. Only the range of the channels is checked.
    ColorUtil::hslToRgb(100000, 255, 128, &r, &g, &b);
    QVERIFY(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255);
    // Half the sum of the largest and smallest channel: (200 + 40) / 2 = 120. In the next check
    // 0.5 rounds up to 1.
    QCOMPARE(ColorUtil::lightness(200, 100, 40), 120);
    QCOMPARE(ColorUtil::lightness(0, 0, 1), 1);
    int v;
    ColorUtil::rgbToHsv(255, 0, 0, &h, &s, &v);
    QCOMPARE(QVector<int>({h, s, v}), QVector<int>({0, 255, 255}));
    // For black the largest channel is 0, so a saturation computed as a share of it would divide
    // by zero; hue is -1 and saturation 0.
    ColorUtil::rgbToHsv(0, 0, 0, &h, &s, &v);
    QCOMPARE(QVector<int>({h, s, v}), QVector<int>({-1, 0, 0}));
    // (0 - 128) / 255 x 60 = -30.1 wraps to 329.9 and truncates.
    ColorUtil::rgbToHsv(255, 0, 128, &h, &s, &v);
    QCOMPARE(QVector<int>({h, s, v}), QVector<int>({329, 255, 255}));
    // Blue is the largest: 240 + 60 x (100 - 50) / 150 = 260. Saturation is 150 / 200 x 255 =
    // 191.25, truncated to 191.
    ColorUtil::rgbToHsv(100, 50, 200, &h, &s, &v);
    QCOMPARE(QVector<int>({h, s, v}), QVector<int>({260, 191, 200}));
}

void TestColorUtil::hsvToRgbCases_data()
{
    // Hue is in degrees, while saturation and value run from 0 to 255.
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("v");
    QTest::addColumn<QVector<int>>("rgb");
    QTest::newRow("red") << 0 << 255 << 255 << QVector<int>{255, 0, 0};
    QTest::newRow("360 is hue 0") << 360 << 255 << 255 << QVector<int>{255, 0, 0};
    QTest::newRow("green") << 120 << 255 << 255 << QVector<int>{0, 255, 0};
    // Hue 30 is half way through the first sector, so green is 127.5 and becomes 128.
    QTest::newRow("orange rounds half up") << 30 << 255 << 255 << QVector<int>{255, 128, 0};
    // Hue 300 is the very start of the last sector: the falling channel is still at its full 200
    // and green is at its lowest, 0.
    QTest::newRow("sector 5") << 300 << 255 << 200 << QVector<int>{200, 0, 200};
    QTest::newRow("no hue is grey") << -1 << 255 << 90 << QVector<int>{90, 90, 90};
    QTest::newRow("no saturation is grey") << 200 << 0 << 90 << QVector<int>{90, 90, 90};
    // x = 3.5: p = 0.5 x 100, q = 0.75 x 100, v
    QTest::newRow("sector 3 half") << 210 << 128 << 100 << QVector<int>{50, 75, 100};
}

void TestColorUtil::hsvToRgbCases()
{
    QFETCH(int, h);
    QFETCH(int, s);
    QFETCH(int, v);
    QFETCH(QVector<int>, rgb);
    int r, g, b;
    ColorUtil::hsvToRgb(h, s, v, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), rgb);
}

void TestColorUtil::labCases_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<double>("L");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    // The tolerance differs by row: white and black must be nearly exact, while the saturated
    // colours may be off by 0.1.
    QTest::addColumn<double>("tolerance");
    // Reference values of the sRGB / D65 definition.
    QTest::newRow("white") << QColor(255, 255, 255) << 100.0 << 0.0 << 0.0 << 1e-4;
    QTest::newRow("black") << QColor(0, 0, 0) << 0.0 << 0.0 << 0.0 << 1e-4;
    QTest::newRow("red") << QColor(255, 0, 0) << 53.2408 << 80.0925 << 67.2032 << 0.1;
    QTest::newRow("blue") << QColor(0, 0, 255) << 32.2970 << 79.1875 << -107.8602 << 0.1;
    QTest::newRow("grey 128") << QColor(128, 128, 128) << 53.5850 << 0.0 << 0.0 << 0.05;
}

void TestColorUtil::labCases()
{
    QFETCH(QColor, colour);
    QFETCH(double, L);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, tolerance);
    float l, aa, bb;
    ColorUtil::rgbToLab(colour.red(), colour.green(), colour.blue(), &l, &aa, &bb);
    // Written as <= so that a NaN from the conversion fails the check.
    QVERIFY2(qAbs(l - L) <= tolerance, qPrintable(QString::number(l)));
    QVERIFY2(qAbs(aa - a) <= tolerance, qPrintable(QString::number(aa)));
    QVERIFY2(qAbs(bb - b) <= tolerance, qPrintable(QString::number(bb)));
}

void TestColorUtil::labRoundTrip()
{
    for (const QColor& c : {QColor(255, 255, 255), QColor(0, 0, 0), QColor(255, 0, 0), QColor(200, 100, 40),
                            QColor(12, 240, 99), QColor(70, 20, 200), QColor(1, 2, 3)}) {
        float L, a, b;
        ColorUtil::rgbToLab(c.red(), c.green(), c.blue(), &L, &a, &b);
        int r, g, bl;
        ColorUtil::labToRgb(L, a, b, &r, &g, &bl);
        // One level of rounding is allowed per channel. The near-black 1, 2, 3 covers the lowest
        // end of the range.
        QVERIFY2(qAbs(r - c.red()) <= 1 && qAbs(g - c.green()) <= 1 && qAbs(bl - c.blue()) <= 1,
                 qPrintable(QStringLiteral("%1 -> %2 %3 %4").arg(c.name()).arg(r).arg(g).arg(bl)));
    }
    int r, g, b;
    // XYZ is on a scale where white has Y 100, and these values are the D65 white point. The
    // negative input that follows must clamp to 0.
    ColorUtil::xyzToRgb(95.047f, 100.0f, 108.883f, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({255, 255, 255}));
    ColorUtil::xyzToRgb(-5.0f, -5.0f, -5.0f, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({0, 0, 0}));
    // Converting NaN to int is undefined in C++, so it has to be dealt with before the cast. The
    // test asks only for channels in range.
    ColorUtil::labToRgb(std::nanf(""), 0.0f, 0.0f, &r, &g, &b);
    QVERIFY(r >= 0 && r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255);
}

void TestColorUtil::yuvFloat()
{
    float y, u, v;
    ColorUtil::rgbToYuvFloat(255, 255, 255, &y, &u, &v);
    QVERIFY(qAbs(y - 255.0f) < 1e-3f);
    QVERIFY(qAbs(u) < 0.01f && qAbs(v) < 0.01f);
    int r, g, b;
    // r = 100 - 11.40, g = 100 - 3.95 + 5.81, b = 100 + 20.32
    ColorUtil::yuvFloatToRgb(100.0f, 10.0f, -10.0f, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({89, 102, 120}));
    // Red and blue overshoot and clamp to 255. Green is 250 - 39.5 - 58.1 = 152.4 and stays in
    // range, which shows that channels clamp separately.
    ColorUtil::yuvFloatToRgb(250.0f, 100.0f, 100.0f, &r, &g, &b);
    QCOMPARE(QVector<int>({r, g, b}), QVector<int>({255, 152, 255}));
    for (const QColor& c : {QColor(200, 100, 40), QColor(12, 240, 99), QColor(70, 20, 200)}) {
        ColorUtil::rgbToYuvFloat(c.red(), c.green(), c.blue(), &y, &u, &v);
        ColorUtil::yuvFloatToRgb(y, u, v, &r, &g, &b);
        QVERIFY(qAbs(r - c.red()) <= 1 && qAbs(g - c.green()) <= 1 && qAbs(b - c.blue()) <= 1);
    }
}

void TestColorUtil::cmykWithoutProfile()
{
    // These numbers hold only for the plain formula, so the test is skipped where a profile file
    // exists.
    if (QFileInfo::exists(IMG::genericCmykProfilePath()))
        QSKIP("a generic CMYK profile is installed; its values depend on the profile");
    float c, m, y, k;
    ColorUtil::rgbToCmyk(255, 0, 0, &c, &m, &y, &k);
    QCOMPARE(QVector<float>({c, m, y, k}), QVector<float>({0.0f, 1.0f, 1.0f, 0.0f}));
    // Black has no ink but K. Dividing by 1 - K would be a division by zero here, so C, M and Y
    // are expected as 0.
    ColorUtil::rgbToCmyk(0, 0, 0, &c, &m, &y, &k);
    QCOMPARE(QVector<float>({c, m, y, k}), QVector<float>({0.0f, 0.0f, 0.0f, 1.0f}));
}

void TestColorUtil::setLumCases_data()
{
    QTest::addColumn<QVector<int>>("colour");
    QTest::addColumn<int>("lum");
    QTest::addColumn<QVector<int>>("expected");
    // Computed in double from the SetLum / ClipColor definition.
    QTest::newRow("red lifted clips at the top") << QVector<int>{255, 0, 0} << 128 << QVector<int>{255, 74, 74};
    // Blue's luminosity is about 28, so lifting by 172 gives 172, 172, 427. Pulling these toward
    // 200 until the top is 255 gives 193, 193, 255.
    QTest::newRow("blue lifted") << QVector<int>{0, 0, 255} << 200 << QVector<int>{193, 193, 255};
    // Luminosity 123.4 falls to 60, giving 136.6, 36.6, -23.4. Each distance from 60 is then
    // scaled by 60 / 83.4, so the lowest channel lands on 0 and the others on 115 and 43.
    QTest::newRow("darkened clips at the bottom") << QVector<int>{200, 100, 40} << 60 << QVector<int>{115, 43, 0};
    QTest::newRow("green darkened") << QVector<int>{10, 250, 30} << 20 << QVector<int>{0, 33, 3};
    QTest::newRow("grey moved") << QVector<int>{90, 90, 90} << 30 << QVector<int>{30, 30, 30};
    // A target above 255 can be met by no colour; the channels must still end in 0..255.
    QTest::newRow("target above range stays in range") << QVector<int>{255, 255, 255} << 400
                                                       << QVector<int>{255, 255, 255};
}

void TestColorUtil::setLumCases()
{
    QFETCH(QVector<int>, colour);
    QFETCH(int, lum);
    QFETCH(QVector<int>, expected);
    int r = colour[0], g = colour[1], b = colour[2];
    // setLum changes the three variables in place, which is why they are copied out of the row
    // first.
    ColorUtil::setLum(r, g, b, lum);
    QCOMPARE(QVector<int>({r, g, b}), expected);
}

void TestColorUtil::deltaE2000Pairs_data()
{
    // Each row holds two colours one after the other: L, a, b of the first, then of the second.
    QTest::addColumn<QVector<float>>("lab");
    QTest::addColumn<double>("expected");
    // Published CIEDE2000 test pairs.
    QTest::newRow("blue pair 1") << QVector<float>{50, 2.6772f, -79.7751f, 50, 0, -82.7485f} << 2.0425;
    QTest::newRow("blue pair 2") << QVector<float>{50, 3.1571f, -77.2803f, 50, 0, -82.7485f} << 2.8615;
    // This row and the next differ only in the last b, 0.0009 against 0.0011. That moves the hue
    // difference across 180 degrees, where the mean hue flips to the other side, and the result
    // jumps from 7.1792 to 7.2195.
    QTest::newRow("hues 180 apart") << QVector<float>{50, 2.49f, -0.001f, 50, -2.49f, 0.0009f} << 7.1792;
    QTest::newRow("hues just over 180") << QVector<float>{50, 2.49f, -0.001f, 50, -2.49f, 0.0011f} << 7.2195;
    QTest::newRow("lightness and chroma") << QVector<float>{50, 2.5f, 0, 73, 25, -18} << 27.1492;
    QTest::newRow("large hue") << QVector<float>{50, 2.5f, 0, 56, -27, -3} << 31.9030;
    QTest::newRow("unit") << QVector<float>{50, 2.5f, 0, 50, 3.1736f, 0.5854f} << 1.0000;
    QTest::newRow("greens") << QVector<float>{63.0109f, -31.0961f, -5.8663f, 62.8187f, -29.7946f, -4.0864f}
                            << 1.2630;
    // With zero chroma on both sides only lightness counts: the difference of 10 divided by a
    // weight of about 1.056.
    QTest::newRow("greys, no hue") << QVector<float>{50, 0, 0, 60, 0, 0} << 9.4706;
}

void TestColorUtil::deltaE2000Pairs()
{
    QFETCH(QVector<float>, lab);
    QFETCH(double, expected);
    const double d = ColorUtil::deltaE2000(lab[0], lab[1], lab[2], lab[3], lab[4], lab[5]);
    QVERIFY2(qAbs(d - expected) < 5e-4, qPrintable(QString::number(d, 'f', 6)));
    // The general deltaE must give the same result as the direct call, so a wrong branch in its
    // choice by type shows here.
    QCOMPARE(ColorUtil::deltaE(ColorUtil::DeltaE2000, lab[0], lab[1], lab[2], lab[3], lab[4], lab[5]), d);
}

void TestColorUtil::otherDifferences_data()
{
    // The type is a plain int so that a row can also pass a number that names no formula.
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<float>>("lab");
    QTest::addColumn<double>("expected");
    // Expected values computed in double from the CIE76, CIE94 and CMC 2:1 definitions.
    QTest::newRow("76") << int(ColorUtil::DeltaE76) << QVector<float>{50, 10, 20, 53, 14, 8} << 13.0;
    // The differences are 3, 4 and -12, so the root of 9 + 16 + 144 is 13. Type 9 is unknown and
    // falls back to this formula.
    QTest::newRow("unknown type is 76") << 9 << QVector<float>{50, 10, 20, 53, 14, 8} << 13.0;
    QTest::newRow("94 blue") << int(ColorUtil::DeltaE94) << QVector<float>{50, 2.6772f, -79.7751f, 50, 0, -82.7485f}
                             << 1.3950389;
    QTest::newRow("94 mixed") << int(ColorUtil::DeltaE94) << QVector<float>{60, 20, -30, 55, 25, -10} << 13.4544455;
    QTest::newRow("cmc blue") << int(ColorUtil::DeltaECmc) << QVector<float>{50, 2.6772f, -79.7751f, 50, 0, -82.7485f}
                              << 1.7387361;
    QTest::newRow("cmc mixed") << int(ColorUtil::DeltaECmc) << QVector<float>{60, 20, -30, 55, 25, -10} << 14.0386065;
    QTest::newRow("cmc dark") << int(ColorUtil::DeltaECmc) << QVector<float>{10, -5, 12, 30, 3, 4} << 22.1082551;
}

void TestColorUtil::otherDifferences()
{
    QFETCH(int, type);
    QFETCH(QVector<float>, lab);
    QFETCH(double, expected);
    const double d = ColorUtil::deltaE(type, lab[0], lab[1], lab[2], lab[3], lab[4], lab[5]);
    QVERIFY2(qAbs(d - expected) < 1e-4, qPrintable(QString::number(d, 'f', 7)));
}

void TestColorUtil::cmcNeverNaN()
{
    // Colours of one hue: the hue term is zero in exact arithmetic and rounds slightly negative.
    for (int k = 1; k < 400; ++k) {
        // The second colour is the first with a and b times 1.7, so the hue is the same. The
        // squared hue difference is what remains after subtracting squares, and a rounding error
        // below zero would turn its square root into NaN.
        const float a1 = 0.37f * k, b1 = -1.13f * k, a2 = 0.37f * k * 1.7f, b2 = -1.13f * k * 1.7f;
        const double cmc = ColorUtil::deltaECmc(50, a1, b1, 50, a2, b2);
        const double e94 = ColorUtil::deltaE94(50, a1, b1, 50, a2, b2);
        QVERIFY2(std::isfinite(cmc) && std::isfinite(e94), qPrintable(QString::number(k)));
    }
    // Two equal greys have zero chroma, where ratios of chroma and hue angles are undefined; the
    // result must still be exactly 0.
    QCOMPARE(ColorUtil::deltaECmc(50, 0, 0, 50, 0, 0), 0.0);
    QCOMPARE(ColorUtil::deltaE2000(50, 0, 0, 50, 0, 0), 0.0);
}

// The two id columns are separate numberings: xor is 15 as a blend mode but 26 as a composition
// mode. A key with no composition mode gives 0 there.
void TestColorUtil::tableLookups_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("blendMode");
    QTest::addColumn<int>("compositionMode");
    QTest::newRow("xor") << "xor" << 15 << 26;
    QTest::newRow("Xor is not a key") << "Xor" << 0 << 0;
    QTest::newRow("normal") << "normal" << 0 << 0;
    QTest::newRow("darken") << "darken" << 8 << 16;
    QTest::newRow("add is Plus") << "add" << 5 << 12;
    QTest::newRow("colorburn") << "colorburn" << 12 << 19;
    QTest::newRow("softlight") << "softlight" << 16 << 21;
    QTest::newRow("exclusion") << "exclusion" << 14 << 23;
    QTest::newRow("linearburn has no composition") << "linearburn" << 6 << 0;
    QTest::newRow("luminosity has no composition") << "luminosity" << 24 << 0;
    QTest::newRow("separator key") << "" << 0 << 0;
}

void TestColorUtil::tableLookups()
{
    QFETCH(QString, key);
    QFETCH(int, blendMode);
    QFETCH(int, compositionMode);
    QCOMPARE(ColorUtil::blendModeFromName(key), blendMode);
    QCOMPARE(ColorUtil::compositionModeFromName(key), compositionMode);
    // Id 0 is left out of the way back because it is ambiguous: the unknown key Xor also gives 0
    // and could not be recovered from it.
    if (blendMode != 0)
        QCOMPARE(ColorUtil::blendModeName(blendMode), key);
    if (compositionMode != 0)
        QCOMPARE(ColorUtil::compositionModeName(compositionMode), key);
}

void TestColorUtil::selfBlendModes_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("percent");
    QTest::addColumn<int>("expected");
    // 128 + 128 - 256 is exactly 0, the point from which lower levels have to clamp.
    QTest::newRow("linear burn of 128 is 0") << 128 << 6 << 100 << 0;
    QTest::newRow("multiply half way") << 200 << 2 << 50 << 178;
    QTest::newRow("screen") << 100 << 1 << 100 << 162;
    QTest::newRow("overlay low") << 100 << 3 << 100 << 78;
    // A level of 128 or more takes the screen half: 255 - (2 x 55 x 55 / 256) = 255 - 23 = 232.
    QTest::newRow("hard light high") << 200 << 4 << 100 << 232;
    QTest::newRow("add") << 100 << 5 << 100 << 200;
    QTest::newRow("difference") << 100 << 10 << 100 << 0;
    QTest::newRow("xor") << 100 << 15 << 100 << 0;
    // 255 - |255 - 100 - 100| = 200.
    QTest::newRow("negation") << 100 << 11 << 100 << 200;
    QTest::newRow("colour burn clips") << 100 << 12 << 100 << 0;
    // Burn divides by the top level, so a top of 0 needs a result of its own. Dodge has the same
    // edge at 255, where 255 - top is 0.
    QTest::newRow("colour burn of 0") << 0 << 12 << 100 << 0;
    QTest::newRow("colour dodge") << 100 << 13 << 100 << 164;
    QTest::newRow("colour dodge of 255") << 255 << 13 << 100 << 255;
    QTest::newRow("exclusion") << 100 << 14 << 100 << 122;
    QTest::newRow("soft light") << 100 << 16 << 100 << 87;
    QTest::newRow("linear light") << 100 << 17 << 100 << 44;
    // Below 128 the mode burns with twice the level: 255 - (155 x 255 / 200) = 58. The next row
    // takes the dodge half and clips at 255.
    QTest::newRow("vivid light low") << 100 << 18 << 100 << 58;
    QTest::newRow("vivid light high") << 200 << 18 << 100 << 255;
    // 127 and 128 are the two sides of the threshold; nothing between 0 and 255 comes out.
    QTest::newRow("hard mix low") << 127 << 19 << 100 << 0;
    QTest::newRow("hard mix high") << 128 << 19 << 100 << 255;
    QTest::newRow("pin light") << 100 << 20 << 100 << 100;
    QTest::newRow("average is itself") << 77 << 9 << 100 << 77;
    // A single level has no colour, so a mode that exchanges hue has nothing to change.
    QTest::newRow("hue is itself") << 77 << 21 << 100 << 77;
    QTest::newRow("no percent") << 100 << 1 << 0 << 100;
}

void TestColorUtil::selfBlendModes()
{
    QFETCH(int, level);
    QFETCH(int, mode);
    QFETCH(int, percent);
    QFETCH(int, expected);
    QCOMPARE(ColorUtil::blendSelf(level, mode, percent), expected);
}

void TestColorUtil::blendPixelEdges()
{
    // At 0 percent the whole base word comes back, including its alpha of 0x80.
    QCOMPARE(ColorUtil::blendPixel(0x80402010u, 0xffffffffu, ColorUtil::Screen, 0), 0x80402010u);
    // 25 is the first id after luminosity and 99 is far outside. Both leave the base as it is
    // instead of acting like normal.
    QCOMPARE(ColorUtil::blendPixel(0xffc86428u, 0xff102030u, 25, 100), 0xffc86428u);
    QCOMPARE(ColorUtil::blendPixel(0xffc86428u, 0xff102030u, 99, 100), 0xffc86428u);
    // Base alpha 128, top alpha 64, opacity 100: effective 50, half way from 100 to 60.
    const quint32 out = ColorUtil::blendPixel(0x80646464u, 0x403c3c3cu, ColorUtil::Normal, 100);
    // Top alpha counts relative to base alpha: 64 x 100 / 128 = 50 percent. The base's alpha of
    // 0x80 is kept.
    QCOMPARE(out, 0x80505050u);
    // Ids without a table row still blend: average and negation.
    QCOMPARE(ColorUtil::blendPixel(0xff646464u, 0xffc8c8c8u, ColorUtil::Average, 100), 0xff969696u);
    // 255 - |255 - 300| = 210, which is 0xd2. Linear light in the next line is 100 + 2 x 200 - 256
    // = 244, or 0xf4.
    QCOMPARE(ColorUtil::blendPixel(0xff646464u, 0xffc8c8c8u, ColorUtil::Negation, 100), 0xffd2d2d2u);
    QCOMPARE(ColorUtil::blendPixel(0xff646464u, 0xffc8c8c8u, ColorUtil::LinearLight, 100), 0xfff4f4f4u);
}

void TestColorUtil::saturationGains()
{
    const float* t = ColorUtil::saturationGainTable();
    // This compares addresses: repeated calls must return the same table, so callers may keep the
    // pointer.
    QCOMPARE(t, ColorUtil::saturationGainTable());
    QCOMPARE(t[0], 1.0f);
    QCOMPARE(t[5], 1.0415f);
    QCOMPARE(t[51], 2.0f);
    QCOMPARE(t[52], 2.0577f);
    // Two neighbours are equal here, so the table rises without being strictly increasing, and the
    // loop below tests with >=.
    QCOMPARE(t[53], t[52]);
    QCOMPARE(t[99], 64.0f);
    QCOMPARE(t[100], 128.0f);
    // Valid indices are 0 to 100, one gain for each percent. The loop starts at 1 because it looks
    // back one entry.
    for (int i = 1; i <= 100; ++i)
        QVERIFY2(t[i] >= t[i - 1], qPrintable(QString::number(i)));
}

void TestColorUtil::blendModeCombo()
{
    BlendModeComboBox combo;
    QCOMPARE(combo.count(), 27);
    // Single rows can be disabled only through the item model, so the test depends on the combo
    // using this model type.
    auto* model = qobject_cast<QStandardItemModel*>(combo.model());
    QVERIFY(model);
    int selectable = 0;
    for (int row = 0; row < combo.count(); ++row) {
        const bool enabled = model->item(row)->isEnabled();
        selectable += enabled ? 1 : 0;
        // blendModeAt gives 0 for separators as well as for normal in row 0, so the row number has
        // to tell them apart. The 27 rows are 22 modes and 5 separators.
        QCOMPARE(enabled, ColorUtil::blendModeAt(row) != 0 || row == 0);
        if (enabled)
            QCOMPARE(ColorUtil::blendModeFromName(combo.itemData(row).toString()), ColorUtil::blendModeAt(row));
    }
    QCOMPARE(selectable, 22);
    QCOMPARE(combo.itemText(21), QStringLiteral("Xor"));
    QCOMPARE(combo.itemData(21).toString(), QStringLiteral("xor"));
    // Rows past either end give 0 instead of reading outside the table.
    QCOMPARE(ColorUtil::blendModeAt(27), 0);
    QCOMPARE(ColorUtil::blendModeAt(-1), 0);

    // Created after the combo is filled, so signals sent during construction are not counted.
    // QOverload picks the int version of an overloaded signal.
    QSignalSpy changed(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    combo.setBlendMode(ColorUtil::Xor);
    QCOMPARE(combo.currentIndex(), 21);
    QCOMPARE(changed.count(), 1);
    // Setting the current mode again must not signal, and Average, which has no row, must leave
    // the selection alone instead of falling back to normal.
    combo.setBlendMode(ColorUtil::Xor);
    combo.setBlendMode(ColorUtil::Average);
    QCOMPARE(combo.currentIndex(), 21);
    QCOMPARE(changed.count(), 1);
    combo.setBlendMode(ColorUtil::Luminosity);
    QCOMPARE(combo.currentIndex(), 26);
}

void TestColorUtil::compositionModeCombo()
{
    CompositionModeComboBox combo;
    QCOMPARE(combo.count(), 18);
    // Each row's data is the QPainter mode number, not the row number: the last row, 17, holds 26.
    QCOMPARE(combo.itemData(17).toInt(), 26);
    QCOMPARE(combo.itemData(9).toInt(), int(QPainter::CompositionMode_Plus));
    QCOMPARE(combo.compositionMode(), 0);
    // The raster operation Xor works on bits like the blend mode of that name, whereas
    // CompositionMode_Xor works on alpha. Both are called Xor, but they are different numbers.
    combo.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    QCOMPARE(combo.currentIndex(), 17);
    QCOMPARE(combo.compositionMode(), 26);
    // QPainter's alpha Xor is not in the table.
    combo.setCompositionMode(QPainter::CompositionMode_Xor);
    // A mode without a row leaves the previous selection in place.
    QCOMPARE(combo.currentIndex(), 17);
    combo.setCompositionMode(QPainter::CompositionMode_Multiply);
    QCOMPARE(combo.currentIndex(), 3);
    // 18 is one past the last row and gives 0.
    QCOMPARE(ColorUtil::compositionModeAt(18), 0);
}

// The combo boxes are widgets and need a QApplication, so a guiless main would not do here.
QTEST_MAIN(TestColorUtil)
#include "tst_colorutil.moc"
