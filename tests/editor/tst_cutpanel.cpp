// The floating cut panel: the shipped edge shapes and their thumbnails, the default band and
// the band sliders, one cut per finished drag, the orientation, reopening from a recorded
// action on a larger copy, the fill setting, stored values outside the ranges, and apply
// through the basic mode replayed by the macro table's worker.
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/distort/EditorCutItemDelegate.h"
#include "editor/distort/EditorCutPanel.h"
#include "editor/distort/EditorImagePreviewWidget.h"
#include "editor/distort/EditorStretchItem.h"
#include "editor/distort/EditorStretchPreviewWidget.h"
#include "editor/distort/EditorStretchRubberBand.h"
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

#include <QButtonGroup>
#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Each row its own colour: where a row of the result comes from shows in its pixels.
QImage rows(int w, int h)
{
    // Red and blue follow the row and repeat after 256 rows; green follows the column and repeats
    // after 100. Columns 200 and 280 therefore differ (40 against 120), but a shift of exactly 100
    // columns would go unnoticed.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(y % 256, 40 + x % 100, 255 - y % 256));
    return image;
}

QString shape(const char* name)
{
    return EditorCutPanel::shapeFolder() + QStringLiteral("/edges/") + QLatin1String(name) + QStringLiteral(".svg");
}

// Holds the parent widget and the image item that a panel works on. Both must outlive the panel,
// so tests declare the fixture first and the panel after it; destroying the host first would
// delete its child panel while the unique_ptr still owned it.
struct Fixture {
    QWidget host;
    EditorImageItem item;
    explicit Fixture(const QImage& image)
    {
        host.resize(1000, 700);
        host.show();
        item.setImage(image);
    }
    // The image and the recorded action are handed over before showPanel(), so the panel starts
    // with both. A default-constructed action stands for a fresh opening.
    std::unique_ptr<EditorCutPanel> open(const ActionProperty& initial = ActionProperty())
    {
        auto panel = std::make_unique<EditorCutPanel>(&host, QMargins(0, 0, 0, 0));
        panel->setImageItem(&item);
        panel->setInitialActionProperty(initial);
        panel->showPanel();
        return panel;
    }
};

// Hands the event straight to the item, without a view or a real cursor. The position is given in
// item coordinates, whose origin is the image centre, and is mapped to the scene here. A move
// names no changed button; the buttons argument tells which ones are held.
bool send(EditorCutPanel* panel, QEvent::Type type, QPointF itemPos, Qt::MouseButtons buttons)
{
    EditorStretchItem* item = panel->stretchPreview()->item();
    QGraphicsSceneMouseEvent event(type);
    event.setScenePos(item->mapToScene(itemPos));
    event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
    event.setButtons(buttons);
    return item->sceneMouseEvent(&event);
}

// Waits up to ten seconds for a result and an idle panel. A result left from an earlier cut
// satisfies it at once, so a test that changes something afterwards has to wait for a size, a run
// count or a sent value instead.
bool cut(EditorCutPanel* panel)
{
    return QTest::qWaitFor([panel]() { return !panel->resultImage().isNull() && !panel->isBusy(); }, 10000);
}

// The band's two lines in pixels of the scaled copy, from the guide map.
QPair<double, double> band(EditorCutPanel* panel, bool horizontal = true)
{
    // The map stores each line as an offset that is subtracted from the centre. With a centre row
    // of 100, bottomPoint 40 gives row 60 and topPoint -20 gives row 120, so the upper line comes
    // first in the pair; likewise rightPoint yields the left line.
    const QVariantMap map = panel->stretchPreview()->stretchProperty().value("parameters").toMap();
    const QPointF c = map.value("center").toPointF();
    if (horizontal)
        return {c.y() - map.value("bottomPoint").toDouble(), c.y() - map.value("topPoint").toDouble()};
    return {c.x() - map.value("rightPoint").toDouble(), c.x() - map.value("leftPoint").toDouble()};
}

