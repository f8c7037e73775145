// Text, shape and image objects light their emboss style through the one emboss chain, and a
// shape's long shadow is the direction-shadow canvas of its silhouette.
#include "common/pickers/CoGradientData.h"
#include "editor/render/DirectionShadow.h"
#include "editor/render/EmbossLighting.h"
#include "editor/objects/EditorObjectImageItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "editor/objects/EditorObjectTextItem.h"

#include <QPainter>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

namespace {

CoBrush solid(const QColor& colour)
{
    return CoBrush(colour, QString(), 255);
}

QImage disc(int side, int radius)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::blue);
    p.drawEllipse(QPointF(side / 2.0, side / 2.0), radius, radius);
    return image;
}

std::unique_ptr<EditorObjectItem> makeObject(const QString& kind)
{
    if (kind == "shape") {
        auto item = std::make_unique<EditorObjectShapeItem>(QStringLiteral("roundedrect-fill"));
        item->setRefSize(QSizeF(1000, 1000));
        item->setRect(QRectF(-90, -60, 180, 120));
        item->setBrush(solid(QColor(200, 40, 40)));
        return item;
    }
    if (kind == "text") {
        auto item = std::make_unique<EditorObjectTextItem>();
        item->setFontFamily(QStringLiteral("DejaVu Sans"));
        item->setFontSize(80);
        item->setText(QStringLiteral("Hi"));
        item->setTextBrush(solid(QColor(30, 90, 200)));
        return item;
    }
    auto item = std::make_unique<EditorObjectImageItem>();
    item->setImage(disc(140, 60));
    item->setRect(QRectF(-70, -70, 140, 140));
    return item;
}

// The item drawn with its origin at the picture's centre, whole pixels.
QImage render(EditorObjectItem& item, const QSize& size = QSize(400, 400))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.translate(size.width() / 2, size.height() / 2);
    item.draw(&p, item.boundingRect());
    return image;
}

int grey(const QImage& image, int x, int y)
{
    return image.constScanLine(y)[x];
}

} // namespace

class TestObjectRelief : public QObject {
    Q_OBJECT

private slots:
    void objectSettingsOfTheChain()
    {
        const EmbossLightParams p = objectEmbossParams(12.5, 45, 20);
        QCOMPARE(p.length, 12.5);
        QCOMPARE(p.angle, 45.0f);
        QCOMPARE(p.altitude, 30.0f);
        QCOMPARE(p.softness, 20.0);
        QCOMPARE(p.shadowColor.rgb(), qRgb(0, 0, 0));
        QCOMPARE(p.highlightColor.rgb(), qRgb(255, 255, 255));
        QVERIFY(p.transparentOutside);
        QVERIFY(!p.lightOnly);
        // Bad depths light a flat relief rather than fail.
        QCOMPARE(objectEmbossParams(std::nan(""), 45, 0).length, 0.0);
        QCOMPARE(objectEmbossParams(-4, 45, 0).length, 0.0);
    }

    void embossCacheIsTheChainsLightMap_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << "text";
        QTest::newRow("shape") << "shape";
        QTest::newRow("image") << "image";
    }

    void embossCacheIsTheChainsLightMap()
    {
        QFETCH(QString, kind);
        auto item = makeObject(kind);
        item->setEmbossEnabled(true);
        item->setEmbossLength(25);
        item->setEmbossAngle(45);
        item->setEmbossSoftness(0);
        item->updateEffectGeometry();
        const QImage drawn = render(*item);
        const QImage& cache = item->emboss().image.image;
        QVERIFY(!cache.isNull());
        const EditorObjectItem::EmbossRelief relief = item->embossRelief(item->rect());
        QVERIFY(relief.depth > 0);
        QCOMPARE(cache.size(), relief.size);
        QCOMPARE(cache, embossPathLightMap(relief.path, relief.size, objectEmbossParams(relief.depth, 45, 0)));
        // The relief shows: the cache is no flat grey, and the drawing differs without it.
        int lo = 255, hi = 0;
        for (int y = 0; y < cache.height(); ++y)
            for (int x = 0; x < cache.width(); ++x)
                lo = std::min(lo, grey(cache, x, y)), hi = std::max(hi, grey(cache, x, y));
        QVERIFY(hi - lo > 40);
        item->setEmbossEnabled(false);
        QVERIFY(render(*item) != drawn);
    }

    // Inside a large figure the relief is flat: lit at 30 degrees, trunc(sin 30 x 255) = 127.
    void flatMiddleOfALargeShapeIs127()
    {
        EditorObjectShapeItem item(QStringLiteral("roundedrect-fill"));
        item.setRefSize(QSizeF(3000, 3000));
        item.setRect(QRectF(-750, -500, 1500, 1000));
        item.setBrush(solid(QColor(200, 40, 40)));
        item.setEmbossEnabled(true);
        item.setEmbossLength(25);
        item.setEmbossAngle(45);
        item.setEmbossSoftness(0);
        item.updateEffectGeometry();
        render(item, QSize(1600, 1100));
        const QImage& cache = item.emboss().image.image;
        QVERIFY(!cache.isNull());
        QCOMPARE(grey(cache, cache.width() / 2, cache.height() / 2), 127);
    }

    // The light comes from the style's azimuth, y downward: at 45 degrees the rim facing it
    // (right and bottom) is lit, the far one (left and top) in shadow.
    void reliefFollowsTheLightAzimuth()
    {
        EditorObjectShapeItem item(QStringLiteral("rect-fill"));
        item.setRefSize(QSizeF(1000, 1000));
        item.setRect(QRectF(-100, -100, 200, 200));
        item.setBrush(solid(QColor(200, 40, 40)));
        item.setEmbossEnabled(true);
        item.setEmbossAngle(45);
        item.updateEffectGeometry();
        render(item);
        const QImage& cache = item.emboss().image.image;
        const int cx = cache.width() / 2, cy = cache.height() / 2;
        const int left = grey(cache, cx - 95, cy), right = grey(cache, cx + 95, cy);
        const int top = grey(cache, cx, cy - 95), bottom = grey(cache, cx, cy + 95);
        QVERIFY2(right > left + 40, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
        QVERIFY2(bottom > top + 40, qPrintable(QStringLiteral("%1 %2").arg(top).arg(bottom)));
    }

    // An unturned filled rectangle in whole pixels has a silhouette of full coverage: the
    // cache is the gradient canvas of that silhouette at the style's length and angle.
    void shapeLongShadowIsTheCanvasOfItsSilhouette()
    {
        EditorObjectShapeItem item(QStringLiteral("rect-fill"));
        item.setRefSize(QSizeF(1000, 1000));
        item.setRect(QRectF(-60, -40, 120, 80));
        item.setBrush(solid(QColor(200, 40, 40)));
        item.setShadowMode(EditorObjectVariables::LongShadow);
        item.setLongShadowType(1);
        item.setLongShadowAngle(30);
        item.updateEffectGeometry();
        render(item);
        const QImage& cache = item.longShadow().image.image;
        QVERIFY(!cache.isNull());
        QImage silhouette(120, 80, QImage::Format_Grayscale8);
        silhouette.fill(255);
        const QPointF o = item.longShadow().offset;
        CoGradientData gradient = item.longShadow().gradient;
        const QImage canvas = directionGradientShadowCanvas(silhouette, std::hypot(o.x(), o.y()), 90 - 30,
                                                            gradient.toLinearGradient());
        QCOMPARE(cache, canvas.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
};

QTEST_MAIN(TestObjectRelief)
#include "tst_objectrelief.moc"
