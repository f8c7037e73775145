/*
 * Tests the geometry that turns a path into a band around its line, and into the side faces swept
 * when the path is shifted. The outline tests check extents and single points, and compare the
 * shape made with one worker thread to that made with sixteen. The extrusion tests look at how
 * edges are grouped into faces by their orientation. The last ones check how a cubic segment is
 * cut into short pieces that join exactly.
 */
#include "editor/objects/CubicSegment.h"
#include "editor/objects/PathOutline.h"
#include "imageworker/ThreadUtil.h"

#include <QPainterPath>
#include <QtTest>

class TestPathOutline : public QObject {
    Q_OBJECT
private slots:
    // The thread count is shared state; resetting it here also covers a test that failed and
    // returned early.
    void cleanup() { ThreadUtil::setImageWorkerThreadCount(0); }

    void squareOutlineHasRoundCorners_data()
    {
        QTest::addColumn<int>("threads");
        QTest::newRow("1 thread") << 1;
        QTest::newRow("16 threads") << 16;
    }
    void squareOutlineHasRoundCorners()
    {
        QFETCH(int, threads);
        ThreadUtil::setImageWorkerThreadCount(threads);
        QPainterPath square;
        square.addRect(0, 0, 100, 100);
        const QPainterPath outline = pathToOutline(square, 5, 100);
        const QRectF b = outline.boundingRect();
        QVERIFY2(qAbs(b.x() + 5) < 0.15 && qAbs(b.y() + 5) < 0.15, qPrintable(QString("%1 %2").arg(b.x()).arg(b.y())));
        QVERIFY(qAbs(b.width() - 110) < 0.3 && qAbs(b.height() - 110) < 0.3);
        // Corners are rounded: beyond the corner's circle is outside, inside it is band.
        QVERIFY(!outline.contains(QPointF(-4, -4)));
        // (-3, -3) is 4.24 from the corner and so within the reach of 5, while (-4, -4) is 5.66
        // away; a square corner would contain both.
        QVERIFY(outline.contains(QPointF(-3, -3)));
        QVERIFY(outline.contains(QPointF(-4.5, 50)));
        QVERIFY(outline.contains(QPointF(104.5, 50)));
        // The band is a ring: the middle of the square is not part of it.
        QVERIFY(!outline.contains(QPointF(50, 50)));
    }

    void sameOutlineForAnyBandCount()
    {
        QPainterPath path;
        for (int i = 0; i < 20; ++i)
            path.addEllipse(QPointF(i * 7.0, (i % 3) * 9.0), 6, 4);
        ThreadUtil::setImageWorkerThreadCount(1);
        const QPainterPath one = pathToOutline(path, 2, 50);
        ThreadUtil::setImageWorkerThreadCount(16);
        const QPainterPath many = pathToOutline(path, 2, 50);
        QVERIFY(!one.isEmpty());
        // Compared by points and not by path elements, since different splits may build the same
        // shape from different pieces. The quarter offset keeps the samples off whole coordinates.
        for (int y = -8; y < 30; y += 1)
            for (int x = -10; x < 150; x += 1)
                QCOMPARE(many.contains(QPointF(x + 0.25, y + 0.25)), one.contains(QPointF(x + 0.25, y + 0.25)));
    }

    void emptyPathGivesNothing()
    {
        QVERIFY(pathToOutline(QPainterPath(), 5, 100).isEmpty());
        QVERIFY(pathToLinePaths(QPainterPath(), 10, 100).empty());
        QVERIFY(extrudePath(QPainterPath(), QPainterPath()).isEmpty());
    }

    void separateSubpathsAreUnited()
    {
        QPainterPath two;
        two.moveTo(0, 0);
        two.lineTo(10, 0);
        two.moveTo(12, 0);
        two.lineTo(22, 0);
        QCOMPARE(PathOutline::splitSubpaths(two).size(), 2);
        const QPainterPath outline = pathToOutline(two, 2, 20);
        // The gap of 2 is bridged by two bands of 2.
        QVERIFY(outline.contains(QPointF(11, 0)));
        QVERIFY(outline.contains(QPointF(-1.5, 0)));
        // The point is 2.55 from the end at (0, 0), so a round end of radius 2 leaves it out; a
        // square one would take it in.
        QVERIFY(!outline.contains(QPointF(-1.8, 1.8)));
    }