QImage replay(const ActionProperty& recorded, const QImage& photo)
{
    // The worker belongs to the shared macro table, so it is only borrowed here. An unknown action
    // name yields a null image, which then fails the caller's comparison.
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(recorded.name());
    if (!worker)
        return QImage();
    FilterWorkerController controller(2);
    worker->setController(&controller);
    const QImage result = worker->process(photo, recorded.parameters(), 0, 100);
    // The controller is a local object, so the shared worker must let go of it before this
    // function returns, or it would keep a dangling pointer.
    worker->setController(nullptr);
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// Qt Test runs the slots in declaration order, and the stored fill colour carries over from one
// test to the next. Tests that expect the white default must stay ahead of
// reopeningRestoresTheRecordedCut, which accepts a panel with a green fill.
class TestCutPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void shippedShapesAreListed();
    void thumbnailsJoinTheEdgesOrShowTheWholeShape();
    void shapeFolderRules();
    void smallPhotoIsCutUnscaled();
    void dragEndRunsOneCut();
    void bandSliders();
    void verticalOrientation();
    void crossedVerticalGuidesCutNothing();
    void stretchedShapeHasNoScale();
    void doubleClickAccepts();
    void reopeningRestoresTheRecordedCut();
    void fillIsWrittenOnEveryClose();
    void badStoredValues_data();
    void badStoredValues();
    void previewsShareTheRoom();
    void applyRecordsCutThroughTheBasicMode();
};

void TestCutPanel::initTestCase()
{
    // Test mode comes first, so that standard paths asked for afterwards point to the test
    // locations and not to the user's own settings. The store is then reset, which gives the later
    // checks of default values a known start.
    QStandardPaths::setTestModeEnabled(true);
    CoConfigStore::reset();
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestCutPanel::shippedShapesAreListed()
{
    Fixture f(rows(300, 200));
    auto panel = f.open();
    CoImageListWidget* list = panel->shapeList();
    // The names are in alphabetical order, and the position in this list is also the index
    // expected in the panel's list.
    const QStringList names{"scissor-bumps", "scissor-line",  "scissor-ripple-s", "scissor-teeth",
                            "scissor-torn-s", "scissor-wave", "scissor-zigzag"};
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(list->indexOf(shape(qPrintable(names[i]))), i);
    // The second item is chosen at start.
    QCOMPARE(panel->selectedPath(), shape("scissor-line"));
    QCOMPARE(list->currentFilePath(), shape("scissor-line"));
    QVERIFY(panel->scaleSlider()->isEnabled());
    QVERIFY(cut(panel.get()));
    QCOMPARE(panel->currentProperty().value("path").toString(), shape("scissor-line"));
    panel->reject();
}

void TestCutPanel::shapeFolderRules()
{
    // Builds a small resource tree of its own, so the listing rules are tested apart from the
    // shipped shapes.
    QTemporaryDir root;
    const QString folder = root.filePath("res/filter/cut");
    QVERIFY(QDir().mkpath(folder + "/x/deep"));
    // Succeeds only if the file opens and takes the full text; the file is closed when the local
    // object goes out of scope.
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    };
    const QByteArray drawing = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='240' viewBox='0 0 40 240'>"
                               "<rect width='40' height='240' fill='#ffffff'/>"
                               "<rect y='20' width='40' height='200' fill='#000000'/></svg>";
    QVERIFY(write(folder + "/category.ini", "[a]\nprefix = scissor, other\n[b]\nprefix = scissor\n"));
    // All five files get the same valid drawing, including the .txt one, so only name, folder or
    // extension can decide whether a file is listed.
    for (const char* name : {"/x/scissor-one.svg", "/x/scissor-two-s.svg", "/x/stray-one.svg",
                             "/x/deep/scissor-deep.svg", "/x/scissor-note.txt"})
        QVERIFY(write(folder + name, drawing));
    // The path is global and must be set before the panel opens. The inner block destroys the
    // panel and its fixture before the path changes again.
    setExternalResourcePath(root.path());
    {
        Fixture f(rows(300, 200));
        auto panel = f.open();
        CoImageListWidget* list = panel->shapeList();
        QCOMPARE(list->indexOf(folder + "/x/scissor-one.svg"), 0);
        QCOMPARE(list->indexOf(folder + "/x/scissor-two-s.svg"), 1);
        // Groups no category names, deeper folders and other file kinds are not listed.
        QCOMPARE(list->indexOf(folder + "/x/stray-one.svg"), -1);
        QCOMPARE(list->indexOf(folder + "/x/deep/scissor-deep.svg"), -1);
        QCOMPARE(list->indexOf(folder + "/x/scissor-note.txt"), -1);
        // The second item starts current: a stretched shape, which has no scale.
        QCOMPARE(panel->selectedPath(), folder + "/x/scissor-two-s.svg");
        QVERIFY(!panel->scaleSlider()->isEnabled());
        QVERIFY(cut(panel.get()));
        panel->reject();
    }
    // An empty folder lists nothing: the cut shows only the fill, the gap the raw distance.
    QTemporaryDir empty;
    setExternalResourcePath(empty.path());
    {
        Fixture f(rows(300, 200));
        auto panel = f.open();
        QVERIFY(panel->selectedPath().isEmpty());
        QVERIFY(cut(panel.get()));
        QCOMPARE(panel->currentProperty().value("path").toString(), QString());
        const QImage result = panel->resultImage();
        // The size arithmetic holds without a shape too: 200 rows less the 60 of the default band
        // plus a gap of 10 rows make 150.
        QCOMPARE(result.size(), QSize(300, 150));
        QCOMPARE(result.pixel(10, 10), qRgb(255, 255, 255));
        QCOMPARE(result.pixel(290, 140), qRgb(255, 255, 255));
        panel->reject();
    }
    // Clears the global path again, because the tests that run after this one need the shipped
    // shapes.
    setExternalResourcePath(QString());
}

