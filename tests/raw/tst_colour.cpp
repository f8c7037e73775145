/*
 * Checks the colour tables, Lab and HSV conversions, fast maths functions and CIECAM02 transforms
 * with Qt Test. Colour tables are built once before the first test, and later tests read them as
 * shared state. A slot ending in _data supplies rows that the slot of the same name fetches and
 * runs once per row. The Lab row test compares the array conversion bit for bit with pivotRule and
 * lightnessRule, which restate it one value at a time. CIECAM02 tests take their parameters from
 * engineViewing and pass them through forward and inverse, so both directions share one white and
 * one set of conditions.
 */
#include "raw/color/Ciecam02.h"
#include "raw/color/Color.h"
#include "raw/color/LookupTable.h"
#include "raw/pipeline/ColorAppearanceDefaults.h"
#include "raw/pipeline/FastMath.h"
#include "raw/pipeline/ProfileStore.h"

#include <QtTest>

#include <sleef.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The limit is inclusive, so a tolerance of 0.0 asks for exact equality. A NaN on either side
// makes the comparison false, so an unexpected NaN fails the check instead of slipping through.
bool near(double a, double b, double tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

// The ZudPhoto matrix with X and Z divided by the D50 white, as the kernels pass it.
Matrix3x3f zudPhotoToXyzOverWhite()
{
    // Rows give X, Y and Z, columns take R, G and B. Only rows 0 and 2 are divided below, because
    // the white's Y is already 1.
    const double m[3][3] = {{0.7976749, 0.1351917, 0.0313534}, {0.2880402, 0.7118741, 0.0000857}, {0.0, 0.0, 0.82521}};
    Matrix3x3f out;
    for (size_t j = 0; j < 3; ++j) {
        // The division runs in double and is rounded to float once. The X row sums to 0.96422 and
        // the Z row to 0.82521, so a 65535 grey gives about 65536.4 and 65559.6 after division: X
        // and Z land just above white and take the cube root, not the table.
        out[0][j] = float(m[0][j] / 0.9642);
        out[1][j] = float(m[1][j]);
        out[2][j] = float(m[2][j] / 0.8249);
    }
    return out;
}

// The Lab pivot and lightness of one value as the engine defines them: the linear branch below
// 0, the cube root above white, NaN as 0, the interpolated tables between.
float pivotRule(float v)
{
    // The arithmetic is in double with one final rounding, and the row test compares bits, so
    // regrouping it could break that test. For v = -655.35 the lightness term is -9.033, then
    // (-9.033 + 16) / 116 x 327.68 gives about 19.68.
    if (v < 0.0f)
        return float(((double(v) * 903.2962962962963 / 65535.0) + 16.0) / 116.0 * 327.68);
    if (v > 65535.0f)
        return fastCbrtf(v / 65535.0f) * 327.68f;
    // NaN fails both comparisons above and arrives here. It has to be caught before the table,
    // where NaN reads entry 0, which is 16 / 116 x 327.68 or about 45.2 and not 0.
    if (std::isnan(v))
        return 0.0f;
    return Color::labPivotTable(v);
}

float lightnessRule(float v)
{
    // Same linear branch as the pivot without the 16 and 116, so it passes through 0 at v = 0 and
    // goes negative below it: -655.35 gives about -2960.
    if (v < 0.0f)
        return float(double(v) * 903.2962962962963 / 65535.0 * 327.68);
    if (v > 65535.0f)
        return (fastCbrtf(v / 65535.0f) * 116.0f - 16.0f) * 327.68f;
    if (std::isnan(v))
        return 0.0f;
    return Color::lightnessTable(v);
}

// Comparing bit patterns tells -0 from +0, which == treats as equal, and lets a NaN match an
// identical NaN, which == never does. Copying with memcpy avoids reading a float through a pointer
// of another type.
quint32 bitsOf(float v)
{
    quint32 u;
    std::memcpy(&u, &v, sizeof u);
    return u;
}

// Snapshot of the engine's defaults, filled by position in engineViewing. All fields are floats,
// so a changed order here would still compile and silently swap parameters.
struct Viewing {
    float n, d, nbb, ncb, z, aw, fl, cf;
};

Viewing engineViewing()
{
    // The defaults are set up before they are read. Doing it here lets each CIECAM02 test run
    // alone or in any order.
    initColorAppearanceDefaults();
    const ColorAppearanceDefaults& v = colorAppearanceDefaults();
    return {v.n, v.degree, v.nbb, v.ncb, v.z, v.aw, v.fl, v.chromaFactor};
}

// Takes XYZ on the scale where white is 96.42, 100, 82.49. The argument order differs from the
// inverse call: aw and fl come right after the outputs here, while there fl follows ncb and aw is
// last. The compiler cannot catch a mix-up between floats.
void forward(const Viewing& v, float X, float Y, float Z, float& J, float& C, float& h)
{
    ciecamXyzToJch(J, C, h, v.aw, v.fl, X, Y, Z, 96.42f, 100.0f, 82.49f, 0.69f, 1.0f, v.cf, v.nbb, v.ncb, v.z, v.d);
}

// The white and the constants 0.69 and 1.0 must equal those in forward, or the round trip no
// longer returns its input. The 0.69 also appears in inverseGuard, which repeats part of this
// calculation.
void inverse(const Viewing& v, float J, float C, float h, float& X, float& Y, float& Z)
{
    ciecamJchToXyz(X, Y, Z, J, C, h, 96.42f, 100.0f, 82.49f, 0.69f, 1.0f, v.cf, v.nbb, v.ncb, v.fl, v.z, v.d, v.aw);
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order,
// pairing each _data slot with its test by name. Renaming one of a pair leaves the test without
// its rows.
class TestColour : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. The table tests and pivotRule read Color's
    // tables without any setup of their own, so it cannot be dropped.
    void initTestCase() { Color::init(); }

    void tableEntries_data();
    void tableEntries();
    void clipViews();
    void lookupAtAnyArgument_data();
    void lookupAtAnyArgument();
    void lookupTableFillAndIdentity();
    void allocateStates();
    void gammaCurve_data();
    void gammaCurve();
    void hsv_data();
    void hsv();
    void labToXyzWhite();
    void fixedMatrices();
    void rgbToLabBranches_data();
    void rgbToLabBranches();
    void rgbToLabCountZero();
    void rgbToLabRowMatchesPixelRule_data();
    void rgbToLabRowMatchesPixelRule();
    void fastFunctions();

    void viewingConditions();
    void whiteAndBlack();
    void roundTripGrid();
    void outsideTheLocus();
    void inverseGuard_data();
    void inverseGuard();
    void inverseZeroChroma();
    void profileStoreLoadsOnce();
};

// The first column is a position in the array of tableEntries, so the numbers 0 to 4 here and the
// order there must change together.
void TestColour::tableEntries_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("pivot 0 is 16/116 x 327.68") << 0 << 0 << 16.0 / 116.0 * 327.68 << 1e-4;
    // The two branches meet at 216 / 24389 of white, which is 580.4 on this scale. Entries 580 and
    // 581 are therefore the last linear and the first cube-root entry.
    QTest::newRow("pivot 580 on the linear branch")
        << 0 << 580 << (580 * 903.2962962962963 / 65535.0 + 16.0) / 116.0 * 327.68 << 1e-4;
    QTest::newRow("pivot 581 on the cube-root branch") << 0 << 581 << std::cbrt(581 / 65535.0) * 327.68 << 1e-4;
    // The expected value goes through float first: 327.68 has no exact float form, and a tolerance
    // of 0 would fail against the double.
    QTest::newRow("pivot 65535 is 327.68") << 0 << 65535 << double(327.68f) << 0.0;
    QTest::newRow("lightness 0") << 1 << 0 << 0.0 << 0.0;
    QTest::newRow("lightness 65535 is L 100") << 1 << 65535 << 32768.0 << 0.0;
    QTest::newRow("encode 0") << 2 << 0 << 0.0 << 0.0;
    QTest::newRow("encode 65535") << 2 << 65535 << 65535.0 << 0.01;
    QTest::newRow("encode 1000 on the power part")
        << 2 << 1000 << (1.055 * std::pow(1000 / 65535.0, 1 / 2.4) - 0.055) * 65535.0 << 0.01;
    // The encoding toe ends near 0.00304 x 65535 = 199, so 100 lies on the straight part and gives
    // 1292.31, while 1000 above lies on the power part.
    QTest::newRow("encode 100 on the toe") << 2 << 100 << 12.9231 * 100 << 0.001;
    QTest::newRow("unit encode 65535") << 3 << 65535 << 1.0 << 1e-6;
    QTest::newRow("decode 65535") << 4 << 65535 << 65535.0 << 0.01;
    // In the decoding direction the toe ends near 0.0393 x 65535 = 2575, so 2000 is still divided
    // by the slope and gives about 154.8.
    QTest::newRow("decode 2000 on the toe") << 4 << 2000 << 2000 / 12.9231 << 0.001;
    QTest::newRow("decode 30000") << 4 << 30000 << std::pow((30000 / 65535.0 + 0.055) / 1.055, 2.4) * 65535.0 << 0.01;
}

