// The object base and its style settings: property maps through the project container's typed
// JSON, anchoring and geometry, change codes with the effect caches they mark dirty, shadow
// geometry and maps from outside that must not break an object.
#include "editor/objects/EditorObjectItem.h"
#include "editor/objects/EditorObjectTextItem.h"
#include "editor/project/ProjectReader.h"
#include "editor/project/ProjectWriter.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// An object kind of its own that records what the base tells it.
class RecordingItem : public EditorObjectItem {
public:
    // The body runs after the base is constructed. A fresh item of kind 1 starts with an empty
    // hook list, which outlineWidthReportsRealChanges relies on, as it compares hooks without
    // clearing them first.
    explicit RecordingItem(int kind, bool line = false)
        : m_line(line)
    {
        setKind(kind);
    }

    // One "name:code" entry per hook call, in call order, such as "outline:4". Tests compare the
    // whole list, so a second or a foreign entry fails them too.
    QStringList hooks;
    int geometryUpdates = 0;
    // Counts calls of the rotation hook. clearRecords leaves it alone, so a test reading it needs
    // a fresh item.
    int rotationHooks = 0;
    // Handed to the base as the size the effects are measured against. With 40 the default drop
    // shadow comes out 4 units long, and longShadowPerspectiveCap sets 0 to take such lengths out
    // of the bounds.
    double reference = 40.0;
    // A second measure, used for the outer shadow's length on a shape: 10 x 30 % gives the 3.0
    // that outerShadowGrowsEverySide expects.
    double strokeReference = 10.0;
    // Makes the content lopsided, so that a rendered picture tells a mirrored box from a plain
    // one.
    bool paintLeftHalf = false;

    void updateEffectGeometry() override
    {
        // Counted before the base does its work, so a setter that triggers the recalculation shows
        // up in settersMarkTheirCaches.
        ++geometryUpdates;
        updateEffectGeometryFor(reference, strokeReference);
    }
    QString title() const override { return QStringLiteral("recording"); }
    QString titleText() const override { return QStringLiteral("recording"); }
    QImage titleImage(const QSize&) const override { return QImage(); }
    bool isLine() const override { return m_line; }
    QRectF contentBounds(const QRectF& rect, int) const override { return rect; }
    EditorObjectItem* clone() const override
    {
        // Copies through the property map of mode 0, so only what that map carries reaches the
        // copy. The records, both references and paintLeftHalf start at their defaults, and the
        // caller receives a bare new pointer.
        auto* copy = new RecordingItem(kind(), m_line);
        copy->loadBaseProperties(saveBaseProperties(0), 0);
        return copy;
    }

    // Which caches are dirty, as markDirty's flags.
    int dirtyFlags() const
    {
        int flags = 0;
        if (shadow().image.dirty)
            flags |= ShadowImage;
        // The long shadow has two caches behind one flag, so either of them being dirty reports
        // it. The outline's two path caches below have a flag each.
        if (longShadow().image.dirty || longShadow().paths.dirty)
            flags |= LongShadowCaches;
        if (innerGlow().image.dirty)
            flags |= InnerGlowImage;
        if (innerShadow().image.dirty)
            flags |= InnerShadowImage;
        if (emboss().image.dirty)
            flags |= EmbossImage;
        if (outline().pathsB.dirty)
            flags |= OutlinePathsB;
        if (outline().pathsA.dirty)
            flags |= OutlinePathsA;
        return flags;
    }
    void clearRecords()
    {
        // Marks all caches as up to date without building them. Setup calls leave flags and
        // records behind, and they would otherwise be counted as effects of the setter under test.
        shadow().image.dirty = false;
        longShadow().image.dirty = false;
        longShadow().paths.dirty = false;
        innerGlow().image.dirty = false;
        innerShadow().image.dirty = false;
        emboss().image.dirty = false;
        outline().pathsA.dirty = false;
        outline().pathsB.dirty = false;
        hooks.clear();
        geometryUpdates = 0;
    }

protected:
    void paintContent(QPainter* painter, const QRectF& rect, const QRectF&) override
    {
        // Halving only the width keeps the red at the rectangle's own starting edge: a box 10 wide
        // is red over the first 5 units and untouched over the rest.
        QRectF area = rect;
        if (paintLeftHalf)
            area.setWidth(rect.width() / 2.0);
        painter->fillRect(area, Qt::red);
    }
    // The mode is ignored here, so the style keys go into the map in all modes.
    // saveModesKeepTheirKeys builds its expected key set on that.
    void saveProperties(QVariantMap& map, int) const override { saveVariables(map); }
    void loadProperties(const QVariantMap& map, int) override { loadVariables(map); }
    // The drop shadow's offset is kept in the item's own axes, so a turn of the item changes it.
    // Without this recalculation dropShadowGeometry would still see the offset of the unrotated
    // box after turning by 45 degrees.
    void onRotationChanged(int degrees) override
    {
        ++rotationHooks;
        Q_UNUSED(degrees)
        updateEffectGeometry();
    }

    // The comma operator records first and then runs the base. The base must still run, since it
    // marks the caches dirty, and recording first keeps the list in call order should the base
    // call another hook.
    void outlineChanged(int code) override { record("outline", code), EditorObjectItem::outlineChanged(code); }
    void longShadowChanged(int code) override { record("longShadow", code), EditorObjectItem::longShadowChanged(code); }
    void shadowChanged(int code) override { record("shadow", code), EditorObjectItem::shadowChanged(code); }
    void innerGlowChanged(int code) override { record("innerGlow", code), EditorObjectItem::innerGlowChanged(code); }
    void innerShadowChanged(int code) override
    {
        record("innerShadow", code), EditorObjectItem::innerShadowChanged(code);
    }
    void embossChanged(int code) override { record("emboss", code), EditorObjectItem::embossChanged(code); }
    void backgroundChanged(int code) override { record("background", code), EditorObjectItem::backgroundChanged(code); }
    // Records the new mode itself rather than a change code, so switching to mode 3 reads
    // "shadowMode:3".
    void shadowModeChanged(int mode) override { record("shadowMode", mode), EditorObjectItem::shadowModeChanged(mode); }

private:
    void record(const char* hook, int code) { hooks << QStringLiteral("%1:%2").arg(QLatin1String(hook)).arg(code); }

    bool m_line = false;
};

// A map written by the project container and read back, as projects and the clipboard carry it.
QVariantMap throughProject(const QVariantMap& map)
{
    // Goes through the complete container, from map to bytes and back, so a value whose type JSON
    // cannot express by itself is tested with the conversion that real projects use.
    ProjectWriter writer;
    writer.addJson(QStringLiteral("object.json"), map);
    ProjectReader reader;
    reader.readFromData(writer.toData());
    QVariantMap out;
    // An unreadable entry yields an empty map, which callers then notice as missing keys or
    // default values.
    if (!reader.readJson(QStringLiteral("object.json"), out))
        return QVariantMap();
    return out;
}

