/*
 * Checks the white balance model from its tables up to its printed reports. The first tests pin
 * table entries, chromaticity formulas and chromatic adaptation to known numbers; the next ones
 * use these functions to judge white points and the conversion between temperature and
 * multipliers, in both directions. Spectra and tables hold one value per 5 nm from 350 to 830 nm,
 * so index i stands for 350 + 5 * i. The report tests compare text, and depend on the global
 * engine settings that select a sample and verbose output; they set these through a scope object,
 * which clears them again.
 */
#include "raw/color/ColorTemp.h"
#include "raw/color/ColorTempData.h"
#include "raw/pipeline/EngineSettings.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// The limit is inclusive, so a tolerance of 0 asks for equality. NaN compares false and therefore
// fails a check.
bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

QString triple(double a, double b, double c)
{
    return QStringLiteral("%1 %2 %3").arg(a, 0, 'g', 10).arg(b, 0, 'g', 10).arg(c, 0, 'g', 10);
}

// What a report prints into memory.
QStringList reportLines(const ColorTemp& ct, double whiteX, double whiteZ)
{
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    ct.criReport(whiteX, whiteZ, out);
    // The stream sets buffer and size reliably only once it is flushed or closed, so it is closed
    // before they are read. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    const QString text = QString::fromUtf8(buffer, int(size));
    std::free(buffer);
    // The text ends with a newline; skipping empty parts avoids a blank last entry, so the size is
    // the number of printed lines.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Standard output of a call, through a temporary file in place of descriptor 1.
template <typename F>
QByteArray captureStdout(F call)
{
    QTemporaryFile file;
    if (!file.open())
        return "cannot capture";
    // Empties the stdio buffer while descriptor 1 still leads to the real output; the second flush
    // does the same for the captured text before the descriptor is put back.
    std::fflush(stdout);
    const int saved = dup(1);
    dup2(file.handle(), 1);
    call();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    file.seek(0);
    return file.readAll();
}

// Sets the two report settings for one test and clears them on every way out, also when a failed
// check returns early. It resets to 0 and false rather than to earlier values, so scopes cannot be
// nested. A test may change the settings while the scope is alive.
struct SettingsScope {
    SettingsScope(int sample, bool verbose)
    {
        engineSettings().criSample = sample;
        engineSettings().verbose = verbose;
    }
    ~SettingsScope()
    {
        engineSettings().criSample = 0;
        engineSettings().verbose = false;
    }
};

// Gives X as the result and Z through the reference, relative to Y = 1. The callers pass names of
// registry spectra, for which the 5000 K has no effect.
double whiteOf(const std::string& method, double& Z)
{
    double X;
    ColorTemp::illuminantWhitePoint(5000.0, method, X, Z);
    return X;
}

} // namespace

class TestColorTemp : public QObject {
    Q_OBJECT

private slots:
    void generatedTables();
    void chromaticities();
    void correlatedTemperature_data();
    void correlatedTemperature();
    void adaptation();

    void clamping_data();
    void clamping();
    void multipliers_data();
    void multipliers();
    void multipliersAlike_data();
    void multipliersAlike();
    void multipliersBack();
    void multipliersBackEdges();
    void whitePointBranches();

    void registry();
    void registryRows_data();
    void registryRows();

    void reportFluoF7();
    void reportSilent();
    void reportOfItsOwnReference();
    void reportSampleOutOfRange_data();
    void reportSampleOutOfRange();
    void reportThroughConversion();
    void reportSameOnManyThreads();
};

void TestColorTemp::generatedTables()
{
    using namespace ColorTempData;
    // Index 0 is 350 nm, where the table holds 0, and index 96 is 830 nm, the last entry. Checking
    // both ends and the peak catches a table shifted by one step.
    QCOMPARE(cieObserver1931[0][1], 0.0);
    QCOMPARE(cieObserver1931[2][0], 0.0001299);
    QCOMPARE(cieObserver1931[2][1], 0.000003917);
    QCOMPARE(cieObserver1931[41][0], 0.5120501); // 555 nm
    QCOMPARE(cieObserver1931[41][1], 1.0);
    QCOMPARE(cieObserver1931[96][1], 0.00000045181);
    QCOMPARE(daylightComponents[0][0], 61.8);
    QCOMPARE(daylightComponents[42][0], 100.0); // 560 nm
    QCOMPARE(daylightComponents[96][1], -9.8);
    QCOMPARE(fluorescent[0][6], 1.87); // F1 at 380 nm
    QCOMPARE(fluorescent[11][6], 0.96); // F12 at 380 nm
    // Index 5 is 375 nm, just below the first lamp value at 380 nm; steps without data hold 0.
    QCOMPARE(fluorescent[0][5], 0.0);
    for (int s = 0; s < 20; ++s) {
        QCOMPARE(criTestSamples[s][5], 0.0); // 375 nm
        QCOMPARE(criTestSamples[s][77], 0.0); // 735 nm
        // Samples are reflectances, so no value may leave the range 0 to 1.
        for (int i = 0; i < kSamples; ++i)
            QVERIFY(criTestSamples[s][i] >= 0.0 && criTestSamples[s][i] <= 1.0);
    }
    QCOMPARE(criTestSamples[0][20], 0.0447); // 450 nm
    QCOMPARE(criTestSamples[15][40], 0.9248); // 550 nm
    QCOMPARE(criTestSamples[19][60], 0.0029); // 650 nm
}

