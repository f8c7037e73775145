// The long-shadow kernels and the emboss light kernel: hand-computed rows, and the same pixels
// whatever the number of band threads.
#include "common/pickers/CoGradientData.h"
#include "imageworker/ImageSamplers.h"
#include "imageworker/ThreadUtil.h"

#include <QImage>
#include <QLinearGradient>
#include <QTransform>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// Keeps the shadow strength s unchanged: the tests expect 255 - lut[255 - s], which is s again
// with this table.
QVector<uchar> identityTable()
{
    QVector<uchar> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = uchar(i);
    return t;
}

QImage directionShadow(const QImage& src, float length, const QVector<uchar>& lut)
{
    QImage dst(src.size(), QImage::Format_Grayscale8);
    // Filled with 77 so that an untouched row cannot pass for the zeros expected outside a shadow.
    dst.fill(77);
    ThreadUtil::runImageKernel("DirectionShadow",
                               {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"length", double(length)}, {"tolerance", 0},
                                {"lutdata", ptr(lut.constData())}},
                               src.height());
    return dst;
}

QImage gradientShadow(const QImage& src, float length, const QGradient& gradient)
{
    QImage dst(src.size(), QImage::Format_ARGB32);
    dst.fill(0x12345678);
    // The gradient travels by value as its base class QGradient, which holds the colour stops,
    // while the images go in as bare addresses.
    ThreadUtil::runImageKernel("DirectionGradientShadow",
                               {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"length", double(length)}, {"tolerance", 0},
                                {"gradient", QVariant::fromValue(gradient)}},
                               src.height());
    return dst;
}

// A mask with a few shapes of different greys, so every row has its own casters.
QImage sampleMask()
{
    QImage mask(97, 61, QImage::Format_Grayscale8);
    for (int y = 0; y < mask.height(); ++y) {
        uchar* row = mask.scanLine(y);
        // Tiles of 7 x 5 pixels, every fourth one along a row set, with greys from 60 to 255 that
        // change from pixel to pixel. Each row is fetched by scanLine because its 97 bytes are
        // padded to 100.
        for (int x = 0; x < mask.width(); ++x)
            row[x] = ((x / 7 + y / 5) % 4 == 0) ? uchar(60 + (x * 13 + y * 7) % 196) : 0;
    }
    return mask;
}

// Lights dst by light through the identity brightness map.
void applyLight(const QImage& light, QImage& dst)
{
    // The brightness map has int entries, unlike the byte table of the shadow kernel.
    QVector<int> map(256);
    for (int i = 0; i < 256; ++i)
        map[i] = i;
    ThreadUtil::runImageKernel("EmbossLightApply",
                               {{"src", ptr(&light)}, {"dst", ptr(&dst)}, {"brightMap", ptr(map.constData())},
                                {"width", dst.width()}},
                               dst.height());
}

// A 37 x 23 picture turned into a canvas by one of the turning kernels.
QImage turned(const QString& kernel, const QImage& src, int angle)
{
    QImage dst(60, 50, src.format());
    // RotateImage blends over what is already there, so its canvas starts half-transparent and
    // validly premultiplied: 32, 64 and 96 stay below alpha 128.
    dst.fill(kernel == "RotateImage" ? 0x80204060u : 0u);
    // srcPos is the middle of the source and dstPos the middle of the canvas, so the picture turns
    // about its own centre.
    ThreadUtil::runImageKernel(kernel,
                               {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"srcPos", QPointF(18.5, 11.5)},
                                {"dstPos", QPointF(30, 25)}, {"angle", angle}},
                               dst.height());
    return dst;
}

QImage turningSource(bool grey)
{
    QImage img(37, 23, grey ? QImage::Format_Grayscale8 : QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            // In colour, alpha runs from 150 to 191, so samples taken inside the picture are
            // translucent, and no colour exceeds it: v = 100 gives (75, 50, 25) at alpha 150.
            const int v = (x * 29 + y * 53) % 256;
            if (grey)
                img.scanLine(y)[x] = uchar(v);
            else
                img.setPixel(x, y, qRgba(v * 3 / 4, v / 2, v / 4, std::max(v, 200) * 3 / 4));
        }
    return img;
}

} // namespace

