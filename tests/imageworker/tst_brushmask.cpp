/*
 * Checks brush strokes painted into an Alpha8 mask, from single dabs through smeared runs of dabs
 * to whole paths. Stamped shapes are compared byte for byte with a plain reference stroke built
 * here from the same dab and smear functions, and the round brush with a QPainter stroke, within a
 * tolerance. Many tests repeat the drawing at several thread counts, a setting shared by the whole
 * process that is put back after each test. Damaged strokes, the cursor outline and the shape icon
 * are covered too.
 */
#include "imageworker/BrushMask.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// The fill is needed: a new QImage of a given size holds whatever was in its memory.
QImage blank(int w, int h)
{
    QImage mask(w, h, QImage::Format_Alpha8);
    mask.fill(0);
    return mask;
}

// Needs at least one point, as first() may not be called on an empty vector.
QPainterPath line(const QVector<QPointF>& points)
{
    QPainterPath path;
    path.moveTo(points.first());
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    return path;
}

// A null rectangle stands for the whole mask, another one is clipped to it. An int is wide enough:
// the largest mask summed here, 280 x 200, gives at most 14280000.
int sum(const QImage& mask, const QRect& r = QRect())
{
    const QRect area = r.isNull() ? mask.rect() : r.intersected(mask.rect());
    int total = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            total += mask.constScanLine(y)[x];
    return total;
}

uchar at(const QImage& mask, int x, int y)
{
    return mask.constScanLine(y)[x];
}

// The rectangle of non-zero bytes.
QRect coverageRect(const QImage& mask)
{
    // Starts null, and uniting with a null rectangle gives the other one, so the first covered
    // pixel sets the result. An empty mask gives a null rectangle.
    QRect r;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (at(mask, x, y))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// The stroke stamped in one band: each dab (or smear level) drawn source-over at its centre into
// one layer the size of the mask, the layer then drawn source-over (adding) or destination-out
// (erasing) onto the mask.
void referenceStroke(QImage& mask, const QPainterPath& path, float radius, const QString& shape, int angle, bool add)
{
    // The dabs gather in a layer of their own and the layer goes onto the mask once. Stamped
    // straight onto the mask, overlapping soft edges would meet what the mask held before instead
    // of each other.
    const QImage dab = makeBrushDab(shape, radius, float(angle));
    QImage layer = blank(mask.width(), mask.height());
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing, true);
    lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
    auto stamp = [&](const QImage& tip, double x, double y) {
        lp.drawImage(QPointF(x - tip.width() * 0.5, y - tip.height() * 0.5), tip);
    };
    // Joins each element to the next by a straight line, whatever its type, so it suits only paths
    // made of one moveTo followed by lineTo calls.
    for (int i = 0; i + 1 < path.elementCount(); ++i) {
        // The coordinates are rounded to float before the double arithmetic, as the kernel is
        // handed floats. Without this the dabs would sit at slightly different places and the byte
        // comparison could fail.
        const double ax = float(path.elementAt(i).x), ay = float(path.elementAt(i).y);
        const double bx = float(path.elementAt(i + 1).x), by = float(path.elementAt(i + 1).y);
        // The direction runs from the segment's second point to its first, so t = 0 is at b and t
        // = length at a.
        const double dx = ax - bx, dy = ay - by, length = std::sqrt(dx * dx + dy * dy);
        const int p = brushSmearLevelCount(length);
        QList<QImage> levels;
        buildSmearLevels(levels, QVector2D(float(dx), float(dy)), 0.3, p, dab);
        double t = 0.0;
        // A segment of no length skips the loop, which also keeps the divisions by length from
        // dividing by zero; only the closing dab is stamped.
        while (length > 0.0 && t <= length) {
            // Takes the largest level whose last dab still lies on the segment, or -1 for a single
            // dab. With length 2 there is one level, of two dabs: pairs start at 0, 0.6 and 1.2,
            // at 1.8 a pair would end at 2.1, so a single dab goes there.
            int k = p - 1;
            while (k >= 0 && t + ((1 << (k + 1)) - 1) * 0.3 > length)
                --k;
            if (k >= 0) {
                // e is the place of the run's last dab, and the level is centred halfway between t
                // and e. For k = 1 at t = 0 the dabs are at 0, 0.3, 0.6 and 0.9, the centre is
                // 0.45, and the next run starts at 1.2.
                const double e = t + ((1 << (k + 1)) - 1) * 0.3;
                stamp(levels[k], bx + dx * (t + e) * 0.5 / length, by + dy * (t + e) * 0.5 / length);
                t += (1 << (k + 1)) * 0.3;
            } else {
                stamp(dab, bx + dx * t / length, by + dy * t / length);
                t += 0.3;
            }
        }
        // The steps of 0.3 seldom land on the first point, so it gets its own dab.
        stamp(dab, ax, ay);
    }
    lp.end();
    QPainter mp(&mask);
    // Destination-out keeps the share of the mask that the layer leaves uncovered: a mask byte of
    // 200 becomes 0 under a layer byte of 255 and stays 200 under 0.
    mp.setCompositionMode(add ? QPainter::CompositionMode_SourceOver : QPainter::CompositionMode_DestinationOut);
    mp.drawImage(0, 0, layer);
}

} // namespace

