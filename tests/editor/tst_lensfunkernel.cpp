/*
 * Runs the "Lensfun" kernel on generated pictures and compares it pixel for pixel with a reference
 * worked out row by row from the same lfModifier. TestLens builds lens and modifier in memory, so
 * no lens database takes part; the modifier reaches the kernel through the parameter map, next to
 * the stage name in "func". expected() puts the per-row questions to that modifier and samples
 * with the Lanczos functions, so the tests check how the kernel uses lensfun, not lensfun's own
 * numbers. Each run also hands over a start picture for the destination, because rows without a
 * correction have to keep what is already there.
 */
#include "KernelTestSupport.h"

#include "imageworker/LanczosSampling.h"

#include <lensfun.h>

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// 60 by 40 gives the aspect ratio of 1.5 that TestLens sets on its lens.
constexpr int kW = 60;
constexpr int kH = 40;

// A 50 mm lens made in code: poly3 distortion, pa vignetting and linear lateral colour, each
// only where asked for.
struct TestLens {
    // Declared before modifier, so it is destroyed after it: the modifier is built from this
    // lens's address.
    lfLens lens;
    std::unique_ptr<lfModifier> modifier;
    // What Initialize() reports as in effect, which leaves out a requested correction that has no
    // calibration data.
    int flags = 0;

    TestLens(bool distortion, bool vignetting, bool tca, int width = kW, int height = kH)
    {
        lens.Type = LF_RECTILINEAR;
        lens.CropFactor = 1.0f;
        lens.AspectRatio = 1.5f;
        lens.MinFocal = lens.MaxFocal = 50.0f;
        if (distortion) {
            const lfLensCalibDistortion d{LF_DIST_MODEL_POLY3, 50.0f, {0.03f, 0, 0}};
            lens.AddCalibDistortion(&d);
        }
        if (vignetting) {
            // At r = 1 the model's factor is 1 - 0.4 + 0.1 - 0.05 = 0.65, and the correction
            // divides by it, so the brightening there is about 1.54.
            const lfLensCalibVignetting v{LF_VIGNETTING_MODEL_PA, 50.0f, 4.0f, 10.0f, {-0.4f, 0.1f, -0.05f}};
            lens.AddCalibVignetting(&v);
        }
        if (tca) {
            // Red is scaled by 1.004 and blue by 0.996 around the centre while green stays: 30
            // pixels out they move 0.12 pixel in opposite directions.
            const lfLensCalibTCA t{LF_TCA_MODEL_LINEAR, 50.0f, {1.004f, 0.996f, 0, 0, 0, 0}};
            lens.AddCalibTCA(&t);
        }
        modifier = std::make_unique<lfModifier>(&lens, 1.0f, width, height);
        // All three corrections are requested whatever the lens holds. Focal length, aperture and
        // distance equal those of the calibration entries, so no interpolation between entries is
        // involved.
        flags = modifier->Initialize(&lens, LF_PF_U8, 50.0f, 4.0f, 10.0f, 1.0f, LF_RECTILINEAR,
                                     LF_MODIFY_TCA | LF_MODIFY_VIGNETTING | LF_MODIFY_DISTORTION, false);
    }
};

// Packs a premultiplied pixel and cuts each colour to the alpha: with a = 0x80, a red of 0xc0 is
// stored as 0x80. Nothing is masked, so a negative colour would spill into the channels above it.
quint32 limited(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(qMin(r, a)) << 16) | (quint32(qMin(g, a)) << 8) | quint32(qMin(b, a));
}

quint32 limited(quint32 p)
{
    return limited(int(p >> 24), int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff));
}

