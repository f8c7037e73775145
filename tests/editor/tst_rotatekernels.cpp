/*
 * Checks the Rotate90x, Rotate and Flip kernels by running them on small pictures through
 * runKernel and comparing the pixels that come back. Expected results come from hand-written pixel
 * lists, from a mapping worked out again in the test, or from models of bilinear sampling and
 * compositing kept here. Pixels are premultiplied ARGB words throughout, so a model and a kernel
 * can be compared as plain integers. Turned pictures take their offsets and destination size from
 * one helper, and the tests then undo the turn to find the source position of an output pixel.
 * Band counts vary between calls, since the result must not depend on how the rows are shared out.
 */
#include "KernelTestSupport.h"

#include "imageworker/ImageSamplers.h"

#include <QtTest>

#include <cmath>

namespace {

// The list is row by row, so pixel (x, y) comes from index y * w + x and the list must hold at
// least w * h entries. The words are stored as they are, so callers must pass colours that are
// already premultiplied.
QImage fromValues(int w, int h, const QVector<quint32>& values)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = values[y * w + x];
    return img;
}

// Reads back in the same row order as fromValues writes, so a mismatch at index i of the list
// means pixel (i % width, i / width).
QVector<quint32> values(const QImage& img)
{
    QVector<quint32> v;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            v.append(px(img, x, y));
    return v;
}

// Six opaque pixels told apart by their blue byte: source (x, y) has blue 10 * y + x + 1.
QImage threeByTwo()
{
    QVector<quint32> v;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            v.append(0xff000000u | quint32(10 * y + x + 1));
    return fromValues(3, 2, v);
}

// Red and green grow with x and y, so a pixel fetched from a wrong column or row shows up. Green
// stays inside its byte only up to y = 36 (36 * 7 = 252); a taller picture would carry into red.
// Columns past 51 let red run into the alpha byte, which is already full, so the pixel stays
// opaque.
QImage opaquePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = 0xff000000u | quint32(x * 5) << 16 | quint32(y * 7) << 8 |
                                                             quint32((x * y) & 0xff);
    return img;
}

// Names a pixel of threeByTwo by its blue byte: b(11) is source (0, 1). Id 0 gives the all-zero
// transparent word instead of opaque black, so it can stand for background.
quint32 b(int id)
{
    return id ? 0xff000000u | quint32(id) : 0u;
}

// Compositing model for premultiplied pixels: the source plus the background scaled by the
// source's missing alpha, with the division truncated. The kernels are compared with it exactly in
// several tests, so changing the rounding here changes what they must produce.
quint32 sourceOver(quint32 s, quint32 d)
{
    const int as = int(s >> 24);
    // A shortcut only: with alpha 255 the factor k would be 0 and the sums below would give s
    // again.
    if (as == 255)
        return s;
    const int k = 255 - as;
    int c[4];
    for (int i = 0; i < 4; ++i)
        c[i] = qMin(255, int((s >> (8 * i)) & 0xff) + int((d >> (8 * i)) & 0xff) * k / 255);
    // Index 3 is alpha. No colour may exceed it in premultiplied form, and this runs even for a
    // clear source, so it can lower a background whose colours are above its alpha.
    for (int i = 0; i < 3; ++i)
        c[i] = qMin(c[i], c[3]);
    return (quint32(c[3]) << 24) | (quint32(c[2]) << 16) | (quint32(c[1]) << 8) | quint32(c[0]);
}

// Bilinear value of the source at (x, y), pixels outside counting as transparent.
quint32 bilinear(const QImage& src, double x, double y)
{
    // Floor, not a cast, keeps the fractions in 0 to 1 left of and above the picture: x = -0.25
    // gives x0 = -1 and fx = 0.75, while a cast would give 0 and a negative weight.
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // Neighbours outside the picture count as 0 in alpha as well as colour, so the edge fades out
    // over one pixel instead of repeating the border.
    auto at = [&](int xx, int yy) -> quint32 {
        return xx >= 0 && yy >= 0 && xx < src.width() && yy < src.height() ? px(src, xx, yy) : 0u;
    };
    quint32 out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
        auto ch = [&](quint32 p) { return double((p >> sh) & 0xff); };
        // The four channels share the same weights, which is right for premultiplied pixels: a
        // clear neighbour adds no colour. The result is truncated to a whole level below, not
        // rounded.
        const double v = (ch(at(x0, y0)) * (1 - fx) + ch(at(x0 + 1, y0)) * fx) * (1 - fy) +
                         (ch(at(x0, y0 + 1)) * (1 - fx) + ch(at(x0 + 1, y0 + 1)) * fx) * fy;
        out |= quint32(qBound(0, int(v), 255)) << sh;
    }
    return out;
}