// Runs each kernel through ThreadUtil and checks it in one of three ways: against rows worked out
// by hand, against the shared samplers, or against a run with one thread. cleanup() resets the
// thread count after every function and data row, so no test depends on the one before it.
class TestShadowKernels : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ThreadUtil::setImageWorkerThreadCount(0); }

    void turningSameAtEveryBandCount_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("angle");
        for (const char* kernel : {"RotateImageGray", "RotateImage"})
            for (int angle : {0, 44, 90, 315})
                QTest::addRow("%s %d", kernel, angle) << QString::fromLatin1(kernel) << angle;
    }

    void turningSameAtEveryBandCount()
    {
        QFETCH(QString, kernel);
        QFETCH(int, angle);
        const QImage src = turningSource(kernel == "RotateImageGray");
        ThreadUtil::setImageWorkerThreadCount(1);
        const QImage whole = turned(kernel, src, angle);
        QImage blank(whole.size(), whole.format());
        blank.fill(kernel == "RotateImage" ? 0x80204060u : 0u);
        // Without this, a kernel that wrote nothing would give equal canvases at every thread
        // count and pass.
        QVERIFY(whole != blank);
        // Neither 3 nor 16 divides the 50 rows evenly, so bands of unequal height are tried too.
        for (int threads : {3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QCOMPARE(turned(kernel, src, angle), whole);
        }
    }

    void turningIsTheSampler_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<int>("angle");
        for (const char* kernel : {"RotateImageGray", "RotateImage"})
            for (int angle : {7, 44, 200, 315})
                QTest::addRow("%s %d", kernel, angle) << QString::fromLatin1(kernel) << angle;
    }

    // Each pixel samples the source with the shared bilinear samplers at the turned point taken
    // in floats; a colour sample goes over the destination with truncating divisions.
    void turningIsTheSampler()
    {
        QFETCH(QString, kernel);
        QFETCH(int, angle);
        const bool grey = kernel == "RotateImageGray";
        const QImage src = turningSource(grey);
        ThreadUtil::setImageWorkerThreadCount(3);
        const QImage out = turned(kernel, src, angle);
        QTransform t;
        t.rotate(angle);
        const quint32 under = 0x80204060u;
        int checked = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const double dx = x - 30.0, dy = y - 25.0;
                // The point is worked out in doubles and cut to float only at the end; rounding
                // earlier could shift the sample. At pixel (30, 25) both offsets are 0 and the
                // sample is the source centre (18.5, 11.5).
                const float sx = float(18.5 + t.m11() * dx + t.m21() * dy);
                const float sy = float(11.5 + t.m12() * dx + t.m22() * dy);
                quint32 expected, got;
                if (grey) {
                    expected = sampleBilinearGray(src, src.width(), src.height(), sx, sy, BorderMode::Fill, 0);
                    got = out.constScanLine(y)[x];
                } else {
                    const quint32 s = sampleBilinear(reinterpret_cast<const quint32*>(src.constBits()), src.width(),
                                                     src.height(), sx, sy, BorderMode::Fill, 0xff000000u);
                    expected = s;
                    // A sample with alpha 255 replaces the canvas. The fill colour, opaque black,
                    // is such a sample, so the canvas does not show through it.
                    if (s >> 24 != 255) {
                        const int k = 255 - int(s >> 24);
                        int c[4];
                        // c[0] to c[3] are blue, green, red and alpha. A sample (75, 50, 25) of
                        // alpha 150 has k = 105: alpha is 150 + 128 * 105 / 255 = 202, red 75 + 13
                        // = 88, green 50 + 26 = 76 and blue 25 + 39 = 64.
                        for (int i = 0; i < 4; ++i)
                            c[i] = int((s >> (8 * i)) & 0xff) + int((under >> (8 * i)) & 0xff) * k / 255;
                        // Capping at the new alpha keeps the pixel premultiplied.
                        expected = qRgba(std::min(c[2], c[3]), std::min(c[1], c[3]), std::min(c[0], c[3]), c[3]);
                    }
                    got = reinterpret_cast<const quint32*>(out.constScanLine(y))[x];
                }
                if (got != expected)
                    QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, the sampler gives %4")
                                         .arg(x).arg(y).arg(got, 0, 16).arg(expected, 0, 16)));
                ++checked;
            }
        QCOMPARE(checked, 60 * 50);
    }

    // The bands never detach: a destination someone else shares is left as it is.
    void turningLeavesASharedDestination()
    {
        const QImage src = turningSource(true);
        QImage dst(60, 50, QImage::Format_Grayscale8);
        dst.fill(9);
        // The assignment shares the pixel data, so dst is no longer its only owner when the kernel
        // runs.
        const QImage other = dst;
        ThreadUtil::runImageKernel("RotateImageGray",
                                   {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"srcPos", QPointF(18.5, 11.5)},
                                    {"dstPos", QPointF(30, 25)}, {"angle", 44}},
                                   dst.height());
        QCOMPARE(dst, other);
        // Equality alone would not do: a write into the shared pixels changes both images alike.
        // This pixel is dstPos, where the turned source would give about 122, the mean of 81, 110,
        // 134 and 163.
        QCOMPARE(int(other.constScanLine(25)[30]), 9);
    }

    void singleCasterFades()
    {
        QImage src(40, 1, QImage::Format_Grayscale8);
        src.fill(0);
        src.scanLine(0)[5] = 255;
        const float length = 10.0f;
        const QImage dst = directionShadow(src, length, identityTable());
        const uchar* row = dst.constScanLine(0);
        for (int x = 0; x < 5; ++x)
            QCOMPARE(int(row[x]), 0);
        // With an identity table the output is qRound(s): 0 at the caster itself.
        QCOMPARE(int(row[5]), 0);
        // The strength falls linearly with the distance: two pixels past the caster it is 255 *
        // 0.8 = 204. At distance 10 it is used up, so x = 15 is already 0.
        for (int x = 6; x < 15; ++x)
            QCOMPARE(int(row[x]), qRound(255.0 * (1.0 - (x - 5) / double(length))));
        for (int x = 15; x < 40; ++x)
            QCOMPARE(int(row[x]), 0);
    }

    void tableShapesShadow()
    {
        QImage src(20, 1, QImage::Format_Grayscale8);
        src.fill(0);
        src.scanLine(0)[2] = 255;
        QVector<uchar> lut(256);
        for (int i = 0; i < 256; ++i)
            lut[i] = uchar(255 - i / 2);
        const QImage dst = directionShadow(src, 8.0f, lut);
        const uchar* row = dst.constScanLine(0);
        // lut[255] is 255 - 127 = 128, so the caster's own pixel, at strength 0, becomes 127.
        QCOMPARE(int(row[2]), 255 - lut[255]);
        // Strength 255 * 0.75 = 191.25 rounds to 191. lut[255 - 191] = lut[64] is 223, so the
        // result is 32.
        QCOMPARE(int(row[4]), 255 - lut[255 - qRound(255 * (1.0 - 2 / 8.0))]);
        // Beyond the shadow the result is a plain 0, not the 127 that the table gives for strength
        // 0.
        QCOMPARE(int(row[12]), 0);
    }

    void uniformRunStartsShadowAfterIt()
    {
        QImage src(30, 1, QImage::Format_Grayscale8);
        src.fill(0);
        for (int x = 3; x < 9; ++x)
            src.scanLine(0)[x] = 200;
        const QImage dst = directionShadow(src, 10.0f, identityTable());
        const uchar* row = dst.constScanLine(0);
        for (int x = 3; x < 9; ++x)
            QCOMPARE(int(row[x]), 0);
        // The distance counts from the last pixel of the run, x = 8, so x = 9 is one step out: 0.9
        // * 200 = 180. Inside the run equal greys cast nothing on each other.
        QCOMPARE(int(row[9]), qRound((1.0 - 1.0 / 10.0) * 200));
    }

    void gradientShadowColoursAlongLength()
    {
        QImage src(30, 1, QImage::Format_Grayscale8);
        src.fill(0);
        src.scanLine(0)[4] = 255;
        QLinearGradient g(0, 0, 1, 0);
        g.setColorAt(0, QColor(255, 0, 0, 255));
        g.setColorAt(1, QColor(0, 0, 255, 255));
        const QImage dst = gradientShadow(src, 10.0f, g);
        const auto* row = reinterpret_cast<const QRgb*>(dst.constScanLine(0));
        QCOMPARE(row[0], QRgb(0));
        // At the caster: the start colour with a fifth of the alpha.
        QCOMPARE(qAlpha(row[4]), qRound(255 * 255 * 0.2 / 255.0));
        QCOMPARE(qRed(row[4]), 255);
        // Four of ten steps along, red and blue are mixed at full alpha. By x = 12 blue has
        // gained, and at x = 14 the length is used up.
        QCOMPARE(qAlpha(row[8]), 255);
        QVERIFY(qBlue(row[8]) > 0 && qRed(row[8]) > 0);
        QVERIFY(qBlue(row[12]) > qBlue(row[8]));
        QCOMPARE(row[14], QRgb(0));
    }

    void emptyRowsAreZero()
    {
        QImage src(16, 4, QImage::Format_Grayscale8);
        src.fill(0);
        // A row without any caster must still be written, or the helper's filler of 77 would
        // remain.
        const QImage dst = directionShadow(src, 5.0f, identityTable());
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 16; ++x)
                QCOMPARE(int(dst.pixelIndex(x, y)), 0);
    }

    void lightApplyIdentityKeepsPixels()
    {
        QImage dst(9, 5, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 9; ++x)
                dst.setPixel(x, y, qPremultiply(qRgba(20 * x, 200 - 30 * y, 90, x == 0 ? 128 : 255)));
        // copy() duplicates the pixels. A plain assignment would share them with dst, which the
        // kernel is about to change.
        const QImage before = dst.copy();
        QImage light(dst.size(), QImage::Format_Grayscale8);
        // 128 is the neutral light: brightness shifts by the light minus 128.
        light.fill(128);
        applyLight(light, dst);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 9; ++x) {
                const QRgb a = before.pixel(x, y), b = dst.pixel(x, y);
                QCOMPARE(qAlpha(b), qAlpha(a));
                // Only alpha and the largest channel must come back exactly; the other channels
                // just have to stay within alpha.
                QCOMPARE(std::max({qRed(b), qGreen(b), qBlue(b)}), std::max({qRed(a), qGreen(a), qBlue(a)}));
                QVERIFY(qRed(b) <= qAlpha(b) && qGreen(b) <= qAlpha(b) && qBlue(b) <= qAlpha(b));
            }
        }
    }

    void lightApplyBrightens()
    {
        QImage dst(4, 2, QImage::Format_ARGB32_Premultiplied);
        dst.fill(qRgba(100, 50, 50, 255));
        QImage light(dst.size(), QImage::Format_Grayscale8);
        light.fill(168);
        applyLight(light, dst);
        // Light 168 is 40 above neutral, so the largest channel rises from 100 to 140.
        QCOMPARE(qRed(dst.pixel(2, 1)), 140);
    }

    // A light map half the image's size is read through the shared grey sampler: fixed-point
    // weights truncate inside (the half-way mix of 41 and 70 is 55), the fill 0 is mixed in past
    // the last column and row.
    void smallerLightMapSamplesBilinearGray()
    {
        QImage light(4, 3, QImage::Format_Grayscale8);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                light.scanLine(y)[x] = uchar(41 + 29 * x + 17 * y);
        QImage dst(8, 6, QImage::Format_ARGB32_Premultiplied);
        dst.fill(qRgba(200, 200, 200, 255));
        applyLight(light, dst);
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 8; ++x) {
                // The image is twice the map's size, so pixel (x, y) reads the map at half its
                // coordinates; x = 7 reads 3.5, half a step past the last column.
                const int m = sampleBilinearGray(light, 4, 3, x / 2.0f, y / 2.0f, BorderMode::Fill, 0);
                QCOMPARE(qRed(dst.pixel(x, y)), std::clamp(200 + m - 128, 0, 255));
            }
        }
        // Fixed numbers, since the loop above would follow any change in the sampler. The first is
        // 127. At x = 7 the last column's 128 mixes half and half with the fill 0 to 64, giving
        // 136.
        QCOMPARE(qRed(dst.pixel(1, 0)), 200 + 55 - 128);
        QCOMPARE(qRed(dst.pixel(7, 0)), 200 + 64 - 128);
    }

    void sameAtEveryThreadCount_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::newRow("DirectionShadow") << "DirectionShadow";
        QTest::newRow("DirectionGradientShadow") << "DirectionGradientShadow";
        QTest::newRow("EmbossLightApply") << "EmbossLightApply";
    }

    void sameAtEveryThreadCount()
    {
        QFETCH(QString, kernel);
        const QImage mask = sampleMask();
        QVector<uchar> lut(256);
        for (int i = 0; i < 256; ++i)
            lut[i] = uchar((i * i) / 255);
        QLinearGradient g(0, 0, 1, 0);
        g.setColorAt(0, QColor(10, 200, 30, 255));
        g.setColorAt(1, QColor(250, 20, 90, 0));
        QVector<int> map(256);
        for (int i = 0; i < 256; ++i)
            map[i] = std::min(255, i + 20);
        QImage reference;
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QImage out;
            if (kernel == "DirectionShadow") {
                out = directionShadow(mask, 23.5f, lut);
            } else if (kernel == "DirectionGradientShadow") {
                out = gradientShadow(mask, 23.5f, g);
            } else {
                // The light kernel changes its destination in place, so the same input is built
                // again for each thread count.
                out = QImage(mask.size(), QImage::Format_ARGB32_Premultiplied);
                for (int y = 0; y < out.height(); ++y)
                    for (int x = 0; x < out.width(); ++x)
                        out.setPixel(x, y, qPremultiply(qRgba(x * 2, y * 4, 128, 100 + (x + y) % 156)));
                ThreadUtil::runImageKernel(kernel,
                                           {{"src", ptr(&mask)}, {"dst", ptr(&out)}, {"brightMap", ptr(map.constData())},
                                            {"width", out.width()}},
                                           out.height());
            }
            // The run with one thread comes first and becomes the reference for 3 and 16 threads.
            if (reference.isNull())
                reference = out;
            else
                QCOMPARE(out, reference);
        }
        // The kernel did run: something differs from an empty result.
        QImage blank(reference.size(), reference.format());
        blank.fill(0);
        QVERIFY(reference != blank);
    }
};

// A QCoreApplication is enough, as images, gradients and transforms need no window system. The moc
// file is included after the class because a Q_OBJECT class defined in a source file needs its
// generated code there.
QTEST_GUILESS_MAIN(TestShadowKernels)
#include "tst_shadowkernels.moc"
