// The collage's editing controls: the rubber band's clicks, drags, swaps and Escape, the
// floating region controls and the canvas property frame.
#include "CollageTestSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/ImageSizeWidget.h"
#include "image/DecodeLimits.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectItem.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollagePropFrame.h"
#include "tools/collage/CollageRegionControlFrame.h"
#include "tools/collage/CollageRubberBand.h"

#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QLabel>
#include <QScreen>
#include <QtTest>

using namespace CollageTest;

namespace {

// The image is one flat colour, so any single pixel identifies the photo; photoColour() relies on
// this when it samples the top left corner.
QImage solid(QColor c, int w = 60, int h = 40)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(c);
    return image;
}

// A canvas of two regions side by side with a photo in the first, in a shown view.
struct Canvas {
    // Spacing and margin are set to 0 px, so the region bounds depend on the canvas size and the
    // template alone. The photo goes in after the template, because setPhotoAt() addresses a
    // region by index. Region 1 stays empty, and tests that need a second photo add it themselves.
    // The zoom of 1.0 makes one canvas pixel equal one screen pixel until a test changes it.
    explicit Canvas(const QString& templatePath, const QSize& canvasSize = QSize(400, 320))
    {
        view.setScene(&scene);
        item = new CollageGraphicsItem;
        scene.addItem(item);
        CollageTemplate t;
        readCollageTemplate(&t, templatePath);
        item->setSpacing(0, QStringLiteral("px"));
        item->setMargin(0, QStringLiteral("px"));
        item->setCanvasSize(canvasSize);
        item->setTemplate(&t, false);
        item->setPhotoAt(0, solid(Qt::red));
        band = new CollageRubberBand(item, &view);
        band->setZoom(1.0);
    }
    // The bounds are in item coordinates, yet tests pass the result as a scene position. That
    // works because the item is a top-level scene item left at the origin; moving it would break
    // the mouse tests. The region pointer is not checked, so the index must exist in the template.
    QPointF centre(int region) const { return item->collageTemplate()->region(region)->bounds.center(); }
    // Hands the event straight to the band, bypassing the view and the scene, so no window has to
    // be shown and no real pointer is involved. The false argument says that nobody has consumed
    // the event yet; consumedEventDropsHover() builds its own event to pass true. The result is
    // the band's answer on whether it handled the event.
    bool mouse(QEvent::Type type, const QPointF& pos)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(pos);
        // Qt reports the button that caused an event, and a move is caused by none, so moves carry
        // NoButton even in the middle of a drag.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        return band->handleMouseEvent(&event, false);
    }
    // Returns an invalid QColor when the region is missing or has no photo, so comparing with a
    // real colour fails cleanly instead of reading a pixel from an empty image.
    QColor photoColour(int region) const
    {
        const CollageTemplateRegion* r = item->collageTemplate()->region(region);
        return r && r->holder.hasPhoto() ? r->holder.workImage().pixelColor(0, 0) : QColor();
    }

    // Declared before the view, so it is destroyed after it. The scene owns the item added to it
    // and deletes it then, which is why item has no delete of its own.
    QGraphicsScene scene;
    GraphicsView view;
    CollageGraphicsItem* item = nullptr;
    CollageRubberBand* band = nullptr;
};

// The canvas's property frame in a shown window, its size box opened: the box and its OK.
struct SizePopup {
    // Each wait can time out, and the constructor then returns early with sizeWidget and ok still
    // null. Tests must therefore check isOpen() before using the pointers. The canvas has to
    // outlive this object, since the frame is given its view and item.
    explicit SizePopup(Canvas& canvas)
    {
        // The window is the parent, which is what lets the findChild() call below reach the popup
        // from it.
        frame = new CollagePropFrame(nullptr, &canvas.view, canvas.item, &window);
        // Away from the screen's corner, so a popup placed in the wrong coordinates shows.
        window.setGeometry(120, 90, 400, 400);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return;
        frame->sizeButton()->click();
        // The lambda searches again on each poll, because the popup may not exist right after the
        // click, and it stores what it finds in the member. Finding the popup is not enough: it
        // must also be visible.
        if (!QTest::qWaitFor([&] { return (popup = window.findChild<CoPopup*>()) && popup->isVisible(); }))
            return;
        sizeWidget = popup->findChild<ImageSizeWidget*>();
        // The OK button is recognised by the dynamic property it carries, not by its text or
        // position. If several buttons had the property, the last one found would be kept.
        for (CoIconButton* b : popup->findChildren<CoIconButton*>())
            if (b->property("_imageSizeWidget").isValid())
                ok = b;
    }
    // Testing popup alone would not do: it can be set although the wait for its visibility timed
    // out, whereas the other two are looked up after that wait succeeded.
    bool isOpen() const { return popup && sizeWidget && ok; }

