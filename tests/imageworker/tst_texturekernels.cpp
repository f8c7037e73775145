// The overlay texture kernels: hand-computed pixels, and the same pixels whatever the number of
// band threads.
#include "imageworker/ThreadUtil.h"

#include <QImage>
#include <QtTest>

namespace {

// The kernels' parameter map carries buffers as plain void pointers, so constness is cast away to
// give the variant that type. It owns nothing: the buffer must outlive the kernel call.
QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

QImage textureOf(const QSize& size, int red)
{
    // Opaque, with green and blue at 0, so the expected values below depend on the red channel
    // alone.
    QImage texture(size, QImage::Format_ARGB32_Premultiplied);
    texture.fill(qRgb(red, 0, 0));
    return texture;
}

// Runs a kernel in place, src and dst being the same buffer. The by-value image shares its data
// with the caller's until bits() detaches it, so the caller's pixels stay unchanged and one source
// can serve several runs. Both bits() calls give the same address, since only the first has to
// detach. The texture goes in as a QImage pointer, not as its bits.
QImage run(const QString& kernel, QImage pixels, const QImage& texture, int base, int amount)
{
    ThreadUtil::runImageKernel(kernel,
                               {{"width", pixels.width()}, {"height", pixels.height()}, {"base", base},
                                {"amount", amount}, {"src", ptr(pixels.bits())}, {"dst", ptr(pixels.bits())},
                                {"image", ptr(&texture)}},
                               pixels.height());
    return pixels;
}

// Repeatable noise: the same size and seed give the same picture, with the unsigned arithmetic
// wrapping at 32 bits.
QImage noise(const QSize& size, quint32 seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Columns 0, 9, 18 and so on are fully transparent, so runs over noise also meet
            // pixels with alpha 0.
            const int a = (x % 9 == 0) ? 0 : int(seed >> 24);
            // Premultiplying keeps each channel at or below alpha, as the image format requires.
            row[x] = qPremultiply(qRgba(int(seed >> 16) & 0xff, int(seed >> 8) & 0xff, int(seed) & 0xff, a));
        }
    }
    return image;
}

} // namespace

class TstTextureKernels : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, also after a failed one, so a forced thread count
    // does not reach the next test.
    void cleanup() { ThreadUtil::setImageWorkerThreadCount(0); }

    void onePixel_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QRgb>("pixel");
        QTest::addColumn<int>("texture");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QRgb>("expected");
        // L = 100, e = 100 / 12800 * 64 = 0.5: the dark pixel lifts by (255 - 100) * 0.5 = 78.
        QTest::newRow("Texture lifts a dark pixel by its headroom")
            << "Texture" << qRgba(100, 100, 100, 255) << 192 << 100 << qRgba(178, 178, 178, 255);
        // e is 0.5 again, but scales L itself: 100 + 100 * 0.5 = 150, where the headroom form
        // gives 178.
        QTest::newRow("TextureOther lifts it by its lightness")
            << "TextureOther" << qRgba(100, 100, 100, 255) << 192 << 100 << qRgba(150, 150, 150, 255);
        // e = -0.5 darkens by L * 0.5 in both kernels.
        QTest::newRow("Texture darkens by lightness") << "Texture" << qRgba(100, 100, 100, 255) << 64 << 100
                                                      << qRgba(50, 50, 50, 255);
        QTest::newRow("texture at base leaves the pixel")
            << "Texture" << qRgba(10, 20, 30, 255) << 128 << 100 << qRgba(10, 20, 30, 255);
        QTest::newRow("transparent pixel stays") << "Texture" << qRgba(0, 0, 0, 0) << 255 << 100 << qRgba(0, 0, 0, 0);
        // Channels stop at alpha so the pixel stays premultiplied.
        QTest::newRow("channels clamp to alpha")
            << "TextureOther" << qRgba(100, 100, 100, 120) << 255 << 100 << qRgba(120, 120, 120, 120);
        // Single precision: 4.5 exactly rounds up, -13.4999990 (-13.5 in doubles) to -13.
        QTest::newRow("TextureOther rounds its float product")
            << "TextureOther" << qRgba(204, 4, 4, 255) << 143 << 60 << qRgba(209, 9, 9, 255);
        // e = (116 - 128) * 180 / 12800 = -0.16875. Each channel drops by 13, and 13 - 13 lands
        // exactly on 0.
        QTest::newRow("Texture darkens by the float product")
            << "Texture" << qRgba(163, 13, 213, 255) << 116 << 180 << qRgba(150, 0, 200, 255);
        // e = 40 * 48 / 12800 = 0.15 and each channel rises by 22. A product that reached 22.5
        // would round to 23, so the row notices a change of precision or of evaluation order.
        QTest::newRow("Texture lifts by the float headroom")
            << "Texture" << qRgba(94, 116, 76, 255) << 168 << 48 << qRgba(116, 138, 98, 255);
        QTest::newRow("amount 0 changes nothing")
            << "Texture" << qRgba(100, 100, 100, 255) << 255 << 0 << qRgba(100, 100, 100, 255);
    }

    void onePixel()
    {
        QFETCH(QString, kernel);
        QFETCH(QRgb, pixel);
        QFETCH(int, texture);
        QFETCH(int, amount);
        QFETCH(QRgb, expected);
        // Several equal pixels over two rows, so a kernel that handles only the first pixel or row
        // fails.
        QImage image(3, 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(pixel);
        const QImage out = run(kernel, image, textureOf(image.size(), texture), 128, amount);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(QString::number(out.pixel(x, y), 16), QString::number(expected, 16));
    }

    void sameResultForAnyBandCount_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::newRow("Texture") << "Texture";
        QTest::newRow("TextureOther") << "TextureOther";
    }

    void sameResultForAnyBandCount()
    {
        QFETCH(QString, kernel);
        // 57 rows do not divide evenly by 16, so that run has to deal with an uneven split.
        const QSize size(83, 57);
        const QImage source = noise(size, 7);
        const QImage texture = noise(size, 99);
        ThreadUtil::setImageWorkerThreadCount(1);
        const QImage one = run(kernel, source, texture, 128, 70);
        // Without this check a kernel that does nothing would pass, as all runs would equal the
        // source.
        QVERIFY(one != source);
        for (int threads : {3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QCOMPARE(run(kernel, source, texture, 128, 70), one);
        }
    }

    void missingBuffersDoNothing()
    {
        QImage image(4, 4, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(90, 90, 90, 255));
        // Shares the pixels for now; the bits() calls below detach image, so this keeps the old
        // values.
        const QImage before = image;
        ThreadUtil::runImageKernel("Texture", {{"width", 4}, {"base", 128}, {"amount", 100},
                                               {"src", ptr(image.bits())}, {"dst", ptr(image.bits())}},
                                   4);
        QCOMPARE(image, before);
        const QImage texture = textureOf(image.size(), 255);
        // The texture is present this time, but "height" is not given. Texture 255 over base 0
        // makes e about 2, so any pixel processed would visibly change.
        ThreadUtil::runImageKernel("Texture", {{"width", 4}, {"base", 0}, {"amount", 100}, {"src", ptr(image.bits())},
                                               {"dst", ptr(image.bits())}, {"image", ptr(&texture)}},
                                   4);
        QCOMPARE(image, before);
    }
};

QTEST_GUILESS_MAIN(TstTextureKernels)
#include "tst_texturekernels.moc"
