/*
 * Checks editor shape items and the line and arrow path builder beneath them, mostly by comparing
 * computed geometry, painted pixels and saved maps with worked numbers. The first suite builds an
 * item on a canvas of known size, changes it through its setters or a property map, then reads
 * back its pen, its paint geometry, its hit tests or an image. The second suite drives
 * ShapeSegments directly, with no item or scene, so an error in the path arithmetic shows up apart
 * from the item code. Slots ending in _data supply the rows for the slot of the same name. The
 * main function runs both suites in one process and merges their results into the exit status.
 */
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/ShapeSegments.h"

#include <QFile>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A 2 : 1 figure.
const QByteArray kWideSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\">"
        "<path d=\"M0 0 L200 0 L200 100 L0 100 Z\"/></svg>";

// A shape on a 1000 x 1000 canvas, so strokeWidth 10 gives a pen of 10.
std::unique_ptr<EditorObjectShapeItem> makeShape(const QString& type, const QRectF& rect)
{
    auto item = std::make_unique<EditorObjectShapeItem>(type);
    // The pen width is derived from the canvas size, so a shape without this call would not have
    // the pen of 10 that the pixel and hit numbers below rely on.
    item->setRefSize(QSizeF(1000, 1000));
    item->setRect(rect);
    return item;
}

// Has the same width, cap and join as the pen of a newly made shape on the 1000 x 1000 canvas. The
// round join matters to the head tests: a corner at y = 10 reaches exactly y = 15 once stroked,
// with no miter spike.
QPen pen10()
{
    QPen pen(QBrush(Qt::white), 10.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// The item painted into a transparent picture with the item's origin at its centre.
QImage painted(EditorObjectShapeItem& item, const QSize& size)
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so the alpha checks mean something only after this
    // fill.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Item point (x, y) lands on picture point (x + width / 2, y + height / 2). In an 80 x 80
    // picture, item point (0, -20) is read back at (40, 20).
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    QStyleOptionGraphicsItem option;
    // The exposed area is given in item coordinates, so it is the whole picture shifted by the
    // same half size as the painter.
    option.exposedRect = QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
    item.paint(&painter, &option, nullptr);
    // The painter has to let go of the picture before the picture is handed back, because a QImage
    // must not be passed on while it is still being painted.
    painter.end();
    return picture;
}

// Returns the full path of the written file, or an empty string if it could not be opened. The
// QFile closes when the function returns, so the bytes are flushed before a caller loads the path.
// The file lives as long as the caller's QTemporaryDir.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

} // namespace