void TestColorTemp::chromaticities()
{
    double x, y, z;
    // 2856 K is the temperature of standard illuminant A, whose published chromaticity is 0.4475,
    // 0.4074.
    ColorTemp::blackbodyChromaticity(2856.0, x, y, z);
    QVERIFY2(near(x, 0.4475, 5e-5) && near(y, 0.4074, 5e-5), qPrintable(triple(x, y, z)));
    QVERIFY(near(x + y + z, 1.0, 1e-12));
    double m1, m2;
    // Daylight takes three steps: the x on the locus gives the two component weights, and the
    // weights give the chromaticity. 6504 K has to land on D65.
    ColorTemp::daylightCoefficients(ColorTemp::daylightLocusX(6504.0), m1, m2);
    ColorTemp::daylightChromaticity(m1, m2, x, y, z);
    QVERIFY2(near(x, 0.3127, 5e-5) && near(y, 0.3290, 5e-5), qPrintable(triple(x, y, z)));
    // 7000 K takes the lower-range formula, just above it the upper one.
    QCOMPARE(ColorTemp::daylightLocusX(7000.0), -4.607e9 / 343e9 + 2967800.0 / 49e6 + 99.11 / 7000.0 + 0.244063);
    QCOMPARE(ColorTemp::daylightLocusX(7000.5),
             -2.0064e9 / std::pow(7000.5, 3) + 1901800.0 / (7000.5 * 7000.5) + 247.48 / 7000.5 + 0.23704);
    const double flat[97] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                             1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                             1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // A constant spectrum weighs all wavelengths alike. The sums over the observer table only come
    // close to 1/3, hence the wider tolerance, while x + y + z must still be 1.
    ColorTemp::spectrumChromaticity(flat, x, y, z);
    QVERIFY2(near(x, 1.0 / 3.0, 2e-3) && near(y, 1.0 / 3.0, 2e-3), qPrintable(triple(x, y, z))); // equal energy
    QVERIFY(near(x + y + z, 1.0, 1e-12));
}

void TestColorTemp::correlatedTemperature_data()
{
    QTest::addColumn<double>("X");
    QTest::addColumn<double>("Y");
    QTest::addColumn<double>("Z");
    QTest::addColumn<int>("result");
    QTest::addColumn<double>("temp");
    QTest::newRow("D65 white") << 0.95047 << 1.0 << 1.08883 << 0 << 6502.1;
    QTest::newRow("illuminant A white") << 1.09850 << 1.0 << 0.35585 << 0 << 2855.6;
    QTest::newRow("black") << 0.0 << 0.0 << 0.0 << -1 << -7.0;
    double x, y, z;
    ColorTemp::blackbodyChromaticity(1700.0, x, y, z);
    // x / y, 1, z / y turns a chromaticity into XYZ with Y = 1, the form the function under test
    // takes.
    QTest::newRow("blackbody 1700 K") << x / y << 1.0 << z / y << 0 << 1700.0;
    ColorTemp::blackbodyChromaticity(1600.0, x, y, z);
    QTest::newRow("blackbody 1600 K is off the lines") << x / y << 1.0 << z / y << -1 << -7.0;
}

void TestColorTemp::correlatedTemperature()
{
    QFETCH(double, X);
    QFETCH(double, Y);
    QFETCH(double, Z);
    QFETCH(int, result);
    QFETCH(double, temp);
    // A value no valid result can have. The rows with result -1 expect it back, which shows that a
    // failed call leaves its output alone.
    double t = -7.0;
    QCOMPARE(ColorTemp::correlatedTemperature(X, Y, Z, t), result);
    // Near the 1700 K end the method is allowed to be 3 K off, elsewhere 0.06 K. For failures the
    // tolerance is 0, so the -7 must be untouched.
    const double tolerance = result == 0 ? (temp == 1700.0 ? 3.0 : 0.06) : 0.0;
    QVERIFY2(near(t, temp, tolerance), qPrintable(QString::number(t, 'g', 10)));
}

