// The alpha-plane blurs and the Sobel edge kernel of the image worker: hand-computed rows, the
// border rule on constant planes, and the same bytes whatever the number of band threads.
#include "imageworker/ThreadUtil.h"

#include <QImage>
#include <QtTest>

#include <vector>

namespace {

// Kernel parameters travel as untyped pointers in a QVariant, which drops const and the type: the
// plane must outlive the run, and the kernel must expect just what was put in.
QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

using Plane = std::vector<uchar>;

// One pass of a blur: the rows (pass 1) of a width x height plane, or its columns (pass 2),
// which work in place on dst and so start from a copy of the source.
Plane onePass(const QString& kernel, const Plane& src, int width, int height, double radius, int pass)
{
    // The row pass starts from a zeroed target, so bytes the kernel leaves out cannot look like
    // copied source.
    Plane dst = pass == 1 ? Plane(src.size(), 0) : src;
    // For the column pass the buffer holds the input as well, because that is where a preceding
    // row pass would have left it.
    Plane buf = pass == 1 ? Plane(src.size(), 0) : src;
    // The tent's column pass gets the same plane as source and target, while the box keeps the
    // untouched source. The box radius goes in as a whole number, the tent's as a double.
    const QVariantMap p{{"src", ptr(pass == 1 || kernel == "BoxblurAlpha8" ? src.data() : dst.data())},
                        {"dst", ptr(dst.data())},
                        {"buf", ptr(buf.data())},
                        {"srcStride", width},
                        {"dstStride", width},
                        {"width", width},
                        {"height", height},
                        {"radius", kernel == "BoxblurAlpha8" ? QVariant(int(radius)) : QVariant(radius)},
                        {"pass", pass}};
    // The last argument is the number of lines shared out among the bands: rows in the first pass,
    // columns in the second.
    ThreadUtil::runImageKernel(kernel, p, pass == 1 ? height : width);
    // The box mean's row pass writes its intermediate plane (a radius of 0 copies to dst).
    return kernel == "BoxblurAlpha8" && pass == 1 && radius > 0 ? buf : dst;
}

// Both passes of the tent blur. The row pass must come first, since it fills dst and the column
// pass then works on dst in place. The pointers in p stay good between the runs because no plane
// is resized.
Plane blurAlpha8(const Plane& src, int width, int height, double radius)
{
    Plane dst(src.size(), 0);
    QVariantMap p{{"src", ptr(src.data())}, {"dst", ptr(dst.data())}, {"srcStride", width},
                  {"dstStride", width},     {"width", width},          {"height", height},
                  {"radius", radius},       {"pass", 1}};
    ThreadUtil::runImageKernel("BlurAlpha8", p, height);
    p["pass"] = 2;
    ThreadUtil::runImageKernel("BlurAlpha8", p, width);
    return dst;
}

// Both passes of the box mean. The row means go through buf, which has to live unchanged from the
// first run to the second. No strides are given here, as the rows of these planes follow each
// other without padding.
Plane boxblurAlpha8(const Plane& src, int width, int height, int radius)
{
    Plane dst(src.size(), 0);
    Plane buf(src.size(), 0);
    QVariantMap p{{"src", ptr(src.data())}, {"dst", ptr(dst.data())}, {"buf", ptr(buf.data())},
                  {"width", width},         {"height", height},        {"radius", radius},
                  {"pass", 1}};
    ThreadUtil::runImageKernel("BoxblurAlpha8", p, height);
    p["pass"] = 2;
    ThreadUtil::runImageKernel("BoxblurAlpha8", p, width);
    return dst;
}

// Repeatable noise: the same seed gives the same plane, so a failure can be run again. The
// multiplication wraps at 32 bits, and the top byte is taken because the low bits of such a
// generator repeat after a short period.
Plane noise(int size, quint32 seed)
{
    Plane plane(size_t(size), 0);
    for (auto& v : plane) {
        seed = seed * 1664525u + 1013904223u;
        v = uchar(seed >> 24);
    }
    return plane;
}

} // namespace