    QWidget window;
    CollagePropFrame* frame = nullptr;
    CoPopup* popup = nullptr;
    ImageSizeWidget* sizeWidget = nullptr;
    CoIconButton* ok = nullptr;
};

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills the
// table for the slot of the same name, which then runs once per row. Each test builds its own
// Canvas, so apart from the template file and the registered resources, the state they could share
// is the configuration store, which init() clears.
class TestCollageControls : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void clickOrDrag_data();
    void clickOrDrag();
    void pressOnEmptyCanvasStillReports();
    void escapeAsksToHideControls();
    void consumedEventDropsHover();
    void snapDistanceFollowsZoom_data();
    void snapDistanceFollowsZoom();
    void swapHandleExchangesPhotos();
    void hoverDrawsTheBorders();

    void regionControlsNeedAPhoto();
    void removeButtonTakesThePhotoOut();
    void toneButtonsOpenTheirPopup_data();
    void toneButtonsOpenTheirPopup();
    void popupResetAndRelease();
    void resetButtonClearsSettings();
    void controlsStayInsideTheView();

    void propFrameDefaults();
    void swapButtonFollowsShape();
    void sizePopupAppliesAndRemembers();
    void sizePopupOffersOnlyWhatExportWrites_data();
    void sizePopupOffersOnlyWhatExportWrites();
    void unitSwitchKeepsVisibleSpacing();
    void objectsFollowTheCanvasDiagonal_data();
    void objectsFollowTheCanvasDiagonal();
    void loadProjectWithoutTemplateChangesNothing();

private:
    // Holds the template file for the whole run; the directory is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    // Path of the two-region template, written once in initTestCase() and read anew by each
    // Canvas.
    QString m_two;
};

void TestCollageControls::initTestCase()
{
    // A failure in this slot makes Qt Test skip the test functions, so they can rely on the
    // directory, the resources and the template file.
    QVERIFY(m_dir.isValid());
    // The handle pictures come from the bundle.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    m_two = writeFile(m_dir.path(), "two.cgt", twoRegions());
    QVERIFY(!m_two.isEmpty());
}

// Runs before each test function and before each data row. Without it, the 150 DPI written by
// propFrameDefaults() could reach sizePopupAppliesAndRemembers(), which expects to start from 300.
void TestCollageControls::init()
{
    // A fresh store for every test: dropping the table alone leaves the cached values.
    CoConfigStore::reset();
    // The store object is looked up among the application's direct children, under any name. When
    // there is none, findChild() returns null and the delete does nothing.
    delete QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);
}

// What decides is the distance on screen, move times zoom: 4 canvas pixels at zoom 0.5 are 2
// screen pixels and still a click, while 2 at zoom 2 are 4 and a drag. The rows place the change
// between 2 and 3 screen pixels. The last column is the argument of controlFinished: the clicked
// region's index, or -1 after a drag.
void TestCollageControls::clickOrDrag_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("move");
    QTest::addColumn<int>("finished");
    QTest::newRow("2 screen pixels at zoom 1 is a click") << 1.0 << 2 << 0;
    QTest::newRow("3 screen pixels at zoom 1 is a drag") << 1.0 << 3 << -1;
    QTest::newRow("2 canvas pixels at zoom 2 are 4 screen pixels: a drag") << 2.0 << 2 << -1;
    QTest::newRow("4 canvas pixels at zoom 0.5 are 2 screen pixels: a click") << 0.5 << 4 << 0;
    QTest::newRow("no move is a click") << 1.0 << 0 << 0;
}

// Plays one full gesture of hover, press, move and release. The start must be reported once at the
// press and the end once at the release, with the view in fast mode between the two.
void TestCollageControls::clickOrDrag()
{
    QFETCH(double, zoom);
    QFETCH(int, move);
    QFETCH(int, finished);
    Canvas canvas(m_two);
    canvas.band->setZoom(zoom);
    QSignalSpy started(canvas.band, &CollageRubberBand::controlStarted);
    QSignalSpy done(canvas.band, &CollageRubberBand::controlFinished);
    // A point of region 0 away from its swap handle.
    const QPointF p = canvas.centre(0) + QPointF(0, 40);
    // The hover comes first, as with a real pointer, so that the band knows the region before the
    // press arrives.
    QVERIFY(canvas.mouse(QEvent::GraphicsSceneMouseMove, p));
    QCOMPARE(canvas.band->hoveredRegion(), 0);
    QVERIFY(canvas.mouse(QEvent::GraphicsSceneMousePress, p));
    QCOMPARE(started.count(), 1);
    QVERIFY(canvas.view.isFastMode());
    QVERIFY(canvas.mouse(QEvent::GraphicsSceneMouseMove, p + QPointF(move, 0)));
    QVERIFY(canvas.mouse(QEvent::GraphicsSceneMouseRelease, p + QPointF(move, 0)));
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toInt(), finished);
    // Leaving fast mode is checked for clicks and drags alike; a path that skipped it would leave
    // the view in fast mode after the gesture.
    QVERIFY(!canvas.view.isFastMode());
    QVERIFY(!canvas.band->isPressed());
}

