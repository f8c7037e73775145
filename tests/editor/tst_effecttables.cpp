/*
 * Pins down the constant tables behind the editor's effects: progress steps, colour balance
 * curves, object and line-effect lists, symbol groups, Lanczos weights and colour conversions. The
 * tests share no state; each asks a table function for its data and compares picked entries with
 * literal numbers. Where a function has several cases, a _data slot lists them as rows and the
 * slot with the matching name fetches one row at a time by column name. Progress tables pass
 * through two small helpers, one adding up a step list and one looking up a step in it.
 */
#include "editor/color/ColorBalancePresets.h"
#include "editor/objectpanels/SymbolViewFrame.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/ProgressStepTables.h"
#include "imageworker/LanczosSampling.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/lines/LineEffectTypes.h"
#include "editor/objects/ObjectTables.h"

#include <QtTest>

namespace {

// Gives the whole against which a step's rate is a share, so a table keeps its shares only while
// this sum stays put. An empty list gives 0.
double rateSum(const WeightedStepPlan::StepList& steps)
{
    double sum = 0;
    for (const auto& step : steps)
        sum += step.second;
    return sum;
}

// Returns the rate of the first step with that name, so a duplicate further down the list is not
// seen. A missing name gives -1, which keeps it apart from a step whose rate is 0.
double rateOf(const WeightedStepPlan::StepList& steps, const QByteArray& name)
{
    for (const auto& step : steps) {
        if (step.first == name)
            return step.second;
    }
    return -1;
}

} // namespace

// QtTest runs the private slots in the order they are declared and pairs a slot with the one that
// has the same name plus _data. Renaming one of a pair leaves the test without its rows.
class TestEffectTables : public QObject {
    Q_OBJECT
private slots:
    void rawDevelopmentStepsStartAtWholeSteps();
    void stepShares_data();
    void stepShares();
    void colorBalance_data();
    void colorBalance();
    void colorBalanceLeavesOtherChannels();
    void colorBalanceParameters();
    void anchorNames_data();
    void anchorNames();
    void distortionPresets();
    void overlayCategories();
    void lineEffectTypes_data();
    void lineEffectTypes();
    void symbolSets();
    void lanczosWeights_data();
    void lanczosWeights();
    void colorConversionTables();
};

void TestEffectTables::rawDevelopmentStepsStartAtWholeSteps()
{
    const WeightedStepPlan::StepList steps = ProgressSteps::rawDevelopment();
    QCOMPARE(steps.size(), 14);
    // The plan spreads the steps over 0 to 100, so the starts below read as percentages.
    WeightedStepPlan plan(0, 100);
    plan.build(steps);
    // Fourteen equal steps: step i starts at i * 100 / 14, cut to a whole number. Step 6 at 42.86
    // gives 42, step 7 falls on exactly 50 and step 13 at 92.86 gives 92.
    const QList<int> starts = {0, 7, 14, 21, 28, 35, 42, 50, 57, 64, 71, 78, 85, 92};
    const QList<QByteArray> names = {"loadraw", "compress", "copy",     "scale",     "hotdead",  "interpolate", "lensfun",
                                     "demosaic", "autowb",  "tonecurve", "getimage", "convertcs", "rgbprocess", "result"};
    // Steps are begun in list order. The name is compared first, so a reordered table fails on its
    // name and not on a puzzling start value.
    for (int i = 0; i < 14; ++i) {
        QCOMPARE(steps.at(i).first, names.at(i));
        QCOMPARE(int(plan.beginStep(names.at(i)).first), starts.at(i));
    }
}

