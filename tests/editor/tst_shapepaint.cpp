/*
 * Paints single shape items into off-screen pictures and checks the result by reading pixels at
 * known offsets, by comparing whole pictures, or by looking at the geometry and effect data the
 * item holds after painting. Most cases follow one path: makeShape builds an item centred on its
 * own origin, setters and enableEffects switch features on, painted renders it, and at and near
 * judge the colours. The items share nothing, so cases can run in any order. Within a case the
 * order matters, because data such as the emboss image or the long shadow's paths is read only
 * after a paint.
 */
#include "editor/objects/EditorObjectShapeItem.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// The three colours differ by a full channel, so a figure, its outline and an effect can be told
// apart by a single pixel even with the tolerance in near.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);

CoBrush solid(const QColor& colour)
{
    return CoBrush(colour, QString(), 255);
}

// A shape on a 1000 x 1000 canvas, so strokeWidth 10 gives a pen of 10 and a filled shape's
// outline width w gives a band of w.
std::unique_ptr<EditorObjectShapeItem> makeShape(const QString& type, const QRectF& rect,
                                                 const QColor& fill = kRed)
{
    auto item = std::make_unique<EditorObjectShapeItem>(type);
    item->setRefSize(QSizeF(1000, 1000));
    item->setRect(rect);
    item->setBrush(solid(fill));
    return item;
}

// The item painted into a transparent picture with the item's origin at its centre.
QImage painted(EditorObjectShapeItem& item, const QSize& size = QSize(200, 200))
{
    // A new QImage holds undefined memory, so the transparent fill is required: the tests take
    // alpha 0 to mean that nothing was painted there.
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // With the origin in the middle, the rect (-30, -30, 60, 60) lands on pixels 70 to 130 of a
    // 200 wide picture.
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    QStyleOptionGraphicsItem option;
    // The exposed rect is in item coordinates, so it is shifted like the painter and covers the
    // whole picture.
    option.exposedRect = QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
    item.paint(&painter, &option, nullptr);
    // The painter outlives the return statement, so it is ended here to let go of the picture
    // before that is handed over.
    painter.end();
    return picture;
}

// Colour at an offset from the picture's centre.
QColor at(const QImage& picture, int dx, int dy)
{
    // The offset must stay inside the picture: for a width of 200 that is -100 to 99. Offset (32,
    // 0) reads pixel (132, 100).
    return picture.pixelColor(picture.width() / 2 + dx, picture.height() / 2 + dy);
}

// Alpha is compared like the other channels, so a transparent pixel does not pass for an opaque
// colour. The tolerance absorbs rounding and light edge smoothing: with 8, a red of 250 still
// matches 255, while 240 does not.
bool near(const QColor& a, const QColor& b, int tolerance = 8)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Each effect has its own bit, so they combine with |. The combination is a plain int, which is
// why enableEffects and the test tables use int.
enum Effect { Glow = 1, Emboss = 2, InnerShadow = 4, LongShadow = 8 };

// Only switches effects on and never off, so a second call adds to the first, and 0 leaves the
// item as it is. A test that needs an effect absent has to start from a new item.
void enableEffects(EditorObjectShapeItem& item, int effects)
{
    if (effects & Glow) {
        item.setInnerGlowEnabled(true);
        item.setInnerGlowColor(kGreen);
        item.setInnerGlowLength(100);
    }
    if (effects & Emboss)
        item.setEmbossEnabled(true);
    if (effects & InnerShadow) {
        item.setInnerShadowEnabled(true);
        item.setInnerShadowColor(kBlue);
    }
    if (effects & LongShadow) {
        // The qualified LongShadow is a shadow mode of the item; the bare name tested above is the
        // flag bit of the local enum.
        item.setShadowMode(EditorObjectVariables::LongShadow);
        item.setLongShadowBrush(solid(kBlue));
    }
}

// Reaches the overlay mask the object layer's overlay confines itself to.
class MaskProbe : public EditorObjectShapeItem {
public:
    using EditorObjectShapeItem::EditorObjectShapeItem;

