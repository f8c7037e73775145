/*
 * Checks the channel mixer, black-and-white and selective colour kernels by name, through the same
 * entry point and with the same kind of parameter map. One table fixes exact pixel values worked
 * out by hand; the other tests check properties over generated pictures: settings that change
 * nothing, grey output, tinting, and results that do not depend on the number of bands. Pixels are
 * premultiplied throughout, so a colour channel may never exceed its pixel's alpha, and several
 * rows exist only to press against that limit.
 */
#include "KernelTestSupport.h"

#include <QtTest>

#include <climits>

namespace {

// Packs the channels as they are, without multiplying by alpha. Callers with an alpha below 255
// must pass colours that are already at or below it.
quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// Compared as text so that a failure prints readable channels, such as ff3264c8, where a plain
// number would show one decimal value.
QString hex(quint32 v)
{
    return QString::number(v, 16);
}

// The arguments follow the colour circle from red to magenta, not the red, green, blue order. A
// call like sliders(0, 0, 100, 0, 0, 0) therefore sets green.
QVariantMap sliders(int red, int yellow, int green, int cyan, int blue, int magenta)
{
    return {{"red", red}, {"yellow", yellow}, {"green", green}, {"cyan", cyan}, {"blue", blue}, {"magenta", magenta}};
}

// Selective colour over the nine ranges with one range set.
QVariantMap selective(int range, int cyan, int magenta, int yellow, int black, bool relative, int opacity = 100)
{
    // "channel" is the number of ranges the kernel reads, not an index. With 9, the ranges 0 to 8
    // are read, and those without keys here count as unchanged.
    QVariantMap m{{"channel", 9}, {"relative", relative}, {"opacity", opacity}};
    m.insert(QString("cyan%1").arg(range), cyan);
    m.insert(QString("magenta%1").arg(range), magenta);
    m.insert(QString("yellow%1").arg(range), yellow);
    m.insert(QString("black%1").arg(range), black);
    return m;
}

} // namespace

