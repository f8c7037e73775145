/*
 * Exercises the editor's work area as a user would meet it: opening photos, zooming, wiping
 * between images, comparing before and after, dropping files, and looking at the rendered pixels.
 * The program has two roles. Run normally, it hands the test class to QtTest; run with
 * --screenshot and a path, it opens a decorated photo, saves a grab and reports through its exit
 * code. The last test starts the second role as a child process under a virtual X server and
 * inspects the saved picture. Tests build their own area, but the configuration store and the
 * selected theme are shared by the whole process, so what one test leaves there can reach the
 * next.
 */
#include "editor/area/EditorArea.h"
#include "editor/pagebase/EditorPropertyBox.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "common/graphics/GraphicsView.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/scene/GraphicsImageCompareItem.h"
#include "editor/scene/grid/EditorGridItem.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "TestSupport.h"
#include "ThemeSheets.h"
#include "common/widgets/ZoomNavigation.h"
#include "common/widgets/ZoomSlider.h"

#include <QApplication>
#include <QTimer>
#include <QLabel>
#include <QLinearGradient>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A generated photo: a sky gradient over a meadow with a sun.
QImage generatedPhoto(int w, int h)
{
    // The shapes scale with the size. At 1200 x 800 the sun is centred at (840, 360) with radius
    // 96, so it ends at y 456, and the meadow starts at y 520. The colour checks in
    // xvfbScreenshot() rely on this layout, so changing a stop, a colour or a proportion here can
    // break them.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(40, 60, 140));
    sky.setColorAt(0.6, QColor(230, 140, 90));
    p.fillRect(img.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 220, 120));
    p.drawEllipse(QPointF(w * 0.7, h * 0.45), h * 0.12, h * 0.12);
    p.setBrush(QColor(60, 120, 50));
    p.drawRect(QRectF(0, h * 0.65, w, h * 0.35));
    return img;
}

QImage solid(int w, int h, QRgb c)
{
    // fill() writes the raw pixel value into a premultiplied image. The callers pass colours with
    // alpha 0xff, where the raw and the premultiplied value are the same, so pixel() gives back
    // exactly the number they passed and can be compared with ==.
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// The screenshot window: the work area with a photo, grid and a bordered decoration.
int runScreenshotWindow(int argc, char** argv, const QString& out)
{
    // The application is created here and not in main(), because a process can hold only one
    // QApplication and this path never reaches the test run. The return value becomes the exit
    // code: 0 for a saved picture, 2 when saving fails, 3 when the drop hint still covers the
    // photo.
    QApplication app(argc, argv);
    EditorArea area(nullptr);
    area.resize(900, 640);
    area.show();
    QTest::qWaitForWindowExposed(&area);
    auto* document = new EditorDocument(&area);
    document->openImage(QString(), QStringLiteral("meadow.png"), IMG::Image(generatedPhoto(1200, 800)));
    area.setGridId("3x3");
    area.imageItem()->applyDecoration(
        QVariantMap{{"mode", "border"},
                    {"border", QVariantMap{{"margins", "4,4,4,4"},
                                           {"marginsUnit", "%"},
                                           {"backgroundBrush", CoBrush(QColor(245, 245, 240), QString(), 255).toString()},
                                           {"shadowEnabled", true},
                                           {"shadowDistance", 10},
                                           {"shadowDistanceUnit", "%"},
                                           {"shadowAngle", 45},
                                           {"shadowBlurRadius", 5},
                                           {"shadowBlurRadiusUnit", "%"},
                                           {"shadowColor", uint(0xc0000000)}}}},
        true);
    area.updateSceneRect(true, true);
    area.view()->setZoom(0.9);   // zoomed in past fit, so the navigator shows
    QTest::qWait(100);
    // The shadow image may not be there right after the decoration is applied, so the loop keeps
    // events running until it is. 500 turns of 20 ms cap the wait at about 10 s; after that the
    // grab is taken with or without a shadow. The parent's 60 s limit has to stay well above this.
    for (int i = 0; i < 500 && area.imageItem()->shadowImage().isNull(); ++i)
        QTest::qWait(20);
    QTest::qWait(100);
    // The opened photo is shown without the empty editor's hint over it.
    if (area.view()->dropHintLabel()->isVisible())
        return 3;
    const QImage shot = area.grab().toImage();
    return shot.save(out, "PNG") ? 0 : 2;
}

} // namespace