// The largest difference in any one of the four bytes, not their sum: 0xff204060 against
// 0xff214360 gives 3.
int channelDistance(quint32 a, quint32 b)
{
    int d = 0;
    for (int s = 0; s < 32; s += 8)
        d = qMax(d, qAbs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return d;
}

// What one Rotate run needs: the parameter map handed to the kernel and the destination size that
// the offsets in that map were computed for. The two belong together; another size would shift the
// picture.
struct RotateParameters {
    QVariantMap band;
    QSize size;
};

// The parameters the rotate worker passes for a fitted turn of w x h by the angle.
RotateParameters fitted(int w, int h, double degrees)
{
    // Pixel centres sit on whole coordinates, so a picture w wide reaches from -0.5 to w - 0.5.
    // Its four corners are turned about the origin and their extremes give the bounds. As y points
    // down, a positive angle turns clockwise on screen.
    const double t = degrees * M_PI / 180.0, c = std::cos(t), s = std::sin(t);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (double x : {-0.5, w - 0.5})
        for (double y : {-0.5, h - 0.5}) {
            minX = qMin(minX, x * c - y * s), maxX = qMax(maxX, x * c - y * s);
            minY = qMin(minY, x * s + y * c), maxY = qMax(maxY, x * s + y * c);
        }
    // Rounds to the nearest whole size. For 61 x 47 at 7 degrees the bounds are about 66.27 x
    // 54.08, which gives 66 x 54.
    const int W = int(std::floor(maxX - minX + 0.5)), H = int(std::floor(maxY - minY + 0.5));
    // ssx and ssy are the position of output pixel (0, 0) in the turned frame, placed so that the
    // output and the bounds share a centre. At 0 degrees the extremes add up to w - 1 and W equals
    // w, so the offset is 0.
    return {{{"ssx", (maxX + minX - (W - 1)) * 0.5},
             {"ssy", (maxY + minY - (H - 1)) * 0.5},
             {"cosAngle", c},
             {"sinAngle", s}},
            QSize(W, H)};
}

} // namespace

