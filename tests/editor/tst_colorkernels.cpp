/*
 * Runs the colour kernels by name on hand-written pixel rows and on generated pictures, then
 * checks the premultiplied output against numbers worked out by hand, against matrixApplied, or
 * against general rules such as colour not exceeding alpha. Qt Test calls a _data slot first and
 * then runs the slot of the same name once for each row it added. Lookup tables and side images go
 * into the parameter map as addresses, so their owners have to stay alive until the kernel has
 * run, which is later than the _data slot that names them. For that reason the shared tables are
 * function-local statics returned by reference, while matrices travel inside the variant by value.
 */
#include "KernelTestSupport.h"
#include "MatrixApplied.h"

#include "common/pickers/Lut.h"
#include "editor/filter/ColorMatrix.h"
#include "editor/filter/ColorUtil.h"
#include "editor/kernels/ColorKernels.h"

#include <QtTest>

#include <climits>
#include <limits>
#include <vector>

namespace {

// Fills the three channels with the same curve. The cast to uchar keeps the low eight bits, so f
// has to stay within 0..255; 256 would be stored as 0. A plain function pointer is enough because
// the lambda passed in captures nothing.
Lut tableOf(int (*f)(int))
{
    Lut lut;
    for (int i = 0; i < 256; ++i)
        lut.red[i] = lut.green[i] = lut.blue[i] = uchar(f(i));
    return lut;
}

// With each entry at 255 the input colour no longer matters, so what comes out shows the limit to
// alpha alone: 255 over alpha 128 has to become 128.
Lut& allWhite()
{
    static Lut lut = tableOf([](int) { return 255; });
    return lut;
}

// Red is inverted and green halved, while blue keeps what the Lut constructor puts there. The rows
// using this table expect blue 50 to stay 50, so they also rely on a new Lut being the identity.
Lut& mixedTables()
{
    static Lut lut = [] {
        Lut l;
        for (int i = 0; i < 256; ++i) {
            l.red[i] = uchar(255 - i);
            l.green[i] = uchar(i / 2);
        }
        return l;
    }();
    return lut;
}

// Adds 60 to red and leaves the other two channels at their defaults. The minimum is taken before
// the cast because 200 + 60 = 260 would otherwise wrap to 4; inputs from 195 upwards all end at
// 255.
Lut& brighterRed()
{
    static Lut lut = [] {
        Lut l;
        for (int i = 0; i < 256; ++i)
            l.red[i] = uchar(qMin(255, i + 60));
        return l;
    }();
    return lut;
}

// 360 hue entries: -1 (grey) at degree 20, +0.5 from 100 to 140, 0 elsewhere.
std::vector<double>& emphasisTable()
{
    static std::vector<double> t = [] {
        std::vector<double> v(360, 0.0);
        v[20] = -1.0;
        for (int h = 100; h <= 140; ++h)
            v[size_t(h)] = 0.5;
        return v;
    }();
    // Callers pass data() of this vector on as a bare address without a length, so it must keep
    // its 360 entries and must not be resized, which could move the storage.
    return t;
}

// The variant holds its own copy of the matrix, so a temporary or a local may be passed here,
// unlike the tables that are passed by address.
QVariant matrixValue(const ColorMatrix& m)
{
    return QVariant::fromValue(m);
}

ColorMatrix greyMatrix()
{
    ColorMatrix m;
    m.setGrayscale();
    return m;
}

// Row 3 computes alpha and its column 3 is the weight of the old alpha. The colours keep weight 1,
// so an opaque pixel ends with alpha 127 and brighter colours have to be cut down to it.
ColorMatrix halfAlpha()
{
    ColorMatrix m;
    m.m[3][3] = 0.5f;
    return m;
}

// Leaves no simple structure to exploit: the hue rotation makes the three colour rows differ,
// alpha also draws on red through m[3][0], and green gets an offset of 12.5 in units of 0..255.
ColorMatrix fullMatrix()
{
    ColorMatrix m;
    m.setHueRotation(40);
    m.m[3][0] = 0.1f;
    m.m[3][3] = 0.8f;
    m.m[1][4] = 12.5f;
    return m;
}

// Packs the channels as 0xAARRGGBB without masking or premultiplying. Arguments have to be within
// 0..255, since a green of 256 would spill into red, and colours have to be given already
// multiplied by alpha. The casts come before the shifts because shifting an int of 255 by 24 bits
// would overflow it.
quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

} // namespace

