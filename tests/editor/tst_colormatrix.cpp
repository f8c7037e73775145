/*
 * Checks the entries that the ColorMatrix setters produce, the order in which matrices combine,
 * their passage through QVariant, and the pixels the ColorMatrix kernel makes from them. A matrix
 * has four rows for red, green, blue and alpha, with four weights and an offset in 0..255 units in
 * each. The first half of the tests compares entries directly; the kernel tests build matrices
 * through chain, wrap them in a parameter map and compare the output with matrixApplied or with
 * fixed pixels. Kernel runs are repeated with several thread counts, which must not change a
 * pixel.
 */
#include "editor/filter/ColorMatrix.h"

#include "KernelTestSupport.h"
#include "MatrixApplied.h"

#include <QtTest>

#include <functional>

namespace {

// Combines the steps so that they act on a colour in the order listed. A setter replaces the whole
// matrix, so each step works on a fresh identity that is then appended; calling the setters on
// result itself would keep just the last one. An empty list gives the identity.
ColorMatrix chain(std::initializer_list<std::function<void(ColorMatrix&)>> steps)
{
    ColorMatrix result;
    for (const auto& step : steps) {
        ColorMatrix m;
        step(m);
        result.postConcat(m);
    }
    return result;
}

// Puts the twenty entries on one line, a bracket per row, for use in failure messages.
QString describe(const ColorMatrix& cm)
{
    QStringList rows;
    for (const auto& row : cm.m)
        rows << QStringLiteral("(%1 %2 %3 %4 %5)").arg(row[0]).arg(row[1]).arg(row[2]).arg(row[3]).arg(row[4]);
    return rows.join(' ');
}

// The tolerance is absolute and the same for weights and offsets, although offsets can be hundreds
// of times larger. It suits results that differ from the target by float rounding only.
bool near(const ColorMatrix& a, const ColorMatrix& b, float tolerance)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 5; ++j)
            if (qAbs(a.m[i][j] - b.m[i][j]) > tolerance)
                return false;
    return true;
}

// The key has to be "matrix", the name the kernel reads. The variant owns a copy, so the argument
// may be a temporary.
QVariantMap matrixParameter(const ColorMatrix& cm)
{
    return {{QStringLiteral("matrix"), QVariant::fromValue(cm)}};
}

} // namespace

class TestColorMatrix : public QObject {
    Q_OBJECT

private slots:
    void identities_data();
    void identities();
    void setters_data();
    void setters();
    void temperature_data();
    void temperature();
    void concatenation();
    void metaType();
    void greyThenInvertRed_data();
    void greyThenInvertRed();
    void kernelPixels_data();
    void kernelPixels();
    void kernelLimitsToAlpha();
    void kernelWithoutMatrix();
};

// One matrix is passed through all neutral settings, and each row copies its state at that moment.
// isIdentity has to hold for each copy, so neutral values such as tint 0 must not leave traces.
void TestColorMatrix::identities_data()
{
    QTest::addColumn<ColorMatrix>("matrix");
    ColorMatrix m;
    QTest::newRow("default") << m;
    QTest::newRow("post-concatenated identity") << chain({[](ColorMatrix&) {}});
    m.setTemperature(6500);
    QTest::newRow("6500 K") << m;
    m.setTemperature(6505);
    QTest::newRow("6505 K") << m;
    m.setTint(0);
    QTest::newRow("tint 0") << m;
    m.setSaturation(1);
    QTest::newRow("saturation 1") << m;
    m.setHueRotation(0);
    QTest::newRow("hue 0") << m;
    m.setBrightness(0);
    QTest::newRow("brightness 0") << m;
    m.setContrast(0);
    QTest::newRow("contrast 0") << m;
}

void TestColorMatrix::identities()
{
    QFETCH(ColorMatrix, matrix);
    QVERIFY2(matrix.isIdentity(), qPrintable(describe(matrix)));
}