void TestCutPanel::thumbnailsJoinTheEdgesOrShowTheWholeShape()
{
    EditorCutItemDelegate delegate;
    delegate.foreColor = QColor(250, 250, 250);
    delegate.backColor = QColor(10, 20, 30);
    const QSize cell(70, 50);
    QImage line, torn;
    // A thumbnail can be null at first, so both are asked for again on each round until the two
    // images are there or ten seconds have passed.
    QVERIFY(QTest::qWaitFor([&]() {
        line = delegate.thumbnail(shape("scissor-line"), cell);
        torn = delegate.thumbnail(shape("scissor-torn-s"), cell);
        return !line.isNull() && !torn.isNull();
    }, 10000));
    QCOMPARE(line.size(), cell);
    QCOMPARE(torn.size(), cell);
    // The straight edge's middle is left out: the two light pieces meet.
    QCOMPARE(line.pixel(35, 24), qRgb(250, 250, 250));
    QCOMPARE(line.pixel(35, 25), qRgb(250, 250, 250));
    // The stretched shape shows whole, its dark middle run too.
    QCOMPARE(torn.pixel(35, 2), qRgb(250, 250, 250));
    QCOMPARE(torn.pixel(35, 25), qRgb(10, 20, 30));
    // Theme colours reach the panel's delegate.
    Fixture f(rows(60, 40));
    auto panel = f.open();
    // Style sheet qproperty values are applied when the style polishes the widget, so a Polish
    // event is sent by hand before the colours are read.
    panel->setStyleSheet("EditorCutPanel { qproperty-thumbnailfore: #102030; qproperty-thumbnailback: #405060; }");
    QEvent polish(QEvent::Polish);
    QCoreApplication::sendEvent(panel.get(), &polish);
    QCOMPARE(panel->delegate()->foreColor, QColor(0x10, 0x20, 0x30));
    QCOMPARE(panel->delegate()->backColor, QColor(0x40, 0x50, 0x60));
    panel->reject();
}