// QtTest runs the private slots and feeds a slot from the one of the same name ending in _data, so
// renaming one of a pair means renaming both.
class TestRotateKernels : public QObject {
    Q_OBJECT

private slots:
    void quarterTurns_data();
    void quarterTurns();
    void quarterTurnsFollowTheMapping_data();
    void quarterTurnsFollowTheMapping();
    void quarterTurnComposites_data();
    void quarterTurnComposites();
    void rotateIdentityCopies();
    void rotateSevenDegreesMatchesInverseBilinear();
    void rotateSamplesLikeTheSharedSampler_data();
    void rotateSamplesLikeTheSharedSampler();
    void rotateTakesTheFloorOfTheRowOffset();
    void flip_data();
    void flip();
    void flipTwiceGivesTheInput();
    void flipLeavesOtherSizesAndDirections_data();
    void flipLeavesOtherSizesAndDirections();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

// The angle column is a QVariant so that one row can carry no angle at all. Expected pixels are
// listed row by row for the destination size, which is not always the source size.
void TestRotateKernels::quarterTurns_data()
{
    QTest::addColumn<QVariant>("angle");
    QTest::addColumn<QSize>("destination");
    QTest::addColumn<QVector<quint32>>("expected");
    // Source ids: row 0 is 1 2 3, row 1 is 11 12 13; 0 is the untouched (transparent) background.
    QTest::newRow("90: (0,0) is source (0,1), (1,0) is source (0,0)")
        << QVariant(90) << QSize(2, 3) << QVector<quint32>{b(11), b(1), b(12), b(2), b(13), b(3)};
    QTest::newRow("180") << QVariant(180) << QSize(3, 2) << QVector<quint32>{b(13), b(12), b(11), b(3), b(2), b(1)};
    QTest::newRow("270") << QVariant(270) << QSize(2, 3) << QVector<quint32>{b(3), b(13), b(2), b(12), b(1), b(11)};
    // An angle that is no quarter turn is expected to give an unturned copy, the same as a missing
    // angle in the next row.
    QTest::newRow("45 copies") << QVariant(45) << QSize(3, 2) << QVector<quint32>{b(1), b(2), b(3), b(11), b(12), b(13)};
    QTest::newRow("no angle copies") << QVariant() << QSize(3, 2) << QVector<quint32>{b(1), b(2), b(3), b(11), b(12), b(13)};
    // Offsets (3 - 2) / 2 and (2 - 3) / 2 both truncate to 0: the last column stays background.
    QTest::newRow("90 into the source size keeps background outside")
        << QVariant(90) << QSize(3, 2) << QVector<quint32>{b(11), b(1), b(0), b(12), b(2), b(0)};
    QTest::newRow("copy into a smaller one crops equally, odd differences truncated")
        << QVariant(0) << QSize(2, 1) << QVector<quint32>{b(1), b(2)};
    // The margins are (5 - 3) / 2 = 1 column and (4 - 2) / 2 = 1 row on either side.
    QTest::newRow("copy into a larger one centres")
        << QVariant(0) << QSize(5, 4) << QVector<quint32>{b(0), b(0), b(0), b(0), b(0), b(0), b(1), b(2), b(3), b(0),
                                                        b(0), b(11), b(12), b(13), b(0), b(0), b(0), b(0), b(0), b(0)};
}

void TestRotateKernels::quarterTurns()
{
    QFETCH(QVariant, angle);
    QFETCH(QSize, destination);
    QFETCH(QVector<quint32>, expected);
    QVariantMap params;
    // An invalid variant leaves the key out of the map, which is a different case from passing 0.
    if (angle.isValid())
        params.insert("angle", angle);
    // No background picture is given here, so the destination size has to be passed; pixels the
    // kernel does not reach are expected to read 0.
    const QImage out = runKernel(1, "Rotate90x", threeByTwo(), params, KernelWorker::Rows, QImage(), destination);
    QCOMPARE(out.size(), destination);
    QCOMPARE(values(out), expected);
}

// The sizes make the centring offsets positive, zero and negative, some from odd differences. For
// 41 x 26 kept at its size, f is 15 / 2 = 7 and r is -15 / 2 = -7, both cut towards zero.
void TestRotateKernels::quarterTurnsFollowTheMapping_data()
{
    QTest::addColumn<int>("angle");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("destination");
    QTest::newRow("90 fitted") << 90 << QSize(37, 29) << QSize(29, 37);
    QTest::newRow("270 fitted") << 270 << QSize(37, 29) << QSize(29, 37);
    QTest::newRow("90 kept size") << 90 << QSize(41, 26) << QSize(41, 26);
    QTest::newRow("270 kept size") << 270 << QSize(41, 26) << QSize(41, 26);
    QTest::newRow("90 into a larger one") << 90 << QSize(18, 13) << QSize(23, 30);
    QTest::newRow("270 into a smaller one") << 270 << QSize(40, 33) << QSize(17, 9);
    QTest::newRow("180 odd sizes") << 180 << QSize(21, 19) << QSize(24, 14);
}

void TestRotateKernels::quarterTurnsFollowTheMapping()
{
    QFETCH(int, angle);
    QFETCH(QSize, source);
    QFETCH(QSize, destination);
    const int sw = source.width(), sh = source.height(), dw = destination.width(), dh = destination.height();
    // Opaque and translucent parts, so both the plain copy and the compositing are checked.
    const QImage opaque = opaquePicture(sw, sh);
    const QImage translucent = generatedPicture(sw, sh, 13);
    const QImage background = solid(dw, dh, 0xc0603010u);
    // A quarter turn lays the destination's height along the source's width, so the offsets pair
    // sw with dh and sh with dw; a half turn pairs like with like.
    const bool quarter = angle != 180;
    const int f = quarter ? (sw - dh) / 2 : (sw - dw) / 2;
    const int r = quarter ? (sh - dw) / 2 : (sh - dh) / 2;
    for (const QImage& src : {opaque, translucent}) {
        const QImage out = runKernel(3, "Rotate90x", src, {{"angle", angle}}, KernelWorker::Rows, background);
        for (int y = 0; y < dh; ++y)
            for (int x = 0; x < dw; ++x) {
                // Works backwards from the output pixel to its source pixel. For 18 x 13 turned by
                // 90 into 23 x 30, f = -6 and r = -5, so output (0, 0) asks for column -6, row 17:
                // outside, hence background.
                int col, row;
                if (angle == 90)
                    col = f + y, row = sh - r - 1 - x;
                else if (angle == 270)
                    col = sw - f - 1 - y, row = r + x;
                else
                    col = sw - f - 1 - x, row = sh - r - 1 - y;
                const quint32 s = col >= 0 && row >= 0 && col < sw && row < sh ? px(src, col, row) : 0u;
                // Compared as hexadecimal text so that a failure prints readable ARGB bytes.
                QCOMPARE(QString::number(px(out, x, y), 16), QString::number(sourceOver(s, 0xc0603010u), 16));
            }
    }
}

// Colours are premultiplied words, and the expected values are literals, so they check the
// sourceOver model as well as the kernels.
void TestRotateKernels::quarterTurnComposites_data()
{
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("background");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("opaque replaces") << 0xff102030u << 0xff0000ffu << 0xff102030u;
    QTest::newRow("clear keeps the background") << 0x00000000u << 0xff0000ffu << 0xff0000ffu;
    // The source adds nothing and k is 255, so the sums equal the background; then red ff and
    // green 80 are cut to the alpha 40, while blue 20 is already below it.
    QTest::newRow("clear still limits the background to its alpha") << 0x00000000u << 0x40ff8020u << 0x40404020u;
    // Alpha 128 leaves k = 127: alpha becomes 128 + 127 = 255 and blue 16 + 127 = 143, which is
    // 8f.
    QTest::newRow("half over blue") << 0x80402010u << 0xff0000ffu << 0xff40208fu;
    QTest::newRow("half over clear") << 0x80402010u << 0x00000000u << 0x80402010u;
}

void TestRotateKernels::quarterTurnComposites()
{
    QFETCH(quint32, source);
    QFETCH(quint32, background);
    QFETCH(quint32, expected);
    // Confirms the model first, because other tests take their expected pixels from it.
    QCOMPARE(sourceOver(source, background), expected);
    for (const char* kernel : {"Rotate90x", "Rotate"}) {
        // Both parameter sets keep the centre of a 3 x 3 picture in place, and the pictures are
        // uniform, so pixel (1, 1) shows the compositing alone, free of edge blending.
        const QVariantMap params = QString(kernel) == "Rotate" ? QVariantMap{{"cosAngle", 1.0}} : QVariantMap{{"angle", 180}};
        const QImage out = runKernel(1, kernel, solid(3, 3, source), params, KernelWorker::Rows, solid(3, 3, background));
        QCOMPARE(QString::number(px(out, 1, 1), 16), QString::number(expected, 16));
    }
}

void TestRotateKernels::rotateIdentityCopies()
{
    const QImage src = generatedPicture(19, 11, 3);
    // A new QImage holds undefined pixels, so it is cleared before use. Over transparent pixels
    // compositing leaves the source as it is, which allows the exact comparison with src.
    QImage clear(src.size(), src.format());
    clear.fill(0);
    const QImage out = runKernel(3, "Rotate", src, {{"cosAngle", 1.0}, {"sinAngle", 0.0}}, KernelWorker::Rows, clear);
    QCOMPARE(out, src);
}

void TestRotateKernels::rotateSevenDegreesMatchesInverseBilinear()
{
    const QImage src = generatedPicture(61, 47, 7);
    const RotateParameters rp = fitted(src.width(), src.height(), 7.0);
    // Pins the size rule of the helper, so a change there is noticed before the pixels are
    // compared.
    QCOMPARE(rp.size, QSize(66, 54));
    const QImage background = solid(rp.size.width(), rp.size.height(), 0xff204060u);
    const QImage out = runKernel(3, "Rotate", src, rp.band, KernelWorker::Rows, background);
    const float c = rp.band.value("cosAngle").toFloat(), s = rp.band.value("sinAngle").toFloat();
    // The two offsets are made whole in different ways: the column offset is cut towards zero, the
    // row offset is floored. Here ssx is about -5.53 and gives -5, while ssy is about -0.015 and
    // gives -1, not 0.
    const int X0 = int(rp.band.value("ssx").toDouble());
    const int r = int(std::floor(rp.band.value("ssy").toDouble()));
    int worst = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            // Turning the output position back by the angle gives the source position to sample,
            // the inverse of the forward turn in fitted.
            const double X = X0 + x, Y = y + r;
            const quint32 sample = bilinear(src, X * c + Y * s, Y * c - X * s);
            const quint32 expected = sourceOver(sample, 0xff204060u);
            worst = qMax(worst, channelDistance(px(out, x, y), expected));
        }
    // The kernel weighs with truncated 8-bit fractions on both axes: within 3 levels.
    QVERIFY2(worst <= 3, qPrintable(QString::number(worst)));
    // The corner must lie outside the turned picture and the middle inside it, so a kernel that
    // drew nothing, or filled everything, is caught by name.
    QVERIFY(px(out, 0, 0) == 0xff204060u);
    QVERIFY(px(out, out.width() / 2, out.height() / 2) != 0xff204060u);
}