// Qt Test finds the tests through the private slots, so a new one has to be declared in that
// section. A slot ending in _data is not a test itself but the row source for the slot whose name
// it extends, and the column names and types in both must agree.
class TestColorKernels : public QObject {
    Q_OBJECT

private slots:
    void pixels_data();
    void pixels();
    void balanceKeepsLuminance();
    void emphasisSideImages_data();
    void emphasisSideImages();
    void matrixClasses_data();
    void matrixClasses();
    void matrixClassKeepsPixels_data();
    void matrixClassKeepsPixels();
    void emphasisLeavesSharedImages();
    void badValues_data();
    void badValues();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

// One row holds a kernel name, its parameters, the input pixels and as many expected pixels.
// Expected colours are truncated rather than rounded, which is why many of them lie just under the
// exact result.
void TestColorKernels::pixels_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QVector<quint32>>("input");
    QTest::addColumn<QVector<quint32>>("expected");

    // These variants carry addresses of statics, so they remain valid when the rows are run after
    // this function has returned.
    const QVariant white = ptr(&allWhite());
    const QVariant mixed = ptr(&mixedTables());
    const QVariant table = ptr(emphasisTable().data());
    QTest::newRow("ColorBalance: all-white table on alpha 128 gives 128")
        << "ColorBalance" << QVariantMap{{"lut", white}} << QVector<quint32>{0x80102030u, 0xff102030u}
        << QVector<quint32>{0x80808080u, 0xffffffffu};
    // Runs of four opaque pixels take the widened tables at once; a run holding a translucent
    // pixel, and the pixels after the last whole run, are limited to alpha one by one.
    QTest::newRow("ColorBalance: opaque runs, a translucent pixel inside a run, the tail")
        << "ColorBalance" << QVariantMap{{"lut", white}}
        << QVector<quint32>{0xff102030u, 0xff405060u, 0xff708090u, 0xffa0b0c0u, 0xff010203u, 0xff040506u,
                            0x40102030u, 0xff070809u, 0x80102030u, 0u}
        << QVector<quint32>{0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu, 0xffffffffu,
                            0x40404040u, 0xffffffffu, 0x80808080u, 0u};
    // Red 255 - 200 = 55, green 100 / 2 = 50, blue 50 as it was. The second pixel would get red
    // 255 from the inverted table at entry 0, but its alpha is 0, so it has to stay empty.
    QTest::newRow("ColorBalance: each channel through its own table")
        << "ColorBalance" << QVariantMap{{"lut", mixed}} << QVector<quint32>{argb(255, 200, 100, 50), 0u}
        << QVector<quint32>{argb(255, 55, 50, 50), 0u};
    // Red 255 over alpha 64 is not a valid premultiplied colour. Getting it back unchanged shows
    // that without tables the pixels are copied and not limited to alpha on the way, even with the
    // luminance flag set.
    QTest::newRow("ColorBalanceLut: no table copies, colours above alpha too")
        << "ColorBalanceLut" << QVariantMap{{"preserve_luminosity", true}} << QVector<quint32>{0x40ff0000u, 0xff123456u}
        << QVector<quint32>{0x40ff0000u, 0xff123456u};
    // Static because the row below stores just its address and is run after this function has
    // ended.
    static Lut identity;
    QTest::newRow("ColorBalanceLut: identity table copies")
        << "ColorBalanceLut" << QVariantMap{{"lutRgb", ptr(&identity)}} << QVector<quint32>{0x40ff0000u}
        << QVector<quint32>{0x40ff0000u};
    // In the second pixel red 10 becomes 245 and is then cut to the alpha of 100, while green 100
    // / 2 = 50 and blue 50 already fit.
    QTest::newRow("ColorBalanceLut: tables without luminance")
        << "ColorBalanceLut" << QVariantMap{{"lutRgb", mixed}} << QVector<quint32>{argb(255, 200, 100, 50), argb(100, 10, 100, 50)}
        << QVector<quint32>{argb(255, 55, 50, 50), argb(100, 100, 50, 50)};
    // The hue of (200, 100, 50) is 60 x (100 - 50) / (200 - 50) = 20, the degree holding -1. The
    // grey is 42.6 + 71.5 + 3.6 = 117.7, truncated to 117.
    QTest::newRow("ColorEmphasis: entry -1 at the hue makes grey 0.213 r + 0.715 g + 0.072 b")
        << "ColorEmphasis" << QVariantMap{{"saturationTable", table}} << QVector<quint32>{argb(255, 200, 100, 50)}
        << QVector<quint32>{grey(117)};
    // (50, 60, 200) has hue 236, where the table holds 0. The last pixel has hue 0 and entry 0
    // too, yet its red drops from 255 to the alpha of 64, so even an unchanged saturation passes
    // through the limit.
    QTest::newRow("ColorEmphasis: hue with entry 0 and grey pixels stay, colours limited to alpha")
        << "ColorEmphasis" << QVariantMap{{"saturationTable", table}}
        << QVector<quint32>{argb(255, 50, 60, 200), grey(90), 0x40ff0000u}
        << QVector<quint32>{argb(255, 50, 60, 200), grey(90), 0x40400000u};
    // Green (0, 200, 0), hue 120, entry 0.5: m = 1.5, n = -0.5.
    QTest::newRow("ColorEmphasis: entry 0.5 raises saturation")
        << "ColorEmphasis" << QVariantMap{{"saturationTable", table}} << QVector<quint32>{argb(255, 0, 200, 0)}
        << QVector<quint32>{argb(255, 0, 228, 0)};
    // The flag overrides the table: hue 236 has entry 0 but still turns grey, 10.65 + 42.9 + 14.4
    // = 67.95, truncated to 67. A pixel that is grey already keeps its value.
    QTest::newRow("ColorEmphasis: saturationInAll applies saturationIn to every hue")
        << "ColorEmphasis" << QVariantMap{{"saturationTable", table}, {"saturationInAll", true}, {"saturationIn", -1.0}}
        << QVector<quint32>{argb(255, 50, 60, 200), argb(255, 200, 100, 50), grey(7)}
        << QVector<quint32>{grey(67), grey(117), grey(7)};
    QTest::newRow("ColorMatrix: identity copies")
        << "ColorMatrix" << QVariantMap{{"matrix", matrixValue(ColorMatrix())}}
        << QVector<quint32>{0x80402010u, 0xff123456u, 0u} << QVector<quint32>{0x80402010u, 0xff123456u, 0u};
    // int(0.587 x 100 + 0.299 x 200 + 0.114 x 50) = int(124.2).
    QTest::newRow("ColorMatrix: grey matrix")
        << "ColorMatrix" << QVariantMap{{"matrix", matrixValue(greyMatrix())}}
        << QVector<quint32>{argb(255, 200, 100, 50), argb(128, 128, 0, 0)} << QVector<quint32>{grey(124), grey(38, 128)};
    // Alpha 255 x 0.5 = 127.5 is stored as 127, and red 200 is cut to that. In the second pixel
    // alpha 101 gives 50, which cuts red and blue but not the 20 of green.
    QTest::newRow("ColorMatrix: halved alpha limits the colours")
        << "ColorMatrix" << QVariantMap{{"matrix", matrixValue(halfAlpha())}}
        << QVector<quint32>{argb(255, 200, 100, 50), argb(101, 100, 20, 101)}
        << QVector<quint32>{argb(127, 127, 100, 50), argb(50, 50, 20, 50)};
    // The full tint is close to (1, 1, 254). Half of it plus half of the grey 128 gives 64.5 and
    // 191, stored as 64 and 191.
    QTest::newRow("Colorize: amount 50 mixes blue of lightness 128 with the grey")
        << "Colorize" << QVariantMap{{"hue", 240}, {"saturation", 100}, {"amount", 50}} << QVector<quint32>{grey(128)}
        << QVector<quint32>{argb(255, 64, 64, 191)};
    // A page stores a third of its slider: 50 / 3 is truncated to 16 per cent, not rounded to 17.
    QTest::newRow("Colorize: amount 16.67 mixes 16 per cent")
        << "Colorize" << QVariantMap{{"hue", 240}, {"saturation", 100}, {"amount", 50 / 3.0}}
        << QVector<quint32>{grey(128)} << QVector<quint32>{argb(255, 107, 107, 148)};
    // Lightness is the mean of the largest and smallest channel: (200 + 50) / 2 = 125 and (100 +
    // 0) / 2 = 50. Saturation 100 has no effect here, and alpha is kept.
    QTest::newRow("Colorize: negative hue gives the own lightness")
        << "Colorize" << QVariantMap{{"hue", -30}, {"saturation", 100}, {"amount", 100}}
        << QVector<quint32>{argb(255, 200, 100, 50), argb(100, 100, 0, 0)} << QVector<quint32>{grey(125), grey(50, 100)};
    // In floats q = l + s - l s is just below 1 and p = 2 l - q just above 1/255.
    QTest::newRow("Colorize: hue 360 + 120 is green, full amount")
        << "Colorize" << QVariantMap{{"hue", 480}, {"saturation", 100}, {"amount", 100}} << QVector<quint32>{grey(128)}
        << QVector<quint32>{argb(255, 1, 254, 1)};
    // (200, 100, 50) has HSL saturation 153 and lightness 125; at hue 120: green 200, red and
    // blue 50 less the float rounding that the truncation keeps.
    QTest::newRow("Colorize: saturation -1 keeps the pixel's saturation")
        << "Colorize" << QVariantMap{{"hue", 120}, {"saturation", -1}, {"amount", 100}}
        << QVector<quint32>{argb(255, 200, 100, 50)} << QVector<quint32>{argb(255, 49, 200, 49)};
    // As with the missing tables above, the pixel with red above its alpha comes back as it was,
    // so amount 0 is a true copy without limiting.
    QTest::newRow("Colorize: amount 0 copies")
        << "Colorize" << QVariantMap{{"hue", 120}, {"saturation", 100}, {"amount", 0}}
        << QVector<quint32>{0x40ff0000u, argb(255, 200, 100, 50)} << QVector<quint32>{0x40ff0000u, argb(255, 200, 100, 50)};
}