// QtTest runs the private slots in the order of declaration and calls a slot ending in _data first
// to fill the rows for its namesake. gridFromOlderSetting() needs a store without "Editor/GridId",
// so a test that sets a grid must not be placed before it.
class TestEditorArea : public QObject {
    Q_OBJECT
private slots:
    void gridFromOlderSetting();
    void construction();
    void fitZoomFollowsResize_data();
    void fitZoomFollowsResize();
    void wipeSweepsVisiblePart();
    void drops();
    void splitCompare();
    void wheelThroughDivider();
    void moreMenuLink();
    void preloader();
    void overlayItems();
    void navigator();
    void navigatorHiddenOverTheNextPhotoThatFits_data();
    void navigatorHiddenOverTheNextPhotoThatFits();
    void offscreenGrab();
    void canvasFollowsTheme_data();
    void canvasFollowsTheme();
    void xvfbScreenshot();
};

void TestEditorArea::gridFromOlderSetting()
{
    // Only the older on/off key is set, and the area turns it into grid "1". The value "DIRTY" is
    // a marker passed as the default: getting it back proves that the conversion did not write the
    // new key. Only setGridId() stores it, and the second area then picks up "3x3" from the store.
    CoConfigStore::setValue("Editor/Grid", true);
    EditorArea area(nullptr);
    QCOMPARE(area.gridId(), QString("1"));
    QVERIFY(area.hasGrid());
    QCOMPARE(CoConfigStore::value("Editor/GridId", "DIRTY").toString(), QString("DIRTY"));
    area.setGridId("3x3");
    QCOMPARE(CoConfigStore::value("Editor/GridId", "DIRTY").toString(), QString("3x3"));
    QVERIFY(!area.gridItem()->isVisible());   // no photo yet
    EditorArea second(nullptr);
    QCOMPARE(second.gridId(), QString("3x3"));
    second.setGridId(QString());
    QVERIFY(!second.hasGrid());
}

void TestEditorArea::construction()
{
    EditorArea area(nullptr);
    QCOMPARE(area.view()->objectName(), QString("tabWorkArea"));
    QVERIFY(area.view()->acceptDrops());
    QVERIFY(area.view()->dropHintLabel());
    QVERIFY(area.historyManager());
    QVERIFY(area.dockFrame()->isHidden());
    QVERIFY(area.compareItem()->isVisible() == false);
    QVERIFY(area.splitter()->isHidden());
    // The expected text goes through the same translation lookup as the label, so the check holds
    // with or without a loaded translation.
    QCOMPARE(area.draftLabel()->text(), QCoreApplication::translate("", "zoom/draft"));
    QVERIFY(area.imageItem()->isOffScreenBufferEnabled());
    QCOMPARE(area.imageAnimation()->duration(), 300);
    QVERIFY(!area.zoomSlider()->isEnabled());
}

void TestEditorArea::fitZoomFollowsResize_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("follows");
    // The two rows lie on either side of the tolerance for "still at fit". A view 5 % above the
    // fit zoom is treated as fitted and follows a resize, while one 20 % above it counts as the
    // user's own zoom and is kept.
    QTest::newRow("1.05 x fit") << 1.05 << true;
    QTest::newRow("1.2 x fit") << 1.2 << false;
}

void TestEditorArea::fitZoomFollowsResize()
{
    QFETCH(double, factor);
    QFETCH(bool, follows);
    EditorArea area(nullptr);
    area.resize(800, 600);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImage(solid(2000, 1500, 0xff808080), 0);
    // After this call the view stands at the fit zoom, which the check below confirms. The factor
    // is then applied to that value, so the test does not depend on how many pixels the view
    // really gets inside the area.
    area.updateSceneRect(true, true);
    const double fit = area.zoomSlider()->fitZoom();
    QVERIFY(qAbs(area.view()->zoom() - fit) < 1e-6);
    area.view()->setZoom(fit * factor);
    const double before = area.view()->zoom();
    area.resize(500, 400);
    // The slider's fit zoom has to drop before the view's zoom is compared. The wait lets the
    // resize arrive; comparing earlier could pass or fail on the old layout.
    QTRY_VERIFY(area.zoomSlider()->fitZoom() < fit);
    if (follows)
        QCOMPARE(area.view()->zoom(), area.zoomSlider()->fitZoom());
    else
        QCOMPARE(area.view()->zoom(), before);
}

