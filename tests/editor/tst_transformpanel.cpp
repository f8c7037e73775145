// The floating transform panel: the screen-sized copy, one preview run per finished drag, the
// compare button, apply through the basic mode, reopening from a recorded action, the stored
// fill, stored values that cannot make a picture, and a real screen after a perspective drag.
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/distort/EditorTransformItem.h"
#include "editor/distort/EditorTransformPanel.h"
#include "editor/distort/EditorTransformPreviewWidget.h"
#include "editor/distort/EditorTransformRubberBand.h"
#include "editor/distort/EditorWarpPanel.h"
#include "editor/document/EditorDocument.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/page/EditorWidget.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"

#include "TestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QRadioButton>
#include <QGraphicsSceneMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

const QColor kPhoto(200, 90, 40);
// Handed both to runScreenshotChild and to main. The two have to agree, or the started child would
// run the tests instead of taking the picture.
const char* const ChildSwitch = "--under-xvfb";

QImage photo(int w, int h, const QColor& colour = kPhoto)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Left half one colour, right half another: a shift shows in the pixels.
QImage halves(int w, int h)
{
    // The boundary is at w / 2: in a 300 pixel picture columns 0 to 149 are green and 150 to 299
    // yellow. Pixels are compared exactly in the tests, so both colours are opaque.
    QImage image = photo(w, h, QColor(20, 200, 60));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            image.setPixel(x, y, qRgb(240, 240, 20));
    return image;
}

// Holds the host widget and the image item that a panel points to. Declare the panel after the
// fixture, as the tests do: locals are destroyed in reverse order, so the panel goes first and
// never outlives what it refers to.
struct Fixture {
    QWidget host;
    EditorImageItem item;
    explicit Fixture(const QImage& image)
    {
        host.resize(1000, 700);
        host.show();
        item.setImage(image);
    }
    template <class Panel = EditorTransformPanel>
    std::unique_ptr<Panel> open(const ActionProperty& initial = ActionProperty())
    {
        // The image item and the initial action are set before showPanel. A default ActionProperty
        // opens the panel with a fresh band; a recorded one brings its geometry and options back.
        auto panel = std::make_unique<Panel>(&host, QMargins(0, 0, 0, 0));
        panel->setImageItem(&item);
        panel->setInitialActionProperty(initial);
        panel->showPanel();
        return panel;
    }
};

// The panel's counterpart of a scene event: it takes positions measured from the middle of the
// preview, so (-150, -100) is the top-left corner of a fresh 300 x 200 copy.
bool send(EditorTransformPanelBase* panel, QEvent::Type type, QPointF bandPos, Qt::MouseButtons buttons)
{
    EditorTransformItem* item = panel->preview()->item();
    QGraphicsSceneMouseEvent event(type);
    // Positions in the item's frame: where the unmoved band lies.
    event.setScenePos(item->mapToScene(bandPos));
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    return item->sceneMouseEvent(&event);
}

void drag(EditorTransformPanelBase* panel, QPointF from, QPointF to)
{
    send(panel, QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
    // The stop halfway makes the band handle two moves in one drag. A movement added up from both
    // would give one and a half times the distance, which the offset checks would notice.
    send(panel, QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::LeftButton);
    send(panel, QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
    send(panel, QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
}

// The band's twelve warp offsets in the order of its keys.
QVector<QPointF> warpOffsets(const QVariantMap& band)
{
    // The order matters to callers: index 0 is the top-left corner's offset and index 6 is
    // "warpright1".
    QVector<QPointF> offsets;
    for (const char* key : EditorTransformRubberBand::warpKeys)
        offsets.append(band.value(QLatin1String(key)).toPointF());
    return offsets;
}

// Reads the band as it now stands in the preview. The tests that need the recorded form ask
// workingAction() instead.
QVariantMap bandOf(EditorTransformPanelBase* panel)
{
    return panel->preview()->parameters().value("transformParameters").toMap();
}

// Both conditions are needed. A result from an earlier run stays non-null, so after a second drag
// it is the busy flag that makes this wait for the new picture.
bool previewed(EditorTransformPanelBase* panel, int timeoutMs = 10000)
{
    return QTest::qWaitFor([panel]() { return !panel->resultImage().isNull() && !panel->isBusy(); }, timeoutMs);
}

// Waits for the scaled copy alone. The tests call this before dragging, because the size of the
// copy decides where the handles are.
bool settled(EditorTransformPanelBase* panel)
{
    return QTest::qWaitFor([panel]() { return !panel->scaledImage().isNull() && !panel->isBusy(); }, 10000);
}

// Works out the expected copy size independently of the panel. On a 1920 x 1080 screen at ratio 1
// the room is 1680 x 1080, so 3000 x 2000 becomes 1620 x 1080. A photo that fits is returned as it
// is, never enlarged.
QSize fitted(const QSize& image, QWidget* host)
{
    QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    const double dpr = std::max(1.0, host->devicePixelRatioF());
    const QSize room(int((screen->size().width() - 240) * dpr), int(screen->size().height() * dpr));
    return image.width() <= room.width() && image.height() <= room.height() ? image
                                                                             : image.scaled(room, Qt::KeepAspectRatio);
}

// On a real X server: a 6000 x 4000 photo is previewed at 1620 x 1080 and a drag (perspective
// in the transform panel, the top-left point outwards in the warp panel) leaves the photo's
// colour in the middle of the preview.
template <class Panel>
int shootPanel(const QString& output, const std::function<void(Panel*)>& bend)
{
    // Each stage that fails returns its own exit code, so the code tells how far the child came: 3
    // window not exposed, 4 no scaled copy, 5 wrong copy size, 6 no preview, 1 picture not saved.
    Fixture f(photo(6000, 4000));
    auto panel = f.open<Panel>();
    if (!QTest::qWaitForWindowExposed(&f.host))
        return 3;
    if (!settled(panel.get()))
        return 4;
    // The size is fixed because the child runs on a 1920 x 1080 screen. The corner positions used
    // by the bend functions, (-810, -540), are half of this size and miss the handle with any
    // other.
    if (panel->scaledImage().size() != QSize(1620, 1080))
        return 5;
    bend(panel.get());
    if (!previewed(panel.get(), 20000))
        return 6;
    QWidget* view = panel->preview();
    const QPoint centre = view->rect().center();
    // A 40 x 40 square around the middle of the preview, in global coordinates because the grab
    // covers the screen and not the widget.
    const QRect cell(view->mapToGlobal(centre - QPoint(20, 20)), QSize(40, 40));
    TestSupport::writeCellNote(output, cell, kPhoto);
    // A grab is good once more than half of the square's 1600 pixels are within 3 of the photo's
    // colour, so a few pixels of other drawing over the middle do not matter.
    const QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, cell, kPhoto, 3) > cell.width() * cell.height() / 2;
    });
    return shot.save(output, "PNG") ? 0 : 1;
}