void TestColorKernels::pixels()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(QVector<quint32>, input);
    QFETCH(QVector<quint32>, expected);
    // The expected pixels must not depend on the thread count, so each row runs once with a single
    // thread and once with three.
    for (int threads : {1, 3}) {
        const QImage out = runKernel(threads, kernel, row(input), params);
        // Pixels are compared as hexadecimal text so that a failure prints readable channels
        // instead of one large decimal number.
        for (int x = 0; x < expected.size(); ++x)
            QCOMPARE(QString::number(px(out, x, 0), 16), QString::number(expected[x], 16));
    }
}

// Raising red by 60 alone would brighten the pixel. With preserve_luminosity the kernel has to
// give that back by lowering the channels, so green and blue end below their old values while red
// still ends above.
void TestColorKernels::balanceKeepsLuminance()
{
    const QImage source = row({argb(255, 100, 120, 90), argb(255, 30, 200, 150), argb(200, 120, 60, 40)});
    const QImage out = runKernel(3, "ColorBalanceLut", source,
                                 {{"lutRgb", ptr(&brighterRed())}, {"preserve_luminosity", true}});
    for (int x = 0; x < source.width(); ++x) {
        // fromRgba takes the four bytes as they are and does not divide by alpha. Before and after
        // are therefore both premultiplied values with equal alpha, and their luminances can be
        // compared directly.
        const QColor before = QColor::fromRgba(px(source, x, 0));
        const QColor after = QColor::fromRgba(px(out, x, 0));
        QCOMPARE(after.alpha(), before.alpha());
        // A difference of 1 is accepted because the corrected channels are stored as whole
        // numbers.
        QVERIFY(qAbs(ColorUtil::luminance(after.red(), after.green(), after.blue()) -
                     ColorUtil::luminance(before.red(), before.green(), before.blue())) <= 1);
        QVERIFY2(after.red() > before.red(), qPrintable(QString::number(after.rgba(), 16)));
        QVERIFY(after.green() < before.green());
        QVERIFY(after.blue() < before.blue());
    }
    // Without the flag only red moves.
    const QImage plain = runKernel(3, "ColorBalanceLut", source, {{"lutRgb", ptr(&brighterRed())}});
    // 100 + 60 = 160 in red, with green and blue exactly as they were, which confirms that the
    // drop checked above comes from the flag and not from the table.
    QCOMPARE(px(plain, 0, 0), argb(255, 160, 120, 90));
}