// The start and finish signals have to stay paired even when the press hits no region. The finish
// then carries -1, the same value as after a drag, so a receiver learns from it that no region was
// clicked.
void TestCollageControls::pressOnEmptyCanvasStillReports()
{
    Canvas canvas(m_two);
    QSignalSpy started(canvas.band, &CollageRubberBand::controlStarted);
    QSignalSpy done(canvas.band, &CollageRubberBand::controlFinished);
    // Far outside the 400 x 320 canvas, so it cannot fall in a region or on a handle.
    const QPointF outside(5000, 5000);
    canvas.mouse(QEvent::GraphicsSceneMouseMove, outside);
    QCOMPARE(canvas.band->hoveredRegion(), -1);
    canvas.mouse(QEvent::GraphicsSceneMousePress, outside);
    canvas.mouse(QEvent::GraphicsSceneMouseRelease, outside);
    QCOMPARE(started.count(), 1);
    QCOMPARE(done.count(), 1);
    QCOMPARE(done.first().first().toInt(), -1);
}

// The second argument of handleKeyEvent() says whether someone else has already consumed the key.
// A consumed Escape, another key and the release of Escape must all be refused without a signal;
// an unconsumed press is accepted and asks once for the controls to be hidden.
void TestCollageControls::escapeAsksToHideControls()
{
    Canvas canvas(m_two);
    QSignalSpy hide(canvas.band, &CollageRubberBand::controlHideRequested);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QKeyEvent escapeUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QVERIFY(!canvas.band->handleKeyEvent(&escape, true));
    QVERIFY(!canvas.band->handleKeyEvent(&other, false));
    QVERIFY(!canvas.band->handleKeyEvent(&escapeUp, false));
    QCOMPARE(hide.count(), 0);
    QVERIFY(canvas.band->handleKeyEvent(&escape, false));
    QCOMPARE(hide.count(), 1);
}

// When something above the band takes the event, the band must let go of its hover and not merely
// ignore the event. Otherwise region 0 would keep its highlight and handle while the pointer is
// busy elsewhere.
void TestCollageControls::consumedEventDropsHover()
{
    Canvas canvas(m_two);
    canvas.mouse(QEvent::GraphicsSceneMouseMove, canvas.centre(0));
    QCOMPARE(canvas.band->hoveredRegion(), 0);
    QVERIFY(canvas.band->swapHandle()->isVisible());
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    // The position lies over region 1, so the expected -1 proves that the consumed flag wins over
    // the hit test.
    event.setScenePos(canvas.centre(1));
    QVERIFY(!canvas.band->handleMouseEvent(&event, true));
    QCOMPARE(canvas.band->hoveredRegion(), -1);
    QVERIFY(!canvas.band->swapHandle()->isVisible());
}

// The rows follow 8 / zoom: 8 / 2 is 4, 8 / 0.1 is 80, and 8 / 3 is 2.67, cut to 2. The snap
// distance is kept in canvas pixels, so dividing by the zoom holds it at about 8 pixels on screen.
void TestCollageControls::snapDistanceFollowsZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("snap");
    QTest::newRow("zoom 2: 4 canvas pixels") << 2.0 << 4;
    QTest::newRow("zoom 0.1: 80") << 0.1 << 80;
    QTest::newRow("zoom 3: 2, truncated") << 3.0 << 2;
}

void TestCollageControls::snapDistanceFollowsZoom()
{
    QFETCH(double, zoom);
    QFETCH(int, snap);
    Canvas canvas(m_two);
    canvas.band->setZoom(zoom);
    QCOMPARE(canvas.item->collageTemplate()->snapDistance(), snap);
    // The same setZoom() call must also reach the handle, which receives the zoom itself and not
    // its inverse.
    QCOMPARE(canvas.band->swapHandle()->handleScale(), zoom);
}