// Turns the keys into a set, so two maps can be compared by which keys they hold, regardless of
// their values.
QSet<QString> keySet(const QVariantMap& map)
{
    const QStringList keys = map.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

// Together with "shadowMode" these are all the keys an item of kind 6 writes.
const QStringList kShadowKeys = {"dropShadowAngle",   "dropShadowLength",  "dropShadowRadius", "dropShadowColor",
                                 "outerShadowLength", "outerShadowRadius", "outerShadowColor"};
// A new item of kind 2 leaves these out until changeKind has been called on it.
const QStringList kBackgroundKeys = {"useBackground", "backgroundBrush", "marginLeft",
                                     "marginTop",     "marginRight",     "marginBottom"};

// Fills as a stored text reads them back: the empty duo curve of a new gradient reads back as
// the default curve's path.
CoBrush storedBrush(const QColor& color, int opacity)
{
    // The inner brush is written to text and the outer one parsed from it, so the value set on an
    // item already has the form a loaded item will hold and plain equality works.
    return CoBrush(CoBrush(color, QString(), opacity).toString());
}

// Every setting away from its default.
void setEveryStyle(EditorObjectVariables& v)
{
    // The numbers differ between neighbouring settings, such as 1 to 4 for the margins and 11, 12,
    // 13 and so on for the inner effects, so a value read into the wrong neighbour changes the map
    // saved afterwards.
    v.setShadowMode(EditorObjectVariables::OuterShadow);
    v.setOutlineEnabled(true);
    v.setOutlineType(1);
    v.setOutlineBrush(storedBrush(QColor(10, 20, 30), 200));
    v.setOutlineWidth(33);
    v.setLongShadowType(2);
    v.setLongShadowAngle(120);
    v.setLongShadowPerspective(-40);
    v.setLongShadowLength(70);
    v.setLongShadowBrush(storedBrush(QColor(200, 0, 0), 128));
    CoGradientData gradient;
    gradient.setEnabled(true);
    gradient.setAngle(30);
    gradient.setDuoColor0(QColor(0, 128, 255));
    // The gradient takes the same detour through text as storedBrush, for the same reason:
    // compared directly, a freshly built one would differ from the one read back.
    CoGradientData stored;
    stored.fromString(gradient.toString());
    v.setLongShadowGradient(stored);
    v.setLongShadowOpacityBrush(storedBrush(QColor(0, 200, 0), 255));
    v.setLongShadowOpacityCurve(QStringLiteral("0,0;255,128"));
    v.setDropShadowAngle(200);
    v.setDropShadowLength(60);
    v.setDropShadowRadius(12);
    // Alpha 100 rather than 255 shows whether the colour's transparency survives saving.
    v.setDropShadowColor(QColor(1, 2, 3, 100));
    v.setOuterShadowLength(44);
    v.setOuterShadowRadius(5);
    v.setOuterShadowColor(QColor(9, 8, 7, 50));
    v.setInnerGlowEnabled(true);
    v.setInnerGlowLength(11);
    v.setInnerGlowRadius(12);
    v.setInnerGlowColor(QColor(1, 1, 1, 1));
    v.setInnerShadowEnabled(true);
    v.setInnerShadowRadius(13);
    v.setInnerShadowColor(QColor(2, 2, 2, 2));
    v.setInnerShadowAngle(14);
    v.setInnerShadowOffset(15);
    v.setEmbossEnabled(true);
    v.setEmbossLength(16);
    v.setEmbossAngle(17);
    v.setEmbossBrightness(-18);
    v.setEmbossSoftness(19);
    v.setEmbossOpacity(20);
    v.setUseBackground(true);
    v.setBackgroundBrush(storedBrush(QColor(5, 6, 7), 77));
    v.setMarginLeft(1);
    v.setMarginTop(2);
    v.setMarginRight(3);
    v.setMarginBottom(4);
}

// An object with every base property away from its default.
void setEveryBaseProperty(EditorObjectItem& item, bool anchored)
{
    // A negative width is a mirrored box. This one runs from x = 60 back to -60 and is centred on
    // the origin; loading must keep the sign and not normalize it.
    item.setRect(QRectF(60, -20, -120, 40));
    item.setRefSize(QSizeF(1600, 900));
    // The rotation, opacity and position have exact binary values (12.5, 0.625, 300.25, 200.5), so
    // comparing them strictly after a round trip is not disturbed by rounding.
    item.setRotation(12.5);
    item.setOpacity(0.625);
    item.setVisible(false);
    item.setCompositionMode(QPainter::CompositionMode_Multiply);
    item.setPos(300.25, 200.5);
    if (anchored) {
        // The canvas rectangle comes first, then the anchor, then the offset from it, so that the
        // offset is applied with both already known. Anchor 9 is the bottom-right corner, which is
        // why the offsets point inwards.
        item.setAnchorRefRect(QRectF(0, 0, 1600, 900));
        item.setAnchor(9);
        item.applyAnchor(QPointF(-20, -10));
    }
    item.setDistortionEnabled(true);
    // Corners are fractions of the box in the order top-left, top-right, bottom-right,
    // bottom-left. All lie within 0 to 1, so the clamping in setQuad leaves them as they are.
    item.setDistortionQuad(QPolygonF({QPointF(0.1, 0), QPointF(0.9, 0.05), QPointF(1, 1), QPointF(0, 0.75)}));
    item.distortion().setWarpByName(QStringLiteral("Flag"));
    item.distortion().setAmount(-30);
    item.distortion().setOrientation(2);
    item.overlay().setEnabled(true);
    item.overlay().setType(2);
    item.overlay().item(QStringLiteral("overlay1"))
        .fromVariant(QVariantMap{{"type", "texture"}, {"path", ":/res/overlay/texture/a.jpg"},
                                 {"params", QVariantMap{{"scale", 50}}}});
}

// The item alone in a scene, rendered over the scene's first 10 x 10 units.
QImage renderedAlone(QGraphicsItem& item)
{
    // The scene takes ownership of an added item and deletes it in its destructor. Callers pass
    // items living on their stack, hence the removal at the end before the scene goes.
    QGraphicsScene scene;
    scene.addItem(&item);
    QImage picture(10, 10, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels. Starting from transparent lets tests read alpha 0 as
    // "nothing was painted here".
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    // Source and target have the same size, so one scene unit is one pixel and tests can address
    // pixels by item coordinates.
    scene.render(&painter, QRectF(0, 0, 10, 10), QRectF(0, 0, 10, 10));
    painter.end();
    scene.removeItem(&item);
    return picture;
}

} // namespace

using Setter = std::function<void(RecordingItem&)>;
// Lets QVariant hold a Setter, which QTest needs to store it in a data column and fetch it again.
Q_DECLARE_METATYPE(Setter)

class TestObjectItem : public QObject {
    Q_OBJECT
private slots:
    // QTest calls the function ending in _data first and then the test once per row. Mode 2 is not
    // paired with an anchor, since its map leaves out the canvas rectangle the anchor refers to.
    void baseKeysRoundTrip_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("anchored");
        QTest::newRow("mode 0, anchored to the bottom-right") << 0 << true;
        QTest::newRow("mode 0, no anchor") << 0 << false;
        QTest::newRow("mode 2, no anchor") << 2 << false;
    }
    void baseKeysRoundTrip()
    {
        QFETCH(int, mode);
        QFETCH(bool, anchored);
        RecordingItem item(1);
        // The styles are set as well, because the base map carries them along with the position,
        // box and effects.
        setEveryBaseProperty(item, anchored);
        setEveryStyle(item);
        const QVariantMap saved = item.saveBaseProperties(mode);

        // The loading item must be of the same kind, since the kind decides which style keys are
        // written and the key sets are compared next.
        RecordingItem loaded(1);
        loaded.loadBaseProperties(throughProject(saved), mode);
        const QVariantMap again = loaded.saveBaseProperties(mode);
        // The loop below walks only the keys first saved, so a key that appears in the second map
        // alone is caught here.
        QCOMPARE(keySet(again), keySet(saved));
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
            QVERIFY2(again.value(it.key()) == it.value(),
                     qPrintable(it.key() + QLatin1Char(' ') + it.value().toString() + QStringLiteral(" / ")
                                + again.value(it.key()).toString()));
        // Equal maps do not prove that a setting arrived: one missing from both would go
        // unnoticed. The getters therefore check the loaded object itself against the values set.
        QCOMPARE(loaded.rect(), QRectF(60, -20, -120, 40));
        QCOMPARE(loaded.compositionMode(), QPainter::CompositionMode_Multiply);
        QVERIFY(!loaded.isVisible());
        QVERIFY(loaded.isDistorted());
        QCOMPARE(loaded.distortion().warpName(), QStringLiteral("Flag"));
        QCOMPARE(loaded.distortion().orientation(), 2);
        QCOMPARE(loaded.overlay().type(), 2);
        QCOMPARE(loaded.overlay().toVariant(), item.overlay().toVariant());
        QCOMPARE(loaded.outline().brush, item.outline().brush);
        QCOMPARE(loaded.longShadow().gradient, item.longShadow().gradient);
        QCOMPARE(loaded.shadow().dropColor, QColor(1, 2, 3, 100));
        QCOMPARE(loaded.shadowMode(), int(EditorObjectVariables::OuterShadow));
        // Without an anchor the item has no offset to compare, so these checks belong to the
        // anchored row only.
        if (anchored) {
            QCOMPARE(loaded.anchor(), 9);
            QCOMPARE(loaded.anchorOffset(), QPointF(-20, -10));
        }
    }

    void saveModesKeepTheirKeys()
    {
        RecordingItem item(1);
        setEveryBaseProperty(item, true);
        QVariantMap styles;
        item.saveVariables(styles);
        // Mode 0 writes the full set; the other two modes are described as differences from it or
        // from the style keys.
        const QSet<QString> all = keySet(item.saveBaseProperties(0));
        // Makes sure the key is present at first, otherwise removing it from the expected set for
        // mode 2 would prove nothing.
        QVERIFY(all.contains(QStringLiteral("anchorRefRect")));

        // Mode 1 carries the look alone: the style keys plus opacity and visibility, with no
        // position, box or anchor.
        QSet<QString> look = keySet(styles);
        look << QStringLiteral("opacity") << QStringLiteral("visible");
        QCOMPARE(keySet(item.saveBaseProperties(1)), look);

        // Mode 2 keeps everything but the canvas rectangle the anchor refers to.
        QSet<QString> listed = all;
        listed.remove(QStringLiteral("anchorRefRect"));
        QCOMPARE(keySet(item.saveBaseProperties(2)), listed);
    }

    void styleKindsWriteTheirKeys()
    {
        // Kind 2 differs from kind 1 in three ways checked here: no background keys at first, no
        // "outlineType", and a default outline width of 50 instead of 25.
        RecordingItem shape(2);
        QVariantMap map;
        shape.saveVariables(map);
        for (const QString& key : kBackgroundKeys)
            QVERIFY2(!map.contains(key), qPrintable(key));
        QVERIFY(map.contains(QStringLiteral("outlineWidth")));
        QVERIFY(!map.contains(QStringLiteral("outlineType")));
        QCOMPARE(map.value(QStringLiteral("outlineWidth")).toInt(), 50);

        // The kind stays 2, yet the call is not without effect: after it the item writes the
        // background keys, which the constructor's setKind did not bring about.
        shape.changeKind(2);
        map.clear();
        shape.saveVariables(map);
        for (const QString& key : kBackgroundKeys)
            QVERIFY2(map.contains(key), qPrintable(key));

        RecordingItem filter(6);
        // Emptied before reuse, so keys from the previous save cannot stand in for ones this item
        // fails to write.
        map.clear();
        filter.saveVariables(map);
        QSet<QString> expected(kShadowKeys.begin(), kShadowKeys.end());
        expected << QStringLiteral("shadowMode");
        QCOMPARE(keySet(map), expected);
        // The default drop shadow length is checked as well as the key, as it is this kind's own
        // starting value.
        QCOMPARE(map.value(QStringLiteral("dropShadowLength")).toInt(), 15);
    }

    void everyStyleKeyRoundTrips_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind = 1; kind <= 7; ++kind)
            QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(kind))) << kind;
    }
    void everyStyleKeyRoundTrips()
    {
        QFETCH(int, kind);
        RecordingItem item(kind);
        // Runs all setters whatever the kind, including those whose keys the kind does not write.
        // Such settings drop out of the comparison, as it follows the saved keys.
        setEveryStyle(item);
        QVariantMap saved;
        item.saveVariables(saved);
        RecordingItem loaded(kind);
        loaded.loadVariables(throughProject(saved));
        QVariantMap again;
        loaded.saveVariables(again);
        QCOMPARE(keySet(again), keySet(saved));
        for (auto it = saved.constBegin(); it != saved.constEnd(); ++it)
            QVERIFY2(again.value(it.key()) == it.value(),
                     qPrintable(it.key() + QLatin1Char(' ') + it.value().toString() + QStringLiteral(" / ")
                                + again.value(it.key()).toString()));
        // Colours travel as ARGB numbers.
        QCOMPARE(saved.value(QStringLiteral("dropShadowColor")).userType(), int(QMetaType::UInt));
    }

    void legacyKeysLoad_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QColor>("outlineColor");
        QTest::addColumn<int>("outlineType");
        QTest::addColumn<int>("shadowMode");
        // Gives the rows a valid stored brush that differs from both the default black and the red
        // of the older colour key.
        const QString blue = CoBrush(QColor(0, 0, 255), QString(), 255).toString();
        // 0x80FF0000 is red with alpha 0x80. Red is expected, so the brush key lost, and expected
        // opaque, so the alpha was dropped.
        QTest::newRow("outlineColor wins over outlineBrush and turns opaque")
            << 1 << QVariantMap{{"outlineColor", uint(0x80FF0000u)}, {"outlineBrush", blue}} << QColor(255, 0, 0) << 0
            << 0;
        QTest::newRow("outlineBrush alone") << 1 << QVariantMap{{"outlineBrush", blue}} << QColor(0, 0, 255) << 0 << 0;
        // With both keys present outlineOnly decides: true gives type 1 and the stored 3 is
        // ignored. The next row shows that false counts as well and gives 0, so it is the key's
        // presence that matters.
        QTest::newRow("outlineOnly true replaces outlineType")
            << 1 << QVariantMap{{"outlineOnly", true}, {"outlineType", 3}} << QColor(0, 0, 0) << 1 << 0;
        QTest::newRow("outlineOnly false replaces outlineType")
            << 1 << QVariantMap{{"outlineOnly", false}, {"outlineType", 3}} << QColor(0, 0, 0) << 0 << 0;
        // On kind 2 the key has no effect and the type stays at 0.
        QTest::newRow("outlineOnly is a text key") << 2 << QVariantMap{{"outlineOnly", true}} << QColor(0, 0, 0) << 0
                                                   << 0;
        // The name must match in full. "Outer" falls back to mode 0, while "LongShadow" in the
        // next row is known and gives mode 3.
        QTest::newRow("shadow mode Outer is no mode")
            << 1 << QVariantMap{{"shadowMode", "Outer"}} << QColor(0, 0, 0) << 0 << 0;
        QTest::newRow("shadow mode LongShadow")
            << 1 << QVariantMap{{"shadowMode", "LongShadow"}} << QColor(0, 0, 0) << 0 << 3;
    }
    void legacyKeysLoad()
    {
        QFETCH(int, kind);
        QFETCH(QVariantMap, map);
        QFETCH(QColor, outlineColor);
        QFETCH(int, outlineType);
        QFETCH(int, shadowMode);
        RecordingItem item(kind);
        // Each map holds only one or two keys, so this also shows that a map lacking nearly all
        // base keys loads and leaves the remaining settings at their defaults.
        item.loadBaseProperties(throughProject(map), 0);
        QCOMPARE(item.outline().brush.type(), int(CoBrush::Color));
        QCOMPARE(item.outline().brush.color(), outlineColor);
        QCOMPARE(item.outline().type, outlineType);
        QCOMPARE(item.shadowMode(), shadowMode);
        // Legacy keys are read, never written.
        const QVariantMap saved = item.saveBaseProperties(0);
        QVERIFY(!saved.contains(QStringLiteral("outlineColor")));
        QVERIFY(!saved.contains(QStringLiteral("outlineOnly")));
    }

    void anchorOverridesThePosition()
    {
        RecordingItem item(1);
        QSignalSpy anchored(&item, &EditorObjectItem::anchorChanged);
        const QRectF canvas(0, 0, 800, 600);
        // The map names both a position and an anchor, and the anchor wins. The box reaches 50
        // right and 25 below its origin, so on an 800 x 600 canvas the item lands at (800 - 50 -
        // 20, 600 - 25 - 10) = (730, 565), not at (3, 4).
        item.loadBaseProperties(throughProject({{"rect", QRectF(-50, -25, 100, 50)},
                                                {"pos", QPointF(3, 4)},
                                                {"anchor", "bottom-right"},
                                                {"anchorX", -20.0},
                                                {"anchorY", -10.0},
                                                {"anchorRefRect", canvas}}),
                                0);
        QCOMPARE(item.pos(), QPointF(canvas.right() - 50 - 20, canvas.bottom() - 25 - 10));
        // Three keys describe the anchor and its offset, yet listeners hear of one change.
        QCOMPARE(anchored.count(), 1);
        // The canvas grows: the object follows its corner.
        item.setAnchorRefRect(QRectF(0, 0, 1000, 700));
        // The offset from the corner is kept while the canvas grows by 200 x 100, so the item
        // moves by the same amount to (930, 665).
        QCOMPARE(item.pos(), QPointF(1000 - 50 - 20, 700 - 25 - 10));
        // Unknown names mean no anchor, and the offsets are not kept.
        RecordingItem loose(1);
        // "bottom" names an edge, not one of the known corner or centre names. The stored position
        // therefore stands, and the offset of -20 is saved again as 0.
        loose.loadBaseProperties({{"pos", QPointF(3, 4)}, {"anchor", "bottom"}, {"anchorX", -20.0}}, 0);
        QCOMPARE(loose.pos(), QPointF(3, 4));
        QCOMPARE(loose.saveBaseProperties(0).value(QStringLiteral("anchorX")).toDouble(), 0.0);
    }

    void rotationInWholeDegrees()
    {
        RecordingItem item(1);
        item.setRotation(10.4);
        // 10.4 already reads as 10 in whole degrees, so setting 10 changes nothing: the fraction
        // survives and the hook stays silent. A dial showing rounded values thus cannot wipe out a
        // finer angle. Nor does setRotation itself call the hook.
        item.setRotationDegrees(10);
        QCOMPARE(item.rotation(), 10.4);
        QCOMPARE(item.rotationHooks, 0);
        // 11 differs from the rounded 10, so the exact angle is replaced and the hook runs once.
        item.setRotationDegrees(11);
        QCOMPARE(item.rotation(), 11.0);
        QCOMPARE(item.rotationHooks, 1);
        // One full turn is taken off 540, and the half turn left stays positive. -190 gains a turn
        // and gives 170; -720.5 gains two and gives -0.5. Values that are not finite become 0.
        QCOMPARE(EditorObjectItem::normalizeAngle(540), 180.0);
        QCOMPARE(EditorObjectItem::normalizeAngle(-190), 170.0);
        QCOMPARE(EditorObjectItem::normalizeAngle(-720.5), -0.5);
        QCOMPARE(EditorObjectItem::normalizeAngle(std::numeric_limits<double>::infinity()), 0.0);
        QCOMPARE(EditorObjectItem::normalizeAngle(std::nan("")), 0.0);
        // Stored angles of any size come back within a half turn, so the frames can show them.
        for (double huge : {-1.18961e285, 1e300, 3.6e20, -std::numeric_limits<double>::max()}) {
            // At 3.6e20 neighbouring doubles lie 65536 apart, so subtracting 360 leaves the number
            // unchanged and stepping turn by turn would never finish. Only the range is checked,
            // as no meaningful angle is left in such numbers.
            const double v = EditorObjectItem::normalizeAngle(huge);
            QVERIFY2(v >= -180.0 && v <= 180.0, qPrintable(QString::number(v)));
        }
    }

    void validSize_data()
    {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("valid");
        // A line passes on its length alone, although it is only 1 wide; the same box as a
        // rectangle is too narrow. A line of 2 x 2 is too small both ways.
        QTest::newRow("1 x 50 line") << true << QRectF(0, 0, 1, 50) << true;
        QTest::newRow("1 x 50 rectangle") << false << QRectF(0, 0, 1, 50) << false;
        // Negative sizes are judged by their magnitude, so mirroring does not make a box invalid.
        QTest::newRow("mirrored 3 x 3 rectangle") << false << QRectF(3, 3, -3, -3) << true;
        QTest::newRow("2 x 2 line") << true << QRectF(0, 0, 2, 2) << false;
    }
    void validSize()
    {
        QFETCH(bool, line);
        QFETCH(QRectF, rect);
        QFETCH(bool, valid);
        // The line behaviour comes from the flag and not from the kind number, so both are passed
        // to match.
        RecordingItem item(line ? 3 : 2, line);
        item.setRect(rect);
        QCOMPARE(item.isValidSize(), valid);
    }

    void rectChangesOnlyOnce()
    {
        RecordingItem item(1);
        QSignalSpy changed(&item, &EditorObjectItem::rectChanged);
        item.setRect(QRectF(-10, -5, 20, 10));
        // The same box again must not signal, otherwise views that answer the signal by writing
        // the box back would keep each other busy.
        item.setRect(QRectF(-10, -5, 20, 10));
        QCOMPARE(changed.count(), 1);
        // Keeping the bottom-right corner of the current box.
        item.applyRect(QRectF(0, 0, 40, 30), 9);
        QCOMPARE(item.rect(), QRectF(-30, -25, 40, 30));
        // The return value says whether the size was taken over: no for negative sides, yes for
        // 100 x 100, and no for a size differing only by rounding noise of 1e-14.
        QVERIFY(!item.setRefSize(QSizeF(-1, -1)));
        QVERIFY(item.setRefSize(QSizeF(100, 100)));
        QVERIFY(!item.setRefSize(QSizeF(100 * (1 + 1e-14), 100)));
    }

    void centerOriginKeepsTheScenePlace()
    {
        RecordingItem item(1);
        item.setRect(QRectF(10, 20, 40, 20));
        item.setPos(100, 100);
        item.setRotation(30);
        const QPointF corner = item.mapToScene(QPointF(10, 20));
        // The box becomes centred on the origin, so the item must move by the old centre (30, 30)
        // turned by 30 degrees, about (10.98, 40.98), to keep its corner in place. Moving by the
        // unturned centre would shift a rotated object.
        item.centerOrigin();
        QCOMPARE(item.rect(), QRectF(-20, -10, 40, 20));
        const QPointF after = item.mapToScene(item.rect().topLeft());
        // The rotation goes through sines and cosines, so the corner is compared with a small
        // tolerance instead of exactly.
        QVERIFY(std::abs(after.x() - corner.x()) < 1e-9 && std::abs(after.y() - corner.y()) < 1e-9);
    }

    void mirroredContentPaintsMirrored_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<bool>("redOnTheLeft");
        QTest::newRow("plain box") << QRectF(0, 0, 10, 10) << true;
        // The box covers the same 10 x 10 units as the plain one but starts at its right edge, so
        // the red half must land on the right.
        QTest::newRow("mirrored left to right") << QRectF(10, 0, -10, 10) << false;
        // A flip of the height alone must not swap the sides, so red stays on the left.
        QTest::newRow("mirrored top to bottom only") << QRectF(0, 10, 10, -10) << true;
    }
    void mirroredContentPaintsMirrored()
    {
        QFETCH(QRectF, rect);
        QFETCH(bool, redOnTheLeft);
        RecordingItem item(1);
        item.paintLeftHalf = true;
        item.setRect(rect);
        const QImage picture = renderedAlone(item);
        // Columns 2 and 7 lie well inside the left and right half, away from the middle and the
        // edges, where smoothing could blend the colours.
        const QRgb left = picture.pixel(2, 5);
        const QRgb right = picture.pixel(7, 5);
        QCOMPARE(qRed(redOnTheLeft ? left : right), 255);
        // The other half must be untouched, not merely a different colour, hence the check of
        // alpha.
        QCOMPARE(qAlpha(redOnTheLeft ? right : left), 0);
    }

    void emptyOverlayKeepsThePixels_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("unconfined") << 0;
        QTest::newRow("on the body") << 1;
        QTest::newRow("outside the body") << 2;
    }
    void emptyOverlayKeepsThePixels()
    {
        QFETCH(int, type);
        RecordingItem item(1);
        item.paintLeftHalf = true;
        item.setRect(QRectF(0, 0, 10, 10));
        // The outline is on, but this item's paintContent draws none, so the pixels expected are
        // still those of the bare red half.
        item.setOutlineEnabled(true);
        // No overlay item is filled in, so the enabled set has nothing to draw, whichever part of
        // the object its type confines it to.
        item.overlay().setType(type);
        item.setOverlayEnabled(true);
        const QImage picture = renderedAlone(item);
        // The red must come back exact and the empty half fully transparent: drawing through an
        // intermediate layer may neither tint the body nor fill the box.
        QCOMPARE(picture.pixel(2, 5), qRgba(255, 0, 0, 255));
        QCOMPARE(qAlpha(picture.pixel(7, 5)), 0);
    }

    void fitAspectRatio_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<int>("fixedSides");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QRectF>("expected");
        const QRectF wide(0, 0, 100, 10);
        // The aspect is width over height. 100 / 2 gives a height of 50, and with no side fixed it
        // spreads about the centre at y = 5, from -20 to 30.
        QTest::newRow("free: the height follows about the centre") << wide << 0 << 2.0 << QRectF(0, -20, 100, 50);
        QTest::newRow("top-left corner keeps the top")
            << wide << int(Qt::AlignTop | Qt::AlignLeft) << 2.0 << QRectF(0, 0, 100, 50);
        // The bottom edge at y = 10 holds, so the new height of 50 reaches up to -40.
        QTest::newRow("bottom-right corner keeps the bottom")
            << wide << int(Qt::AlignBottom | Qt::AlignRight) << 2.0 << QRectF(0, -40, 100, 50);
        // With a single horizontal edge fixed the roles swap: the height of 10 stays, the width
        // becomes 20 and is centred on x = 50, from 40 to 60.
        QTest::newRow("top edge: the width follows the height")
            << wide << int(Qt::AlignTop) << 2.0 << QRectF(40, 0, 20, 10);
        QTest::newRow("no aspect leaves it") << wide << 0 << 0.0 << wide;
        // The box runs from y = 10 up to 0. The new height is -50, about the same centre of 5, so
        // it runs from 30 to -20 and keeps its sign.
        QTest::newRow("mirrored stays mirrored") << QRectF(0, 10, 100, -10) << 0 << 2.0 << QRectF(0, 30, 100, -50);
    }
    void fitAspectRatio()
    {
        QFETCH(QRectF, rect);
        QFETCH(int, fixedSides);
        QFETCH(double, aspect);
        QFETCH(QRectF, expected);
        const QRectF fitted = EditorObjectItem::fitAspectRatio(rect, Qt::Alignment(fixedSides), aspect, 1.0);
        // Comparing both corners also covers direction: for the mirrored row they are (0, 30) and
        // (100, -20), which a normalized box would not match.
        QCOMPARE(fitted.topLeft(), expected.topLeft());
        QCOMPARE(fitted.bottomRight(), expected.bottomRight());
    }

    void scaleByScalesPlaceBoxAndCanvas()
    {
        RecordingItem item(1);
        item.setRefSize(QSizeF(100, 50));
        item.setRect(QRectF(-10, -5, 20, 10));
        item.setPos(3, 4);
        item.scaleBy(2);
        // Canvas size, box and position grow by the same factor, so the object keeps its relative
        // place: x = 3 of 100 becomes 6 of 200.
        QCOMPARE(item.refSize(), QSizeF(200, 100));
        QCOMPARE(item.rect(), QRectF(-20, -10, 40, 20));
        QCOMPARE(item.pos(), QPointF(6, 8));
    }

    void resizeKeepsTheAnchoredCorner()
    {
        RecordingItem item(1);
        item.setAnchor(9);
        item.setRect(QRectF(-10, -5, 20, 10));
        item.setPos(100, 100);
        const QPointF corner = item.mapToScene(item.rect().bottomRight());
        // The bottom-right corner sits at (110, 105) in the scene. The new box is centred on its
        // origin and reaches (20, 15) from it, so the item has to move to (90, 90) for the corner
        // to stay.
        item.setRectAnchored(QRectF(0, 0, 40, 30));
        QCOMPARE(item.rect(), QRectF(-20, -15, 40, 30));
        QCOMPARE(item.mapToScene(item.rect().bottomRight()), corner);
        // A segment keeps its direction in its bounds.
        RecordingItem line(3, true);
        line.setRect(QRectF(10, 10, -10, -10));
        // With 0 as the second argument the negative sizes survive, so the segment still runs from
        // (10, 10) to (0, 0). With 255 the same segment comes back as the upright box (0, 0, 10,
        // 10).
        QCOMPARE(line.boundsIn(QTransform(), 0), QRectF(QPointF(10, 10), QPointF(0, 0)));
        QCOMPARE(line.boundsIn(QTransform(), 255), QRectF(0, 0, 10, 10));
    }

    void outlineWidthReportsRealChanges()
    {
        RecordingItem item(1);
        QCOMPARE(item.outline().width, 25);
        // 0 is raised to the smallest width, 1. That still differs from the default of 25, so the
        // hook reports it.
        item.setOutlineWidth(0);
        QCOMPARE(item.outline().width, 1);
        QCOMPARE(item.hooks, QStringList{"outline:4"});
        // The comparison is made with the width actually stored, which is 1 already, so no second
        // report follows.
        item.setOutlineWidth(1);
        QCOMPARE(item.hooks, QStringList{"outline:4"});
    }

    void settersMarkTheirCaches_data()
    {
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<QString>("hook");
        QTest::addColumn<int>("dirty");
        QTest::addColumn<bool>("geometry");
        const CoBrush red(QColor(255, 0, 0), QString(), 255);
        CoGradientData gradient;
        gradient.setEnabled(true);
        gradient.setAngle(30);
        auto row = [](const char* name, Setter setter, const char* hook, int dirty, bool geometry) {
            // QTest matches a row's values to the columns by exact type. The lambda is therefore
            // turned into a Setter and the hook name into a QString before they are streamed in.
            QTest::newRow(name) << setter << QString::fromLatin1(hook) << dirty << geometry;
        };
        // The outline rows expect the bits that the long shadow rows (4) and the drop shadow rows
        // (2) expect: a changed outline shape makes both shadows stale.
        row("outline on", [](RecordingItem& i) { i.setOutlineEnabled(true); }, "outline:1", 4 | 2, false);
        row("outline type", [](RecordingItem& i) { i.setOutlineType(1); }, "outline:2", 4 | 2, false);
        // A new brush marks only 2. The long shadow's caches stay valid, unlike after a change of
        // width or type.
        row("outline brush", [red](RecordingItem& i) { i.setOutlineBrush(red); }, "outline:3", 2, false);
        row("outline width", [](RecordingItem& i) { i.setOutlineWidth(40); }, "outline:4", 4 | 2, false);
        row("long shadow type", [](RecordingItem& i) { i.setLongShadowType(1); }, "longShadow:1", 4, false);
        // Angle, perspective and length change how far the shadow reaches, so the geometry is
        // recalculated too. The type above only needs its caches rebuilt.
        row("long shadow angle", [](RecordingItem& i) { i.setLongShadowAngle(30); }, "longShadow:2", 4, true);
        row("long shadow perspective", [](RecordingItem& i) { i.setLongShadowPerspective(20); }, "longShadow:3", 4,
            true);
        row("long shadow length", [](RecordingItem& i) { i.setLongShadowLength(50); }, "longShadow:4", 4, true);
        // This brush is applied when painting, so nothing cached goes stale. The opacity brush
        // further down does mark the caches.
        row("long shadow brush paints only", [red](RecordingItem& i) { i.setLongShadowBrush(red); }, "longShadow:5", 0,
            false);
        row("long shadow gradient", [gradient](RecordingItem& i) { i.setLongShadowGradient(gradient); },
            "longShadow:6", 4, false);
        row("long shadow opacity brush", [red](RecordingItem& i) { i.setLongShadowOpacityBrush(red); },
            "longShadow:7", 4, false);
        row("long shadow curve", [](RecordingItem& i) { i.setLongShadowOpacityCurve(QStringLiteral("0,0")); },
            "longShadow:8", 4, false);
        // Restoring a group reports one code of its own instead of one per setting, and does so on
        // an item whose long shadow was never changed. The group numbers run from 1 for the long
        // shadow to 7 for the background.
        row("long shadow defaults", [](RecordingItem& i) { i.restoreDefaults(1); }, "longShadow:9", 4, true);
        row("drop angle", [](RecordingItem& i) { i.setDropShadowAngle(30); }, "shadow:1", 2, true);
        row("drop length", [](RecordingItem& i) { i.setDropShadowLength(40); }, "shadow:2", 2, true);
        row("drop radius", [](RecordingItem& i) { i.setDropShadowRadius(10); }, "shadow:3", 2, true);
        row("drop colour", [](RecordingItem& i) { i.setDropShadowColor(Qt::blue); }, "shadow:4", 2, false);
        // The item under test is in drop shadow mode, so the shadow image does not depend on the
        // outer length and stays valid, though the geometry is still recalculated. The outer
        // colour marks the image in any case.
        row("outer length behind a drop shadow", [](RecordingItem& i) { i.setOuterShadowLength(40); }, "shadow:5", 0,
            true);
        row("outer radius behind a drop shadow", [](RecordingItem& i) { i.setOuterShadowRadius(10); }, "shadow:6", 0,
            true);
        row("outer colour", [](RecordingItem& i) { i.setOuterShadowColor(Qt::blue); }, "shadow:7", 2, false);
        row("drop defaults", [](RecordingItem& i) { i.restoreDefaults(2); }, "shadow:8", 2, true);
        row("outer defaults", [](RecordingItem& i) { i.restoreDefaults(3); }, "shadow:9", 2, true);
        row("inner glow on", [](RecordingItem& i) { i.setInnerGlowEnabled(true); }, "innerGlow:1", 8, false);
        row("inner glow length", [](RecordingItem& i) { i.setInnerGlowLength(5); }, "innerGlow:2", 8, false);
        row("inner glow radius", [](RecordingItem& i) { i.setInnerGlowRadius(5); }, "innerGlow:3", 8, false);
        row("inner glow colour", [](RecordingItem& i) { i.setInnerGlowColor(Qt::blue); }, "innerGlow:4", 8, false);
        row("inner glow defaults", [](RecordingItem& i) { i.restoreDefaults(4); }, "innerGlow:5", 8, false);
        row("inner shadow on", [](RecordingItem& i) { i.setInnerShadowEnabled(true); }, "innerShadow:1", 16, false);
        row("inner shadow radius", [](RecordingItem& i) { i.setInnerShadowRadius(5); }, "innerShadow:2", 16, false);
        row("inner shadow colour", [](RecordingItem& i) { i.setInnerShadowColor(Qt::blue); }, "innerShadow:3", 16,
            false);
        // Angle and offset only shift the finished image when it is painted, so the cached one can
        // be reused.
        row("inner shadow angle moves only", [](RecordingItem& i) { i.setInnerShadowAngle(5); }, "innerShadow:4", 0,
            false);
        row("inner shadow offset moves only", [](RecordingItem& i) { i.setInnerShadowOffset(5); }, "innerShadow:5", 0,
            false);
        row("inner shadow defaults", [](RecordingItem& i) { i.restoreDefaults(5); }, "innerShadow:6", 16, false);
        row("emboss on", [](RecordingItem& i) { i.setEmbossEnabled(true); }, "emboss:1", 32, false);
        row("emboss length", [](RecordingItem& i) { i.setEmbossLength(5); }, "emboss:2", 32, false);
        row("emboss angle", [](RecordingItem& i) { i.setEmbossAngle(5); }, "emboss:3", 32, false);
        row("emboss brightness", [](RecordingItem& i) { i.setEmbossBrightness(5); }, "emboss:4", 32, false);
        row("emboss softness", [](RecordingItem& i) { i.setEmbossSoftness(5); }, "emboss:5", 32, false);
        row("emboss opacity paints only", [](RecordingItem& i) { i.setEmbossOpacity(5); }, "emboss:6", 0, false);
        row("emboss defaults", [](RecordingItem& i) { i.restoreDefaults(6); }, "emboss:7", 32, false);
        // The background has no cache in dirtyFlags, so its rows expect 0 and only check the
        // reported code.
        row("background on", [](RecordingItem& i) { i.setUseBackground(true); }, "background:1", 0, false);
        row("background brush", [red](RecordingItem& i) { i.setBackgroundBrush(red); }, "background:2", 0, false);
        row("margin left", [](RecordingItem& i) { i.setMarginLeft(5); }, "background:3", 0, false);
        row("margin bottom", [](RecordingItem& i) { i.setMarginBottom(5); }, "background:6", 0, false);
        row("background defaults", [](RecordingItem& i) { i.restoreDefaults(7); }, "background:7", 0, false);
        // The hook entry holds the new mode, not a code. Both shadow caches are marked, but no
        // geometry update is expected from the setter.
        row("long shadow mode", [](RecordingItem& i) { i.setShadowMode(3); }, "shadowMode:3", 4 | 2, false);
    }
    void settersMarkTheirCaches()
    {
        QFETCH(Setter, setter);
        QFETCH(QString, hook);
        QFETCH(int, dirty);
        QFETCH(bool, geometry);
        RecordingItem item(1);
        item.setRect(QRectF(-50, -20, 100, 40));
        // A mode other than 3 is needed here, or the last row would set what is already set, and
        // the rows on outer length and radius depend on it being the drop shadow.
        item.setShadowMode(EditorObjectVariables::DropShadow);
        item.updateEffectGeometry();
        // Must come after the whole setup, so that only what the setter does is left to be seen.
        item.clearRecords();
        setter(item);
        QCOMPARE(item.hooks, QStringList{hook});
        // The flags are compared as a whole: a cache marked needlessly fails the row just as a
        // forgotten one does.
        QCOMPARE(item.dirtyFlags(), dirty);
        // Only whether the geometry was updated is fixed, not how often.
        QCOMPARE(item.geometryUpdates > 0, geometry);
    }

    void defaultsRestore()
    {
        RecordingItem item(1);
        item.setEmbossBrightness(40);
        QVERIFY(!item.isDefault(6));
        item.restoreDefaults(6);
        QVERIFY(item.isDefault(6));
        // Restoring keeps the chosen red, green and blue and resets the alpha of 90 to 255, so the
        // user's colour is not lost.
        item.setInnerGlowColor(QColor(10, 200, 30, 90));
        item.restoreDefaults(4);
        QCOMPARE(item.innerGlow().color, QColor(10, 200, 30, 255));
        // A number beyond the groups 1 to 7 answers false instead of passing for unchanged.
        QVERIFY(!item.isDefault(9));
        // Switching an effect off frees its image.
        item.setInnerGlowEnabled(true);
        item.innerGlow().image.store(QImage(4, 4, QImage::Format_ARGB32_Premultiplied), QSizeF(4, 4));
        item.setInnerGlowEnabled(false);
        QVERIFY(item.innerGlow().image.image.isNull());
    }

    void dropShadowGeometry()
    {
        RecordingItem item(1);
        item.setRect(QRectF(-50, -20, 100, 40));
        item.setShadowMode(EditorObjectVariables::DropShadow);
        item.updateEffectGeometry();
        // The shadow is 4 units long and falls at 45 degrees, so each part is 4 / sqrt(2) =
        // 2.8284. The figure is rounded, hence the wider tolerance.
        QVERIFY(std::abs(item.shadow().dropOffset.x() - 2.8284) < 1e-3);
        QVERIFY(std::abs(item.shadow().dropOffset.y() - 2.8284) < 1e-3);
        // Turning the item runs onRotationChanged, which recalculates the geometry. Seen in the
        // scene the shadow keeps its direction, so in the item's axes the offset turns back by 45
        // degrees to (4, 0).
        item.setRotationDegrees(45);
        QVERIFY(std::abs(item.shadow().dropOffset.x() - 4.0) < 1e-9);
        QVERIFY(std::abs(item.shadow().dropOffset.y()) < 1e-9);
        // The box grows by the offset on the shadow's side.
        const QRectF bounds = item.boundingRect();
        // The offset now points along x alone, so only the right side grows, from 100 to 104 wide.
        QCOMPARE(bounds, QRectF(-50, -20, 104, 40));
    }

    void outerShadowGrowsEverySide()
    {
        // A shape outline: length from the stroke reference (10 x 30 %), blur 0.1 x 40 x 30 %.
        RecordingItem item(2);
        item.setRect(QRectF(-50, -20, 100, 40));
        item.setShadowMode(EditorObjectVariables::OuterShadow);
        item.updateEffectGeometry();
        // The share of 30 % applies to both settings: 10 x 0.3 gives 3.0 for the length and 0.1 x
        // 40 x 0.3 gives 1.2 for the blur.
        QVERIFY(std::abs(item.shadow().outerLengthEffective - 3.0) < 1e-9);
        QVERIFY(std::abs(item.shadow().outerRadiusEffective - 1.2) < 1e-9);
        const QRectF bounds = item.boundingRect();
        // Each side grows by the length plus twice the blur, 3 + 2 x 1.2 = 5.4. That puts the left
        // edge at -55.4 and the bottom at 25.4.
        QVERIFY(std::abs(bounds.left() + 55.4) < 1e-9);
        QVERIFY(std::abs(bounds.bottom() - 25.4) < 1e-9);
        // In fast mode nothing else changes in the bounds.
        item.setFastMode(true);
        QCOMPARE(item.boundingRect(), bounds);
    }

    void mirroredShadowStillFallsDownRight()
    {
        RecordingItem item(1);
        // The box runs from x = 50 back to -50, so in its own frame positive x points left in the
        // scene.
        item.setRect(QRectF(50, -20, -100, 40));
        item.setShadowMode(EditorObjectVariables::DropShadow);
        item.updateEffectGeometry();
        // Stored mirrored, so that painting in the mirrored frame puts it to the lower right.
        QVERIFY(item.shadow().dropOffset.x() < 0);
        const QRectF bounds = item.boundingRect();
        // The shadow sticks out on the right only; the left edge stays exactly on the box.
        QVERIFY(bounds.right() > 50 && bounds.left() == -50);
    }

    void longShadowPerspectiveCap_data()
    {
        QTest::addColumn<int>("perspective");
        QTest::addColumn<double>("scale");
        QTest::newRow("250 is capped at 2") << 250 << 2.0;
        QTest::newRow("-50 counts as 0") << -50 << 1.0;
    }
    void longShadowPerspectiveCap()
    {
        QFETCH(int, perspective);
        QFETCH(double, scale);
        RecordingItem item(1);
        // With a reference of 0 the lengths derived from it vanish, so the bounds show the
        // perspective scaling alone: 200 x 80 at the cap and 100 x 40 for negative values.
        item.reference = 0.0;
        item.setRect(QRectF(-50, -20, 100, 40));
        item.setShadowMode(EditorObjectVariables::LongShadow);
        // The setter recalculates the geometry itself, so no explicit update is needed before
        // reading the bounds.
        item.setLongShadowPerspective(perspective);
        const QRectF bounds = item.boundingRect();
        QCOMPARE(bounds.width(), 100 * scale);
        QCOMPARE(bounds.height(), 40 * scale);
    }

    void renderDivisors()
    {
        RecordingItem item(1);
        const QRectF wide(0, 0, 6001, 100);
        // Half of 6001 is 3000.5, still above the limit of 3000, so the divisor goes on to 4. A
        // side of exactly 3000 needs none.
        QCOMPARE(item.outline().renderDivisor(wide), 4);
        QCOMPARE(item.outline().renderDivisor(QRectF(0, 0, 3000, 10)), 1);
        // No shadow mode is set yet, so there is nothing to shrink, even for a wide box.
        QCOMPARE(item.shadow().renderDivisor(wide), 1);
        item.setShadowMode(EditorObjectVariables::DropShadow);
        item.setDropShadowRadius(10);
        // With a blur the same box gets 8 where the outline got 4; the inner shadow arrives at 8
        // as well.
        QCOMPARE(item.shadow().renderDivisor(wide), 8);
        QCOMPARE(item.innerShadow().renderDivisor(wide), 8);
        const double inf = std::numeric_limits<double>::infinity();
        // Infinity never gets smaller by dividing, so doubling the divisor until the box fits
        // would overflow. A positive result shows that the search stops.
        QVERIFY(item.outline().renderDivisor(QRectF(0, 0, inf, 1)) > 0);
    }

    void expandedQuads()
    {
        RecordingItem item(1);
        // A box without width would leave nothing to paint on, so it is widened by 1 on both
        // sides, from x = 9 to 11.
        const QPolygonF thin = item.expandedQuad(QRectF(10, 0, 0, 10), 0, 0, 0, 0);
        QCOMPARE(thin.at(0), QPointF(9, 0));
        QCOMPARE(thin.at(1), QPointF(11, 0));
        const QPolygonF flat = item.expandedQuad(QRectF(0, 5, 10, 1), 0, 0, 0, 0);
        // A height of 1 still counts as too thin: the box from y = 5 to 6 becomes 4 to 7.
        QCOMPARE(flat.at(0), QPointF(0, 4));
        QCOMPARE(flat.at(2), QPointF(10, 7));
        // The four amounts are top, bottom, left and right, as the corners show: left and top give
        // (-3, -1), right and bottom (14, 12). A box of this size gets no extra unit.
        const QPolygonF grown = item.expandedQuad(QRectF(0, 0, 10, 10), 1, 2, 3, 4);
        QCOMPARE(grown.at(0), QPointF(-3, -1));
        QCOMPARE(grown.at(2), QPointF(14, 12));
    }

    void distortionRecord()
    {
        EditorObjectDistortion d;
        // Coordinates are clamped to 0 to 1, so (1.4, -0.2) becomes (1, 0), and the one that is
        // not a number becomes 0.
        d.setQuad(QPolygonF({QPointF(1.4, -0.2), QPointF(1, 0), QPointF(1, 1),
                             QPointF(std::numeric_limits<double>::quiet_NaN(), 1)}));
        QCOMPARE(d.quad().at(0), QPointF(1, 0));
        QCOMPARE(d.quad().at(3), QPointF(0, 1));
        // The quad is no longer the full box, but the perspective counts only once the distortion
        // is enabled.
        QVERIFY(!d.hasPerspective());
        d.setEnabled(true);
        QVERIFY(d.hasPerspective());
        // The rectangle's corners land on the quad's.
        d.setQuad(QPolygonF({QPointF(0.1, 0), QPointF(1, 0), QPointF(1, 1), QPointF(0, 0.8)}));
        // The fractions are scaled to the box: 0.1 of 100 moves the top-left corner from x = 10 to
        // 20, and 0.8 of 50 puts the bottom-left one at y = 50. The bottom-right corner stays put.
        const QTransform t = d.perspectiveTransform(QRectF(10, 10, 100, 50));
        QCOMPARE(t.map(QPointF(10, 10)), QPointF(20, 10));
        QCOMPARE(t.map(QPointF(110, 60)), QPointF(110, 60));
        QCOMPARE(t.map(QPointF(10, 60)), QPointF(10, 50));
        EditorObjectDistortion plain;
        plain.load(d.save());
        QCOMPARE(plain.quad(), d.quad());
        // No warp was set, so the record leaves the key out instead of writing an empty one.
        QVERIFY(!d.save().contains(QStringLiteral("warp")));
        EditorObjectDistortion warped;
        // The orientation is stored by name, and "Vertical" loads as 1. The option is missing from
        // the map and stays at 0.
        warped.load(QVariantMap{{"enabled", true},
                                {"warp", QVariantMap{{"id", "arc"}, {"amount", 7}, {"orientation", "Vertical"}}}});
        QCOMPARE(warped.orientation(), 1);
        QCOMPARE(warped.amount(), 7);
        QCOMPARE(warped.option(), 0);
        // The source box has no size, so there is no scale to calculate; the empty path comes back
        // unchanged.
        QCOMPARE(EditorObjectDistortion::fitPath(QPainterPath(), QRectF(0, 0, 0, 0), QRectF(0, 0, 5, 5)),
                 QPainterPath());
        QPainterPath box;
        box.addRect(0, 0, 200, 50);
        // The two directions scale separately: width by 0.5 and height by 2. The path fills the
        // target box and does not keep its proportions.
        QCOMPARE(EditorObjectDistortion::fitPath(box, QRectF(0, 0, 200, 50), QRectF(0, 0, 100, 100)).boundingRect(),
                 QRectF(0, 0, 100, 100));
    }

    void disabledOverlayPaintsNothing()
    {
        EditorObjectOverlaySet overlay;
        // An item is present on purpose, so that it is the disabled flag and not an empty set that
        // keeps the picture unchanged.
        overlay.fromVariant(QVariantMap{{"enabled", false},
                                       {"type", 1},
                                       {"items", QVariantMap{{"overlay1", QVariantMap{{"type", "mask"}}}}}});
        QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::green);
        // QImage shares its pixels until one copy is written to. Painting detaches image, so
        // before keeps the original content.
        const QImage before = image;
        QPainter painter(&image);
        overlay.drawForeground(&painter, QSizeF(20, 20), QRectF(0, 0, 20, 20));
        painter.end();
        QCOMPARE(image, before);
        EditorObjectOverlaySet copy;
        // A disabled set still saves its type and items in full, so switching it back on later
        // loses nothing.
        copy.fromVariant(overlay.toVariant());
        QCOMPARE(copy.toVariant(), overlay.toVariant());
        QCOMPARE(copy.type(), 1);
        QVERIFY(!copy.isEnabled());
    }

    void variablesCastThroughTheMetaObject()
    {
        RecordingItem item(1);
        QObject* object = &item;
        void* cast = object->qt_metacast("EditorObjectVariables");
        // With several base classes the settings part can lie at another address than the QObject.
        // The inner cast moves the pointer to that part before it becomes void*, and the lookup by
        // name must return the same adjusted address.
        QCOMPARE(cast, static_cast<void*>(static_cast<EditorObjectVariables*>(&item)));
    }

    void hostileMapsLoad_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QVariantMap>("map");
        // Each key holds a type its setting does not use, such as a number for the anchor, which
        // is otherwise stored by name.
        QTest::newRow("wrong types") << QVariantMap{{"rect", "wide"},        {"pos", 5},
                                                    {"opacity", "half"},     {"refSize", QStringList{"a"}},
                                                    {"anchor", 9},           {"distortion", "x"},
                                                    {"overlay", 3},          {"outlineWidth", "thick"},
                                                    {"dropShadowColor", "red"}, {"shadowMode", QVariantMap()}};
        // A value that is not a number fails all comparisons, so range checks written as "too
        // small" or "too large" let it through. The anchor is valid here so that its offset is
        // really used.
        QTest::newRow("not a number") << QVariantMap{{"rotation", nan},         {"opacity", nan},
                                                     {"anchor", "top-left"},    {"anchorX", nan},
                                                     {"dropShadowLength", nan}, {"outlineWidth", nan},
                                                     {"innerGlowColor", nan},   {"pos", QPointF(nan, 1)},
                                                     {"rect", QRectF(nan, 0, 10, 10)}};
        // The quad mixes unusable corners with good ones, so the loader has to mend corners one by
        // one to meet the check on 0 to 1 below.
        QTest::newRow("infinite") << QVariantMap{{"rotation", inf},
                                                 {"rect", QRectF(-inf, 0, inf, 10)},
                                                 {"refSize", QSizeF(inf, inf)},
                                                 {"dropShadowRadius", -inf},
                                                 {"shadowMode", "DropShadow"},
                                                 {"distortion", QVariantMap{{"enabled", true},
                                                                            {"perspective", QVariantList{QPointF(inf, 0),
                                                                                                         QPointF(nan, 0),
                                                                                                         QPointF(1, 1),
                                                                                                         QPointF(0, 1)}}}}};
        // Finite but huge values test overflow and allocation. If the side of 2e9 is kept, the
        // divisor has to reach 1048576, which brings it down to about 1907.
        QTest::newRow("rectangles of 10^9 units")
            << QVariantMap{{"rect", QRectF(-1e9, -1e9, 2e9, 2e9)}, {"anchorRefRect", QRectF(0, 0, 1e9, 1e9)},
                           {"anchor", "middle-center"},           {"rotation", 1e300},
                           {"dropShadowLength", 1e300},           {"dropShadowRadius", 1e9},
                           {"shadowMode", "OuterShadow"},         {"outerShadowRadius", 2e9}};
    }
    void hostileMapsLoad()
    {
        QFETCH(QVariantMap, map);
        RecordingItem item(1);
        // Loaded directly and not through the container, so that infinite values and those that
        // are not numbers reach the loader unchanged.
        item.loadBaseProperties(map, 0);
        item.updateEffectGeometry();
        const QRectF bounds = item.boundingRect();
        QVERIFY(std::isfinite(bounds.width()) && std::isfinite(bounds.height()));
        QVERIFY(std::isfinite(item.pos().x()) && std::isfinite(item.pos().y()));
        QVERIFY(std::isfinite(item.opacity()));
        // A blurred shadow is drawn small enough to allocate: its divisor, a power of two, brings the
        // box's longer side to 3000 or less.
        const EditorObjectShadowVar& shadow = item.shadow();
        const int divisor = shadow.renderDivisor(item.rect());
        // A power of two shares no bit with the number below it: 8 & 7 is 0, while 6 & 5 is 4.
        QVERIFY(divisor >= 1 && (divisor & (divisor - 1)) == 0);
        // Mode 1 uses the drop radius and mode 2 the outer radius; a radius of the inactive shadow
        // does not count.
        const bool blurred = (shadow.mode == 1 && shadow.dropRadius > 0) || (shadow.mode == 2 && shadow.outerRadius > 0);
        const double side = std::max(std::abs(item.rect().width()), std::abs(item.rect().height()));
        // Limited to blurred shadows, as the divisor stays at 1 when there is no shadow to draw,
        // however large the box, as in renderDivisors.
        if (blurred)
            QVERIFY2(side / divisor <= 3000.0, qPrintable(QString("side %1, divisor %2").arg(side).arg(divisor)));
        // A coordinate that is not a number fails these comparisons as well, so it needs no check
        // of its own.
        for (const QPointF& corner : item.distortionQuad())
            QVERIFY(corner.x() >= 0 && corner.x() <= 1 && corner.y() >= 0 && corner.y() <= 1);
        // A map written again reads again the same.
        const QVariantMap saved = item.saveBaseProperties(0);
        // The first load may have replaced unusable values. What it saves afterwards must be
        // stable, and the outline width stands for that here.
        RecordingItem again(1);
        again.loadBaseProperties(throughProject(saved), 0);
        QCOMPARE(again.saveBaseProperties(0).value(QStringLiteral("outlineWidth")), saved.value("outlineWidth"));
        // Painting it into a small picture stays within the picture.
        QGraphicsScene scene;
        scene.addItem(&item);
        QImage picture(32, 32, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        // The view is centred on the origin and tiny compared with the largest boxes, so painting
        // has to cope with content reaching far beyond the picture.
        scene.render(&painter, QRectF(0, 0, 32, 32), QRectF(-16, -16, 32, 32));
        painter.end();
        // The scene is declared after the item and so destroyed first. Left inside, the item on
        // the stack would be deleted by it.
        scene.removeItem(&item);
    }

    void textItemLoadsOnTheBase()
    {
        EditorObjectTextItem text;
        QSignalSpy rect(&text, &EditorObjectItem::rectChanged);
        // Mode 2 maps come without a canvas rectangle when saved, but one given in the map is
        // still used to place the text.
        text.loadBaseProperties(throughProject({{"text", "Hello"},
                                                {"rect", QRectF(-100, -20, 200, 40)},
                                                {"fontSize", 40.0},
                                                {"anchor", "top-left"},
                                                {"anchorRefRect", QRectF(0, 0, 400, 300)}}),
                                2);
        QCOMPARE(text.anchor(), 1);
        // The box may be refitted to the text, so its height is read back instead of assumed to be
        // 40. With the origin centred and the canvas starting at 0, the position is half that
        // height.
        QCOMPARE(text.pos().y(), std::abs(text.rect().height()) / 2.0);
        QCOMPARE(text.title(), QStringLiteral("object/text"));
        // Fitting the box to the text keeps the anchored corner, then centres the origin.
        QVERIFY(rect.count() <= 2);
    }
};

// Supplies main with the application object that graphics scenes need. The moc output is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestObjectItem)
#include "tst_objectitem.moc"