void TestColour::tableEntries()
{
    QFETCH(int, table);
    QFETCH(int, index);
    QFETCH(double, expected);
    QFETCH(double, tolerance);
    // The order answers to the table numbers in the data rows.
    const LookupTable* tables[] = {&Color::labPivotTable, &Color::lightnessTable, &Color::srgbEncodeTable,
                                   &Color::srgbEncodeUnitTable, &Color::srgbDecodeTable};
    const LookupTable& t = *tables[table];
    QCOMPARE(t.getSize(), 65536u);
    const double got = t[index];
    QVERIFY2(near(got, expected, tolerance), qPrintable(QString::number(got, 'g', 10)));
}

// The clip table is a view: it points at the values of the encode table and owns none, and differs
// only in how it treats arguments outside the range.
void TestColour::clipViews()
{
    const LookupTable& clip = Color::srgbEncodeClipTable;
    QCOMPARE(clip.data(), Color::srgbEncodeTable.data());
    QCOMPARE(clip.ownsValues, 0);
    QCOMPARE(clip(70000.0f), Color::srgbEncodeTable[65535]);
    QCOMPARE(clip(-5.0f), Color::srgbEncodeTable[0]);
    // Without the flags the same table extrapolates along its last interval.
    const float last = Color::srgbEncodeTable[65535], before = Color::srgbEncodeTable[65534];
    const float extrapolated = Color::srgbEncodeTable(70000.0f);
    QVERIFY(extrapolated > last);
    // Here 70000 lies 4465 steps past the end, so any rounding in the last interval's difference
    // is multiplied by that much. The tolerance of 0.5 leaves room for it.
    QVERIFY(near(extrapolated, last + (last - before) * (70000.0f - 65535.0f), 0.5));
    // With ClipAbove every argument above size - 2 holds the last entry.
    QCOMPARE(clip(65534.5f), last);
    QCOMPARE(Color::srgbEncodeTable(65534.5f), before + (last - before) * 0.5f);
    QCOMPARE(Color::getSrgbDecodeTable().data(), Color::srgbDecodeTable.data());
    QCOMPARE(Color::srgbGammaTable().data(), Color::srgbEncodeTable.data());
}