void TestEditorArea::wipeSweepsVisiblePart()
{
    EditorArea area(nullptr);
    area.resize(600, 500);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImage(solid(2000, 1000, 0xff0000ff), 0);
    area.updateSceneRect(false, true);
    // Zoom 1.0 centred on the origin makes the numbers easy to follow. The 2000 wide picture spans
    // scene x -1000 to 1000, so a position x is the fraction (x + 1000) / 2000. A view about 600
    // wide shows -300 to 300, which gives a wipe from 0.35 to 0.65 instead of 0 to 1.
    area.view()->setZoom(1.0);
    area.view()->centerOn(0, 0);
    area.setImage(solid(2000, 1000, 0xffff0000), 1);
    // The animation is fetched and examined before imageItem() is called, because that accessor
    // has a side effect: it ends a running wipe. Calling it any earlier would leave nothing to
    // measure.
    QPropertyAnimation* animation = area.imageAnimation();
    QCOMPARE(animation->state(), QAbstractAnimation::Running);
    const QRectF visible = area.view()->mapToScene(area.view()->viewport()->rect()).boundingRect();
    QCOMPARE(animation->startValue().toDouble(), qBound(0.0, (visible.left() + 1000) / 2000, 1.0));
    QCOMPARE(animation->endValue().toDouble(), qBound(0.0, (visible.right() + 1000) / 2000, 1.0));
    QVERIFY(animation->startValue().toDouble() > 0.3 && animation->endValue().toDouble() < 0.7);
    // Reaching the item finishes the wipe at once.
    EditorImageItem* item = area.imageItem();
    QCOMPARE(animation->state(), QAbstractAnimation::Stopped);
    QCOMPARE(item->image().pixel(0, 0), 0xffff0000u);
    // Once the wipe has ended, the new picture is the item's own image and no overlay remains on
    // top of it.
    QVERIFY(item->overlayImage().isNull());

    // Left to run, the animation ends by itself.
    area.setImage(solid(2000, 1000, 0xff00ff00), -1);
    QTRY_COMPARE_WITH_TIMEOUT(animation->state(), QAbstractAnimation::Stopped, 10000);
    QCOMPARE(area.image().pixel(0, 0), 0xff00ff00u);
}

void TestEditorArea::drops()
{
    EditorArea area(nullptr);
    area.resize(400, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QSignalSpy spy(&area, &EditorArea::fileDropped);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile("/tmp/photo.jpg")});
    // While the compare splitter is shown it covers the view and receives the drag events in its
    // place, so both widgets must take files. The events go straight to each target, without a
    // real drag.
    for (QWidget* target : {area.view()->viewport(), static_cast<QWidget*>(area.splitter())}) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QVERIFY(enter.isAccepted());
        // The source offers move and copy, and the area must settle on copy. Answering with move
        // would tell the source that it may remove its own file after the drop.
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction | Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }
    // Two drops give two signals, so entering with a drag announces nothing by itself.
    QCOMPARE(spy.count(), 2);
}