// What each stage gives, row by row, from lensfun's own answers for the rows.
QImage expected(const QString& func, const lfModifier& m, const QImage& src)
{
    // Starting from a copy lets the rows that lensfun declines below keep the source pixels.
    QImage out = src.copy();
    const auto* bits = reinterpret_cast<const quint32*>(src.constBits());
    const uchar* bytes = src.constBits();
    // Six floats per pixel: an x, y pair each for red, green and blue. The geometry branch fills
    // only the first two per pixel.
    std::vector<float> c(size_t(src.width()) * 6);
    for (int y = 0; y < src.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(out.scanLine(y));
        if (func == QLatin1String("vignetting")) {
            // lensfun changes the row in place and takes the roles in memory order, which for a
            // little-endian 0xAARRGGBB is blue, green, red, alpha. UNKNOWN makes it skip the alpha
            // byte, so a brightened colour can pass its alpha until limited() cuts it.
            m.ApplyColorModification(row, 0, float(y), src.width(), 1, LF_CR_4(BLUE, GREEN, RED, UNKNOWN),
                                     src.width() * 4);
            for (int x = 0; x < src.width(); ++x)
                row[x] = limited(row[x]);
        } else if (func == QLatin1String("distortion")) {
            if (!m.ApplySubpixelDistortion(0, float(y), src.width(), 1, c.data()))
                continue;
            for (int x = 0; x < src.width(); ++x) {
                const float* p = &c[size_t(x) * 6];
                // The last argument is the byte within the pixel: 3 alpha, 2 red, 1 green, 0 blue.
                // Alpha has no position of its own and is read at blue's.
                row[x] = limited(sampleLanczos8(bytes, src.width(), src.height(), 4, p[4], p[5], 3),
                                 sampleLanczos8(bytes, src.width(), src.height(), 4, p[0], p[1], 2),
                                 sampleLanczos8(bytes, src.width(), src.height(), 4, p[2], p[3], 1),
                                 sampleLanczos8(bytes, src.width(), src.height(), 4, p[4], p[5], 0));
            }
        } else {
            if (!m.ApplyGeometryDistortion(0, float(y), src.width(), 1, c.data()))
                continue;
            // One coordinate pair per pixel here, so pixel 5 reads c[10] and c[11].
            for (int x = 0; x < src.width(); ++x)
                row[x] = limited(sampleLanczosArgb(bits, src.width(), src.height(), c[size_t(x) * 2], c[size_t(x) * 2 + 1]));
        }
    }
    return out;
}

// A picture with sharp colour edges, so every shift shows.
QImage edgesPicture()
{
    QImage img(kW, kH, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] =
                ((x / 6 + y / 5) & 1) ? 0xffe03c10u : ((x / 4) & 1 ? 0xff1040f0u : 0xff80a0c0u);
    return img;
}

} // namespace

class TestLensfunKernel : public QObject {
    Q_OBJECT
private slots:
    void stagesFollowTheModifier_data();
    void stagesFollowTheModifier();
    void missingDataKeepsTheRows_data();
    void missingDataKeepsTheRows();
    void nothingWithoutModifierOrStage_data();
    void nothingWithoutModifierOrStage();
    void translucentPixelsStayPremultiplied();
};

void TestLensfunKernel::stagesFollowTheModifier_data()
{
    QTest::addColumn<QString>("func");
    QTest::newRow("vignetting brightens towards the corners") << "vignetting";
    QTest::newRow("lateral colour samples each channel where lensfun says") << "distortion";
    QTest::newRow("geometry samples where lensfun says") << "geometry";
}

