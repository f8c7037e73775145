// The floating stretch panel: the screen-sized copy, one stretch per slider commit or mouse
// release with the guides moved onto the scaled strips, the sliders following the guides,
// compare, reopening from a stored action, stored values outside the panel's ranges, and apply
// through the basic mode replayed by the macro table's worker.
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/distort/EditorStretchItem.h"
#include "editor/distort/EditorStretchPanel.h"
#include "editor/distort/EditorStretchPreviewWidget.h"
#include "editor/distort/EditorStretchRubberBand.h"
#include "editor/distort/FilterStretchWorker.h"
#include "editor/document/EditorDocument.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/page/EditorWidget.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "image/Image.h"

#include "TestSupport.h"

#include <QGraphicsSceneMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// The colours are opaque, so the premultiplied format stores them unchanged and pixels can be
// compared exactly.
const QRgb kTop = qRgb(220, 40, 40);
const QRgb kMiddle = qRgb(40, 200, 60);
const QRgb kBottom = qRgb(40, 60, 220);

// Three horizontal bands of equal height: a vertical stretch shows in the rows.
QImage bands(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        // The borders fall where fresh guides lie, a sixth of the height either side of the
        // middle: for 150 rows these are rows 50 and 100. The guides therefore enclose just the
        // green band and a stretch changes its height alone.
        const QRgb colour = y < h / 3 ? kTop : y < 2 * h / 3 ? kMiddle : kBottom;
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, colour);
    }
    return image;
}

// The panel is handed pointers to both members, so a fixture has to outlive the panel it opened.
// The tests declare the panel after the fixture, which destroys it first.
struct Fixture {
    QWidget host;
    EditorImageItem item;
    explicit Fixture(const QImage& image)
    {
        host.resize(1000, 700);
        host.show();
        item.setImage(image);
    }
    // The image item and the initial action are set before showPanel(), so the panel has its photo
    // and stored values when it appears. The default argument, an empty action, stands for a fresh
    // stretch.
    std::unique_ptr<EditorStretchPanel> open(const ActionProperty& initial = ActionProperty())
    {
        auto panel = std::make_unique<EditorStretchPanel>(&host, QMargins(0, 0, 0, 0));
        panel->setImageItem(&item);
        panel->setInitialActionProperty(initial);
        panel->showPanel();
        return panel;
    }
};

// Positions are given from the preview item's own origin, the image centre, and mapped to the
// scene, so tests need not know where the panel has placed the item. The handler is called
// directly, without the scene's dispatch.
bool send(EditorStretchPanel* panel, QEvent::Type type, QPointF itemPos, Qt::MouseButtons buttons)
{
    EditorStretchItem* item = panel->preview()->item();
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(item->mapToScene(itemPos));
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    return item->sceneMouseEvent(&event);
}

