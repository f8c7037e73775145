/*
 * Tests the filter object, an item that shows the photo region under it through a filter, from its
 * engine up to the dialogs that create and edit it. Moving, loading or changing an object asks the
 * engine for a render, which finishes later through the event loop; the tests therefore wait
 * before reading picture(). Canvas supplies the photo, the scene and a way to draw both into an
 * image with the photo's own pixel coordinates, which changedIn and sameOutside compare. The later
 * slots cover the stored form, copies, the property frame and the filter list.
 */
#include "FilterThreadStall.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/core/ActionProperty.h"
#include "editor/objectpanels/EditorObjectDistortionDialog.h"
#include "editor/objects/EditorObjectFilterEngine.h"
#include "editor/objects/EditorObjectFilterItem.h"
#include "editor/pagebase/CompositionModeComboBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerControllerHolder.h"
#include "editor/json/JsonConverter.h"
#include "editor/objectpanels/EditorObjectFilterPropFrame.h"
#include "editor/objectpanels/EditorObjectParamFrame.h"
#include "editor/objectpanels/EditorObjectPropertyDialog.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "image/Holder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QGraphicsPixmapItem>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Every pixel differs from its neighbours, so each filter changes what it covers.
QImage noisyPhoto(int w, int h, int seed = 0)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // The masks wrap each channel into 0 to 255: pixel (10, 5) with seed 0 has red (370 + 55) &
    // 255 = 169, green 135 and blue 50. seed shifts red and blue but not green.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + y * 11 + seed) & 255, (x * x + y * 7) & 255, (x * y + seed) & 255, 255));
    return image;
}

// The photo (centred on the scene origin as the editor shows it) with one filter object over it.
struct Canvas {
    // Declared before the scene so that it is destroyed after it: the filter items in the scene
    // hold a pointer to it.
    IMG::Holder holder;
    GraphicsScene scene;
    QGraphicsPixmapItem* photoItem = nullptr;

    explicit Canvas(const QImage& photo = noisyPhoto(400, 300))
    {
        // Has to come before imageRect is used below. For 400 x 300 that rectangle starts at
        // (-200, -150).
        holder.setImage(photo);
        photoItem = scene.addPixmap(QPixmap::fromImage(photo));
        photoItem->setPos(holder.imageRect().topLeft());
    }

    // A filter object whose rectangle covers photo pixels (60, 70) to (140, 130).
    EditorObjectFilterItem* add(const QString& filter, const QString& shape = QString())
    {
        // The scene takes ownership in addItem, so callers do not delete what they get unless they
        // remove it from the scene.
        auto* item = new EditorObjectFilterItem(&holder);
        scene.addItem(item);
        // Photo pixel (100, 100) becomes scene point (-100, -50). The rectangle is centred on it,
        // so it covers 100 - 40 = 60 to 140 across and 100 - 30 = 70 to 130 down.
        item->setPos(QPointF(100, 100) + holder.imageRect().topLeft());
        item->setRect(QRectF(-40, -30, 80, 60));
        item->setFilter(filter);
        item->setStrength(80);
        item->setShape(shape);
        return item;
    }

    // Draws the scene at one scene unit per pixel, so a coordinate in the result is the same
    // coordinate in the photo. Objects reaching past the photo are cut off.
    QImage render()
    {
        QImage image(holder.image().size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), image.size()), holder.imageRect());
        return image;
    }
};

// How many pixels of area differ between a and b.
int changedIn(const QImage& a, const QImage& b, const QRect& area)
{
    // bottom and right of a QRect are the last row and column inside it, hence the <= below. area
    // has to lie inside both images.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Whether a and b agree everywhere outside area.
bool sameOutside(const QImage& a, const QImage& b, const QRect& area)
{
    // Walks over the size of a, so b must be at least as large.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!area.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return false;
    return true;
}

// Closed popups can still be among the top-level widgets, so hidden ones are passed over. Returns
// null when none is open.
CoPopup* openPopup()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* popup = qobject_cast<CoPopup*>(widget))
            if (popup->isVisible())
                return popup;
    return nullptr;
}