// Runs in the child process in place of the tests. The resources are taken from the source tree
// and the theme is selected before any widget is made. A value of "which" other than "warp"
// selects the transform panel.
int runChild(const QString& output, const QString& which)
{
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    selectTheme("basic");
    if (which == QLatin1String("warp"))
        return shootPanel<EditorWarpPanel>(output, [](EditorWarpPanel* panel) {
            // Pulls the top-left warp point 30 pixels to the left, out of the photo.
            drag(panel, QPointF(-810, -540), QPointF(-840, -540));
        });
    return shootPanel<EditorTransformPanel>(output, [](EditorTransformPanel* panel) {
        // Id 1 is perspective. The top-left corner then moves 120 pixels inwards, and the
        // top-right one mirrors it.
        panel->typeGroup()->button(1)->click();
        drag(panel, QPointF(-810, -540), QPointF(-690, -540));
    });
}

} // namespace

class TestTransformPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void smallPhotoIsUsedUnscaled();
    void largePhotoIsFittedToTheScreen();
    void dragEndRunsOnePreview();
    void compareShowsTheCopyUnderTheBand();
    void reopeningRestoresTheRecordedAction();
    void resetReturnsTheFreshBand();
    void fillIsWrittenOnEveryClose();
    void badStoredValues_data();
    void badStoredValues();
    void applyRecordsTransformThroughTheBasicMode();
    void warpPanelHoldsOnlyItsOptions();
    void warpDragsOnlyItsPoints_data();
    void warpDragsOnlyItsPoints();
    void warpCornerDragWidensThePreview();
    void warpResetReturnsTheBasePoints();
    void warpCompareShowsTheUnwarpedCopy();
    void warpReopensScaled_data();
    void warpReopensScaled();
    void warpFillIsWrittenOnEveryClose();
    void warpApplyRecordsThroughTheBasicMode();
    void screenshot();
    void warpScreenshot();

private:
    // The screenshot tests write their pictures here; QTemporaryDir removes the directory when the
    // test object is destroyed.
    QTemporaryDir m_dir;
};

void TestTransformPanel::initTestCase()
{
    // Test mode has to come before the store is touched, so that the paths Qt hands out are the
    // test ones and the user's own settings are left alone.
    QStandardPaths::setTestModeEnabled(true);
    CoConfigStore::reset();
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestTransformPanel::smallPhotoIsUsedUnscaled()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    QCOMPARE(panel->scaledImage().size(), QSize(300, 200));
    // "orgRect" is the rectangle of the scaled copy. For a photo this small the copy has the
    // photo's own size, so the two cannot be told apart here.
    QCOMPARE(panel->workingAction().value("orgRect").toRect(), QRect(0, 0, 300, 200));
    // The value is spelled this way in recorded actions, and other tests here write and compare
    // the same string. Changing it would change what recorded actions contain.
    QCOMPARE(panel->workingAction().value("mode").toString(), QStringLiteral("Transfrom"));
    QVERIFY(panel->keepOriginalBox()->isChecked());
    QVERIFY(!panel->transparentBox()->isVisible());
    QVERIFY(!panel->resetButton()->isEnabled());
    panel->reject();
}

void TestTransformPanel::largePhotoIsFittedToTheScreen()
{
    Fixture f(photo(3000, 2000));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    const QSize expected = fitted(QSize(3000, 2000), &f.host);
    // Makes sure the test means something: on a screen with room for 3000 x 2000 no scaling would
    // happen and the comparison below would hold trivially.
    QVERIFY(expected.width() < 3000);
    QCOMPARE(panel->scaledImage().size(), expected);
    // The rectangle follows the copy, not the 3000 x 2000 photo. The band's geometry is in the
    // copy's pixels, and this is the size it belongs to.
    QCOMPARE(panel->workingAction().value("orgRect").toRect(), QRect(QPoint(0, 0), expected));
    panel->reject();
}

