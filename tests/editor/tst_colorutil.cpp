#include "filter/ColorUtil.h"

#include <QtTest>

class TestColorUtil : public QObject {
    Q_OBJECT

private slots:
    void separableModes_data();
    void separableModes();
    void luminosityMode();
    void opacity();
    void modeNames_data();
    void modeNames();
    void selfBlend();
    void conversions();
};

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
    QTest::newRow("colorburn") << "colorburn" << 58;
    QTest::newRow("colordodge") << "colordodge" << 255;
    QTest::newRow("exclusion") << "exclusion" << 144;
    QTest::newRow("xor") << "xor" << 172;
    QTest::newRow("softlight") << "softlight" << 134;
    QTest::newRow("vividlight") << "vividlight" << 229;
    QTest::newRow("hardmix") << "hardmix" << 255;
    QTest::newRow("pinlight") << "pinlight" << 144;
}

void TestColorUtil::separableModes()
{
    QFETCH(QString, mode);
    QFETCH(int, expected);
    const quint32 out = ColorUtil::blendPixel(0xff646464u, 0xffc8c8c8u, ColorUtil::blendModeFromName(mode), 100);
    QCOMPARE(int(out >> 24), 255);
    QCOMPARE(int((out >> 16) & 0xff), expected);
    QCOMPARE(int((out >> 8) & 0xff), expected);
    QCOMPARE(int(out & 0xff), expected);
}

void TestColorUtil::luminosityMode()
{
    const quint32 out = ColorUtil::blendPixel(0xffc86428u, 0xff828282u, ColorUtil::Luminosity, 100);
    QCOMPARE(QString::number(out, 16), QString::number(0xffcf6b2fu, 16));
    // Colour of a grey top on a grey base keeps the base's lightness.
    const quint32 grey = ColorUtil::blendPixel(0xff505050u, 0xffa0a0a0u, ColorUtil::Color, 100);
    QCOMPARE(grey, 0xff505050u);
}

void TestColorUtil::opacity()
{
    QCOMPARE(ColorUtil::blendPixel(0xffc86428u, 0xff000000u, ColorUtil::Normal, 0), 0xffc86428u);
    // A half-transparent top scales the percent: 128 x 100 / 255 = 50.
    const quint32 out = ColorUtil::blendPixel(0xffc8c8c8u, 0x80646464u, ColorUtil::Normal, 100);
    QCOMPARE(int((out >> 16) & 0xff), 150);
    QCOMPARE(int(out >> 24), 255);
    // Half strength moves half way, truncating.
    QCOMPARE(ColorUtil::blendPixel(0xff323232u, 0xff191919u, ColorUtil::Normal, 50) & 0xff, 0x26u);
}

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
    QCOMPARE(ColorUtil::hue(5, 5, 5), -1);
    int h, s, l;
    ColorUtil::rgbToHsl(255, 0, 0, &h, &s, &l);
    QCOMPARE(h, 0);
    QCOMPARE(s, 255);
    QCOMPARE(l, 128);
    ColorUtil::rgbToHsl(90, 90, 90, &h, &s, &l);
    QCOMPARE(h, -1);
    QCOMPARE(s, 0);
    QCOMPARE(l, 90);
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
    ColorUtil::yuvToRgb(235, 128, 128, &r, &g, &b);
    QCOMPARE(r, 255);
    QCOMPARE(g, 255);
    QCOMPARE(b, 255);
    ColorUtil::yuvToRgb(16, 128, 128, &r, &g, &b);
    QCOMPARE(r, 0);
}

QTEST_GUILESS_MAIN(TestColorUtil)
#include "tst_colorutil.moc"