// Flag 1 clips below and 3 clips at both ends; 0 extrapolates. Values such as 2^31, 3e9 and
// infinity do not fit in an int, and converting them directly would be undefined behaviour, so
// these rows pin down the result for them.
void TestColour::lookupAtAnyArgument_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("expected");
    // Table 0, 10, 20, 30.
    QTest::newRow("NaN reads entry 0") << 0 << kNaN << 0.0f;
    QTest::newRow("NaN clipped reads entry 0") << 3 << kNaN << 0.0f;
    QTest::newRow("+inf clipped holds the last") << 3 << kInf << 30.0f;
    QTest::newRow("-inf clipped holds the first") << 3 << -kInf << 0.0f;
    QTest::newRow("+inf extrapolates to +inf") << 0 << kInf << kInf;
    QTest::newRow("-inf extrapolates to -inf") << 0 << -kInf << -kInf;
    QTest::newRow("2^31 clipped") << 3 << 2147483648.0f << 30.0f;
    QTest::newRow("3e9 extrapolated") << 0 << 3e9f << 20.0f + 10.0f * (3e9f - 2.0f);
    QTest::newRow("-3e9 clipped") << 1 << -3e9f << 0.0f;
    // Clipping above starts only past size - 2, here 2. At exactly 2 the fraction is 0 and the
    // result is entry 2, or 20; if the limit were inclusive it would be 30.
    QTest::newRow("size - 2 exactly interpolates") << 3 << 2.0f << 20.0f;
}

void TestColour::lookupAtAnyArgument()
{
    QFETCH(int, flags);
    QFETCH(float, x);
    QFETCH(float, expected);
    LookupTable t(4, flags);
    for (int i = 0; i < 4; ++i)
        t[i] = float(10 * i);
    QCOMPARE(t(x), expected);
}

void TestColour::lookupTableFillAndIdentity()
{
    LookupTable t(8, 0);
    // A count of 0 fills the whole table. Further down, 18 is cut to the 8 entries and must leave
    // the spare one alone, and 3 writes entries 0 to 2 only.
    t.fill(5.0f, 0);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(t[i], 5.0f);
    t.data()[8] = -1.0f; // the first spare entry
    t.fill(7.0f, 18);
    for (int i = 0; i < 8; ++i)
        QCOMPARE(t[i], 7.0f);
    QCOMPARE(t.data()[8], -1.0f);
    t.fill(1.0f, 3);
    QCOMPARE(t[2], 1.0f);
    QCOMPARE(t[3], 7.0f);
    // An integer index is clamped to the table: -3 reads entry 0 and 70000 reads entry 7.
    QCOMPARE(t[-3], 1.0f);
    QCOMPARE(t[70000], 7.0f);

    LookupTable big(65536, 0);
    // The argument is a divisor: entry i becomes i / 1 here, and i / 65535 in the second call,
    // which takes the last entry to 1.
    big.makeIdentity(1.0f);
    QCOMPARE(big[1234], 1234.0f);
    big.makeIdentity(65535.0f);
    QCOMPARE(big[65535], 1.0f);
    QCOMPARE(big[0], 0.0f);
}

void TestColour::allocateStates()
{
    LookupTable t;
    QCOMPARE(t.getSize(), 0u);
    QCOMPARE(t.ownsValues, 1);
    QCOMPARE(int(t.allocatedMark), 1);
    t.allocate(0, 0);
    QVERIFY(t.data() != nullptr); // the three spare entries
    // lastIndex is size - 1 and lastStart is size - 2, so both are negative for an empty table. A
    // lookup must cope with that and still give 0.
    QCOMPARE(t.lastIndex, -1);
    QCOMPARE(t.lastStart, -2);
    QCOMPARE(t(5.0f), 0.0f);

    LookupTable view;
    // The view takes size and values from the source but keeps its own flags, so 70000 holds the
    // last entry.
    view.share(Color::labPivotTable, LookupTable::ClipAbove);
    QCOMPARE(view.ownsValues, 0);
    QCOMPARE(int(view.allocatedMark), 0);
    QCOMPARE(view.lastIndex, 65535);
    QCOMPARE(view(70000.0f), Color::labPivotTable[65535]);

    // A request that cannot be met throws and leaves the table empty, owning nothing.
    LookupTable failed(16, 0);
    QVERIFY_EXCEPTION_THROWN(failed.allocate(-1, 0), std::bad_alloc);
    QVERIFY(failed.data() == nullptr);
    QCOMPARE(failed.getSize(), 0u);
    QCOMPARE(failed(3.0f), 0.0f);
    failed.fill(2.0f); // writes nothing
    // The most negative int is the extreme case, since even size - 1 overflows there. It must be
    // refused before such arithmetic matters.
    QVERIFY_EXCEPTION_THROWN(failed.allocate(std::numeric_limits<int>::min(), 0), std::bad_alloc);
    QVERIFY(failed.data() == nullptr);
    failed.allocate(4, 0); // and takes a new block afterwards
    QCOMPARE(failed[3], 0.0f);
}