// The angles cover both signs of sine and, at 100.5 degrees, a negative cosine. The backgrounds
// range from clear to opaque, and the 301-pixel pictures give much longer rows.
void TestRotateKernels::rotateSamplesLikeTheSharedSampler_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<quint32>("background");
    QTest::newRow("7") << 7.0 << QSize(57, 38) << 0u;
    QTest::newRow("-33") << -33.0 << QSize(57, 38) << 0u;
    QTest::newRow("100.5") << 100.5 << QSize(57, 38) << 0u;
    QTest::newRow("7 over a half-clear colour") << 7.0 << QSize(57, 38) << 0x80402010u;
    QTest::newRow("-2 over an opaque colour, wide rows") << -2.0 << QSize(301, 23) << 0xff204060u;
    QTest::newRow("3 over clear, wide rows") << 3.0 << QSize(301, 23) << 0u;
}

void TestRotateKernels::rotateSamplesLikeTheSharedSampler()
{
    QFETCH(double, angle);
    QFETCH(QSize, size);
    QFETCH(quint32, background);
    const QImage src = generatedPicture(size.width(), size.height(), 12);
    const RotateParameters rp = fitted(src.width(), src.height(), angle);
    QImage under(rp.size, QImage::Format_ARGB32_Premultiplied);
    under.fill(background);
    const QImage out = runKernel(3, "Rotate", src, rp.band, KernelWorker::Rows, under);
    const float c = rp.band.value("cosAngle").toFloat(), s = rp.band.value("sinAngle").toFloat();
    const int X0 = int(rp.band.value("ssx").toFloat());
    const int r = int(std::floor(rp.band.value("ssy").toFloat()));
    // The sampler gets a bare pointer with width and height but no row stride. That works because
    // 32-bit QImage rows have no padding; src must stay alive and unchanged while the pointer is
    // used.
    const auto* pixels = reinterpret_cast<const quint32*>(src.constBits());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            // The comparison below is exact, so the arithmetic stays in float and in this order.
            // The whole offsets are added as integers first; using double could move a position
            // into a neighbouring fraction step.
            const float X = float(X0 + x), Y = float(y + r);
            const float sx = X * c + Y * s, sy = Y * c - X * s;
            const quint32 expected =
                sourceOver(sampleBilinear(pixels, src.width(), src.height(), sx, sy, 0, 0), background);
            QCOMPARE(QString::number(px(out, x, y), 16), QString::number(expected, 16));
        }
}

