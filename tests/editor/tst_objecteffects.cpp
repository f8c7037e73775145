// Style effects drawn offscreen: the drop shadow and its cache, the outer shadow's spread, inner
// effects on text, long shadows, outline types, pattern fills of a squeezed box, the background
// box with transparent text and the emboss tables.
#include "editor/render/EmbossLighting.h"
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QFile>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// Font for the text items. Expected positions are measured from the glyph's own bounding box, but
// sizes such as the block being wider than 45 pixels still depend on this family.
const QString kFamily = QStringLiteral("DejaVu Sans");
// A full block: the glyph is one rectangle, so the outline bands lie at known places.
const QString kBlock = QString(QChar(0x2588));

// A filled rectangle object: its fill, its outline and its shadow silhouette are the box.
class RectItem : public EditorObjectItem {
public:
    RectItem() { setKind(4); }
    // The shorter side of the box serves as the reference size for the effects. Normalizing first
    // keeps that size positive when the rect has a negative width or height.
    void updateEffectGeometry() override
    {
        const QRectF r = rect().normalized();
        updateEffectGeometryFor(std::min(r.width(), r.height()), 0.0);
    }
    QString title() const override { return QStringLiteral("rect"); }
    QString titleText() const override { return QStringLiteral("rect"); }
    QImage titleImage(const QSize&) const override { return QImage(); }
    QRectF contentBounds(const QRectF& rect, int) const override { return rect.normalized(); }
    // The clone is a fresh default item: neither the rect nor the shadow settings of this one are
    // carried over.
    EditorObjectItem* clone() const override { return new RectItem; }

protected:
    // For effects the fill is an opaque white silhouette. On screen it is a fixed red that the
    // tests compare exactly, so changing the colour here breaks their expected pixels.
    void paintFill(QPainter* painter, const QRectF& rect, bool forEffect) override
    {
        painter->fillRect(rect, forEffect ? QColor(Qt::white) : QColor(200, 30, 30));
    }
    void paintShadowShape(QPainter* painter, const QRectF& rect) override
    {
        painter->fillRect(rect, shadow().dropColor);
    }
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF&) override { paintFill(painter, rect, false); }
    void saveProperties(QVariantMap&, int) const override {}
    void loadProperties(const QVariantMap&, int) override {}
};

// Draws the item with its origin at the image centre and without its rotation; renderRotated adds
// that. The image starts transparent, so an alpha of 0 in the result means that nothing was
// painted there.
QImage render(EditorObjectItem& item, const QSize& size = QSize(240, 240))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    item.draw(&p, item.boundingRect());
    return image;
}

// Takes a point in item coordinates and undoes the centring of render(): in a 240-pixel image (63,
// 63) reads pixel (183, 183) and (-63, -63) reads (57, 57). The point must fall inside the image,
// since QImage::pixel gives no usable result outside it.
int alphaAt(const QImage& image, const QPointF& itemPoint)
{
    return qAlpha(image.pixel(int(std::floor(itemPoint.x() + image.width() / 2.0)),
                              int(std::floor(itemPoint.y() + image.height() / 2.0))));
}

QRgb pixelAt(const QImage& image, const QPointF& itemPoint)
{
    return image.pixel(int(std::floor(itemPoint.x() + image.width() / 2.0)),
                       int(std::floor(itemPoint.y() + image.height() / 2.0)));
}

// Opacity runs from 0 to 255 and is handed to the brush apart from the colour, which itself stays
// opaque in these tests.
CoBrush solid(const QColor& colour, int opacity = 255)
{
    return CoBrush(colour, QString(), opacity);
}

// A block text whose outline is 10 pixels wide: 0.003 * 50 * fontSize = 10.
std::unique_ptr<EditorObjectTextItem> blockText()
{
    auto item = std::make_unique<EditorObjectTextItem>();
    item->setFontFamily(kFamily);
    // Comes to a font size of about 66.67. The 10-pixel outline is centred on the glyph edge, 5
    // pixels to each side, which is why tests sample 2.5 pixels from the edge: the middle of
    // either half.
    item->setFontSize(10.0 / (0.003 * 50));
    item->setText(kBlock);
    item->setTextBrush(solid(QColor(255, 0, 0)));
    item->setOutlineBrush(solid(QColor(0, 0, 255)));
    // Brush and width alone are set here; tests that look at the outline also call
    // setOutlineEnabled(true).
    item->setOutlineWidth(50);
    item->updateEffectGeometry();
    return item;
}