void TestColorTemp::adaptation()
{
    double m[9];
    const double* w = ColorTemp::d50White;
    // The nine outputs form a 3 by 3 matrix stored by rows, so indices 0, 4 and 8, those with i %
    // 4 == 0, are its diagonal. Adapting D50 to itself must give the identity.
    ColorTemp::adaptationToD50(w[0], w[1], w[2], m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], 1.0);
    for (int i = 0; i < 9; ++i)
        QVERIFY2(near(m[i], i % 4 == 0 ? 1.0 : 0.0, 1e-6), qPrintable(QString::number(m[i], 'g', 10)));
    // Degree 0 is the identity for any white; degree 1 takes a white to D50.
    ColorTemp::adaptationToD50(1.1, 1.0, 0.35, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], 0.0);
    for (int i = 0; i < 9; ++i)
        QCOMPARE(m[i], i % 4 == 0 ? 1.0 : 0.0);
    ColorTemp::adaptationToD50(1.1, 1.0, 0.35, m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], 1.0);
    // Multiplies the matrix by the white (1.1, 1.0, 0.35). The middle terms have no factor because
    // Y is 1.
    const double X = m[0] * 1.1 + m[1] + m[2] * 0.35, Y = m[3] * 1.1 + m[4] + m[5] * 0.35,
                 Z = m[6] * 1.1 + m[7] + m[8] * 0.35;
    QVERIFY2(near(X, w[0], 1e-6) && near(Y, 1.0, 1e-6) && near(Z, w[2], 1e-6), qPrintable(triple(X, Y, Z)));
}

void TestColorTemp::clamping_data()
{
    QTest::addColumn<double>("temp");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("equal");
    QTest::addColumn<double>("temp2");
    QTest::addColumn<double>("green2");
    QTest::addColumn<double>("equal2");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("70000 K holds 60000") << 70000.0 << 1.0 << 1.0 << 60000.0 << 1.0 << 1.0;
    QTest::newRow("1000 K holds 1500") << 1000.0 << 1.0 << 1.0 << 1500.0 << 1.0 << 1.0;
    // NaN ends at the lower limit, not in the result; the last row checks the same for green and
    // equal.
    QTest::newRow("NaN temperature holds 1500") << nan << 1.0 << 1.0 << 1500.0 << 1.0 << 1.0;
    QTest::newRow("green 0 and equal 2") << 5000.0 << 0.0 << 2.0 << 5000.0 << 0.02 << 1.5;
    QTest::newRow("green 12 and equal 0.5") << 5000.0 << 12.0 << 0.5 << 5000.0 << 10.0 << 0.8;
    QTest::newRow("NaN green and equal") << 5000.0 << nan << nan << 5000.0 << 0.02 << 0.8;
}

void TestColorTemp::clamping()
{
    QFETCH(double, temp);
    QFETCH(double, green);
    QFETCH(double, equal);
    QFETCH(double, temp2);
    QFETCH(double, green2);
    QFETCH(double, equal2);
    // The constructor clamps temperature to 1500 to 60000, green to 0.02 to 10 and equal to 0.8 to
    // 1.5.
    const ColorTemp ct(temp, green, equal, "Custom");
    QCOMPARE(ct.temp, temp2);
    QCOMPARE(ct.green, green2);
    QCOMPARE(ct.equal, equal2);
    QCOMPARE(ct.method, std::string("Custom"));
    // The default object does not pass through the clamps: -1 lies outside both ranges and marks
    // temperature and green as unset.
    const ColorTemp unset;
    QCOMPARE(unset.temp, -1.0);
    QCOMPARE(unset.green, -1.0);
    QCOMPARE(unset.equal, 1.0);
    QCOMPARE(unset.method, std::string("Custom"));
}

void TestColorTemp::multipliers_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("temp");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("equal");
    QTest::addColumn<double>("r");
    QTest::addColumn<double>("g");
    QTest::addColumn<double>("b");
    // Results are scaled so that the largest multiplier is 1; under this warm light that is red.
    QTest::newRow("2856 K blackbody") << "Custom" << 2856.0 << 1.0 << 1.0 << 1.0 << 0.4478 << 0.1265;
    QTest::newRow("Tungsten at any temperature") << "Tungsten" << 9000.0 << 1.0 << 1.0 << 1.0 << 0.4478 << 0.1265;
    QTest::newRow("6504 K near neutral") << "Custom" << 6504.0 << 1.0 << 1.0 << 0.9995 << 0.9997 << 1.0;
    // 4000 K itself still uses the blackbody formula and anything above it the daylight one. The
    // two curves do not meet, so green jumps from 0.6536 to 0.6739 within a thousandth of a
    // kelvin.
    QTest::newRow("4000 K blackbody") << "Custom" << 4000.0 << 1.0 << 1.0 << 1.0 << 0.6536 << 0.3774;
    QTest::newRow("4000.001 K daylight") << "Custom" << 4000.001 << 1.0 << 1.0 << 1.0 << 0.6739 << 0.3574;
    // Very warm whites lie outside the RGB gamut, and the negative blue is handed on rather than
    // cut to 0. Code that divides by a multiplier has to allow for this.
    QTest::newRow("1500 K has negative blue") << "Custom" << 1500.0 << 1.0 << 1.0 << 1.0 << 0.133 << -0.0197;
    QTest::newRow("1000 K acts as 1500 K") << "Custom" << 1000.0 << 1.0 << 1.0 << 1.0 << 0.133 << -0.0197;
    QTest::newRow("6504 K equal 1.5") << "Custom" << 6504.0 << 1.0 << 1.5 << 0.0356 << 0.7294 << 1.0;
    QTest::newRow("6504 K equal 0.8") << "Custom" << 6504.0 << 1.0 << 0.8 << 1.0 << 0.7368 << 0.6638;
    // Green divides the green multiplier: 0.9997 / 2 is about 0.4998, while red and blue keep
    // their values.
    QTest::newRow("6504 K green 2") << "Custom" << 6504.0 << 2.0 << 1.0 << 0.9995 << 0.4998 << 1.0;
    // An unknown name is no error: the temperature is used, as with "Custom", so the result equals
    // the 6504 K row.
    QTest::newRow("lower-case daylight is not the registry's")
        << "daylight" << 6504.0 << 1.0 << 1.0 << 0.9995 << 0.9997 << 1.0;
}