class TstAlphaKernels : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each data row, also when a check failed and left the test early, so
    // a thread count set in one test does not reach the next.
    void cleanup() { ThreadUtil::setImageWorkerThreadCount(0); }

    void rows_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QByteArray>("expected");
        // The length is given because the row begins with a zero byte, at which a plain C string
        // would end.
        const QByteArray spike("\x00\x00\xff\x00\x00", 5);
        // Weights 1.3 and 0.3 over 1.9: 255 * 1.3 / 1.9 = 174, 255 * 0.3 / 1.9 = 40.
        QTest::newRow("tent 0.3") << "BlurAlpha8" << 0.3 << spike << QByteArray("\x00\x28\xae\x28\x00", 5);
        QTest::newRow("tent 0 copies") << "BlurAlpha8" << 0.0 << spike << spike;
        QTest::newRow("tent negative copies") << "BlurAlpha8" << -2.0 << spike << spike;
        // The window of 3 holds the spike for the middle three pixels: 255 / 3 = 85, or 0x55. The
        // windows of the two end pixels do not reach it.
        QTest::newRow("box 1") << "BoxblurAlpha8" << 1.0 << spike << QByteArray("\x00\x55\x55\x55\x00", 5);
        QTest::newRow("box 0 copies") << "BoxblurAlpha8" << 0.0 << spike << spike;
    }

    void rows()
    {
        QFETCH(QString, kernel);
        QFETCH(double, radius);
        QFETCH(QByteArray, row);
        QFETCH(QByteArray, expected);
        // With 3 and 16 threads there are more threads than the single line each pass works on.
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            // The row as a 5 x 1 plane for the row pass, and as a 1 x 5 one for the column pass.
            const Plane src(row.begin(), row.end());
            for (bool vertical : {false, true}) {
                const int w = vertical ? 1 : 5;
                const int h = vertical ? 5 : 1;
                const Plane out = onePass(kernel, src, w, h, radius, vertical ? 2 : 1);
                QCOMPARE(QByteArray(reinterpret_cast<const char*>(out.data()), int(out.size())), expected);
            }
        }
    }

    void constantPlaneStaysConstant()
    {
        // A radius of 40 makes a window of 81, wider and higher than the plane. The value stays 77
        // only if what lies past the border counts as the border's own value or not at all;
        // counted as zero it would darken the plane.
        const Plane flat(size_t(13 * 7), 77);
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QVERIFY(blurAlpha8(flat, 13, 7, 4.6) == flat);
            QVERIFY(boxblurAlpha8(flat, 13, 7, 5) == flat);
            QVERIFY(boxblurAlpha8(flat, 13, 7, 40) == flat);
        }
    }

    void bandsGiveTheSameBytes()
    {
        // Neither 37 nor 23 divides by 3 or 16, so the bands cannot all be of one size.
        const Plane src = noise(37 * 23, 5);
        ThreadUtil::setImageWorkerThreadCount(1);
        const Plane tent = blurAlpha8(src, 37, 23, 2.4);
        const Plane box = boxblurAlpha8(src, 37, 23, 3);
        for (int threads : {3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QVERIFY(blurAlpha8(src, 37, 23, 2.4) == tent);
            QVERIFY(boxblurAlpha8(src, 37, 23, 3) == box);
        }
        // The box mean is separable: row means of 7 then column means of 7, each truncated.
        unsigned rowMeans = 0;
        // Radius 3 around (18, 12) covers columns 15 to 21 and rows 9 to 15, clear of the border.
        // Dividing once by 49 would not do: six rows summing to 6 and one to 13 give means of 0
        // and 1, hence 1 / 7 = 0, where 49 / 49 gives 1.
        for (int y = 9; y <= 15; ++y) {
            unsigned row = 0;
            for (int x = 15; x <= 21; ++x)
                row += src[size_t(y * 37 + x)];
            rowMeans += row / 7;
        }
        QCOMPARE(unsigned(box[size_t(12 * 37 + 18)]), rowMeans / 7);
    }

    void sobel_data()
    {
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<int>("flat");
        QTest::addColumn<int>("edge");
        // The step 0 | 100 gives gx = -400 beside it: 400 * 60 / 50 = 480, limited to 255.
        QTest::newRow("edges black on white") << false << 255 << 0;
        QTest::newRow("reverse") << true << 0 << 255;
    }

    void sobel()
    {
        QFETCH(bool, reverse);
        QFETCH(int, flat);
        QFETCH(int, edge);
        QImage src(8, 6, QImage::Format_Grayscale8);
        src.fill(0);
        for (int y = 0; y < 6; ++y)
            for (int x = 4; x < 8; ++x)
                src.scanLine(y)[x] = 100;
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QImage dst(8, 6, QImage::Format_Grayscale8);
            // 7 is neither of the two expected values, so a pixel the kernel skips fails the
            // comparison.
            dst.fill(7);
            // Here src and dst are pointers to the QImage objects, not to their bytes as for the
            // blurs.
            ThreadUtil::runImageKernel(
                    "SobelEdgeGray", {{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"amount", 60}, {"reverse", reverse}},
                    6);
            // The step lies between columns 3 and 4, so the 3 x 3 windows of both see it. Columns
            // 0 and 7 must be flat in the top and bottom rows too, which holds only if the
            // picture's border makes no edge of its own.
            for (int y = 0; y < 6; ++y) {
                QCOMPARE(int(dst.scanLine(y)[0]), flat);
                QCOMPARE(int(dst.scanLine(y)[7]), flat);
                QCOMPARE(int(dst.scanLine(y)[3]), edge);
                QCOMPARE(int(dst.scanLine(y)[4]), edge);
            }
        }
        // A uniform picture has no edge anywhere.
        QImage uniform(5, 4, QImage::Format_Grayscale8);
        uniform.fill(140);
        // A Grayscale8 row of 5 pixels takes 8 bytes in a QImage, so this picture also has rows
        // whose stride is not their width.
        QImage dst(5, 4, QImage::Format_Grayscale8);
        dst.fill(7);
        ThreadUtil::runImageKernel("SobelEdgeGray",
                                   {{"src", ptr(&uniform)}, {"dst", ptr(&dst)}, {"amount", 50}, {"reverse", reverse}},
                                   4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(int(dst.scanLine(y)[x]), flat);
    }
};

// Images are only handled in memory, so no GUI application is needed.
QTEST_GUILESS_MAIN(TstAlphaKernels)
#include "tst_alphakernels.moc"