void TestTransformPanel::dragEndRunsOnePreview()
{
    Fixture f(halves(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    // Attached after the panel has settled, so the count starts at the drag and leaves out
    // whatever ran while the panel opened.
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    panel->typeGroup()->button(1)->click();
    QCOMPARE(panel->preview()->item()->band()->type(), 1);
    // The events are sent one by one instead of through drag(), because the state has to be looked
    // at after the moves and before the release.
    send(panel.get(), QEvent::GraphicsSceneMousePress, QPointF(-150, -100), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(-130, -100), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(-110, -100), Qt::LeftButton);
    // Moving alone schedules nothing.
    QVERIFY(!panel->isBusy());
    QCOMPARE(runs.count(), 0);
    send(panel.get(), QEvent::GraphicsSceneMouseRelease, QPointF(-110, -100), Qt::NoButton);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->resultImage().isNull() && !panel->isBusy(), 10000);
    QCOMPARE(runs.count(), 1);
    QCOMPARE(runs.first().at(1).value<ActionProperty>().name(), QStringLiteral("Transform"));
    // The finished signal carries the action as its second argument. "fullSize" belongs to the
    // preview run alone; the working action, which is what gets recorded, must not contain it.
    QVERIFY(runs.first().at(1).value<ActionProperty>().value("fullSize").toBool());
    QVERIFY(!panel->workingAction().contains("fullSize"));
    // The top is 40 pixels narrower each side: its corners show the fill, the bottom ones the photo.
    const QImage result = panel->resultImage();
    QCOMPARE(result.size(), QSize(300, 200));
    // The top-left corner went from -150 to -110, so near the top the photo starts about 40 pixels
    // in and (2, 2) is fill. The bottom corners stayed, so (2, 197) still has the left half's
    // green.
    QVERIFY(result.pixel(2, 2) != qRgb(20, 200, 60));
    QCOMPARE(result.pixel(2, 197), qRgb(20, 200, 60));
    QCOMPARE(panel->preview()->image(), result);
    QVERIFY(panel->resetButton()->isEnabled());
    QVERIFY(panel->applyButton()->isEnabled());
    panel->reject();
}

void TestTransformPanel::compareShowsTheCopyUnderTheBand()
{
    Fixture f(halves(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    drag(panel.get(), QPointF(0, 0), QPointF(30, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!panel->resultImage().isNull() && !panel->isBusy(), 10000);
    // Taken before the button is pressed: comparing swaps the picture under the band and must
    // leave the geometry untouched, both in the type and in each point.
    const QVariantMap band = panel->preview()->parameters();
    panel->onComparePress();
    QCOMPARE(panel->preview()->image(), panel->scaledImage());
    QCOMPARE(panel->preview()->parameters(), band);
    panel->onCompareRelease();
    QCOMPARE(panel->preview()->image(), panel->resultImage());
    panel->reject();
}

void TestTransformPanel::reopeningRestoresTheRecordedAction()
{
    const QString brush = CoBrush(QColor(10, 200, 30), QString(), 255).toString();
    // Declared outside the block so that it survives it. The first panel and its fixture are
    // destroyed at the closing brace, so nothing but the action can carry state over to the second
    // panel.
    ActionProperty recorded;
    {
        Fixture f(halves(200, 100));
        auto panel = f.open();
        QVERIFY(settled(panel.get()));
        panel->keepOriginalBox()->click();
        panel->backgroundButton()->setBrush(brush);
        panel->typeGroup()->button(2)->click();
        // Skew type: the bottom-right corner of the 200 x 100 copy moves 20 pixels to the left
        // along the bottom side, to (80, 50).
        drag(panel.get(), QPointF(100, 50), QPointF(80, 50));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->resultImage().isNull() && !panel->isBusy(), 10000);
        // Accepting comes first, then the action is read: what is checked is the action the panel
        // leaves behind, not the one it is still working on.
        panel->onAccepted();
        recorded = panel->actionProperty();
    }
    QCOMPARE(recorded.name(), QStringLiteral("Transform"));
    QVERIFY(!recorded.value("keepOriginal").toBool());
    // A preview twice as large: the geometry doubles; the options and the fill come back.
    Fixture f(halves(400, 200));
    auto panel = f.open(recorded);
    QVERIFY(settled(panel.get()));
    QCOMPARE(panel->scaledImage().size(), QSize(400, 200));
    QVERIFY(!panel->keepOriginalBox()->isChecked());
    QCOMPARE(CoBrush(panel->backgroundButton()->brush()).color(), QColor(10, 200, 30));
    // No drag has been made in this panel; the restored geometry alone has to start a preview.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->resultImage().isNull() && !panel->isBusy(), 10000);
    const QVariantMap band = panel->preview()->parameters().value("transformParameters").toMap();
    // Skew moved the corner along its bottom side only.
    QCOMPARE(band.value("bottomRight").toPointF(), QPointF(160, 100));
    QCOMPARE(band.value("mode").toInt(), 2);
    QCOMPARE(panel->typeGroup()->checkedId(), 2);
    QVERIFY(panel->resetButton()->isEnabled());
    panel->reject();
}

void TestTransformPanel::resetReturnsTheFreshBand()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    drag(panel.get(), QPointF(-150, -100), QPointF(-100, -60));
    // The reset button is part of the condition, because a panel that has not yet noticed the drag
    // is not busy either.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy() && panel->resetButton()->isEnabled(), 10000);
    panel->resetButton()->click();
    // Checked without waiting: the button goes grey and the working action holds the fresh corners
    // as soon as the click returns.
    QVERIFY(!panel->resetButton()->isEnabled());
    const QVariantMap band = panel->workingAction().value("transformParameters").toMap();
    QCOMPARE(band.value("topLeft").toPointF(), QPointF(-150, -100));
    panel->reject();
}

void TestTransformPanel::fillIsWrittenOnEveryClose()
{
    const QString key = EditorTransformPanel::backgroundKey();
    // The literal pins the name under which the fill is stored. With a different key, fills saved
    // earlier would no longer be found.
    QCOMPARE(key, QStringLiteral("Editor/Filter.TransformBack"));
    Fixture f(photo(60, 40));
    // The colour also selects the way out: red 250 is cancelled and red 10 is accepted. The second
    // round stores a different colour, so a value left over from the first cannot pass.
    for (const QColor& colour : {QColor(250, 10, 10), QColor(10, 10, 250)}) {
        auto panel = f.open();
        QVERIFY(settled(panel.get()));
        panel->backgroundButton()->setBrush(CoBrush(colour, QString(), 255).toString());
        // The spy is attached before the panel is closed, whichever way that happens, so the
        // signal cannot be missed.
        QSignalSpy finished(panel.get(), &EditorPanel::finished);
        // Cancelled the first time, applied the second.
        if (colour.red() > 100)
            panel->cancelButton()->click();
        else
            panel->onAccepted();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(CoBrush(CoConfigStore::stringValue(key)).color(), colour);
    }
    auto next = f.open();
    QCOMPARE(CoBrush(next->backgroundButton()->brush()).color(), QColor(10, 10, 250));
    next->reject();
}

void TestTransformPanel::badStoredValues_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::addColumn<QVariantMap>("geometry");
    QTest::addColumn<bool>("loaded");
    // Returns a complete, valid perspective band for a 300 x 200 copy. Each row starts from a new
    // one and spoils it in one place, so a failure points at that value. The twelve warp offsets
    // are left out.
    auto fresh = []() {
        QVariantMap g;
        g.insert("mode", 1);
        g.insert("rect", QRectF(-150, -100, 300, 200));
        g.insert("topLeft", QPointF(-150, -100));
        g.insert("topRight", QPointF(150, -100));
        g.insert("bottomRight", QPointF(150, 100));
        g.insert("bottomLeft", QPointF(-150, 100));
        g.insert("center", QPointF(150, 100));
        g.insert("canTransform", true);
        return g;
    };
    QVariantMap g = fresh();
    // A stored width of 0 gives no scale to the current copy, so this geometry counts as not
    // loaded.
    g.insert("rect", QRectF(-150, -100, 0, 200));
    QTest::newRow("rect with a zero width") << g << false;
    g = fresh();
    g.insert("topRight", QPointF(nan, -100));
    QTest::newRow("NaN corner") << g << false;
    g = fresh();
    g.insert("center", QPointF(std::numeric_limits<double>::infinity(), 0));
    QTest::newRow("infinite centre") << g << false;
    g = fresh();
    // Finite but far outside the picture: the geometry is loaded, and it is the size of the result
    // that has to stay within bounds.
    g.insert("bottomRight", QPointF(5.0e7, 5.0e7));
    QTest::newRow("far corner") << g << true;
    g = fresh();
    g.insert("mode", 3);
    // The far point counts only in type 3, so the mode is changed together with it.
    g.insert("warptop1", QPointF(0, -1.0e9));
    QTest::newRow("far warp point") << g << true;
}

void TestTransformPanel::badStoredValues()
{
    QFETCH(QVariantMap, geometry);
    QFETCH(bool, loaded);
    Fixture f(photo(300, 200));
    // "orgRect" is empty, so it gives no size to scale from and the band's own "rect" is what
    // remains. With "keepOriginal" off the result is free to grow, which is what the size checks
    // below need.
    ActionProperty recorded("Transform", {{"mode", "Transfrom"},
                                          {"orgRect", QRect(0, 0, 0, 0)},
                                          {"keepOriginal", false},
                                          {"transformParameters", geometry}});
    auto panel = f.open(recorded);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->resultImage().isNull() && !panel->isBusy(), 10000);
    const QImage result = panel->resultImage();
    // 600 x 400 is twice the 300 x 200 copy in each direction; even a corner at 5.0e7 must not
    // push the result beyond that.
    QVERIFY(result.width() <= 600 && result.height() <= 400);
    // Each side is widened to 64 bits before multiplying, so the product cannot overflow an int.
    QVERIFY(quint64(result.width()) * quint64(result.height()) <= IMG::MaxDecodePixels);
    const QVariantMap band = panel->preview()->parameters().value("transformParameters").toMap();
    if (!loaded) {
        // Nothing usable to scale: the band stays fresh and the preview is the photo.
        QCOMPARE(band.value("topRight").toPointF(), QPointF(150, -100));
        QCOMPARE(result, panel->scaledImage());
    }
    // Goes through whatever points the band reports, so a NaN or infinity that got in through one
    // entry and spread to another is found as well.
    for (const QString& key : band.keys()) {
        const QVariant v = band.value(key);
        if (v.userType() == QMetaType::QPointF)
            QVERIFY2(std::isfinite(v.toPointF().x()) && std::isfinite(v.toPointF().y()), qPrintable(key));
    }
    panel->reject();
}