// The toe and the power part meet in value and in slope. For the first row, 12.92 x 0.00304128 =
// 0.0392934, and 1.0550107 x 0.00304128^(1/2.4) - 0.0550107 gives the same value.
void TestColour::gammaCurve_data()
{
    QTest::addColumn<double>("exponent");
    QTest::addColumn<double>("slope");
    QTest::addColumn<double>("breakEncoded");
    QTest::addColumn<double>("breakLinear");
    QTest::addColumn<double>("offset");
    QTest::addColumn<double>("inverseAreaMinusOne");
    QTest::addColumn<double>("tolerance");
    QTest::newRow("sRGB 1/2.4, 12.92") << 1 / 2.4 << 12.92 << 0.0392934 << 0.00304128 << 0.0550107 << 0.449848 << 5e-7;
    // NaN as the expected area value means it is not checked; the test skips that comparison.
    QTest::newRow("tables 1/2.4, 12.9231")
        << 1 / 2.4 << 12.9231 << 0.039286 << 0.0030400 << 0.0550004 << std::nan("") << 5e-7;
    QTest::newRow("0.5, 0.5 skips the search") << 0.5 << 0.5 << 0.0 << 0.0 << 0.0 << 0.5 << 0.0;
    // Without a slope there is no toe: breaks 0, not 0 / 0, and a pure power.
    QTest::newRow("slope 0 is a pure power") << 1 / 2.2 << 0.0 << 0.0 << 0.0 << 0.0 << 1 / 2.2 << 1e-12;
}

void TestColour::gammaCurve()
{
    QFETCH(double, exponent);
    QFETCH(double, slope);
    QFETCH(double, breakEncoded);
    QFETCH(double, breakLinear);
    QFETCH(double, offset);
    QFETCH(double, inverseAreaMinusOne);
    QFETCH(double, tolerance);
    GammaCurveParameters p;
    // Set to a value that cannot pass, so the last check proves the function writes 0 to this
    // field.
    p.reserved = 9.0;
    Color::gammaCurveParameters(exponent, slope, p);
    QCOMPARE(p.exponent, exponent);
    QCOMPARE(p.slope, slope);
    const double rel = tolerance;
    // The larger of an absolute and a relative limit applies. For a break of 0.0392934 the
    // relative part is 3.9e-7, so 5e-7 decides; for an expected 0 only the absolute part is left.
    QVERIFY2(near(p.breakEncoded, breakEncoded, std::max(rel, breakEncoded * 1e-5)), qPrintable(QString::number(p.breakEncoded, 'g', 9)));
    QVERIFY2(near(p.breakLinear, breakLinear, std::max(rel, breakLinear * 1e-4)), qPrintable(QString::number(p.breakLinear, 'g', 9)));
    QVERIFY2(near(p.offset, offset, std::max(rel, offset * 1e-5)), qPrintable(QString::number(p.offset, 'g', 9)));
    if (!std::isnan(inverseAreaMinusOne))
        QVERIFY2(near(p.inverseAreaMinusOne, inverseAreaMinusOne, std::max(rel, inverseAreaMinusOne * 1e-5)),
                 qPrintable(QString::number(p.inverseAreaMinusOne, 'g', 9)));
    QCOMPARE(p.reserved, 0.0);
}

void TestColour::hsv_data()
{
    QTest::addColumn<float>("r");
    QTest::addColumn<float>("g");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("h");
    QTest::addColumn<float>("s");
    QTest::addColumn<float>("v");
    QTest::newRow("grey has no hue") << 30000.0f << 30000.0f << 30000.0f << 0.0f << 0.0f << float(30000.0 / 65535.0);
    QTest::newRow("red") << 65535.0f << 0.0f << 0.0f << 0.0f << 1.0f << 1.0f;
    QTest::newRow("green") << 0.0f << 65535.0f << 0.0f << float(1.0 / 3.0) << 1.0f << 1.0f;
    QTest::newRow("blue") << 0.0f << 0.0f << 65535.0f << float(2.0 / 3.0) << 1.0f << 1.0f;
    // Hue runs from 0 to 1. With red largest, (0 - 32767.5) / 65535 / 6 is -1/12, and adding 1
    // brings it back into range as 11/12.
    QTest::newRow("magenta wraps below 0") << 65535.0f << 0.0f << 32767.5f << float(1.0 - 1.0 / 12.0) << 1.0f << 1.0f;
}

void TestColour::hsv()
{
    QFETCH(float, r);
    QFETCH(float, g);
    QFETCH(float, b);
    QFETCH(float, h);
    QFETCH(float, s);
    QFETCH(float, v);
    float hh, ss, vv;
    Color::rgbToHsv(r, g, b, hh, ss, vv);
    QVERIFY2(near(hh, h, 1e-6) && near(ss, s, 1e-6) && near(vv, v, 1e-6),
             qPrintable(QStringLiteral("%1 %2 %3").arg(hh).arg(ss).arg(vv)));
    float r2, g2, b2;
    Color::hsvToRgb(hh, ss, vv, r2, g2, b2);
    QVERIFY(near(r2, r, 0.05) && near(g2, g, 0.05) && near(b2, b, 0.05));
    // Hue 1 is the same colour as hue 0.
    float ra, ga, ba, rb, gb, bb;
    // Hue 1 is the edge case of the six sectors: scaled by 6 it falls on sector 6, which has to
    // act as sector 0.
    Color::hsvToRgb(1.0f, 0.7f, 0.4f, ra, ga, ba);
    Color::hsvToRgb(0.0f, 0.7f, 0.4f, rb, gb, bb);
    QCOMPARE(ra, rb);
    QCOMPARE(ga, gb);
    QCOMPARE(ba, bb);
}

void TestColour::labToXyzWhite()
{
    float X, Y, Z;
    // L is scaled by 327.68, so 32768 stands for 100.
    Color::labToXyz(32768.0f, 0.0f, 0.0f, X, Y, Z);
    QVERIFY(near(X, 65535.0 * 0.9642, 0.05));
    QVERIFY(near(Y, 65535.0, 0.05));
    QVERIFY(near(Z, 65535.0 * 0.8249, 0.05));
    // The dark end takes the linear branch.
    Color::labToXyz(327.68f * 4.0f, 0.0f, 0.0f, X, Y, Z);
    // L 4 lies below the switch at L 8, so Y is 4 / 903.3 x 65535, about 290.2. Cubing (4 + 16) /
    // 116 instead would give about 335.9, far outside the tolerance.
    QVERIFY(near(Y, 4.0 * 65535.0 / 903.2962962962963, 0.01));
}