// With equal end points all four events fall on one spot, which makes it a click.
void drag(EditorStretchPanel* panel, QPointF from, QPointF to)
{
    send(panel, QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
    send(panel, QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::LeftButton);
    send(panel, QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
    send(panel, QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
}

// Runs the event loop until the screen-sized copy is there and no filter is working, for 10
// seconds at most. A timeout comes back as false, so the callers check the result.
bool settled(EditorStretchPanel* panel)
{
    return QTest::qWaitFor([panel]() { return !panel->previewSource().isNull() && !panel->isBusy(); }, 10000);
}

// Dependable for the first stretch only: once a stretched preview exists, nothing but isBusy() is
// left to wait on. Tests that expect a further run watch the spy's count or the result's size
// instead.
bool stretched(EditorStretchPanel* panel)
{
    return QTest::qWaitFor([panel]() { return !panel->stretchedPreview().isNull() && !panel->isBusy(); }, 10000);
}

// The keys are those of the rubber band's map, where "bottomPoint" is the upper guide and
// "rightPoint" the left one.
QVariantMap guides(EditorStretchPanel* panel)
{
    return panel->preview()->stretchProperty().value("parameters").toMap();
}

// Works out the expected copy independently of the panel: the screen less 240 in width, in device
// pixels. On a 1920 x 1080 screen at ratio 1 the room is 1680 x 1080, and a 6000 x 4000 photo
// becomes 1620 x 1080. A photo that fits is kept and never enlarged.
QSize fitted(const QSize& image, QWidget* host)
{
    QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    const double dpr = std::max(1.0, host->devicePixelRatioF());
    const QSize room(int((screen->geometry().width() - 240) * dpr), int(screen->geometry().height() * dpr));
    return image.width() <= room.width() && image.height() <= room.height() ? image
                                                                             : image.scaled(room, Qt::KeepAspectRatio);
}

// Finds the worker by the recorded action's name, as a macro would, and runs it on the given
// photo. An unknown name gives a null image, which then fails the caller's comparison.
QImage replay(const ActionProperty& recorded, const QImage& photo)
{
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(recorded.name());
    if (!worker)
        return QImage();
    FilterWorkerController controller(2);
    worker->setController(&controller);
    const QImage result = worker->process(photo, recorded.parameters(), 0, 100);
    // The controller is a local and ends with this function, so the worker must not keep a pointer
    // to it.
    worker->setController(nullptr);
    // The caller compares whole images, and QImage equality also requires the same format.
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// The tests drive a real panel and its processor, so results arrive through the event loop and
// have to be waited for before they are read.
class TestStretchPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void smallPhotoIsPreviewedUnscaled();
    void largePhotoIsFittedToTheScreen();
    void sliderCommitStretchesTheCopy();
    void dragEndRunsOnePreview();
    void slidersFollowTheGuides();
    void compareShowsTheSourceUnderTheGuides();
    void reopeningRestoresTheStoredStretch();
    void badStoredValues_data();
    void badStoredValues();
    void narrowRoomKeepsTwoHundredPixels();
    void applyRecordsStretchThroughTheBasicMode();
};

void TestStretchPanel::initTestCase()
{
    // Test mode sends the QStandardPaths locations to separate test directories. It comes before
    // the reset, so that whatever the store does through those paths stays away from the user's
    // own settings.
    QStandardPaths::setTestModeEnabled(true);
    CoConfigStore::reset();
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestStretchPanel::smallPhotoIsPreviewedUnscaled()
{
    Fixture f(bands(300, 150));
    auto panel = f.open();
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    QVERIFY(settled(panel.get()));
    // The photo fits the screen, so the copy is the photo itself and no scaling run takes place.
    QCOMPARE(runs.count(), 0);
    QCOMPARE(panel->previewSource().size(), QSize(300, 150));
    QCOMPARE(panel->preview()->image().size(), QSize(300, 150));
    QVERIFY(panel->stretchedPreview().isNull());
    // Fresh guides again stand a sixth of the size from the centre: 150 / 6 = 25 and 300 / 6 = 50.
    QCOMPARE(guides(panel.get()).value("bottomPoint").toDouble(), 25.0);
    QCOMPARE(guides(panel.get()).value("rightPoint").toDouble(), 50.0);
    QCOMPARE(panel->verticalSlider()->value(), 100.0);
    QCOMPARE(panel->horizontalSlider()->value(), 100.0);
    QCOMPARE(panel->verticalSlider()->width(), 200);
    QVERIFY(!panel->verticalSlider()->hasTracking());
    // Both at 100 with no history to keep: nothing to apply until a slider moves.
    QVERIFY(!panel->applyButton()->isEnabled());
    panel->horizontalSlider()->setValue(101);
    QVERIFY(panel->applyButton()->isEnabled());
    // The button follows the slider values and not the runs: back at 100 it is disabled at once,
    // even though the changes have started a preview. That preview is awaited before the panel is
    // rejected.
    panel->horizontalSlider()->setValue(100);
    QVERIFY(!panel->applyButton()->isEnabled());
    QVERIFY(stretched(panel.get()));
    panel->reject();
}

void TestStretchPanel::largePhotoIsFittedToTheScreen()
{
    Fixture f(bands(6000, 4000));
    auto panel = f.open();
    // The spy is attached only after the panel has opened, so the count of 1 below relies on the
    // scaling run finishing later, while settled() turns the event loop.
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    QVERIFY(settled(panel.get()));
    const QSize expected = fitted(QSize(6000, 4000), &f.host);
    // Guards the test itself: on a screen large enough for the whole photo there would be no
    // scaling to observe.
    QVERIFY(expected.width() < 6000);
    QCOMPARE(panel->previewSource().size(), expected);
    QCOMPARE(runs.count(), 1);
    // The signal's second argument is the action that was run, which tells the fitting of the copy
    // from a stretch.
    QCOMPARE(runs.first().at(1).value<ActionProperty>().name(), QStringLiteral("Scale"));
    panel->reject();
}

void TestStretchPanel::sliderCommitStretchesTheCopy()
{
    Fixture f(bands(300, 150));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    // Attached after the panel has settled, so the count covers only the runs the sliders cause.
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    panel->verticalSlider()->setValue(200);
    QVERIFY(stretched(panel.get()));
    QCOMPARE(runs.count(), 1);
    const ActionProperty sent = runs.first().at(1).value<ActionProperty>();
    QCOMPARE(sent.name(), QStringLiteral("Stretch"));
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("Stretch"));
    QCOMPARE(sent.value("verticalScale").toDouble(), 200.0);
    QCOMPARE(sent.value("horizontalScale").toDouble(), 100.0);
    // The rectangle is that of the unstretched copy, the one the guides' strips are measured
    // against.
    QCOMPARE(sent.value("orgRect").toRect(), QRect(0, 0, 300, 150));
    // Rows 50 to 99 between the guides doubled: the preview is 50 rows taller.
    const QImage result = panel->stretchedPreview();
    QCOMPARE(result.size(), QSize(300, 200));
    QCOMPARE(panel->preview()->image(), result);
    // In the result the top band keeps rows 0 to 49, the middle one takes 50 to 149 and the bottom
    // one 150 to 199, so each sample lies well inside its band.
    QCOMPARE(result.pixel(150, 20), kTop);
    QCOMPARE(result.pixel(150, 120), kMiddle);
    QCOMPARE(result.pixel(150, 180), kBottom);
    // The guides frame the scaled middle rows of the shown result: rows 50 and 150.
    const QVariantMap map = guides(panel.get());
    // The rectangle has grown with the preview and is centred on the origin, which puts the map's
    // centre at row 100 and the guides at 100 - 50 and 100 + 50.
    QCOMPARE(map.value("rect").toRectF(), QRectF(-150, -100, 300, 200));
    QCOMPARE(map.value("center").toPointF().y() - map.value("bottomPoint").toDouble(), 50.0);
    QCOMPARE(map.value("center").toPointF().y() - map.value("topPoint").toDouble(), 150.0);
    QVERIFY(panel->applyButton()->isEnabled());
    // A second commit on the stretched preview measures the same rows: no drift.
    panel->verticalSlider()->setValue(190);
    // The earlier stretched preview is still there, so the wait goes by the number of finished
    // runs.
    QVERIFY(QTest::qWaitFor([&]() { return runs.count() == 2 && !panel->isBusy(); }, 10000));
    // 50 source rows at 190 % are 95, and 50 + 95 + 50 = 195. Had the 100 rows already stretched
    // been taken as the source, the height would be 290.
    QCOMPARE(panel->stretchedPreview().size(), QSize(300, 195));
    panel->reject();
}

void TestStretchPanel::dragEndRunsOnePreview()
{
    Fixture f(bands(300, 150));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    // At 150 % the 50 middle rows become 75, so the preview is 175 rows high and its guides lie at
    // rows 50 and 125.
    panel->verticalSlider()->setValue(150);
    QVERIFY(stretched(panel.get()));
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    const double h = panel->stretchedPreview().height();
    // Row 50 counted from the centre: -(175 / 2) + 50 = -37.5, exactly on the upper guide, so the
    // press grabs it without an offset.
    const double upper = -(h / 2) + 50;
    send(panel.get(), QEvent::GraphicsSceneMousePress, QPointF(0, upper), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(0, upper + 15), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(0, upper + 30), Qt::LeftButton);
    // Dragging alone runs nothing.
    QVERIFY(!panel->isBusy());
    QCOMPARE(runs.count(), 0);
    send(panel.get(), QEvent::GraphicsSceneMouseRelease, QPointF(0, upper + 30), Qt::NoButton);
    QVERIFY(QTest::qWaitFor([&]() { return runs.count() == 1 && !panel->isBusy(); }, 10000));
    const QVariantMap sent = runs.first().at(1).value<ActionProperty>().value("stretchParameters").toMap();
    // Handle 1 is the upper guide, so the run was sent with the map as it stood after the release.
    QCOMPARE(sent.value("lastHandle").toInt(), 1);
    // The guide went 30 preview rows into the scaled middle, 20 rows of the source: the middle
    // strip lost 20 source rows, 30 rows at 150 %.
    QCOMPARE(panel->stretchedPreview().height(), int(h) - 10);
    // A click that grabs nothing stretches again.
    drag(panel.get(), QPointF(145, h / 2 - 2), QPointF(145, h / 2 - 2));
    QVERIFY(QTest::qWaitFor([&]() { return runs.count() == 2 && !panel->isBusy(); }, 10000));
    panel->reject();
}

void TestStretchPanel::slidersFollowTheGuides()
{
    Fixture f(bands(300, 150));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    const QPoint vertical = panel->verticalSlider()->pos();
    const QPoint horizontal = panel->horizontalSlider()->pos();
    // Each slider needs spare room in its strip, otherwise it could not move and the comparisons
    // below could not succeed.
    QVERIFY(panel->verticalStrip()->height() > panel->verticalSlider()->height());
    QVERIFY(panel->horizontalStrip()->width() > panel->horizontalSlider()->width());
    // The band 20 rows down and 20 columns right: both sliders follow while dragging.
    send(panel.get(), QEvent::GraphicsSceneMousePress, QPointF(0, 0), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(20, 20), Qt::LeftButton);
    // Checked before the release, so it is the drag itself that moves the sliders and not the
    // stretch that follows. Each one moves along its own strip only and stays at 0 across it.
    QVERIFY(panel->verticalSlider()->pos().y() > vertical.y());
    QCOMPARE(panel->verticalSlider()->pos().x(), 0);
    QVERIFY(panel->horizontalSlider()->pos().x() > horizontal.x());
    QCOMPARE(panel->horizontalSlider()->pos().y(), 0);
    send(panel.get(), QEvent::GraphicsSceneMouseRelease, QPointF(20, 20), Qt::NoButton);
    // The release starts a stretch even with both scales at 100, and it has to finish before the
    // panel is rejected.
    QVERIFY(stretched(panel.get()));
    panel->reject();
}

void TestStretchPanel::compareShowsTheSourceUnderTheGuides()
{
    Fixture f(bands(300, 150));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    // Before the first stretch, releasing keeps the source.
    panel->onComparePress();
    panel->onCompareRelease();
    // There is no stretched image to return to yet, so the source has to stay in place rather than
    // an empty preview.
    QCOMPARE(panel->preview()->image(), panel->previewSource());
    panel->verticalSlider()->setValue(180);
    QVERIFY(stretched(panel.get()));
    // Taken while the stretched preview is showing, whose height is 50 + 90 + 50 = 190. Comparing
    // must leave the whole map alone, even its rectangle, although the source put under the guides
    // is only 150 rows high.
    const QVariantMap map = guides(panel.get());
    panel->onComparePress();
    QCOMPARE(panel->preview()->image(), panel->previewSource());
    QCOMPARE(guides(panel.get()), map);
    // The label is bound to the press: visible while the source is showing and hidden again after
    // the release.
    QVERIFY(panel->compareLabel()->isVisible());
    panel->onCompareRelease();
    QCOMPARE(panel->preview()->image(), panel->stretchedPreview());
    QVERIFY(!panel->compareLabel()->isVisible());
    panel->reject();
}

void TestStretchPanel::reopeningRestoresTheStoredStretch()
{
    ActionProperty recorded;
    {
        // The inner block destroys the first panel and its host before the second is opened, so
        // the recorded action alone carries the state across.
        Fixture f(bands(300, 150));
        auto panel = f.open();
        QVERIFY(settled(panel.get()));
        panel->horizontalSlider()->setValue(60);
        QVERIFY(stretched(panel.get()));
        panel->verticalSlider()->setValue(170);
        // The first run changed only the width, leaving 150 rows, so a greater height shows that
        // the second result has arrived: 50 + 85 + 50 = 185.
        QVERIFY(QTest::qWaitFor([&]() { return panel->stretchedPreview().height() > 150 && !panel->isBusy(); }, 10000));
        QSignalSpy finished(panel.get(), &EditorPanel::finished);
        panel->applyButton()->click();
        // The action is read only after the panel has reported that it finished.
        QTRY_COMPARE(finished.count(), 1);
        recorded = panel->actionProperty();
    }
    // The panel leaves the name empty, so the test has to set it before the action can be handed
    // to a new panel as a stored one.
    QVERIFY(recorded.name().isEmpty());
    QCOMPARE(recorded.value("mode").toString(), QStringLiteral("Stretch"));
    QCOMPARE(recorded.value("angle").toInt(), 0);
    QCOMPARE(recorded.value("verticalScale").toDouble(), 170.0);
    QCOMPARE(recorded.value("horizontalScale").toDouble(), 60.0);
    QCOMPARE(recorded.value("orgRect").toRect(), QRect(0, 0, 300, 150));
    recorded.setName(QStringLiteral("Stretch"));

    Fixture f(bands(300, 150));
    auto panel = f.open(recorded);
    // Opening with a stored action runs the stretch by itself, without a slider being touched.
    QVERIFY(stretched(panel.get()));
    QCOMPARE(panel->verticalSlider()->value(), 170.0);
    QCOMPARE(panel->horizontalSlider()->value(), 60.0);
    FilterStretchWorker worker;
    // Running the worker directly on the same copy with the recorded parameters must give the same
    // pixels, so the restored preview uses the stored guides and not fresh ones.
    QCOMPARE(panel->stretchedPreview(), worker.process(panel->previewSource(), recorded.parameters(), 0, 100));
    QVERIFY(panel->applyButton()->isEnabled());
    panel->reject();
}

void TestStretchPanel::badStoredValues_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<double>("vertical");
    QTest::addColumn<double>("horizontal");
    // A well-formed action with fresh guides for a 300 x 150 photo. Each row spoils one part of
    // it, so a failure points to that part.
    auto base = []() {
        return QVariantMap{{"mode", "Stretch"},
                           {"angle", 0},
                           {"verticalScale", 150.0},
                           {"horizontalScale", 100.0},
                           {"orgRect", QRect(0, 0, 300, 150)},
                           {"stretchParameters", QVariantMap{{"rect", QRectF(-150, -75, 300, 150)},
                                                             {"center", QPointF(150, 75)},
                                                             {"bottomPoint", 25.0},
                                                             {"topPoint", -25.0},
                                                             {"rightPoint", 50.0},
                                                             {"leftPoint", -50.0}}}};
    };
    QVariantMap p = base();
    p.insert("verticalScale", nan);
    p.insert("horizontalScale", inf);
    // Both end at 30, the lower end of the sliders. Infinity is treated like a value that is no
    // number and does not go to the upper end.
    QTest::newRow("scales that are no numbers") << p << 30.0 << 30.0;
    p = base();
    p.insert("verticalScale", 1.0e12);
    p.insert("horizontalScale", -5.0e9);
    // Finite values are limited to the nearer end: 1.0e12 becomes 200 and -5.0e9 becomes 30.
    QTest::newRow("scales far outside the range") << p << 200.0 << 30.0;
    p = base();
    p.insert("stretchParameters", QVariantMap{{"rect", QRectF(0, 0, nan, inf)},
                                              {"center", QPointF(nan, inf)},
                                              {"bottomPoint", -1.0e300},
                                              {"topPoint", nan},
                                              {"rightPoint", inf},
                                              {"leftPoint", 1.0e300},
                                              {"lastHandle", 1},
                                              {"lastPoint", inf}});
    // The scales are sound in this row, so the sliders must still show them as stored, whatever
    // the guides hold.
    QTest::newRow("guides that are no numbers or far away") << p << 150.0 << 100.0;
    p = base();
    // Here the guides are absent altogether and the rectangle has no area, so neither can supply a
    // size to measure by.
    p.remove("stretchParameters");
    p.insert("orgRect", QRect(0, 0, 0, -4));
    QTest::newRow("no guides and an empty drawing rectangle") << p << 150.0 << 100.0;
}

void TestStretchPanel::badStoredValues()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(double, vertical);
    QFETCH(double, horizontal);
    Fixture f(bands(300, 150));
    auto panel = f.open(ActionProperty(QStringLiteral("Stretch"), parameters));
    // Even a spoiled action has to lead to a finished stretch and a preview that is not null.
    QVERIFY(stretched(panel.get()));
    QCOMPARE(panel->verticalSlider()->value(), vertical);
    QCOMPARE(panel->horizontalSlider()->value(), horizontal);
    const QImage result = panel->stretchedPreview();
    // 600 x 300 is the 300 x 150 photo at 200 % both ways, the most that strips within the image
    // can reach. The lower bound of 1 rules out an empty result.
    QVERIFY(result.width() >= 1 && result.width() <= 600);
    QVERIFY(result.height() >= 1 && result.height() <= 300);
    // Only the numbers and points of the map are looked at, by their stored type; entries of other
    // types pass unchecked.
    for (const QVariant& v : guides(panel.get())) {
        if (v.userType() == QMetaType::Double)
            QVERIFY(std::isfinite(v.toDouble()));
        if (v.userType() == QMetaType::QPointF)
            QVERIFY(std::isfinite(v.toPointF().x()) && std::isfinite(v.toPointF().y()));
    }
    panel->reject();
}

void TestStretchPanel::narrowRoomKeepsTwoHundredPixels()
{
    Fixture f(bands(300, 150));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    panel->adjustToSize(QSize(150, 500));
    // A width of 150 would leave nothing for the preview, so it is held at 200. The height has no
    // such trouble and is 40 less than the 500 offered.
    QCOMPARE(panel->preview()->width(), 200);
    QCOMPARE(panel->preview()->height(), 460);
    QCOMPARE(panel->horizontalStrip()->width(), 200);
    panel->adjustToSize(QSize(840, 400));
    // 600 x 400 holds the 2:1 photo at 600 x 300.
    QCOMPARE(panel->preview()->width(), 600);
    // 840 less 240 leaves 600, and the strip is always compared at the preview's own width so that
    // the slider runs along the image.
    QCOMPARE(panel->horizontalStrip()->width(), 600);
    panel->reject();
}

void TestStretchPanel::applyRecordsStretchThroughTheBasicMode()
{
    EditorWidget page;
    page.setWaitingWidget(new CoWaitingWidget(&page));
    page.resize(1100, 800);
    page.show();
    const QImage photo = bands(400, 300);
    page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(photo));
    EditorArea* area = page.area();
    // The image reaches the item some time after openImage() returns, and the stretch needs it to
    // be there.
    QTRY_VERIFY_WITH_TIMEOUT(!area->imageItem()->image().isNull(), 10000);
    // Counted after the photo has loaded, so that entries made by opening it do not matter.
    const int entries = area->historyManager()->count();
    area->topFrame()->basicMode()->dispatchAction(QStringLiteral("Stretch"), QStringLiteral("Stretch"),
                                                  ActionProperty());
    // The basic mode creates the panel, so the test fetches the visible one and holds it without
    // owning it. The cast gives null if another kind of panel is showing. It is not used again
    // after the click on apply.
    auto* panel = qobject_cast<EditorStretchPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QVERIFY(settled(panel));
    // The photo fits the screen unscaled, so the preview's rows are the photo's rows.
    QCOMPARE(panel->previewSource().size(), QSize(400, 300));
    panel->verticalSlider()->setValue(200);
    QVERIFY(stretched(panel));
    QVERIFY(panel->applyButton()->isEnabled());
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(area->historyManager()->count(), entries + 1, 10000);
    // The new history entry alone is not enough: the area must also have stopped waiting before
    // the document's image is read.
    QTRY_VERIFY_WITH_TIMEOUT(!area->isWaiting(), 10000);
    const ActionProperty last = area->historyManager()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Stretch"));
    QCOMPARE(last.macroId(), QStringLiteral("BASIC_Stretch"));
    QCOMPARE(last.value("verticalScale").toDouble(), 200.0);
    // The guides' 100 middle rows doubled on the photo itself.
    const QImage result = page.document()->document().image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The guides lie at rows 100 and 200, so the height is 100 + 200 + 100 = 400 and the middle
    // band takes rows 100 to 299.
    QCOMPARE(result.size(), QSize(400, 400));
    QCOMPARE(result.pixel(200, 50), kTop);
    QCOMPARE(result.pixel(200, 250), kMiddle);
    QCOMPARE(result.pixel(200, 350), kBottom);
    // Replaying the recorded action on the untouched photo gives the document's image pixel for
    // pixel, so the history entry holds all that the stretch needs.
    QCOMPARE(replay(last, photo), result);
}

// The test class is declared in this .cpp, so the moc output has to be included after it; without
// that its slots and meta object would not be built.
QTEST_MAIN(TestStretchPanel)
#include "tst_stretchpanel.moc"