// Follows a swap from hover to drop. While it runs, swapSource() and swapTarget() name the two
// regions and the handle carries a drag image; the drop must exchange the photos and clear the
// source and the image.
void TestCollageControls::swapHandleExchangesPhotos()
{
    Canvas canvas(m_two);
    // Two different colours are needed: with equal photos an exchange could not be told from no
    // change.
    canvas.item->setPhotoAt(1, solid(Qt::blue));
    // Hovering shows the handle on the region's photo; a press on it starts a swap.
    canvas.mouse(QEvent::GraphicsSceneMouseMove, canvas.centre(0));
    QVERIFY(canvas.band->swapHandle()->isVisible());
    QVERIFY(canvas.band->swapHandle()->bigSide() > 0);
    // Read after the hover, because the handle is placed on the hovered region's photo.
    const QPointF handle = canvas.band->swapHandle()->pos();
    canvas.mouse(QEvent::GraphicsSceneMouseMove, handle);
    canvas.mouse(QEvent::GraphicsSceneMousePress, handle);
    QCOMPARE(canvas.band->swapSource(), 0);
    QVERIFY(!canvas.band->swapHandle()->dragImage().isNull());
    canvas.mouse(QEvent::GraphicsSceneMouseMove, canvas.centre(1));
    QCOMPARE(canvas.band->swapTarget(), 1);
    canvas.mouse(QEvent::GraphicsSceneMouseRelease, canvas.centre(1));
    // Ends running animations at once, so the colours below are read from the settled state
    // without waiting for a timer.
    canvas.item->finishAnimations();
    QCOMPARE(canvas.photoColour(0), QColor(Qt::blue));
    QCOMPARE(canvas.photoColour(1), QColor(Qt::red));
    QCOMPARE(canvas.band->swapSource(), -1);
    QVERIFY(canvas.band->swapHandle()->dragImage().isNull());
    // Hidden under the dropped photo until the pointer moves.
    QVERIFY(!canvas.band->swapHandle()->isVisible());
}

// Renders the scene into an image and looks for the border line's colour three times: before any
// hover, during it and after the pointer has left.
void TestCollageControls::hoverDrawsTheBorders()
{
    Canvas canvas(m_two);
    canvas.item->setPhotoAt(1, solid(Qt::blue));
    const QRectF area = canvas.item->boundingRect();
    auto render = [&] {
        QImage image(area.size().toSize(), QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Source and target have the same size, so one item unit maps to one image pixel, and a
        // pixel position can be worked out from the item's coordinates.
        canvas.scene.render(&painter, QRectF(QPointF(0, 0), area.size()), area);
        return image;
    };
    // The movable border runs down the middle (x = 0 in item coordinates), away from the handle.
    const int x = int(-area.left());
    // At 85 % of the height the sample is far below the swap handle in the middle of the photo,
    // whose own light pixels could be mistaken for a border.
    const int y = int(area.height() * 0.85);
    // Searches five columns around the border, which allows for rounding and for a line that is
    // not exactly centred. A hit must be light and have nearly equal red and blue. The red photo
    // (255, 0, 0) fails on the difference of 255, and the blue photo and the black background fail
    // on their red of 0.
    auto whiteOrGreyNear = [&](const QImage& image) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QColor c = image.pixelColor(x + dx, y);
            if (c.red() >= 160 && qAbs(c.red() - c.blue()) < 20)
                return true;
        }
        return false;
    };
    const QImage outside = render();
    QVERIFY(!whiteOrGreyNear(outside));
    canvas.mouse(QEvent::GraphicsSceneMouseMove, canvas.centre(0));
    QVERIFY(canvas.band->mouseInside());
    QVERIFY(whiteOrGreyNear(render()));
    // Done without a mouse event, to show that the flag by itself takes the borders away.
    canvas.band->setMouseInside(false);
    QVERIFY(!whiteOrGreyNear(render()));
}

// A region without a photo has nothing to edit, so showControl() must leave the frame hidden and
// its index at -1. For a region with one, the frame loads its controls from the region's current
// state.
void TestCollageControls::regionControlsNeedAPhoto()
{
    Canvas canvas(m_two);
    canvas.view.resize(600, 500);
    canvas.view.show();
    // The frame is a stack object with the view as its parent, so it must be declared after the
    // canvas. It is then destroyed first and leaves its parent; in the reverse order the view
    // would try to delete an object it did not allocate.
    CollageRegionControlFrame frame(nullptr, &canvas.view, canvas.item, &canvas.view);
    QVERIFY(!frame.isVisible());
    QCOMPARE(frame.currentIndex(), -1);
    frame.showControl(1);
    QVERIFY(!frame.isVisible());
    QCOMPARE(frame.currentIndex(), -1);
    // Set before the controls are shown, so the 150 on the slider can come from nowhere but the
    // region.
    canvas.item->setRegionZoom(0, 150);
    frame.showControl(0);
    QVERIFY(frame.isVisible());
    QCOMPARE(frame.currentIndex(), 0);
    QCOMPARE(frame.zoomSlider()->value(), 150);
    QCOMPARE(frame.colorFilterBox()->currentIndex(), 0);
    // The slider acts on the region's photo.
    frame.rotateSlider()->setValue(30);
    QCOMPARE(canvas.item->collageTemplate()->region(0)->holder.angle(), 30);
    frame.hideControl();
    QVERIFY(!frame.isVisible());
    QCOMPARE(frame.currentIndex(), -1);
}