void TestTransformPanel::applyRecordsTransformThroughTheBasicMode()
{
    EditorWidget page;
    // The page is given as the widget's parent, so no delete is needed here.
    page.setWaitingWidget(new CoWaitingWidget(&page));
    page.resize(1100, 800);
    page.show();
    // The picture is passed in memory; the folder and the file name are just labels and nothing is
    // read from disk.
    page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(halves(400, 300)));
    EditorArea* area = page.area();
    QTRY_VERIFY_WITH_TIMEOUT(!area->imageItem()->image().isNull(), 10000);
    // Opening the photo may already have made entries, so the check after applying is relative to
    // this count.
    const int entries = area->historyManager()->count();
    area->topFrame()->basicMode()->dispatchAction(QStringLiteral("Transform"), QStringLiteral("Transform"),
                                                  ActionProperty());
    // The panel is opened by the mode, not by the test, and is found through the static
    // visiblePanel(). The cast gives null if another kind of panel came up.
    auto* panel = qobject_cast<EditorTransformPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QVERIFY(settled(panel));
    QCOMPARE(panel->scaledImage().size(), QSize(400, 300));
    // The band 40 pixels right, the photo kept at its size.
    drag(panel, QPointF(0, 0), QPointF(40, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!panel->resultImage().isNull() && !panel->isBusy(), 10000);
    QVERIFY(panel->applyButton()->isEnabled());
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(area->historyManager()->count(), entries + 1, 10000);
    // The history entry alone is not enough: the document is read after the area has stopped
    // waiting as well.
    QTRY_VERIFY_WITH_TIMEOUT(!area->isWaiting(), 10000);
    const ActionProperty last = area->historyManager()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Transform"));
    // The action's name is the filter that runs, while the macro id tells which command started
    // it. The warp command records the same name with a different id.
    QCOMPARE(last.macroId(), QStringLiteral("BASIC_Transform"));
    QVERIFY(!last.contains("fullSize"));
    const QImage result = page.document()->document().image();
    QCOMPARE(result.size(), QSize(400, 300));
    // The left half moved 40 right: the boundary is at 240 now.
    QCOMPARE(result.pixel(230, 150), qRgb(20, 200, 60));
    QCOMPARE(result.pixel(250, 150), qRgb(240, 240, 20));
}