void TestCutPanel::smallPhotoIsCutUnscaled()
{
    const QImage photo = rows(300, 200);
    Fixture f(photo);
    auto panel = f.open();
    // The spy is attached before the test first waits, so the cut started by opening the panel is
    // counted as well.
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    QVERIFY(cut(panel.get()));
    QCOMPARE(panel->scaledImage().size(), QSize(300, 200));
    QCOMPARE(runs.count(), 1);
    QCOMPARE(runs.first().at(1).value<ActionProperty>().name(), QStringLiteral("Cut"));
    QCOMPARE(panel->stretchPreview()->image().size(), QSize(300, 200));
    // Band mode 2 goes with type 1, the pair of horizontal lines; mode 3 goes with type 2, the
    // vertical pair.
    QCOMPARE(panel->stretchPreview()->item()->band()->mode(), 2);
    // The default band from 35 % to 65 %; the location keeps its centre at least half a band in.
    QCOMPARE(band(panel.get()), qMakePair(70.0, 130.0));
    // The slider works in percent of the image height: a band of 60 rows in 200 is 30 %, and half
    // of that is 15.
    QCOMPARE(panel->locationSlider()->minimum(), 15.0);
    QVERIFY(qAbs(panel->locationSlider()->maximum() - 85.005) < 0.01);
    const QVariantMap sent = panel->currentProperty().parameters();
    QCOMPARE(sent.value("mode").toString(), QStringLiteral("Cut"));
    QCOMPARE(sent.value("type").toInt(), 1);
    QCOMPARE(sent.value("baseline").toInt(), 100);
    QCOMPARE(sent.value("distance").toDouble(), 10.0);
    QCOMPARE(sent.value("scale").toDouble(), 100.0);
    QCOMPARE(sent.value("orgRect").toRect(), QRect(0, 0, 300, 200));
    // 60 rows out, a gap of 10 % of half the shorter side: 150 rows; the default fill is white.
    const QImage result = panel->resultImage();
    // Rows 0 to 69 stay in place, 70 to 79 are the gap, and from row 80 on the source lies 50 rows
    // further down. Result row 120 therefore shows photo row 170.
    QCOMPARE(result.size(), QSize(300, 150));
    QCOMPARE(result.pixel(150, 60), photo.pixel(150, 60));
    QCOMPARE(result.pixel(150, 75), qRgb(255, 255, 255));
    QCOMPARE(result.pixel(150, 120), photo.pixel(150, 170));
    QCOMPARE(panel->resultPreview()->image(), result);
    // Compare shows the copy in the result preview; releasing the cut again.
    panel->onComparePress();
    QCOMPARE(panel->resultPreview()->image(), panel->scaledImage());
    panel->onCompareRelease();
    QCOMPARE(panel->resultPreview()->image(), result);
    panel->reject();
}

void TestCutPanel::dragEndRunsOneCut()
{
    Fixture f(rows(300, 200));
    auto panel = f.open();
    // The opening cut has to finish before the spy is attached, or it would be counted as a run of
    // the drag.
    QVERIFY(cut(panel.get()));
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    // The upper line from row 70 to row 50: item coordinates are rows less 100.
    send(panel.get(), QEvent::GraphicsSceneMousePress, QPointF(0, -30), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(0, -40), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(0, -50), Qt::LeftButton);
    // Moves alone must start no cut; only the release further down does.
    QVERIFY(!panel->isBusy());
    QCOMPARE(runs.count(), 0);
    // The sliders follow the lines while dragging: 80 rows wide, centred on row 90.
    QCOMPARE(panel->widthSlider()->value(), 40.0);
    QCOMPARE(panel->locationSlider()->value(), 45.0);
    send(panel.get(), QEvent::GraphicsSceneMouseRelease, QPointF(0, -50), Qt::NoButton);
    QVERIFY(QTest::qWaitFor([&]() { return runs.count() == 1 && !panel->isBusy(); }, 10000));
    QCOMPARE(band(panel.get()), qMakePair(50.0, 130.0));
    // 200 rows less the 80 in the band plus a gap of 10 make 130.
    QCOMPARE(panel->resultImage().size(), QSize(300, 130));
    panel->reject();
}

void TestCutPanel::bandSliders()
{
    Fixture f(rows(300, 200));
    auto panel = f.open();
    QVERIFY(cut(panel.get()));
    // The location moves the band and keeps its size.
    panel->locationSlider()->setValue(30);
    // 30 % of 200 rows puts the centre on row 60, and the unchanged half width of 30 gives rows 30
    // to 90.
    QCOMPARE(band(panel.get()), qMakePair(30.0, 90.0));
    // It cannot bring the centre closer to an edge than half the band.
    panel->locationSlider()->setValue(5);
    // The request for 5 % is raised to 15 %, so the centre stops on row 30 and the band touches
    // the top edge.
    QCOMPARE(band(panel.get()), qMakePair(0.0, 60.0));
    // The width grows about the centre and stays inside the image.
    panel->widthSlider()->setValue(50);
    // Half of 200 is 100 rows; about the centre on row 30 they would span -20 to 80, so the band
    // is moved down to 0 to 100. The location slider follows to the new centre, 25 %.
    QCOMPARE(band(panel.get()), qMakePair(0.0, 100.0));
    QCOMPARE(panel->locationSlider()->value(), 25.0);
    panel->widthSlider()->setValue(100);
    QCOMPARE(band(panel.get()), qMakePair(0.0, 200.0));
    // A band as high as the image has no room to move, so the location is locked until the width
    // shrinks.
    QVERIFY(!panel->locationSlider()->isEnabled());
    // An older result could satisfy cut() here, so the test first waits until the action last sent
    // carries the same guide map as the preview.
    QVERIFY(QTest::qWaitFor([&]() {
        return !panel->isBusy() && panel->currentProperty().value("parameters").toMap() ==
                                       panel->stretchPreview()->stretchProperty().value("parameters").toMap();
    }, 10000));
    QVERIFY(cut(panel.get()));
    // With all 200 rows cut out, only the gap of 10 rows is left.
    QVERIFY(QTest::qWaitFor([&]() { return panel->resultImage().height() == 10 && !panel->isBusy(); }, 10000));
    panel->widthSlider()->setValue(20);
    QVERIFY(panel->locationSlider()->isEnabled());
    panel->reject();
}