// The block's rectangle in item coordinates.
QRectF blockRect(const EditorObjectTextItem& item)
{
    // The glyph path is laid out apart from the box, and placement() maps it into the current
    // rect. The result therefore has to be fetched again after the rect, font size or text
    // changes.
    return item.placement(item.rect()).map(item.glyphPath()).boundingRect();
}

// As the scene paints a rotated item: the painter turned by the item's rotation.
QImage renderRotated(EditorObjectItem& item, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    // Rotating after the translation turns the item about the image centre, and draw() still
    // receives the unrotated bounding rect. Directions read from this image are therefore screen
    // directions.
    p.rotate(item.rotation());
    item.draw(&p, item.boundingRect());
    return image;
}

// The mean position, from the image centre, of pixels in `with` that are transparent in `without`.
QPointF addedCentroid(const QImage& with, const QImage& without)
{
    // Weighting by alpha lets faint rim pixels count less. Two added pixels at x = 10 with alpha
    // 255 and x = 20 with alpha 85 give (2550 + 1700) / 340 = 12.5. Both images must have the same
    // size.
    QPointF sum;
    double weight = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            // Skips each pixel the item already covers by itself, so only what the effect added is
            // averaged.
            if (qAlpha(without.pixel(x, y)) != 0)
                continue;
            const int a = qAlpha(with.pixel(x, y));
            sum += QPointF(x - with.width() / 2.0, y - with.height() / 2.0) * a;
            weight += a;
        }
    }
    // With nothing added the result is (0, 0) instead of a division by zero, and callers must
    // check for a real displacement so that a missing shadow does not pass.
    return weight > 0 ? sum / weight : QPointF();
}

} // namespace