void TestColorTemp::multipliers()
{
    QFETCH(QString, method);
    QFETCH(double, temp);
    QFETCH(double, green);
    QFETCH(double, equal);
    QFETCH(double, r);
    QFETCH(double, g);
    QFETCH(double, b);
    ColorTemp ct;
    // Only the method is taken from the object here; temperature, green and equal are passed as
    // arguments, and the object's own fields remain unset.
    ct.method = method.toStdString();
    double mr, mg, mb;
    ct.temperatureToMultipliers(temp, green, equal, mr, mg, mb);
    // Half a unit of the fourth decimal, the precision of the expected values.
    QVERIFY2(near(mr, r, 5e-5) && near(mg, g, 5e-5) && near(mb, b, 5e-5), qPrintable(triple(mr, mg, mb)));
}

void TestColorTemp::multipliersAlike_data()
{
    QTest::addColumn<double>("temp");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("equal");
    QTest::addColumn<double>("temp2");
    QTest::addColumn<double>("green2");
    QTest::addColumn<double>("equal2");
    QTest::newRow("60000 K and above") << 60000.0 << 1.0 << 1.0 << 250000.0 << 1.0 << 1.0;
    QTest::newRow("1000 K is 1500 K") << 1000.0 << 1.0 << 1.0 << 1500.0 << 1.0 << 1.0;
    // Values of equal this close to 1 must skip the correction altogether, since the results are
    // compared for equality and not within a tolerance.
    QTest::newRow("equal 1.00005 is equal 1") << 5000.0 << 1.0 << 1.00005 << 5000.0 << 1.0 << 1.0;
    QTest::newRow("green 0 acts as 0.02") << 5000.0 << 0.0 << 1.0 << 5000.0 << 0.02 << 1.0;
    QTest::newRow("green -3 acts as 0.02") << 5000.0 << -3.0 << 1.0 << 5000.0 << 0.02 << 1.0;
    QTest::newRow("green 50 acts as 10") << 5000.0 << 50.0 << 1.0 << 5000.0 << 10.0 << 1.0;
    QTest::newRow("NaN temperature is 1500 K") << std::nan("") << 1.0 << 1.0 << 1500.0 << 1.0 << 1.0;
}

void TestColorTemp::multipliersAlike()
{
    QFETCH(double, temp);
    QFETCH(double, green);
    QFETCH(double, equal);
    QFETCH(double, temp2);
    QFETCH(double, green2);
    QFETCH(double, equal2);
    const ColorTemp ct;
    double r1, g1, b1, r2, g2, b2;
    ct.temperatureToMultipliers(temp, green, equal, r1, g1, b1);
    ct.temperatureToMultipliers(temp2, green2, equal2, r2, g2, b2);
    QCOMPARE(r1, r2);
    QCOMPARE(g1, g2);
    QCOMPARE(b1, b2);
    // Scaling has to come after green is applied: green 0.02 raises the green multiplier 50 times
    // and can change which channel is the largest.
    QCOMPARE(std::max({r1, g1, b1}), 1.0);
}

void TestColorTemp::multipliersBack()
{
    // This constructor takes red, green and blue multipliers plus equal, and finds temperature and
    // green from them. Equal multipliers mean a neutral white near 6502 K.
    const ColorTemp neutral(1.0, 1.0, 1.0, 1.0);
    QCOMPARE(neutral.method, std::string("Custom"));
    QVERIFY2(near(neutral.temp, 6501.9, 0.05), qPrintable(QString::number(neutral.temp, 'g', 10)));
    QVERIFY2(near(neutral.green, 1.0, 5e-5), qPrintable(QString::number(neutral.green, 'g', 10)));
    QCOMPARE(neutral.equal, 1.0);

    const ColorTemp warm(5000.0, 1.2, 1.0, "Custom");
    double r, g, b;
    warm.temperatureToMultipliers(warm.temp, warm.green, warm.equal, r, g, b);
    // The way back is a search that ends at a finite step, so 5000 K returns as 4999.6 K, while
    // green comes back to four decimals.
    const ColorTemp back(r, g, b, 1.0);
    QVERIFY2(near(back.temp, 4999.6, 0.05), qPrintable(QString::number(back.temp, 'g', 10)));
    QVERIFY2(near(back.green, 1.2, 5e-5), qPrintable(QString::number(back.green, 'g', 10)));

    // A common power of two changes nothing.
    const ColorTemp scaled(r * 8.0, g * 8.0, b * 8.0, 1.0);
    // Multiplying by 8 changes only the floating-point exponents, so the channel ratios stay
    // identical to the last bit and so does the search.
    QCOMPARE(scaled.temp, back.temp);
    QCOMPARE(scaled.green, back.green);

    // equal is kept as given; the conversions inside use it clamped to 1.5.
    const ColorTemp wide(1.0, 1.0, 1.0, 2.0);
    const ColorTemp clamped(1.0, 1.0, 1.0, 1.5);
    QCOMPARE(wide.equal, 2.0);
    QCOMPARE(wide.temp, clamped.temp);
    QCOMPARE(wide.green, clamped.green);
}

