#include "KernelTestSupport.h"

#include "editor/filter/Lut3D.h"

#include <QtTest>

#include <cmath>

namespace {

int level(int i)
{
    return int(std::lround(i * 255.0 / 63.0));
}

quint32 entry(int r, int g, int b)
{
    return 0xff000000u | (quint32(level(r)) << 16) | (quint32(level(g)) << 8) | quint32(level(b));
}

// Channel by channel within one level: between grid points the table interpolates.
bool near(quint32 a, quint32 b)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)) > 1)
            return false;
    return true;
}

} // namespace

class TestLut3DHald : public QObject {
    Q_OBJECT

private slots:
    void identityLayout_data();
    void identityLayout();
    void identityReadsBackAsNoChange();
    void changedHaldIsRead_data();
    void changedHaldIsRead();
    void otherImagesGiveTheIdentity_data();
    void otherImagesGiveTheIdentity();
};

void TestLut3DHald::identityLayout_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("scale 1 is 512 square") << 1;
    QTest::newRow("scale 2 is 1024 square, blocks of 2") << 2;
}

void TestLut3DHald::identityLayout()
{
    QFETCH(int, scale);
    const QImage hald = Lut3D::identityHaldImage(scale);
    QCOMPARE(hald.size(), QSize(512 * scale, 512 * scale));
    QCOMPARE(hald.format(), QImage::Format_ARGB32_Premultiplied);
    // n = r + 64 g + 4096 b at block (n mod 512, n div 512), red fastest.
    const int samples[][3] = {{0, 0, 0}, {1, 0, 0}, {63, 0, 0}, {0, 1, 0}, {5, 9, 0}, {0, 0, 1}, {63, 63, 63}, {31, 32, 33}};
    for (const auto& s : samples) {
        const int n = s[0] + 64 * s[1] + 4096 * s[2];
        const int x = (n % 512) * scale, y = (n / 512) * scale;
        for (int dy = 0; dy < scale; ++dy)
            for (int dx = 0; dx < scale; ++dx)
                QCOMPARE(px(hald, x + dx, y + dy), entry(s[0], s[1], s[2]));
    }
    // Level 32 is round(129.52) = 130.
    QCOMPARE(level(32), 130);
}

void TestLut3DHald::identityReadsBackAsNoChange()
{
    Lut3D lut;
    QVERIFY(!lut.fromHaldImage(Lut3D::identityHaldImage(1)));
    QCOMPARE(lut.size(), 64);
    Lut3D big;
    QVERIFY(!big.fromHaldImage(Lut3D::identityHaldImage(2)));
}

void TestLut3DHald::changedHaldIsRead_data()
{
    QTest::addColumn<int>("scale");
    QTest::newRow("512") << 1;
    QTest::newRow("1024") << 2;
}

void TestLut3DHald::changedHaldIsRead()
{
    QFETCH(int, scale);
    // Every entry inverted: the table maps each grid level to its opposite.
    QImage hald = Lut3D::identityHaldImage(scale);
    hald.invertPixels();
    Lut3D lut;
    QVERIFY(lut.fromHaldImage(hald));
    QCOMPARE(lut.size(), 64);
    QCOMPARE(lut.mapPixel(0xff000000u), 0xffffffffu);
    QCOMPARE(lut.mapPixel(0xffffffffu), 0xff000000u);
    const quint32 mapped = lut.mapPixel(entry(10, 20, 30));
    QVERIFY2(near(mapped, 0xff000000u | (~entry(10, 20, 30) & 0xffffffu)), qPrintable(QString::number(mapped, 16)));
}

void TestLut3DHald::otherImagesGiveTheIdentity_data()
{
    QTest::addColumn<QImage>("image");
    QImage inverted = Lut3D::identityHaldImage(1);
    inverted.invertPixels();
    QTest::newRow("null") << QImage();
    QTest::newRow("not square") << inverted.copy(0, 0, 512, 256);
    QTest::newRow("side not a multiple of 512") << inverted.scaled(600, 600);
}

void TestLut3DHald::otherImagesGiveTheIdentity()
{
    QFETCH(QImage, image);
    Lut3D lut;
    QVERIFY(!lut.fromHaldImage(image));
    QCOMPARE(lut.size(), 64);
    for (quint32 p : {0xff000000u, 0xffffffffu, entry(10, 20, 30), 0xff7f3f1fu})
        QCOMPARE(lut.mapPixel(p), p);
}

QTEST_GUILESS_MAIN(TestLut3DHald)
#include "tst_lut3dhald.moc"