void TestCutPanel::verticalOrientation()
{
    const QImage photo = rows(300, 200);
    Fixture f(photo);
    auto panel = f.open();
    QVERIFY(cut(panel.get()));
    panel->typeGroup()->button(2)->click();
    QCOMPARE(panel->stretchPreview()->item()->band()->mode(), 3);
    // The new type is in the current action right after the click, before the cut itself has
    // finished.
    QCOMPARE(panel->currentProperty().value("type").toInt(), 2);
    // Columns 105 to 195 out and a gap of 10 columns: 220 wide.
    QVERIFY(QTest::qWaitFor([&]() { return panel->resultImage().width() == 220 && !panel->isBusy(); }, 10000));
    // The default 35 % to 65 % is taken across the 300 columns now. The gap stays 10, because it
    // is measured from the shorter side, which is still 200.
    QCOMPARE(band(panel.get(), false), qMakePair(105.0, 195.0));
    const QImage result = panel->resultImage();
    QCOMPARE(result.height(), 200);
    QCOMPARE(result.pixel(50, 100), photo.pixel(50, 100));
    // Behind the gap the source is 80 columns further right (90 cut out less 10 of gap), so result
    // column 200 shows photo column 280.
    QCOMPARE(result.pixel(200, 100), photo.pixel(280, 100));
    // The sliders measure across the columns now.
    panel->locationSlider()->setValue(40);
    QCOMPARE(band(panel.get(), false), qMakePair(75.0, 165.0));
    panel->reject();
}

// The vertical pair may cross in the two-guide mode; the band between crossed guides is empty,
// so only the gap is added.
void TestCutPanel::crossedVerticalGuidesCutNothing()
{
    const QImage photo = rows(300, 200);
    Fixture f(photo);
    auto panel = f.open();
    QVERIFY(cut(panel.get()));
    panel->typeGroup()->button(2)->click();
    QVERIFY(QTest::qWaitFor([&]() { return panel->resultImage().width() == 220 && !panel->isBusy(); }, 10000));
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    // The left line from column 105 to column 230, past the right one at 195.
    send(panel.get(), QEvent::GraphicsSceneMousePress, QPointF(-45, 0), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(20, 0), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseMove, QPointF(80, 0), Qt::LeftButton);
    send(panel.get(), QEvent::GraphicsSceneMouseRelease, QPointF(80, 0), Qt::NoButton);
    QVERIFY(QTest::qWaitFor([&]() { return runs.count() >= 1 && !panel->isBusy(); }, 10000));
    // The pair keeps its crossed order; the lines are neither swapped nor stopped at each other.
    QCOMPARE(band(panel.get(), false), qMakePair(230.0, 195.0));
    const QImage result = panel->resultImage();
    // Nothing is removed, so the width is 300 + 10, and a column behind the gap, such as 305,
    // shows the photo column 10 to its left, 295.
    QCOMPARE(result.width(), 310);
    QCOMPARE(result.pixel(50, 100), photo.pixel(50, 100));
    QCOMPARE(result.pixel(305, 100), photo.pixel(295, 100));
    panel->reject();
}