// The matrix is reused on purpose: the expected lists hold all twenty entries, so anything left
// over from the setter before shows up. Brightness -1, for example, has to clear the offsets of
// 127.5 that brightness 1 put there.
void TestColorMatrix::setters_data()
{
    QTest::addColumn<ColorMatrix>("matrix");
    QTest::addColumn<QVector<float>>("expected"); // twenty entries, row-major
    ColorMatrix m;
    m.setGrayscale();
    QTest::newRow("grey scale") << m
                                << QVector<float>{0.299f, 0.587f, 0.114f, 0, 0, 0.299f, 0.587f, 0.114f, 0, 0,
                                                  0.299f, 0.587f, 0.114f, 0, 0, 0, 0, 0, 1, 0};
    m.setSaturation(0);
    QTest::newRow("saturation 0") << m
                                  << QVector<float>{0.213f, 0.715f, 0.072f, 0, 0, 0.213f, 0.715f, 0.072f, 0, 0,
                                                    0.213f, 0.715f, 0.072f, 0, 0, 0, 0, 0, 1, 0};
    m.setInvert();
    QTest::newRow("invert") << m
                            << QVector<float>{-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0};
    // 0 goes to 127.5, 100 to 177.5, and 255 stays 255, since 0.5 x 255 + 127.5 = 255.
    m.setBrightness(1);
    QTest::newRow("brightness 1 halves the way to white")
        << m << QVector<float>{0.5f, 0, 0, 0, 127.5f, 0, 0.5f, 0, 0, 127.5f, 0, 0, 0.5f, 0, 127.5f, 0, 0, 0, 1, 0};
    m.setBrightness(-1);
    QTest::newRow("brightness -1 halves the values")
        << m << QVector<float>{0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 1, 0};
    m.setContrast(-1);
    QTest::newRow("contrast -1 is flat grey")
        << m << QVector<float>{0, 0, 0, 0, 128, 0, 0, 0, 0, 128, 0, 0, 0, 0, 128, 0, 0, 0, 1, 0};
    // 2 x 128 - 128 = 128 stays where it is while 100 moves away to 72.
    m.setContrast(1);
    QTest::newRow("contrast 1 doubles about 128")
        << m << QVector<float>{2, 0, 0, 0, -128, 0, 2, 0, 0, -128, 0, 0, 2, 0, -128, 0, 0, 0, 1, 0};
    // Green rises as red and blue fall, which keeps the luminance of white nearly the same: 0.285
    // x 0.75 + 0.715 x 1.0996 is about 1.
    m.setTint(100);
    QTest::newRow("tint 100 toward green")
        << m << QVector<float>{0.75f, 0, 0, 0, 0, 0, 1.0995731f, 0, 0, 0, 0, 0, 0.75f, 0, 0, 0, 0, 0, 1, 0};
    m.setTint(-100);
    QTest::newRow("tint -100 toward magenta")
        << m << QVector<float>{1.25f, 0, 0, 0, 0, 0, 0.9004269f, 0, 0, 0, 0, 0, 1.25f, 0, 0, 0, 0, 0, 1, 0};
    // cos 90 = 0, sin 90 = 1
    m.setHueRotation(90);
    // The weights of each colour row add up to 1, for example 0.356 + 0.855 - 0.211, so a grey
    // pixel keeps its value under the rotation.
    QTest::newRow("hue 90") << m
                            << QVector<float>{0.0f, 0.0f, 1.0f, 0, 0, 0.356f, 0.855f, -0.211f, 0, 0,
                                              -0.574f, 1.43f, 0.144f, 0, 0, 0, 0, 0, 1, 0};
}

void TestColorMatrix::setters()
{
    QFETCH(ColorMatrix, matrix);
    QFETCH(QVector<float>, expected);
    // Turns the row-major index into row and column: entry 13 is m[2][3], the weight of alpha in
    // blue.
    for (int i = 0; i < 20; ++i)
        QVERIFY2(qAbs(matrix.m[i / 5][i % 5] - expected[i]) < 1e-5f,
                 qPrintable(QStringLiteral("entry %1: %2").arg(i).arg(describe(matrix))));
}

void TestColorMatrix::temperature_data()
{
    QTest::addColumn<int>("kelvin");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");
    // From the black-body colours (255, 177, 109), (201, 218, 255), (255, 67, 0).
    QTest::newRow("3000 K") << 3000 << 1.2515 << 0.8687 << 0.5350;
    // The weights keep the proportions of the black-body colour: 201 / 255 x 1.1497 is about 0.906
    // for red and 218 / 255 x 1.1497 about 0.983 for green.
    QTest::newRow("10000 K") << 10000 << 0.9063 << 0.9829 << 1.1497;
    QTest::newRow("1000 K") << 1000 << 0.6245 << 0.1641 << 0.0;
    // Expects the numbers of the row above, so lower temperatures are held at 1000.
    QTest::newRow("below 1000 K acts as 1000 K") << 200 << 0.6245 << 0.1641 << 0.0;
    QTest::newRow("6509 K is white") << 6509 << 1.0 << 1.0 << 1.0;
}