// Each private slot is a test, run once per data row where a _data slot exists. The tests build
// their own items, so the one piece of state they share is the external resource path.
class TestShapeObject : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after every test function and every data row, also when one fails. It
    // stops a resource path pointing into a deleted temporary directory from reaching the next
    // test.
    void cleanup() { setExternalResourcePath(QString()); }

    // The expected width is the stroke width, held to 1..100, times the shorter canvas side over
    // 1000. On 3000 x 2000, 10 gives 10 * 2000 / 1000 = 20, and 250 is held to 100 and gives 200.
    void penWidthFollowsTheCanvas_data()
    {
        QTest::addColumn<int>("strokeWidth");
        QTest::addColumn<QSizeF>("refSize");
        QTest::addColumn<double>("width");
        QTest::newRow("10 on 3000 x 2000 is 20") << 10 << QSizeF(3000, 2000) << 20.0;
        QTest::newRow("0 acts as 1") << 0 << QSizeF(3000, 2000) << 2.0;
        QTest::newRow("negative acts as 1") << -7 << QSizeF(3000, 2000) << 2.0;
        QTest::newRow("250 acts as 100") << 250 << QSizeF(3000, 2000) << 200.0;
        QTest::newRow("empty canvas gives 0") << 10 << QSizeF(0, 0) << 0.0;
    }

    void penWidthFollowsTheCanvas()
    {
        QFETCH(int, strokeWidth);
        QFETCH(QSizeF, refSize);
        QFETCH(double, width);
        EditorObjectShapeItem item(QStringLiteral("rect"));
        item.setRefSize(refSize);
        item.setStrokeWidth(strokeWidth);
        QCOMPARE(item.pen().widthF(), width);
        // A new canvas size gives a new pen.
        item.setRefSize(refSize * 2);
        // The width is linear in the canvas size, so doubling both sides doubles it. The empty
        // canvas stays at 0 either way.
        QCOMPARE(item.pen().widthF(), width * 2);
    }

    // A pattern is a colon-separated list of dash and gap lengths in pen widths. A lone number has
    // no gap to go with it and leaves the pen solid.
    void dashPatternScalesWithThePen()
    {
        auto item = makeShape(QStringLiteral("rect"), QRectF(-50, -50, 100, 100));
        item->setStrokePattern(QStringLiteral("4"));
        QCOMPARE(item->pen().style(), Qt::SolidLine);
        item->setStrokePattern(QStringLiteral("4:2:1:2"));
        QCOMPARE(item->pen().style(), Qt::CustomDashLine);
        QCOMPARE(item->pen().dashPattern(), QVector<qreal>({4, 2, 1, 2}));
        // The dashed stroke leaves gaps along the top edge: less of it is covered than solid.
        const QImage dashed = painted(*item, QSize(140, 140));
        item->setStrokePattern(QString());
        const QImage solid = painted(*item, QSize(140, 140));
        int dashedCovered = 0, solidCovered = 0;
        // The top edge at item y = -50 falls on picture row 20, and its corners on columns 20 and
        // 120, so the loop reads 100 pixels along the middle of the stroke. With pen 10 the
        // pattern repeats every 90 pixels, and round caps lengthen each dash by 5 at both ends,
        // which leaves about 20 of every 90 clear. The wide bounds allow for where the pattern
        // happens to start.
        for (int x = 20; x < 120; ++x) {
            dashedCovered += qAlpha(dashed.pixel(x, 20)) > 128;
            solidCovered += qAlpha(solid.pixel(x, 20)) > 128;
        }
        QCOMPARE(solidCovered, 100);
        QVERIFY2(dashedCovered < 90 && dashedCovered > 30, qPrintable(QString::number(dashedCovered)));
    }

    // The dash count grows with the perimeter over the pattern length. With pen 1 and pattern 1:1
    // a dash starts every 2 units, so a figure a billion wide would need about a billion dashes,
    // while 4000 x 3000 needs some thousands.
    void dashesPastTheLimitStrokeSolid_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("dashed");
        // Qt cuts the corners' curves into every dash: the first row ran out of memory.
        QTest::newRow("rounded, a billion wide") << "roundedrect" << QRectF(0, 0, 1e9, 1e7) << false;
        QTest::newRow("ellipse, 10^8 wide") << "ellipse" << QRectF(0, 0, 1e8, 1e8) << false;
        QTest::newRow("rounded, in a picture") << "roundedrect" << QRectF(0, 0, 4000, 3000) << true;
        QTest::newRow("ellipse, in a picture") << "ellipse" << QRectF(0, 0, 4000, 3000) << true;
    }

    void dashesPastTheLimitStrokeSolid()
    {
        QFETCH(QString, type);
        QFETCH(QRectF, rect);
        QFETCH(bool, dashed);
        auto item = makeShape(type, rect);
        // The largest rounding turns as much of the outline as possible into curves, which are the
        // costly part to dash. For the ellipse rows the rounding is beside the point.
        item->setRound(100);
        item->setStrokeWidth(1);
        item->setStrokePattern(QStringLiteral("1:1"));
        // The element count stands in for the look of the stroke: cutting an outline into dashes
        // changes the number of path elements, while a pattern that is dropped yields the same
        // path as no pattern at all.
        const int dashedElements = item->paintGeometry(item->rect()).shapePath.elementCount();
        item->setStrokePattern(QString());
        const int solidElements = item->paintGeometry(item->rect()).shapePath.elementCount();
        // Compares two booleans: the counts must differ where dashing is expected and agree where
        // the stroke falls back to solid.
        QCOMPARE(dashedElements != solidElements, dashed);
    }

    // The radius is the rounding in percent of half the shorter side: 30 on 200 x 100 gives 0.30 *
    // 50 = 15. Each row puts one probe just outside and one just inside the arc on the corner's
    // diagonal, so a radius that is slightly off fails one of them.
    void roundedCorners_data()
    {
        QTest::addColumn<int>("round");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QPointF>("outside");
        QTest::addColumn<QPointF>("inside");
        // Radius 15: the corner arc passes 15 * (1 - 1/sqrt 2) = 4.39 in from each side.
        QTest::newRow("30 on 200 x 100 is radius 15")
                << 30 << QRectF(0, 0, 200, 100) << QPointF(4.0, 4.0) << QPointF(4.8, 4.8);
        // A circle of radius 50 about (50, 50): 14.6 in from each side on the diagonal.
        QTest::newRow("100 on a square is a circle")
                << 100 << QRectF(0, 0, 100, 100) << QPointF(14.0, 14.0) << QPointF(15.2, 15.2);
        // With no rounding the corner point itself bounds the figure, so the probes lie close on
        // either side of (0, 0).
        QTest::newRow("0 keeps square corners") << 0 << QRectF(0, 0, 100, 100) << QPointF(-0.5, -0.5)
                                                << QPointF(0.3, 0.3);
    }

    void roundedCorners()
    {
        QFETCH(int, round);
        QFETCH(QRectF, rect);
        QFETCH(QPointF, outside);
        QFETCH(QPointF, inside);
        // The filled variant is used because its fill path is the figure itself. An outlined one
        // would add half a pen width around the corner and shift the probes.
        auto item = makeShape(QStringLiteral("roundedrect-fill"), rect);
        item->setRound(round);
        const QPainterPath figure = item->paintGeometry(rect).fillPath;
        QVERIFY(!figure.contains(outside));
        QVERIFY(figure.contains(inside));
    }

    // A rectangle of height 0 would give an ellipse with no area. The vertical radius is held to
    // at least 1, hence a height of 2, while the width of 100 is left as it is.
    void flatEllipseKeepsRadiusOne()
    {
        auto item = makeShape(QStringLiteral("ellipse-fill"), QRectF(0, 0, 100, 0));
        const QRectF bounds = item->paintGeometry(item->rect()).fillPath.boundingRect();
        QCOMPARE(bounds.height(), 2.0);
        QCOMPARE(bounds.width(), 100.0);
    }

    // A shape made in code starts with round caps and joins, but one loaded from a map without a
    // cap entry gets square caps and miter joins. Changing either default would alter how shapes
    // of that origin look.
    void capsOfLoadedAndNewShapes()
    {
        EditorObjectShapeItem fresh(QStringLiteral("rect"));
        QCOMPARE(fresh.pen().capStyle(), Qt::RoundCap);
        QCOMPARE(fresh.pen().joinStyle(), Qt::RoundJoin);

        EditorObjectShapeItem loaded(QStringLiteral("rect"));
        QVariantMap map;
        // The upper-case name also checks that loading folds the type to lower case. It is the one
        // key in the map, so the other values checked below are load defaults.
        map.insert(QStringLiteral("shapeType"), QStringLiteral("RECT"));
        loaded.loadBaseProperties(map, 0);
        QCOMPARE(loaded.shapeType(), QStringLiteral("rect"));
        QCOMPARE(loaded.pen().capStyle(), Qt::SquareCap);
        QCOMPARE(loaded.pen().joinStyle(), Qt::MiterJoin);
        QCOMPARE(loaded.pen().miterLimit(), 2.0);
        QCOMPARE(loaded.strokeWidth(), 10);
        QCOMPARE(loaded.round(), 30);
    }

    // The count is held to 1..3, and a missing entry means 2, which is not the same as a stored 0:
    // that becomes 1.
    void segmentCountIsClampedOnLoad_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("count");
        QTest::newRow("5 loads as 3") << QVariant(5) << 3;
        QTest::newRow("0 loads as 1") << QVariant(0) << 1;
        QTest::newRow("missing loads as 2") << QVariant() << 2;
    }

    void segmentCountIsClampedOnLoad()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, count);
        QVariantMap map;
        map.insert(QStringLiteral("shapeType"), QStringLiteral("line"));
        // An invalid QVariant marks the row in which the key must be absent. Inserting it anyway
        // would test an empty value in place of a missing key.
        if (stored.isValid())
            map.insert(QStringLiteral("lineSegmentCount"), stored);
        // The list is deliberately shorter than the two inner points a line can have. The second
        // vector must come out as (0, 0) and not as a leftover or an out-of-range read.
        map.insert(QStringLiteral("lineSegmentVectorList"), QVariantList{QPointF(0.1, 0.2)});
        EditorObjectShapeItem item(QStringLiteral("line"));
        item.loadBaseProperties(map, 0);
        QCOMPARE(item.lineSegmentCount(), count);
        QCOMPARE(item.lineSegmentVector(0), QPointF(0.1, 0.2));
        QCOMPARE(item.lineSegmentVector(1), QPointF(0, 0));
    }

    // Saves an arrow with non-default settings, loads it into a fresh item and saves again, then
    // compares the two maps key by key. A setting lost on either the way out or the way in makes
    // the second map differ.
    void mapsRoundTrip()
    {
        auto item = makeShape(QStringLiteral("arrow"), QRectF(-100, -20, 200, 40));
        item->setArrowType(QStringLiteral("stealth"));
        item->setStrokeWidth(14);
        item->setStrokePattern(QStringLiteral("3:1"));
        item->setStrokeCap(QStringLiteral("square"));
        item->setLineSegmentType(QStringLiteral("segment3"));
        // The drag of 30 is well past the tolerance of 2, so a bend is really stored. With a zero
        // vector the comparison below could pass even if vectors were dropped on load.
        item->moveHandle(0, item->handlePos(0) + QPointF(0, 30), 2.0, true);
        const QVariantMap saved = item->saveBaseProperties(0);
        // Three segments have two inner points, and both are stored although just the first was
        // moved.
        QCOMPARE(saved.value(QStringLiteral("lineSegmentVectorList")).toList().size(), 2);

        EditorObjectShapeItem copy(QStringLiteral("arrow"));
        copy.loadBaseProperties(saved, 0);
        const QVariantMap again = copy.saveBaseProperties(0);
        // Listing the keys makes a failure name the entry that was lost, since the key is passed
        // on as the message.
        for (const char* key : {"shapeType", "arrowType", "shapeVector", "strokeWidth", "strokePattern",
                                "strokeCap", "round", "lineSegmentCount", "lineSegmentCurve",
                                "lineSegmentVectorList", "rect", "refSize"})
            QVERIFY2(again.value(QLatin1String(key)) == saved.value(QLatin1String(key)), key);
        // The brush is compared by its decoded colour, so two strings that spell the same colour
        // differently still match.
        QCOMPARE(CoBrush(again.value(QStringLiteral("brush")).toString()).color(), item->brush().color());
        QCOMPARE(copy.lineSegmentType(), QStringLiteral("segment3"));
        // clone() hands over a raw pointer to a new item, which the caller must delete. The
        // unique_ptr takes it at once.
        std::unique_ptr<EditorObjectShapeItem> clone(item->clone());
        QCOMPARE(clone->paintGeometry(clone->rect()).shapePath.boundingRect(),
                 item->paintGeometry(item->rect()).shapePath.boundingRect());

        // A remembered style keeps the look alone.
        const QVariantMap look = item->saveBaseProperties(1);
        // Argument 1 asks for the reusable look, so keys that describe one particular figure must
        // be left out, or applying the style would reshape its target. The stroke width is part of
        // the look and stays.
        for (const char* key : {"shapeVector", "keepAspectRatio", "lineSegmentCount", "lineSegmentCurve",
                                "lineSegmentVectorList"})
            QVERIFY2(!look.contains(QLatin1String(key)), key);
        QCOMPARE(look.value(QStringLiteral("strokeWidth")).toInt(), 14);

        // Every full save carries the figure's state, a rectangle's empty one included.
        EditorObjectShapeItem rect(QStringLiteral("rect"));
        const QVariantMap rectMap = rect.saveBaseProperties(0);
        QVERIFY(rectMap.contains(QStringLiteral("shapeVector")));
        // Segment and aspect entries are written just for the types that use them, so a
        // rectangle's full save lacks both.
        QVERIFY(!rectMap.contains(QStringLiteral("lineSegmentCount")));
        QVERIFY(!rectMap.contains(QStringLiteral("keepAspectRatio")));
    }

    // Older maps describe a gradient by separate keys beside the brush. The enabled flag decides
    // which of the two wins, even when a gradient colour is present.
    void oldGradientKeys_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("fillType");
        QTest::newRow("enabled loads as a gradient") << true << int(CoBrush::Gradient);
        QTest::newRow("disabled keeps the brush") << false << int(CoBrush::Color);
    }

    void oldGradientKeys()
    {
        QFETCH(bool, enabled);
        QFETCH(int, fillType);
        QVariantMap map;
        map.insert(QStringLiteral("shapeType"), QStringLiteral("rect-fill"));
        map.insert(QStringLiteral("brush"), CoBrush(QColor(10, 20, 30), QString(), 255).toString());
        // The colour is stored as one unsigned number in the order alpha, red, green, blue, so
        // 0xff112233 is opaque with red 0x11, green 0x22 and blue 0x33.
        map.insert(QStringLiteral("gradientColor0"), QVariant(uint(0xff112233)));
        map.insert(QStringLiteral("gradientEnabled"), enabled);
        EditorObjectShapeItem item(QStringLiteral("rect-fill"));
        item.loadBaseProperties(map, 0);
        QCOMPARE(item.brush().type(), fillType);
        if (enabled) {
            QCOMPARE(item.brush().gradient().duoColor0(), QColor(0x11, 0x22, 0x33));
            // The map has no second gradient colour, so this is the default that the loader fills
            // in.
            QCOMPARE(item.brush().gradient().duoColor1(), QColor(255, 153, 0));
        } else {
            QCOMPARE(item.brush().color(), QColor(10, 20, 30));
        }
    }

    // When both sizes are stored, the brush reference pair replaces refSize. The pen follows the
    // replaced size: 10 * 500 / 1000 = 5, where 3000 x 2000 would have given 20.
    void brushReferenceOverridesTheCanvasSize()
    {
        QVariantMap map;
        map.insert(QStringLiteral("shapeType"), QStringLiteral("rect"));
        map.insert(QStringLiteral("refSize"), QSizeF(3000, 2000));
        map.insert(QStringLiteral("brushReferenceWidth"), 500);
        map.insert(QStringLiteral("brushReferenceHeight"), 800);
        EditorObjectShapeItem item(QStringLiteral("rect"));
        item.loadBaseProperties(map, 0);
        QCOMPARE(item.refSize(), QSizeF(500, 800));
        QCOMPARE(item.pen().widthF(), 5.0);
    }

    // A key the source lacks keeps the target's value: an empty one could not be stored.
    void copyColorKeysLeavesMissingKeysAlone()
    {
        QVariantMap source;
        // The values are not real colours on purpose: entries are copied as they are, without
        // being parsed.
        source.insert(QStringLiteral("brush"), QStringLiteral("b"));
        source.insert(QStringLiteral("dropShadowColor"), 7);
        QVariantMap target;
        target.insert(QStringLiteral("outlineBrush"), QStringLiteral("old"));
        target.insert(QStringLiteral("strokeWidth"), 3);
        // The target comes first and is changed in place.
        EditorObjectShapeItem::copyColorKeys(target, source);
        QCOMPARE(target.value(QStringLiteral("brush")).toString(), QStringLiteral("b"));
        QCOMPARE(target.value(QStringLiteral("dropShadowColor")).toInt(), 7);
        QCOMPARE(target.value(QStringLiteral("outlineBrush")).toString(), QStringLiteral("old"));
        // Keys absent from both maps must not appear as empty entries, and the stroke width, not
        // being a colour key, keeps its 3.
        QVERIFY(!target.contains(QStringLiteral("outerShadowColor")));
        QVERIFY(!target.contains(QStringLiteral("gradientColor")));
        QCOMPARE(target.value(QStringLiteral("strokeWidth")).toInt(), 3);
    }

    // Two different questions are asked of an outlined shape. contains() answers for the visible
    // stroke, and shape() for the whole figure including its empty middle, so one cannot stand in
    // for the other.
    void outlinedInteriorIsInShapeButNotContained()
    {
        auto item = makeShape(QStringLiteral("rect"), QRectF(-50, -50, 100, 100));
        QVERIFY(!item->contains(QPointF(0, 0), QSizeF(4, 4)));
        QVERIFY(item->shape(QSizeF(4, 4)).contains(QPointF(0, 0)));
        // The left edge runs along x = -50 and pen 10 covers x from -55 to -45. The point at -60
        // is out of reach even with the small tolerance.
        QVERIFY(item->contains(QPointF(-50, 0), QSizeF(4, 4)));
        QVERIFY(!item->contains(QPointF(-60, 0), QSizeF(4, 4)));
        // A thin stroke is picked within the tolerance.
        QVERIFY(item->contains(QPointF(-57, 0), QSizeF(14, 14)));
        // A filled rectangle is hit inside.
        auto filled = makeShape(QStringLiteral("rect-fill"), QRectF(-50, -50, 100, 100));
        QVERIFY(filled->contains(QPointF(0, 0), QSizeF(4, 4)));
    }

    void outlineWidensTheHitArea()
    {
        auto item = makeShape(QStringLiteral("rect"), QRectF(-50, -50, 100, 100));
        // A tolerance of zero leaves just the drawn geometry to decide, so the change after
        // enabling the outline is due to the outline itself.
        QVERIFY(!item->contains(QPointF(-60, 0), QSizeF(0, 0)));
        item->setOutlineEnabled(true);
        // Kind 2 outline: 1.5 * pen 10 * 50 % = 7.5 wide around the 10-wide stroke.
        QCOMPARE(item->paintGeometry(item->rect()).outlineBandWidth, 7.5);
        // Without the outline the stroke ends at -55, so a hit at -58 needs the band. The miss at
        // -62 shows that the band does not add its full 7.5 on each side, since that would reach
        // -62.5.
        QVERIFY(item->contains(QPointF(-58, 0), QSizeF(0, 0)));
        QVERIFY(!item->contains(QPointF(-62, 0), QSizeF(0, 0)));
    }

    void invertedRectangleMirrorsTheHitTest()
    {
        // A bent line running from the top-left to the bottom-right, then mirrored left-right.
        auto item = makeShape(QStringLiteral("line"), QRectF(-50, -50, 100, 100));
        // The straight-sided type is chosen, so the path has a real corner at the inner point and
        // the handle lies on it.
        item->setLineSegmentType(QStringLiteral("segment2"));
        // The line's middle is (0, 0), so the drag puts the bend at (30, -30), square to the
        // diagonal and far beyond the tolerance of 1.
        item->moveHandle(0, item->handlePos(0) + QPointF(30, -30), 1.0, true);
        const QPointF bend = item->handlePos(0);
        QVERIFY(item->contains(bend, QSizeF(2, 2)));
        // A negative width marks a left-right mirrored rectangle: the line now starts at (50, -50)
        // and ends at (-50, 50). The stored vector is unchanged, yet the bend has to move to the
        // mirrored side near (-30, -30), and the old place must stop being hit.
        item->setRect(QRectF(50, -50, -100, 100));
        const QPointF mirroredBend = item->handlePos(0);
        QVERIFY(item->contains(mirroredBend, QSizeF(2, 2)));
        QVERIFY(!item->contains(bend, QSizeF(2, 2)));
    }

    // Switching between outline and fill is defined for the two vector types. Asking for the state
    // a shape already has, or asking another type, must change nothing and send no signal.
    void setFilledActsOnlyOnVectors_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("result");
        QTest::newRow("vector to fill") << "vector" << true << "vector-fill";
        QTest::newRow("fill to vector") << "vector-fill" << false << "vector";
        QTest::newRow("fill stays fill") << "vector-fill" << true << "vector-fill";
        QTest::newRow("vector stays vector") << "vector" << false << "vector";
        QTest::newRow("rect is left alone") << "rect" << true << "rect";
        QTest::newRow("line is left alone") << "line" << true << "line";
    }

    void setFilledActsOnlyOnVectors()
    {
        QFETCH(QString, type);
        QFETCH(bool, filled);
        QFETCH(QString, result);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto item = makeShape(type, QRectF(-100, -50, 200, 100));
        item->setShapeVector(writeFile(dir, QStringLiteral("wide.svg"), kWideSvg));
        // The spies are attached after the setup calls, so signals sent while the shape is being
        // prepared are not counted.
        QSignalSpy state(item.get(), &EditorObjectItem::stateChanged);
        QSignalSpy picture(item.get(), &EditorObjectItem::titleImageChanged);
        QVariantMap overrides;
        // The overrides belong to the switch: 42 is taken over when the type changes, and the
        // default of 10 must survive when it does not.
        overrides.insert(QStringLiteral("strokeWidth"), 42);
        item->setFilled(filled, overrides);
        QCOMPARE(item->shapeType(), result);
        // A row whose result equals its type is a call without effect, so one flag settles the
        // signal counts and the stroke width.
        const bool acted = result != type;
        QCOMPARE(state.count(), acted ? 1 : 0);
        QCOMPARE(picture.count(), acted ? 1 : 0);
        QCOMPARE(item->strokeWidth(), acted ? 42 : 10);
        QCOMPARE(item->kind(), EditorObjectShapeItem::styleKindOf(result));
        if (acted) {
            // The figure comes along.
            QCOMPARE(item->vectorSize(), QSizeF(200, 100));
            QCOMPARE(item->rect(), QRectF(-100, -50, 200, 100));
        }
    }

    // Fitting compares the rectangle's aspect with that of the 2 : 1 figure. At 1 : 1 it is too
    // far off, so the rectangle stays and the lock is dropped. At 2.1 : 1 it is near enough, so
    // the width shrinks by 10, taken half from each side, which moves the left edge to 5.
    void fittingToTheFigure_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QRectF>("fitted");
        QTest::newRow("square to 2:1 turns the lock off")
                << QRectF(-50, -50, 100, 100) << false << QRectF(-50, -50, 100, 100);
        QTest::newRow("210 x 100 becomes 200 x 100 about its centre")
                << QRectF(0, 0, 210, 100) << true << QRectF(5, 0, 200, 100);
    }

    void fittingToTheFigure()
    {
        QFETCH(QRectF, rect);
        QFETCH(bool, keep);
        QFETCH(QRectF, fitted);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        EditorObjectShapeItem item(QStringLiteral("vector"));
        item.setShapeVector(writeFile(dir, QStringLiteral("wide.svg"), kWideSvg));
        // The rectangle goes in through a saved map because setRect would apply the aspect lock
        // and correct it straight away, which would leave nothing to fit.
        QVariantMap map = item.saveBaseProperties(0);
        map.insert(QStringLiteral("rect"), rect);
        item.loadBaseProperties(map, 0);
        // The lock is still on after loading, although the loaded rectangle does not match the
        // figure. This is the state that fitting has to resolve.
        QVERIFY(item.keepAspectRatio());
        QVERIFY(!item.allowsFreeAspect());
        item.fitToFigure(true);
        QCOMPARE(item.keepAspectRatio(), keep);
        QCOMPARE(item.allowsFreeAspect(), !keep);
        // Compared in parent coordinates, because the result depends on the item's position
        // together with its own rectangle.
        QCOMPARE(item.mapRectToParent(item.rect()), fitted);
    }

    void lockedFigureKeepsItsAspectWhenResized()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        EditorObjectShapeItem item(QStringLiteral("vector-fill"));
        item.setShapeVector(writeFile(dir, QStringLiteral("wide.svg"), kWideSvg));
        // With the lock on, the 300 x 300 request is cut to the figure's 2 : 1, giving a height of
        // 150. The alignment decides which corner stays put, here the top-left.
        item.setRect(QRectF(0, 0, 300, 300), Qt::AlignLeft | Qt::AlignTop);
        QCOMPARE(item.rect(), QRectF(0, 0, 300, 150));
        // Once the lock is off, the same request is taken as it stands.
        item.setKeepAspectRatio(false);
        item.setRect(QRectF(0, 0, 300, 300));
        QCOMPARE(item.rect(), QRectF(0, 0, 300, 300));
        // A rectangle has no aspect lock at all.
        EditorObjectShapeItem rect(QStringLiteral("rect"));
        rect.setKeepAspectRatio(true);
        QVERIFY(!rect.keepAspectRatio());
    }

    // The triangle has no left-right symmetry, so a flip shows in the hit test. Both probes have y
    // = 20 and differ in the sign of x, and a flip must swap their results.
    void flipMirrorsTheFigure()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A right triangle with its right angle at the bottom-left.
        const QString path = writeFile(dir, QStringLiteral("tri.svg"),
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                                       "<path d=\"M0 0 L0 100 L100 100 Z\"/></svg>");
        // The square rectangle matches the figure's 1 : 1 aspect, so figure point (x, y) lies at
        // (x - 50, y - 50). Probe (-45, 20) is figure point (5, 70), inside the triangle, and (45,
        // 20) is (95, 70), outside it.
        auto item = makeShape(QStringLiteral("vector-fill"), QRectF(-50, -50, 100, 100));
        item->setShapeVector(path);
        QVERIFY(item->canFlip());
        QVERIFY(item->contains(QPointF(-45, 20), QSizeF(0, 0)));
        QVERIFY(!item->contains(QPointF(45, 20), QSizeF(0, 0)));
        item->flip(true);
        QVERIFY(item->contains(QPointF(45, 20), QSizeF(0, 0)));
        QVERIFY(!item->contains(QPointF(-45, 20), QSizeF(0, 0)));
        // Resetting has to bring back the original figure, so the first probe is hit once more.
        item->resetFlip();
        QVERIFY(item->contains(QPointF(-45, 20), QSizeF(0, 0)));
        EditorObjectShapeItem rect(QStringLiteral("rect"));
        QVERIFY(!rect.canFlip());
    }

    void filledShapePaintsItsFigure()
    {
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-20, -20, 40, 40));
        item->setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
        const QImage picture = painted(*item, QSize(80, 80));
        // Item point (0, 0) is at pixel (40, 40) and the square covers 20 to 60, so (5, 5) is well
        // clear of it.
        QCOMPARE(picture.pixelColor(40, 40), QColor(255, 0, 0));
        QCOMPARE(qAlpha(picture.pixel(5, 5)), 0);

        // An outline draws its stroke band only: the middle stays clear.
        auto outlined = makeShape(QStringLiteral("ellipse"), QRectF(-20, -20, 40, 40));
        outlined->setBrush(CoBrush(QColor(0, 0, 255), QString(), 255));
        const QImage ring = painted(*outlined, QSize(80, 80));
        QCOMPARE(qAlpha(ring.pixel(40, 40)), 0);
        // The top of the ellipse, item point (0, -20), lies on the middle of the 10-wide stroke.
        // The pixel is therefore fully covered and shows the pure brush colour with no edge
        // smoothing.
        QCOMPARE(ring.pixelColor(40, 20), QColor(0, 0, 255));
    }

    // Runs the item inside a real scene, where lookup, bounds and painting have to agree. The
    // ellipse is centred on (100, 100) with radius 50, so its ring crosses (50, 100) and (150,
    // 100).
    void sceneFindsAndDrawsTheShape()
    {
        QGraphicsScene scene(0, 0, 200, 200);
        auto* item = new EditorObjectShapeItem(QStringLiteral("ellipse"));
        item->setRefSize(QSizeF(1000, 1000));
        item->setRect(QRectF(-50, -50, 100, 100));
        item->setPos(100, 100);
        item->setBrush(CoBrush(QColor(0, 160, 0), QString(), 255));
        // The scene takes ownership here, which is why the item is created with plain new and not
        // deleted by the test.
        scene.addItem(item);
        // The ring is picked, its empty middle is not.
        QCOMPARE(scene.items(QPointF(50, 100)).value(0), item);
        QVERIFY(scene.items(QPointF(100, 100)).isEmpty());
        // Bounds smaller than the figure would let the scene skip the item or cut off its edge
        // when drawing.
        QVERIFY(scene.itemsBoundingRect().contains(QRectF(50, 50, 100, 100)));
        QImage picture(200, 200, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the picture's pixels are read or cleared.
            QPainter painter(&picture);
            scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 200, 200));
        }
        QCOMPARE(picture.pixelColor(150, 100), QColor(0, 160, 0));
        QCOMPARE(qAlpha(picture.pixel(100, 100)), 0);
        // A thicker stroke reaches further in once it is repainted.
        item->setStrokeWidth(60);
        picture.fill(Qt::transparent);
        {
            QPainter painter(&picture);
            scene.render(&painter, QRectF(0, 0, 200, 200), QRectF(0, 0, 200, 200));
        }
        QCOMPARE(picture.pixelColor(125, 100), QColor(0, 160, 0));
    }

    // An unrecognised type name has to be harmless: an empty path, an empty title, no hits, and a
    // clear thumbnail that still has the requested size. Its kind falls back to 2, the value for
    // outlined figures.
    void unknownTypeDrawsNothing()
    {
        auto item = makeShape(QStringLiteral("hexagon"), QRectF(-20, -20, 40, 40));
        QVERIFY(item->paintGeometry(item->rect()).shapePath.isEmpty());
        QVERIFY(item->title().isEmpty());
        QCOMPARE(item->kind(), 2);
        const QImage thumbnail = item->titleImage(QSize(16, 16));
        QCOMPARE(thumbnail.size(), QSize(16, 16));
        QCOMPARE(qAlpha(thumbnail.pixel(8, 8)), 0);
        QVERIFY(!item->contains(QPointF(0, 0), QSizeF(4, 4)));
    }

    // The kinds checked here are 2 for outlined figures, 3 for lines and arrows and 4 for filled
    // figures. A fill variant shares the title of its outline, and the capital in "Arrow" shows
    // that the constructor ignores case.
    void titlesAndKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("kind");
        QTest::newRow("line") << "line" << "object/line" << 3;
        QTest::newRow("arrow") << "Arrow" << "object/arrow" << 3;
        QTest::newRow("rect") << "rect" << "object/rectangle" << 2;
        QTest::newRow("rect-fill") << "rect-fill" << "object/rectangle" << 4;
        QTest::newRow("roundedrect") << "roundedrect" << "object/roundedrectangle" << 2;
        QTest::newRow("ellipse-fill") << "ellipse-fill" << "object/ellipse" << 4;
        QTest::newRow("vector") << "vector" << "object/figure" << 2;
        QTest::newRow("vector-fill") << "vector-fill" << "object/figure" << 4;
    }

    void titlesAndKinds()
    {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(int, kind);
        EditorObjectShapeItem item(type);
        // This is QGraphicsItem::UserType, 65536, plus 1. Code that casts graphics items by type
        // relies on the number staying fixed.
        QCOMPARE(item.type(), 65537);
        QCOMPARE(item.title(), title);
        QCOMPARE(item.titleText(), title);
        QCOMPARE(item.kind(), kind);
        QCOMPARE(item.isLine(), kind == 3);
    }

    void thumbnailIsTheThemePictureFitted()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Builds the folder layout in which theme pictures are looked up, since QImage::save does
        // not create missing folders.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("res/themes/basic"))));
        QImage wide(40, 20, QImage::Format_ARGB32);
        wide.fill(QColor(0, 200, 0));
        QVERIFY(wide.save(dir.filePath(QStringLiteral("res/themes/basic/batch_thumbnail_box_nor.png"))));
        // This is a process-wide setting. The cleanup slot resets it, so no reset is needed here,
        // not even after a failed check.
        setExternalResourcePath(dir.path());
        EditorObjectShapeItem item(QStringLiteral("rect"));
        // The 40 x 20 picture is scaled by 2.5 to 100 x 50 and centred, so it fills rows 25 to 75.
        // The probes at rows 30 and 50 are covered, those at 20 and 80 are clear.
        const QImage thumbnail = item.titleImage(QSize(100, 100));
        QCOMPARE(thumbnail.pixelColor(50, 50), QColor(0, 200, 0));
        QCOMPARE(thumbnail.pixelColor(2, 30), QColor(0, 200, 0));
        QCOMPARE(qAlpha(thumbnail.pixel(50, 20)), 0);
        QCOMPARE(qAlpha(thumbnail.pixel(50, 80)), 0);
        // A missing picture leaves it clear.
        EditorObjectShapeItem line(QStringLiteral("line"));
        QCOMPARE(qAlpha(line.titleImage(QSize(20, 20)).pixel(10, 10)), 0);
    }

    void vectorThumbnailIsDrawnFromTheFigure()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        EditorObjectShapeItem item(QStringLiteral("vector-fill"));
        item.setShapeVector(writeFile(dir, QStringLiteral("wide.svg"), kWideSvg));
        const QImage thumbnail = item.titleImage(QSize(100, 100));
        // 0.85 of the fitted 100 x 50: x 7.5..92.5, y 28.75..71.25.
        QCOMPARE(thumbnail.pixelColor(50, 50), QColor(Qt::white));
        // This probe is near the top-left corner of the drawn figure and fails if the figure is
        // drawn smaller. The two clear probes that follow fail if it is drawn larger.
        QCOMPARE(thumbnail.pixelColor(10, 30), QColor(Qt::white));
        QCOMPARE(qAlpha(thumbnail.pixel(4, 50)), 0);
        QCOMPARE(qAlpha(thumbnail.pixel(50, 25)), 0);
    }

    // A vector is the handle's offset from its resting place divided by the line's length.
    // Dragging to (60, 20) is (10, 20) away from (50, 0), which gives (0.1, 0.2) on a line of 100.
    // A sideways offset of 3 is below the tolerance of 4 and becomes 0, while the offset along the
    // line is kept.
    void handlesOfBentLines_data()
    {
        QTest::addColumn<QPointF>("drag");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<QPointF>("vector");
        // The line runs from (0, 0) to (100, 0); its first inner point starts at (50, 0).
        QTest::newRow("within the tolerance snaps back onto the line")
                << QPointF(60, 3) << 4.0 << QPointF(0.1, 0.0);
        QTest::newRow("beyond the tolerance bends") << QPointF(60, 20) << 4.0 << QPointF(0.1, 0.2);
        QTest::newRow("above the line bends the other way") << QPointF(40, -10) << 4.0 << QPointF(-0.1, -0.1);
    }

    void handlesOfBentLines()
    {
        QFETCH(QPointF, drag);
        QFETCH(double, tolerance);
        QFETCH(QPointF, vector);
        auto item = makeShape(QStringLiteral("line"), QRectF(0, 0, 100, 0));
        // A new line has two segments and so a single inner point. Index 1 is past the last handle
        // and yields no picture.
        QVERIFY(item->handlePixmap(1) == nullptr);
        QCOMPARE(item->handlePos(0), QPointF(50, 0));
        item->moveHandle(0, drag, tolerance, true);
        QVERIFY(std::abs(item->lineSegmentVector(0).x() - vector.x()) < 1e-9);
        QVERIFY(std::abs(item->lineSegmentVector(0).y() - vector.y()) < 1e-9);
        // Reading the position back reverses the division, so after a snap the handle sits on the
        // line and not where the mouse was.
        QCOMPARE(item->handlePos(0), QPointF(50, 0) + vector * 100.0);
        // The drawn line passes through the handle.
        QVERIFY(item->contains(item->handlePos(0), QSizeF(1, 1)));
    }

    // For a shape that is not a line, the handle calls are accepted but do nothing: the position
    // is (0, 0), the picture is null and a drag stores no vector.
    void handlesOnlyForLines()
    {
        auto rect = makeShape(QStringLiteral("rect"), QRectF(0, 0, 100, 100));
        QCOMPARE(rect->handlePos(0), QPointF(0, 0));
        rect->moveHandle(0, QPointF(10, 40), 1.0, true);
        QCOMPARE(rect->lineSegmentVector(0), QPointF(0, 0));
        QVERIFY(rect->handlePixmap(0) == nullptr);
        // Too short a line has nothing to drag.
        auto dot = makeShape(QStringLiteral("line"), QRectF(0, 0, 0.5, 0));
        // Offsets are stored as a share of the length. On a line of 0.5 this drag would become
        // (9.75, 40) / 0.5 = (19.5, 80), so it has to be ignored.
        dot->moveHandle(0, QPointF(10, 40), 1.0, true);
        QCOMPARE(dot->lineSegmentVector(0), QPointF(0, 0));
    }

    void segmentSettings()
    {
        auto item = makeShape(QStringLiteral("line"), QRectF(0, 0, 100, 0));
        QCOMPARE(item->lineSegmentType(), QStringLiteral("segment2_curve"));
        // From here on the spy separates calls that change the segment count from calls that do
        // not.
        QSignalSpy state(item.get(), &EditorObjectItem::stateChanged);
        item->moveHandle(0, QPointF(50, 30), 1.0, true);
        // The count is already 2, so the call must neither send a signal nor clear the bend just
        // dragged. The drag itself sends no state signal either.
        item->setLineSegmentCount(2);
        QCOMPARE(state.count(), 0);
        QCOMPARE(item->lineSegmentVector(0), QPointF(0, 0.3));
        item->setLineSegmentCount(3);
        QCOMPARE(state.count(), 1);
        // Inner points rest at different places for each count, so an old vector would bend the
        // line elsewhere. A real change of count therefore clears the vectors.
        QCOMPARE(item->lineSegmentVector(0), QPointF(0, 0));
        item->setLineSegmentCount(9);
        QCOMPARE(item->lineSegmentCount(), 3);
        // A single segment has no curved form, so its name carries no suffix and the curve flag is
        // left on. The "segment2" name that follows does switch it off.
        item->setLineSegmentType(QStringLiteral("segment1"));
        QCOMPARE(item->lineSegmentCount(), 1);
        QVERIFY(item->lineSegmentCurve());
        QCOMPARE(item->lineSegmentType(), QStringLiteral("segment1"));
        item->setLineSegmentType(QStringLiteral("segment2"));
        QCOMPARE(item->lineSegmentType(), QStringLiteral("segment2"));
        QVERIFY(!item->lineSegmentCurve());
        item->setLineSegmentType(QStringLiteral("segment3_curve"));
        QCOMPARE(item->lineSegmentType(), QStringLiteral("segment3_curve"));
        QCOMPARE(item->lineSegmentCount(), 3);
        // Three segments have the handles 0 and 1, so index 2 is the first without a picture.
        QVERIFY(item->handlePixmap(2) == nullptr);
    }
};