// Both modes must give the same second image and mask; the flag may change the main output alone.
void TestColorKernels::emphasisSideImages_data()
{
    QTest::addColumn<bool>("inAll");
    QTest::newRow("table") << false;
    QTest::newRow("saturationInAll") << true;
}

void TestColorKernels::emphasisSideImages()
{
    QFETCH(bool, inAll);
    // Hue 20 (entry -1), hue 120 (0.5), hue 240 (0 = saturationOut), grey.
    const QImage source =
        row({argb(255, 200, 100, 50), argb(255, 0, 200, 0), argb(255, 50, 50, 200), grey(90), argb(128, 128, 43, 0)});
    // The fill value differs from each source pixel, so a pixel the kernel fails to write into the
    // second image is noticed.
    QImage second(source.size(), QImage::Format_ARGB32_Premultiplied);
    second.fill(0x12345678u);
    QImage mask(source.size(), QImage::Format_Grayscale8);
    // 7 serves as a marker for untouched mask pixels. The expected marks still hold 7 where
    // nothing is emphasised, so the kernel has to leave those bytes alone instead of clearing them
    // to 0.
    mask.fill(7);
    const QImage out = runKernel(3, "ColorEmphasis", source,
                                 {{"saturationTable", ptr(emphasisTable().data())},
                                  {"saturationOut", 0.0},
                                  {"saturationIn", -1.0},
                                  {"saturationInAll", inAll},
                                  {"maskSourcePtr", ptr(&second)},
                                  {"maskBitmapPtr", ptr(&mask)}});
    // The second image takes m = saturationOut + 1 = 1: the coloured pixels unchanged.
    for (int x = 0; x < source.width(); ++x)
        QCOMPARE(px(second, x, 0), px(source, x, 0));
    // The mask follows the table alone: marked where the entry differs from saturationOut.
    const QVector<int> marks = {255, 255, 7, 7, 255};
    for (int x = 0; x < source.width(); ++x)
        QCOMPARE(int(mask.constScanLine(0)[x]), marks[x]);
    // Hue 20 turns grey in both modes, once through the table entry -1 and once through
    // saturationIn -1.
    QCOMPARE(px(out, 0, 0), grey(117));
    QCOMPARE(px(out, 3, 0), grey(90));
    // The blue pixel tells the modes apart. Its table entry is 0, so it stays as it is unless
    // saturationIn applies to all hues: 10.65 + 35.75 + 14.4 = 60.8, truncated to 60.
    if (inAll)
        QCOMPARE(px(out, 2, 0), grey(60));
    else
        QCOMPARE(px(out, 2, 0), px(source, 2, 0));
}