void TestEditorArea::splitCompare()
{
    EditorArea area(nullptr);
    area.resize(700, 500);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImage(solid(600, 400, 0xffff0000), 0);
    area.updateSceneRect(true, true);
    GraphicsImageCompareItem* compare = area.compareItem();
    // The compare item gets its own copy of the scene: red as the source, blue as the result. With
    // two flat colours, one pixel on each side of the divider is enough to tell which picture is
    // drawn there.
    compare->setImageSize(QSize(600, 400));
    compare->setImage(solid(600, 400, 0xffff0000));
    compare->setResult(solid(600, 400, 0xff0000ff));
    area.setPreviewVisible(true, true);
    QVERIFY(!area.imageItem()->isVisible());
    QVERIFY(compare->isVisible());
    compare->setMode(2);
    QVERIFY(area.splitter()->isVisible());
    QVERIFY(area.beforeLabel()->isVisible() && area.afterLabel()->isVisible());
    QCOMPARE(area.splitter()->size(), area.view()->size());

    // Move the divider to 30 %: the result left of it, the source right of it.
    const int w = area.splitter()->width();
    area.splitter()->setSizes({int(w * 0.3), w - int(w * 0.3)});
    // QSplitter::setSizes() does not emit splitterMoved, which comes from dragging the handle, so
    // the slot is invoked by name to do what a drag would cause.
    QMetaObject::invokeMethod(&area, "onPreviewSplitterMoved");
    // The sizes are read back because the splitter may adjust what it was given, for instance to
    // leave room for its handle. With w = 700 the request is 210 and 490, but the divider and the
    // labels must match the sizes really in use.
    const QList<int> sizes = area.splitter()->sizes();
    QCOMPARE(compare->divider(), double(sizes[0]) / w);
    QCOMPARE(area.afterLabel()->x(), sizes[0] - area.afterLabel()->width());
    QCOMPARE(area.beforeLabel()->x(), w - sizes[1]);
    const QImage shot = area.view()->viewport()->grab().toImage();
    const int y = shot.height() / 2;
    const double dpr = shot.devicePixelRatio();
    // The grab is in device pixels while the splitter sizes are logical, hence the factor: 210 at
    // a ratio of 2 is column 420. The samples lie 20 pixels to either side to stay clear of the
    // divider itself.
    const int split = int(sizes[0] * dpr);
    QCOMPARE(shot.pixel(split - 20, y), 0xff0000ffu);
    QCOMPARE(shot.pixel(split + 20, y), 0xffff0000u);

    area.showCompareLabel(true);
    QCOMPARE(area.compareLabel()->text(), QCoreApplication::translate("", "original"));
    QVERIFY(area.compareLabel()->isVisible());
    area.hideCompareLabel();
    QVERIFY(!area.compareLabel()->isVisible());

    area.setPreviewVisible(false, false);
    QVERIFY(area.imageItem()->isVisible());
    QVERIFY(!compare->isVisible());
    // Leaving the preview also drops the compare item's source picture, so a later comparison has
    // to set its images again.
    QVERIFY(compare->source().isNull());
    QVERIFY(area.splitter()->isHidden());
}

void TestEditorArea::wheelThroughDivider()
{
    EditorArea area(nullptr);
    area.resize(700, 500);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImage(solid(1200, 800, 0xff808080), 0);
    area.updateSceneRect(true, true);
    // The splitter is shown and raised by hand, without a preview, so that it lies over the view.
    // A wheel step of 120 with Ctrl held is one notch, and the splitter has to pass it on for the
    // zoom beneath it to change.
    area.splitter()->show();
    area.splitter()->raise();
    const double before = area.view()->zoom();
    const QPoint centre = area.splitter()->rect().center();
    QWheelEvent wheel(centre, area.splitter()->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area.splitter(), &wheel);
    QVERIFY(area.view()->zoom() > before);
}