void TestColorTemp::multipliersBackEdges()
{
    const ColorTemp blue(0.01, 1.0, 100.0, 1.0);
    // This is 60000 - 58500 / 2^17, the end point left after halving the range from 1500 to 60000
    // again and again towards its top. The exact value pins the number of steps as well as the
    // limits.
    QCOMPARE(blue.temp, 59999.55368041992);
    // A negative blue sends the search to the warm end: 1500 + 58500 / 2^17 = 1500.44632.
    const ColorTemp red(1.0, 1.0, -1.0, 1.0);
    QCOMPARE(red.temp, 1500.4463195800781);
    const ColorTemp noRed(0.0, 1.0, 1.0, 1.0);
    // Zero red must not break the ratio; it counts as the bluest light. The green that results
    // falls below the range and is held at 0.02.
    QCOMPARE(noRed.temp, 59999.55368041992);
    QCOMPARE(noRed.green, 0.02);
    // Under a registry spectrum every step compares the same ratio: an end of the range.
    ColorTemp lamp(5000.0, 1.0, 1.0, "Fluo F7");
    double t = 0, g = 0;
    // Results go to t and g only. A registry spectrum has the same white at any temperature, so
    // the search never finds a crossing and runs to one end; which end is left open.
    lamp.multipliersToTemperature(1.0, 1.0, 1.0, 1.0, t, g);
    QVERIFY(t < 1501.0 || t > 59999.0);
    QCOMPARE(lamp.temp, 5000.0); // the object keeps its own fields
}

void TestColorTemp::whitePointBranches()
{
    double X1, Z1, X2, Z2, x, y, z;
    ColorTemp::illuminantWhitePoint(4000.0, "Custom", X1, Z1);
    ColorTemp::blackbodyChromaticity(4000.0, x, y, z);
    // With Y = 1 the white's X equals x / y, so each branch can be compared with the chromaticity
    // function it should use.
    QCOMPARE(X1, x / y);
    ColorTemp::illuminantWhitePoint(25000.0, "Custom", X1, Z1);
    double m1, m2;
    ColorTemp::daylightCoefficients(ColorTemp::daylightLocusX(25000.0), m1, m2);
    ColorTemp::daylightChromaticity(m1, m2, x, y, z);
    QCOMPARE(X1, x / y); // no correction at exactly 25000 K
    // Above 25000 K a correction is added to the daylight formula, so the plain formula must no
    // longer match.
    ColorTemp::illuminantWhitePoint(40000.0, "Custom", X1, Z1);
    ColorTemp::daylightCoefficients(ColorTemp::daylightLocusX(40000.0), m1, m2);
    ColorTemp::daylightChromaticity(m1, m2, x, y, z);
    QVERIFY(X1 != x / y); // corrected above it
    ColorTemp::illuminantWhitePoint(5300.0, "Daylight", X1, Z1);
    // A registry name takes its white from the stored spectrum and ignores the 5300 K, which the
    // "Custom" white at the same temperature confirms below.
    ColorTemp::spectrumChromaticity(illuminantSpectra().at("Daylight").data(), x, y, z);
    QCOMPARE(X1, x / y);
    ColorTemp::illuminantWhitePoint(5300.0, "Custom", X2, Z2);
    QVERIFY(X1 != X2);
}