// Each row checks one rate together with the sum of its table, so a change to another entry shows
// up too unless two changes cancel out.
void TestEffectTables::stepShares_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("step");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("total");
    QTest::newRow("fattal02 solvepde 20912 / 35583") << QByteArray("fattal02") << QByteArray("solvepde") << 20912.0 << 35583.0;
    QTest::newRow("tone-mapping worker tonemap 40 / 1642") << QByteArray("worker") << QByteArray("tonemap") << 40.0 << 1642.0;
    QTest::newRow("HDR hist 188 / 413") << QByteArray("hdr") << QByteArray("hist") << 188.0 << 413.0;
    QTest::newRow("stacks hdr 378 / 606") << QByteArray("stacks") << QByteArray("hdr") << 378.0 << 606.0;
    QTest::newRow("colour pass3 9 / 32") << QByteArray("color") << QByteArray("pass3") << 9.0 << 32.0;
    QTest::newRow("drago preparation luminance 77 / 106") << QByteArray("drago-prep") << QByteArray("luminance") << 77.0 << 106.0;
    QTest::newRow("reinhard05 transform 136 / 302") << QByteArray("reinhard05") << QByteArray("transform") << 136.0 << 302.0;
    QTest::newRow("laplacian 1274 / 1310") << QByteArray("laplacian") << QByteArray("laplacian") << 1274.0 << 1310.0;
    // An operator without a table gives an empty list, hence the -1 from the lookup and the sum of
    // 0.
    QTest::newRow("ferradans11 has no table") << QByteArray("ferradans11") << QByteArray("prepare") << -1.0 << 0.0;
}

void TestEffectTables::stepShares()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, step);
    QFETCH(double, rate);
    QFETCH(double, total);
    WeightedStepPlan::StepList steps;
    // The short names stand for functions of their own, and drago-prep for the drago operator with
    // its second argument set. Whatever is not listed goes to tonemapOperator under its own name,
    // so a mistyped table in a row ends up there as well.
    if (table == "worker")
        steps = ProgressSteps::tonemapWorker();
    else if (table == "hdr")
        steps = ProgressSteps::hdrFilter();
    else if (table == "stacks")
        steps = ProgressSteps::imageStacks();
    else if (table == "color")
        steps = ProgressSteps::colorAdjustment();
    else if (table == "drago-prep")
        steps = ProgressSteps::tonemapOperator("drago", true);
    else
        steps = ProgressSteps::tonemapOperator(table);
    QCOMPARE(rateOf(steps, step), rate);
    // QCOMPARE allows doubles a small relative error, which shrinks to nothing at 0: the empty
    // table has to sum to exactly 0.
    QCOMPARE(rateSum(steps), total);
}

// The range is 0 for shadows, 1 for midtones and 2 for highlights. Ten units of amount make one
// level, and an amount between two levels blends their curves: 35 lies half-way between levels 3
// and 4, so 83 and 89 give 86.
void TestEffectTables::colorBalance_data()
{
    QTest::addColumn<int>("range");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output");
    QTest::newRow("amount 0 is the identity") << 1 << 0 << 77 << 77;
    QTest::newRow("range outside 0..2 is the identity") << 3 << 50 << 77 << 77;
    QTest::newRow("-100: shadows level 10 at 128 -> 23") << 0 << -100 << 128 << 23;
    // The amount is bounded before a level is chosen, so -150 acts as -100.
    QTest::newRow("-150 clamps to level 10 at 160 -> 67") << 0 << -150 << 160 << 67;
    QTest::newRow("100: highlights level 10 at 64 -> 136") << 2 << 100 << 64 << 136;
    QTest::newRow("35: midtones half-way from 83 to 89 at 64") << 1 << 35 << 64 << 86;
    QTest::newRow("35: midtones half-way from 47 to 53 at 32") << 1 << 35 << 32 << 50;
    QTest::newRow("-35: shadows half-way from 32 to 20 at 64") << 0 << -35 << 64 << 26;
    // Under level 1 the identity serves as the lower curve. 5 is half of 10, so an input moves
    // half as far as level 1 would take it, here from 128 to 131.
    QTest::newRow("5: half-way from the identity to level 1 at 128") << 1 << 5 << 128 << 131;
    QTest::newRow("5: half-way from the identity to level 1 at 64") << 1 << 5 << 64 << 67;
    QTest::newRow("40: level 4 exactly at 96") << 2 << 40 << 96 << 127;
    QTest::newRow("ends stay put") << 0 << 60 << 255 << 255;
}