// Class 0 scales the channels separately, 1 adds offsets, 2 has three equal colour rows, and 3
// stands for the rest. The rows sit next to the borders between classes, most of them one changed
// entry away from a simpler matrix.
void TestColorKernels::matrixClasses_data()
{
    QTest::addColumn<ColorMatrix>("matrix");
    QTest::addColumn<int>("expected");
    ColorMatrix offsets;
    offsets.m[2][4] = 3.0f;
    ColorMatrix alphaOffset;
    alphaOffset.m[3][4] = -10.0f;
    // The weight makes green depend on alpha. That breaks the equality of the rows, so the matrix
    // must not be handled as grey.
    ColorMatrix greyWithAlphaWeight = greyMatrix();
    greyWithAlphaWeight.m[1][3] = 0.2f;
    ColorMatrix greyOffset = greyMatrix();
    // The same offset in all three rows keeps them equal, so the class stays 2 instead of moving
    // to 1 or 3.
    for (int i = 0; i < 3; ++i)
        greyOffset.m[i][4] = 20.0f;
    ColorMatrix unequalRows = greyMatrix();
    unequalRows.m[2][2] = 0.2f;
    QTest::newRow("identity is plain scale") << ColorMatrix() << 0;
    QTest::newRow("scaled alpha is plain scale") << halfAlpha() << 0;
    QTest::newRow("an offset is scale and offset") << offsets << 1;
    QTest::newRow("an alpha offset is scale and offset") << alphaOffset << 1;
    QTest::newRow("grey rows") << greyMatrix() << 2;
    QTest::newRow("grey rows with one offset") << greyOffset << 2;
    QTest::newRow("grey rows weighting alpha are full") << greyWithAlphaWeight << 3;
    QTest::newRow("unequal rows are full") << unequalRows << 3;
    QTest::newRow("hue rotation is full") << fullMatrix() << 3;
}