void TestTransformPanel::warpPanelHoldsOnlyItsOptions()
{
    Fixture f(photo(300, 200));
    auto panel = f.open<EditorWarpPanel>();
    QVERIFY(settled(panel.get()));
    bool titled = false;
    // The title is the text of a button, so the buttons are searched for it rather than the
    // labels.
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>())
        titled = titled || button->text() == QStringLiteral("filter/warp");
    QVERIFY(titled);
    QCOMPARE(panel->scaledImage().size(), QSize(300, 200));
    // Only the keep-size box and the fill button: no type buttons, no transparent or grid box.
    QVERIFY(panel->findChildren<QRadioButton*>().isEmpty());
    QStringList boxes;
    for (QCheckBox* box : panel->findChildren<QCheckBox*>())
        boxes << box->text();
    QVERIFY(boxes.contains(QStringLiteral("filteroption/keeporiginalsize")));
    QVERIFY(!boxes.contains(QStringLiteral("transparent")));
    QVERIFY(!boxes.contains(QStringLiteral("filteroption/showgrid")));
    QVERIFY(panel->keepOriginalBox()->isChecked());
    // isVisibleTo asks whether the button would show if the panel did, so the answer does not
    // depend on the state of the panel's parents.
    QVERIFY(panel->backgroundButton()->isVisibleTo(panel.get()));
    QCOMPARE(panel->preview()->item()->band()->type(), int(EditorTransformRubberBand::Warp));
    const QVariantMap band = bandOf(panel.get());
    QCOMPARE(band.value("mode").toInt(), 3);
    for (const QPointF& offset : warpOffsets(band))
        QCOMPARE(offset, QPointF(0, 0));
    // Type 3 must be in the recorded form before anything is dragged, not just in the band on
    // screen.
    QCOMPARE(panel->workingAction().value("transformParameters").toMap().value("mode").toInt(), 3);
    QVERIFY(!panel->resetButton()->isEnabled());
    panel->reject();
}

void TestTransformPanel::warpDragsOnlyItsPoints_data()
{
    // Where the press starts on the unmoved 300 x 200 band, and which offset the drag moves.
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QString>("key");
    QTest::newRow("top-left corner") << QPointF(-150, -100) << "warptopleft";
    QTest::newRow("bottom-right corner") << QPointF(150, 100) << "warpbottomright";
    // The height is 200, so a third of the way down is -100 + 66.7 = -33.3 and two thirds is 33.3.
    // On the top and bottom edges the thirds lie at -50 and 50.
    QTest::newRow("left edge, first third") << QPointF(-150, -100 + 200.0 / 3) << "warpleft1";
    QTest::newRow("right edge, second third") << QPointF(150, -100 + 400.0 / 3) << "warpright2";
    QTest::newRow("top edge, first third") << QPointF(-150 + 100, -100) << "warptop1";
    QTest::newRow("bottom edge, second third") << QPointF(-150 + 200, 100) << "warpbottom2";
    // The empty key matches none of the band's keys, so for this row each offset is expected to
    // stay zero.
    QTest::newRow("inside the photo") << QPointF(10, 5) << "";
}