void TestEffectTables::colorBalance()
{
    QFETCH(int, range);
    QFETCH(int, amount);
    QFETCH(int, input);
    QFETCH(int, output);
    // A row holds one output for the three channels, so the curve must not depend on which channel
    // it is built for.
    for (int channel = 0; channel < 3; ++channel) {
        const Lut lut = ColorBalancePresets::channelTable(range, amount, channel);
        QCOMPARE(int(lut.table(channel)[input]), output);
    }
}

void TestEffectTables::colorBalanceLeavesOtherChannels()
{
    // Only green is asked for; red and blue must map all 256 values to themselves, or adjusting
    // one channel would tint the others.
    const Lut lut = ColorBalancePresets::channelTable(0, -100, 1);
    for (int i = 0; i < 256; ++i) {
        QCOMPARE(int(lut.red[i]), i);
        QCOMPARE(int(lut.blue[i]), i);
    }
    // Shows that green did get the curve, as the loop above would also pass on a table left
    // untouched.
    QCOMPARE(int(lut.green[103]), 1);
    QVERIFY(ColorBalancePresets::channelTable(1, 0, 0).isIdentity());
    // Curves differ in their number of points, 11 in one and 9 in the other, so code that walks
    // them has to take the size from the list.
    QCOMPARE(ColorBalancePresets::points(2, true, 1).size(), 11);
    QCOMPARE(ColorBalancePresets::points(2, false, 10).size(), 9);
}

void TestEffectTables::colorBalanceParameters()
{
    // Red in the midtones, blue in the highlights; green stays the identity.
    const Lut lut = ColorBalancePresets::tableFromParameters({{QStringLiteral("red1"), 50}, {QStringLiteral("blue2"), -100}});
    // A key is a channel name followed by the range digit: red1 is red in range 1, blue2 is blue
    // in range 2. A channel without a key is left alone.
    QCOMPARE(int(lut.red[96]), 128);
    QCOMPARE(int(lut.blue[112]), 80);
    QCOMPARE(int(lut.green[96]), 96);
}

// Numbers run row by row from 1, three to a row, which puts 5 in the centre and 9 at the bottom
// right. QString compares null and empty as equal, so the rows without an anchor accept either.
void TestEffectTables::anchorNames_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::newRow("0 no anchor") << 0 << QString();
    QTest::newRow("1") << 1 << "top-left";
    QTest::newRow("5") << 5 << "middle-center";
    QTest::newRow("9") << 9 << "bottom-right";
    QTest::newRow("10 outside") << 10 << QString();
    QTest::newRow("-1 outside") << -1 << QString();
}

void TestEffectTables::anchorNames()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QCOMPARE(ObjectTables::anchorName(number), name);
}

// Preset 0 is a real entry of four zero points, while a number past the end gives an empty
// polygon. The size is what tells the two apart.
void TestEffectTables::distortionPresets()
{
    const QPolygonF none = ObjectTables::distortionPreset(0);
    QCOMPARE(none.size(), 4);
    for (const QPointF& p : none)
        QCOMPARE(p, QPointF(0, 0));
    // QPointF compares coordinates with a tolerance, so fractions such as 0.45 need not match bit
    // for bit.
    QCOMPARE(ObjectTables::distortionPreset(9), QPolygonF(QVector<QPointF>{{0.45, 0.45}, {0, 0}, {-0.45, -0.45}, {0, 0}}));
    QCOMPARE(ObjectTables::distortionPreset(2), QPolygonF(QVector<QPointF>{{0, 0}, {-0.67, 0}, {0, 0}, {0.67, 0}}));
    QVERIFY(ObjectTables::distortionPreset(11).isEmpty());
}