// Asks for the class directly because pixels could not reveal a wrong choice: an identity sent
// through the full formula gives the right picture as well.
void TestColorKernels::matrixClasses()
{
    QFETCH(ColorMatrix, matrix);
    QFETCH(int, expected);
    QCOMPARE(colorMatrixClass(matrix.m), expected);
}

// Takes over the same matrices so that a case added for the class is also checked for its pixels.
// The expected column comes along but is not fetched there.
void TestColorKernels::matrixClassKeepsPixels_data()
{
    matrixClasses_data();
}

// Every class gives the pixels of the formula with all twenty entries.
void TestColorKernels::matrixClassKeepsPixels()
{
    QFETCH(ColorMatrix, matrix);
    // The generated picture has 37 x 29 = 1073 pixels. The first one that differs from
    // matrixApplied ends the test and is reported with its source pixel.
    const QImage source = generatedPicture(37, 29, 4);
    const QImage out = runKernel(3, "ColorMatrix", source, {{"matrix", matrixValue(matrix)}});
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (px(out, x, y) != matrixApplied(matrix, px(source, x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 for %4")
                                     .arg(x).arg(y).arg(px(out, x, y), 8, 16).arg(px(source, x, y), 8, 16)));
}

// A side image whose pixels another image shares is left alone, the other image with it.
void TestColorKernels::emphasisLeavesSharedImages()
{
    const QImage source = row({argb(255, 200, 100, 50), argb(255, 0, 200, 0)});
    QImage second(source.size(), QImage::Format_ARGB32_Premultiplied);
    second.fill(0x12345678u);
    // Copying a QImage shares the pixel data until one side is modified, so this line is what
    // makes second a shared image. It has to stay before the kernel run, and holder has to live
    // through it.
    const QImage holder = second;
    // With saturationOut at -1 any write to the second image would turn its coloured pixels grey,
    // so a pixel still holding the fill value was not written. The main output is computed all the
    // same.
    const QImage out = runKernel(3, "ColorEmphasis", source,
                                 {{"saturationTable", ptr(emphasisTable().data())}, {"saturationOut", -1.0},
                                  {"maskSourcePtr", ptr(&second)}});
    QCOMPARE(px(out, 0, 0), grey(117));
    QCOMPARE(px(holder, 0, 0), 0x12345678u);
    QCOMPARE(px(second, 1, 0), 0x12345678u);
}

// Rows marked "nothing" lack a table the kernel cannot work without. In the "valid" rows the
// unusable part is a side image or a number out of range, and the kernel still has to produce a
// picture.
void TestColorKernels::badValues_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QString>("expect"); // "nothing": destination untouched; "valid": every pixel premultiplied

    // The source picture used with these is 20 x 20, so a 3 x 3 side image ends long before the
    // last source pixel. The grey one has the right size but one byte per pixel, where four are
    // needed. Both are static because the rows keep their addresses.
    static QImage smallSecond(3, 3, QImage::Format_ARGB32_Premultiplied);
    static QImage wrongDepth(20, 20, QImage::Format_Grayscale8);
    QTest::newRow("ColorBalance without its table writes nothing") << "ColorBalance" << QVariantMap{} << "nothing";
    QTest::newRow("ColorBalance with a number for a table writes nothing")
        << "ColorBalance" << QVariantMap{{"lut", 42}} << "nothing";
    QTest::newRow("ColorEmphasis without its table writes nothing")
        << "ColorEmphasis" << QVariantMap{{"saturationInAll", true}, {"saturationIn", -1.0}} << "nothing";
    QTest::newRow("ColorEmphasis with a too small second image")
        << "ColorEmphasis" << QVariantMap{{"saturationTable", ptr(emphasisTable().data())}, {"maskSourcePtr", ptr(&smallSecond)}}
        << "valid";
    QTest::newRow("ColorEmphasis with an 8-bit second image")
        << "ColorEmphasis" << QVariantMap{{"saturationTable", ptr(emphasisTable().data())}, {"maskSourcePtr", ptr(&wrongDepth)}, {"maskBitmapPtr", ptr(&smallSecond)}}
        << "valid";
    QTest::newRow("ColorEmphasis with huge factors")
        << "ColorEmphasis" << QVariantMap{{"saturationTable", ptr(emphasisTable().data())}, {"saturationInAll", true}, {"saturationIn", 1e30}}
        << "valid";
    QTest::newRow("Colorize with extreme values")
        << "Colorize" << QVariantMap{{"hue", INT_MIN}, {"saturation", INT_MAX}, {"amount", INT_MAX}} << "valid";
    QTest::newRow("Colorize with a huge negative saturation")
        << "Colorize" << QVariantMap{{"hue", 30}, {"saturation", INT_MIN}, {"amount", 70}} << "valid";
    // Products with 1e30 lie far outside the range of int, and the NaN sits in the weight of
    // alpha, the value the colours are limited to. Neither may lead to a colour above its alpha.
    ColorMatrix huge;
    huge.m[0][0] = 1e30f;
    huge.m[1][2] = -1e30f;
    huge.m[3][3] = std::numeric_limits<float>::quiet_NaN();
    QTest::newRow("ColorMatrix with huge and NaN entries") << "ColorMatrix" << QVariantMap{{"matrix", matrixValue(huge)}} << "valid";
}