void TestTransformPanel::warpDragsOnlyItsPoints()
{
    QFETCH(QPointF, from);
    QFETCH(QString, key);
    Fixture f(photo(300, 200));
    auto panel = f.open<EditorWarpPanel>();
    QVERIFY(settled(panel.get()));
    const QVariantMap before = bandOf(panel.get());
    // Downwards by 12 for each start. No second handle is close enough to be confused with the one
    // pressed, as the thirds are at least 66 pixels apart.
    drag(panel.get(), from, from + QPointF(0, 12));
    const QVariantMap after = bandOf(panel.get());
    for (const char* k : EditorTransformRubberBand::warpKeys) {
        const QPointF expected = key == QLatin1String(k) ? QPointF(0, 12) : QPointF(0, 0);
        // The moved point follows the mouse from where its handle is drawn, within a pixel of
        // its base position; every other point stays exactly.
        const QPointF got = after.value(k).toPointF();
        // A zero slack for the points that should not move: even a rounding difference there would
        // mean that the drag touched them.
        const double slack = expected.isNull() ? 0.0 : 1.0;
        QVERIFY2(std::abs(got.x() - expected.x()) <= slack && std::abs(got.y() - expected.y()) <= slack,
                 qPrintable(QStringLiteral("%1: %2, %3").arg(k).arg(got.x()).arg(got.y())));
    }
    // The quadrilateral never moves in this type.
    for (const char* k : {"topLeft", "topRight", "bottomRight", "bottomLeft", "center"})
        QCOMPARE(after.value(k).toPointF(), before.value(k).toPointF());
    QCOMPARE(after.value("mode").toInt(), 3);
    panel->reject();
}

void TestTransformPanel::warpCornerDragWidensThePreview()
{
    Fixture f(photo(300, 200));
    auto panel = f.open<EditorWarpPanel>();
    QVERIFY(settled(panel.get()));
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    drag(panel.get(), QPointF(-150, -100), QPointF(-180, -100));
    QVERIFY(previewed(panel.get()));
    QCOMPARE(runs.count(), 1);
    const ActionProperty run = runs.first().at(1).value<ActionProperty>();
    QCOMPARE(run.name(), QStringLiteral("Transform"));
    QVERIFY(run.value("fullSize").toBool());
    QCOMPARE(warpOffsets(bandOf(panel.get())).first(), QPointF(-30, 0));
    // 30 more on each side, the photo in the middle; the top-left corner stretched outwards.
    const QImage result = panel->resultImage();
    // The widening is symmetric although one corner moved: 300 + 2 * 30 = 360. That keeps the
    // photo's middle in the middle of the result, and the height stays 200 because nothing moved
    // vertically.
    QCOMPARE(result.size(), QSize(360, 200));
    QCOMPARE(panel->preview()->image(), result);
    QCOMPARE(QColor(result.pixel(180, 100)), kPhoto);
    QCOMPARE(QColor(result.pixel(5, 1)), kPhoto);
    // The right margin starts at column 330, so (355, 1) has to be fill. Column 328 is just inside
    // the photo's unmoved right edge.
    QVERIFY(QColor(result.pixel(355, 1)) != kPhoto);
    QCOMPARE(QColor(result.pixel(330 - 2, 100)), kPhoto);
    // The action records the band as it is.
    const ActionProperty action = panel->workingAction();
    QCOMPARE(action.name(), QStringLiteral("Transform"));
    QCOMPARE(action.value("mode").toString(), QStringLiteral("Transfrom"));
    QCOMPARE(action.value("angle").toInt(), 0);
    // Still the size of the scaled copy, not the 360 x 200 of the widened preview; reopening
    // scales the offsets by this size.
    QCOMPARE(action.value("orgRect").toRect(), QRect(0, 0, 300, 200));
    QVERIFY(action.value("keepOriginal").toBool());
    QVERIFY(action.contains("backgroundBrush"));
    QVERIFY(!action.contains("fullSize"));
    const QVariantMap band = action.value("transformParameters").toMap();
    QCOMPARE(band.value("mode").toInt(), 3);
    QCOMPARE(warpOffsets(band).first(), QPointF(-30, 0));
    QVERIFY(panel->applyButton()->isEnabled());
    QVERIFY(panel->resetButton()->isEnabled());
    panel->reject();
}