void TestCutPanel::stretchedShapeHasNoScale()
{
    Fixture f(rows(300, 200));
    auto panel = f.open();
    QVERIFY(cut(panel.get()));
    // The list's current item is set first, then the test calls the panel's selection slot itself.
    // The second argument is false for a plain choice and true for one that also accepts the
    // panel.
    panel->shapeList()->setCurrentFilePath(shape("scissor-torn-s"));
    panel->onFileSelected(shape("scissor-torn-s"), false);
    QVERIFY(!panel->scaleSlider()->isEnabled());
    QCOMPARE(panel->currentProperty().value("path").toString(), shape("scissor-torn-s"));
    panel->shapeList()->setCurrentFilePath(shape("scissor-zigzag"));
    panel->onFileSelected(shape("scissor-zigzag"), false);
    QVERIFY(panel->scaleSlider()->isEnabled());
    QVERIFY(cut(panel.get()));
    panel->reject();
}

void TestCutPanel::doubleClickAccepts()
{
    Fixture f(rows(300, 200));
    auto panel = f.open();
    QVERIFY(cut(panel.get()));
    QSignalSpy finished(panel.get(), &EditorPanel::finished);
    panel->shapeList()->setCurrentFilePath(shape("scissor-wave"));
    panel->onFileSelected(shape("scissor-wave"), true);
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(panel->actionProperty().value("path").toString(), shape("scissor-wave"));
    // The panel leaves the action unnamed; whoever takes it over has to supply the name.
    QVERIFY(panel->actionProperty().name().isEmpty());
}

void TestCutPanel::reopeningRestoresTheRecordedCut()
{
    const QString green = CoBrush(QColor(20, 200, 40), QString(), 255).toString();
    // Declared outside the block, so the recorded action outlives the first panel and its fixture,
    // and the second panel can restore its state only from this action and the stored settings.
    ActionProperty recorded;
    {
        Fixture f(rows(300, 200));
        auto panel = f.open();
        QVERIFY(cut(panel.get()));
        panel->typeGroup()->button(2)->click();
        panel->shapeList()->setCurrentFilePath(shape("scissor-zigzag"));
        panel->onFileSelected(shape("scissor-zigzag"), false);
        panel->distanceSlider()->setValue(20);
        panel->scaleSlider()->setValue(150);
        panel->backgroundButton()->setBrush(green);
        // 40 % of 300 columns centres the 90 column band on 120, so the recorded lines lie at 75
        // and 165.
        panel->locationSlider()->setValue(40);
        QVERIFY(QTest::qWaitFor([&]() { return !panel->isBusy(); }, 10000));
        panel->onAccepted();
        recorded = panel->actionProperty();
    }
    // The panel returns the action without a name, so the test adds it before handing the action
    // to a new panel.
    recorded.setName(QStringLiteral("Cut"));
    QCOMPARE(recorded.value("type").toInt(), 2);
    // On a larger copy the band lies at the same relative place.
    Fixture f(rows(540, 360));
    auto panel = f.open(recorded);
    QVERIFY(cut(panel.get()));
    QCOMPARE(panel->typeGroup()->checkedId(), 2);
    QCOMPARE(panel->stretchPreview()->item()->band()->mode(), 3);
    QCOMPARE(panel->shapeList()->currentFilePath(), shape("scissor-zigzag"));
    QCOMPARE(panel->distanceSlider()->value(), 20.0);
    QCOMPARE(panel->scaleSlider()->value(), 150.0);
    QCOMPARE(CoBrush(panel->backgroundButton()->brush()).color(), QColor(20, 200, 40));
    // The lines at 75 / 300 and 165 / 300 are 25 % and 55 % of the width, which on 540 columns
    // gives 135 and 297.
    QCOMPARE(band(panel.get(), false), qMakePair(135.0, 297.0));
    QCOMPARE(panel->locationSlider()->value(), 40.0);
    QCOMPARE(panel->widthSlider()->value(), 30.0);
    // The first cut of the new copy already uses the band in its own pixels.
    const QVariantMap sent = panel->currentProperty().parameters();
    QCOMPARE(sent.value("orgRect").toRect(), QRect(0, 0, 540, 360));
    // The band takes 297 - 135 = 162 columns, and the gap is 20 % of half the shorter side, 180,
    // so 36: the result is 414 wide.
    QCOMPARE(panel->resultImage().size(), QSize(540 - 162 + 36, 360));
    panel->reject();
}

