/*
 * Checks the geometry helpers against values worked out by hand, mostly as data rows. The helpers
 * are free functions and many test slots bear the same names, so the calls inside the class use ::
 * to reach the helper instead of the slot. Floating-point results are mostly compared through
 * near.
 */
#include "common/math/Geometry.h"

#include <QtTest>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
// The bound is absolute, so it also works where the expected value is 0, which a relative
// comparison handles badly. It suits the small numbers used here.
bool near(double a, double b)
{
    return std::abs(a - b) < 1e-9;
}
} // namespace

class TestGeometry : public QObject {
    Q_OBJECT

private slots:
    void rotatedBoundingSize_data();
    void rotatedBoundingSize();
    void rotatedPointsBoundingRect();
    void lineIntersection_data();
    void lineIntersection();
    void perpendicularFootAndTranslation();
    void pointLineDistance_data();
    void pointLineDistance();
    void signedAngleBetween_data();
    void signedAngleBetween();
    void reverseBits8_data();
    void reverseBits8();
};

void TestGeometry::rotatedBoundingSize_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QSizeF>("expected");
    // One is added to each side after rotation, so an unrotated 100 by 50 gives 101 by 51.
    QTest::newRow("0 degrees adds a pixel") << 100 << 50 << 0.0 << QSizeF(101, 51);
    QTest::newRow("90 degrees swaps the sides") << 100 << 50 << 90.0 << QSizeF(51, 101);
    QTest::newRow("180 degrees") << 100 << 50 << 180.0 << QSizeF(101, 51);
    // The rotated square is as wide as its diagonal, 100 * sqrt(2) or about 141.42, plus the one
    // extra.
    QTest::newRow("45 degrees of a square") << 100 << 100 << 45.0 << QSizeF(100 * std::sqrt(2.0) + 1, 100 * std::sqrt(2.0) + 1);
}

void TestGeometry::rotatedBoundingSize()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(double, angle);
    QFETCH(QSizeF, expected);
    const QSizeF s = ::rotatedBoundingSize(width, height, angle);
    QVERIFY2(near(s.width(), expected.width()) && near(s.height(), expected.height()),
             qPrintable(QString("%1 x %2").arg(s.width()).arg(s.height())));
}

void TestGeometry::rotatedPointsBoundingRect()
{
    // Without points the result is an empty rectangle placed at the given centre.
    const QRectF empty = ::rotatedPointsBoundingRect(30, {}, QPointF(5, 7));
    QCOMPARE(empty.topLeft(), QPointF(5, 7));
    QCOMPARE(empty.size(), QSizeF(0, 0));

    // (10, 0) about the origin by 90 degrees lands on (0, 10).
    const QRectF r = ::rotatedPointsBoundingRect(90, {QPointF(0, 0), QPointF(10, 0)}, QPointF(0, 0));
    // The rotated points span x from 0 to 0 and y from 0 to 10. One unit of margin on every side
    // gives -1 to 1 and -1 to 11.
    QVERIFY(near(r.left(), -1) && near(r.top(), -1) && near(r.right(), 1) && near(r.bottom(), 11));
}

// A line is given as a, b, c with a*x + b*y + c = 0, so 1, 0, -3 is x = 3.
void TestGeometry::lineIntersection_data()
{
    QTest::addColumn<double>("a1");
    QTest::addColumn<double>("b1");
    QTest::addColumn<double>("c1");
    QTest::addColumn<double>("a2");
    QTest::addColumn<double>("b2");
    QTest::addColumn<double>("c2");
    QTest::addColumn<QPointF>("expected");
    QTest::newRow("x = 0 and y = 0 meet at the origin") << 1.0 << 0.0 << 0.0 << 0.0 << 1.0 << 0.0 << QPointF(0, 0);
    // These are x = 3 and 2x = 8, which never meet. The origin returned is the same value as for a
    // real crossing there.
    QTest::newRow("parallel lines give the origin") << 1.0 << 0.0 << -3.0 << 2.0 << 0.0 << -8.0 << QPointF(0, 0);
    QTest::newRow("x = 3 and y = 4") << 1.0 << 0.0 << -3.0 << 0.0 << 1.0 << -4.0 << QPointF(3, 4);
}

void TestGeometry::lineIntersection()
{
    QFETCH(double, a1);
    QFETCH(double, b1);
    QFETCH(double, c1);
    QFETCH(double, a2);
    QFETCH(double, b2);
    QFETCH(double, c2);
    QFETCH(QPointF, expected);
    const QPointF p = ::lineIntersection(Line{a1, b1, c1}, Line{a2, b2, c2});
    QVERIFY(near(p.x(), expected.x()) && near(p.y(), expected.y()));
}