void TestTransformPanel::warpResetReturnsTheBasePoints()
{
    Fixture f(halves(300, 200));
    auto panel = f.open<EditorWarpPanel>();
    QVERIFY(settled(panel.get()));
    drag(panel.get(), QPointF(-150, -100), QPointF(-180, -120));
    drag(panel.get(), QPointF(150, -100 + 400.0 / 3), QPointF(170, -100 + 400.0 / 3));
    QVERIFY(previewed(panel.get()));
    // Without a visible difference here, the equality after the reset would hold even if the reset
    // did nothing.
    QVERIFY(panel->resultImage() != panel->scaledImage());
    // Created after the two drags have been previewed, so it counts the run started by the reset
    // and no earlier one.
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    panel->resetButton()->click();
    QVERIFY(!panel->resetButton()->isEnabled());
    for (const QPointF& offset : warpOffsets(bandOf(panel.get())))
        QCOMPARE(offset, QPointF(0, 0));
    // Waiting for the busy flag alone could end before the run has begun; the count makes sure it
    // has happened.
    QTRY_VERIFY_WITH_TIMEOUT(runs.count() == 1 && !panel->isBusy(), 10000);
    // With the offsets at zero the filter must give back the copy pixel for pixel.
    QCOMPARE(panel->resultImage(), panel->scaledImage());
    // The apply button follows the history: a bare panel has nothing to apply yet.
    QCOMPARE(panel->applyButton()->isEnabled(), panel->historyFlag());
    // The base points are where they were: the corner drags again from the photo's corner.
    drag(panel.get(), QPointF(-150, -100), QPointF(-160, -100));
    QCOMPARE(warpOffsets(bandOf(panel.get())).first(), QPointF(-10, 0));
    panel->reject();
}

void TestTransformPanel::warpCompareShowsTheUnwarpedCopy()
{
    Fixture f(halves(300, 200));
    auto panel = f.open<EditorWarpPanel>();
    QVERIFY(settled(panel.get()));
    drag(panel.get(), QPointF(150, 100), QPointF(170, 120));
    QVERIFY(previewed(panel.get()));
    // The whole parameter map is kept, so the check after the press covers the size as well as the
    // band.
    const QVariantMap band = panel->preview()->parameters();
    panel->onComparePress();
    QCOMPARE(panel->preview()->image(), panel->scaledImage());
    QCOMPARE(panel->preview()->parameters(), band);
    // Comparing replaces the picture only; the band stays on top and can still be seen.
    QVERIFY(panel->preview()->item()->band()->isVisible());
    panel->onCompareRelease();
    QCOMPARE(panel->preview()->image(), panel->resultImage());
    panel->reject();
}

void TestTransformPanel::warpReopensScaled_data()
{
    // The recorded band's own type: a warp, or another type the warp panel turns back to 3.
    QTest::addColumn<int>("recordedMode");
    QTest::newRow("recorded warp") << 3;
    QTest::newRow("recorded perspective") << 1;
}

void TestTransformPanel::warpReopensScaled()
{
    QFETCH(int, recordedMode);
    const QString brush = CoBrush(QColor(10, 200, 30), QString(), 255).toString();
    ActionProperty recorded;
    {
        Fixture f(halves(200, 100));
        auto panel = f.open<EditorWarpPanel>();
        QVERIFY(settled(panel.get()));
        panel->keepOriginalBox()->click();
        panel->backgroundButton()->setBrush(brush);
        drag(panel.get(), QPointF(-100, -50), QPointF(-120, -50));
        // A third of the way down the right edge of the 200 x 100 copy is y = -16.7. The drag adds
        // about (10, 5) to "warpright1".
        drag(panel.get(), QPointF(100, -50 + 100.0 / 3), QPointF(110, -50 + 100.0 / 3 + 5));
        QVERIFY(previewed(panel.get()));
        panel->onAccepted();
        recorded = panel->actionProperty();
    }
    QCOMPARE(recorded.name(), QStringLiteral("Transform"));
    QVariantMap parameters = recorded.parameters();
    QVariantMap geometry = parameters.value("transformParameters").toMap();
    QCOMPARE(geometry.value("mode").toInt(), 3);
    const QPointF right1 = geometry.value("warpright1").toPointF();
    // Not compared exactly, since the offset can be a fraction of a pixel off. The value itself is
    // kept and later compared doubled.
    QVERIFY(right1.x() > 9 && right1.y() > 4);
    // In the second row a warp is made to look like a recorded perspective: the offsets stay and
    // only the type differs. The warp panel has to turn it back to 3 and still use them.
    geometry.insert("mode", recordedMode);
    parameters.insert("transformParameters", geometry);
    recorded = ActionProperty(recorded.name(), parameters);
    // Twice the preview: every offset doubles; the box, the fill and the type come back.
    Fixture f(halves(400, 200));
    auto panel = f.open<EditorWarpPanel>(recorded);
    // Attached right after opening and before the event loop is entered by the waits, so that the
    // run started by the recorded action is counted.
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    QVERIFY(settled(panel.get()));
    QVERIFY(!panel->keepOriginalBox()->isChecked());
    QCOMPARE(CoBrush(panel->backgroundButton()->brush()).color(), QColor(10, 200, 30));
    QVERIFY(panel->resetButton()->isEnabled());
    QVERIFY(panel->applyButton()->isEnabled());
    // A preview at once, no drag needed.
    QVERIFY(previewed(panel.get()));
    QCOMPARE(runs.count(), 1);
    QCOMPARE(runs.last().at(1).value<ActionProperty>().name(), QStringLiteral("Transform"));
    QVERIFY(panel->resultImage() != panel->scaledImage());
    const QVariantMap band = bandOf(panel.get());
    QCOMPARE(band.value("mode").toInt(), 3);
    QCOMPARE(panel->preview()->item()->band()->type(), 3);
    const QVector<QPointF> offsets = warpOffsets(band);
    // The corner was dragged by -20 in the half-sized copy, which doubles to -40.
    QCOMPARE(offsets.at(0), QPointF(-40, 0));
    QCOMPARE(offsets.at(6), right1 * 2);
    // The ten remaining points must be exactly zero: scaling must not disturb offsets that were
    // never moved.
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11})
        QCOMPARE(offsets.at(i), QPointF(0, 0));
    panel->reject();
}

