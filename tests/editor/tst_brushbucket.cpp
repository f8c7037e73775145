// The paint bucket tool: its options page and what each option sends, and the road a user
// takes on a real editor page (choose the tool, click the photo, undo, redo, Apply, replay).
#include "BrushPageFixture.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoTabWidget.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/brush/EditorBrush.h"
#include "editor/brush/EditorBrushControlItem.h"
#include "editor/brush/EditorBrushEngine.h"
#include "editor/brush/EditorBrushPaintBucket.h"
#include "editor/brush/EditorBrushPropertyDialog.h"
#include "editor/brush/engines/BrushPaintBucketEngine.h"
#include "editor/docking/EditorDockFrame.h"
#include "editor/document/EditorDocument.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBrushMode.h"

#include <QCheckBox>
#include <QtTest>

#include <memory>

namespace {

// The type number handed to toolButton(). The table in tst_brushcontrol.cpp expects the factory to
// hold PaintBucket under 4, so the two have to change together.
constexpr int kBucket = 4;
// The halves differ by 180, 140 and 170 in red, green and blue. Both colours are opaque, so
// converting to premultiplied and back keeps them exact and the tests can compare for equality.
const QRgb kLeft = qRgb(40, 60, 200);
const QRgb kRight = qRgb(220, 200, 30);

// Two halves far apart in colour: a click on the left one fills only it.
QImage halves()
{
    // Columns 0 to 149 get the left colour and 150 to 299 the right one. The probes below rely on
    // this border: x = 40 or 140 is left, x = 160 or 250 is right.
    QImage image(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            image.setPixel(x, y, x < 150 ? kLeft : kRight);
    return image;
}

// QImage::pixel() hands back the raw value of a premultiplied image, so the conversion comes
// first. That way result images and area images can be compared with qRgb() values whatever format
// they arrive in.
QRgb at(const QImage& image, int x, int y)
{
    return image.convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// Adds the bucket tests' shortcuts to the shared page fixture: choosing a tool by type, reaching a
// mode tab by id, and turning a fraction of the photo into a viewport position.
struct Page : BrushPageFixture {
    explicit Page(const QImage& photo) : BrushPageFixture(photo) {}
    void choose(int type) const
    {
        // A missing button is recorded as a failure and the function returns before the click
        // would use the null pointer.
        CoIconButton* button = toolButton(type);
        if (!button)
            QFAIL("no button for the tool");
        button->click();
    }
    QAbstractButton* tab(int id) const { return qobject_cast<QAbstractButton*>(dialog->modeTabs()->widget(id)); }
    // The view position over a photo pixel: the item spans the photo.
    QPoint viewPoint(double fx, double fy) const
    {
        // Going from item to scene to view keeps the position right at any zoom or scroll. For the
        // 300 x 200 photo, (0.25, 0.5) is a quarter of the width and half of the height, so the
        // click lands at about photo pixel (75, 100).
        const QRectF r = item->itemRect();
        const QPointF scene = item->mapToScene(QPointF(r.left() + r.width() * fx, r.top() + r.height() * fy));
        return area->view()->mapFromScene(scene);
    }
};

} // namespace

// Two kinds of test share this class. The first two drive a whole page and poll for results,
// because the fill comes back later. The others use a bare tool, call its commands directly and
// count the worker requests it emits.
class TestBrushBucket : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void clickFillsTheRegionUndoRedoApplyAndReplay();
    void dragInAddModePaintsTheFill();
    void pressAnswersAtOnceAndFillWaitsForRelease();
    void optionsBeforeTheFirstFillSendNothing_data();
    void optionsBeforeTheFirstFillSendNothing();
    void sameFillChangesNothing();
    void optionChangeAfterAFillRefreshes();
    void opacityPercentAndAlpha_data();
    void opacityPercentAndAlpha();
    void modesEnableToleranceAndContiguous_data();
    void modesEnableToleranceAndContiguous();
    void settingsKeepTheFill();

};

void TestBrushBucket::initTestCase()
{
    // When this check fails, Qt Test runs none of the test functions, so a missing bundle shows up
    // as one failure and not as many odd ones about the page.
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestBrushBucket::init()
{
    // Qt Test calls this before every test function and every data row, so an option stored by one
    // row can't become the starting value of the next.
    CoConfigStore::reset();
}

void TestBrushBucket::clickFillsTheRegionUndoRedoApplyAndReplay()
{
    const QImage photo = halves();
    Page p(photo);
    // Kept in the form the area holds it: it is the yardstick for Apply further down and the
    // picture that the stored state is replayed onto.
    const QImage before = p.area->currentImage();
    p.choose(kBucket);
    auto* tool = qobject_cast<EditorBrushPaintBucket*>(p.item->currentBrush());
    QVERIFY(tool);
    // The tool's options are on the page.
    QVERIFY(tool->toleranceSlider() && tool->toleranceSlider()->isVisible());
    QVERIFY(tool->contiguousCheck()->isVisible() && tool->contiguousCheck()->isChecked());
    // Mode 2 is the fill mode the tool starts in. modesEnableToleranceAndContiguous() shows that
    // tolerance and contiguous are enabled there and disabled in modes 0 and 1.
    QCOMPARE(p.item->brushMode(), 2);

    QWidget* viewport = p.area->view()->viewport();
    const QPoint click = p.viewPoint(0.25, 0.5);
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, click);
    QTRY_VERIFY_WITH_TIMEOUT(p.dialog->applyButton()->isEnabled(), 10000);
    // The probe at (40, 100) lies away from the click at (75, 100), so white there proves that a
    // region was filled and not just a spot. White is the fill a fresh tool starts with.
    QTRY_COMPARE_WITH_TIMEOUT(at(p.item->engine()->resultImage(), 40, 100), qRgb(255, 255, 255), 10000);
    QCOMPARE(at(p.item->engine()->resultImage(), 250, 100), kRight);
    QVERIFY(!p.dialog->undoButton()->isHidden());

    // Undo shows the photo again, redo the fill.
    QTRY_VERIFY_WITH_TIMEOUT(p.dialog->undoButton()->isEnabled(), 10000);
    // click() on a disabled button does nothing, which is why the test waits for the button to be
    // enabled before each undo, redo and Apply.
    p.dialog->undoButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(at(p.item->engine()->resultImage(), 40, 100), kLeft, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(p.dialog->redoButton()->isEnabled(), 10000);
    p.dialog->redoButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(at(p.item->engine()->resultImage(), 40, 100), qRgb(255, 255, 255), 10000);

    // Created after the undo and redo, so the count checked below covers what Apply emits and
    // nothing earlier.
    QSignalSpy applied(p.item->engine(), &EditorBrushEngine::brushChanged);
    QTRY_VERIFY_WITH_TIMEOUT(p.dialog->applyButton()->isEnabled(), 10000);
    p.dialog->applyButton()->click();
    // QImage's comparison also takes the format into account. Without converting both sides, a
    // mere change of format would end the wait before the fill had arrived.
    QTRY_VERIFY_WITH_TIMEOUT(p.area->currentImage().convertToFormat(QImage::Format_ARGB32)
                                     != before.convertToFormat(QImage::Format_ARGB32),
                             10000);
    const QImage after = p.area->currentImage();
    // Inside the clicked half (away from its smoothed edge) the fill, the other half as it was.
    for (const QPoint& inside : {QPoint(10, 10), QPoint(75, 100), QPoint(140, 190)})
        QCOMPARE(at(after, inside.x(), inside.y()), qRgb(255, 255, 255));
    // (160, 10) is ten pixels beyond the border at 150, just as (140, 190) is ten pixels before
    // it, which leaves the softened edge out of both exact checks.
    for (const QPoint& outside : {QPoint(160, 10), QPoint(225, 100), QPoint(295, 195)})
        QCOMPARE(at(after, outside.x(), outside.y()), kRight);

    // The applied state replays its stored fill onto the photo it was made on.
    QCOMPARE(applied.count(), 1);
    // The signal's second argument is the state. Its brushParameters map holds a data list with
    // one entry for the one fill, although that fill was undone and redone on the way.
    const QVariantMap state = applied.at(0).at(1).toMap();
    const QVariantList data = state.value("brushParameters").toMap().value("data").toList();
    QCOMPARE(data.size(), 1);
    // The spy has to exist before restore() is called, or a quick answer could be missed. The
    // replayed image is the signal's first argument.
    QSignalSpy restored(p.item->engine(), &EditorBrushEngine::restored);
    p.item->engine()->restore(before, state);
    QTRY_COMPARE_WITH_TIMEOUT(restored.count(), 1, 10000);
    const QImage replay = restored.at(0).at(0).value<QImage>();
    QCOMPARE(at(replay, 75, 100), qRgb(255, 255, 255));
    QCOMPARE(at(replay, 225, 100), kRight);

    // The page's own engine works on after the replay.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, p.viewPoint(0.75, 0.5));
    // This click lands in the right half, at about (225, 100), so white at (250, 100) can't be
    // left over from the first fill.
    QTRY_COMPARE_WITH_TIMEOUT(at(p.item->engine()->resultImage(), 250, 100), qRgb(255, 255, 255), 10000);
}

// The first press of a stroke goes to the worker; the moves behind it wait and then paint.
void TestBrushBucket::dragInAddModePaintsTheFill()
{
    const QImage photo = halves();
    Page p(photo);
    p.choose(kBucket);
    // Tab 0 switches from filling to the adding mode, in which the drag paints the fill along its
    // path.
    p.tab(0)->click();
    QCOMPARE(p.item->brushMode(), 0);
    // A small brush keeps the painted strip narrow, so rows 10 and 190 stay clear of a drag along
    // row 100 and can be checked as untouched.
    p.dialog->sizeSlider()->setValue(10);
    QWidget* viewport = p.area->view()->viewport();
    const QPoint start = p.viewPoint(0.1, 0.5);
    const QPoint end = p.viewPoint(0.9, 0.5);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    // The drag runs from photo column 30 to column 270, so each of the eight moves covers about 30
    // pixels. Multiplying by i before dividing by 8 rounds once per point and makes the last move
    // land exactly on the end.
    for (int i = 1; i <= 8; ++i) {
        QMouseEvent move(QEvent::MouseMove, start + (end - start) * i / 8, Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        // sendEvent() delivers directly without turning the event loop, so the moves follow one
        // another with no queued answer handled in between.
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, end);
    QTRY_VERIFY_WITH_TIMEOUT(p.dialog->applyButton()->isEnabled(), 10000);
    auto* tool = qobject_cast<EditorBrushPaintBucket*>(p.item->currentBrush());
    QVERIFY(tool);
    // Press, eight moves and release count as one undo step.
    QTRY_COMPARE_WITH_TIMEOUT(tool->engine()->undoCount(), 1, 10000);
    p.dialog->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(at(p.area->currentImage(), 150, 100), qRgb(255, 255, 255), 10000);
    const QImage after = p.area->currentImage();
    QCOMPARE(at(after, 60, 100), qRgb(255, 255, 255));
    QCOMPARE(at(after, 240, 100), qRgb(255, 255, 255));
    QCOMPARE(at(after, 60, 10), kLeft);
    QCOMPARE(at(after, 240, 190), kRight);
}

void TestBrushBucket::pressAnswersAtOnceAndFillWaitsForRelease()
{
    EditorBrushPaintBucket tool;
    // The tool gets its source as premultiplied ARGB together with a pointer to the result image,
    // which it paints into. Starting result as a copy of source lets the end of the test compare
    // the two for equality.
    QImage source = halves().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result = source;
    tool.init(source, &result);
    tool.command(EditorBrush::ModeCommand, 2);
    QSignalSpy requests(&tool, &EditorBrush::workerProcessRequested);
    // In fill mode a press changes nothing: the returned rectangle is empty, no request goes out
    // and no undo step appears. The release then emits the one request, carrying its point.
    QCOMPARE(tool.command(EditorBrush::PressCommand, QPoint(20, 20)).toRect(), QRect());
    QCOMPARE(requests.count(), 0);
    QCOMPARE(tool.engine()->undoCount(), 0);
    QCOMPARE(tool.command(EditorBrush::ReleaseCommand, QPoint(20, 20)).toRect(), QRect());
    QCOMPARE(requests.count(), 1);
    const QVariantMap request = requests.at(0).at(0).toMap();
    QCOMPARE(request.value("cmd").toString(), QString("mouseRelease"));
    QCOMPARE(request.value("point").toPoint(), QPoint(20, 20));
    // Nothing was filled on this thread.
    QCOMPARE(tool.engine()->undoCount(), 0);
    QCOMPARE(result, source);

    // In the painting modes the first press goes to the worker until a controller was given.
    tool.command(EditorBrush::ModeCommand, 0);
    tool.command(EditorBrush::PressCommand, QPoint(5, 5));
    // The spy is never cleared, so the count is cumulative: one request from the release above and
    // one from this press, found at index 1.
    QCOMPARE(requests.count(), 2);
    QCOMPARE(requests.at(1).at(0).toMap().value("cmd").toString(), QString("press"));
}

void TestBrushBucket::optionsBeforeTheFirstFillSendNothing_data()
{
    // The numbers are just the case labels of the switch in the test below.
    QTest::addColumn<int>("option");
    QTest::newRow("tolerance") << 0;
    QTest::newRow("contiguous") << 1;
    QTest::newRow("smooth edge") << 2;
    QTest::newRow("opacity") << 3;
    QTest::newRow("blend") << 4;
}

void TestBrushBucket::optionsBeforeTheFirstFillSendNothing()
{
    QFETCH(int, option);
    EditorBrushPaintBucket tool;
    // The sliders and boxes used below come from createOptionsWidget(). Without a parent the page
    // belongs to the test, and being declared after the tool it is destroyed before it.
    std::unique_ptr<QWidget> page(tool.createOptionsWidget(nullptr));
    QSignalSpy requests(&tool, &EditorBrush::workerProcessRequested);
    switch (option) {
    case 0:
        tool.toleranceSlider()->setValue(80);
        // The handler is called directly, so the check doesn't depend on when the slider reports
        // its new value.
        tool.onToleranceChanged();
        QCOMPARE(tool.engine()->tolerance(), 80);
        break;
    case 1:
        tool.contiguousCheck()->click();
        QCOMPARE(tool.engine()->contiguous(), false);
        break;
    case 2:
        tool.smoothEdgeCheck()->click();
        QCOMPARE(tool.engine()->blurMask(), false);
        break;
    case 3:
        tool.onOpacityChanged(40);
        // Percent becomes alpha by whole-number arithmetic: 40 * 255 / 100 = 102.
        QCOMPARE(tool.engine()->brush().opacity(), 102);
        break;
    case 4:
        tool.blendCombo()->setCurrentIndex(2);
        QCOMPARE(tool.engine()->blend(), tool.blendMode());
        QVERIFY(tool.blendMode() != 0);
        break;
    }
    // With no fill made yet there is nothing to restyle: the engine has taken the new value, but
    // no worker request may follow.
    QCOMPARE(requests.count(), 0);
}

void TestBrushBucket::sameFillChangesNothing()
{
    EditorBrushPaintBucket tool;
    std::unique_ptr<QWidget> page(tool.createOptionsWidget(nullptr));
    QImage source = halves().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result = source;
    tool.init(source, &result);
    FilterWorkerController controller(2);
    tool.engine()->setController(&controller);
    // Clicking on the engine itself fills at once on this thread, so a fill exists before the spy
    // starts to count.
    tool.engine()->click(QPoint(10, 10));
    QCOMPARE(tool.engine()->undoCount(), 1);
    QSignalSpy requests(&tool, &EditorBrush::workerProcessRequested);
    // The button shows the fill at full opacity; choosing it again is no change.
    CoBrush same = tool.fill();
    same.setOpacity(255);
    tool.onBrushChanged(same);
    tool.onOpacityChanged(100);
    QCOMPARE(requests.count(), 0);
    // Differs from the current fill in colour alone, which is enough for one refresh request. The
    // engine holds the new colour already, before anyone has carried out the request.
    CoBrush red = same;
    red.setColor(QColor(255, 0, 0));
    tool.onBrushChanged(red);
    QCOMPARE(requests.count(), 1);
    QCOMPARE(requests.at(0).at(0).toMap().value("cmd").toString(), QString("refresh"));
    QCOMPARE(tool.engine()->brush().color(), QColor(255, 0, 0));
    // The controller is declared after the tool and is therefore destroyed first. Taking the
    // pointer back keeps the engine from holding a dead one.
    tool.engine()->setController(nullptr);
}

// The refresh request comes back as the worker command and restyles the fill.
void TestBrushBucket::optionChangeAfterAFillRefreshes()
{
    EditorBrushPaintBucket tool;
    std::unique_ptr<QWidget> page(tool.createOptionsWidget(nullptr));
    QImage source = halves().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result = source;
    tool.init(source, &result);
    FilterWorkerController controller(2);
    tool.setController(&controller);
    // This is the same map that a release in fill mode emits. Handing it back as the worker
    // command makes the fill happen here and now, without a thread.
    tool.command(EditorBrush::WorkerProcessCommand, QVariantMap{{"cmd", "mouseRelease"}, {"point", QPoint(10, 10)}});
    QCOMPARE(at(result, 60, 60), qRgb(255, 255, 255));
    QSignalSpy requests(&tool, &EditorBrush::workerProcessRequested);
    CoBrush red = tool.fill();
    red.setColor(QColor(255, 0, 0));
    red.setOpacity(255);
    tool.onBrushChanged(red);
    QCOMPARE(requests.count(), 1);
    tool.command(EditorBrush::WorkerProcessCommand, requests.at(0).at(0));
    QCOMPARE(at(result, 60, 60), qRgb(255, 0, 0));
    QCOMPARE(at(result, 250, 60), kRight);
    // Restyling replaces the look of the existing fill, so the undo count stays at 1.
    QCOMPARE(tool.engine()->undoCount(), 1);
    // Undo on the worker shows the photo and the contiguous box follows the engine.
    QVariantMap undo{{"resultImage", QVariant::fromValue(static_cast<void*>(&result))}};
    // Undo receives the result image as an untyped pointer inside the map. It answers true when a
    // step was taken back and false on the second call, when none is left.
    QCOMPARE(tool.command(EditorBrush::UndoCommand, undo).toBool(), true);
    QCOMPARE(at(result, 60, 60), kLeft);
    QCOMPARE(tool.command(EditorBrush::UndoCommand, undo).toBool(), false);
    tool.setController(nullptr);
    tool.engine()->setController(nullptr);
}

void TestBrushBucket::opacityPercentAndAlpha_data()
{
    QTest::addColumn<int>("alpha");
    QTest::addColumn<int>("percent");
    // Alpha to percent drops the fraction as well: 128 * 100 / 255 is 50.2 and shows as 50.
    QTest::newRow("128 shows 50") << 128 << 50;
    QTest::newRow("255 shows 100") << 255 << 100;
    QTest::newRow("0 shows 0") << 0 << 0;
}

void TestBrushBucket::opacityPercentAndAlpha()
{
    QFETCH(int, alpha);
    QFETCH(int, percent);
    EditorBrushPaintBucket tool;
    CoBrush fill = tool.engine()->brush();
    fill.setOpacity(alpha);
    // The alpha has to be in the engine before the page is built, because the test reads the value
    // the slider starts with.
    tool.engine()->setBrush(fill);
    std::unique_ptr<QWidget> page(tool.createOptionsWidget(nullptr));
    QCOMPARE(tool.opacitySlider()->intValue(), percent);
    // And back: 50 gives 127 (truncated), not 128.
    tool.onOpacityChanged(50);
    // 50 * 255 / 100 is 127.5, cut to 127. A trip through the slider can therefore lower an alpha
    // of 128 by one.
    QCOMPARE(tool.engine()->brush().opacity(), 127);
    QCOMPARE(tool.engine()->transparent(), false);
}

void TestBrushBucket::modesEnableToleranceAndContiguous_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("add") << 0 << false;
    QTest::newRow("subtract") << 1 << false;
    QTest::newRow("fill") << 2 << true;
}

void TestBrushBucket::modesEnableToleranceAndContiguous()
{
    QFETCH(int, mode);
    QFETCH(bool, enabled);
    EditorBrushPaintBucket tool;
    std::unique_ptr<QWidget> page(tool.createOptionsWidget(nullptr));
    // Switches to a different mode first, so that the next command is a real change even when the
    // tested mode is the one the tool starts in.
    tool.command(EditorBrush::ModeCommand, mode == 2 ? 0 : 2);
    tool.command(EditorBrush::ModeCommand, mode);
    QCOMPARE(tool.toleranceSlider()->isEnabled(), enabled);
    QCOMPARE(tool.contiguousCheck()->isEnabled(), enabled);
    QCOMPARE(tool.engine()->mode(), mode);
}

void TestBrushBucket::settingsKeepTheFill()
{
    EditorBrushPaintBucket tool;
    // 0x8e is 0x80 + 0x08 + 0x04 + 0x02, the same four bits that the factory table in
    // tst_brushcontrol.cpp lists for this tool.
    QCOMPARE(tool.flags(), 0x8e);
    QCOMPARE(tool.initialMode(), 2);
    QCOMPARE(tool.typeName(), QString("PaintBucket"));
    QCOMPARE(tool.iconName(), QString("editor_bucket"));
    QVariantMap map;
    map.insert("brush", CoBrush(QColor(10, 20, 30), QString(), 200).toString());
    tool.loadSettings(map);
    QCOMPARE(tool.fill().color(), QColor(10, 20, 30));
    QVariantMap saved;
    tool.saveSettings(saved);
    QCOMPARE(saved.value("brush").toString(), tool.fill().toString());
    // A damaged text keeps the white default.
    tool.loadSettings({{"brush", "type=nonsense"}});
    // The fill was (10, 20, 30) just before, so unreadable text resets it to white and does not
    // leave the last good colour in place.
    QCOMPARE(tool.fill().color(), QColor(255, 255, 255));
}

QTEST_MAIN(TestBrushBucket)
#include "tst_brushbucket.moc"