void TestColour::fixedMatrices()
{
    float X, Y, Z, r, g, b;
    Color::zudPhotoToXyz(65535.0f, 65535.0f, 65535.0f, X, Y, Z);
    QVERIFY(near(X, 65535.0 * (0.7976749 + 0.1351917 + 0.0313534), 0.01));
    QVERIFY(near(Y, 65535.0 * (0.2880402 + 0.7118741 + 0.0000857), 0.01));
    QVERIFY(near(Z, 65535.0 * 0.82521, 0.01));
    Color::xyzToZudPhoto(X, Y, Z, r, g, b);
    QVERIFY(near(r, 65535.0, 1.0) && near(g, 65535.0, 1.0) && near(b, 65535.0, 1.0));
    // The D50 white to linear sRGB is white.
    Color::xyzToSrgb(0.9642f, 1.0f, 0.8249f, r, g, b);
    QVERIFY(near(r, 1.0, 1e-3) && near(g, 1.0, 1e-3) && near(b, 1.0, 1e-3));
    // The matrix is read row by row: r = 1 x 2, g = 2 x 1 and b = 3 x 3. Reading it by columns
    // would give 4, 1 and 9, so the test tells the two layouts apart.
    const double m[9] = {0, 1, 0, 2, 0, 0, 0, 0, 3};
    Color::transformByMatrix(1.0f, 2.0f, 3.0f, r, g, b, m);
    QCOMPARE(r, 2.0f);
    QCOMPARE(g, 2.0f);
    QCOMPARE(b, 9.0f);
}

void TestColour::rgbToLabBranches_data()
{
    QTest::addColumn<float>("y");
    QTest::addColumn<float>("L");
    QTest::addColumn<float>("fy");
    const double k = 903.2962962962963;
    QTest::newRow("below 0 continues the linear branch")
        << -655.35f << float(-655.35 * k / 65535.0 * 327.68) << float(((-655.35 * k / 65535.0) + 16.0) / 116.0 * 327.68);
    // Twice white has the cube root 1.26, which gives L = 130.15, or about 42648 on the 327.68
    // scale. The result is not held at 100.
    QTest::newRow("above 65535 takes the cube root")
        << 131070.0f << float((std::cbrt(2.0) * 116.0 - 16.0) * 327.68) << float(std::cbrt(2.0) * 327.68);
    // The pivot value in this row is never used, because the test returns before comparing it.
    QTest::newRow("NaN gives 0") << kNaN << 0.0f << 0.0f;
    QTest::newRow("white") << 65535.0f << 32768.0f << 327.68f;
}

void TestColour::rgbToLabBranches()
{
    // A matrix that copies G into X, Y and Z: a and b are 0 except where the pivot differs.
    QFETCH(float, y);
    QFETCH(float, L);
    QFETCH(float, fy);
    Matrix3x3f m{};
    // Equal X, Y and Z give equal pivots, whose differences cancel, so L can be checked while a
    // and b must be exactly 0.
    m[0][1] = m[1][1] = m[2][1] = 1.0f;
    float R = 0.0f, G = y, B = 0.0f, outL = -1, outA = -1, outB = -1;
    Color::rgbToLabArray(&R, &G, &B, &outL, &outA, &outB, m, 1);
    QVERIFY2(near(outL, L, std::fabs(L) * 1e-5 + 1e-3), qPrintable(QString::number(outL)));
    QCOMPARE(outA, 0.0f);
    QCOMPARE(outB, 0.0f);
    if (std::isnan(y))
        return; // 0 x NaN is NaN in every row
    // The pivot alone, through X only.
    Matrix3x3f mx{};
    // Now Y and Z are 0 and their pivot is table entry 0, so a becomes (pivot of y - entry 0) x
    // 500 and exposes the pivot by itself.
    mx[0][1] = 1.0f;
    Color::rgbToLabArray(&R, &G, &B, &outL, &outA, &outB, mx, 1);
    const float pivotOfZero = Color::labPivotTable[0];
    QVERIFY2(near(outA, (fy - pivotOfZero) * 500.0f, std::fabs(fy) * 500 * 1e-5 + 1e-2), qPrintable(QString::number(outA)));
}

void TestColour::rgbToLabCountZero()
{
    const Matrix3x3f m = zudPhotoToXyzOverWhite();
    // The outputs start with recognisable values. A count of 0 or below must leave them as they
    // are.
    float R = 1000, G = 2000, B = 3000, L = 5, a = 6, b = 7;
    Color::rgbToLabArray(&R, &G, &B, &L, &a, &b, m, 0);
    Color::rgbToLabArray(&R, &G, &B, &L, &a, &b, m, -4);
    QCOMPARE(L, 5.0f);
    QCOMPARE(a, 6.0f);
    QCOMPARE(b, 7.0f);
}