// With the photo gone the controls have no target, so the frame must hide and drop its index as
// part of the same click; nothing here waits for the event loop.
void TestCollageControls::removeButtonTakesThePhotoOut()
{
    Canvas canvas(m_two);
    canvas.view.show();
    CollageRegionControlFrame frame(nullptr, &canvas.view, canvas.item, &canvas.view);
    frame.showControl(0);
    QVERIFY(frame.isVisible());
    frame.removeButton()->click();
    QVERIFY(!canvas.item->collageTemplate()->region(0)->holder.hasPhoto());
    QVERIFY(!frame.isVisible());
    QCOMPARE(frame.currentIndex(), -1);
}

// The first column picks the button from the test's table. The second is the filter setting's
// name, which the slider must also carry in its _parameter property. Temperature alone runs below
// zero and alone shows the popup's reset button.
void TestCollageControls::toneButtonsOpenTheirPopup_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<bool>("reset");
    QTest::newRow("deepen 0 to 100") << "deepen" << "Deepen" << 0 << false;
    QTest::newRow("brighten 0 to 100") << "brighten" << "Brighten" << 0 << false;
    QTest::newRow("darken 0 to 100") << "darken" << "Darken" << 0 << false;
    QTest::newRow("temperature -100 to 100 with its reset") << "temperature" << "Temperature" << -100 << true;
}

// The four buttons share one popup and one slider, so opening it must set the range, value,
// parameter name and reset button anew for the button that was clicked.
void TestCollageControls::toneButtonsOpenTheirPopup()
{
    QFETCH(QString, button);
    QFETCH(QString, key);
    QFETCH(int, minimum);
    QFETCH(bool, reset);
    Canvas canvas(m_two);
    canvas.view.show();
    CollageRegionControlFrame frame(nullptr, &canvas.view, canvas.item, &canvas.view);
    frame.showControl(0);
    // Stored after showControl(), so the slider can show 20 only if the popup reads the holder
    // when it opens. The value fits both ranges.
    canvas.item->collageTemplate()->region(0)->holder.setFilterSetting(key, 20);
    const QHash<QString, CoIconButton*> buttons{{"deepen", frame.deepenButton()},
                                                {"brighten", frame.brightenButton()},
                                                {"darken", frame.darkenButton()},
                                                {"temperature", frame.temperatureButton()}};
    buttons.value(button)->click();
    QTRY_VERIFY(frame.popup()->isVisible());
    QCOMPARE(frame.popupSlider()->minimum(), minimum);
    QCOMPARE(frame.popupSlider()->maximum(), 100);
    QCOMPARE(frame.popupSlider()->value(), 20);
    QCOMPARE(frame.popupSlider()->property("_parameter").toString(), key);
    // Asks whether the button would be visible if the popup were, so the answer depends on the
    // button's own hidden state.
    QCOMPARE(frame.popupResetButton()->isVisibleTo(frame.popup()), reset);
    frame.popup()->hide();
}

// The slider's release is what ends an edit: it stores a changed value and closes the popup. The
// steps build on each other, since the reset at the end needs the -40 stored before it.
void TestCollageControls::popupResetAndRelease()
{
    Canvas canvas(m_two);
    canvas.view.show();
    CollageRegionControlFrame frame(nullptr, &canvas.view, canvas.item, &canvas.view);
    frame.showControl(0);
    CollageTemplateImageHolder& holder = canvas.item->collageTemplate()->region(0)->holder;

    // Releasing at the stored value closes the popup and stores nothing.
    frame.darkenButton()->click();
    QTRY_VERIFY(frame.popup()->isVisible());
    // Emitting the signal stands in for the user letting go of the slider, which setValue() does
    // not report.
    emit frame.popupSlider()->sliderReleased();
    QVERIFY(!frame.popup()->isVisible());
    // An invalid QVariant means that the setting was never written, which a comparison with 0
    // could not show.
    QVERIFY(!holder.filterSetting("Darken").isValid());
    QVERIFY(!frame.resetButton()->isEnabled());

    // A new value is stored on release.
    frame.temperatureButton()->click();
    QTRY_VERIFY(frame.popup()->isVisible());
    frame.popupSlider()->setValue(-40);
    emit frame.popupSlider()->sliderReleased();
    QCOMPARE(holder.filterSetting("Temperature").toInt(), -40);
    QVERIFY(frame.resetButton()->isEnabled());

    // The popup's reset sets 0, closes it and stores the 0.
    frame.temperatureButton()->click();
    QTRY_VERIFY(frame.popup()->isVisible());
    QCOMPARE(frame.popupSlider()->value(), -40);
    frame.popupResetButton()->click();
    QVERIFY(!frame.popup()->isVisible());
    QCOMPARE(holder.filterSetting("Temperature").toInt(), 0);
    // The frame's own reset button treats a setting of 0 as nothing to reset, so it is disabled
    // again.
    QVERIFY(!frame.resetButton()->isEnabled());
}