void TestTransformPanel::warpFillIsWrittenOnEveryClose()
{
    const QString key = EditorWarpPanel::backgroundKey();
    // The same key as in the transform panel: the two share one stored fill, and the end of this
    // test depends on it.
    QCOMPARE(key, QStringLiteral("Editor/Filter.TransformBack"));
    Fixture f(photo(60, 40));
    for (const QColor& colour : {QColor(250, 10, 10), QColor(10, 10, 250)}) {
        auto panel = f.open<EditorWarpPanel>();
        QVERIFY(settled(panel.get()));
        panel->backgroundButton()->setBrush(CoBrush(colour, QString(), 255).toString());
        QSignalSpy finished(panel.get(), &EditorPanel::finished);
        // As in the transform panel's test, the first colour is cancelled and the second accepted,
        // and the fill has to be stored both times.
        if (colour.red() > 100)
            panel->cancelButton()->click();
        else
            panel->onAccepted();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(CoBrush(CoConfigStore::stringValue(key)).color(), colour);
    }
    // The transform panel reads what the warp panel wrote.
    auto next = f.open();
    QCOMPARE(CoBrush(next->backgroundButton()->brush()).color(), QColor(10, 10, 250));
    next->reject();
}

void TestTransformPanel::warpApplyRecordsThroughTheBasicMode()
{
    EditorWidget page;
    page.setWaitingWidget(new CoWaitingWidget(&page));
    page.resize(1100, 800);
    page.show();
    page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(halves(400, 300)));
    EditorArea* area = page.area();
    QTRY_VERIFY_WITH_TIMEOUT(!area->imageItem()->image().isNull(), 10000);
    const int entries = area->historyManager()->count();
    // The command is called "Warp" but the recorded action must be a "Transform"; the checks on
    // name, macro id and text below tell the two apart.
    area->topFrame()->basicMode()->dispatchAction(QStringLiteral("Warp"), QStringLiteral("Warp"), ActionProperty());
    auto* panel = qobject_cast<EditorWarpPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QVERIFY(settled(panel));
    QCOMPARE(panel->scaledImage().size(), QSize(400, 300));
    drag(panel, QPointF(-200, -150), QPointF(-230, -150));
    QVERIFY(previewed(panel));
    // The preview shows the bent corner in full, 30 pixels more on each side: 400 + 60 = 460. The
    // applied picture further down is kept at 400.
    QCOMPARE(panel->resultImage().size(), QSize(460, 300));
    QVERIFY(panel->applyButton()->isEnabled());
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(area->historyManager()->count(), entries + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!area->isWaiting(), 10000);
    const ActionProperty last = area->historyManager()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Transform"));
    QCOMPARE(last.macroId(), QStringLiteral("BASIC_Warp"));
    QCOMPARE(last.text(), QStringLiteral("filter/warp"));
    // The preview used "fullSize" to show the widened picture; had it reached the history,
    // applying the action again would not keep the photo's size.
    QVERIFY(!last.contains("fullSize"));
    QCOMPARE(last.value("mode").toString(), QStringLiteral("Transfrom"));
    QVERIFY(last.value("keepOriginal").toBool());
    const QVariantMap band = last.value("transformParameters").toMap();
    QCOMPARE(band.value("mode").toInt(), 3);
    QCOMPARE(warpOffsets(band).first(), QPointF(-30, 0));
    // Kept at the photo's size, the top-left corner bent out of it: the fill shows nowhere
    // along the middle row, and the photo's left half is still on the left.
    const QImage result = page.document()->document().image();
    QCOMPARE(result.size(), QSize(400, 300));
    QCOMPARE(result.pixel(10, 150), qRgb(20, 200, 60));
    QCOMPARE(result.pixel(390, 150), qRgb(240, 240, 20));
    // QImage also compares the format, so the reference is converted first. Otherwise the images
    // could differ by format alone and the check would not show that the warp did anything.
    QVERIFY(result != halves(400, 300).convertToFormat(result.format()));
}

void TestTransformPanel::screenshot()
{
    DMX_REQUIRE_XVFB();
    // The child gets a screen of its own. 1920 x 1080 is what makes the copy 1620 x 1080, as
    // shootPanel demands. The last argument reaches runChild as "which", and an empty string
    // returned here means success.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1920x1080x24"), QStringLiteral("transform-panel.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture, QStringLiteral("transform"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void TestTransformPanel::warpScreenshot()
{
    DMX_REQUIRE_XVFB();
    // Differs from the other screenshot in the file name and in the last argument, which makes
    // runChild open the warp panel. The screen size has to be the same, since both panels share
    // shootPanel.
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1920x1080x24"), QStringLiteral("warp-panel.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture, QStringLiteral("warp"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// A main of its own is needed because the same program also serves as the screenshot child: with
// the switch it goes to runChild, otherwise it runs the tests. The meta type registration is
// passed along since the signal spies store ActionProperty arguments as variants.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestTransformPanel>(argc, argv, ChildSwitch, runChild, nullptr,
                                                                    ActionProperty::registerMetaType);
}
#include "tst_transformpanel.moc"