class TestMixerKernels : public QObject {
    Q_OBJECT

private slots:
    void pixelValues_data();
    void pixelValues();
    void unchangedPictures_data();
    void unchangedPictures();
    void greyOutputStaysGreyAndBelowAlpha();
    void tintColoursTheGrey();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

// Each row gives one source pixel and its exact result. In the mixer keys the first letter is the
// output channel and the second the source, with "c" for a constant and "m" for the mono output:
// "gr" is how much red goes into green.
void TestMixerKernels::pixelValues_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("expected");
    const QVariantMap swap{{"rb", 100}, {"gg", 100}, {"br", 100}};
    QTest::newRow("mixer swaps red and blue") << "ChannelMixer" << swap << argb(255, 200, 100, 50)
                                              << argb(255, 50, 100, 200);
    // 10 % of 255 is 25.5 and 200 + 25.5 = 225.5, so the expected 225 shows that the sum is
    // truncated and not rounded.
    QTest::newRow("mixer constant adds 25.5 before truncation")
        << "ChannelMixer" << QVariantMap{{"rr", 100}, {"cr", 10}, {"gg", 100}, {"bb", 100}} << argb(255, 200, 100, 50)
        << argb(255, 225, 100, 50);
    // 200 x 0.4 + 100 x 0.4 + 50 x 0.2 = 80 + 40 + 10 = 130, written to all three channels.
    QTest::newRow("mixer mono 40 40 20") << "ChannelMixer"
                                         << QVariantMap{{"mono", true}, {"mr", 40}, {"mg", 40}, {"mb", 20}}
                                         << argb(255, 200, 100, 50) << argb(255, 130, 130, 130);
    // Red becomes -200 and is cut to 0; green becomes 200 + 100 = 300 and is cut to 255.
    QTest::newRow("mixer cuts below 0 and above 255")
        << "ChannelMixer" << QVariantMap{{"rr", -100}, {"gr", 100}, {"gg", 100}, {"bb", 100}}
        << argb(255, 200, 100, 50) << argb(255, 0, 255, 50);
    // Doubled red would be 240, which fits a byte but not a pixel of alpha 128. The upper limit is
    // the pixel's alpha and not 255.
    QTest::newRow("mixer keeps colours at or below alpha")
        << "ChannelMixer" << QVariantMap{{"rr", 200}, {"gg", 100}, {"bb", 100}} << argb(128, 120, 100, 90)
        << argb(128, 128, 100, 90);
    QTest::newRow("mono keeps the grey at or below alpha")
        << "ChannelMixer" << QVariantMap{{"mono", true}, {"mr", 100}, {"cm", 50}} << argb(128, 120, 10, 10)
        << argb(128, 128, 128, 128);
    QTest::newRow("mixer without parameters writes black") << "ChannelMixer" << QVariantMap{}
                                                           << argb(200, 150, 100, 50) << argb(200, 0, 0, 0);
    // Products of such percentages do not fit 32-bit integers, and a wrapped sum could change its
    // sign. The result has to land on the limit the sign of the percentage points to: 255 for red
    // and blue, 0 for green.
    QTest::newRow("mixer with the largest percentages stays inside the byte")
        << "ChannelMixer" << QVariantMap{{"rr", INT_MAX}, {"rg", INT_MAX}, {"gr", INT_MIN}, {"bb", 100}, {"cb", INT_MAX}}
        << argb(255, 200, 100, 50) << argb(255, 255, 0, 255);
    QTest::newRow("black and white, pure red at 100") << "BWAdjust" << sliders(100, 100, 100, 100, 100, 100)
                                                      << argb(255, 255, 0, 0) << argb(255, 255, 255, 255);
    QTest::newRow("black and white, pure red at red 50") << "BWAdjust" << sliders(50, 100, 100, 100, 100, 100)
                                                         << argb(255, 255, 0, 0) << argb(255, 127, 127, 127);
    QTest::newRow("black and white, sliders 0 turn red black") << "BWAdjust" << sliders(0, 0, 0, 0, 0, 0)
                                                               << argb(255, 255, 0, 0) << argb(255, 0, 0, 0);
    // The sliders weigh a pixel's colour and not its brightness. A grey has none, so it stays 90
    // whatever the sliders say.
    QTest::newRow("black and white, grey keeps its value") << "BWAdjust" << sliders(0, 300, -50, 0, 20, 0)
                                                           << argb(255, 90, 90, 90) << argb(255, 90, 90, 90);
    QTest::newRow("black and white, slider past 100 is cut at 255") << "BWAdjust" << sliders(300, 0, 0, 0, 0, 0)
                                                                    << argb(255, 200, 0, 0) << argb(255, 255, 255, 255);
    QTest::newRow("black and white, negative slider gives 0") << "BWAdjust" << sliders(-100, 0, 0, 0, 0, 0)
                                                              << argb(255, 200, 0, 0) << argb(255, 0, 0, 0);
    QTest::newRow("black and white, pure green at green 100") << "BWAdjust" << sliders(0, 0, 100, 0, 0, 0)
                                                              << argb(255, 0, 200, 0) << argb(255, 200, 200, 200);
    // Relative changes scale with the ink already present. Pure red holds no cyan, so even 100 %
    // adds nothing; the absolute row below takes the same pixel to 0.
    QTest::newRow("selective relative cyan 100 keeps pure red")
        << "SelectiveColor" << selective(0, 100, 0, 0, 0, true) << argb(255, 255, 0, 0) << argb(255, 255, 0, 0);
    QTest::newRow("selective absolute cyan 100 takes pure red to 0")
        << "SelectiveColor" << selective(0, 100, 0, 0, 0, false) << argb(255, 255, 0, 0) << argb(255, 0, 0, 0);
    QTest::newRow("selective absolute cyan 100 at opacity 50")
        << "SelectiveColor" << selective(0, 100, 0, 0, 0, false, 50) << argb(255, 255, 0, 0) << argb(255, 128, 0, 0);
    QTest::newRow("selective opacity past 100 is the full change")
        << "SelectiveColor" << selective(0, 100, 0, 0, 0, false, 2000000000) << argb(128, 128, 0, 0)
        << argb(128, 63, 0, 0);
    // The reach is measured against 255 and not against alpha: 128 x 128 / 255 = 64.25, and 128 -
    // 64.25 is cut to 63. The row above expects the same value, so an opacity past 100 counts as
    // 100.
    QTest::newRow("selective opacity 100 on a half-transparent pixel")
        << "SelectiveColor" << selective(0, 100, 0, 0, 0, false) << argb(128, 128, 0, 0) << argb(128, 63, 0, 0);
    QTest::newRow("selective opacity below 0 keeps the source")
        << "SelectiveColor" << selective(0, 100, 0, 0, 0, false, -2000000000) << argb(128, 128, 0, 0)
        << argb(128, 128, 0, 0);
    // The pixel's strength as a magenta is its middle channel less its smallest, 150 - 50 = 100.
    // Green can rise by 100 x (255 - 50) / 255 = 80.4, which gives 130.
    QTest::newRow("selective magentas of strength 100 raise green")
        << "SelectiveColor" << selective(5, 0, -100, 0, 0, false) << argb(255, 200, 50, 150)
        << argb(255, 200, 130, 150);
    // 50 % of the strength 200, scaled by the ink in red, 55 / 255, is 21.6; 200 - 21.6 gives 178.
    QTest::newRow("selective relative black") << "SelectiveColor" << selective(0, 0, 0, 0, 50, true)
                                              << argb(255, 200, 0, 0) << argb(255, 178, 0, 0);
    // Red can move up by 200 x 55 / 255 = 43.1 and down by 200 x 200 / 255 = 156.9. The relative
    // change stops at the smaller of the two, giving 156; the absolute one in the next row goes
    // the whole way down, to 43.
    QTest::newRow("selective relative black 200 stops at the nearer reach")
        << "SelectiveColor" << selective(0, 0, 0, 0, 200, true) << argb(255, 200, 0, 0) << argb(255, 156, 0, 0);
    QTest::newRow("selective absolute black 200 stops at the channel's reach")
        << "SelectiveColor" << selective(0, 0, 0, 0, 200, false) << argb(255, 200, 0, 0) << argb(255, 43, 0, 0);
    QTest::newRow("selective relative cyan with black") << "SelectiveColor" << selective(0, 50, 0, 0, 50, true)
                                                        << argb(255, 200, 0, 0) << argb(255, 145, 0, 0);
    QTest::newRow("selective absolute cyan with black") << "SelectiveColor" << selective(0, 50, 0, 0, 50, false)
                                                        << argb(255, 200, 0, 0) << argb(255, 43, 0, 0);
    QTest::newRow("selective absolute negative cyan with black")
        << "SelectiveColor" << selective(0, -50, 0, 0, 20, false) << argb(255, 200, 0, 0) << argb(255, 243, 0, 0);
    // Black acts on all three channels: green and blue start at 0 and rise by 20 % of 200, which
    // is 40, although cyan touches red alone.
    QTest::newRow("selective absolute cyan with negative black")
        << "SelectiveColor" << selective(0, 50, 0, 0, -20, false) << argb(255, 200, 0, 0) << argb(255, 160, 40, 40);
    QTest::newRow("selective keeps colours at or below alpha")
        << "SelectiveColor" << selective(7, 0, 0, -100, 0, false) << argb(100, 100, 0, 50) << argb(100, 100, 0, 100);
    // The count of 50 is cut to ten, so "cyan20" is not read. Range 0 does the work here and takes
    // pure red to 0.
    QTest::newRow("selective count above ten reads ten ranges")
        << "SelectiveColor" << QVariantMap{{"channel", 50}, {"cyan0", 100}, {"cyan9", 100}, {"cyan20", 100}, {"opacity", 100}}
        << argb(255, 255, 0, 0) << argb(255, 0, 0, 0);
}