void TestColorTemp::registry()
{
    const auto& r = illuminantSpectra();
    // Comparing addresses shows that each call returns the same object, so references and pointers
    // into it may be kept.
    QCOMPARE(&r, &illuminantSpectra());
    const char* names[] = {"Daylight", "Cloudy", "Shade", "Tungsten", "Fluo F1", "Fluo F2", "Fluo F3", "Fluo F4",
                           "Fluo F5", "Fluo F6", "Fluo F7", "Fluo F8", "Fluo F9", "Fluo F10", "Fluo F11", "Fluo F12",
                           "HMI Lamp", "GTI Lamp", "JudgeIII Lamp", "Solux Lamp 3500K", "Solux Lamp 4100K",
                           "Solux Lamp 4700K", "NG Solux Lamp 4700K", "LED LSI Lumelex 2040", "LED CRS SP12 WWMR16",
                           "Flash 5500K", "Flash 6000K", "Flash 6500K"};
    // The size together with one hit per name proves the set exact: a spectrum added to the
    // registry fails here until its name is listed.
    QCOMPARE(r.size(), sizeof(names) / sizeof(names[0]));
    for (const char* n : names)
        QVERIFY2(r.count(n) == 1, n);
    QCOMPARE(r.count("daylight"), size_t(0));
    QCOMPARE(r.count("fluo f7"), size_t(0));
    // Built once, even when many threads ask first.
    std::vector<std::thread> threads;
    std::vector<const void*> seen(8);
    // Each thread writes only its own element of a vector that already has its full size, so no
    // lock is needed; the results are read after the joins.
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &illuminantSpectra(); });
    for (auto& t : threads)
        t.join();
    for (const void* p : seen)
        QCOMPARE(p, static_cast<const void*>(&r));
}

void TestColorTemp::registryRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("wavelength");
    QTest::addColumn<double>("value");
    QTest::newRow("Daylight 560") << "Daylight" << 560 << 100.0;
    QTest::newRow("Daylight 700") << "Daylight" << 700 << 86.06;
    QTest::newRow("Daylight 830") << "Daylight" << 830 << 70.57;
    QTest::newRow("Cloudy 700") << "Cloudy" << 700 << 74.36;
    QTest::newRow("Shade 700") << "Shade" << 700 << 64.6;
    QTest::newRow("Tungsten 350") << "Tungsten" << 350 << 4.75;
    QTest::newRow("Tungsten 560") << "Tungsten" << 560 << 100.0;
    QTest::newRow("Tungsten 830") << "Tungsten" << 830 << 261.47;
    QTest::newRow("F1 380") << "Fluo F1" << 380 << 1.87;
    QTest::newRow("F12 380") << "Fluo F12" << 380 << 0.96;
    // 375 nm is index 5, one step before the F12 data starts, and must read 0 instead of a value
    // carried over from its neighbour.
    QTest::newRow("F12 375 is outside") << "Fluo F12" << 375 << 0.0;
    QTest::newRow("HMI 380") << "HMI Lamp" << 380 << 9.66;
    QTest::newRow("HMI 580 peak") << "HMI Lamp" << 580 << 40.24;
    QTest::newRow("HMI 740 outside") << "HMI Lamp" << 740 << 0.0;
    QTest::newRow("GTI 700") << "GTI Lamp" << 700 << 19.86;
    QTest::newRow("JudgeIII 550 peak") << "JudgeIII Lamp" << 550 << 36.59;
    QTest::newRow("Solux 3500K 710 peak") << "Solux Lamp 3500K" << 710 << 83.614;
    QTest::newRow("Solux 4100K 350") << "Solux Lamp 4100K" << 350 << 0.5717;
    QTest::newRow("Solux 4700K 575 peak") << "Solux Lamp 4700K" << 575 << 13.65;
    QTest::newRow("NG Solux 610 peak") << "NG Solux Lamp 4700K" << 610 << 491.0;
    QTest::newRow("Lumelex 640 peak") << "LED LSI Lumelex 2040" << 640 << 729.0;
    QTest::newRow("CRS 635 peak") << "LED CRS SP12 WWMR16" << 635 << 654.3;
    QTest::newRow("CRS 400 outside") << "LED CRS SP12 WWMR16" << 400 << 0.0;
    QTest::newRow("Flash 5500K 830") << "Flash 5500K" << 830 << 68.34;
    QTest::newRow("Flash 6000K 700") << "Flash 6000K" << 700 << 76.45;
    QTest::newRow("Flash 6500K 830") << "Flash 6500K" << 830 << 60.33;
}

void TestColorTemp::registryRows()
{
    QFETCH(QString, name);
    QFETCH(int, wavelength);
    QFETCH(double, value);
    const Spectrum& s = illuminantSpectra().at(name.toStdString());
    // 560 nm gives index 42 and 830 nm gives 96, the last one. Wavelengths in the rows must be
    // multiples of 5 from 350 to 830, or the index is wrong.
    const double got = s[size_t((wavelength - 350) / 5)];
    QVERIFY2(near(got, value, 1e-9), qPrintable(QString::number(got, 'g', 10)));
    // The lamps' peaks are their largest values.
    if (QString::fromUtf8(QTest::currentDataTag()).contains(QLatin1String("peak"))) {
        // Runs only for rows whose tag contains "peak", so renaming such a row silently drops this
        // check.
        for (double v : s)
            QVERIFY(v <= value);
    }
}

