/*
 * Checks the catalogue of text warps and the way its entries move points. Lookups by name go
 * through warpNamed, and the mapping tests call warp(x, y, amount, option) and compare the
 * returned point. Each function ending in _data fills a table whose rows the test of the same name
 * fetches one at a time. Input points lie between 0 and 1 on both axes, with y growing downwards,
 * while results may leave that square.
 */
#include "editor/objects/TextWarpFilter.h"

#include <QtTest>

#include <climits>
#include <cmath>

namespace {

// Gives null when no name matches, so callers check the result before using it. The pointer is one
// of the catalogue's own instances, which later calls hand out again, so it must not be deleted
// here.
TextWarpFilter* warpNamed(const QString& name)
{
    return TextWarpFilter::find(TextWarpFilter::catalogue(), name);
}

} // namespace

class TestTextWarp : public QObject {
    Q_OBJECT

private slots:
    void catalogueOrderAndNames()
    {
        const QStringList names = {"Arch",          "Arc",           "ArcLower",      "ArcUpper", "Circular",
                                   "Bulge",         "Inflate",       "Squeeze",       "Flag",     "Fish",
                                   "Rise",          "Prism",         "GradientUpper", "GradientUpper2",
                                   "GradientLower", "GradientLower2", "Amplify1",     "Amplify2", "Amplify3"};
        const QList<TextWarpFilter*> warps = TextWarpFilter::catalogue();
        // The sizes are compared first because a failed QCOMPARE leaves the function, so a shorter
        // catalogue never reaches at(i) with an index past its end.
        QCOMPARE(warps.size(), names.size());
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(warps.at(i)->name(), names.at(i));
        // Built once: the same instances on every call.
        QCOMPARE(TextWarpFilter::catalogue().first(), warps.first());
    }

    void labelsAndDefaults()
    {
        for (TextWarpFilter* warp : TextWarpFilter::catalogue()) {
            const QString name = warp->name();
            QVERIFY2(!warp->title().isEmpty(), qPrintable(name));
            QCOMPARE(warp->defaultAmount(), name == QLatin1String("Circular") ? 10 : 50);
            QCOMPARE(warp->defaultOption(), name == QLatin1String("Arch") ? 100 : 50);
        }
        // Translating the expected text keeps the check independent of the loaded language.
        QCOMPARE(warpNamed("Circular")->amountLabel(), QCoreApplication::translate("", "angle"));
        QCOMPARE(warpNamed("Flag")->amountLabel(), QCoreApplication::translate("", "amount"));
        QCOMPARE(warpNamed("Inflate")->optionLabel(), QCoreApplication::translate("", "round"));
        QVERIFY(warpNamed("Flag")->optionLabel().isEmpty());
        QVERIFY(warpNamed("Bulge")->optionLabel().isEmpty());
        QVERIFY(!warpNamed("Amplify3")->optionLabel().isEmpty());
    }

