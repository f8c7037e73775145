/*
 * Tests the kernels that flatten painter paths into Clipper's integer lines and widen such lines
 * into outlines. Flattening is held against a loop built on Qt's percent functions, widening
 * against one direct ClipperOffset run, both point for point. Requests carry bare addresses in a
 * QVariantMap, so sources and results must outlive the call. Tests that depend on how the items
 * are split set the thread count first.
 */
#include "imageworker/ImageKernels.h"
#include "imageworker/PathKernels.h"
#include "imageworker/ThreadUtil.h"

#include <QMap>
#include <QPainterPath>
#include <QVector>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

QVariant ptr(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

QVariantMap lineRequest(const QList<QPainterPath>* src, LinePaths* dst, double scale, double width)
{
    return {{"src", ptr(src)}, {"dst", ptr(dst)}, {"scale", scale}, {"pathWidth", width}};
}

// The flattening as Qt's percent functions give it, sample by sample: the reference the
// kernel's own cubic sampling must match bit for bit.
LinePath referenceLine(const QPainterPath& cubic, double scale, double pathWidth)
{
    LinePath line;
    // Three percent of the path width in unscaled units, 0.6 for a width of 20. Scaling happens
    // only when a point is stored, so the scale does not alter which samples are kept.
    const double reach = pathWidth * 3.0 / 100.0;
    const QPointF start = cubic.elementAt(0);
    line.push_back(ClipperLib::IntPoint(qRound(start.x() * scale), qRound(start.y() * scale)));
    QPointF last = start;
    qreal a = cubic.angleAtPercent(0);
    for (int j = 1; j <= 100; ++j) {
        const qreal b = cubic.angleAtPercent(j / 100.0);
        const QPointF p = cubic.pointAtPercent(j / 100.0);
        const QPointF d = p - last;
        // The angle a and the point last move on only when a sample is kept, so slow bends and
        // short steps add up until one passes its limit. The angles are not unwrapped: 359 and 1
        // degrees differ by 358 and keep a point. Sample 100 is always kept, so the line ends
        // where the curve does.
        if (std::abs(a - b) > 10.0 || j == 100 || d.x() * d.x() + d.y() * d.y() > reach * reach) {
            line.push_back(ClipperLib::IntPoint(qRound(p.x() * scale), qRound(p.y() * scale)));
            a = b;
            last = p;
        }
    }
    return line;
}

// A piece's polygons back in the lines' integer units.
ClipperLib::Paths pieceToPaths(const QPainterPath& piece, double factor)
{
    ClipperLib::Paths paths;
    for (int i = 0; i < piece.elementCount(); ++i) {
        const QPainterPath::Element e = piece.elementAt(i);
        if (e.isMoveTo())
            paths.emplace_back();
        // Rounding undoes the division by factor and recovers the integers. A closing line back to
        // the start would show up here as an extra point and break an exact comparison.
        paths.back().push_back(ClipperLib::IntPoint(qRound64(e.x * factor), qRound64(e.y * factor)));
    }
    return paths;
}

// A closed rounded blob of four cubics around (x, y), as a glyph's outline gives.
QPainterPath blob(qreal x, qreal y, qreal r)
{
    // The last cubic ends exactly on this start point, so closing the subpath adds no further
    // line.
    QPainterPath path(QPointF(x + r, y));
    path.cubicTo(x + r, y + r * 0.6, x + r * 0.4, y + r, x, y + r);
    path.cubicTo(x - r * 0.8, y + r, x - r, y + r * 0.3, x - r, y);
    path.cubicTo(x - r, y - r * 0.7, x - r * 0.2, y - r, x, y - r);
    path.cubicTo(x + r * 0.5, y - r, x + r, y - r * 0.5, x + r, y);
    path.closeSubpath();
    return path;
}

} // namespace

// Needed for LinePaths to serve as a column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(LinePaths)