void TestMixerKernels::pixelValues()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    QFETCH(quint32, source);
    QFETCH(quint32, expected);
    // One colour over several rows, split into three bands: each pixel must match, whichever band
    // wrote it.
    const QImage out = runKernel(3, kernel, solid(4, 5, source), parameters);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 4; ++x)
            QCOMPARE(hex(px(out, x, y)), hex(expected));
}

// Settings that must give back the source bit for bit. They differ in why nothing happens: an
// identity mix, no range count, opacity 0, percentages of 0, and a tenth range that matches no
// pixel.
void TestMixerKernels::unchangedPictures_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("mixer identity") << "ChannelMixer" << QVariantMap{{"rr", 100}, {"gg", 100}, {"bb", 100}};
    // "channel" is missing, so no range is read and the cyan value has no effect despite the full
    // opacity.
    QTest::newRow("selective without ranges") << "SelectiveColor" << QVariantMap{{"cyan0", 100}, {"opacity", 100}};
    QTest::newRow("selective at opacity 0") << "SelectiveColor" << selective(0, 100, -40, 30, 20, false, 0);
    QTest::newRow("selective with all percentages 0") << "SelectiveColor" << selective(7, 0, 0, 0, 0, false);
    QTest::newRow("selective range index 9 has no colours")
        << "SelectiveColor" << QVariantMap{{"channel", 10}, {"cyan9", 100}, {"black9", 100}, {"opacity", 100}};
}

void TestMixerKernels::unchangedPictures()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    const QImage source = generatedPicture(19, 13);
    QCOMPARE(runKernel(3, kernel, source, parameters), source);
}