// Special values sit at the start, middle and very end of rows with uneven widths, so a conversion
// that takes several samples at a time also meets them in its remainder. With the identity matrix
// a finite sample reaches the branches unchanged.
void TestColour::rgbToLabRowMatchesPixelRule_data()
{
    // Each row: a width and the special samples put into it (R, G and B all take the value at
    // the position, the other samples are spread over 0..65535).
    QTest::addColumn<int>("width");
    QTest::addColumn<QVector<int>>("positions");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<bool>("identity");
    const float negZero = -0.0f;
    QTest::newRow("plain row of 112") << 112 << QVector<int>{} << QVector<float>{} << false;
    QTest::newRow("width 1") << 1 << QVector<int>{} << QVector<float>{} << false;
    QTest::newRow("width 7") << 7 << QVector<int>{3} << QVector<float>{65535.0f} << false;
    QTest::newRow("width 9, white at the tail") << 9 << QVector<int>{8} << QVector<float>{65535.0f} << true;
    QTest::newRow("width 13, NaN in a step") << 13 << QVector<int>{2} << QVector<float>{kNaN} << false;
    QTest::newRow("width 17, NaN at the tail") << 17 << QVector<int>{16} << QVector<float>{kNaN} << true;
    // Minus zero is not less than 0, so it takes the table and not the linear branch.
    QTest::newRow("signed zeros") << 24 << QVector<int>{0, 9, 23} << QVector<float>{negZero, 0.0f, negZero} << true;
    QTest::newRow("beyond white") << 31 << QVector<int>{5, 12, 30}
                                  << QVector<float>{65535.5f, 70000.0f, 1e30f} << false;
    // These lie between the last two entries, above 65534 but not above 65535, so they must still
    // come from the table.
    QTest::newRow("just below white") << 16 << QVector<int>{1, 10} << QVector<float>{65534.5f, 65534.99f} << true;
    QTest::newRow("negative") << 20 << QVector<int>{0, 7, 8} << QVector<float>{-1.0f, -655.35f, -1e-30f} << false;
    // Even the identity matrix multiplies infinity by 0, which is NaN. All three sums become NaN
    // and the rule gives 0 for L, a and b.
    QTest::newRow("infinities") << 11 << QVector<int>{4, 9} << QVector<float>{kInf, -kInf} << true;
    QTest::newRow("everything in one row of 45")
        << 45 << QVector<int>{0, 6, 8, 15, 22, 33, 44}
        << QVector<float>{kNaN, negZero, 65535.0f, 1e9f, -3.0f, kInf, 65535.25f} << false;
}

void TestColour::rgbToLabRowMatchesPixelRule()
{
    QFETCH(int, width);
    QFETCH(QVector<int>, positions);
    QFETCH(QVector<float>, values);
    QFETCH(bool, identity);
    Matrix3x3f m = zudPhotoToXyzOverWhite();
    if (identity)
        m = Matrix3x3f{{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}};
    const size_t n = size_t(width);
    std::vector<float> R(n), G(n), B(n);
    // The fixed seed makes each row the same on every run, so a failing sample can be reproduced.
    // The unsigned multiplication wraps by definition.
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // Dropping 8 bits leaves 24, which a float holds exactly. The quotient stays below 1, so
        // ordinary samples never exceed white by themselves.
        return float(seed >> 8) / float(1 << 24) * 65535.0f;
    };
    for (int k = 0; k < width; ++k) {
        R[size_t(k)] = next();
        G[size_t(k)] = next();
        B[size_t(k)] = next();
    }
    for (int i = 0; i < positions.size(); ++i)
        R[size_t(positions[i])] = G[size_t(positions[i])] = B[size_t(positions[i])] = values[i];
    // The row one sample wider than asked shows nothing is written past the count.
    std::vector<float> L(size_t(width) + 1, 7.0f), a(size_t(width) + 1, 7.0f), b(size_t(width) + 1, 7.0f);
    Color::rgbToLabArray(R.data(), G.data(), B.data(), L.data(), a.data(), b.data(), m, width);
    for (int k = 0; k < width; ++k) {
        const size_t i = size_t(k);
        // The order of the products and sums is part of the expected result: float addition is not
        // associative, and another grouping may change the last bit.
        const float x = m[0][0] * R[i] + m[0][1] * G[i] + m[0][2] * B[i];
        const float y = m[1][0] * R[i] + m[1][1] * G[i] + m[1][2] * B[i];
        const float z = m[2][0] * R[i] + m[2][1] * G[i] + m[2][2] * B[i];
        const float fx = pivotRule(x), fy = pivotRule(y), fz = pivotRule(z);
        const float wantL = lightnessRule(y), wantA = (fx - fy) * 500.0f, wantB = (fy - fz) * 200.0f;
        QVERIFY2(bitsOf(L[i]) == bitsOf(wantL) && bitsOf(a[i]) == bitsOf(wantA) && bitsOf(b[i]) == bitsOf(wantB),
                 qPrintable(QStringLiteral("sample %1: %2 %3 %4, the rule %5 %6 %7")
                                .arg(k).arg(double(L[i])).arg(double(a[i])).arg(double(b[i]))
                                .arg(double(wantL)).arg(double(wantA)).arg(double(wantB))));
    }
    // The extra element still holds its starting 7, so no output array was written past the count.
    QCOMPARE(L[size_t(width)], 7.0f);
    QCOMPARE(a[size_t(width)], 7.0f);
    QCOMPARE(b[size_t(width)], 7.0f);
}