void TestEditorArea::moreMenuLink()
{
    EditorArea area(nullptr);
    area.resize(500, 400);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    CoIconButton* more = area.moreMenuButton();
    QVERIFY(more->isVisible() && more->isEnabled());   // usable before a photo is open
    QSignalSpy clicked(more, &QAbstractButton::clicked);
    // The click opens the file menu; it is closed again as soon as it shows.
    QTimer closer;
    connect(&closer, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    // The timer runs before the link is activated and repeats every 20 ms, since the moment the
    // popup appears is not known. Timers also fire inside a popup's own event loop, so an open
    // menu cannot hold up the test.
    closer.start(20);
    emit area.view()->dropHintLinkActivated("dmx://moremenu");
    QVERIFY(more->isDown());   // the click is animated: pressed first, released a moment later
    QVERIFY(clicked.isEmpty());
    QTRY_COMPARE(clicked.count(), 1);
    QVERIFY(!more->isDown());

    // Any other link leaves the button alone.
    emit area.view()->dropHintLinkActivated("dmx://other");
    // This can be checked at once, without waiting: as the first half showed, a click started by
    // the link presses the button immediately.
    QVERIFY(!more->isDown());
}

void TestEditorArea::preloader()
{
    EditorArea area(nullptr);
    area.resize(400, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QMetaObject::invokeMethod(&area, "onPropertyWidgetTaskChanged", Q_ARG(bool, true));
    QVERIFY(area.preloaderLabel()->isVisible());
    QMetaObject::invokeMethod(&area, "onPropertyWidgetTaskChanged", Q_ARG(bool, false));
    // Starting shows the label at once, but finishing only hides it after a delay, so it is still
    // visible here and disappears while the next line waits. Once the preloader is disabled, a
    // starting task no longer brings it up.
    QVERIFY(area.preloaderLabel()->isVisible());
    QTRY_VERIFY(!area.preloaderLabel()->isVisible());
    area.setPreloaderEnabled(false);
    QMetaObject::invokeMethod(&area, "onPropertyWidgetTaskChanged", Q_ARG(bool, true));
    QVERIFY(!area.preloaderLabel()->isVisible());
}

void TestEditorArea::overlayItems()
{
    EditorArea area(nullptr);
    auto* item = new QGraphicsRectItem(0, 0, 10, 10);
    area.addOverlayItem(item);
    QCOMPARE(item->parentItem(), static_cast<QGraphicsItem*>(area.overlayGroup()));
    area.removeOverlayItem(item);
    // Removal takes the item out of the scene and hands it back to the caller, which must delete
    // it. Had it stayed in the overlay group, the group would delete it as its child.
    QVERIFY(!item->scene());
    delete item;
}

void TestEditorArea::navigator()
{
    EditorArea area(nullptr);
    area.resize(700, 500);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    ZoomNavigation* nav = area.navigator();
    QVERIFY(!nav->isVisible());   // nothing open
    area.setImage(generatedPhoto(1600, 1200), 0);
    area.updateSceneRect(true, true);
    QVERIFY(!nav->isVisible());   // the whole scene fits
    area.view()->setZoom(1.0);
    // The navigator belongs on screen only when a photo is open and part of the scene is out of
    // sight. At zoom 1.0, 1600 x 1200 cannot fit in a 700 x 500 window; the picture is set again
    // once the view reports this.
    QTRY_VERIFY(!area.view()->isSceneFullyVisible());
    area.setImage(generatedPhoto(1600, 1200), 0);
    QVERIFY(nav->isVisible());
    QVERIFY(!nav->image().isNull());
    // Anchored at the view's bottom-left corner, 130 x 130.
    QCOMPARE(nav->geometry(), QRect(0, area.view()->height() - 130, 130, 130));
    // Dragging the mark scrolls the view.
    const QRectF before = area.view()->visualRect();
    // The signal carries the wanted visible rectangle in scene coordinates. The view is asked to
    // move by 200 and must move by more than 100, which leaves room for scroll limits and
    // rounding.
    emit nav->clipChanged(before.translated(200, 0));
    QTRY_VERIFY(area.view()->visualRect().center().x() > before.center().x() + 100);
}

void TestEditorArea::navigatorHiddenOverTheNextPhotoThatFits_data()
{
    QTest::addColumn<QSize>("first");
    QTest::addColumn<QSize>("next");
    // Both shown at actual size: the zoom does not change between them.
    QTest::newRow("small, then larger") << QSize(96, 64) << QSize(640, 480);
    QTest::newRow("larger, then small") << QSize(640, 480) << QSize(96, 64);
}

// A photo opened after another at the same zoom, wholly visible, has no navigator over it.
void TestEditorArea::navigatorHiddenOverTheNextPhotoThatFits()
{
    QFETCH(QSize, first);
    QFETCH(QSize, next);
    EditorArea area(nullptr);
    area.resize(1400, 1000);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // The editor page's road: the document opens each photo in turn.
    auto* document = new EditorDocument(&area);
    document->openImage(QString(), QStringLiteral("first.png"), IMG::Image(generatedPhoto(first.width(), first.height())));
    QCOMPARE(area.view()->zoom(), 1.0);
    document->openImage(QString(), QStringLiteral("next.dng"), IMG::Image(generatedPhoto(next.width(), next.height())));
    QCOMPARE(area.view()->zoom(), 1.0);
    QVERIFY(area.view()->isSceneFullyVisible());
    QCOMPARE(area.view()->visualRect(), area.view()->sceneRect());
    QVERIFY(!area.navigator()->isVisible());
}

void TestEditorArea::offscreenGrab()
{
    EditorArea area(nullptr);
    area.resize(640, 480);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    area.setImage(solid(800, 600, 0xff2050a0), 0);
    area.updateSceneRect(true, true);
    const QImage shot = area.view()->viewport()->grab().toImage();
    // The 800 x 600 picture is scaled to fit, but a flat colour survives scaling unchanged, so the
    // centre must match exactly.
    QCOMPARE(shot.pixel(shot.width() / 2, shot.height() / 2), 0xff2050a0u);
}

void TestEditorArea::canvasFollowsTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<bool>("dark");
    QTest::newRow("basic") << "basic" << false;
    QTest::newRow("darkgray") << "darkgray" << true;
}

// Around the picture the work area shows its theme's ground, as the main window's sheets paint it,
// and the page box its window colour.
void TestEditorArea::canvasFollowsTheme()
{
    QFETCH(QString, theme);
    QFETCH(bool, dark);
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    QVERIFY(selectTheme(theme));
    QWidget host;
    QVERIFY(TestSupport::applyThemeSheets(&host));
    auto* area = new EditorArea(nullptr, &host);
    host.resize(640, 480);
    area->resize(640, 480);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The picture is much smaller than the view, so the corner at (3, 3) shows the canvas. The
    // colour check further down catches the case where the picture has been enlarged over it.
    area->setImage(solid(100, 80, 0xff2050a0), 0);
    area->updateSceneRect(true, true);
    const QImage shot = area->view()->viewport()->grab().toImage();
    const QColor corner = shot.pixelColor(3, 3);
    // The page box lies over the side menu: its own ground hides what is below.
    area->sideFrame()->show();
    EditorPropertyBox* box = area->propertyBox();
    box->resize(120, 90);
    box->show();
    box->raise();
    QString window = QStringLiteral("[[color/window]]");
    // The placeholder is replaced with the window colour of the theme selected at this moment, so
    // it must be expanded before the theme is switched back.
    expandStyleTemplate(window);
    const QColor boxGround = area->grab().toImage().pixelColor(box->geometry().center());
    // The theme is shared by the whole process. It is put back before the comparisons because a
    // failing one returns from the function at once and would leave the dark theme to the tests
    // that follow.
    selectTheme(QStringLiteral("basic"));
    QCOMPARE(boxGround.name(), QColor(window).name());
    QVERIFY2(corner != QColor(0xff2050a0), "the picture fills the whole view");
    if (dark)
        QVERIFY2(corner.lightness() < 80, qPrintable(corner.name()));
    else
        QCOMPARE(corner.name(), QStringLiteral("#ffffff"));
}

void TestEditorArea::xvfbScreenshot()
{
    const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
    DMX_REQUIRE_XVFB();
    QTemporaryDir dir;
    const QString out = dir.filePath("editor.png");
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    // The child must draw on the virtual X server, whatever platform plugin this run was started
    // with. The option -a lets xvfb-run pick a free display number, and its exit code is that of
    // the program it ran, so 2 or 3 from the screenshot window shows up below.
    env.insert("QT_QPA_PLATFORM", "xcb");
    process.setProcessEnvironment(env);
    process.start(xvfb, {"-a", QCoreApplication::applicationFilePath(), "--screenshot", out});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QImage shot(out);
    QVERIFY(!shot.isNull());
    QVERIFY(shot.width() >= 900 && shot.height() >= 640);
    // The centre of the view shows the photo, not the empty canvas.
    // The top of the photo is the sky (blue above red and green), the bottom the meadow.
    const QColor sky = shot.pixelColor(shot.width() / 2 - 30, shot.height() / 8);
    QVERIFY2(sky.blue() > sky.green() && sky.blue() > sky.red(), qPrintable(sky.name()));
    const QColor meadow = shot.pixelColor(shot.width() / 2 - 30, shot.height() * 3 / 4);
    QVERIFY2(meadow.green() > meadow.red() && meadow.green() > meadow.blue(), qPrintable(meadow.name()));
    const QString keep = qEnvironmentVariable("DMX_SCREENSHOT_DIR");
    // The picture has to be copied out here, because the temporary folder is deleted when the
    // function ends. QFile::copy() does not overwrite, so an existing editor-area.png stays as it
    // is.
    if (!keep.isEmpty())
        QFile::copy(out, keep + "/editor-area.png");
}

int main(int argc, char** argv)
{
    // The option is looked for before any QApplication exists, since the screenshot path creates
    // its own. The bound i + 1 < argc guarantees that an output path follows the option.
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--screenshot") == 0)
            return runScreenshotWindow(argc, argv, QString::fromLocal8Bit(argv[i + 1]));
    }
    QApplication app(argc, argv);
    TestEditorArea test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_editorarea.moc"
