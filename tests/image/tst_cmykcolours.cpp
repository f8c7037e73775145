// Single CMYK colours through the generic CMYK profile (its own process: the first
// conversion decides for the whole run whether the profile is there).
#include "image/JpegReader.h"
#include "TestSupport.h"
#include "common/shell/Resources.h"

#include <QtTest>

class TestCmykColours : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setIccProfileFolder(TestSupport::sourceDir() + QStringLiteral("/resources/res/icc"));
        QVERIFY(QFile::exists(IMG::genericCmykProfilePath()));
    }

    void throughTheProfile()
    {
        int r, g, b;
        IMG::cmykToRgb(0, 0, 0, 0, &r, &g, &b);
        QVERIFY(r > 240 && g > 240 && b > 230); // paper
        IMG::cmykToRgb(255, 0, 0, 0, &r, &g, &b);
        // Full cyan ink: the formula would give (0, 255, 255); the profile's ink is duller.
        QVERIFY(b > r + 80);
        QVERIFY(!(r == 0 && g == 255 && b == 255));
        IMG::cmykToRgb(0, 0, 0, 255, &r, &g, &b);
        QVERIFY(r < 80 && g < 80 && b < 80);

        int c, m, y, k;
        IMG::rgbToCmykBytes(255, 255, 255, &c, &m, &y, &k);
        QVERIFY(c + m + y + k < 10);
        IMG::rgbToCmykBytes(0, 0, 0, &c, &m, &y, &k);
        QVERIFY(k > 200);
        // A round trip stays near the colour.
        IMG::rgbToCmykBytes(200, 120, 60, &c, &m, &y, &k);
        IMG::cmykToRgb(c, m, y, k, &r, &g, &b);
        QVERIFY2(qAbs(r - 200) < 30 && qAbs(g - 120) < 30 && qAbs(b - 60) < 30,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(r).arg(g).arg(b)));
    }

    void profileConversionForEncoding()
    {
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(qRgb(100, 150, 200));
        QVERIFY(!IMG::convertToProfile(img, QByteArray()));
        QFile cmyk(IMG::genericCmykProfilePath());
        QVERIFY(cmyk.open(QIODevice::ReadOnly));
        QVERIFY(!IMG::convertToProfile(img, cmyk.readAll())); // not an RGB profile
        QVERIFY(!IMG::convertToProfile(img, QByteArray("not a profile")));
    }
};

QTEST_GUILESS_MAIN(TestCmykColours)
#include "tst_cmykcolours.moc"