void TestGeometry::perpendicularFootAndTranslation()
{
    // The diagonal y = x through two points; the foot of (2, 0) is (1, 1).
    const Line diagonal = lineThroughPoints(QPointF(0, 0), QPointF(4, 4));
    const QPointF foot = perpendicularFoot(diagonal, QPointF(2, 0));
    QVERIFY(near(foot.x(), 1) && near(foot.y(), 1));
    // Moved right by 2, the diagonal becomes y = x - 2, which holds (2, 0).
    const Line moved = translatedLine(diagonal, 2, 0);
    // Putting (2, 0) into the line's equation must give 0, whatever common factor the coefficients
    // carry.
    QVERIFY(near(moved.a * 2 + moved.b * 0 + moved.c, 0));
    // The second line is x + y = 4, which meets y = x at (2, 2).
    const QPointF crossing = ::lineIntersection(diagonal, lineThroughPoints(QPointF(0, 4), QPointF(4, 0)));
    QVERIFY(near(crossing.x(), 2) && near(crossing.y(), 2));
    QVERIFY(near(pointDistance(QPointF(0, 0), QPointF(3, 4)), 5));
    QVERIFY(near(degreesToRadians(180), kPi));
}

void TestGeometry::pointLineDistance_data()
{
    QTest::addColumn<QPointF>("p1");
    QTest::addColumn<QPointF>("p2");
    QTest::addColumn<QPointF>("p");
    QTest::addColumn<double>("expected");
    // The point lies to the left of x = 2, yet the distance is 3 and not -3: the result has no
    // sign.
    QTest::newRow("vertical line") << QPointF(2, 0) << QPointF(2, 9) << QPointF(-1, 5) << 3.0;
    QTest::newRow("horizontal line") << QPointF(0, 1) << QPointF(5, 1) << QPointF(3, 4) << 3.0;
    // The foot on y = x is (0.5, 0.5), so the distance is sqrt(0.25 + 0.25).
    QTest::newRow("diagonal") << QPointF(0, 0) << QPointF(1, 1) << QPointF(1, 0) << std::sqrt(0.5);
}

void TestGeometry::pointLineDistance()
{
    QFETCH(QPointF, p1);
    QFETCH(QPointF, p2);
    QFETCH(QPointF, p);
    QFETCH(double, expected);
    QVERIFY(near(::pointLineDistance(p1, p2, p), expected));
    // Both helpers must give the same distance for the same three points.
    QVERIFY(near(::distanceToLine(p1, p2, p), expected));
}

void TestGeometry::signedAngleBetween_data()
{
    QTest::addColumn<QPointF>("u");
    QTest::addColumn<QPointF>("v");
    QTest::addColumn<double>("expected");
    // Turning from the x axis towards the y axis counts as positive; swapping the vectors flips
    // the sign.
    QTest::newRow("x to y is a quarter turn") << QPointF(1, 0) << QPointF(0, 1) << kPi / 2;
    QTest::newRow("y to x is minus a quarter turn") << QPointF(0, 1) << QPointF(1, 0) << -kPi / 2;
    // A zero vector has no direction, and the answer is defined as 0.
    QTest::newRow("zero vector") << QPointF(1, 0) << QPointF(0, 0) << 0.0;
    // Only direction counts, however different the lengths are.
    QTest::newRow("same direction") << QPointF(3, 3) << QPointF(1e8, 1e8) << 0.0;
    // Half a turn is reported as plus pi, not minus pi.
    QTest::newRow("opposite") << QPointF(1, 0) << QPointF(-2, 0) << kPi;
}

void TestGeometry::signedAngleBetween()
{
    QFETCH(QPointF, u);
    QFETCH(QPointF, v);
    QFETCH(double, expected);
    const double angle = ::signedAngleBetween(u, v);
    // A wider bound than the one in near.
    QVERIFY2(std::abs(angle - expected) < 1e-7, qPrintable(QString::number(angle)));
}

void TestGeometry::reverseBits8_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 becomes 128") << 1 << 128;
    QTest::newRow("0xF0 becomes 0x0F") << 0xF0 << 0x0F;
    // 0xA5 is 10100101, which reads the same from both ends.
    QTest::newRow("0xA5 stays 0xA5") << 0xA5 << 0xA5;
    // 0x102 loses its ninth bit and leaves 0x02; bit 1 then moves to bit 6, giving 0x40.
    QTest::newRow("bits above 8 are dropped") << 0x102 << 0x40;
}

void TestGeometry::reverseBits8()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(::reverseBits8(value), expected);
}

QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