void TestColorKernels::badValues()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(QString, expect);
    const QImage source = generatedPicture(20, 20, 9);
    // The last argument of runKernel below is what the destination holds beforehand. Its seed
    // differs from that of the source, so an untouched destination can be told from a copied
    // source.
    const QImage before = generatedPicture(20, 20, 2);
    const QImage out = runKernel(3, kernel, source, params, KernelWorker::Rows, before);
    if (expect == "nothing") {
        QCOMPARE(out, before);
        return;
    }
    // Without this check a kernel that wrote nothing could pass, since the old destination might
    // itself satisfy the alpha rule below.
    QVERIFY(out != before);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const quint32 p = px(out, x, y);
            const quint32 a = p >> 24;
            // For 0x80402010 alpha is 128 and the colours are 64, 32 and 16, so the pixel is
            // valid; 0x40800000 would fail with red 128 over alpha 64.
            QVERIFY(((p >> 16) & 0xff) <= a && ((p >> 8) & 0xff) <= a && (p & 0xff) <= a);
        }
}

void TestColorKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    static Lut balance = [] {
        Lut l;
        for (int i = 0; i < 256; ++i) {
            // Red needs the cap because 171 x 3 / 2 = 256 no longer fits a byte. Blue reaches 255
            // / 3 + 40 = 125 at most and green stays within range by itself.
            l.red[i] = uchar(qMin(255, i * 3 / 2));
            l.green[i] = uchar(255 - i);
            l.blue[i] = uchar(i / 3 + 40);
        }
        return l;
    }();
    QTest::newRow("ColorBalance") << "ColorBalance" << QVariantMap{{"lut", ptr(&balance)}};
    QTest::newRow("ColorBalanceLut luminance") << "ColorBalanceLut" << QVariantMap{{"lutRgb", ptr(&balance)}, {"preserve_luminosity", true}};
    QTest::newRow("ColorEmphasis") << "ColorEmphasis" << QVariantMap{{"saturationTable", ptr(emphasisTable().data())}};
    QTest::newRow("ColorMatrix grey") << "ColorMatrix" << QVariantMap{{"matrix", matrixValue(greyMatrix())}};
    QTest::newRow("ColorMatrix full") << "ColorMatrix" << QVariantMap{{"matrix", matrixValue(fullMatrix())}};
    QTest::newRow("Colorize") << "Colorize" << QVariantMap{{"hue", 200}, {"saturation", 60}, {"amount", 70}};
    QTest::newRow("Colorize own saturation") << "Colorize" << QVariantMap{{"hue", 20}, {"saturation", -1}, {"amount", 100}};
}

void TestColorKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    // 47 rows divide evenly by neither 3 nor 16. Source and destination have the same size but
    // different seeds, so the checks below can tell them apart.
    const QImage src = generatedPicture(61, 47, 5);
    const QImage dst = generatedPicture(61, 47, 13);
    const QImage one = runKernelOnAnyBands(kernel, src, params, KernelWorker::Rows, dst);
    QVERIFY(!one.isNull());
    // A kernel that does nothing also gives one result for any band count. Differing from the old
    // destination and from the source excludes that case and a plain copy.
    QVERIFY(one != dst);
    QVERIFY(one != src);
    if (kernel == "ColorEmphasis") {
        // The side images are written by the same bands.
        const int threads[3] = {1, 3, 16};
        QImage masks[3];
        for (int i = 0; i < 3; ++i) {
            masks[i] = QImage(src.size(), QImage::Format_Grayscale8);
            masks[i].fill(0);
            // Each run gets its own copy of the parameters with its own mask, so the three masks
            // can be compared afterwards.
            QVariantMap p = params;
            p.insert("maskBitmapPtr", ptr(&masks[i]));
            runKernel(threads[i], kernel, src, p, KernelWorker::Rows, dst);
        }
        QVERIFY(masks[0] != QImage(src.size(), QImage::Format_Grayscale8));
        // The run with one thread is the reference. A row left out or marked differently by one of
        // several bands would make the other masks deviate from it.
        QCOMPARE(masks[1], masks[0]);
        QCOMPARE(masks[2], masks[0]);
    }
}

// Starts a QCoreApplication without a GUI, which is enough because the tests work on QImage and
// QColor alone. The moc output is included below it because a class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(TestColorKernels)
#include "tst_colorkernels.moc"