void TestEffectTables::overlayCategories()
{
    // Rows are checked by position, so inserting or moving a category breaks this test even when
    // its contents are right.
    const auto& rows = ObjectTables::overlayCategories();
    QCOMPARE(rows.size(), 6);
    QCOMPARE(rows.first().key, QStringLiteral("mask"));
    QCOMPARE(rows.at(1).folder, QStringLiteral(":/res/overlay/patternmask"));
    QCOMPARE(rows.at(1).itemSize, 54);
    QCOMPARE(rows.at(1).columns, 5);
    QCOMPARE(rows.at(4).icon, QStringLiteral("objoverlay_dirtscratch"));
    QCOMPARE(rows.last().titleKey, QStringLiteral("filter/textures"));
}

// Names are matched with their case, and one that is not found selects the last entry. "Uniform"
// therefore gives index 4, "stars", where "uniform" gives 0.
void TestEffectTables::lineEffectTypes_data()
{
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selected");
    QTest::newRow("speed lines, wrong case selects the last") << int(LineEffectTypes::RadialSpeedLines) << "Uniform" << 4 << "stars";
    QTest::newRow("speed lines uniform") << int(LineEffectTypes::RadialSpeedLines) << "uniform" << 0 << "uniform";
    QTest::newRow("collage unknown") << int(LineEffectTypes::GeometricCollage) << "hexagon" << 19 << "full_triangles";
    QTest::newRow("collage aperture") << int(LineEffectTypes::GeometricCollage) << "aperture" << 7 << "aperture";
    QTest::newRow("concentric unknown") << int(LineEffectTypes::Concentric) << "" << 4 << "squareRotate180";
    QTest::newRow("lines grid") << int(LineEffectTypes::Lines) << "grid" << 2 << "grid";
    QTest::newRow("lines unknown") << int(LineEffectTypes::Lines) << "diagonal" << 5 << "gridslash";
}

void TestEffectTables::lineEffectTypes()
{
    QFETCH(int, effect);
    QFETCH(QString, type);
    QFETCH(int, index);
    QFETCH(QString, selected);
    const auto e = LineEffectTypes::Effect(effect);
    // The two lookups are checked as a pair: "hexagon" gives 19, and 19 gives "full_triangles". An
    // unknown stored type thus becomes a valid choice and not an error.
    QCOMPARE(LineEffectTypes::indexOf(e, type), index);
    QCOMPARE(LineEffectTypes::nameAt(e, index), selected);
    QCOMPARE(LineEffectTypes::resizeFractions(),
             QStringList({"1/2", "1/3", "2/3", "1/4", "3/4", "1/5"}));
}