void TestColour::fastFunctions()
{
    // e^-104 is about 6.8e-46, less than half the smallest float above 0, so 0 is the correctly
    // rounded result.
    QCOMPARE(fastExpf(-104.0f), 0.0f);
    QCOMPARE(fastExpf(-200.0f), 0.0f);
    QVERIFY(near(fastExpf(1.0f), std::exp(1.0), 1e-6));
    QCOMPARE(fastLogf(0.0f), -kInf);
    QVERIFY(std::isnan(fastLogf(-1.0f)));
    QVERIFY(std::isnan(fastLogf(kNaN)));
    QCOMPARE(fastLogf(kInf), kInf);
    QCOMPARE(fastPowf(0.0f, 0.42f), 0.0f);
    QVERIFY(std::isnan(fastPowf(-2.0f, 0.42f)));
    QCOMPARE(fastLogf(1.0f), 0.0f);
    QCOMPARE(fastExpf(0.0f), 1.0f);
    // Within a few units in the last place of the library's own functions.
    double worstExp = 0.0, worstLog = 0.0;
    // From -87 to 88 the exponential stays within the normal floats, about 1.6e-38 to 1.7e38, so a
    // relative error is meaningful throughout.
    for (float x = -87.0f; x < 88.0f; x += 0.0173f) {
        const double r = std::exp(double(x));
        worstExp = std::max(worstExp, std::fabs(fastExpf(x) - r) / r);
    }
    // Starting at 1e-44 takes the sweep through the subnormal floats as well, and it ends below
    // the largest float.
    for (double p = -44.0; p < 38.0; p += 0.00137) {
        const float x = float(std::pow(10.0, p));
        const double r = std::log(double(x));
        // Near x = 1 the logarithm approaches 0 and a relative error would grow without bound, so
        // those points are left out.
        if (std::fabs(r) > 1e-3)
            worstLog = std::max(worstLog, std::fabs(fastLogf(x) - r) / std::fabs(r));
    }
    QVERIFY2(worstExp < 2.5e-7, qPrintable(QString::number(worstExp)));
    QVERIFY2(worstLog < 2.5e-7, qPrintable(QString::number(worstLog)));
    QVERIFY(near(fastCbrtf(27.0f), 3.0, 1e-6));
    // The cube root keeps the sign of a negative argument, unlike fastPowf, which gives NaN for
    // one.
    QVERIFY(near(fastCbrtf(-8.0f), -2.0, 1e-6));
}

void TestColour::viewingConditions()
{
    const Viewing v = engineViewing();
    QCOMPARE(v.n, 0.2f);
    QCOMPARE(v.d, 1.0f);
    QVERIFY2(near(v.fl, 0.4642, 1e-4), qPrintable(QString::number(v.fl)));
    QVERIFY(near(v.nbb, 1.0003, 1e-4));
    QCOMPARE(v.nbb, v.ncb);
    // With n = 0.2 the CIECAM02 formulas give z = 1.48 + sqrt(0.2) = 1.9272, and 0.725 x 5^0.2 =
    // 1.0003 for nbb above.
    QVERIFY(near(v.z, 1.9272, 1e-4));
    QVERIFY2(near(v.aw, 31.74, 0.01), qPrintable(QString::number(v.aw)));
    QVERIFY2(near(v.cf, 0.8952, 1e-4), qPrintable(QString::number(v.cf)));
}

void TestColour::whiteAndBlack()
{
    const Viewing v = engineViewing();
    float J, C, h;
    forward(v, 96.42f, 100.0f, 82.49f, J, C, h);
    QCOMPARE(J, 100.0f);
    // White may keep a trace of chroma from rounding, while black below must give exactly 0. Hue
    // is not checked, since it has no meaning without chroma.
    QVERIFY(C < 0.01f);
    forward(v, 0.0f, 0.0f, 0.0f, J, C, h);
    QCOMPARE(J, 0.0f);
    QCOMPARE(C, 0.0f);
}

void TestColour::roundTripGrid()
{
    // sRGB-gamut colours away from black, through the ZudPhoto conversion as the engine does it.
    const Viewing v = engineViewing();
    // Steps 1 to 5 give 0.2 to 1.0 in each channel, 125 colours, with 5, 5, 5 as white. No channel
    // is ever 0.
    for (int ri = 1; ri <= 5; ++ri)
        for (int gi = 1; gi <= 5; ++gi)
            for (int bi = 1; bi <= 5; ++bi) {
                float sr = ri * 0.2f, sg = gi * 0.2f, sb = bi * 0.2f;
                // Linear sRGB (D50-adapted) to XYZ, white Y = 100.
                const float X = (0.4360747f * sr + 0.3850649f * sg + 0.1430804f * sb) * 100.0f;
                const float Y = (0.2225045f * sr + 0.7168786f * sg + 0.0606169f * sb) * 100.0f;
                const float Z = (0.0139322f * sr + 0.0971045f * sg + 0.7141733f * sb) * 100.0f;
                float J, C, h, X2, Y2, Z2;
                forward(v, X, Y, Z, J, C, h);
                inverse(v, J, C, h, X2, Y2, Z2);
                const QString where = QStringLiteral("%1 %2 %3 -> %4 %5 %6").arg(X).arg(Y).arg(Z).arg(X2).arg(Y2).arg(Z2);
                // The limit is one part in 10000 plus a small absolute amount, which keeps it
                // usable for small components.
                QVERIFY2(near(X2, X, std::fabs(X) * 1e-4 + 1e-4), qPrintable(where));
                QVERIFY2(near(Y2, Y, std::fabs(Y) * 1e-4 + 1e-4), qPrintable(where));
                QVERIFY2(near(Z2, Z, std::fabs(Z) * 1e-4 + 1e-4), qPrintable(where));
            }
}

void TestColour::outsideTheLocus()
{
    // Far outside the spectrum locus a negative cone response is set to 0, so the colour does
    // not come back; the results stay finite.
    const Viewing v = engineViewing();
    float J, C, h, X, Y, Z;
    forward(v, 97.2f, 0.67f, 20.0f, J, C, h);
    QVERIFY2(near(C, 464.0, 5.0) && near(h, 356.0, 1.0), qPrintable(QStringLiteral("%1 %2 %3").arg(J).arg(C).arg(h)));
    inverse(v, J, C, h, X, Y, Z);
    QVERIFY(std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z));
    // A Y that came back intact would mean the negative response had not been cut.
    QVERIFY(!near(Y, 0.67, 0.01));
    forward(v, 6.15f, 1.94f, 76.73f, J, C, h);
    QVERIFY(std::isfinite(J) && std::isfinite(C) && std::isfinite(h));
    inverse(v, J, C, h, X, Y, Z);
    // One component that differs is enough; the three need not all move.
    QVERIFY(!(near(X, 6.15, 0.01) && near(Y, 1.94, 0.01) && near(Z, 76.73, 0.01)));
}