// The settings go in before showControl(), so the reset button must work out its enabled state
// from what the holder already contains.
void TestCollageControls::resetButtonClearsSettings()
{
    Canvas canvas(m_two);
    canvas.view.show();
    CollageRegionControlFrame frame(nullptr, &canvas.view, canvas.item, &canvas.view);
    CollageTemplateImageHolder& holder = canvas.item->collageTemplate()->region(0)->holder;
    holder.setFilterSetting("Deepen", 30);
    holder.setFilterSetting("Brighten", 10);
    frame.showControl(0);
    QVERIFY(frame.resetButton()->isEnabled());
    frame.resetButton()->click();
    // Darken and Temperature were never set. toInt() gives 0 for an invalid QVariant as well as
    // for a stored 0, so the check holds whether a reset zeroes a setting or removes it.
    for (const char* key : {"Deepen", "Brighten", "Darken", "Temperature"})
        QCOMPARE(holder.filterSetting(key).toInt(), 0);
    QVERIFY(!frame.resetButton()->isEnabled());
    QCOMPARE(frame.colorFilterBox()->currentIndex(), 0);
    // Both sides go through the same translation, so the check does not depend on the language in
    // use.
    QCOMPARE(frame.filmButton()->text(), QCoreApplication::translate("", "filter/film"));
}

void TestCollageControls::controlsStayInsideTheView()
{
    // A canvas larger than the view: the right region's bottom lies beyond the view's corner.
    Canvas canvas(m_two, QSize(1200, 900));
    canvas.view.resize(300, 200);
    canvas.view.show();
    // A window's size may settle only after it is shown, and the frame is positioned from the
    // view's size, so the test waits for it before showing the controls.
    QTRY_COMPARE(canvas.view.size(), QSize(300, 200));
    canvas.item->setPhotoAt(1, solid(Qt::green));
    CollageRegionControlFrame frame(nullptr, &canvas.view, canvas.item, &canvas.view);
    frame.showControl(1);
    QVERIFY(frame.isVisible());
    const QRect inside = canvas.view.rect();
    // The geometry is relative to the view, the frame's parent, and can be compared with the
    // view's rect directly.
    const QRect g = frame.geometry();
    // Pushed left and up; when it does not fit, its left and top edges win.
    if (g.width() <= inside.width())
        QVERIFY(g.right() < inside.right() + 1);
    else
        QCOMPARE(g.left(), 0);
    // QRect::bottom() is top + height - 1, so a 200 pixel high view ends at 199 and the frame may
    // reach 199 but not 200.
    if (g.height() <= inside.height())
        QVERIFY(g.bottom() < inside.bottom() + 1);
    else
        QCOMPARE(g.top(), 0);
    // Holds in both cases: pushing the frame left and up must never carry it past the view's
    // origin.
    QVERIFY(g.left() >= 0 && g.top() >= 0);
}

// With an empty store the frame falls back to 300 DPI. The store keeps a single number, which the
// frame uses for both directions: 150 becomes 150 x 150.
void TestCollageControls::propFrameDefaults()
{
    Canvas canvas(m_two);
    CollagePropFrame frame(nullptr, &canvas.view, canvas.item);
    QCOMPARE(frame.lastUsedDpi(), QSize(300, 300));
    QCOMPARE(frame.lastUsedType(), 0);
    QCOMPARE(frame.sizeButton()->text(), QStringLiteral("400 x 320"));
    CoConfigStore::setValue("Collage/Resize.LastUsedDpi", 150);
    // A second frame is built because the stored value has to be picked up at construction.
    CollagePropFrame stored(nullptr, &canvas.view, canvas.item);
    QCOMPARE(stored.lastUsedDpi(), QSize(150, 150));
}