void TestColorTemp::reportFluoF7()
{
    // Sample numbers in the settings start at 1, and 0 means no report. The printed number starts
    // at 0, hence "Color Number 0".
    SettingsScope scope(1, false);
    ColorTemp ct;
    ct.method = "Fluo F7";
    double Z;
    const double X = whiteOf(ct.method, Z);
    const QStringList lines = reportLines(ct, X, Z);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("Color Number 0"));
    const QRegularExpression refer(QStringLiteral("^L_refer=-?\\d+\\.\\d\\d a=-?\\d+\\.\\d\\d b=-?\\d+\\.\\d\\d$"));
    const QRegularExpression lamp(QStringLiteral("^L_lamp=-?\\d+\\.\\d\\d al=-?\\d+\\.\\d\\d bl=-?\\d+\\.\\d\\d$"));
    // Eight indices, the last followed by two blanks before Sigma; the extended line has twelve
    // and a single blank. The patterns pin this spacing too.
    const QRegularExpression standard(QStringLiteral("^CRI_standard=-?\\d+ CRI:1->8=(-?\\d+ ){7}-?\\d+  Sigma=\\d+\\.\\d$"));
    const QRegularExpression extended(QStringLiteral("^CRI_QF_exten=-?\\d+ CRI:9->20=(-?\\d+ ){12}Sigma=\\d+\\.\\d$"));
    QVERIFY2(refer.match(lines[1]).hasMatch(), qPrintable(lines[1]));
    QVERIFY2(lamp.match(lines[2]).hasMatch(), qPrintable(lines[2]));
    QVERIFY2(standard.match(lines[3]).hasMatch(), qPrintable(lines[3]));
    QVERIFY2(extended.match(lines[4]).hasMatch(), qPrintable(lines[4]));
    // Sample 1 is red (0.66 at 650 nm): positive a under both lights, close to each other
    // under a good daylight fluorescent.
    const double aRef = lines[1].section(QStringLiteral("a="), 1).section(QLatin1Char(' '), 0, 0).toDouble();
    // Takes the text after the label up to the next blank. If the label were missing, the
    // conversion would give 0 and the check on a would fail.
    const double aLamp = lines[2].section(QStringLiteral("al="), 1).section(QLatin1Char(' '), 0, 0).toDouble();
    QVERIFY(aRef > 10.0 && aLamp > 10.0);
    const int ra = lines[3].section(QLatin1Char('='), 1).section(QLatin1Char(' '), 0, 0).toInt();
    QVERIFY2(ra > 70 && ra < 100, qPrintable(lines[3]));

    engineSettings().verbose = true;
    const QStringList verbose = reportLines(ct, X, Z);
    // Verbose puts one line with the lamp's temperature in front and leaves the other five as they
    // were.
    QCOMPARE(verbose.size(), 6);
    QVERIFY(verbose[0].startsWith(QLatin1String("Correlated temperature (lamp)=")));
    const int cct = verbose[0].section(QLatin1Char('='), 1).toInt();
    QVERIFY2(cct > 6000 && cct < 7000, qPrintable(verbose[0]));
    QCOMPARE(verbose.mid(1), lines);
}

void TestColorTemp::reportSilent()
{
    SettingsScope scope(1, true);
    // Reports exist only for lamps. Daylight, tungsten and flash spectra print nothing even with a
    // sample chosen and verbose on, and neither do names that are not in the registry.
    for (const char* name : {"Flash 6500K", "Custom", "Daylight", "Tungsten", "fluo f7"}) {
        ColorTemp ct;
        ct.method = name;
        QVERIFY2(reportLines(ct, 1.0, 1.0).isEmpty(), name);
    }
}

void TestColorTemp::reportOfItsOwnReference()
{
    // A lamp that is its own reference renders every sample alike: R 100, spreads 0.
    for (double ref : {3000.0, 5500.0}) {
        Spectrum s{};
        double m1, m2;
        // Only the 5500 K pass uses these weights; the 3000 K pass takes the blackbody branch
        // below.
        ColorTemp::daylightCoefficients(ColorTemp::daylightLocusX(ref), m1, m2);
        for (int i = 0; i < 97; ++i) {
            const double* c = ColorTempData::daylightComponents[i];
            // Mirrors the choice of reference: blackbody up to 4000 K, daylight components above.
            // The lamp then matches the reference at each wavelength, so each index has to be 100.
            s[size_t(i)] = ref <= 4000.0 ? ColorTemp::blackbodyRadiance(350.0 + 5 * i, ref) : c[0] + m1 * c[1] + m2 * c[2];
        }
        double x, y, z;
        ColorTemp::spectrumChromaticity(s.data(), x, y, z);
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        // The white comes from the spectrum itself; (1 - x - y) / y is Z for Y = 1. Sample 3 is
        // printed as number 2.
        ColorTemp::renderingReport(s.data(), ref, x / y, (1 - x - y) / y, 3, false, out);
        std::fclose(out);
        const QStringList lines = QString::fromUtf8(buffer, int(size)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        std::free(buffer);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("Color Number 2"));
        // Cuts off "L_refer=" (8 characters) and "L_lamp=" (7), then renames al and bl, so that
        // only the numbers are compared.
        QCOMPARE(lines[1].mid(8), lines[2].mid(7).replace(QLatin1String("al="), QLatin1String("a=")).replace(QLatin1String("bl="), QLatin1String("b=")));
        QCOMPARE(lines[3], QStringLiteral("CRI_standard=100 CRI:1->8=100 100 100 100 100 100 100 100  Sigma=0.0"));
        QCOMPARE(lines[4],
                 QStringLiteral("CRI_QF_exten=100 CRI:9->20=100 100 100 100 100 100 100 100 100 100 100 100 Sigma=0.0"));
    }
}