// Once the filter list is open: clicks the entry named command, or closes the list when empty.
void chooseInPopup(const QString& command)
{
    // Call this before the call that opens the list, because that call does not return until the
    // list is closed. The timer then fires inside the list's own event loop. command is captured
    // by value, since this function has long returned by then.
    QTimer::singleShot(0, [command] {
        CoPopup* popup = openPopup();
        if (!popup)
            return;
        if (command.isEmpty()) {
            popup->reject();
            return;
        }
        // A command that no button carries leaves the list open, so the caller must pass an
        // existing filter name.
        for (CoIconButton* button : popup->findChildren<CoIconButton*>())
            if (button->property("_cmd").toString() == command)
                button->click();
    });
}

} // namespace

class TestFilterObject : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    // The holder is one instance shared by every slot, so it may be told to quit only after the
    // last of them.
    void cleanupTestCase() { FilterWorkerControllerHolder::instance()->onQuit(); }

    // Several rows use the ellipse so that the shape is tried with different kinds of filter.
    void filterShowsInsideItsShape_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("shape");
        QTest::newRow("blur") << "blur" << "";
        QTest::newRow("blur ellipse") << "blur" << "ellipse";
        QTest::newRow("jitter") << "jitter" << "";
        QTest::newRow("crystallize ellipse") << "crystallize" << "ellipse";
        QTest::newRow("newsprint") << "newsprint" << "";
        QTest::newRow("mosaic") << "mosaic" << "";
        QTest::newRow("sheared mosaic ellipse") << "mosaic3" << "ellipse";
        QTest::newRow("frosted glass") << "frostedglass" << "";
    }

    void filterShowsInsideItsShape()
    {
        QFETCH(QString, filter);
        QFETCH(QString, shape);
        Canvas canvas;
        // Taken before the object is added, so any difference later comes from the object alone.
        const QImage before = canvas.render();
        EditorObjectFilterItem* item = canvas.add(filter, shape);
        item->waitUntilRendered();
        // The picture has the size of the object's rectangle, at one pixel per photo pixel.
        QCOMPARE(item->picture().size(), QSize(80, 60));
        const QImage after = canvas.render();
        const QRect region(60, 70, 80, 60);
        // One pixel more on each side allows for a soft edge where the object ends.
        QVERIFY(sameOutside(before, after, region.adjusted(-1, -1, 1, 1)));
        // Most of the middle of the object shows the filtered photo.
        const QRect middle(80, 85, 40, 30);
        QVERIFY2(changedIn(before, after, middle) > middle.width() * middle.height() / 2, qPrintable(filter));
        // The corners of an ellipse show the photo itself.
        const int corners =
            changedIn(before, after, QRect(60, 70, 5, 5)) + changedIn(before, after, QRect(135, 125, 5, 5));
        // Even the innermost pixel of the first corner, (64, 74), lies outside the ellipse: 36 /
        // 40 and 26 / 30 squared add up to about 1.56, more than 1. Without a shape the filter
        // must reach the corners.
        if (shape == QLatin1String("ellipse"))
            QCOMPARE(corners, 0);
        else
            QVERIFY(corners > 0);
    }

    void aRenderThatNeverComesLeavesTheLastPicture()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("mosaic"));
        item->waitUntilRendered();
        const QImage last = item->picture();
        QCOMPARE(last.size(), QSize(80, 60));
        // Takes the item out of the scene, which gives up ownership, so that it can go into the
        // layer.
        canvas.scene.removeItem(item);
        // Made after the canvas and so destroyed before the holder it points to.
        EditorObjectControlItem layer;
        layer.setImageHolder(&canvas.holder);
        layer.addObject(item);
        const QImage out = FilterThreadStall::renderObjects(layer);
        // The picture rendered before stands in the output.
        QCOMPARE(out.size(), QSize(80, 60));
        // Comparing the middle and a point near the lower left shows that the old picture is used,
        // and at its old place.
        QCOMPARE(out.pixel(40, 30), last.pixel(40, 30));
        QCOMPARE(out.pixel(10, 50), last.pixel(10, 50));
    }

    void movedObjectFiltersTheRegionUnderIt()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("blur"));
        item->waitUntilRendered();
        const QImage first = item->picture();
        item->moveBy(30, 0);
        item->waitUntilRendered();
        QVERIFY(item->picture() != first);
        const QImage after = canvas.render();
        const QImage photo = canvas.holder.image();
        // The object now covers columns 90 to 170, and this is the middle of it: more than half of
        // 40 * 30 = 1200 pixels must differ.
        QVERIFY(changedIn(photo, after, QRect(110, 85, 40, 30)) > 600);
        // Columns 60 to 84 belonged to the object before the move and lie left of it now, so they
        // must show the bare photo.
        QCOMPARE(changedIn(photo, after, QRect(60, 70, 25, 60)), 0);
    }

    void engineRunsOnlyForANewRegion()
    {
        EditorObjectFilterEngine engine;
        engine.setFilter(QStringLiteral("blur"));
        const QImage photo = noisyPhoto(100, 100);
        engine.requestUpdate(photo, QPointF(50, 50), QRectF(30, 30, 40, 40), 0, false, false);
        QVERIFY(engine.isPending());
        // Making the spy after the request loses nothing: the job is still pending, and its result
        // is delivered while wait runs the event loop.
        QSignalSpy updated(&engine, &EditorObjectFilterEngine::imageUpdated);
        QVERIFY(updated.wait(20000));
        QCOMPARE(updated.at(0).at(0).value<QImage>().size(), QSize(40, 40));
        // The same region again, or a strength alone, runs nothing.
        engine.requestUpdate(photo, QPointF(50, 50), QRectF(30, 30, 40, 40), 0, false, false);
        engine.setStrength(90);
        QVERIFY(!engine.isPending());
        // requestMap describes the last request and not the current settings, so a strength set
        // afterwards does not show up in it.
        QCOMPARE(engine.requestMap().value("strength").toInt(), 0);
        // The last argument forces a run for an unchanged region. This is how the new strength
        // takes effect.
        engine.requestUpdate(photo, QPointF(50, 50), QRectF(30, 30, 40, 40), 0, false, true);
        QVERIFY(engine.isPending());
        QCOMPARE(engine.requestMap().value("strength").toInt(), 90);
        // A burst of moves makes one job, for the last place.
        QVERIFY(updated.wait(20000));
        updated.clear();
        // The requests follow each other without a return to the event loop, so the engine can
        // merge them. The last has i = 10 and position (60, 50).
        for (int i = 1; i <= 10; ++i)
            engine.requestUpdate(photo, QPointF(50 + i, 50), QRectF(30 + i, 30, 40, 40), 0, false, false);
        QVERIFY(updated.wait(20000));
        QCOMPARE(engine.requestMap().value("pos").toPointF(), QPointF(60, 50));
        // Handles events still waiting, so that a second result would be counted by the next line.
        QTest::qWait(0);
        QCOMPARE(updated.count(), 1);
        QVERIFY(!engine.isPending());
    }

    // waitUntilRendered must not settle for the job that happens to be running. It has to go on
    // until the picture for the object's newest place is there.
    void waitEndsWithTheRegionAskedFor()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("blur"));
        auto* processor = item->engine()->findChild<FilterProcessor*>();
        // The engine keeps its processor as a child object, which is the way in for watching when
        // a job starts.
        QVERIFY(processor);
        // While the job for the first place runs, the object moves and is waited for.
        bool moved = false;
        QImage waited;
        QEventLoop started;
        // The loop is also the context of the connection, so the connection ends with it and the
        // captured locals are never used after this function.
        connect(processor, &FilterProcessor::processRequested, &started, [&] {
            // Moving the object starts another job, which emits this signal again while the
            // handler is still waiting. The flag keeps that second call from moving it once more.
            if (moved)
                return;
            moved = true;
            item->moveBy(30, 0);
            item->waitUntilRendered();
            waited = item->picture();
            started.quit();
        });
        // Returns only if the job starts after the connect above. That holds because the engine
        // leaves starting it to the event loop.
        started.exec();
        // A second object set straight to the final place gives the expected picture. It lies over
        // the first one, which does no harm: the filter reads the holder's photo and not the
        // scene.
        EditorObjectFilterItem* there = canvas.add(QStringLiteral("blur"));
        there->setPos(item->pos());
        there->waitUntilRendered();
        QCOMPARE(waited, there->picture());
    }

    void dropShadowFollowsThePicture()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("blur"));
        item->waitUntilRendered();
        const QImage plain = canvas.render();
        item->setDropShadowColor(QColor(255, 0, 255));
        item->setShadowMode(EditorObjectVariables::DropShadow);
        // No wait is needed: the shadow is drawn from the picture already there, and no filter
        // runs again.
        const QImage shadowed = canvas.render();
        // Beside the object, down and to the right, the photo turns towards the shadow colour.
        const QRect beside(141, 131, 10, 10);
        QVERIFY(changedIn(plain, shadowed, beside) > 0);
        // The shadow may reach 20 pixels past the object on the left and top and 40 on the right
        // and bottom, but no further.
        QVERIFY(sameOutside(plain, shadowed, QRect(40, 50, 140, 120)));
    }

    void newPhotoRunsTheFilterAgain()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("blur"));
        item->waitUntilRendered();
        const QImage first = item->picture();
        // The spy is in place before the photo changes, and the item itself is never touched: the
        // holder's change alone must start the run.
        QSignalSpy updated(item->engine(), &EditorObjectFilterEngine::imageUpdated);
        canvas.holder.setImage(noisyPhoto(400, 300, 90));
        QVERIFY(updated.wait(20000));
        QVERIFY(!item->picture().isNull());
        QVERIFY(item->picture() != first);
    }

    void storedFormRoundTrip()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("crystallize"), QStringLiteral("ellipse"));
        item->setStrength(70);
        item->setShadowMode(EditorObjectVariables::DropShadow);
        item->setRotationDegrees(25);
        // 0 asks for the full stored form. The 1 used further down asks for the style alone.
        const QVariantMap saved = item->saveBaseProperties(0);
        QCOMPARE(saved.value("filter").toString(), QStringLiteral("crystallize"));
        QCOMPARE(saved.value("strength").toInt(), 70);
        QCOMPARE(saved.value("shape").toString(), QStringLiteral("ellipse"));
        // The mode is stored by name, not by number.
        QCOMPARE(saved.value("shadowMode").toString(), QStringLiteral("DropShadow"));
        // Through the JSON text a picture's objects are kept in.
        const QVariantMap read =
            JsonConverter::fromJsonString(JsonConverter::toJsonString(saved, QJsonDocument::Compact, nullptr), nullptr);
        EditorObjectFilterItem copy(&canvas.holder);
        copy.loadBaseProperties(read, 0);
        QCOMPARE(copy.filterName(), QStringLiteral("crystallize"));
        QCOMPARE(copy.strength(), 70);
        QCOMPARE(copy.shapeName(), QStringLiteral("ellipse"));
        QCOMPARE(copy.shadowMode(), int(EditorObjectVariables::DropShadow));
        QCOMPARE(copy.rotationDegrees(), 25);
        QCOMPARE(copy.rect(), item->rect());
        // JSON does not keep every number type, so this also checks that loading turns the values
        // back into the types that saving writes.
        QCOMPARE(copy.saveBaseProperties(0), saved);

        const QVariantMap style = item->saveBaseProperties(1);
        // The style leaves out what makes this object itself: its filter, strength, shape and
        // place. Whether a shadow is shown is left out too.
        for (const char* key : {"filter", "strength", "shape", "image", "shadowMode", "rect", "pos"})
            QVERIFY2(!style.contains(QLatin1String(key)), key);
        QVERIFY(style.contains("opacity"));
    }

    // The list stores objectType with each object, and loading uses it to make an object of the
    // right class.
    void pictureObjectListKeepsFilterObjects()
    {
        IMG::Holder holder;
        holder.setImage(noisyPhoto(400, 300));
        EditorObjectControlItem source;
        source.setImageHolder(&holder);
        auto* item = new EditorObjectFilterItem(&holder);
        // No position is set, so the object lies around the scene origin, the middle of the photo.
        item->setRect(QRectF(-20, -20, 40, 40));
        item->setFilter(QStringLiteral("frostedglass"));
        item->setStrength(33);
        item->setShape(QStringLiteral("ellipse"));
        source.addObject(item);
        const QVariant list = source.saveObjectList();
        QCOMPARE(list.toList().value(0).toMap().value("objectType").toString(), QStringLiteral("filter"));
        EditorObjectControlItem restored;
        restored.setImageHolder(&holder);
        restored.loadObjectList(list, 1, 1);
        QCOMPARE(restored.objectItems(false).size(), 1);
        // Gives null if the list brought back an object of another class.
        auto* back = qobject_cast<EditorObjectFilterItem*>(restored.objectItems(false).first());
        QVERIFY(back);
        QCOMPARE(back->filterName(), QStringLiteral("frostedglass"));
        QCOMPARE(back->strength(), 33);
        QCOMPARE(back->shapeName(), QStringLiteral("ellipse"));
        back->waitUntilRendered();
        QCOMPARE(back->picture().size(), QSize(40, 40));
    }

    // picture tells whether a render may come out at all. The other columns hold what the item
    // must report after loading, which is not always a cleaned value.
    void storedValuesAreReadSafely_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("strength");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("picture");
        const QRectF r(-40, -30, 80, 60);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // A missing strength reads as 50 and a missing shape as the empty name, which stands for
        // the plain rectangle.
        QTest::newRow("missing strength and shape") << QVariantMap{{"filter", "blur"}, {"rect", r}} << "blur" << 50
                                                    << "" << true;
        // Filter names are turned to lower case on loading.
        QTest::newRow("upper case") << QVariantMap{{"filter", "NewsPrint"}, {"strength", 30}, {"rect", r}}
                                    << "newsprint" << 30 << "" << true;
        // An unknown name is kept as it was stored, so saving the object again does not lose it.
        // It simply gives no picture.
        QTest::newRow("unknown filter") << QVariantMap{{"filter", "sparkle"}, {"rect", r}} << "sparkle" << 50 << ""
                                        << false;
        QTest::newRow("nan strength") << QVariantMap{{"filter", "blur"}, {"strength", nan}, {"rect", r}} << "blur"
                                      << 50 << "" << true;
        // The number is kept as stored, and the render still has to cope with it.
        QTest::newRow("absurd strength") << QVariantMap{{"filter", "jitter"}, {"strength", 2000000000}, {"rect", r}}
                                         << "jitter" << 2000000000 << "" << true;
        // A rectangle 1e9 units wide and high must be turned down before anyone tries to allocate
        // a picture for it.
        QTest::newRow("absurd size") << QVariantMap{{"filter", "blur"}, {"rect", QRectF(-5e8, -5e8, 1e9, 1e9)}}
                                     << "blur" << 50 << "" << false;
        QTest::newRow("nan rect") << QVariantMap{{"filter", "blur"}, {"rect", QRectF(nan, 0, 10, 10)}} << "blur"
                                  << 50 << "" << false;
        // A list cannot become a string, so the filter is empty, while the number 7 turns into the
        // text 7.
        QTest::newRow("wrong types") << QVariantMap{{"filter", QVariantList{1, 2}}, {"shape", 7}, {"rect", r}} << ""
                                     << 50 << "7" << false;
    }

    void storedValuesAreReadSafely()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QString, filter);
        QFETCH(int, strength);
        QFETCH(QString, shape);
        QFETCH(bool, picture);
        Canvas canvas;
        auto* item = new EditorObjectFilterItem(&canvas.holder);
        canvas.scene.addItem(item);
        item->loadBaseProperties(map, 0);
        QCOMPARE(item->filterName(), filter);
        QCOMPARE(item->strength(), strength);
        QCOMPARE(item->shapeName(), shape);
        // Has to return even in the rows where no picture will ever come, or the test would hang
        // here.
        item->waitUntilRendered();
        QCOMPARE(!item->picture().isNull(), picture);
        (void)canvas.render();
    }

    void cloneShowsTheSameRegion()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("blur"), QStringLiteral("ellipse"));
        item->setRotationDegrees(30);
        item->waitUntilRendered();
        // The clone is in no scene, so the test owns it. It is destroyed before the canvas whose
        // holder it uses.
        std::unique_ptr<EditorObjectItem> copy(item->clone());
        QCOMPARE(copy->type(), int(EditorObjectFilterItem::Type));
        // Allowed because the type was checked on the line above.
        auto* filterCopy = static_cast<EditorObjectFilterItem*>(copy.get());
        QCOMPARE(filterCopy->imageSource(), &canvas.holder);
        QCOMPARE(filterCopy->titleText(), item->titleText());
        filterCopy->waitUntilRendered();
        // The copy must filter the same turned region although it has no scene of its own.
        QCOMPARE(filterCopy->picture(), item->picture());
    }

    // The distortion dialog shows an upright copy at the origin that still filters the photo
    // under the object it was made from.
    void distortionDialogCopyFiltersTheRegionUnderTheObject()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("blur"), QStringLiteral("ellipse"));
        item->setRotationDegrees(30);
        item->waitUntilRendered();
        EditorObjectDistortionDialog dialog(item, nullptr);
        EditorObjectFilterItem* copy = nullptr;
        // The dialog is searched through its views, because the copy sits in the dialog's own
        // scene.
        for (GraphicsView* view : dialog.findChildren<GraphicsView*>())
            for (QGraphicsItem* shown : view->scene()->items())
                if (shown->type() == EditorObjectFilterItem::Type)
                    copy = static_cast<EditorObjectFilterItem*>(shown);
        QVERIFY(copy);
        QCOMPARE(copy->pos(), QPointF(0, 0));
        QCOMPARE(copy->rotationDegrees(), 0);
        copy->waitUntilRendered();
        // The copy stands at the origin without rotation, yet the pictures match. The region to
        // filter must therefore come from the original object and not from the copy's own place.
        QCOMPARE(copy->picture(), item->picture());
    }

    void titlesFollowTheFilter()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QStringLiteral("blur"));
        QSignalSpy titles(item, &EditorObjectItem::titleTextChanged);
        item->setFilter(QStringLiteral("mosaic3"));
        QCOMPARE(titles.count(), 1);
        // Setting the same filter again must not announce a new title, so the count stays at 1.
        item->setFilter(QStringLiteral("mosaic3"));
        QCOMPARE(titles.count(), 1);
        QVERIFY(item->titleText().endsWith(QStringLiteral(" #3")));
        QCOMPARE(item->title(), EditorObjectFilterEngine::typeTitle());
        // Spelled out as a number to pin it down: QGraphicsItem::UserType is 65536, and this type
        // is 5 above it.
        QCOMPARE(item->type(), 65541);
    }

    void frameChangesTheObject()
    {
        Canvas canvas;
        EditorObjectFilterItem* item = canvas.add(QString());
        item->setStrength(40);
        EditorObjectFilterPropFrame frame(QString(), nullptr);
        frame.setItem(item);
        // An object without a filter shows the first entry and keeps its empty name.
        QCOMPARE(frame.filterList()->currentIndex(), 0);
        QCOMPARE(item->filterName(), QString());
        QCOMPARE(frame.strengthBox()->value(), 40.0);

        // A combo box signals only a change of index. Going through blur first makes sure that
        // choosing newsprint is one, whatever entry was current.
        frame.filterList()->setCurrentIndex(frame.filterList()->findData(QStringLiteral("blur")));
        frame.filterList()->setCurrentIndex(frame.filterList()->findData(QStringLiteral("newsprint")));
        QCOMPARE(item->filterName(), QStringLiteral("newsprint"));
        frame.strengthBox()->setValue(90);
        QCOMPARE(item->strength(), 90);
        frame.ellipseBox()->click();
        QCOMPARE(item->shapeName(), QStringLiteral("ellipse"));
        frame.opacitySlider()->setValue(40);
        QCOMPARE(item->opacityPercent(), 40);
        QCOMPARE(frame.opacityBox()->value(), 40);
        // The slider and the box count in percent, the remembered style in fractions: 40 is kept
        // as 0.4.
        QCOMPARE(frame.lastState().value("opacity").toDouble(), 0.4);

        const QImage before = canvas.render();
        item->waitUntilRendered();
        const QImage after = canvas.render();
        QVERIFY(changedIn(before, after, QRect(80, 85, 40, 30)) > 0);
        // The box is a toggle: a second click goes back to the rectangle, whose name is empty.
        frame.ellipseBox()->click();
        QCOMPARE(item->shapeName(), QString());

        // The blend mode is no part of the remembered style.
        const QVariantMap state = frame.lastState();
        frame.blendModeList()->setCurrentIndex(3);
        QVERIFY(item->compositionMode() != QPainter::CompositionMode_SourceOver);
        QCOMPARE(frame.lastState(), state);

        QSignalSpy angle(&frame, &EditorObjectFilterPropFrame::requestChangeAngle);
        frame.angleSlider()->setValue(45);
        QCOMPARE(angle.count(), 1);
        QCOMPARE(angle.at(0).at(0).toDouble(), 45.0);

        // A deleted object leaves the controls without effect.
        delete item;
        QVERIFY(!frame.item());
        // Both calls would reach the deleted object if the frame still held its address.
        frame.strengthBox()->setValue(60);
        frame.opacitySlider()->setValue(70);
    }

    void newObjectsTakeTheLastStyle()
    {
        const QString category = QStringLiteral("FilterObjectTest");
        // Clears what an earlier run may have stored, so the first frame starts without a
        // remembered style. The category is used by this test alone.
        CoConfigStore::setValue(EditorObjectFilterPropFrame::lastStateKey(category), QString());
        GraphicsScene scene;
        GraphicsView view(nullptr);
        view.setScene(&scene);
        // The scene is larger than the view and the frame and scroll bars are off, so the view
        // shows exactly 1600 x 900 scene units, which the size check at the end relies on.
        scene.setSceneRect(-2000, -2000, 4000, 4000);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(1600, 900);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        IMG::Holder holder;
        holder.setImage(noisyPhoto(400, 300));
        auto* layer = new EditorObjectControlItem(&view);
        scene.addItem(layer);
        layer->setImageRect(holder.imageRect());
        {
            EditorObjectFilterPropFrame frame(category, layer);
            // Without a photo the list does not open.
            layer->setImageHolder(nullptr);
            QVERIFY(!frame.addObject(layer, nullptr, Qt::AlignBottom, Qt::AlignTop));
            layer->setImageHolder(&holder);
            // An empty command closes the list without a choice. No object may be left behind in
            // the layer.
            chooseInPopup(QString());
            QVERIFY(!frame.addObject(layer, nullptr, Qt::AlignBottom, Qt::AlignTop));
            QCOMPARE(layer->objectItems(false).size(), 0);

            chooseInPopup(QStringLiteral("jitter"));
            auto* first = static_cast<EditorObjectFilterItem*>(
                frame.addObject(layer, nullptr, Qt::AlignBottom, Qt::AlignTop));
            QVERIFY(first);
            frame.setItem(first);
            frame.opacitySlider()->setValue(50);
            // Switches the drop shadow on, as the next line confirms.
            frame.paramFrame()->groupSwitch(3)->click();
            QCOMPARE(first->shadowMode(), int(EditorObjectVariables::DropShadow));
        }
        // The style outlives the frame in the settings.
        const QVariantMap stored = JsonConverter::fromJsonString(
            CoConfigStore::stringValue(EditorObjectFilterPropFrame::lastStateKey(category)), nullptr);
        // The length of the shadow is remembered, but not that it was switched on, so new objects
        // start without one.
        QCOMPARE(stored.value("shadowMode").toString(), QString());
        QCOMPARE(stored.value("dropShadowLength").isValid(), true);

        EditorObjectFilterPropFrame frame(category, layer);
        chooseInPopup(QStringLiteral("mosaic3"));
        auto* item =
            static_cast<EditorObjectFilterItem*>(frame.addObject(layer, nullptr, Qt::AlignBottom, Qt::AlignTop));
        QVERIFY(item);
        QCOMPARE(layer->objectItems(false).size(), 2);
        QCOMPARE(layer->selectedItems(), QList<EditorObjectItem*>{item});
        QCOMPARE(item->filterName(), QStringLiteral("mosaic3"));
        // Strength, shape and opacity start from their defaults, although the first object had
        // been set to 50 percent opacity.
        QCOMPARE(item->strength(), 50);
        QCOMPARE(item->shapeName(), QString());
        QCOMPARE(item->opacityPercent(), 100);
        // A quarter of the shorter side of what the view shows.
        const QRectF visible = view.visualRect();
        QCOMPARE(visible.size(), QSizeF(1600, 900));
        // The shorter side is 900, and 900 / 4 = 225.
        QCOMPARE(item->rect().size(), QSizeF(225, 225));
        const QPointF centre = item->mapToScene(item->rect().center());
        // One unit of tolerance allows for rounding the centre to whole pixels.
        QVERIFY(qAbs(centre.x() - visible.center().x()) <= 1 && qAbs(centre.y() - visible.center().y()) <= 1);
    }

    // Follows the way a user takes: choose blur in the list, get a selected object, see its frame
    // in the dialog, and find the photo changed under it.
    void userAddsAFilterObjectThroughTheObjectDialog()
    {
        GraphicsScene scene;
        GraphicsView view(nullptr);
        view.setScene(&scene);
        view.resize(800, 600);
        IMG::Holder holder;
        holder.setImage(noisyPhoto(400, 300));
        auto* photo = scene.addPixmap(QPixmap::fromImage(holder.image()));
        photo->setPos(holder.imageRect().topLeft());
        auto* layer = new EditorObjectControlItem(&view);
        scene.addItem(layer);
        layer->setImageRect(holder.imageRect());
        layer->setImageHolder(&holder);
        scene.setSceneRect(holder.imageRect());
        EditorObjectPropertyDialog dialog(layer, QString(), nullptr, nullptr);

        chooseInPopup(QStringLiteral("blur"));
        EditorObjectItem* item = dialog.addFilterObject(nullptr, Qt::AlignBottom, Qt::AlignTop);
        QVERIFY(item);
        QCOMPARE(item->type(), int(EditorObjectFilterItem::Type));
        QCOMPARE(layer->touchMode(), 1);
        // Brings the dialog in line with the selection. The filter frame is looked at only after
        // this call.
        QVERIFY(dialog.updateContent());
        QVERIFY(dialog.filterFrame());
        // QCOMPARE wants both sides to have one type, hence the cast.
        QCOMPARE(dialog.visibleFrame(), static_cast<QWidget*>(dialog.filterFrame()));
        QCOMPARE(dialog.filterFrame()->item(), item);

        item->waitUntilRendered();
        // The size of a new object depends on the view, so the area is read from the object, and
        // whatever lies outside the photo is cut off.
        const QRectF r = item->sceneBoundingRect().intersected(holder.imageRect());
        QVERIFY(!r.isEmpty());
        QImage shown(holder.image().size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        {
            // The painter ends with this block, so the image is complete before it is read below.
            QPainter painter(&shown);
            scene.render(&painter, QRectF(QPointF(0, 0), shown.size()), holder.imageRect());
        }
        // Shifts scene coordinates to photo pixels by adding (200, 150), then leaves out 4 pixels
        // on each side so that the object's edge does not count.
        const QRect inPhoto = r.translated(-holder.imageRect().topLeft()).toAlignedRect().adjusted(4, 4, -4, -4);
        QVERIFY(changedIn(holder.image(), shown, inPhoto) > inPhoto.width() * inPhoto.height() / 2);
    }
};

// Widgets and scenes need a full QApplication, which this macro makes.
QTEST_MAIN(TestFilterObject)
#include "tst_filterobject.moc"
