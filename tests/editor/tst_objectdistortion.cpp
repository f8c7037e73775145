/*
 * Checks how an object's distortion record, a four-corner quad plus a named warp with its numbers,
 * is set, stored and applied. The early cases drive the record's setters and its save and load;
 * the middle ones pass hand-made outlines through warpPath and fitPath and check elements and
 * coordinates. The last two put a warp on real text items, measure the glyph outline and compare
 * painted images, and they skip when the font is not installed. Test functions build their own
 * records and items, so they share no state and can run alone or in any order.
 */
#include "editor/objects/EditorObjectDistortion.h"
#include "editor/objects/TextWarpFilter.h"
#include "editor/json/JsonConverter.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// Outline and pixel checks need one known typeface; with a substituted font the results would
// depend on the machine.
const QString kFamily = QStringLiteral("DejaVu Sans");

// Corners run from the origin along x, then round the square. This is also the quad a record falls
// back to when its corner list is unusable.
QPolygonF unitSquare()
{
    return QPolygonF(QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

// Goes through JSON text rather than comparing maps in memory. JSON has no point type and no
// separate integer type, so the converter must bring both back in a form that load accepts.
QVariantMap throughJson(const QVariantMap& map)
{
    return JsonConverter::fromJsonString(JsonConverter::toJsonString(map, QJsonDocument::Compact, nullptr), nullptr);
}

// Wraps each point as a variant, which is the form the "perspective" entry of a stored map takes.
QVariantList corners(const QVector<QPointF>& points)
{
    QVariantList list;
    for (const QPointF& p : points)
        list << p;
    return list;
}

// Calls paint directly, without a scene or view, so the caller's tests see just the item's own
// pixels. The origin is moved to the middle of the 400 by 200 image so that parts at negative
// coordinates stay visible, and the painter is ended before the image is returned.
QImage rendered(EditorObjectItem* item)
{
    QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.translate(200, 100);
    QStyleOptionGraphicsItem option;
    option.exposedRect = item->boundingRect();
    item->paint(&painter, &option, nullptr);
    painter.end();
    return image;
}

// The comparison adds 0 or 1 for each pixel. On the black background of rendered() the sum tells
// whether light text was drawn at all, which an image comparison alone would not show.
int brightPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qGray(image.pixel(x, y)) > 128;
    return count;
}

} // namespace

// Qt Test finds the cases through the private slots. A slot with the suffix _data fills the table
// for the slot of the same name, and QFETCH there must use the column names and types declared in
// that table.
class TestObjectDistortion : public QObject {
    Q_OBJECT

private slots:
    // The quad and the warp are set while the record is still disabled. They must be kept but not
    // reported, and enabling alone has to bring both into effect, with the first corner still at
    // 0.2.
    void disabledRecordReportsNothing()
    {
        EditorObjectDistortion d;
        d.setQuad(QPolygonF(QVector<QPointF>{{0.2, 0}, {1, 0}, {1, 1}, {0, 1}}));
        d.setWarpByName(QStringLiteral("Flag"));
        QVERIFY(!d.hasPerspective());
        QVERIFY(!d.hasWarp());
        d.setEnabled(true);
        QVERIFY(d.hasPerspective());
        QVERIFY(d.hasWarp());
        QCOMPARE(d.quad().first(), QPointF(0.2, 0));
    }

    // Corners off by 1e-13 are rounding noise. They must count as the unit square, and the
    // transform must then leave a point such as (3, 4) where it is.
    void unitSquareWithinFuzzIsNoPerspective()
    {
        EditorObjectDistortion d;
        d.setEnabled(true);
        d.setQuad(QPolygonF(QVector<QPointF>{{1e-13, 0}, {1, 0}, {1 - 1e-13, 1}, {0, 1}}));
        QVERIFY(!d.hasPerspective());
        QCOMPARE(d.perspectiveTransform(QRectF(0, 0, 10, 10)).map(QPointF(3, 4)), QPointF(3, 4));
    }