void TestEffectTables::symbolSets()
{
    // Names and order are compared exactly as stored, because the checks below pick groups by
    // position: the first, number 4 and the last.
    const auto& sets = symbolGroups();
    QStringList names;
    for (const auto& c : sets)
        names << c.name;
    QCOMPARE(names, QStringList({"NUMBER", "ALPAHBET", "MATH", "CHARACTER", "PUNCTUATIONS", "Keyboard", "ARROWS", "ETC"}));
    // The grid's rows of a group: its parts split at blanks, ten cells a row.
    const auto rowsOf = [](const QString& symbols) {
        // A comma ends a part and the next part starts on a new row, even if the row before is not
        // full. A part of 23 cells would give rows of 10, 10 and 3.
        QList<SymbolRow> rows;
        for (const QString& part : symbols.split(QLatin1Char(','))) {
            const QStringList cells = part.split(QLatin1Char(' '));
            for (int at = 0; at < cells.size(); at += SymbolViewFrame::Columns)
                rows.append(SymbolRow{SymbolRow::Symbols, cells.mid(at, SymbolViewFrame::Columns)});
        }
        return rows;
    };
    const QList<SymbolRow> etc = rowsOf(sets.last().symbols);
    QCOMPARE(etc.size(), 9);
    // Eight suits and one empty cell: split() keeps empty pieces, so a blank at the end of a part
    // leaves a cell without a symbol.
    QCOMPARE(etc.first().cells, QStringList({QStringLiteral("♠"), QStringLiteral("♣"), QStringLiteral("♥"), QStringLiteral("♦"),
                                             QStringLiteral("♤"), QStringLiteral("♧"), QStringLiteral("♡"), QStringLiteral("♢"),
                                             QString()}));
    const QList<SymbolRow> punctuation = rowsOf(sets.at(4).symbols);
    QVERIFY(punctuation.at(2).cells.contains(QStringLiteral("\\")));
    QCOMPARE(punctuation.last().cells.last(), QString());
    QCOMPARE(punctuation.at(3).cells.first(), QStringLiteral("‹"));
    const QList<SymbolRow> numbers = rowsOf(sets.first().symbols);
    QCOMPARE(numbers.size(), 13);
    QCOMPARE(numbers.first().cells.size(), 10);
    // The last symbol takes two UTF-16 units, yet it stays in one cell because the text is cut at
    // blanks and not by character count.
    QCOMPARE(numbers.last().cells, QStringList({QStringLiteral("⓪"), QStringLiteral("⓿"), QStringLiteral("🄀")}));
    QVERIFY(lastSymbol().isEmpty());
}

// The table holds 256 entries per unit of x with x = 0 at index 512, so index = 512 + 256x: 0.5 is
// at 640 and -2 at 0. The weight is sinc(x) * sinc(x / 2); at 0.5 that is 0.63662 * 0.90032 =
// 0.57316.
void TestEffectTables::lanczosWeights_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<double>("weight");
    QTest::newRow("x = 0") << 512 << 1.0;
    QTest::newRow("x = 0.5") << 640 << 0.5731591;
    QTest::newRow("x = -0.5") << 384 << 0.5731591;
    QTest::newRow("x = 1 is a zero") << 768 << 0.0;
    QTest::newRow("x = 1.5") << 896 << -0.0636843;
    QTest::newRow("x = -2") << 0 << 0.0;
}

void TestEffectTables::lanczosWeights()
{
    QFETCH(int, index);
    QFETCH(double, weight);
    QVERIFY(qAbs(double(lanczosTable()[index]) - weight) < 1e-5);
}

void TestEffectTables::colorConversionTables()
{
    const double* rgb = ColorUtil::pivotRgbTable();
    // Indexed by the 8-bit channel value, with linear light scaled so that 255 gives 100.
    QVERIFY(qAbs(rgb[255] - 100.0) < 1e-9);
    QCOMPARE(rgb[0], 0.0);
    // 10 / 255 = 0.0392 is below 0.04045: the linear branch, 100 x 0.0392 / 12.92.
    QVERIFY(qAbs(rgb[10] - 0.3035270) < 1e-6);
    const double* xyz = ColorUtil::pivotXyzTable();
    // t = 0.008 is below 0.008856: (903.3 x 0.008 + 16) / 116.
    QVERIFY(qAbs(xyz[8] - 0.2002276) < 1e-6);
    // The index is t in thousandths. Above the threshold the entry is the cube root of t, so index
    // 125 gives the root of 0.125, which is 0.5.
    QVERIFY(qAbs(xyz[1000] - 1.0) < 1e-12);
    QVERIFY(qAbs(xyz[125] - 0.5) < 1e-12);
    const double* pow24 = ColorUtil::pow24Table();
    QCOMPARE(pow24[0], 0.0);
    QVERIFY(qAbs(pow24[1000] - 1.6022639) < 1e-6);
}

// Runs on a QCoreApplication, so a test added here cannot create widgets or pixmaps.
QTEST_GUILESS_MAIN(TestEffectTables)
#include "tst_effecttables.moc"