void TestMixerKernels::greyOutputStaysGreyAndBelowAlpha()
{
    const QImage source = generatedPicture(40, 30, 7);
    const QImage out = runKernel(3, "BWAdjust", source, sliders(40, 60, 40, 60, 20, 80));
    // Counts source pixels whose red and blue differ. Without it a source that was grey to begin
    // with would pass the loop and prove nothing.
    int coloured = 0;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const quint32 p = px(out, x, y);
            const int a = int(p >> 24), r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            QCOMPARE(a, int(px(source, x, y) >> 24));
            QVERIFY(r == g && g == b && r <= a);
            const quint32 s = px(source, x, y);
            if (((s >> 16) & 0xff) != (s & 0xff))
                ++coloured;
        }
    }
    QVERIFY(coloured > 100);
}

// The three pixels are an opaque colour, a half-transparent one and a plain grey. Even the grey
// has to take the tint's hue, and the half-transparent one must stay within its alpha.
void TestMixerKernels::tintColoursTheGrey()
{
    const QImage source = row({argb(255, 100, 140, 200), argb(128, 100, 60, 20), argb(255, 90, 90, 90)});
    QVariantMap params = sliders(40, 60, 40, 60, 20, 80);
    params.insert("tint", true);
    // The tint has its channels in falling order, 0xc0, 0x40, 0x20, which is the order the check
    // below looks for in each output pixel.
    params.insert("color", 0xffc04020u);
    const QImage out = runKernel(3, "BWAdjust", source, params);
    for (int x = 0; x < 3; ++x) {
        const quint32 p = px(out, x, 0);
        const int a = int(p >> 24), r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
        QCOMPARE(a, int(px(source, x, 0) >> 24));
        QVERIFY2(r <= a && g <= a && b <= a, qPrintable(hex(p)));
        // The tint's hue: red above green above blue.
        QVERIFY2(r > g && g > b, qPrintable(hex(p)));
    }
}

void TestMixerKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("mixer") << "ChannelMixer"
                           << QVariantMap{{"rr", 80}, {"rg", 30}, {"gb", -20}, {"gg", 90}, {"br", 15}, {"bb", 70}, {"cg", 5}};
    QTest::newRow("mixer mono") << "ChannelMixer" << QVariantMap{{"mono", true}, {"mr", 30}, {"mg", 59}, {"mb", 11}};
    QTest::newRow("black and white") << "BWAdjust" << sliders(40, 60, 40, 60, 20, 80);
    QTest::newRow("black and white with tint")
        << "BWAdjust" << QVariantMap{{"red", 70}, {"green", 30}, {"tint", true}, {"color", 0xff3080c0u}};
    // Gives the nine ranges differing percentages. The remainder of 201 less 100 stays within -100
    // to 100: for i = 1 cyan is 37 - 100 = -63, for i = 0 all four are -100.
    QVariantMap many{{"channel", 9}, {"relative", true}, {"opacity", 70}};
    for (int i = 0; i < 9; ++i) {
        many.insert(QString("cyan%1").arg(i), (i * 37) % 201 - 100);
        many.insert(QString("magenta%1").arg(i), (i * 53) % 201 - 100);
        many.insert(QString("yellow%1").arg(i), (i * 71) % 201 - 100);
        many.insert(QString("black%1").arg(i), (i * 29) % 201 - 100);
    }
    QTest::newRow("selective relative, every range") << "SelectiveColor" << many;
    // The first row holds its own copy of the map, so changing `many` here affects only the
    // absolute row.
    many.insert("relative", false);
    many.insert("opacity", 100);
    QTest::newRow("selective absolute, every range") << "SelectiveColor" << many;
}

// A single band is the reference for 3 and 16. The 35 rows divide evenly by neither, so the bands
// differ in height and a row left out or done twice would show.
void TestMixerKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, parameters);
    const QImage source = generatedPicture(33, 35, 3);
    const QImage one = runKernel(1, kernel, source, parameters);
    // A kernel that did nothing would agree with itself on any number of bands, so the reference
    // has to differ from the source.
    QVERIFY(one != source);
    QCOMPARE(runKernel(3, kernel, source, parameters), one);
    QCOMPARE(runKernel(16, kernel, source, parameters), one);
}

// The kernels work on QImage alone, so a core application without a display connection is enough
// here.
QTEST_GUILESS_MAIN(TestMixerKernels)
#include "tst_mixerkernels.moc"