class TestPathKernels : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and data row, also after a failed one, so a
    // thread count set by one test does not carry over to the next.
    void cleanup() { ThreadUtil::setImageWorkerThreadCount(0); }

    void bothKernelsAreRegistered()
    {
        QVERIFY(imageKernel("PathToLinePath"));
        QVERIFY(imageKernel("PathToOutline"));
    }

    void straightSubpathGivesItsScaledPoints()
    {
        QPainterPath line(QPointF(1.04, 2.06));
        line.lineTo(3.5, -4.25);
        const QList<QPainterPath> src{line};
        LinePaths dst;
        ThreadUtil::runImageKernel("PathToLinePath", lineRequest(&src, &dst, 10, 100), 1);
        QCOMPARE(dst.size(), size_t(1));
        QCOMPARE(dst[0].size(), size_t(2));
        // 10.4 gives 10 and 20.6 gives 21. The last coordinate, -42.5, is expected as -42: a half
        // rounds upward, not away from zero.
        QCOMPARE(dst[0][0].X, ClipperLib::cInt(10));
        QCOMPARE(dst[0][0].Y, ClipperLib::cInt(21));
        QCOMPARE(dst[0][1].X, ClipperLib::cInt(35));
        QCOMPARE(dst[0][1].Y, ClipperLib::cInt(-42));
    }

    void curveSamplesAreQtsPercentPoints_data()
    {
        QTest::addColumn<QPointF>("p0");
        QTest::addColumn<QPointF>("p1");
        QTest::addColumn<QPointF>("p2");
        QTest::addColumn<QPointF>("p3");
        QTest::addColumn<double>("pathWidth");
        QTest::newRow("blob quarter") << QPointF(12.3, 0) << QPointF(12.3, 7.38) << QPointF(4.92, 12.3)
                                      << QPointF(0, 12.3) << 20.0;
        QTest::newRow("s curve") << QPointF(-40.17, 3.3) << QPointF(80.5, -90.25) << QPointF(-60.1, 95.7)
                                 << QPointF(70.33, 1.01) << 100.0;
        // This row and the next are one shape at two sizes. The derivative is zero at t = 0.5, so
        // the direction changes abruptly there. Widths 7 and 50 give reaches of 0.21 and 1.5.
        QTest::newRow("loop") << QPointF(0, 0) << QPointF(100, 100) << QPointF(0, 100) << QPointF(100, 0) << 7.0;
        QTest::newRow("cusp") << QPointF(0, 0) << QPointF(50, 50) << QPointF(0, 50) << QPointF(50, 0) << 50.0;
        QTest::newRow("almost one point") << QPointF(5, 5) << QPointF(5, 5) << QPointF(5, 5)
                                          << QPointF(5 + 1e-9, 5) << 10.0;
        // Here p1 - p0 is zero, so the first control leg gives no start direction.
        QTest::newRow("first control on the start") << QPointF(1, 2) << QPointF(1, 2) << QPointF(30.7, 2.2)
                                                    << QPointF(33.3, 40.9) << 30.0;
    }

    void curveSamplesAreQtsPercentPoints()
    {
        QFETCH(QPointF, p0);
        QFETCH(QPointF, p1);
        QFETCH(QPointF, p2);
        QFETCH(QPointF, p3);
        QFETCH(double, pathWidth);
        QPainterPath curve(p0);
        curve.cubicTo(p1, p2, p3);
        // Scale 1000 shows a deviation of a thousandth of a unit that scale 1 would usually round
        // away.
        for (double scale : {1.0, 10.0, 1000.0}) {
            const LinePath line = subpathToLinePath(curve, scale, pathWidth);
            const LinePath expected = referenceLine(curve, scale, pathWidth);
            QCOMPARE(line.size(), expected.size());
            for (size_t i = 0; i < line.size(); ++i) {
                QCOMPARE(line[i].X, expected[i].X);
                QCOMPARE(line[i].Y, expected[i].Y);
            }
        }
    }

    void curveEndsWithItsEndPoint()
    {
        // A huge path width and a gentle curve: only the end point is forced.
        QPainterPath curve(QPointF(0, 0));
        curve.cubicTo(QPointF(30, 1), QPointF(60, 1), QPointF(90, 0));
        // Width 1e6 gives a reach of 30000, far beyond the 90 units of the curve. Width 10 further
        // down gives 0.3, less than the 0.9 or so between samples.
        const LinePath line = subpathToLinePath(curve, 1, 1e6);
        // Start and end are the minimum. A further point can appear because the direction passes
        // from just below 360 degrees to just above 0, which the angle rule counts as a large
        // turn.
        QVERIFY(line.size() >= 2);
        QCOMPARE(line.back().X, ClipperLib::cInt(90));
        QCOMPARE(line.back().Y, ClipperLib::cInt(0));
        // A small width samples the curve densely.
        QVERIFY(subpathToLinePath(curve, 1, 10).size() > 20);
    }

    void coordinatesOutsideIntAreRefused_data()
    {
        QTest::addColumn<double>("x");
        QTest::newRow("above int") << 3e9;
        QTest::newRow("below int") << -3e9;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
    }
    void coordinatesOutsideIntAreRefused()
    {
        QFETCH(double, x);
        // Multiplied by 10 again, x is 3e9, past the int limit of 2147483647. NaN compares false
        // with both limits, so a test for too small or too large alone would accept it.
        QVERIFY(!scaledLinePoint(QPointF(x / 10, 0), 10));
        QVERIFY(!scaledLinePoint(QPointF(0, x / 10), 10));
        // QPainterPath itself drops points that are not finite; large finite ones reach us.
        if (qIsFinite(x)) {
            QPainterPath line(QPointF(0, 0));
            line.lineTo(x / 10, 5);
            // One bad point empties the whole line, even though its start (0, 0) is in range.
            QVERIFY(subpathToLinePath(line, 10, 100).empty());
        }
    }

    void singleLineWidensWithRoundCaps()
    {
        LinePaths src{{ClipperLib::IntPoint(0, 0), ClipperLib::IntPoint(1000, 0)}};
        QMap<int, QPainterPath> dst;
        QVector<int> index;
        const QVariantMap request{{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"index", ptr(&index)},
                                  {"factor", 10.0}, {"delta", 5.0}};
        ThreadUtil::runImageKernel("PathToOutline", request, 1);
        QCOMPARE(index, QVector<int>{0});
        QCOMPARE(dst.keys(), QList<int>{0});
        const QRectF bounds = dst.value(0).boundingRect();
        // In path units the line runs from 0 to 1000 / 10 = 100, so delta 5 widens it to -5 and
        // 105. The 0.2 leaves room for arcs made of short straight edges.
        QVERIFY(qAbs(bounds.left() + 5) < 0.2);
        QVERIFY(qAbs(bounds.right() - 105) < 0.2);
        QVERIFY(qAbs(bounds.top() + 5) < 0.2);
        QVERIFY(qAbs(bounds.bottom() - 5) < 0.2);
        // Round caps: the cap's corner is outside, its middle inside.
        QVERIFY(dst.value(0).contains(QPointF(-4.5, 0)));
        QVERIFY(!dst.value(0).contains(QPointF(-4.5, 4.5)));
    }

    // The band of many lines is one Clipper offset of all of them at once: the same polygons,
    // point for point, also where lines cross.
    void manyLinesGiveTheOneSweepOffset_data()
    {
        QTest::addColumn<LinePaths>("lines");
        QTest::addColumn<double>("delta");
        LinePaths grid;
        // Twenty rings to a row, 40 apart, with radii from 8 to 16, so bands of 10 overlap where
        // two neighbouring radii add up to more than 20. Width 2000 gives a reach of 60, so only
        // turns and end points keep samples.
        for (int i = 0; i < 300; ++i)
            grid.push_back(subpathToLinePath(blob((i % 20) * 40.0, (i / 20) * 40.0, 8 + (i * 7) % 9), 10, 2000));
        QTest::newRow("overlapping rings, more than one sweep of groups") << grid << 10.0;
        LinePaths hatch;
        for (int i = 0; i < 40; ++i) {
            hatch.push_back({ClipperLib::IntPoint(i * 97, 0), ClipperLib::IntPoint(4000 - i * 61, 3000)});
            hatch.push_back({ClipperLib::IntPoint(0, i * 73), ClipperLib::IntPoint(4000, 3000 - i * 53),
                             ClipperLib::IntPoint(2000, i * 11)});
        }
        QTest::newRow("crossing open lines") << hatch << 3.0;
        LinePaths nested;
        for (int i = 0; i < 12; ++i) {
            // Neighbouring squares lie 100 units apart and delta 6 at factor 10 reaches 60 from
            // each, so their bands overlap by 20. The first corner is repeated because the lines
            // count as open.
            const ClipperLib::cInt a = 100 * i, b = 3000 - 100 * i;
            nested.push_back({ClipperLib::IntPoint(a, a), ClipperLib::IntPoint(b, a), ClipperLib::IntPoint(b, b),
                              ClipperLib::IntPoint(a, b), ClipperLib::IntPoint(a, a)});
        }
        QTest::newRow("nested squares, some gaps bridged") << nested << 6.0;
    }
    void manyLinesGiveTheOneSweepOffset()
    {
        QFETCH(LinePaths, lines);
        QFETCH(double, delta);
        // One thread means one band, so all lines end up in the single piece with key 0.
        ThreadUtil::setImageWorkerThreadCount(1);
        QMap<int, QPainterPath> dst;
        QVector<int> index;
        const QVariantMap request{{"src", ptr(&lines)}, {"dst", ptr(&dst)}, {"index", ptr(&index)},
                                  {"factor", 10.0}, {"delta", delta}};
        ThreadUtil::runImageKernel("PathToOutline", request, int(lines.size()));
        QCOMPARE(dst.keys(), QList<int>{0});
        const ClipperLib::Paths ours = pieceToPaths(dst.value(0), 10);

        // The second argument is the arc tolerance, which sets how many points round joins and
        // caps get. The kernel has to use the same value to match point for point.
        ClipperLib::ClipperOffset offsetter(2.0, 1.0);
        offsetter.AddPaths(lines, ClipperLib::jtRound, ClipperLib::etOpenRound);
        ClipperLib::Paths reference;
        offsetter.Execute(reference, delta * 10);
        QCOMPARE(ours.size(), reference.size());
        for (size_t k = 0; k < ours.size(); ++k)
            QVERIFY2(ours[k] == reference[k], qPrintable(QString("polygon %1").arg(k)));
    }

    void bandsAreKeyedByTheirFirstItem()
    {
        ThreadUtil::setImageWorkerThreadCount(4);
        LinePaths src;
        for (int i = 0; i < 8; ++i)
            src.push_back({ClipperLib::IntPoint(0, i * 100), ClipperLib::IntPoint(50, i * 100)});
        QMap<int, QPainterPath> dst;
        QVector<int> index;
        const QVariantMap request{{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"index", ptr(&index)},
                                  {"factor", 10.0}, {"delta", 1.0}};
        ThreadUtil::runImageKernel("PathToOutline", request, 8);
        // Bands may finish in any order, so the index is sorted first; QMap keys are sorted
        // already. Eight items over four threads make pairs that start at 0, 2, 4 and 6.
        std::sort(index.begin(), index.end());
        QCOMPARE(index, (QVector<int>{0, 2, 4, 6}));
        QCOMPARE(dst.keys(), (QList<int>{0, 2, 4, 6}));
    }

    void unboundedDistanceGivesEmptyPiece()
    {
        LinePaths src{{ClipperLib::IntPoint(0, 0), ClipperLib::IntPoint(10, 0)}};
        QMap<int, QPainterPath> dst;
        QVector<int> index;
        const QVariantMap request{{"src", ptr(&src)}, {"dst", ptr(&dst)}, {"index", ptr(&index)},
                                  {"factor", 10.0}, {"delta", 1e300}};
        ThreadUtil::runImageKernel("PathToOutline", request, 1);
        // A missing key also yields an empty path from value(0), so either outcome passes. A
        // distance of 1e300 * 10 lies far past any integer coordinate.
        QVERIFY(dst.value(0).isEmpty());
    }

    void numberInPlaceOfPointerDoesNothing()
    {
        const QVariantMap request{{"src", 12345}, {"dst", 678}, {"scale", 10.0}, {"pathWidth", 1.0}};
        // No check follows: the test passes when both calls return without using 12345 as an
        // address.
        ThreadUtil::runImageKernel("PathToLinePath", request, 3);
        QVariantMap outline{{"src", 12345}, {"dst", 678}, {"index", 9}, {"factor", 10.0}, {"delta", 1.0}};
        ThreadUtil::runImageKernel("PathToOutline", outline, 3);
    }
};

QTEST_GUILESS_MAIN(TestPathKernels)
#include "tst_pathkernels.moc"