void TestRotateKernels::rotateTakesTheFloorOfTheRowOffset()
{
    // A small negative offset moves every band down by one whole row.
    const QImage src = generatedPicture(9, 40, 4);
    // Floor makes -0.16 into -1, so output row y shows source row y - 1; cutting towards zero
    // would give 0 and no shift.
    const QVariantMap params{{"cosAngle", 1.0}, {"sinAngle", 0.0}, {"ssy", -0.16}};
    // The shift must be the same in all bands: were it worked out differently for a band that
    // starts further down, rows at the band borders would be repeated or lost.
    for (int threads : {1, 3, 16}) {
        QImage clear(src.size(), src.format());
        clear.fill(0);
        const QImage out = runKernel(threads, "Rotate", src, params, KernelWorker::Rows, clear);
        // Row 0 asks for source row -1, which is outside, so the cleared background remains.
        for (int x = 0; x < 9; ++x)
            QCOMPARE(px(out, x, 0), 0u);
        for (int y = 1; y < 40; ++y)
            for (int x = 0; x < 9; ++x)
                QCOMPARE(px(out, x, y), px(src, x, y - 1));
    }
}

void TestRotateKernels::flip_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QVector<quint32>>("expected");
    QTest::newRow("x mirrors each row") << "x" << QVector<quint32>{b(3), b(2), b(1), b(13), b(12), b(11)};
    QTest::newRow("y swaps the rows") << "y" << QVector<quint32>{b(11), b(12), b(13), b(1), b(2), b(3)};
}