    void findIsExact_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("found");
        QTest::newRow("Arc") << "Arc" << true;
        QTest::newRow("lower case") << "arc" << false;
        QTest::newRow("unknown") << "Twist" << false;
        QTest::newRow("empty") << "" << false;
        // The lookup goes by name(), and DivergeA is not among the names listed in
        // catalogueOrderAndNames.
        QTest::newRow("class name") << "DivergeA" << false;
    }
    void findIsExact()
    {
        QFETCH(QString, name);
        QFETCH(bool, found);
        TextWarpFilter* warp = warpNamed(name);
        QCOMPARE(warp != nullptr, found);
        if (warp)
            QCOMPARE(warp->name(), name);
        // An empty list yields null even for "Arc", so the search depends on the list passed in.
        QVERIFY(!TextWarpFilter::find({}, name));
    }

    void workedValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("option");
        QTest::addColumn<QPointF>("in");
        QTest::addColumn<QPointF>("out");
        QTest::newRow("Arc centre") << "Arc" << 50 << 50 << QPointF(0.5, 0.5) << QPointF(0.5, -1.228997);
        QTest::newRow("Arc corner") << "Arc" << 50 << 50 << QPointF(0, 0) << QPointF(-2.850793, -0.356292);
        // With amount 50 the point rises by 1 at option 100, from 0.2 to -0.8, and by 0.8 at
        // option 0. Amount -50 lowers it by just 0.2, so changing the sign is not a plain mirror
        // image.
        QTest::newRow("Arch 100") << "Arch" << 50 << 100 << QPointF(0.5, 0.2) << QPointF(0.5, -0.8);
        QTest::newRow("Arch 0") << "Arch" << 50 << 0 << QPointF(0.5, 0.2) << QPointF(0.5, -0.6);
        QTest::newRow("Arch negative") << "Arch" << -50 << 0 << QPointF(0.5, 0.2) << QPointF(0.5, 0.4);
        QTest::newRow("ArcLower") << "ArcLower" << 50 << 7 << QPointF(0, 1) << QPointF(0, 0.55);
        QTest::newRow("ArcUpper edge") << "ArcUpper" << 50 << 7 << QPointF(0, 0) << QPointF(0, 0.45);
        QTest::newRow("Bulge") << "Bulge" << 100 << 7 << QPointF(0, 0) << QPointF(0, 0.45);
        // With amount 0, x runs once round a circle about the origin: 0 is the left end, 0.25 the
        // top and 1 the left end again. The row y = 0 lies at radius 1. For y = 1 at option 55 the
        // radius is 0.5, seen at x = 0.5 on the right.
        QTest::newRow("Circular top") << "Circular" << 0 << 50 << QPointF(0.25, 0) << QPointF(0, -1);
        QTest::newRow("Circular inner") << "Circular" << 0 << 55 << QPointF(0.5, 1) << QPointF(0.5, 0);
        QTest::newRow("Circular start") << "Circular" << 0 << 50 << QPointF(0, 0) << QPointF(-1, 0);
        QTest::newRow("Circular end") << "Circular" << 0 << 50 << QPointF(1, 0) << QPointF(-1, 0);
        QTest::newRow("Inflate") << "Inflate" << 50 << 50 << QPointF(0, 0) << QPointF(0.1, 0.05);
        QTest::newRow("Squeeze") << "Squeeze" << 50 << 50 << QPointF(0, 0.5) << QPointF(0.1, 0.5);
        QTest::newRow("Flag") << "Flag" << 50 << 7 << QPointF(0.25, 0.5) << QPointF(0.25, 1);
        QTest::newRow("Fish") << "Fish" << 100 << 7 << QPointF(0.25, 0) << QPointF(0.25, -0.380423);
        QTest::newRow("Rise") << "Rise" << 100 << 50 << QPointF(0.5, 0.5) << QPointF(0.5, -1.5);
        QTest::newRow("Rise option 0") << "Rise" << -50 << 0 << QPointF(0.1, 0.5) << QPointF(0.1, 1.0);
        // At option 50 the point at x = 1 rises by 1.75 while x = 0.25 stays put. Amount -100
        // gives the same rise at x = 0 instead, and at option 100 even x = 0.9 no longer moves.
        QTest::newRow("Prism moved") << "Prism" << 100 << 50 << QPointF(1, 0) << QPointF(1, -1.75);
        QTest::newRow("Prism kept") << "Prism" << 100 << 50 << QPointF(0.25, 0) << QPointF(0.25, 0);
        QTest::newRow("Prism option 100") << "Prism" << 100 << 100 << QPointF(0.9, 0) << QPointF(0.9, 0);
        QTest::newRow("Prism mirrored") << "Prism" << -100 << 50 << QPointF(0, 0) << QPointF(0, -1.75);
        QTest::newRow("GradientUpper") << "GradientUpper" << 100 << 7 << QPointF(1, 0) << QPointF(1, -10);
        QTest::newRow("GradientUpper mirrored") << "GradientUpper" << -100 << 7 << QPointF(1, 0) << QPointF(1, 0);
        // The shift falls off evenly from the middle: 2.5 at x = 0.5 and half of that, 1.25, at x
        // = 0.25.
        QTest::newRow("GradientLower2 peak") << "GradientLower2" << 50 << 50 << QPointF(0.5, 1) << QPointF(0.5, 3.5);
        QTest::newRow("GradientLower2 side") << "GradientLower2" << 50 << 50 << QPointF(0.25, 1)
                                             << QPointF(0.25, 2.25);
        QTest::newRow("GradientUpper2 inverted") << "GradientUpper2" << -100 << 50 << QPointF(0.5, 0)
                                                 << QPointF(0.5, 0);
        // The three Amplify warps agree at this corner, so these rows fix the size of the shift
        // and its mirroring, not what tells the three apart.
        QTest::newRow("Amplify1") << "Amplify1" << 100 << 50 << QPointF(1, 0) << QPointF(1, -5);
        QTest::newRow("Amplify2") << "Amplify2" << 100 << 50 << QPointF(1, 0) << QPointF(1, -5);
        QTest::newRow("Amplify3") << "Amplify3" << 100 << 50 << QPointF(1, 0) << QPointF(1, -5);
        QTest::newRow("Amplify3 mirrored") << "Amplify3" << -100 << 50 << QPointF(1, 0) << QPointF(1, 0);
    }
    void workedValues()
    {
        QFETCH(QString, name);
        QFETCH(int, amount);
        QFETCH(int, option);
        QFETCH(QPointF, in);
        QFETCH(QPointF, out);
        TextWarpFilter* warp = warpNamed(name);
        QVERIFY(warp);
        const QPointF got = warp->warp(in.x(), in.y(), amount, option);
        // The expected values carry at most six decimals, so their rounding error of up to
        // 0.0000005 fits within the tolerance. A NaN fails too, since comparisons with it are
        // false.
        QVERIFY2(std::abs(got.x() - out.x()) < 1e-6 && std::abs(got.y() - out.y()) < 1e-6,
                 qPrintable(QStringLiteral("%1, %2").arg(got.x(), 0, 'f', 7).arg(got.y(), 0, 'f', 7)));
    }

    void amountZeroChangesNothingButCircular()
    {
        const QList<QPointF> points = {{0, 0}, {0.3, 0.7}, {1, 1}, {0.5, 0.1}};
        for (TextWarpFilter* warp : TextWarpFilter::catalogue()) {
            // Circular bends the text into a full circle even at amount 0, as its rows in
            // workedValues_data show.
            if (warp->name() == QLatin1String("Circular"))
                continue;
            // QPointF's == is approximate, so tiny rounding errors pass. The option of 37 is no
            // default, which shows that the option has no effect without an amount.
            for (const QPointF& p : points)
                QVERIFY2(warp->warp(p.x(), p.y(), 0, 37) == p, qPrintable(warp->name()));
        }
    }

    // Options and amounts at the ends of the dialog's ranges and far past them stay finite.
    void extremesStayFinite()
    {
        // INT_MIN has no positive counterpart in int, so code that negates an amount or option
        // before widening it would overflow here.
        const int amounts[] = {-100, 100, INT_MIN, INT_MAX};
        const int options[] = {0, 100, INT_MIN, INT_MAX};
        for (TextWarpFilter* warp : TextWarpFilter::catalogue()) {
            for (int amount : amounts)
                for (int option : options)
                    for (double x : {0.0, 0.5, 1.0}) {
                        const QPointF p = warp->warp(x, 0.25, amount, option);
                        QVERIFY2(std::isfinite(p.x()) && std::isfinite(p.y()),
                                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(warp->name()).arg(amount).arg(option).arg(x)));
                    }
        }
    }
};

// The warps are plain arithmetic, so a QCoreApplication is enough and the test runs without a
// display.
QTEST_GUILESS_MAIN(TestTextWarp)
#include "tst_textwarp.moc"