// At the same two hues, chroma 400 must trigger the guard and 300 must not, so its threshold lies
// between them for J 50.
void TestColour::inverseGuard_data()
{
    QTest::addColumn<float>("C");
    QTest::addColumn<float>("h");
    QTest::addColumn<bool>("guarded");
    QTest::newRow("C 400 at 200 degrees") << 400.0f << 200.0f << true;
    QTest::newRow("C 400 at 340 degrees") << 400.0f << 340.0f << true;
    QTest::newRow("C 300 at 200 degrees") << 300.0f << 200.0f << false;
    QTest::newRow("C 300 at 340 degrees") << 300.0f << 340.0f << false;
}

void TestColour::inverseGuard()
{
    QFETCH(float, C);
    QFETCH(float, h);
    QFETCH(bool, guarded);
    const Viewing v = engineViewing();
    const float J = 50.0f;
    // Repeats the first steps of the inverse to get the inputs of ciecamOpponentFromHue. For J =
    // 50 the exponent is about 0.752, and 0.5^0.752 x 31.74 gives about 18.85.
    const float A = fastPowf(J / 100.0f, 1.0f / (0.69f * v.z)) * v.aw;
    // Undoes the chroma formula, where t is raised to 0.9; hence the exponent 1 / 0.9. With C =
    // 400 the base is about 632 and t about 1294.
    const float t = fastPowf(10.0f * C / (std::sqrt(J) * v.cf), 1.111111f);
    // The cosine plus 3.8 stays between 2.8 and 4.8, so e keeps the sign of ncb and cannot reach 0
    // through the hue.
    const float e = (Sleef_cosf_u35(h * 0.017453292f + 2.0f) + 3.8f) * 961.53845f * 1.0f * v.ncb;
    float a, b;
    ciecamOpponentFromHue(h, e, t, v.nbb, A, a, b);
    const double theta = h * 0.017453292;
    // The value a takes when guarded. Since 0.32787 x 3.05 is 1, it is half of A / nbb + 0.305
    // divided by the cosine: about -10.2 at 200 degrees and +10.2 at 340.
    const float guardA = (A / v.nbb + 0.305f) * 0.32787f * 3.05f / (2.0f * float(std::cos(theta)));
    if (guarded) {
        QVERIFY2(near(a, guardA, std::fabs(guardA) * 1e-5), qPrintable(QStringLiteral("%1 %2").arg(a).arg(guardA)));
        // The hue must survive the guard, so b still follows a along the tangent. Both test hues
        // are well away from 90 and 270 degrees, where the tangent has no value.
        QVERIFY(near(b, a * std::tan(theta), std::fabs(b) * 1e-4 + 1e-6));
    } else {
        QVERIFY2(!near(a, guardA, std::fabs(guardA) * 1e-3), qPrintable(QStringLiteral("%1 %2").arg(a).arg(guardA)));
    }
    // The whole inverse stays finite here.
    float X, Y, Z;
    inverse(v, J, C, h, X, Y, Z);
    QVERIFY(std::isfinite(X) && std::isfinite(Y) && std::isfinite(Z));
}

void TestColour::inverseZeroChroma()
{
    const Viewing v = engineViewing();
    float a = -1, b = -1;
    // The inverse model divides by t, so t = 0 needs its own path to a = b = 0. The outputs start
    // at -1 to show that they are written.
    ciecamOpponentFromHue(123.0f, 5000.0f, 0.0f, v.nbb, 20.0f, a, b);
    QCOMPARE(a, 0.0f);
    QCOMPARE(b, 0.0f);
    float X, Y, Z;
    // Lightness 100 without chroma must return the white, whatever hue is passed; 40 is arbitrary.
    inverse(v, 100.0f, 0.0f, 40.0f, X, Y, Z);
    QVERIFY2(near(X, 96.42, 0.002 * 96.42) && near(Y, 100.0, 0.2) && near(Z, 82.49, 0.002 * 82.49),
             qPrintable(QStringLiteral("%1 %2 %3").arg(X).arg(Y).arg(Z)));
    // Decompression never divides by zero.
    QVERIFY(std::isfinite(ciecamDecompress(1000.0f, v.fl)));
    QVERIFY(ciecamDecompress(-5.0f, v.fl) < 0.0f);
    // Compression adds an offset of 0.1, so 0 maps to 0.1, and a compressed value below that, such
    // as -5 above, decompresses to a negative one.
    QCOMPARE(ciecamCompress(0.0f, v.fl), 0.1f);
}

void TestColour::profileStoreLoadsOnce()
{
    ProfileStore* store = ProfileStore::getInstance();
    QCOMPARE(store, ProfileStore::getInstance());
    // The store is shared by the whole process, so this line does not assume whether it is loaded
    // yet. Called with false, the function must report the current state; after the load with
    // true, the same call has to return true.
    QCOMPARE(store->loadProfiles(false), store->isLoaded());
    QVERIFY(store->loadProfiles(true));
    QVERIFY(store->isLoaded());
    QVERIFY(store->loadProfiles(false));
}

// Generates main, which creates the application object and runs the class. The moc output is
// included below because a class with Q_OBJECT declared in a source file needs its meta-object
// code in the same translation unit.
QTEST_MAIN(TestColour)
#include "tst_colour.moc"