void TestRotateKernels::flip()
{
    QFETCH(QString, direction);
    QFETCH(QVector<quint32>, expected);
    QCOMPARE(values(runKernel(2, "Flip", threeByTwo(), {{"direction", direction}})), expected);
}

void TestRotateKernels::flipTwiceGivesTheInput()
{
    const QImage src = generatedPicture(31, 17, 8);
    for (const char* d : {"x", "y"}) {
        const QImage once = runKernel(3, "Flip", src, {{"direction", d}});
        // Without this, a kernel that merely copied its input would pass the double flip.
        QVERIFY(once != src);
        QCOMPARE(runKernel(3, "Flip", once, {{"direction", d}}), src);
    }
}

// Each row breaks one condition only: the first has a known direction but a wrong size, the others
// the right size but no direction the kernel knows.
void TestRotateKernels::flipLeavesOtherSizesAndDirections_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QSize>("destination");
    QTest::newRow("another size") << "x" << QSize(4, 2);
    QTest::newRow("another direction") << "z" << QSize(3, 2);
    QTest::newRow("no direction") << "" << QSize(3, 2);
}

void TestRotateKernels::flipLeavesOtherSizesAndDirections()
{
    QFETCH(QString, direction);
    QFETCH(QSize, destination);
    // A colour that does not occur in the source, so any pixel written by the kernel shows in the
    // comparison.
    const QImage before = solid(destination.width(), destination.height(), 0xff556677u);
    const QImage out = runKernel(1, "Flip", threeByTwo(), {{"direction", direction}}, KernelWorker::Rows, before);
    QCOMPARE(out, before);
}

void TestRotateKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Rotate90x 90") << "Rotate90x" << QVariantMap{{"angle", 90}} << QSize(53, 77);
    QTest::newRow("Rotate90x 270 into another size") << "Rotate90x" << QVariantMap{{"angle", 270}} << QSize(60, 70);
    QTest::newRow("Rotate90x 180") << "Rotate90x" << QVariantMap{{"angle", 180}} << QSize(77, 53);
    const RotateParameters seven = fitted(77, 53, 7.0);
    // At -45 degrees both sides of the bounds are (77 + 53) * 0.707, about 92, so the destination
    // is square and its corners stay background.
    const RotateParameters steep = fitted(77, 53, -45.0);
    QTest::newRow("Rotate 7") << "Rotate" << seven.band << seven.size;
    QTest::newRow("Rotate -45") << "Rotate" << steep.band << steep.size;
    QTest::newRow("Flip x") << "Flip" << QVariantMap{{"direction", "x"}} << QSize(77, 53);
    QTest::newRow("Flip y") << "Flip" << QVariantMap{{"direction", "y"}} << QSize(77, 53);
}

void TestRotateKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(QSize, size);
    const QImage src = generatedPicture(77, 53, 6);
    const QImage background = solid(size.width(), size.height(), 0xc0402010u);
    const QImage one = runKernel(1, kernel, src, params, KernelWorker::Rows, background);
    // Guards the comparisons below: a kernel that drew nothing would give equal pictures for any
    // band count.
    QVERIFY(one != background);
    QCOMPARE(runKernel(3, kernel, src, params, KernelWorker::Rows, background), one);
    QCOMPARE(runKernel(16, kernel, src, params, KernelWorker::Rows, background), one);
}

// QImage works without a GUI application, so a core application is enough and the tests need no
// display. The moc file is included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRotateKernels)
#include "tst_rotatekernels.moc"