void TestColorTemp::reportSampleOutOfRange_data()
{
    QTest::addColumn<int>("sample");
    QTest::addColumn<int>("shownLike");
    QTest::newRow("21 shows sample 20") << 21 << 20;
    QTest::newRow("1000 shows sample 20") << 1000 << 20;
    QTest::newRow("-1 shows sample 1") << -1 << 1;
    // One above the smallest int, so that sample - 1, computed for the expected text, does not
    // overflow.
    QTest::newRow("minimum int shows sample 1") << std::numeric_limits<int>::min() + 1 << 1;
}

void TestColorTemp::reportSampleOutOfRange()
{
    QFETCH(int, sample);
    QFETCH(int, shownLike);
    ColorTemp ct;
    ct.method = "Fluo F11";
    double Z;
    const double X = whiteOf(ct.method, Z);
    SettingsScope scope(sample, false);
    const QStringList lines = reportLines(ct, X, Z);
    engineSettings().criSample = shownLike;
    const QStringList like = reportLines(ct, X, Z);
    QCOMPARE(lines.size(), 5);
    // The heading shows the number as it was set, while the colours come from the nearest valid
    // sample: 21 prints "Color Number 20" with the values of sample 20.
    QCOMPARE(lines[0], QStringLiteral("Color Number %1").arg(sample - 1));
    QCOMPARE(lines.mid(1), like.mid(1));
}

void TestColorTemp::reportThroughConversion()
{
    ColorTemp ct(5000.0, 1.0, 1.0, "Fluo F8");
    double r, g, b;
    // No scope is active yet, so criSample is 0 and the conversion has to be silent. If the
    // capture could not start, its message makes the next check fail before r, g and b are read.
    QByteArray quiet = captureStdout([&] { ct.temperatureToMultipliers(ct.temp, ct.green, ct.equal, r, g, b); });
    QVERIFY(quiet.isEmpty());
    SettingsScope scope(4, false);
    double r2, g2, b2;
    const QByteArray text = captureStdout([&] { ct.temperatureToMultipliers(ct.temp, ct.green, ct.equal, r2, g2, b2); });
    const QList<QByteArray> lines = text.split('\n');
    // Unlike reportLines, this split keeps empty parts, so the newline at the end adds a sixth
    // entry.
    QCOMPARE(lines.size(), 6); // five lines and the empty rest
    QCOMPARE(lines[0], QByteArray("Color Number 3"));
    QVERIFY(lines[3].startsWith("CRI_standard="));
    // The report changes nothing of the conversion.
    QCOMPARE(r2, r);
    QCOMPARE(g2, g);
    QCOMPARE(b2, b);
    double Z;
    const double X = whiteOf("Fluo F8", Z);
    // The conversion must print what a direct report prints for the lamp's white, so both ways
    // lead to one result.
    QCOMPARE(QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts), reportLines(ct, X, Z));
}

void TestColorTemp::reportSameOnManyThreads()
{
    // Set once before any thread starts; the workers do not change the settings.
    SettingsScope scope(7, true);
    const char* lamps[] = {"Fluo F1", "Fluo F4", "Fluo F11", "HMI Lamp", "Solux Lamp 3500K", "NG Solux Lamp 4700K",
                           "LED LSI Lumelex 2040", "LED CRS SP12 WWMR16"};
    std::vector<QStringList> single;
    for (const char* name : lamps) {
        ColorTemp ct;
        ct.method = name;
        double Z;
        const double X = whiteOf(name, Z);
        // Reports made on one thread serve as the reference for the parallel ones.
        single.push_back(reportLines(ct, X, Z));
        QCOMPARE(single.back().size(), 6);
    }
    // All 16 * 8 = 128 slots exist before the threads start, so the vector never grows while they
    // write.
    std::vector<QStringList> results(16 * (sizeof(lamps) / sizeof(lamps[0])));
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            for (size_t k = 0; k < single.size(); ++k) {
                ColorTemp ct;
                ct.method = lamps[k];
                double Z;
                const double X = whiteOf(lamps[k], Z);
                // Thread 2 with lamp 3 writes slot 2 * 8 + 3 = 19, and 19 % 8 = 3 leads back to
                // that lamp's reference below. No two threads share a slot.
                results[size_t(t) * single.size() + k] = reportLines(ct, X, Z);
            }
        });
    for (auto& t : threads)
        t.join();
    // Compared on the main thread after the joins, since a failing QCOMPARE inside a worker would
    // only leave its lambda.
    for (size_t i = 0; i < results.size(); ++i)
        QCOMPARE(results[i], single[i % single.size()]);
}

QTEST_MAIN(TestColorTemp)
#include "tst_colortemp.moc"