// Swapping the sides of a square changes nothing, so the button is off at 800 x 800. It must
// follow each change of size, and so must the size button's text.
void TestCollageControls::swapButtonFollowsShape()
{
    Canvas canvas(m_two, QSize(800, 800));
    CollagePropFrame frame(nullptr, &canvas.view, canvas.item);
    QVERIFY(!frame.swapButton()->isEnabled());
    frame.applyCanvasSize(QSize(1200, 800));
    QVERIFY(frame.swapButton()->isEnabled());
    QCOMPARE(frame.sizeButton()->text(), QStringLiteral("1200 x 800"));
    frame.swapButton()->click();
    QCOMPARE(canvas.item->canvasSize(), QSize(800, 1200));
    QCOMPARE(frame.sizeButton()->text(), QStringLiteral("800 x 1200"));
}

// OK has to carry the size to the canvas and to the button's text, and the DPI to the frame and to
// the store, where a later frame finds it.
void TestCollageControls::sizePopupAppliesAndRemembers()
{
    Canvas canvas(m_two, QSize(800, 800));
    SizePopup box(canvas);
    QVERIFY(box.isOpen());
    CollagePropFrame* frame = box.frame;
    CoPopup* popup = box.popup;
    ImageSizeWidget* sizeWidget = box.sizeWidget;
    CoIconButton* ok = box.ok;
    QCOMPARE(sizeWidget->pixelSize(), QSize(800, 800));
    QCOMPARE(sizeWidget->dpi(), 300);
    sizeWidget->setPixelSize(1000, 600);
    sizeWidget->setDpi(150);
    // The click may delete the popup, so from here on it is looked at through the QPointer, which
    // turns null in that case. The last check accepts a deleted popup as well as a hidden one.
    QPointer<CoPopup> guard(popup);
    ok->click();
    QCOMPARE(canvas.item->canvasSize(), QSize(1000, 600));
    QCOMPARE(frame->sizeButton()->text(), QStringLiteral("1000 x 600"));
    QCOMPARE(frame->lastUsedDpi(), QSize(150, 150));
    QCOMPARE(CoConfigStore::intValue("Collage/Resize.LastUsedDpi"), 150);
    QTRY_VERIFY(!guard || !guard->isVisible());
}

// Changing the unit must convert the number so that the gap looks the same: on this 800 x 800
// canvas 25 % becomes 10 px, and switching back gives 25 % again. A checked switch means per cent.
void TestCollageControls::unitSwitchKeepsVisibleSpacing()
{
    Canvas canvas(m_two, QSize(800, 800));
    canvas.item->setSpacing(25, QStringLiteral("%"));
    CollagePropFrame frame(nullptr, &canvas.view, canvas.item);
    QVERIFY(frame.unitSwitch()->isChecked());
    QCOMPARE(int(frame.spacingSlider()->value()), 25);
    frame.unitSwitch()->click();
    QVERIFY(!frame.unitSwitch()->isChecked());
    QCOMPARE(canvas.item->spacingUnit(), QStringLiteral("px"));
    QCOMPARE(int(frame.spacingSlider()->value()), 10);
    QCOMPARE(canvas.item->spacing(), 10);
    frame.unitSwitch()->click();
    QCOMPARE(int(frame.spacingSlider()->value()), 25);
    QCOMPARE(canvas.item->spacingUnit(), QStringLiteral("%"));
    // Slider moves reach the item in the switch's unit.
    frame.spacingSlider()->setValue(50);
    // Waits, so the slider's value may reach the item through the event loop and not at once.
    QTRY_COMPARE(canvas.item->spacing(), 50);
}

// The factor is the new diagonal divided by the old one. From 800 x 800 to 1600 x 1600 it is 2, so
// the 40 x 20 object becomes 80 x 40. 1200 x 800 and 800 x 1200 have the same diagonal, about
// 1442, so a swap leaves objects at their size.
void TestCollageControls::objectsFollowTheCanvasDiagonal_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<double>("factor");
    QTest::newRow("800 x 800 to 1600 x 1600 doubles them") << QSize(800, 800) << QSize(1600, 1600) << 2.0;
    QTest::newRow("a swap keeps the diagonal: factor 1") << QSize(1200, 800) << QSize(800, 1200) << 1.0;
}

void TestCollageControls::objectsFollowTheCanvasDiagonal()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(double, factor);
    Canvas canvas(m_two, from);
    EditorObjectControlItem layer(&canvas.view);
    EditorObjectItem* object =
        layer.createObject(QVariantMap{{"objectType", "shape"}, {"rect", QRectF(-20, -10, 40, 20)}});
    QVERIFY(object);
    layer.addObject(object);
    // Kept as a copy, because the resize changes the object's own rect.
    const QRectF before = object->rect();
    CollagePropFrame frame(nullptr, &canvas.view, canvas.item);
    // The frame has to know the layer before the size is applied, since the objects are scaled as
    // part of that call.
    frame.setObjectLayer(&layer);
    frame.applyCanvasSize(to);
    QCOMPARE(canvas.item->canvasSize(), to);
    QCOMPARE(object->rect().width(), before.width() * factor);
    QCOMPARE(object->rect().height(), before.height() * factor);
}