// Each stage gives, on 1, 3 and 16 bands, what lensfun's answers for each row give.
void TestLensfunKernel::stagesFollowTheModifier()
{
    QFETCH(QString, func);
    TestLens lens(true, true, true);
    // Shows that the lens itself took all three corrections, so a later mismatch points at the
    // kernel.
    QCOMPARE(lens.flags, LF_MODIFY_TCA | LF_MODIFY_VIGNETTING | LF_MODIFY_DISTORTION);
    // Flat grey leaves headroom: 0x80 brightened by 1.54 is about 197, still below 255.
    const QImage src = func == QLatin1String("vignetting") ? solid(kW, kH, 0xff808080u) : edgesPicture();
    const QVariantMap p{{"func", func}, {"modifier", ptr(lens.modifier.get())}};
    // The caller's copy is in the destination before any stage.
    const QImage one = runKernel(1, "Lensfun", src, p, KernelWorker::Rows, src);
    QCOMPARE(one, expected(func, *lens.modifier, src));
    // Without this, two untouched pictures would also count as equal.
    QVERIFY(one != src);
    // 40 rows divide evenly by neither 3 nor 16, so bands of unequal height are covered too.
    QCOMPARE(runKernel(3, "Lensfun", src, p, KernelWorker::Rows, src), one);
    QCOMPARE(runKernel(16, "Lensfun", src, p, KernelWorker::Rows, src), one);
}

void TestLensfunKernel::missingDataKeepsTheRows_data()
{
    QTest::addColumn<QString>("func");
    QTest::addColumn<bool>("distortion");
    QTest::addColumn<bool>("vignetting");
    QTest::addColumn<bool>("tca");
    // Each row takes away just the data its own stage needs and keeps the other two kinds, so
    // another correction cannot stand in for it unnoticed.
    QTest::newRow("no lateral colour data") << "distortion" << true << true << false;
    QTest::newRow("no vignetting data") << "vignetting" << true << false << true;
    QTest::newRow("no distortion data") << "geometry" << false << true << true;
}

void TestLensfunKernel::missingDataKeepsTheRows()
{
    QFETCH(QString, func);
    QFETCH(bool, distortion);
    QFETCH(bool, vignetting);
    QFETCH(bool, tca);
    TestLens lens(distortion, vignetting, tca);
    const QImage src = edgesPicture();
    const QVariantMap p{{"func", func}, {"modifier", ptr(lens.modifier.get())}};
    QCOMPARE(runKernel(3, "Lensfun", src, p, KernelWorker::Rows, src), src);
}

void TestLensfunKernel::nothingWithoutModifierOrStage_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<bool>("withModifier");
    QTest::newRow("geometry without a modifier") << QVariantMap{{"func", "geometry"}} << false;
    QTest::newRow("vignetting without a modifier") << QVariantMap{{"func", "vignetting"}} << false;
    QTest::newRow("no stage") << QVariantMap{} << true;
    // Stage names are matched with case: "Geometry" is not "geometry", so nothing may run.
    QTest::newRow("unknown stage") << QVariantMap{{"func", "Geometry"}} << true;
}

void TestLensfunKernel::nothingWithoutModifierOrStage()
{
    QFETCH(QVariantMap, params);
    QFETCH(bool, withModifier);
    TestLens lens(true, true, true);
    if (withModifier)
        params.insert("modifier", ptr(lens.modifier.get()));
    // Unlike the source on purpose, so an untouched destination can be told from one the source
    // was copied into.
    const QImage start = solid(kW, kH, 0x10203040u);
    QCOMPARE(runKernel(3, "Lensfun", edgesPicture(), params, KernelWorker::Rows, start), start);
}

// Brightening and per-channel sampling never leave a colour above its alpha.
void TestLensfunKernel::translucentPixelsStayPremultiplied()
{
    TestLens lens(true, true, true);
    const QImage src = generatedPicture(kW, kH, 17);
    for (const char* func : {"vignetting", "distortion", "geometry"}) {
        const QVariantMap p{{"func", func}, {"modifier", ptr(lens.modifier.get())}};
        const QImage out = runKernel(3, "Lensfun", src, p, KernelWorker::Rows, src);
        // The reference clamps as well, but this check still holds if limited() itself is changed.
        QVERIFY2(channelsWithinAlpha(out), func);
        QCOMPARE(out, expected(QString::fromLatin1(func), *lens.modifier, src));
    }
}

QTEST_GUILESS_MAIN(TestLensfunKernel)
#include "tst_lensfunkernel.moc"