    void setQuadClamps_data()
    {
        QTest::addColumn<QPolygonF>("in");
        QTest::addColumn<QPolygonF>("stored");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("outside") << QPolygonF(QVector<QPointF>{{1.4, -0.2}, {1, 0}, {1, 1}, {0, 1}})
                                 << QPolygonF(QVector<QPointF>{{1, 0}, {1, 0}, {1, 1}, {0, 1}});
        // NaN compares false with everything, so a plain range test would let it through; it has
        // to come out as 0.
        QTest::newRow("nan") << QPolygonF(QVector<QPointF>{{nan, 0.5}, {1, nan}, {1, 1}, {0, 1}})
                             << QPolygonF(QVector<QPointF>{{0, 0.5}, {1, 0}, {1, 1}, {0, 1}});
        // Infinities end at the nearer bound: minus infinity becomes 0 and plus infinity becomes
        // 1.
        QTest::newRow("infinite") << QPolygonF(QVector<QPointF>{{-HUGE_VAL, HUGE_VAL}, {1, 0}, {1, 1}, {0, 1}})
                                  << QPolygonF(QVector<QPointF>{{0, 1}, {1, 0}, {1, 1}, {0, 1}});
        // With fewer than four points the whole polygon is refused, good corners included; with
        // five, the first four are used and the extra one is dropped.
        QTest::newRow("three points") << QPolygonF(QVector<QPointF>{{0.5, 0.5}, {1, 0}, {1, 1}}) << unitSquare();
        QTest::newRow("five points") << QPolygonF(QVector<QPointF>{{0.1, 0.1}, {1, 0}, {1, 1}, {0, 1}, {9, 9}})
                                     << QPolygonF(QVector<QPointF>{{0.1, 0.1}, {1, 0}, {1, 1}, {0, 1}});
    }
    void setQuadClamps()
    {
        QFETCH(QPolygonF, in);
        QFETCH(QPolygonF, stored);
        EditorObjectDistortion d;
        d.setQuad(in);
        QCOMPARE(d.quad(), stored);
    }

    // Choosing a warp overwrites amount and option with that warp's own defaults, so callers must
    // set their numbers after the name. Orientation belongs to no warp and stays at 2 throughout.
    void selectingAWarpTakesItsDefaults()
    {
        EditorObjectDistortion d;
        d.setOrientation(2);
        d.setWarpByName(QStringLiteral("Circular"));
        QCOMPARE(d.warpFilter()->name(), QStringLiteral("Circular"));
        QCOMPARE(d.amount(), 10);
        QCOMPARE(d.option(), 50);
        d.setWarpByName(QStringLiteral("Arch"));
        QCOMPARE(d.option(), 100);
        d.setAmount(-7);
        // Names are matched by exact case: "arch" finds nothing, so the filter becomes null and
        // the amount goes from -7 to the general default of 50.
        d.setWarpByName(QStringLiteral("arch"));
        QVERIFY(!d.warpFilter());
        QCOMPARE(d.amount(), 50);
        QCOMPARE(d.orientation(), 2);
    }

    // Orientation is held as a number but stored as a word, 2 being "vertical". The pointer
    // comparison requires that loading picks the catalogue's own filter object and not a copy of
    // it.
    void storedFormRoundTrips()
    {
        EditorObjectDistortion d;
        d.setEnabled(true);
        d.setQuad(QPolygonF(QVector<QPointF>{{0.1, 0}, {0.9, 0.05}, {1, 1}, {0, 0.75}}));
        d.setWarpByName(QStringLiteral("Amplify2"));
        d.setAmount(-30);
        d.setOption(12);
        d.setOrientation(2);
        const QVariantMap saved = d.save();
        QCOMPARE(saved.value("warp").toMap().value("id").toString(), QStringLiteral("Amplify2"));
        QCOMPARE(saved.value("warp").toMap().value("orientation").toString(), QStringLiteral("vertical"));
        EditorObjectDistortion loaded;
        loaded.load(throughJson(saved));
        QCOMPARE(loaded.save(), saved);
        QVERIFY(loaded.warpFilter() == TextWarpFilter::find(TextWarpFilter::catalogue(), "Amplify2"));
        QCOMPARE(loaded.quad(), d.quad());
    }

    // The loaded record is first filled with other values, which shows that a map without a "warp"
    // entry resets filter, amount, option and orientation instead of leaving the old ones in
    // place.
    void withoutWarpOnlyTwoKeys()
    {
        EditorObjectDistortion d;
        const QVariantMap saved = d.save();
        QCOMPARE(saved.keys(), (QStringList{"enabled", "perspective"}));
        EditorObjectDistortion loaded;
        loaded.setWarpByName(QStringLiteral("Rise"));
        loaded.setAmount(3);
        loaded.setOption(4);
        loaded.setOrientation(2);
        loaded.load(saved);
        QVERIFY(!loaded.warpFilter());
        QCOMPARE(loaded.amount(), 50);
        QCOMPARE(loaded.option(), 50);
        QCOMPARE(loaded.orientation(), 1);
    }