// A project without a template must be refused before anything is applied: its size of 999 x 999
// is ignored, and the caller's objects keep the 42 put there as a marker.
void TestCollageControls::loadProjectWithoutTemplateChangesNothing()
{
    Canvas canvas(m_two);
    CollagePropFrame frame(nullptr, &canvas.view, canvas.item);
    QVariant objects(42);
    QVERIFY(!frame.loadProject(QVariantMap{{"size", QSize(999, 999)}}, objects));
    QCOMPARE(canvas.item->canvasSize(), QSize(400, 320));
    QCOMPARE(objects.toInt(), 42);
}

// The rows close in on the limit by pixel count. 16384 x 16384 is 268,435,456 and still offered;
// 20000 x 13421 is 268,420,000, just below; 20000 x 13422 is 268,440,000, just above. Reaching the
// limit is therefore allowed, and passing it is not.
void TestCollageControls::sizePopupOffersOnlyWhatExportWrites_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("offered");
    QTest::newRow("20000 x 20000, the sides' limit") << QSize(20000, 20000) << false;
    QTest::newRow("20000 x 13422, a row past the decode limit") << QSize(20000, 13422) << false;
    QTest::newRow("20000 x 13421, within it") << QSize(20000, 13421) << true;
    QTest::newRow("16384 x 16384, at it") << QSize(16384, 16384) << true;
}

// The size box offers no canvas larger than a picture the program opens: past it OK is off, a
// note says why, and the canvas stays.
void TestCollageControls::sizePopupOffersOnlyWhatExportWrites()
{
    QFETCH(QSize, size);
    QFETCH(bool, offered);
    // Checks the row against the decode limit itself, so a change of that limit fails here and not
    // in the popup checks below.
    QCOMPARE(!IMG::exceedsDecodeLimit(size.width(), size.height()), offered);
    Canvas canvas(m_two, QSize(800, 800));
    SizePopup box(canvas);
    QVERIFY(box.isOpen());
    CoPopup* popup = box.popup;
    ImageSizeWidget* sizeWidget = box.sizeWidget;
    CoIconButton* ok = box.ok;
    auto* note = popup->findChild<QLabel*>(QStringLiteral("canvasLimitNote"));
    QVERIFY(note);
    QVERIFY(ok->isEnabled());
    QVERIFY(note->isHidden());
    // Measured while the note is hidden, to compare with the width once it shows.
    const int widthWithoutNote = popup->width();
    // Below the size button, as every chooser opens below its button.
    QCOMPARE(popup->mapToGlobal(QPoint(0, 0)).y(),
             box.frame->sizeButton()->mapToGlobal(QPoint(0, box.frame->sizeButton()->height())).y());
    // Typed as the user types them, into the pixel boxes.
    sizeWidget->widthBox()->setEditText(QString::number(size.width()));
    // The box is checked after both edits, since the size in between mixes the new width with
    // another height.
    sizeWidget->heightBox()->setEditText(QString::number(size.height()));
    QCOMPARE(sizeWidget->pixelSize(), size);
    QCOMPARE(ok->isEnabled(), offered);
    QCOMPARE(note->isVisible(), !offered);
    if (!offered) {
        QCOMPARE(note->text(), CollagePropFrame::canvasLimitText(size));
        // The note wraps within the box: it makes the popup no wider, and every line is drawn.
        QTRY_VERIFY(note->height() >= note->heightForWidth(note->width()));
        // A long text in a label that did not wrap would stretch the popup, so its width must
        // equal the one measured before.
        QCOMPARE(popup->width(), widthWithoutNote);
        QVERIFY(note->width() <= sizeWidget->width());
        // Mapped to global coordinates, because the screen's available geometry is given in them.
        // A note that made the popup grow past the screen's edge would fail here.
        const QRect drawn(note->mapToGlobal(QPoint(0, 0)), note->size());
        QVERIFY(popup->screen()->availableGeometry().contains(drawn));
    }
    // Return must obey the same limit as the OK button: it applies an offered size, and for a
    // refused one leaves the canvas at 800 x 800 and the popup open.
    QTest::keyClick(popup, Qt::Key_Return);
    QCOMPARE(canvas.item->canvasSize(), offered ? size : QSize(800, 800));
    if (!offered) {
        QVERIFY(popup->isVisible());
        // The refused popup is still open at this point and is closed before its window is
        // destroyed.
        popup->close();
    }
}

// Supplies main() with an application object, which the widgets need. The .moc file included after
// it is required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestCollageControls)
#include "tst_collagecontrols.moc"