void TestColorMatrix::temperature()
{
    QFETCH(int, kelvin);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);
    ColorMatrix m;
    m.setTemperature(kelvin);
    QVERIFY2(qAbs(m.m[0][0] - red) < 5e-5 && qAbs(m.m[1][1] - green) < 5e-5 && qAbs(m.m[2][2] - blue) < 5e-5,
             qPrintable(describe(m)));
    // Copies the three weights into an identity matrix. Equality then means that all other
    // entries, including offsets and alpha, are still those of the identity.
    ColorMatrix diagonal;
    diagonal.m[0][0] = m.m[0][0];
    diagonal.m[1][1] = m.m[1][1];
    diagonal.m[2][2] = m.m[2][2];
    QCOMPARE(m, diagonal);
}

void TestColorMatrix::concatenation()
{
    ColorMatrix brightness, contrast;
    brightness.setBrightness(0.4f);
    contrast.setContrast(0.5f);
    // Brightness acts first: 100 -> 0.8 x 100 + 51 = 131 -> 1.5 x 131 - 64 = 132.5.
    ColorMatrix product;
    ColorMatrix::setConcat(product, contrast, brightness);
    // The order matters: contrast first would give 1.5 x 100 - 64 = 86 and then 0.8 x 86 + 51 =
    // 119.8. The second argument of setConcat is thus the matrix that acts last.
    QVERIFY(qAbs(product.m[0][0] * 100.0f + product.m[0][4] - 132.5f) < 1e-3f);
    ColorMatrix chained;
    chained.postConcat(brightness);
    chained.postConcat(contrast);
    QCOMPARE(chained, product);
    // The result may be one of the factors.
    ColorMatrix aliased = contrast;
    // Each factor takes a turn as the result. Writing entries into the result while the factor is
    // still being read would spoil the later sums.
    ColorMatrix::setConcat(aliased, aliased, brightness);
    QCOMPARE(aliased, product);
    aliased = brightness;
    ColorMatrix::setConcat(aliased, contrast, aliased);
    QCOMPARE(aliased, product);

    ColorMatrix full;
    // Compared with a tolerance because the sine of a full turn is not exactly 0 in floating
    // point.
    full.setHueRotation(360);
    QVERIFY2(near(full, ColorMatrix(), 1e-5f), qPrintable(describe(full)));
}

void TestColorMatrix::metaType()
{
    const QVariant v = QVariant::fromValue(ColorMatrix());
    QCOMPARE(QByteArray(v.typeName()), QByteArray("ColorMatrix"));
    QCOMPARE(QByteArray(QMetaType::typeName(qMetaTypeId<ColorMatrix>())), QByteArray("ColorMatrix"));
    // Looks the type up by name, which works once it is registered; the fromValue call at the top
    // has done that. A null pointer asks QVariant for a default-constructed value, and that has to
    // be the identity.
    QVERIFY(QVariant(QMetaType::type("ColorMatrix"), nullptr).value<ColorMatrix>().isIdentity());
    ColorMatrix grey;
    grey.setGrayscale();
    QCOMPARE(QVariant::fromValue(grey).value<ColorMatrix>(), grey);
}

void TestColorMatrix::greyThenInvertRed_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("1 band") << 1;
    QTest::newRow("3 bands") << 3;
    QTest::newRow("16 bands") << 16;
}

// Runs a two-step chain through the kernel on 40 equal rows. Checking the last of the five columns
// in each row covers the row ends whichever band wrote them.
void TestColorMatrix::greyThenInvertRed()
{
    QFETCH(int, threads);
    const ColorMatrix m = chain({[](ColorMatrix& s) { s.setGrayscale(); }, [](ColorMatrix& s) { s.setInvert(); }});
    // 0.299 x 255 = 76.2, inverted 178.8, stored truncated.
    const QImage out = runKernel(threads, QStringLiteral("ColorMatrix"), solid(5, 40, 0xffff0000u), matrixParameter(m));
    for (int y = 0; y < out.height(); ++y)
        QCOMPARE(px(out, 4, y), grey(178));
}