    void rectangleExtrudesIntoThreeFaces()
    {
        QPainterPath nearRect;
        nearRect.addRect(0, 0, 100, 50);
        const QPainterPath farRect = nearRect.translated(10, 10);
        const QList<QPainterPath> faces = extrudePaths({nearRect}, {farRect});
        // Drawn from (0, 0), the four edges read 1, 0, 0, 1 by the sign faceOrientation uses
        // against the shift (10, 10). Three runs of equal sign fit the three faces; top and left
        // stay apart because the path starts between them.
        QCOMPARE(faces.size(), 3);
        // The top edge's face, the right and bottom edges together, the left edge's.
        QVERIFY(faces[0].contains(QPointF(50, 4)));
        QVERIFY(faces[1].contains(QPointF(104, 30)));
        QVERIFY(faces[1].contains(QPointF(50, 55)));
        QVERIFY(faces[2].contains(QPointF(4, 30)));
    }

    void circleIsCutAtItsSilhouette()
    {
        QPainterPath circle;
        circle.addEllipse(QPointF(0, 0), 50, 50);
        const QList<QPainterPath> faces = extrudePath(circle, circle.translated(30, 30));
        QVERIFY(faces.size() >= 4);
        for (const QPainterPath& face : faces)
            QVERIFY(!face.isEmpty());
    }

    void orientationOfDegenerateSegmentIsZero()
    {
        QCOMPARE(PathOutline::faceOrientation(QPointF(1, 1), QPointF(1, 1), QPointF(5, 5)), 0);
        QCOMPARE(PathOutline::faceOrientation(QPointF(1, 1), QPointF(0, 0), QPointF(1, 1)), 0);
        QCOMPARE(PathOutline::faceOrientation(QPointF(0, 0), QPointF(0, 100), QPointF(10, 110)), 0);
        QCOMPARE(PathOutline::faceOrientation(QPointF(100, 100), QPointF(100, 0), QPointF(110, 10)), 1);
    }

    void subdivideHalvesLongStraightSegment()
    {
        const CubicSegment straight(QPointF(0, 0), QPointF(10, 0), QPointF(20, 0), QPointF(30, 0));
        std::vector<CubicSegment> out;
        straight.subdivide(15, out);
        // The length 30 is over the limit of 15, so it is halved once; pieces of exactly 15 are
        // left whole.
        QCOMPARE(out.size(), size_t(2));
        QCOMPARE(out[0].points[0], QPointF(0, 0));
        QCOMPARE(out[0].points[3], QPointF(15, 0));
        QCOMPARE(out[1].points[0], QPointF(15, 0));
        QCOMPARE(out[1].points[3], QPointF(30, 0));

        out.clear();
        straight.subdivide(30, out);
        QCOMPARE(out.size(), size_t(1));
        QCOMPARE(out[0].points[2], QPointF(20, 0));
    }

    void subdividePiecesStayShortAndInOrder()
    {
        const CubicSegment curve(QPointF(0, 0), QPointF(0, 100), QPointF(100, 100), QPointF(100, 0));
        std::vector<CubicSegment> out;
        curve.subdivide(10, out);
        QVERIFY(out.size() > 8);
        QCOMPARE(out.front().points[0], QPointF(0, 0));
        QCOMPARE(out.back().points[3], QPointF(100, 0));
        for (size_t i = 1; i < out.size(); ++i)
            QCOMPARE(out[i].points[0], out[i - 1].points[3]);
        // At 0.5 the weights are 1, 3, 3, 1 over 8: x = (300 + 100) / 8 = 50 and y = (300 + 300) /
        // 8 = 75.
        QCOMPARE(curve.pointAt(0.5), QPointF(50, 75));
    }
};

QTEST_MAIN(TestPathOutline)
#include "tst_pathoutline.moc"
