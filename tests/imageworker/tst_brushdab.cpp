/*
 * Checks single brush dabs, the small Alpha8 images a brush shape code, radius and angle turn
 * into. Shapes are judged by the share of the square they cover, and their orientation by probing
 * pixels well inside or outside the outline, so antialiased edges do not matter. Input that cannot
 * give a dab must give a null image.
 */
#include "imageworker/BrushMask.h"

#include <QtTest>

namespace {

int coverage(const QImage& dab)
{
    int sum = 0;
    for (int y = 0; y < dab.height(); ++y) {
        const uchar* row = dab.constScanLine(y);
        for (int x = 0; x < dab.width(); ++x)
            sum += row[x] > 127 ? 1 : 0;
    }
    return sum;
}

// Fractions are cut off and nothing is checked against the size: x and y must lie inside the dab.
uchar at(const QImage& dab, double x, double y)
{
    return dab.constScanLine(int(y))[int(x)];
}

} // namespace

class TestBrushDab : public QObject {
    Q_OBJECT

private slots:
    void shapes_data()
    {
        // Areas are worked out in units of the radius, where the whole square is 2 x 2 = 4. The
        // square's diagonal is the dab's side, so it covers half. The rectangle's sides 1.715 and
        // 1.029 also have a diagonal of 2, and its last factor allows for the dab being 41 wide
        // instead of 40.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<float>("radius");
        QTest::addColumn<int>("side");
        QTest::addColumn<double>("area"); // share of the side x side square covered
        QTest::newRow("round 000") << "000" << 20.0f << 40 << M_PI / 4;
        QTest::newRow("round empty") << "" << 20.0f << 40 << M_PI / 4;
        QTest::newRow("flat ellipse 002") << "002" << 20.0f << 40 << M_PI / 4 * 1.992 * 0.174 / 4 + 0.01;
        QTest::newRow("square 004") << "004" << 20.0f << 40 << 0.5;
        QTest::newRow("5:3 rectangle 014") << "014" << 20.0f << 41 << 1.715 * 1.029 / 4 * (40.0 * 40 / (41 * 41));
        QTest::newRow("odd radius truncates") << "000" << 10.7f << 21 << M_PI * 10.7 * 10.7 / (21.0 * 21);
    }

    void shapes()
    {
        QFETCH(QString, shape);
        QFETCH(float, radius);
        QFETCH(int, side);
        QFETCH(double, area);
        const QImage dab = makeBrushDab(shape, radius, 0.0f);
        QCOMPARE(dab.format(), QImage::Format_Alpha8);
        QCOMPARE(dab.size(), QSize(side, side));
        const double share = double(coverage(dab)) / (side * side);
        QVERIFY2(qAbs(share - area) < 0.06, qPrintable(QStringLiteral("%1 vs %2").arg(share).arg(area)));
    }

    void squareTurnsWithAngle()
    {
        // At 0 the first vertex is at 45°, so the square's sides are upright; at 45 it is a
        // diamond with a vertex at the top.
        const QImage upright = makeBrushDab(QStringLiteral("004"), 20.0f, 0.0f);
        // Pixel (8, 8) lies 12 left of and 12 above the centre. The upright square reaches 14.1
        // each way and holds it; the diamond holds only points whose two distances add up to 20 at
        // most, and 24 is more.
        const QImage diamond = makeBrushDab(QStringLiteral("004"), 20.0f, 45.0f);
        QVERIFY(at(upright, 8, 8) > 200);
        QVERIFY(at(diamond, 8, 8) < 20);
        QVERIFY(at(diamond, 20, 2) > 200); // the top vertex
    }

    void ellipseLiesAcrossAtZero()
    {
        // The flat ellipse is turned by 135° clockwise: at angle 0 it runs from bottom-left to
        // top-right, a quarter turn more lays it from top-left to bottom-right.
        const QImage dab = makeBrushDab(QStringLiteral("002"), 20.0f, 0.0f);
        QVERIFY(at(dab, 31, 8) > 200);
        QVERIFY(at(dab, 8, 31) > 200);
        QVERIFY(at(dab, 8, 8) < 20);
        const QImage turned = makeBrushDab(QStringLiteral("002"), 20.0f, 90.0f);
        QVERIFY(at(turned, 8, 8) > 200);
        QVERIFY(at(turned, 31, 8) < 20);
    }

    void badInput_data()
    {
        // A radius of 0.3 gives a side of 0.6, cut to 0. With 1e9 the side still fits an int, but
        // the image would need 4e18 bytes.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<float>("radius");
        QTest::newRow("unknown code") << "099" << 20.0f;
        QTest::newRow("zero radius") << "000" << 0.0f;
        QTest::newRow("tiny radius") << "004" << 0.3f;
        QTest::newRow("negative radius") << "000" << -5.0f;
        QTest::newRow("not a number") << "000" << std::numeric_limits<float>::quiet_NaN();
        QTest::newRow("huge radius") << "000" << 1.0e9f;
    }

    void badInput()
    {
        QFETCH(QString, shape);
        QFETCH(float, radius);
        QVERIFY(makeBrushDab(shape, radius, 0.0f).isNull());
    }
};

QTEST_GUILESS_MAIN(TestBrushDab)
#include "tst_brushdab.moc"