    void badStoredValues_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QPolygonF>("quad");
        QTest::addColumn<QString>("warp");
        QTest::addColumn<int>("amount");
        QTest::addColumn<int>("option");
        QTest::addColumn<int>("orientation");
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QPolygonF unit = unitSquare();
        QTest::newRow("not a map") << QVariant(42) << false << unit << "" << 50 << 50 << 1;
        QTest::newRow("empty map") << QVariant(QVariantMap()) << false << unit << "" << 50 << 50 << 1;
        QTest::newRow("corner clamped")
            << QVariant(QVariantMap{{"enabled", true},
                                    {"perspective", corners({{1.4, -0.2}, {1, 0}, {1, 1}, {0, 1}})}})
            << true << QPolygonF(QVector<QPointF>{{1, 0}, {1, 0}, {1, 1}, {0, 1}}) << "" << 50 << 50 << 1;
        QTest::newRow("nan corner")
            << QVariant(QVariantMap{{"perspective", corners({{nan, nan}, {1, 0}, {1, 1}, {0, 1}})}}) << false
            << QPolygonF(QVector<QPointF>{{0, 0}, {1, 0}, {1, 1}, {0, 1}}) << "" << 50 << 50 << 1;
        QTest::newRow("three corners")
            << QVariant(QVariantMap{{"perspective", corners({{0.5, 0.5}, {1, 0}, {1, 1}})}}) << false << unit << ""
            << 50 << 50 << 1;
        // Four entries pass the count check, so the list is accepted, and each entry that is not a
        // point reads as (0, 0). That differs from a wrong count, which gives the unit square.
        QTest::newRow("corners not points")
            << QVariant(QVariantMap{{"perspective", QVariantList{"a", QVariantMap(), 7, true}}}) << false
            << QPolygonF(QVector<QPointF>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}) << "" << 50 << 50 << 1;
        QTest::newRow("perspective a string") << QVariant(QVariantMap{{"perspective", "0,0,1,1"}}) << false << unit
                                              << "" << 50 << 50 << 1;
        // The orientation word is case-sensitive too. "Vertical" is not recognised and gives 1,
        // while the other warp values are still read.
        QTest::newRow("capital Vertical")
            << QVariant(QVariantMap{{"warp", QVariantMap{{"id", "Flag"}, {"amount", 20}, {"option", 5},
                                                         {"orientation", "Vertical"}}}})
            << false << unit << "Flag" << 20 << 5 << 1;
        // A warp map that lacks its numbers yields 0 for them, not the 50 used when there is no
        // warp map at all.
        QTest::newRow("missing keys") << QVariant(QVariantMap{{"warp", QVariantMap{{"id", "Bulge"}}}}) << false
                                      << unit << "Bulge" << 0 << 0 << 1;
        // An unknown id leaves the record without a warp, yet the amount and orientation beside it
        // are still taken over.
        QTest::newRow("unknown id")
            << QVariant(QVariantMap{{"warp", QVariantMap{{"id", "twirl"}, {"amount", 9}, {"orientation", "vertical"}}}})
            << false << unit << "" << 9 << 0 << 2;
        // Extreme numbers are loaded unchanged, so the limit on the work they cause has to hold in
        // warpPath, as the end of badStoredValues checks.
        QTest::newRow("absurd numbers")
            << QVariant(QVariantMap{{"warp", QVariantMap{{"id", "Arc"}, {"amount", 2147483647}, {"option", -2147483647}}}})
            << false << unit << "Arc" << 2147483647 << -2147483647 << 1;
        QTest::newRow("warp a list") << QVariant(QVariantMap{{"warp", QVariantList{1, 2}}}) << false << unit << ""
                                     << 50 << 50 << 1;
    }
    void badStoredValues()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, enabled);
        QFETCH(QPolygonF, quad);
        QFETCH(QString, warp);
        QFETCH(int, amount);
        QFETCH(int, option);
        QFETCH(int, orientation);
        EditorObjectDistortion d;
        d.load(value);
        QCOMPARE(d.isEnabled(), enabled);
        QCOMPARE(d.quad(), quad);
        QCOMPARE(d.warpName(), warp);
        QCOMPARE(d.amount(), amount);
        QCOMPARE(d.option(), option);
        QCOMPARE(d.orientation(), orientation);
        // Any comparison with NaN is false, so a NaN corner fails here as well as one out of
        // range.
        for (const QPointF& p : d.quad())
            QVERIFY(p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1);
        // Whatever was read warps a glyph-sized path into a bounded one.
        QPainterPath path;
        path.addEllipse(QRectF(0, 0, 100, 100));
        path.lineTo(500, 90);
        const QPainterPath warped = d.warpPath(path, QRectF(0, 0, 500, 100), 100);
        QVERIFY(warped.elementCount() < 2000);
    }

    // The record is not enabled, yet the point moves: warpPath follows the chosen warp whatever
    // the enabled flag says. x = 25 is a quarter of the width, the crest of the sine, and the
    // point drops by 50, half the box height, from 50 to 100.
    void singleMoveToStaysOne()
    {
        EditorObjectDistortion d;
        d.setWarpByName(QStringLiteral("Flag"));
        QPainterPath path;
        path.moveTo(25, 50);
        const QPainterPath warped = d.warpPath(path, QRectF(0, 0, 100, 100), 100);
        QCOMPARE(warped.elementCount(), 1);
        QVERIFY(warped.elementAt(0).isMoveTo());
        QCOMPARE(QPointF(warped.elementAt(0)), QPointF(25, 100));
    }

    // Piece length grows with the line: 30 units give pieces of 3, while 500 units give 33 pieces
    // of about 15. A short line still becomes one cubic.
    void lineCutIntoCubics_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<int>("cubics");
        QTest::newRow("2 units") << 2.0 << 1;
        QTest::newRow("30 units") << 30.0 << 10;
        QTest::newRow("500 units") << 500.0 << 33;
    }
    void lineCutIntoCubics()
    {
        QFETCH(double, length);
        QFETCH(int, cubics);
        EditorObjectDistortion d;
        d.setWarpByName(QStringLiteral("Flag"));
        d.setAmount(0);
        QPainterPath path;
        path.moveTo(0, 10);
        path.lineTo(length, 10);
        const QPainterPath warped = d.warpPath(path, QRectF(0, 0, 1000, 100), 100);
        QCOMPARE(warped.elementCount(), 1 + 3 * cubics);
        // Equal shares, control points at the thirds; amount 0 leaves them on the line.
        for (int k = 1; k <= cubics; ++k) {
            // Element 0 is the moveTo and cubic k fills elements 3k-2 to 3k. For 30 units in 10
            // cubics, k = 2 ends at element 6 with x = 6, and its first control point is element 4
            // with x = 4.
            const QPointF end = warped.elementAt(3 * k);
            const QPointF first = warped.elementAt(3 * k - 2);
            QVERIFY(std::abs(end.x() - length * k / cubics) < 1e-9);
            QVERIFY(std::abs(first.x() - length * (k - 1 + 1.0 / 3) / cubics) < 1e-9);
            QVERIFY(std::abs(end.y() - 10) < 1e-9);
        }
    }

    // An uncut cubic would give exactly 4 elements, so more than 4 proves the curve was split. The
    // upper bound of 2048 pieces, 6145 elements, keeps coordinates around 1e12 from using up time
    // and memory.
    void hugeCurveGivesBoundedPieces()
    {
        EditorObjectDistortion d;
        d.setWarpByName(QStringLiteral("Bulge"));
        QPainterPath path;
        path.moveTo(0, 0);
        path.cubicTo(1e12, 0, 0, 1e12, 1e12, 1e12);
        const QPainterPath warped = d.warpPath(path, QRectF(0, 0, 100, 100), 100);
        QVERIFY(warped.elementCount() > 4);
        QVERIFY(warped.elementCount() <= 1 + 3 * 2048);
    }

    void verticalFlagShiftsSideways()
    {
        EditorObjectDistortion d;
        d.setWarpByName(QStringLiteral("Flag"));
        // Orientation 2 swaps the axes: the position along y drives the sine and x is what moves.
        // Here 50 of 200 is the quarter point, so x grows by 50, half the width of 100.
        d.setOrientation(2);
        QPainterPath path;
        path.moveTo(50, 50);
        const QPointF p = d.warpPath(path, QRectF(0, 0, 100, 200), 100).elementAt(0);
        // A quarter down the height: the sine's crest, half the width across.
        QCOMPARE(p, QPointF(100, 50));
        d.setOrientation(1);
        // Across, the middle of the width is a node of the sine: the point stays.
        QCOMPARE(QPointF(d.warpPath(path, QRectF(0, 0, 100, 200), 100).elementAt(0)), QPointF(50, 50));
    }

    // Without a warp, or with a box of zero width that gives no scale for positions, the path must
    // come back equal to the input. The last call passes 0 as the third argument and must still
    // return; it also checks that the fill rule is carried over, since a newly built QPainterPath
    // starts with odd-even filling.
    void noWarpOrNoAreaIsACopy()
    {
        QPainterPath path;
        path.moveTo(1, 2);
        path.lineTo(50, 60);
        path.setFillRule(Qt::WindingFill);
        EditorObjectDistortion d;
        QCOMPARE(d.warpPath(path, QRectF(0, 0, 100, 100), 100), path);
        d.setWarpByName(QStringLiteral("Arc"));
        QCOMPARE(d.warpPath(path, QRectF(0, 0, 0, 100), 100), path);
        const QPainterPath warped = d.warpPath(path, QRectF(0, 0, 100, 100), 0);
        QCOMPARE(warped.fillRule(), Qt::WindingFill);
    }

    // Width 200 to 100 scales x by 0.5 and height 50 to 100 scales y by 2, so the corner (150, 60)
    // lands on (100, 100). Source bounds with zero or infinite width have no usable scale and
    // leave the path unchanged.
    void fitScalesBoundsIntoTheBox()
    {
        QPainterPath path;
        path.addRect(QRectF(-50, 10, 200, 50));
        const QPainterPath fitted =
            EditorObjectDistortion::fitPath(path, QRectF(-50, 10, 200, 50), QRectF(0, 0, 100, 100));
        QCOMPARE(fitted.boundingRect(), QRectF(0, 0, 100, 100));
        QCOMPARE(QPointF(fitted.elementAt(0)), QPointF(0, 0));
        QCOMPARE(EditorObjectDistortion::fitPath(path, QRectF(0, 0, 0, 5), QRectF(0, 0, 10, 10)), path);
        QCOMPARE(EditorObjectDistortion::fitPath(path, QRectF(0, 0, HUGE_VAL, 5), QRectF(0, 0, 10, 10)), path);
    }

    // Rows come from the catalogue itself, so a warp added there is tested without a change here.
    void warpedOutlineFitsBackIntoTheBox_data()
    {
        QTest::addColumn<QString>("warp");
        for (TextWarpFilter* warp : TextWarpFilter::catalogue())
            QTest::newRow(qPrintable(warp->name())) << warp->name();
    }
    void warpedOutlineFitsBackIntoTheBox()
    {
        QFETCH(QString, warp);
        if (!QFontDatabase().families().contains(kFamily))
            QSKIP("DejaVu Sans is not installed");
        EditorObjectTextItem plain;
        plain.setFontFamily(kFamily);
        plain.setText(QStringLiteral("Warp me"));
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setText(QStringLiteral("Warp me"));
        // Taken before the warp is set, because the item's box must not change when its letters
        // are bent.
        const QRectF box = item.rect();
        item.distortion().setWarpByName(warp);
        item.distortion().setAmount(70);
        item.setDistortionEnabled(true);
        QCOMPARE(item.rect(), box);
        const QRectF letters = item.glyphPath().boundingRect();
        const QSizeF natural = item.naturalSize();
        QVERIFY(std::abs(letters.left()) < 1e-3 && std::abs(letters.top()) < 1e-3);
        QVERIFY(std::abs(letters.width() - natural.width()) < 1e-3);
        QVERIFY(std::abs(letters.height() - natural.height()) < 1e-3);
        // Without this check the size tests above would also pass for an outline that had not been
        // warped at all.
        QVERIFY(item.glyphPath() != plain.glyphPath());
    }

    void warpedTextDrawsOtherPixelsAndIsRestored()
    {
        if (!QFontDatabase().families().contains(kFamily))
            QSKIP("DejaVu Sans is not installed");
        EditorObjectTextItem item;
        item.setFontFamily(kFamily);
        item.setFontSize(40);
        item.setText(QStringLiteral("HHHH"));
        const QImage flat = rendered(&item);
        QVERIFY(brightPixels(flat) > 100);

        item.distortion().setWarpByName(QStringLiteral("Flag"));
        item.setDistortionEnabled(true);
        const QImage waved = rendered(&item);
        // Guards the comparison that follows: an empty image would differ from the flat one too.
        QVERIFY(brightPixels(waved) > 100);
        QVERIFY(waved != flat);

        // The warp goes with the object's stored form and draws the same again.
        EditorObjectTextItem loaded;
        // The new item gets no font, size or text of its own, so identical pixels require all of
        // these, along with the warp and its enabled flag, to come through the stored form.
        loaded.loadBaseProperties(throughJson(item.saveBaseProperties(0)), 0);
        QCOMPARE(loaded.distortion().warpName(), QStringLiteral("Flag"));
        QVERIFY(loaded.distortion().hasWarp());
        QCOMPARE(rendered(&loaded), waved);

        // Switching the distortion off must give back the first image pixel for pixel, so nothing
        // of the bent outline may linger in the item.
        item.setDistortionEnabled(false);
        QCOMPARE(rendered(&item), flat);
    }
};

// Supplies main() with the application object that fonts and painting need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestObjectDistortion)
#include "tst_objectdistortion.moc"