// The line and arrow paths on their own.
class TestShapeSegments : public QObject {
    Q_OBJECT

private slots:
    // Vectors are shares of the length 100, measured from the inner point's resting place. Two
    // segments rest at 50, so (0.1, 0.2) leads through (60, 20). Three segments rest at thirds, so
    // (0, 0.1) leads through (33.333, 10). A sideways part of 0.005 is just half a unit and counts
    // as straight, even with a shift along the line.
    void linePaths_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("curve");
        QTest::addColumn<bool>("mirrored");
        QTest::addColumn<QPointF>("v0");
        QTest::addColumn<bool>("bent");
        QTest::addColumn<QPointF>("through");
        // From (0, 0) to (100, 0).
        QTest::newRow("small sideways offset stays straight")
                << 2 << true << false << QPointF(0.2, 0.005) << false << QPointF(50, 0);
        QTest::newRow("one segment is straight") << 1 << true << false << QPointF(0, 0.3) << false << QPointF(50, 0);
        QTest::newRow("polyline through the inner point")
                << 2 << false << false << QPointF(0.1, 0.2) << true << QPointF(60, 20);
        QTest::newRow("curve through the inner point")
                << 2 << true << false << QPointF(0, 0.2) << true << QPointF(50, 20);
        // Mirroring flips the side on which a positive sideways share lies, so +0.2 ends up at y =
        // -20.
        QTest::newRow("mirrored rectangle bends the other way")
                << 2 << false << true << QPointF(0, 0.2) << true << QPointF(50, -20);
        QTest::newRow("three segments") << 3 << true << false << QPointF(0, 0.1) << true << QPointF(33.333, 10);
    }

    void linePaths()
    {
        QFETCH(int, count);
        QFETCH(bool, curve);
        QFETCH(bool, mirrored);
        QFETCH(QPointF, v0);
        QFETCH(bool, bent);
        QFETCH(QPointF, through);
        ShapeSegments segments;
        segments.count = count;
        segments.curve = curve;
        segments.mirrored = mirrored;
        segments.vectors[0] = v0;
        const QPointF a(0, 0), b(100, 0);
        // Starts as the opposite of what is expected, so the check fails if the call leaves the
        // flag unwritten.
        bool isBent = !bent;
        QPointF end;
        // The first pair of points defines the line on which the inner points are placed. The
        // second pair is where the drawn path starts and stops, here the same, so nothing is
        // trimmed.
        const QPainterPath path = segments.segmentPath(a, b, a, b, &end, nullptr, &isBent);
        QCOMPARE(isBent, bent);
        QCOMPARE(path.pointAtPercent(0), a);
        QVERIFY(std::abs(end.x() - 100) < 1e-6 && std::abs(end.y()) < 1e-6);
        if (!bent) {
            // A straight path is one move and one line. The through point plays no part in these
            // rows.
            QCOMPARE(path.elementCount(), 2);
            return;
        }
        // The path passes within a hair of the inner point.
        double nearest = 1e9;
        // Sampling at 2001 places puts neighbouring samples roughly 0.05 apart on paths little
        // longer than 100. That is fine enough for the limit of 0.2 below.
        for (int i = 0; i <= 2000; ++i) {
            const QPointF p = path.pointAtPercent(i / 2000.0);
            nearest = std::min(nearest, std::hypot(p.x() - through.x(), p.y() - through.y()));
        }
        QVERIFY2(nearest < 0.2, qPrintable(QString::number(nearest)));
    }

    // Four knots make three cubic pieces. Piece i runs from knot i to knot i + 1 with first[i] and
    // second[i] as its control points, so the conditions at an inner knot join second[i - 1] with
    // first[i].
    void splineIsSmoothAtTheKnots()
    {
        const QVector<QPointF> knots = {QPointF(0, 0), QPointF(30, 40), QPointF(70, -10), QPointF(100, 0)};
        QVector<QPointF> first, second;
        ShapeSegments::bezierControlPoints(knots, &first, &second);
        QCOMPARE(first.size(), 3);
        QCOMPARE(second.size(), 3);
        // Just knots 1 and 2 have a piece on both sides. The end knots have no neighbour to be
        // smooth with.
        for (int i = 1; i < 3; ++i) {
            // Equal tangents on both sides of every inner knot.
            const QPointF in = knots[i] - second[i - 1];
            const QPointF out = first[i] - knots[i];
            QVERIFY(std::abs(in.x() - out.x()) < 1e-9 && std::abs(in.y() - out.y()) < 1e-9);
            // Equal second derivatives: P0 - 2 C1 + C2 of the next equals C1 - 2 C2 + P3 of this.
            const QPointF d2in = first[i - 1] - 2.0 * second[i - 1] + knots[i];
            const QPointF d2out = knots[i] - 2.0 * first[i] + second[i];
            QVERIFY(std::abs(d2in.x() - d2out.x()) < 1e-9 && std::abs(d2in.y() - d2out.y()) < 1e-9);
        }
    }

    void trimmedPolylineStopsAtTheInnerPoint()
    {
        ShapeSegments segments;
        segments.count = 2;
        segments.curve = false;
        // The inner point lies 1 unit along from the start, 10 to the side.
        segments.vectors[0] = QPointF(-0.49, 0.1);
        // The path is asked to start at x = 30, which already lies beyond the inner point at x =
        // 1. The first piece is then dropped and the path begins at the inner point itself.
        const QPainterPath path =
                segments.segmentPath(QPointF(0, 0), QPointF(100, 0), QPointF(30, 0), QPointF(100, 0));
        QCOMPARE(path.elementAt(0).x, 1.0);
        QCOMPARE(path.elementAt(0).y, 10.0);
    }

    // With pen 10 the plain head is 35 long. On an arrow of 35 the ratio of 0.5 cuts it to 17.5,
    // which leaves half the length for the shaft. An arrow of 300 has room for the full head.
    void headScale_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<double>("penWidth");
        QTest::addColumn<double>("ratio");
        QTest::newRow("35 long with pen 10 halves the head") << 35.0 << 10.0 << 0.5;
        QTest::newRow("long arrow keeps the pen") << 300.0 << 10.0 << 1.0;
        QTest::newRow("pen width 0 is ratio 1") << 300.0 << 0.0 << 1.0;
    }

    void headScale()
    {
        QFETCH(double, length);
        QFETCH(double, penWidth);
        QFETCH(double, ratio);
        QPen pen = pen10();
        pen.setWidthF(penWidth);
        // The value -1 cannot be a real ratio, so an output that is never written shows up as a
        // failure.
        double headRatio = -1;
        const QPainterPath path = ShapeSegments().arrowPath(QString(), QRectF(0, 0, length, 0), pen, 0.0, &headRatio);
        QCOMPARE(headRatio, ratio);
        // A pen of width 0 or a very short line must not let a division by zero put infinities or
        // NaN into the path.
        QVERIFY(std::isfinite(path.boundingRect().width()));
    }

    void triangleHeadPlacement()
    {
        // x1 = 150: base at 150 - 25.98, tip at 140, back edge from -10 to 10, stroke 10 wide.
        const QPainterPath path =
                ShapeSegments().arrowPath(QStringLiteral("triangle60"), QRectF(-150, 0, 300, 0), pen10(), 0.0);
        // The position of the back edge, about 124.02. Half the pen, 5, is added around the whole
        // figure, so the probes lie half a unit on either side of t - 5 and of the tip's 145.
        const double t = 150.0 - 25.98;
        QVERIFY(!path.contains(QPointF(t - 5.5, 12)));
        QVERIFY(path.contains(QPointF(t - 4.5, 12)));
        QVERIFY(path.contains(QPointF(144.5, 0)));
        QVERIFY(!path.contains(QPointF(145.5, 0)));
        QVERIFY(path.contains(QPointF(t + 5, 0)));
        // The highest point is the corner at y = -10 plus half the stroke, which gives -15.
        QVERIFY(std::abs(path.boundingRect().top() + 15) < 0.5);
    }

    // The half height counts the stroke as well as the figure. For the round heads the probe is
    // the centre, one half height back from the line's end: 150 - 16.7 = 133.3 for "o_big". A
    // filled head covers that point, an open one leaves it clear.
    void heads_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPointF>("probe");
        QTest::addColumn<bool>("covered");
        QTest::addColumn<bool>("tapered");
        QTest::addColumn<double>("halfHeight");
        // x1 = 150, pen 10; probes lie inside each head's closed figure, away from its stroke.
        QTest::newRow("o is a filled disc") << "o" << QPointF(138.5, 0) << true << false << 11.5;
        QTest::newRow("o_big is a filled disc") << "o_big" << QPointF(133.3, 0) << true << false << 16.7;
        QTest::newRow("o_open_big is a ring") << "o_open_big" << QPointF(133.3, 0) << false << false << 16.7;
        QTest::newRow("square") << "square" << QPointF(138.5, 0) << true << false << 11.5;
        QTest::newRow("square_open_big") << "square_open_big" << QPointF(133.3, 0) << false << false << 16.7;
        QTest::newRow("square_big") << "square_big" << QPointF(133.3, 0) << true << false << 16.7;
        QTest::newRow("diamond") << "diamond" << QPointF(133.8, 0) << true << false << 14.2;
        QTest::newRow("angle60 spans +-20") << "angle60" << QPointF(150, 30) << false << false << 20.0;
        QTest::newRow("triangle60") << "triangle60" << QPointF(131, 0) << true << true << 15.0;
        QTest::newRow("diamond_big") << "diamond_big" << QPointF(117, 0) << true << false << 21.5;
        QTest::newRow("diamond_open_big") << "diamond_open_big" << QPointF(117, 0) << false << false << 21.5;
        QTest::newRow("angle60_big is never filled") << "angle60_big" << QPointF(100, 12) << false << false << 36.0;
        QTest::newRow("triangle60_big is filled") << "triangle60_big" << QPointF(112, 6) << true << true << 27.0;
        QTest::newRow("triangle60_open_big is open") << "triangle60_open_big" << QPointF(112, 6) << false << true
                                                     << 27.0;
        QTest::newRow("stealth is filled") << "stealth" << QPointF(122, 6) << true << true << 17.5;
        QTest::newRow("stealth_big is filled") << "stealth_big" << QPointF(115, 3) << true << true << 27.0;
        QTest::newRow("stealth_open_big is open") << "stealth_open_big" << QPointF(115, 3) << false << true << 27.0;
        QTest::newRow("plain head") << "" << QPointF(125, 10) << true << true << 20.0;
        // An unknown name falls back to the plain head instead of drawing nothing. A "_big" ending
        // still counts and scales it: 20 * 1.8 = 36.
        QTest::newRow("unknown name is the plain head") << "arrowhead" << QPointF(125, 10) << true << true << 20.0;
        QTest::newRow("unknown _big is the plain head x 1.8") << "arrow_big" << QPointF(100, 20) << true << true
                                                              << 36.0;
    }

    void heads()
    {
        QFETCH(QString, name);
        QFETCH(QPointF, probe);
        QFETCH(bool, covered);
        QFETCH(bool, tapered);
        QFETCH(double, halfHeight);
        const QPainterPath path = ShapeSegments().arrowPath(name, QRectF(-150, 0, 300, 0), pen10(), 0.0);
        QCOMPARE(path.contains(probe), covered);
        // A tapered shaft narrows to 1 at its start; an untapered one keeps its width of 10.
        QCOMPARE(!path.contains(QPointF(-140, 3)), tapered);
        QVERIFY(path.contains(QPointF(-140, 0)));
        // The shaft lies on y = 0 and the heads are symmetric about it, so half the height of the
        // bounds is the reach to one side. The margin leaves room for curves made of short pieces.
        QVERIFY2(std::abs(path.boundingRect().height() / 2 - halfHeight) < 0.6,
                 qPrintable(QString::number(path.boundingRect().height() / 2)));
    }

    void stealthStrokeIsHalfOfTheBigOne()
    {
        // The plain stealth's polygon spans y +-15, stroked 5 wide: +-17.5 at most.
        const QRectF plain =
                ShapeSegments().arrowPath(QStringLiteral("stealth"), QRectF(-150, 0, 300, 0), pen10(), 0.0).boundingRect();
        QVERIFY(plain.bottom() <= 17.6 && plain.bottom() >= 15.0);
    }

    void tapersOnlyStraightSolidShafts()
    {
        QPen dashed = pen10();
        // The first dash is 4 pen widths or 40 units long, so it covers the probe 6 units from the
        // start. A miss there would mean a narrowed shaft and not a gap.
        dashed.setDashPattern({4, 2});
        const QPainterPath path = ShapeSegments().arrowPath(QString(), QRectF(-150, 0, 300, 0), dashed, 0.0);
        QVERIFY(path.contains(QPointF(-144, 3)));
        // Above the minimum taper width only.
        const QPainterPath thin = ShapeSegments().arrowPath(QString(), QRectF(-150, 0, 300, 0), pen10(), 10.0);
        QVERIFY(thin.contains(QPointF(-140, 3)));
        // A bent shaft keeps its width.
        ShapeSegments bent;
        bent.count = 2;
        bent.curve = false;
        // The sideways share 0.2 of the length 300 puts the inner point at (0, 60).
        bent.vectors[0] = QPointF(0, 0.2);
        const QPainterPath curved = bent.arrowPath(QString(), QRectF(-150, 0, 300, 0), pen10(), 0.0);
        // The shaft climbs 60 over its first 150 units, so 10 units in its centre line is at y =
        // 4. The probe is 3 above that, the same offset as in the straight cases.
        QVERIFY(curved.contains(QPointF(-140, 3 + 60.0 * 10 / 150)));
    }

    void bentArrowHeadSitsOnTheShaftEnd()
    {
        ShapeSegments bent;
        bent.count = 2;
        bent.curve = false;
        // Inner point at (0, 60): the last segment runs from there down to (150, 0).
        bent.vectors[0] = QPointF(0, 0.2);
        const QPainterPath path = bent.arrowPath(QString(), QRectF(-150, 0, 300, 0), pen10(), 0.0);
        // The plain head is 35 long: its tip stays at the line's end, its base back along the
        // last segment's direction.
        QVERIFY(path.contains(QPointF(148, 0.5)));
        // Unit vector from the arrow's end back towards the inner point. Going 30 along it stays
        // within the head's 35, on the axis of a head turned with the last segment.
        const QPointF along = QPointF(-150, 60) / std::hypot(150.0, 60.0);
        QVERIFY(path.contains(QPointF(150, 0) + along * 30.0));
        // Not where a straight head would be.
        QVERIFY(!path.contains(QPointF(125, -12)));
    }

    // These names are what setLineSegmentType accepts and lineSegmentType returns, so the spelling
    // has to match in both directions. With one segment the curve flag is not part of the name.
    void segmentTypeNames()
    {
        QCOMPARE(ShapeSegments::typeName(1, true), QStringLiteral("segment1"));
        QCOMPARE(ShapeSegments::typeName(2, false), QStringLiteral("segment2"));
        QCOMPARE(ShapeSegments::typeName(2, true), QStringLiteral("segment2_curve"));
        QCOMPARE(ShapeSegments::typeName(3, false), QStringLiteral("segment3"));
        QCOMPARE(ShapeSegments::typeName(3, true), QStringLiteral("segment3_curve"));
    }
};

int main(int argc, char** argv)
{
    // Has to exist before the tests start, because graphics scenes and widget-based painting need
    // a running application object. It also outlives both suites.
    QApplication app(argc, argv);
    int status = 0;
    {
        TestShapeObject test;
        // The result of qExec is nonzero when tests fail. Joining by bitwise or keeps a failure of
        // the first suite while the second still runs, but the merged value is not a count of
        // failures.
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TestShapeSegments test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_shapeobject.moc"