// Qt Test runs the private slots in order of declaration, and a slot ending in _data fills the
// rows for the test of the same name. Every test builds its own item, so no state passes between
// them. Because the Q_OBJECT class lives in a .cpp file, the moc output has to be included at the
// end.
class TestObjectEffects : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip raised in initTestCase skips all the tests of the class, including those that use
        // RectItem and need no font.
        if (!QFontDatabase().families().contains(kFamily))
            QSKIP("DejaVu Sans is not installed");
    }

    // Checks direction by sampling just outside each corner of the box, then checks that switching
    // fast mode on and off leaves the cached shadow image alone.
    void dropShadowFallsLowerRightAndIsCached()
    {
        RectItem item;
        item.setRect(QRectF(-60, -60, 120, 120));
        item.setShadowMode(EditorObjectVariables::DropShadow);
        item.setDropShadowAngle(45);
        item.setDropShadowLength(100);
        item.updateEffectGeometry();
        const QPointF o = item.shadow().dropOffset;
        // More than 5 pixels of offset is what the samples below rely on. The shadow covers (63,
        // 63), 3 pixels past the corner, while its top edge lies below -55, so (63, -58) beside
        // the box stays clear; the same holds for (-58, 63).
        QVERIFY(o.x() > 5 && o.y() > 5);
        QVERIFY(std::abs(o.x() - o.y()) < 1e-9);
        const QImage shadowed = render(item);
        QCOMPARE(alphaAt(shadowed, QPointF(63, 63)), 255);
        QCOMPARE(pixelAt(shadowed, QPointF(63, 63)), qRgb(0, 0, 0));
        QCOMPARE(alphaAt(shadowed, QPointF(-63, -63)), 0);
        QCOMPARE(alphaAt(shadowed, QPointF(63, -58)), 0);
        QCOMPARE(alphaAt(shadowed, QPointF(-58, 63)), 0);
        QCOMPARE(pixelAt(shadowed, QPointF(0, 0)), qRgb(200, 30, 30));
        // A QImage gets a new cache key when it is replaced or modified, so an equal key at the
        // end means the shadow was neither rebuilt nor repainted.
        const qint64 cached = item.shadow().image.image.cacheKey();

        // Fast mode leaves the shadow out of the drawing but must keep its image for later.
        item.setFastMode(true);
        const QImage fast = render(item);
        QCOMPARE(alphaAt(fast, QPointF(63, 63)), 0);
        QCOMPARE(pixelAt(fast, QPointF(0, 0)), qRgb(200, 30, 30));

        item.setFastMode(false);
        QCOMPARE(render(item), shadowed);
        QCOMPARE(item.shadow().image.image.cacheKey(), cached);
    }

    void blurredDropShadowSpreads()
    {
        RectItem item;
        item.setRect(QRectF(-60, -60, 120, 120));
        item.setShadowMode(EditorObjectVariables::DropShadow);
        item.setDropShadowRadius(50);
        item.setDropShadowLength(100);
        item.updateEffectGeometry();
        const QPointF o = item.shadow().dropOffset;
        // Keeps the inner sample, 3 pixels short of the shadow's edge, beyond x = 63 and so off
        // the box. On the box the opaque fill would read 255 and hide the softness.
        QVERIFY(o.x() > 6);
        const QImage image = render(item);
        // Blurred: the shadow reaches past the offset silhouette and is soft inside its edge.
        const int outside = alphaAt(image, QPointF(60 + o.x() + 3, o.y()));
        // Both samples sit at the shadow's mid-height, away from its corners, so only the blur
        // across the right edge affects them.
        const int inside = alphaAt(image, QPointF(60 + o.x() - 3, o.y()));
        QVERIFY2(outside > 0 && outside < inside && inside < 255,
                 qPrintable(QString("%1 %2").arg(outside).arg(inside)));
    }

    // Rows pair a blur radius with the factor by which the stored shadow image is smaller than the
    // full-size one.
    void largeShadowDivisor_data()
    {
        QTest::addColumn<int>("radius");
        QTest::addColumn<int>("divisor");
        QTest::newRow("sharp shadow at full size") << 0 << 1;
        // Halved to 3000 or less, then halved again for the blur.
        QTest::newRow("blurred shadow at a quarter") << 10 << 4;
    }

    void largeShadowDivisor()
    {
        QFETCH(int, radius);
        QFETCH(int, divisor);
        RectItem item;
        item.setRect(QRectF(-1600, -1600, 3200, 3200));
        item.setShadowMode(EditorObjectVariables::DropShadow);
        item.setDropShadowRadius(radius);
        item.updateEffectGeometry();
        // The target is far smaller than the 3200-pixel item: the size of the shadow image must
        // follow from the item, not from the image it is drawn into.
        render(item, QSize(64, 64));
        const QImage shadowImage = item.shadow().image.image;
        QVERIFY(!shadowImage.isNull());
        // Full-size width: the box, the margin the bounding rect adds on each side, and two
        // effective radii more on each side for the blur. The max keeps a negative radius from
        // shrinking the sum.
        const int expected = qRound(3200 + 2 * (item.boundingRect().right() - 1600)
                                    + 4 * std::max(0.0, item.shadow().dropRadiusEffective));
        // Integer division, so the stored width is expected to be rounded down.
        QCOMPARE(shadowImage.width(), expected / divisor);
    }

    void enablingDropShadowAfterRotationFallsLowerRight()
    {
        // Rotated while no shadow was on: switching the shadow on alone must aim it on screen.
        auto item = blockText();
        // Length and rotation are set while the shadow is off, and updateEffectGeometry() is not
        // called afterwards, so setShadowMode() alone has to bring the offset up to date.
        item->setDropShadowLength(100);
        item->setRotationDegrees(90);
        const QImage bare = renderRotated(*item, QSize(320, 320));
        item->setShadowMode(EditorObjectVariables::DropShadow);
        // An offset left in item coordinates would turn with the painter: (6, 6) under 90 degrees
        // lands at (-6, 6) on screen, and the x check would fail.
        const QPointF added = addedCentroid(renderRotated(*item, QSize(320, 320)), bare);
        QVERIFY2(added.x() > 3 && added.y() > 3, qPrintable(QString("(%1,%2)").arg(added.x()).arg(added.y())));
    }

    void outerShadowSpreadsAroundText_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("25") << 25;
        QTest::newRow("50") << 50;
    }

    void outerShadowSpreadsAroundText()
    {
        QFETCH(int, length);
        auto item = blockText();
        // Without blur the band has hard edges and one flat colour, so exact pixel comparison
        // works.
        item->setOuterShadowRadius(0);
        item->setOuterShadowLength(length);
        item->setShadowMode(EditorObjectVariables::OuterShadow);
        // With the font size of 66.67 a length of 25 gives a spread of 5 pixels and 50 gives 10.
        // It is read straight after the setters, without a call to updateEffectGeometry().
        const double spread = item->shadow().outerLengthEffective;
        // 0.3 of the font size for text.
        QVERIFY(std::abs(spread - 0.3 * item->fontSize() * length / 100.0) < 1e-9);
        const QImage image = render(*item, QSize(320, 320));
        const QRectF b = blockRect(*item);
        const double y = b.center().y();
        // The test sets no colour for the outer shadow, so this is the item's default and has to
        // change along with it.
        const QRgb outer = qRgb(235, 101, 160);
        // Samples lie 1.5 pixels to either side of the band's rim, clear of its antialiased edge.
        // Left and top are checked inside the band, left and bottom beyond it.
        QCOMPARE(pixelAt(image, QPointF(b.left() - spread + 1.5, y)), outer);
        QCOMPARE(pixelAt(image, QPointF(b.center().x(), b.top() - spread + 1.5)), outer);
        QCOMPARE(alphaAt(image, QPointF(b.left() - spread - 1.5, y)), 0);
        QCOMPARE(alphaAt(image, QPointF(b.center().x(), b.bottom() + spread + 1.5)), 0);
        // The letter is painted over the shadow, so its centre keeps the pure text colour.
        QCOMPARE(pixelAt(image, b.center()), qRgb(255, 0, 0));
    }

    void squeezedBoxKeepsPatternSize()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Vertical stripes: black on the left half of the tile, white on the right.
        const QString svg = dir.filePath("stripes.svg");
        QFile file(svg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"720\" height=\"720\" viewBox=\"0 0 720 720\">"
                   "<rect x=\"0\" y=\"0\" width=\"360\" height=\"720\" fill=\"#000000\"/>"
                   "<rect x=\"360\" y=\"0\" width=\"360\" height=\"720\" fill=\"#ffffff\"/></svg>");
        file.close();
        CoBrush stripes;
        stripes.setType(CoBrush::Pattern);
        stripes.setPattern(svg);
        stripes.setPatternScale(0.04); // 40-pixel tiles on a 1000-pixel canvas
        auto item = blockText();
        item->setRefSize(QSizeF(1000, 1000));
        item->setFontSize(200);
        item->setTextBrush(stripes);
        // Lets the text follow the new box shape; the halved rect below is meant to squeeze the
        // letters, not to scale them evenly.
        item->setKeepAspectRatio(false);
        const QImage wide = render(*item, QSize(400, 400));
        // Has to be read before setRect(), because blockRect() uses the item's current rect.
        const QRectF wideBlock = blockRect(*item);
        const QRectF r = item->rect().normalized();
        // Halves the width about the same centre: a box from -60 to 60 becomes -30 to 30. The
        // pattern is centred on the box, so the fixed centre lets both renderings be compared at
        // equal x.
        item->setRect(QRectF(r.center().x() - r.width() / 4.0, r.top(), r.width() / 2.0, r.height()));
        const QImage narrow = render(*item, QSize(400, 400));
        const QRectF narrowBlock = blockRect(*item);
        // The letters are squeezed with the box...
        QVERIFY2(std::abs(narrowBlock.width() - wideBlock.width() / 2.0) < 2.0,
                 qPrintable(QString("%1 %2").arg(narrowBlock.width()).arg(wideBlock.width())));
        // Wide enough to span more than two 20-pixel stripes, so that both colours turn up in the
        // scan below.
        QVERIFY(narrowBlock.width() > 45);
        // ...but the stripes under them stay 20 pixels wide, centred on the box.
        const double y = narrowBlock.center().y();
        int dark = 0, light = 0;
        // Stays at least 2 pixels inside the block on both sides, away from the antialiased letter
        // edges.
        for (double x = narrowBlock.left() + 2.5; x < narrowBlock.right() - 2.0; x += 1.0) {
            const QRgb a = pixelAt(wide, QPointF(x, y));
            const QRgb b = pixelAt(narrow, QPointF(x, y));
            // Compares the same item position in both images, not the same relative place in the
            // letter. Stripes squeezed with the box would be 10 pixels wide and soon disagree.
            QVERIFY2(std::abs(qRed(a) - qRed(b)) <= 8, qPrintable(QString("x %1: %2 vs %3").arg(x).arg(qRed(a)).arg(qRed(b))));
            // Each comparison adds 0 or 1. Blended pixels where two stripes meet, from 40 to 215,
            // count for neither side.
            dark += qRed(b) < 40;
            light += qRed(b) > 215;
        }
        QVERIFY(dark >= 15 && light >= 15);
    }

    void innerGlowNeverTintsOutline()
    {
        auto item = blockText();
        item->setOutlineEnabled(true);
        const QImage plain = render(*item);
        item->setInnerGlowColor(QColor(0, 255, 0));
        // No blur and full length give a plain band of glow along the letter's edge, strong enough
        // to test by its green channel.
        item->setInnerGlowRadius(0);
        item->setInnerGlowLength(100);
        item->setInnerGlowEnabled(true);
        const QImage glow = render(*item);
        const QRectF b = blockRect(*item);
        // The middle of the outline's outer 5 pixels, where a glow painted over the outline would
        // show as green.
        const QPointF outer(b.left() - 2.5, b.center().y());
        QCOMPARE(pixelAt(glow, outer), pixelAt(plain, outer));
        QCOMPARE(pixelAt(glow, outer), qRgb(0, 0, 255));
        // Inside the letter near its edge the glow shows.
        const QRgb inside = pixelAt(glow, QPointF(b.left() + 2.5, b.center().y()));
        QCOMPARE(pixelAt(plain, QPointF(b.left() + 2.5, b.center().y())), qRgb(255, 0, 0));
        QVERIFY2(qGreen(inside) > 200, qPrintable(QString::number(inside, 16)));
        // The glow must stay near the edge: at the centre the text colour is unchanged.
        QCOMPARE(pixelAt(glow, b.center()), qRgb(255, 0, 0));
    }

    void embossWinsOverInnerGlow()
    {
        auto item = blockText();
        item->setEmbossEnabled(true);
        item->setEmbossOpacity(100);
        const QImage embossOnly = render(*item);
        item->setInnerGlowColor(QColor(0, 255, 0));
        item->setInnerGlowEnabled(true);
        // With both effects on, the picture must equal emboss alone pixel for pixel, so the glow
        // is not merely covered but has no influence.
        QCOMPARE(render(*item), embossOnly);
        item->setEmbossEnabled(false);
        QVERIFY(render(*item) != embossOnly);
    }

    void longShadowBrushOpacityHalvesAlpha_data()
    {
        QTest::addColumn<int>("type");
        // Pixels at least this opaque are checked; the extruded paths' antialiased rims lie
        // partly outside the rectangle that scales the alpha.
        QTest::addColumn<int>("threshold");
        QTest::newRow("brush") << 0 << 250;
        QTest::newRow("gradient") << 1 << 120;
        QTest::newRow("opacity curve") << 2 << 120;
    }

    // Renders the same long shadow with an opaque brush and with one of opacity 128, then compares
    // alpha pixel by pixel. Where the full shadow has 255 the half one should have 128, and 200
    // should become 100.
    void longShadowBrushOpacityHalvesAlpha()
    {
        QFETCH(int, type);
        QFETCH(int, threshold);
        auto item = blockText();
        const QImage bare = render(*item, QSize(320, 320));
        item->setShadowMode(EditorObjectVariables::LongShadow);
        item->setLongShadowType(type);
        item->setLongShadowBrush(solid(QColor(0, 0, 0)));
        // Kept opaque in both renderings, so the brush opacity set below is the only difference
        // between them.
        item->setLongShadowOpacityBrush(solid(QColor(0, 0, 0)));
        item->updateEffectGeometry();
        const QImage full = render(*item, QSize(320, 320));
        // Only the brush changes and the geometry is not updated again, so the new opacity has to
        // take effect by itself.
        item->setLongShadowBrush(solid(QColor(0, 0, 0), 128));
        const QImage half = render(*item, QSize(320, 320));
        int checked = 0;
        for (int y = 0; y < full.height(); y += 3) {
            for (int x = 0; x < full.width(); x += 3) {
                // Leaves out pixels the letter covers, where its own alpha would mask the
                // shadow's, and those too faint for a meaningful comparison.
                if (qAlpha(bare.pixel(x, y)) != 0 || qAlpha(full.pixel(x, y)) < threshold)
                    continue;
                const int expected = qAlpha(full.pixel(x, y)) * 128 / 255;
                const int got = qAlpha(half.pixel(x, y));
                // The tolerance of 3 levels absorbs the rounding of premultiplied 8-bit blending.
                QVERIFY2(std::abs(got - expected) <= 3,
                         qPrintable(QString("(%1,%2) %3 vs %4").arg(x).arg(y).arg(got).arg(expected)));
                ++checked;
            }
        }
        // Guards against an empty pass: without it, a shadow that was never drawn would skip all
        // pixels and succeed.
        QVERIFY(checked > 10);
    }

    void rotatedLongShadowKeepsScreenDirection_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("gradient") << 1;
        QTest::newRow("opacity curve") << 2;
    }

    // Measures the shadow's mean screen position at 0 and at 90 degrees; the two have to agree, as
    // the light does not turn with the item.
    void rotatedLongShadowKeepsScreenDirection()
    {
        QFETCH(int, type);
        auto item = blockText();
        item->setLongShadowType(type);
        item->setLongShadowBrush(solid(QColor(0, 0, 0)));
        item->setLongShadowOpacityBrush(solid(QColor(0, 0, 0)));
        QPointF directions[2];
        for (int i = 0; i < 2; ++i) {
            // The second round starts with the shadow still on from the first, so it must be
            // switched off before the bare picture is taken.
            item->setShadowMode(EditorObjectVariables::NoShadow);
            item->setRotationDegrees(i == 0 ? 0 : 90);
            const QImage bare = renderRotated(*item, QSize(320, 320));
            item->setShadowMode(EditorObjectVariables::LongShadow);
            item->updateEffectGeometry();
            directions[i] = addedCentroid(renderRotated(*item, QSize(320, 320)), bare);
        }
        // Two missing shadows would both give (0, 0) and count as equal; this rules that out.
        QVERIFY(QLineF(QPointF(), directions[0]).length() > 5);
        // A shadow turning with the item would move a centroid 5 pixels out by 5 * sqrt(2), about
        // 7.1, well over the limit of 3.
        QVERIFY2(QLineF(directions[0], directions[1]).length() < 3,
                 qPrintable(QString("(%1,%2) vs (%3,%4)").arg(directions[0].x()).arg(directions[0].y())
                                    .arg(directions[1].x()).arg(directions[1].y())));
    }

    void longShadowPerspectiveScalesFarCopy_data()
    {
        QTest::addColumn<int>("perspective");
        QTest::addColumn<double>("factor");
        QTest::newRow("200 is the upper limit") << 200 << 2.0;
        QTest::newRow("300 stays at 2") << 300 << 2.0;
        // Here and at 0 the factor is 1 + perspective / 100, while 200 and 300 share the factor 2.
        QTest::newRow("50") << 50 << 1.5;
        QTest::newRow("0") << 0 << 1.0;
        // 1 - 100 / 100 would be 0; the factor stops at 0.001, so the far copy still has a width
        // and height to measure.
        QTest::newRow("-100 is the lower limit") << -100 << 0.001;
    }

    void longShadowPerspectiveScalesFarCopy()
    {
        QFETCH(int, perspective);
        QFETCH(double, factor);
        auto item = blockText();
        item->setShadowMode(EditorObjectVariables::LongShadow);
        item->setLongShadowType(0);
        item->setLongShadowPerspective(perspective);
        item->updateEffectGeometry();
        // The paths are read after drawing, so the test sees what the renderer used.
        render(*item, QSize(320, 320));
        const QVector<QPainterPath> paths = item->longShadow().paths.paths;
        // Also protects paths.last() below, which must not be called on an empty vector.
        QVERIFY(paths.size() >= 2); // the side faces, then the far copy
        const QRectF near = item->glyphPath().boundingRect();
        const QRectF far = paths.last().boundingRect();
        // Width and height are checked apart, so an uneven scaling cannot pass.
        QVERIFY2(std::abs(far.width() / near.width() - factor) < 1e-6, qPrintable(QString::number(far.width() / near.width())));
        QVERIFY(std::abs(far.height() / near.height() - factor) < 1e-6);
    }

    void outlineTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QRgb>("outerHalf");
        QTest::addColumn<QRgb>("innerHalf");
        QTest::addColumn<QRgb>("middle");
        // A value of 0 is a fully transparent pixel, not black, which would carry alpha 255.
        const QRgb blue = qRgb(0, 0, 255), red = qRgb(255, 0, 0), none = 0;
        QTest::newRow("0 filled letters, outer half") << 0 << blue << red << red;
        QTest::newRow("1 hollow, whole stroke") << 1 << blue << blue << none;
        QTest::newRow("2 hollow, outer half") << 2 << blue << none << none;
    }

    void outlineTypes()
    {
        QFETCH(int, type);
        QFETCH(QRgb, outerHalf);
        QFETCH(QRgb, innerHalf);
        QFETCH(QRgb, middle);
        auto item = blockText();
        item->setOutlineType(type);
        item->setOutlineEnabled(true);
        const QImage image = render(*item);
        const QRectF b = blockRect(*item);
        const double y = b.center().y();
        // The samples sit in the middle of the stroke's two 5-pixel halves, outside and inside the
        // glyph edge, and at the letter's centre, where the stroke does not reach.
        QCOMPARE(pixelAt(image, QPointF(b.left() - 2.5, y)), outerHalf);
        QCOMPARE(pixelAt(image, QPointF(b.left() + 2.5, y)), innerHalf);
        QCOMPARE(pixelAt(image, b.center()), middle);
        // Nothing beyond the outer 5 pixels.
        QCOMPARE(alphaAt(image, QPointF(b.left() - 7.0, y)), 0);
    }

    // Transparent text is cut out of the background box. A drop shadow must not be drawn then, as
    // it would show through the hole.
    void transparentTextCutsHolesWithoutShadow()
    {
        auto item = blockText();
        item->setUseBackground(true);
        item->setBackgroundBrush(solid(QColor(255, 255, 255), 200));
        item->setTransparentText(true);
        item->setShadowMode(EditorObjectVariables::DropShadow);
        item->setDropShadowLength(60);
        item->updateEffectGeometry();
        const QImage image = render(*item);
        const QRectF b = blockRect(*item);
        // Neither text, background nor shadow may leave anything here, although a shadow is
        // switched on.
        QCOMPARE(alphaAt(image, b.center()), 0);
        const QPolygonF box = item->backgroundShape(QSizeF()).toFillPolygon();
        const QRectF boxRect = box.boundingRect();
        // Makes sure there is a strip of background beside the letter, so that the midpoint taken
        // next lies on the box and off the glyph.
        QVERIFY(boxRect.left() < b.left() - 3);
        const QPointF margin((boxRect.left() + b.left()) / 2.0, b.center().y());
        QVERIFY(std::abs(alphaAt(image, margin) - 200) <= 1);
        item->setShadowMode(EditorObjectVariables::NoShadow);
        // Turning the shadow off must change nothing, which shows that it was absent everywhere
        // and not just at the points sampled.
        QCOMPARE(render(*item), image);
    }

    void backgroundBehindTextKeepsItsOpacity()
    {
        auto item = blockText();
        item->setUseBackground(true);
        item->setBackgroundBrush(solid(QColor(255, 255, 255), 128));
        const QImage image = render(*item);
        const QRectF b = blockRect(*item);
        // The opaque letter covers the half-transparent box completely; blending the two in the
        // wrong order would alter this colour.
        QCOMPARE(pixelAt(image, b.center()), qRgb(255, 0, 0));
        const QRectF boxRect = item->backgroundShape(QSizeF()).boundingRect();
        const QPointF margin((boxRect.left() + b.left()) / 2.0, b.center().y());
        // Checked beside the letter, where only the background is painted. One level of deviation
        // is allowed for rounding.
        QVERIFY(std::abs(alphaAt(image, margin) - 128) <= 1);
    }

    void fastModeShowsNoEmbossNorLongShadow()
    {
        auto item = blockText();
        const QImage plain = render(*item, QSize(320, 320));
        item->setEmbossEnabled(true);
        item->setShadowMode(EditorObjectVariables::LongShadow);
        item->updateEffectGeometry();
        const QImage effects = render(*item, QSize(320, 320));
        // Proves that the effects are visible at this size; otherwise the comparison in fast mode
        // would mean nothing.
        QVERIFY(effects != plain);
        item->setFastMode(true);
        // The effects are still enabled here, so fast mode has to bypass them itself and give the
        // same picture as before they were set.
        QCOMPARE(render(*item, QSize(320, 320)), plain);
    }

    void innerShadowWithoutOffsetIgnoresAngle()
    {
        auto item = blockText();
        // At zero offset the shadow has no direction, so the angle may not affect a single pixel,
        // not even through rounding.
        item->setInnerShadowOffset(0);
        item->setInnerShadowEnabled(true);
        item->setInnerShadowAngle(0);
        const QImage first = render(*item);
        item->setInnerShadowAngle(135);
        QCOMPARE(render(*item), first);
        // The counter-check: with an offset the inner shadow must actually alter the picture.
        item->setInnerShadowOffset(100);
        QVERIFY(render(*item) != first);
    }

    void embossBrightnessTable_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("entry");
        // c = qRound(b / 100 * 192)
        QTest::newRow("-100 at 255") << -100 << 255 << 63;
        // Negative c scales the entries down by (255 + c) / 255. With c = -192 that is 128 * 63 /
        // 255 = 31.6, rounded to 32, and 0 stays 0.
        QTest::newRow("-100 at 128") << -100 << 128 << 32;
        QTest::newRow("-100 at 0") << -100 << 0 << 0;
        QTest::newRow("0 at 77") << 0 << 77 << 77;
        QTest::newRow("50 at 0") << 50 << 0 << 96;
        // Positive c lifts the low end and squeezes the rest into what remains: c + index * (255 -
        // c) / 255. With c = 96 that is 96 + 128 * 159 / 255 = 175.8, rounded to 176, and 255
        // stays 255.
        QTest::newRow("50 at 128") << 50 << 128 << 176;
        QTest::newRow("50 at 255") << 50 << 255 << 255;
        QTest::newRow("100 at 0") << 100 << 0 << 192;
        QTest::newRow("100 at 128") << 100 << 128 << 224;
    }

    void embossBrightnessTable()
    {
        QFETCH(int, brightness);
        QFETCH(int, index);
        QFETCH(int, entry);
        // The leading :: is needed because this slot has the same name and hides the free function
        // inside the class.
        QCOMPARE(::embossBrightnessTable(brightness).at(index), entry);
        // Through the light kernel with a neutral light, a grey pixel takes the table's value.
        QImage fill(3, 3, QImage::Format_ARGB32_Premultiplied);
        fill.fill(qRgb(index, index, index));
        QImage light(3, 3, QImage::Format_Grayscale8);
        // A light of 128 is the neutral level, so only the brightness table acts on the grey fill.
        light.fill(128);
        const QImage out = applyEmbossLight(fill, light, brightness);
        // The centre is the one pixel of the 3 by 3 image with neighbours on all sides. Red stands
        // for all three channels, as the fill is grey.
        QCOMPARE(qRed(out.pixel(1, 1)), entry);
        QCOMPARE(qAlpha(out.pixel(1, 1)), 255);
    }
};

QTEST_MAIN(TestObjectEffects)
#include "tst_objecteffects.moc"