    // The caller sets the reference size and rect first, since both the geometry and the mask are
    // built from rect(). The picture is centred like the one from painted, so at works on it too.
    QImage overlayMask(const QSize& size)
    {
        QImage mask(size, QImage::Format_ARGB32_Premultiplied);
        mask.fill(Qt::transparent);
        QPainter painter(&mask);
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        // The content is painted first; the mask reuses its paths.
        paintGeometry(rect());
        paintOverlayMask(&painter, rect().normalized());
        return mask;
    }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class TestShapePaint : public QObject {
    Q_OBJECT

private slots:
    // The edge lies at 30 and the band of 10 is centred on it, covering 25 to 35. At 27 the figure
    // hides the band, at 32 the band shows, and 37 is beyond it.
    void outlineShowsItsOuterHalf_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<QColor>("expected");
        QTest::newRow("inner half under the figure") << 27 << kRed;
        QTest::newRow("outer half") << 32 << kBlue;
        QTest::newRow("past the band") << 37 << QColor(0, 0, 0, 0);
        QTest::newRow("middle") << 0 << kRed;
    }

    void outlineShowsItsOuterHalf()
    {
        QFETCH(int, dx);
        QFETCH(QColor, expected);
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-30, -30, 60, 60));
        item->setOutlineEnabled(true);
        item->setOutlineWidth(10);
        item->setOutlineBrush(solid(kBlue));
        QCOMPARE(item->paintGeometry(item->rect()).outlineBandWidth, 10.0);
        const QImage picture = painted(*item);
        QVERIFY2(near(at(picture, dx, 0), expected), qPrintable(at(picture, dx, 0).name(QColor::HexArgb)));
        // The figure is square and centred, so the same offset must give the same colour along the
        // vertical axis.
        QVERIFY(near(at(picture, 0, dx), expected));
    }

    void outlinedTypesStrokeTheirBand()
    {
        // An outlined ellipse's outline effect lies around its stroke band on both sides.
        auto item = makeShape(QStringLiteral("ellipse"), QRectF(-50, -50, 100, 100));
        item->setOutlineEnabled(true);
        item->setOutlineWidth(100);
        item->setOutlineBrush(solid(kBlue));
        // 1.5 x the pen width of 10.
        QCOMPARE(item->paintGeometry(item->rect()).outlineBandWidth, 15.0);
        // The pen covers radii 45 to 55, so 50 hits the stroke itself. Offsets 40 and 60 lie 5
        // units beyond its two edges, where only the outline effect can paint, and the centre
        // stays empty because this type has no filled inside.
        const QImage picture = painted(*item);
        QVERIFY(near(at(picture, 50, 0), kRed));
        QVERIFY(near(at(picture, 60, 0), kBlue));
        QVERIFY(near(at(picture, 40, 0), kBlue));
        QCOMPARE(at(picture, 0, 0).alpha(), 0);
    }

    // Each row names a set of effects and the one that must win. The priority is glow, then
    // emboss, then inner shadow, with or without an outline. The casts to int are needed because a
    // streamed value must have exactly the type of its column.
    void oneInnerEffectByPriority_data()
    {
        QTest::addColumn<int>("effects");
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("outline");
        QTest::newRow("glow before emboss") << (Glow | Emboss) << int(Glow) << false;
        QTest::newRow("emboss before inner shadow") << (Emboss | InnerShadow) << int(Emboss) << false;
        QTest::newRow("glow before all") << (Glow | Emboss | InnerShadow) << int(Glow) << false;
        QTest::newRow("outlined: glow before emboss") << (Glow | Emboss) << int(Glow) << true;
        QTest::newRow("outlined: emboss before inner shadow") << (Emboss | InnerShadow) << int(Emboss) << true;
    }

    void oneInnerEffectByPriority()
    {
        QFETCH(int, effects);
        QFETCH(int, shown);
        QFETCH(bool, outline);
        // Builds a new item for each picture, so no setting from one combination reaches the next.
        const auto make = [outline](int on) {
            auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-40, -30, 80, 60));
            if (outline) {
                item->setOutlineEnabled(true);
                item->setOutlineWidth(8);
                item->setOutlineBrush(solid(kBlue));
            }
            enableEffects(*item, on);
            return painted(*item);
        };
        const QImage both = make(effects);
        // The pictures must match exactly: a trace of the losing effect anywhere would make them
        // differ.
        QCOMPARE(both, make(shown));
        // Guards the comparison above, which would also hold if no effect were painted at all.
        QVERIFY(both != make(0));
    }

    void innerGlowStaysOffTheOutline()
    {
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-40, -40, 80, 80));
        item->setOutlineEnabled(true);
        item->setOutlineWidth(10);
        item->setOutlineBrush(solid(kBlue));
        enableEffects(*item, Glow);
        // Without blur the glow has hard edges, so the pixels read below hold plain colours rather
        // than mixtures.
        item->setInnerGlowRadius(0);
        const QImage picture = painted(*item);
        // The glow (0.3 x 80 wide, unblurred) tints the figure's edge but not the outline.
        QVERIFY2(near(at(picture, 38, 0), kGreen), qPrintable(at(picture, 38, 0).name(QColor::HexArgb)));
        // The figure ends at 40 and the band at 45, so 43 is outline only and 48 is outside
        // everything. The centre is 40 from each edge, out of reach of a glow 24 wide, and keeps
        // the fill.
        QVERIFY(near(at(picture, 43, 0), kBlue));
        QVERIFY(near(at(picture, 0, 0), kRed));
        QCOMPARE(at(picture, 48, 0).alpha(), 0);
    }

    void innerEffectsChangeTheFigure_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("effect");
        // Five types with three effects give 15 rows. The type is part of the row name, so a
        // failure tells which shape and effect it came from.
        for (const char* type : {"rect-fill", "ellipse", "arrow", "line", "roundedrect-fill"}) {
            QTest::addRow("%s glow", type) << QString::fromLatin1(type) << int(Glow);
            QTest::addRow("%s emboss", type) << QString::fromLatin1(type) << int(Emboss);
            QTest::addRow("%s inner shadow", type) << QString::fromLatin1(type) << int(InnerShadow);
        }
    }

    void innerEffectsChangeTheFigure()
    {
        QFETCH(QString, type);
        QFETCH(int, effect);
        auto plain = makeShape(type, QRectF(-60, -40, 120, 80));
        auto styled = makeShape(type, QRectF(-60, -40, 120, 80));
        // A thick pen leaves room for an effect inside the line, the arrow and the ellipse's
        // stroke. Both items get the same width, so the effect alone can make the pictures differ.
        styled->setStrokeWidth(40);
        plain->setStrokeWidth(40);
        enableEffects(*styled, effect);
        if (effect == InnerShadow)
            styled->setInnerShadowOffset(100);
        const QImage a = painted(*plain);
        const QImage b = painted(*styled);
        QVERIFY(a != b);
        // Inner effects never paint outside the figure.
        for (int y = 0; y < a.height(); y += 3) {
            // Looks at every third pixel in both directions, 67 x 67 points of a 200 x 200
            // picture, which keeps the number of checks low.
            for (int x = 0; x < a.width(); x += 3) {
                // Only pixels the plain shape left fully empty are checked. Smoothed edge pixels
                // already have some alpha and may change colour.
                if (qAlpha(a.pixel(x, y)) == 0)
                    QCOMPARE(qAlpha(b.pixel(x, y)), 0);
            }
        }
    }

    void fastModeShowsOutlineAndFigureOnly()
    {
        const auto make = [](int effects, bool fast) {
            auto item = makeShape(QStringLiteral("ellipse-fill"), QRectF(-30, -30, 60, 60));
            enableEffects(*item, effects);
            item->setFastMode(fast);
            return painted(*item);
        };
        // No outline is enabled here, so the fast picture must equal that of the bare figure,
        // although a long shadow and an inner shadow are switched on.
        const QImage fast = make(LongShadow | InnerShadow, true);
        QCOMPARE(fast, make(0, false));
        // The same effects must show with fast mode off; otherwise the equality above would prove
        // nothing.
        QVERIFY(make(LongShadow | InnerShadow, false) != fast);
    }

    // The divisor is the factor by which the emboss image is smaller than the shape: 1 for full
    // resolution, 2 for half.
    void patternFillIsEmbossedAtFullResolution_data()
    {
        QTest::addColumn<int>("fillType");
        QTest::addColumn<int>("divisor");
        QTest::newRow("pattern") << int(CoBrush::Pattern) << 1;
        QTest::newRow("colour") << int(CoBrush::Color) << 2;
    }

    void patternFillIsEmbossedAtFullResolution()
    {
        QFETCH(int, fillType);
        QFETCH(int, divisor);
        // Longer than 3000: other fills are embossed at half resolution.
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-1600, -20, 3200, 40));
        CoBrush fill = solid(kRed);
        fill.setType(fillType);
        // A pattern file that does not exist paints the colour instead.
        fill.setPattern(QStringLiteral("/nonexistent/pattern.svg"));
        item->setBrush(fill);
        enableEffects(*item, Emboss);
        // Painting is what builds the emboss image read below. The picture may be far smaller than
        // the shape, because the expected width follows the shape's bounds and not the picture.
        painted(*item, QSize(100, 100));
        const QRectF bounds = item->paintGeometry(item->rect()).outlineBounds;
        // The width is rounded up so that a partial pixel still counts: bounds 3200 wide give 1600
        // at divisor 2, and 3201 would give 1601.
        QCOMPARE(item->emboss().image.image.width(), int(std::ceil(bounds.width() / divisor)));
    }

    // The two probes sit 2 units on either side of the expected shadow edge, which is 40 without
    // an outline and 45 with one.
    void outerShadowSpread_data()
    {
        QTest::addColumn<bool>("outline");
        QTest::addColumn<int>("inside");
        QTest::addColumn<int>("outside");
        // L = 0.05 x 1000 x 20 / 100 = 10 beyond the 30-unit half side.
        QTest::newRow("figure plus L") << false << 38 << 42;
        // Stroke 2L + band 10: L + 5 beyond the edge.
        QTest::newRow("outline: 2L plus the band") << true << 43 << 47;
    }

    void outerShadowSpread()
    {
        QFETCH(bool, outline);
        QFETCH(int, inside);
        QFETCH(int, outside);
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-30, -30, 60, 60));
        if (outline) {
            item->setOutlineEnabled(true);
            item->setOutlineWidth(10);
            item->setOutlineBrush(solid(kBlue));
        }
        item->setShadowMode(EditorObjectVariables::OuterShadow);
        item->setOuterShadowLength(20);
        // No blur, so the shadow ends sharply and the outer probe can demand an alpha of exactly
        // 0.
        item->setOuterShadowRadius(0);
        item->setOuterShadowColor(kGreen);
        const QImage picture = painted(*item);
        // The outline itself ends at 35, so green at 38 or 43 can come only from the shadow.
        QVERIFY2(near(at(picture, inside, 0), kGreen), qPrintable(at(picture, inside, 0).name(QColor::HexArgb)));
        QCOMPARE(at(picture, outside, 0).alpha(), 0);
        QVERIFY(near(at(picture, 0, 0), kRed));
    }

    // A transparent fill casts no shadow of its own, but an outline around it still does. The
    // shadow then has the shape of the band, with an empty middle.
    void dropShadowOfTransparentFill_data()
    {
        QTest::addColumn<bool>("outline");
        QTest::addColumn<bool>("shadowAtFigure");
        QTest::addColumn<bool>("shadowAtOutline");
        QTest::newRow("no outline: no shadow") << false << false << false;
        QTest::newRow("outline casts one") << true << false << true;
    }

    void dropShadowOfTransparentFill()
    {
        QFETCH(bool, outline);
        QFETCH(bool, shadowAtFigure);
        QFETCH(bool, shadowAtOutline);
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-30, -30, 60, 60));
        CoBrush clear;
        clear.setType(CoBrush::Transparent);
        item->setBrush(clear);
        if (outline) {
            item->setOutlineEnabled(true);
            item->setOutlineWidth(10);
            item->setOutlineBrush(solid(kBlue));
        }
        item->setShadowMode(EditorObjectVariables::DropShadow);
        item->setDropShadowColor(kGreen);
        // 0.1 x 1000 x 40 / 100 = 40 units, straight down.
        item->setDropShadowLength(40);
        item->setDropShadowAngle(0);
        // Moved down by 40, the figure's area spans y from 10 to 70, with its middle at (0, 40).
        // The original ends at 30 and its band at 35, so nothing but a shadow can colour that row.
        // The point (32, 40) lies in the moved band's right side.
        const QImage picture = painted(*item);
        // Below the figure's middle, where only its shadow can land; then under the outline.
        QCOMPARE(near(at(picture, 0, 40), kGreen), shadowAtFigure);
        QCOMPARE(near(at(picture, 32, 40), kGreen), shadowAtOutline);
    }

    void solidFillDropShadowFallsAlongItsAngle()
    {
        auto item = makeShape(QStringLiteral("ellipse-fill"), QRectF(-20, -20, 40, 40));
        item->setShadowMode(EditorObjectVariables::DropShadow);
        item->setDropShadowColor(kGreen);
        item->setDropShadowLength(40);
        item->setDropShadowAngle(0);
        // The shadow is a circle of radius 20 around (0, 40), so (0, 45) is well inside it and
        // clear of the figure, which ends at 20. The point mirrored upwards must stay empty, which
        // fixes the direction of angle 0.
        const QImage picture = painted(*item);
        QVERIFY(near(at(picture, 0, 45), kGreen));
        QCOMPARE(at(picture, 0, -45).alpha(), 0);
        QVERIFY(near(at(picture, 0, 0), kRed));
    }

    void shrunkenArrowHeadHalvesItsEffects()
    {
        // Rects of height 0 give level arrows that differ only in length, 35 against 300. The
        // shorter one has too little room for a full head.
        auto shortArrow = makeShape(QStringLiteral("arrow"), QRectF(-17.5, 0, 35, 0));
        auto longArrow = makeShape(QStringLiteral("arrow"), QRectF(-150, 0, 300, 0));
        for (EditorObjectShapeItem* item : {shortArrow.get(), longArrow.get()}) {
            item->setOutlineEnabled(true);
            item->setOutlineWidth(40);
        }
        const ShapeGeometry& s = shortArrow->paintGeometry(shortArrow->rect());
        const ShapeGeometry& l = longArrow->paintGeometry(longArrow->rect());
        QCOMPARE(s.headRatio, 0.5);
        // Compares the two bands with each other, not with a fixed width: a head ratio of 0.5 must
        // halve the outline band as well.
        QCOMPARE(s.outlineBandWidth * 2.0, l.outlineBandWidth);
    }

    // The scale is 1 + perspective / 100, held between 0.001 and 2. So 250 would give 3.5 and is
    // cut to 2, -50 gives 0.5, and -100 would give 0 but is raised to 0.001, which keeps the far
    // copy from vanishing entirely.
    void longShadowPerspectiveScalesTheFarCopy_data()
    {
        QTest::addColumn<int>("perspective");
        QTest::addColumn<double>("scale");
        QTest::newRow("250 is capped at 2") << 250 << 2.0;
        QTest::newRow("-100 collapses") << -100 << 0.001;
        QTest::newRow("0 keeps the size") << 0 << 1.0;
        QTest::newRow("-50 halves") << -50 << 0.5;
    }

    void longShadowPerspectiveScalesTheFarCopy()
    {
        QFETCH(int, perspective);
        QFETCH(double, scale);
        // The rect is centred on the origin, so the far copy's centre must equal the shadow's
        // offset with nothing added.
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-20, -10, 40, 20));
        enableEffects(*item, LongShadow);
        item->setLongShadowPerspective(perspective);
        // The paths and the offset are filled in by painting, so this has to come before
        // longShadow() is read.
        painted(*item);
        const QVector<QPainterPath>& paths = item->longShadow().paths.paths;
        // A failed check leaves the test, so last() is never called on an empty list.
        QVERIFY(paths.size() >= 2);
        const QRectF far = paths.last().boundingRect();
        // At scale 2 the 40 x 20 figure becomes 80 x 40, and at 0.001 it becomes 0.04 x 0.02. The
        // tolerance is far below even that, so it covers rounding only.
        QVERIFY(std::abs(far.width() - 40.0 * scale) < 1e-6);
        QVERIFY(std::abs(far.height() - 20.0 * scale) < 1e-6);
        // The far copy sits at the shadow's offset.
        QVERIFY(std::abs(far.center().x() - item->longShadow().offset.x()) < 1e-6);
        QVERIFY(std::abs(far.center().y() - item->longShadow().offset.y()) < 1e-6);
    }

    // The three long shadow types are passed by number, each with and without an outline, as named
    // in the rows.
    void longShadowTypesPaintBehind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("outline");
        QTest::newRow("extruded") << 0 << false;
        QTest::newRow("extruded, outlined") << 0 << true;
        QTest::newRow("gradient") << 1 << false;
        QTest::newRow("gradient, outlined") << 1 << true;
        QTest::newRow("opacity curve") << 2 << false;
        QTest::newRow("opacity curve, outlined") << 2 << true;
    }

    void longShadowTypesPaintBehind()
    {
        QFETCH(int, type);
        QFETCH(bool, outline);
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-20, -20, 40, 40));
        if (outline) {
            item->setOutlineEnabled(true);
            item->setOutlineWidth(6);
            item->setOutlineBrush(solid(kBlue));
        }
        enableEffects(*item, LongShadow);
        item->setLongShadowType(type);
        item->setLongShadowOpacityBrush(solid(kBlue));
        // 0.1 x 1000 x 60 / 100 = 60 units towards the lower right.
        item->setLongShadowLength(60);
        item->setLongShadowAngle(45);
        // A length of 60 at 45 degrees is about 42 right and 42 down, so (40, 40) lies in the
        // shadow's path and (-40, -40) on the opposite side, outside the figure and its band. Only
        // some alpha is asked for in the shadow, so a type that fades still passes.
        const QImage picture = painted(*item);
        // The figure stays on top; its shadow reaches down and right, not up and left.
        QVERIFY(near(at(picture, 0, 0), kRed));
        QVERIFY2(at(picture, 40, 40).alpha() > 0, qPrintable(at(picture, 40, 40).name(QColor::HexArgb)));
        QCOMPARE(at(picture, -40, -40).alpha(), 0);
    }

    void longShadowOpacityScalesItsAlpha()
    {
        const auto shadowAlpha = [](int opacity) {
            auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-20, -20, 40, 40));
            enableEffects(*item, LongShadow);
            CoBrush brush = solid(kBlue);
            brush.setOpacity(opacity);
            // Replaces the opaque brush that enableEffects has just set, so it must come after
            // that call.
            item->setLongShadowBrush(brush);
            item->setLongShadowLength(60);
            item->setLongShadowAngle(45);
            // The figure ends at 20, so at (35, 35) the alpha is that of the shadow alone.
            return at(painted(*item), 35, 35).alpha();
        };
        QCOMPARE(shadowAlpha(255), 255);
        // Catches overlapping shadow faces that are blended one by one: two layers of 128 would
        // add up to about 192. The allowance of 2 is for rounding.
        QVERIFY(std::abs(shadowAlpha(128) - 128) <= 2);
    }

    void gradientFillSpansTheFigure()
    {
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-20, -50, 40, 100));
        CoGradientData gradient;
        gradient.setType(0);
        gradient.setDuoColor0(kRed);
        gradient.setDuoColor1(kBlue);
        gradient.setAngle(0);
        gradient.setEnabled(true);
        CoBrush fill;
        fill.setType(CoBrush::Gradient);
        fill.setGradient(gradient);
        item->setBrush(fill);
        const QImage picture = painted(*item);
        // Angle 0 runs from top to bottom.
        const QColor left = at(picture, 0, -48);
        const QColor right = at(picture, 0, 48);
        // The ramp runs over the figure, not over the whole canvas.
        QVERIFY2(std::abs(left.red() - right.red()) > 150,
                 qPrintable(left.name() + QLatin1Char(' ') + right.name()));
        QCOMPARE(left.alpha(), 255);
    }

    void fillKinds_data()
    {
        QTest::addColumn<int>("fillType");
        QTest::addColumn<QColor>("middle");
        QTest::newRow("colour") << int(CoBrush::Color) << kRed;
        QTest::newRow("transparent") << int(CoBrush::Transparent) << QColor(0, 0, 0, 0);
        // Missing files paint the colour.
        QTest::newRow("missing texture") << int(CoBrush::Texture) << kRed;
        QTest::newRow("missing pattern") << int(CoBrush::Pattern) << kRed;
    }

    void fillKinds()
    {
        QFETCH(int, fillType);
        QFETCH(QColor, middle);
        auto item = makeShape(QStringLiteral("ellipse-fill"), QRectF(-30, -30, 60, 60));
        // The brush starts as a solid red and only its type is changed, so the colour remains in
        // it for the cases that fall back to it.
        CoBrush fill = solid(kRed);
        fill.setType(fillType);
        fill.setTexture(QStringLiteral("/nonexistent/texture.jpg"));
        fill.setPattern(QStringLiteral("/nonexistent/pattern.svg"));
        item->setBrush(fill);
        enableEffects(*item, Emboss);
        // Fast mode leaves out the emboss that was just enabled, so the middle shows the bare fill
        // and can be compared with a plain colour.
        item->setFastMode(true);
        const QImage picture = painted(*item);
        QVERIFY(near(at(picture, 0, 0), middle));
        // With every effect on, the same fills still paint without trouble.
        item->setFastMode(false);
        // The emboss from above is still on, so all the flags are now set together. The second
        // picture is not looked at: this part passes when the paint returns.
        enableEffects(*item, Glow | InnerShadow | LongShadow);
        item->setOutlineEnabled(true);
        painted(*item);
    }

    void outlineBrushPaintsTheOutline_data()
    {
        QTest::addColumn<int>("brushType");
        QTest::newRow("colour") << int(CoBrush::Color);
        QTest::newRow("missing texture") << int(CoBrush::Texture);
        QTest::newRow("gradient") << int(CoBrush::Gradient);
    }

    void outlineBrushPaintsTheOutline()
    {
        QFETCH(int, brushType);
        auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-30, -30, 60, 60));
        CoBrush brush = solid(kBlue);
        brush.setType(brushType);
        brush.setTexture(QStringLiteral("/nonexistent/texture.jpg"));
        CoGradientData gradient;
        // Both ends are blue, so the gradient has the same colour everywhere and one expected
        // value serves each brush type, whatever the gradient's direction.
        gradient.setDuoColor0(kBlue);
        gradient.setDuoColor1(kBlue);
        gradient.setEnabled(true);
        brush.setGradient(gradient);
        item->setOutlineEnabled(true);
        item->setOutlineWidth(10);
        item->setOutlineBrush(brush);
        const QImage picture = painted(*item);
        // Offset 32 lies between the figure's edge at 30 and the band's end at 35. The tolerance
        // is twice the usual one.
        QVERIFY2(near(at(picture, 32, 0), kBlue, 16), qPrintable(at(picture, 32, 0).name(QColor::HexArgb)));
    }

    void overlayMaskIsTheDrawnRegion_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("middle");
        QTest::newRow("filled: the figure") << QStringLiteral("ellipse-fill") << true;
        QTest::newRow("outlined: the stroke band") << QStringLiteral("ellipse") << false;
    }

    void overlayMaskIsTheDrawnRegion()
    {
        QFETCH(QString, type);
        QFETCH(bool, middle);
        // Built directly rather than by makeShape, which returns the base type. No brush is set,
        // yet white is expected: the mask records where the shape is drawn, not in which colour.
        MaskProbe item(type);
        item.setRefSize(QSizeF(1000, 1000));
        item.setRect(QRectF(-40, -40, 80, 80));
        const QImage mask = item.overlayMask(QSize(120, 120));
        // Offset 37 lies inside the filled ellipse of radius 40 and also in the stroke around that
        // radius, so both rows expect white there. The middle tells the two apart, and 50 is
        // outside both.
        QCOMPARE(at(mask, 0, 0) == QColor(Qt::white), middle);
        QCOMPARE(at(mask, 37, 0), QColor(Qt::white));
        QCOMPARE(at(mask, 50, 0).alpha(), 0);
    }

    void extrudedShadowCarriesTheOutline()
    {
        // The outline band widens the extruded faces: the shadow reaches past the far copy.
        const auto reach = [](bool outline) {
            auto item = makeShape(QStringLiteral("rect-fill"), QRectF(-20, -20, 40, 40));
            if (outline) {
                item->setOutlineEnabled(true);
                item->setOutlineWidth(10);
            }
            enableEffects(*item, LongShadow);
            item->setLongShadowLength(30);
            item->setLongShadowAngle(90);
            const QImage picture = painted(*item);
            int x = 0;
            // Walks right from the centre until the next pixel is empty. The limit of 99 keeps x +
            // 1 within the last column of the 200 wide picture.
            while (x < 99 && at(picture, x + 1, 0).alpha() > 0)
                ++x;
            return x;
        };
        // 0.1 x 1000 x 30 / 100 = 30 to the right of the 20-unit half side.
        QVERIFY(std::abs(reach(false) - 50) <= 1);
        // The band of 10 adds its outer half, 5, to the 50 reached without an outline. The pixel
        // at offset x covers x to x + 1, so a shadow ending at 50 has its last painted pixel at
        // 49, hence the allowance of 1.
        QVERIFY(std::abs(reach(true) - 55) <= 1);
    }

    // Six types with six bad inputs give 36 rows. A default QSizeF, as in the last input, has a
    // width and height of -1, which differs from a zero size.
    void badValuesNeverCrash_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QString>("type");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QSizeF>("refSize");
        for (const char* type : {"rect-fill", "ellipse", "arrow", "line", "vector-fill", "unknown"}) {
            QTest::addRow("%s zero size", type) << QString::fromLatin1(type) << QRectF(0, 0, 0, 0) << QSizeF(1000, 1000);
            QTest::addRow("%s NaN box", type) << QString::fromLatin1(type) << QRectF(nan, 0, nan, 20) << QSizeF(1000, 1000);
            QTest::addRow("%s NaN canvas", type) << QString::fromLatin1(type) << QRectF(-20, -20, 40, 40)
                                                 << QSizeF(nan, nan);
            QTest::addRow("%s infinite box", type) << QString::fromLatin1(type) << QRectF(-inf, -inf, inf, inf)
                                                   << QSizeF(1000, 1000);
            QTest::addRow("%s huge box", type) << QString::fromLatin1(type) << QRectF(-1e9, -1e9, 2e9, 2e9)
                                               << QSizeF(1000, 1000);
            QTest::addRow("%s no canvas", type) << QString::fromLatin1(type) << QRectF(-20, -20, 40, 40) << QSizeF();
        }
    }

    // Nothing is compared here: a row passes when all four paints return.
    void badValuesNeverCrash()
    {
        QFETCH(QString, type);
        QFETCH(QRectF, rect);
        QFETCH(QSizeF, refSize);
        // Each mode pairs one inner effect with one shadow mode: 0 has glow, 1 emboss, 2 inner
        // shadow and 3 the long shadow with no inner effect. The outline is on for 1 and 3.
        for (int mode = 0; mode <= 3; ++mode) {
            auto item = std::make_unique<EditorObjectShapeItem>(type);
            item->setRefSize(refSize);
            item->setRect(rect);
            item->setOutlineEnabled(mode % 2 == 1);
            item->setOutlineWidth(100);
            enableEffects(*item, mode == 0 ? Glow : mode == 1 ? Emboss : mode == 2 ? InnerShadow : 0);
            item->setShadowMode(mode == 3 ? int(EditorObjectVariables::LongShadow) : mode);
            item->setLongShadowType(mode % 3);
            item->setLongShadowPerspective(250);
            painted(*item, QSize(64, 64));
        }
    }
};

// Supplies main(), which runs the slots above. The .moc include has to follow the class, because a
// Q_OBJECT class defined in a .cpp file needs its generated code compiled where the definition is
// visible.
QTEST_MAIN(TestShapePaint)
#include "tst_shapepaint.moc"