void TestColorMatrix::kernelPixels_data()
{
    QTest::addColumn<ColorMatrix>("matrix");
    QTest::addColumn<int>("threads");
    const QList<QPair<QString, ColorMatrix>> matrices = {
        {"grey scale", chain({[](ColorMatrix& s) { s.setGrayscale(); }})},
        {"temperature", chain({[](ColorMatrix& s) { s.setTemperature(3000); }})},
        {"brightness", chain({[](ColorMatrix& s) { s.setBrightness(0.6f); }})},
        {"black and white", chain({[](ColorMatrix& s) { s.setGrayscale(); }, [](ColorMatrix& s) { s.setContrast(0.3f); }})},
        {"adjustment chain",
         chain({[](ColorMatrix& s) { s.setBrightness(-0.2f); }, [](ColorMatrix& s) { s.setContrast(0.4f); },
                [](ColorMatrix& s) { s.setHueRotation(-35); }, [](ColorMatrix& s) { s.setSaturation(1.6f); },
                [](ColorMatrix& s) { s.setTemperature(4200); }, [](ColorMatrix& s) { s.setTint(30); }})},
    };
    // Gives 15 rows, five matrices with three thread counts each; the alpha matrix below adds
    // three more.
    for (const auto& entry : matrices)
        for (int threads : {1, 3, 16})
            QTest::newRow(qPrintable(QStringLiteral("%1, %2 bands").arg(entry.first).arg(threads)))
                << entry.second << threads;
    // Makes alpha both a source and a target. For red 100 and alpha 200, red becomes 100 + 0.25 x
    // 200 = 150 and alpha 100, so red is cut to 100. The offset of -20 takes dark blues below 0.
    ColorMatrix alpha;
    alpha.m[3][3] = 0.5f;
    alpha.m[0][3] = 0.25f;
    alpha.m[2][4] = -20.0f;
    for (int threads : {1, 3, 16})
        QTest::newRow(qPrintable(QStringLiteral("alpha weights, %1 bands").arg(threads))) << alpha << threads;
}

void TestColorMatrix::kernelPixels()
{
    QFETCH(ColorMatrix, matrix);
    QFETCH(int, threads);
    const QImage source = generatedPicture(37, 53);
    const QImage out = runKernel(threads, QStringLiteral("ColorMatrix"), source, matrixParameter(matrix));
    // The size is checked first because the loop reads the output at coordinates of the source.
    QCOMPARE(out.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (px(out, x, y) != matrixApplied(matrix, px(source, x, y)))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 for %4").arg(x).arg(y)
                                     .arg(px(out, x, y), 8, 16).arg(px(source, x, y), 8, 16)));
}

void TestColorMatrix::kernelLimitsToAlpha()
{
    ColorMatrix bright;
    bright.setBrightness(1);
    // 0.5 x 100 + 127.5 = 177 exceeds the alpha 128 of the premultiplied pixel.
    const QImage out =
        runKernel(3, QStringLiteral("ColorMatrix"), row({0x80644020u, 0xff644020u}), matrixParameter(bright));
    QCOMPARE(px(out, 0, 0), 0x80808080u);
    // The opaque pixel leaves room for the results: 177.5, 159.5 and 143.5 are truncated to 0xb1,
    // 0x9f and 0x8f. The translucent pixel has the same colours, but all three results exceed 128.
    QCOMPARE(px(out, 1, 0), 0xffb19f8fu);
}

// With no matrix, or with a number in its place, the output has to equal the source, as if the
// identity had been given.
void TestColorMatrix::kernelWithoutMatrix()
{
    const QImage source = generatedPicture(20, 20, 7);
    QCOMPARE(runKernel(3, QStringLiteral("ColorMatrix"), source, {}), source);
    QCOMPARE(runKernel(3, QStringLiteral("ColorMatrix"), source, {{QStringLiteral("matrix"), 42}}), source);
}

// No GUI application is created, since images and matrices do not need one. The moc include after
// it belongs to the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestColorMatrix)
#include "tst_colormatrix.moc"