class TestBrushMask : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, even one that failed, so later tests do not inherit a thread
    // count.
    void cleanup() { ThreadUtil::setImageWorkerThreadCount(0); }

    void dabSides_data()
    {
        // A side of 0 marks rows where no dab may come back. The side is twice the radius cut to a
        // whole number, 21.2 to 21; code 14 adds one, giving 22 here and 41 at radius 20. The code
        // is read as a number, so "14" and "014" are the same shape.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<float>("radius");
        QTest::addColumn<int>("side");
        for (int code = 0; code <= 7; ++code)
            QTest::addRow("code %d radius 10.6 is 21 wide", code) << QString::number(code) << 10.6f << 21;
        QTest::newRow("code 14 is one wider") << "014" << 10.6f << 22;
        QTest::newRow("code 14 at radius 20") << "14" << 20.0f << 41;
        QTest::newRow("unknown code 8 is null") << "008" << 10.0f << 0;
        QTest::newRow("unknown code 13 is null") << "013" << 10.0f << 0;
        QTest::newRow("text reads as code 0") << "abc" << 5.0f << 10;
    }

    void dabSides()
    {
        QFETCH(QString, shape);
        QFETCH(float, radius);
        QFETCH(int, side);
        const QImage dab = makeBrushDab(shape, radius, 0.0f);
        if (side == 0) {
            QVERIFY(dab.isNull());
            return;
        }
        QCOMPARE(dab.size(), QSize(side, side));
        QCOMPARE(dab.format(), QImage::Format_Alpha8);
        QVERIFY(sum(dab) > 0);
    }

    void flatEllipseIsTurned135()
    {
        // At angle 0 the ellipse's long axis runs from the bottom-left to the top-right corner.
        const QImage dab = makeBrushDab(QStringLiteral("002"), 20.0f, 0.0f);
        // (33, 6) is about 19 pixels from the centre along the long axis, just inside its end,
        // while (6, 6) is as far out across the narrow axis.
        QVERIFY(at(dab, 33, 6) > 128);
        QVERIFY(at(dab, 6, 33) > 128);
        QVERIFY(at(dab, 6, 6) == 0);
        QVERIFY(at(dab, 33, 33) == 0);
        // Turned by a further 45° it lies level.
        const QImage level = makeBrushDab(QStringLiteral("002"), 20.0f, 45.0f);
        // The turns add up to 180°, which for an ellipse is the same as lying level.
        QVERIFY(at(level, 2, 20) > 128);
        QVERIFY(at(level, 20, 4) == 0);
    }

    void smearLevels_data()
    {
        // Level n is first used at 0.93 x (2^n - 1) pixels: 0.93, then 0.93 x 3 = 2.79, 0.93 x 7 =
        // 6.51 and so on to 0.93 x 255 = 237.15. Eight is the most, however long the segment.
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("levels");
        QTest::newRow("0.92 single dabs") << 0.92 << 0;
        QTest::newRow("0.93 one level") << 0.93 << 1;
        QTest::newRow("2.79 two levels") << 2.79 << 2;
        QTest::newRow("6.51 three") << 6.51 << 3;
        QTest::newRow("13.95 four") << 13.95 << 4;
        QTest::newRow("28.83 five") << 28.83 << 5;
        QTest::newRow("58.59 six") << 58.59 << 6;
        QTest::newRow("118.11 seven") << 118.11 << 7;
        QTest::newRow("237.15 eight") << 237.15 << 8;
        QTest::newRow("5000 still eight") << 5000.0 << 8;
    }

    void smearLevels()
    {
        QFETCH(double, length);
        QFETCH(int, levels);
        QCOMPARE(brushSmearLevelCount(length), levels);
    }

    void largestLevelHolds256Dabs()
    {
        const QImage dab = makeBrushDab(QStringLiteral("004"), 4.0f, 0.0f);
        QList<QImage> levels;
        // Smearing along x only makes the growth visible in the width alone.
        buildSmearLevels(levels, QVector2D(1, 0), 0.3, 8, dab);
        QCOMPARE(levels.size(), 8);
        // Level k spans (2^(k+1) - 1) x 0.3 pixels beyond one dab along the direction.
        const QRect one = coverageRect(dab);
        for (int k = 0; k < 8; ++k) {
            // Level k is made of m = 2^(k+1) dabs, so there are m - 1 gaps of 0.3 between them. A
            // pixel of tolerance allows for partly covered columns at the ends, while the height
            // must be exactly that of one dab.
            const int m = 1 << (k + 1);
            const QRect r = coverageRect(levels[k]);
            QVERIFY2(qAbs(r.width() - (one.width() + (m - 1) * 0.3)) <= 1.0, qPrintable(QString::number(k)));
            QCOMPARE(r.height(), one.height());
        }
        // 256 dabs 0.3 apart reach 76.5 pixels further than one dab.
        QVERIFY(coverageRect(levels[7]).width() >= one.width() + 76);
    }

    // Dabs build up source-over at their centres, and the bands' split of the rows changes no byte.
    void stampsAsOneBandSourceOver_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("add");
        QTest::newRow("ellipse adding") << "002" << true;
        QTest::newRow("ellipse erasing") << "002" << false;
        QTest::newRow("square adding") << "004" << true;
        QTest::newRow("square erasing") << "004" << false;
        QTest::newRow("rectangle adding") << "014" << true;
        QTest::newRow("rectangle erasing") << "014" << false;
    }

    void stampsAsOneBandSourceOver()
    {
        QFETCH(QString, shape);
        QFETCH(bool, add);
        // Short pointer steps, a pause (two equal points) and one long jump of eight levels.
        QPainterPath path;
        path.moveTo(20.3, 30.7);
        for (int i = 1; i < 40; ++i)
            path.lineTo(20.3 + i * 3.7, 60 + 25 * std::sin(i * 0.3));
        path.lineTo(20.3 + 39 * 3.7, 60 + 25 * std::sin(39 * 0.3));
        // This segment and the next are both longer than 237.15, the length from which all eight
        // levels are in use, and they cross the rows of the mask at a slant, so they pass through
        // several bands.
        path.lineTo(420.6, 150.2);
        path.lineTo(40.1, 170.9);
        // A mask already holding some coverage: a ramp across it.
        QImage start = blank(460, 200);
        // The ramp runs from 0 to 119 for adding and from 255 down to 196 for erasing, so the
        // stroke has something to change at each column and the blending with earlier coverage is
        // tested, not just the stroke's shape.
        for (int y = 0; y < start.height(); ++y)
            for (int x = 0; x < start.width(); ++x)
                start.scanLine(y)[x] = uchar(add ? x * 120 / start.width() : 255 - x * 60 / start.width());
        QImage expected = start.copy();
        referenceStroke(expected, path, 9.5f, shape, 30, add);
        // Guards the comparison below: if the reference drew nothing, a kernel that draws nothing
        // would pass.
        QVERIFY(expected != start);
        for (int threads : {1, 3, 8}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QImage mask = start.copy();
            drawBrushMask(mask, path, 9.5f, shape, 30, add);
            // Counts the differing pixels and the largest difference only for the message; a
            // single one fails the test.
            int differ = 0, worst = 0;
            for (int y = 0; y < mask.height(); ++y)
                for (int x = 0; x < mask.width(); ++x) {
                    const int d = qAbs(int(at(mask, x, y)) - int(at(expected, x, y)));
                    differ += d ? 1 : 0;
                    worst = std::max(worst, d);
                }
            QVERIFY2(differ == 0, qPrintable(QStringLiteral("%1 threads: %2 pixels differ, by up to %3")
                                                     .arg(threads)
                                                     .arg(differ)
                                                     .arg(worst)));
            // The kernel run without the front end's shared levels builds its own: the same mask.
            QImage direct = start.copy();
            // The direct run has to do what drawBrushMask otherwise does for it: make the dab,
            // flatten the path and set up the painter.
            QImage dab = makeBrushDab(shape, 9.5f, 30.0f);
            std::vector<float> points;
            // Four floats per segment, both its ends, which is why the segment count is the size
            // divided by 4. The vector must not grow once its data pointer is in the parameters.
            for (int i = 0; i + 1 < path.elementCount(); ++i)
                points.insert(points.end(), {float(path.elementAt(i).x), float(path.elementAt(i).y),
                                             float(path.elementAt(i + 1).x), float(path.elementAt(i + 1).y)});
            // The caller owns this painter and its modes; it must stay active on the image until
            // the kernel has returned.
            QPainter painter(&direct);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            const QVariantMap parameters{
                    {"width", direct.width()},
                    {"height", direct.height()},
                    {"painter", QVariant::fromValue(static_cast<void*>(&painter))},
                    {"mask", QVariant::fromValue(static_cast<void*>(&dab))},
                    {"points", QVariant::fromValue(static_cast<void*>(points.data()))},
                    {"segments", int(points.size() / 4)},
                    {"top", 0},
                    {"add", add}};
            ThreadUtil::runImageKernel(QStringLiteral("DrawBrushMask"), parameters, direct.height());
            // Painting is finished before the image is compared.
            painter.end();
            QVERIFY2(direct == expected, qPrintable(QStringLiteral("kernel alone, %1 threads").arg(threads)));
        }
    }

    void twoEqualPointsStampOneDab()
    {
        QImage mask = blank(64, 64);
        // The dab is 12 wide, so centred on 30 it starts at pixel 24 exactly. At a whole position
        // it is copied without resampling, which is why the sums can be equal and not merely
        // close.
        drawBrushMask(mask, line({{30, 30}, {30, 30}}), 6.0f, QStringLiteral("004"), 0, true);
        const QImage dab = makeBrushDab(QStringLiteral("004"), 6.0f, 0.0f);
        QCOMPARE(sum(mask), sum(dab));
        QCOMPARE(coverageRect(mask), coverageRect(dab).translated(30 - dab.width() / 2, 30 - dab.height() / 2));
    }

    void segmentCoverage_data()
    {
        // The square reaches 3.54 each way from its centre. From x = 10 to 50 that is 6.46 to
        // 53.54, pixels 6 to 53, hence the width of 48; across the stroke it is 16.46 to 23.54, a
        // height of 8. The row drawn backwards expects the same rectangle. The short segment of
        // 0.5 is below the first smear level, and the diagonal of about 87.7 uses six.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QRect>("covered");
        // The square of radius 5 is 7.07 wide: a dab at (10, 20) covers 6..13.
        QTest::newRow("square along x") << "004" << QPointF(10, 20) << QPointF(50, 20) << QRect(6, 16, 48, 8);
        QTest::newRow("square along y") << "004" << QPointF(20, 10) << QPointF(20, 50) << QRect(16, 6, 8, 48);
        QTest::newRow("square backwards") << "004" << QPointF(50, 20) << QPointF(10, 20) << QRect(6, 16, 48, 8);
        QTest::newRow("short segment") << "004" << QPointF(20, 20) << QPointF(20.5, 20) << QRect(16, 16, 8, 8);
        QTest::newRow("long diagonal") << "004" << QPointF(8, 8) << QPointF(70, 70) << QRect(4, 4, 70, 70);
    }

    void segmentCoverage()
    {
        QFETCH(QString, shape);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QRect, covered);
        QImage mask = blank(80, 80);
        drawBrushMask(mask, line({from, to}), 5.0f, shape, 0, true);
        const QRect r = coverageRect(mask);
        // One pixel of play on each side, since a faintly covered edge pixel may round to zero or
        // not.
        QVERIFY2(qAbs(r.left() - covered.left()) <= 1 && qAbs(r.right() - covered.right()) <= 1
                         && qAbs(r.top() - covered.top()) <= 1 && qAbs(r.bottom() - covered.bottom()) <= 1,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
        // Inside the stroke the coverage is whole.
        QCOMPARE(int(at(mask, covered.center().x(), covered.center().y())), 255);
    }

    void roundBrushStrokesWithRoundCaps()
    {
        QImage mask = blank(100, 60);
        // An empty shape is the round brush. The band covers y from 20 to 40 and the caps reach x
        // = 10 and x = 90, so (12, 30) is inside, while (5, 30) and (50, 45) are outside.
        drawBrushMask(mask, line({{20, 30}, {80, 30}}), 10.0f, QString(), 0, true);
        QCOMPARE(int(at(mask, 50, 30)), 255);
        QCOMPARE(int(at(mask, 12, 30)), 255); // the round cap
        QCOMPARE(int(at(mask, 50, 45)), 0);
        QCOMPARE(int(at(mask, 5, 30)), 0);
        // Erasing with the round brush clears a band through it.
        drawBrushMask(mask, line({{50, 0}, {50, 60}}), 3.0f, QStringLiteral("000"), 0, false);
        // The erased band is only about 6 wide around x = 50, so the coverage at x = 30 must be
        // left whole.
        QCOMPARE(int(at(mask, 50, 30)), 0);
        QCOMPARE(int(at(mask, 30, 30)), 255);
    }

    // The round brush is drawn like QPainter's stroke of the path with round caps and joins.
    void roundBrushMatchesPainterStroke_data()
    {
        QTest::addColumn<float>("radius");
        QTest::addColumn<bool>("add");
        QTest::newRow("thin adding") << 1.5f << true;
        QTest::newRow("radius 12 adding") << 12.0f << true;
        QTest::newRow("radius 30 erasing") << 30.0f << false;
    }

    void roundBrushMatchesPainterStroke()
    {
        QFETCH(float, radius);
        QFETCH(bool, add);
        // Two separate parts, the second a curve: the brush must not draw a line from (60, 140) to
        // (150, 150), and must follow the curve rather than its control points.
        QPainterPath path;
        path.moveTo(20, 30);
        path.lineTo(180, 60);
        path.lineTo(60, 140);
        path.moveTo(150, 150);
        path.cubicTo(200, 100, 220, 180, 250, 150);
        QImage ours = blank(280, 200);
        if (!add)
            ours.fill(255);
        // Copied before either stroke is drawn, so both start from the same bytes.
        QImage painted = ours.copy();
        drawBrushMask(ours, path, radius, QStringLiteral("000"), 0, add);
        {
            QPainter painter(&painted);
            painter.setRenderHint(QPainter::Antialiasing, true);
            // The pen width is cut to a whole number, 3 for radius 1.5. Only the colour's alpha
            // counts in an Alpha8 image, and in Source mode it replaces what is there, so the
            // transparent pen writes 0. With source-over a transparent pen would change nothing.
            painter.setPen(QPen(add ? QColor(Qt::white) : QColor(0, 0, 0, 0), int(2 * radius), Qt::SolidLine,
                                Qt::RoundCap, Qt::RoundJoin));
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawPath(path);
        }
        int far = 0;
        // Pixels on the outline may differ by rounding, so only a difference above 96 counts, and
        // a few of those are let through.
        for (int y = 0; y < ours.height(); ++y)
            for (int x = 0; x < ours.width(); ++x)
                far += qAbs(int(at(ours, x, y)) - int(at(painted, x, y))) > 96 ? 1 : 0;
        QVERIFY2(far < 40, qPrintable(QString::number(far)));
        // The totals may differ by 200 full pixels, and when adding by another fiftieth of the
        // painted sum. When erasing, the blank 1 x 1 image makes that second part zero.
        QVERIFY(qAbs(sum(ours) - sum(painted)) < sum(add ? painted : blank(1, 1)) / 50 + 255 * 200);
        // Rows are independent: any band count gives the same bytes.
        ThreadUtil::setImageWorkerThreadCount(1);
        QImage single = blank(280, 200);
        if (!add)
            single.fill(255);
        drawBrushMask(single, path, radius, QStringLiteral("000"), 0, add);
        ThreadUtil::setImageWorkerThreadCount(16);
        // The copy only supplies the size and format; the fill puts back the starting state.
        QImage many = single.copy();
        many.fill(add ? 0 : 255);
        drawBrushMask(many, path, radius, QStringLiteral("000"), 0, add);
        QCOMPARE(many, single);
    }

    void erasingStaysInsideDirtyRect()
    {
        QImage mask = blank(120, 80);
        mask.fill(200);
        const QImage before = mask.copy();
        drawBrushMask(mask, line({{40, 40}, {60, 40}}), 5.0f, QStringLiteral("004"), 0, false);
        // Shows that something was erased, without which the check of the surroundings would pass
        // for a stroke that does nothing.
        QCOMPARE(int(at(mask, 50, 40)), 0);
        // Outside the stroke grown by the dab and a pixel nothing changed.
        const QRect dirty(40 - 5 - 2, 40 - 5 - 2, 20 + 10 + 4, 10 + 4);
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                if (!dirty.contains(x, y))
                    QCOMPARE(at(mask, x, y), at(before, x, y));
    }

    void sameMaskAtAnyThreadCount_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("add");
        QTest::newRow("ellipse adding") << "002" << true;
        QTest::newRow("square erasing") << "004" << false;
        QTest::newRow("rectangle adding") << "014" << true;
        QTest::newRow("star adding") << "001" << true;
    }

    void sameMaskAtAnyThreadCount()
    {
        QFETCH(QString, shape);
        QFETCH(bool, add);
        // The wave reaches x = 322.7 and stays between y = 10 and 70, so with a radius of 7.5 the
        // whole stroke lies within the mask.
        QPainterPath path;
        path.moveTo(10, 10);
        for (int i = 1; i < 60; ++i)
            path.lineTo(10 + i * 5.3, 40 + 30 * std::sin(i * 0.4));
        QImage reference;
        for (int threads : {1, 3, 16}) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            QImage mask = blank(340, 90);
            if (!add)
                mask.fill(255);
            drawBrushMask(mask, path, 7.5f, shape, 30, add);
            // The mask must differ from its starting state, or three untouched masks would count
            // as equal. The first round, with one thread, then becomes the reference for the
            // others.
            QVERIFY(sum(mask) != (add ? 0 : 255 * 340 * 90));
            if (reference.isNull())
                reference = mask;
            else
                QVERIFY2(mask == reference, qPrintable(QStringLiteral("%1 threads").arg(threads)));
        }
    }

    // Stored stroke records can hold anything; each of these must end promptly and draw at most
    // the mask.
    void badStrokesAreBounded_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<float>("radius");
        QTest::addColumn<QPointF>("far");
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Both roads are tried: "000" is stroked as a round line, "002" is stamped dab by dab.
        for (const char* shape : {"000", "002"}) {
            QTest::addRow("%s NaN radius", shape) << shape << nan << QPointF(50, 50);
            QTest::addRow("%s negative radius", shape) << shape << -4.0f << QPointF(50, 50);
            QTest::addRow("%s radius 1e7", shape) << shape << 1.0e7f << QPointF(50, 50);
            // At 0.3 per dab this cannot be walked from end to end: even 256 dabs at a time it
            // would take some 1.8e10 stamps for each of the two long segments.
            QTest::addRow("%s point 1e12 away", shape) << shape << 6.0f << QPointF(1e12, -1e12);
            QTest::addRow("%s point not finite", shape) << shape << 6.0f
                                                       << QPointF(std::numeric_limits<double>::infinity(), 3);
        }
    }

    void badStrokesAreBounded()
    {
        QFETCH(QString, shape);
        QFETCH(float, radius);
        QFETCH(QPointF, far);
        QImage mask = blank(200, 120);
        drawBrushMask(mask, line({{20, 20}, far, {150, 100}}), radius, shape, 0, true);
        // The comparison is exact because the radius comes from the same float literal. For the
        // ellipse only the stroke's first point is checked.
        if (radius == 1.0e7f)
            QCOMPARE(int(at(mask, 20, 20)), 255);
        if (radius == 1.0e7f && shape == QLatin1String("000"))
            QCOMPARE(int(at(mask, 199, 119)), 255); // a huge round brush covers the mask
        // A radius that is not a number or is negative must leave the mask empty. The rows with a
        // far or infinite point check no pixel: they pass by returning without a crash.
        if (!std::isfinite(radius) || radius < 0)
            QCOMPARE(sum(mask), 0);
    }

    void outlineDrawsOnlyItsCodes_data()
    {
        // Only codes 2, 3, 4 and 14 have an outline; for the others the call must leave the image
        // fully transparent.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("000 none") << "000" << false;
        QTest::newRow("001 none") << "001" << false;
        QTest::newRow("002 ellipse") << "002" << true;
        QTest::newRow("003 triangle") << "003" << true;
        QTest::newRow("004 square") << "004" << true;
        QTest::newRow("005 none") << "005" << false;
        QTest::newRow("007 none") << "007" << false;
        QTest::newRow("014 rectangle") << "014" << true;
    }

    void outlineDrawsOnlyItsCodes()
    {
        QFETCH(QString, shape);
        QFETCH(bool, drawn);
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        // With the origin in the middle, whatever is drawn up to 40 pixels from it in any
        // direction lands on the image.
        painter.translate(40, 40);
        drawBrushShapeOutline(&painter, shape, 20.0f, 0.0f, true, 1.0);
        painter.end();
        bool any = false;
        for (int y = 0; y < 80 && !any; ++y)
            for (int x = 0; x < 80 && !any; ++x)
                any = qAlpha(image.pixel(x, y)) > 0;
        QCOMPARE(any, drawn);
    }

    void iconIsWhiteShape()
    {
        // The square's corners lie on the circle of radius 10, so its upright sides stop about 3
        // pixels short of the icon's edge and pixel (0, 0) stays transparent.
        const QImage icon = makeBrushShapeIcon(QStringLiteral("004"), 20, 0.0f);
        QCOMPARE(icon.size(), QSize(20, 20));
        QCOMPARE(icon.pixel(10, 10), qRgba(255, 255, 255, 255));
        QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
        QVERIFY(makeBrushShapeIcon(QStringLiteral("099"), 20, 0.0f).pixel(10, 10) == 0u);
    }
};

// Painting into a QImage without text works without a GUI application.
QTEST_GUILESS_MAIN(TestBrushMask)
#include "tst_brushmask.moc"