void TestCutPanel::fillIsWrittenOnEveryClose()
{
    const QString key = EditorCutPanel::backgroundKey();
    QCOMPARE(key, QStringLiteral("Editor/Filter.TransformBack"));
    Fixture f(rows(60, 40));
    // The red fill is closed by the cancel button and the blue one by accepting, so both ways out
    // must write the colour to the store.
    for (const QColor& colour : {QColor(250, 10, 10), QColor(10, 10, 250)}) {
        auto panel = f.open();
        QVERIFY(cut(panel.get()));
        panel->backgroundButton()->setBrush(CoBrush(colour, QString(), 255).toString());
        QSignalSpy finished(panel.get(), &EditorPanel::finished);
        if (colour.red() > 100)
            panel->cancelButton()->click();
        else
            panel->onAccepted();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(CoBrush(CoConfigStore::stringValue(key)).color(), colour);
    }
    // A new panel without a recorded action starts from the fill stored last, here the blue one.
    auto next = f.open();
    QCOMPARE(CoBrush(next->backgroundButton()->brush()).color(), QColor(10, 10, 250));
    next->reject();
}

void TestCutPanel::badStoredValues_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("scale");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("second");
    // Returns a fresh sound action on each call, so a row can spoil some of its values without
    // affecting the next. Its lines lie at 100 - 40 = 60 and 100 + 20 = 120.
    auto base = []() {
        return QVariantMap{{"mode", "Cut"},
                           {"type", 1},
                           {"orgRect", QRect(0, 0, 300, 200)},
                           {"path", shape("scissor-line")},
                           {"baseline", 100},
                           {"distance", 10.0},
                           {"scale", 100.0},
                           {"parameters", QVariantMap{{"rect", QRectF(-150, -100, 300, 200)},
                                                      {"center", QPointF(150, 100)},
                                                      {"bottomPoint", 40.0},
                                                      {"topPoint", -20.0},
                                                      {"rightPoint", 50.0},
                                                      {"leftPoint", -50.0}}}};
    };
    QVariantMap p = base();
    QTest::newRow("a sound action") << p << 1 << 10.0 << 100.0 << 60.0 << 120.0;
    p.insert("distance", nan);
    p.insert("scale", inf);
    // Values that are no finite numbers end at the lower limit of their slider, 0 for the gap and
    // 50 for the scale; they do not return to the defaults 10 and 100.
    QTest::newRow("gap and scale that are no numbers") << p << 1 << 0.0 << 50.0 << 60.0 << 120.0;
    p = base();
    p.insert("distance", 1.0e9);
    p.insert("scale", -3.0);
    QTest::newRow("gap and scale far outside") << p << 1 << 100.0 << 50.0 << 60.0 << 120.0;
    p = base();
    // The rectangle has no width, so the recorded band cannot be scaled to the image and is
    // dropped as a whole, leaving rows 70 to 130.
    p.insert("parameters", QVariantMap{{"rect", QRectF(0, 0, 0, 200)}, {"center", QPointF(nan, 5)}});
    QTest::newRow("an empty band rectangle keeps the default band") << p << 1 << 10.0 << 100.0 << 70.0 << 130.0;
    p = base();
    p.insert("parameters", QVariantMap{{"rect", QRectF(-150, -100, 300, 200)},
                                       {"center", QPointF(150, inf)},
                                       {"bottomPoint", 1.0e300},
                                       {"topPoint", -1.0e300}});
    // An infinite centre makes both lines infinite, and both are expected on row 0. The band is
    // then empty, so the photo stays whole and only the gap is added.
    QTest::newRow("lines that are no numbers or far away") << p << 1 << 10.0 << 100.0 << 0.0 << 0.0;
    p = base();
    p.insert("parameters", QVariantMap{{"rect", QRectF(-150, -100, 300, 200)},
                                       {"center", QPointF(150, 100)},
                                       {"bottomPoint", 1.0e300},
                                       {"topPoint", -1.0e300}});
    // With a finite centre the huge offsets stop at the nearest edge: the upper line on row 0 and
    // the lower one on row 200.
    QTest::newRow("lines beyond the edges stop on them") << p << 1 << 10.0 << 100.0 << 0.0 << 200.0;
    p = base();
    p.insert("type", 7);
    QTest::newRow("an unknown type leaves the buttons and the guides agree")
        << p << 1 << 10.0 << 100.0 << 60.0 << 120.0;
}

void TestCutPanel::badStoredValues()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(int, type);
    QFETCH(double, distance);
    QFETCH(double, scale);
    QFETCH(double, first);
    QFETCH(double, second);
    Fixture f(rows(300, 200));
    auto panel = f.open(ActionProperty(QStringLiteral("Cut"), parameters));
    QVERIFY(cut(panel.get()));
    QCOMPARE(panel->typeGroup()->checkedId(), type);
    QCOMPARE(panel->stretchPreview()->item()->band()->mode(), type == 1 ? 2 : 3);
    QCOMPARE(panel->distanceSlider()->value(), distance);
    QCOMPARE(panel->scaleSlider()->value(), scale);
    QCOMPARE(band(panel.get()), qMakePair(first, second));
    const QImage result = panel->resultImage();
    // The limits allow for the tallest row in the table: with the gap at 100 %, 200 - 60 + 100
    // makes 240 rows. A null image would fail the lower limit.
    QVERIFY(result.width() >= 1 && result.width() <= 300);
    QVERIFY(result.height() >= 1 && result.height() <= 300);
    panel->reject();
}

void TestCutPanel::previewsShareTheRoom()
{
    Fixture f(rows(300, 200));
    auto panel = f.open();
    QVERIFY(cut(panel.get()));
    panel->adjustToSize(QSize(840, 500));
    // Each preview gets 40 less than the given height. In width, 840 leaves 300 for each, so 240
    // goes elsewhere; taking the same from 300 would leave only 30 each, but a lower limit of 100
    // is expected.
    QCOMPARE(panel->stretchPreview()->size(), QSize(300, 460));
    QCOMPARE(panel->resultPreview()->size(), QSize(300, 460));
    panel->adjustToSize(QSize(300, 100));
    QCOMPARE(panel->stretchPreview()->size(), QSize(100, 60));
    panel->reject();
}

void TestCutPanel::applyRecordsCutThroughTheBasicMode()
{
    EditorWidget page;
    page.setWaitingWidget(new CoWaitingWidget(&page));
    page.resize(1100, 800);
    page.show();
    const QImage photo = rows(400, 300);
    // The image is passed in directly, so the folder need not exist; it only gives the document a
    // path and a name.
    page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(photo));
    EditorArea* area = page.area();
    QTRY_VERIFY_WITH_TIMEOUT(!area->imageItem()->image().isNull(), 10000);
    // The count is taken before the panel opens, so the test can tell that applying adds exactly
    // one entry.
    const int entries = area->historyManager()->count();
    area->topFrame()->basicMode()->dispatchAction(QStringLiteral("Cut"), QStringLiteral("Cut"), ActionProperty());
    // The panel is created by the basic mode and not by the test, so it is only looked up here and
    // never deleted.
    auto* panel = qobject_cast<EditorCutPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QVERIFY(cut(panel));
    QCOMPARE(panel->scaledImage().size(), QSize(400, 300));
    panel->shapeList()->setCurrentFilePath(shape("scissor-zigzag"));
    panel->onFileSelected(shape("scissor-zigzag"), false);
    QVERIFY(QTest::qWaitFor([&]() { return !panel->isBusy(); }, 10000));
    panel->applyButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(area->historyManager()->count(), entries + 1, 10000);
    // The document is read only after the waiting state has ended, since the new history entry
    // alone does not show that the page is idle again.
    QTRY_VERIFY_WITH_TIMEOUT(!area->isWaiting(), 10000);
    const ActionProperty last = area->historyManager()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("Cut"));
    QCOMPARE(last.macroId(), QStringLiteral("BASIC_Cut"));
    QCOMPARE(last.value("path").toString(), shape("scissor-zigzag"));
    // Rows 105 to 195 out, a gap of 15 rows.
    const QImage result = page.document()->document().image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The default band is 35 % to 65 % of 300 rows, so 90 rows go out, and a gap of 10 % of 150
    // puts 15 back: 225. Behind the gap the source is 75 rows further down, so row 220 shows photo
    // row 295.
    QCOMPARE(result.size(), QSize(400, 225));
    QCOMPARE(result.pixel(200, 20), photo.pixel(200, 20));
    QCOMPARE(result.pixel(200, 220), photo.pixel(200, 295));
    // The recorded action alone must reproduce the applied image pixel for pixel from the same
    // photo, without the panel or its settings.
    QCOMPARE(replay(last, photo), result);
}

QTEST_MAIN(TestCutPanel)
#include "tst_cutpanel.moc"
