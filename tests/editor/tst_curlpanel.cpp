// The page-curl panel: its opening controls, the side curl's reset values, what enables reset,
// turning the page by drags and sliders, the rotation each shape keeps, the screen-sized copy,
// reopening from a recorded action (and from stored values it cannot use), the stored fill, the
// action it hands back and, on a real X server, a rendered page.
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoWaitingWidget.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/page/EditorWidget.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "image/Image.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/threed/Editor3DCurlPanel.h"
#include "editor/threed/Editor3DItem.h"
#include "editor/threed/Editor3DPreviewWidget.h"
#include "editor/threed/Editor3DRubberBand.h"
#include "editor/render/OpenglSurfaceContainer.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGraphicsSceneMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Red leads green and green leads blue, the order by which coverage recognises the photo after
// shading has darkened it.
const QColor kPhoto(200, 90, 40);

// A single flat colour, so that a change in the picture must come from the rendering.
QImage photo(int w, int h, const QColor& colour = kPhoto)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Holds the shown host widget and the image item that a panel works on. Tests declare it before
// the panel, so the panel is destroyed first.
struct Fixture {
    QWidget host;
    EditorImageItem item;
    explicit Fixture(const QImage& image)
    {
        host.resize(1000, 700);
        host.show();
        item.setImage(image);
    }
    // Hands over the image item and the action to restore before the panel is shown, because
    // showing it already makes the source copy of a small photo and starts the work. The caller
    // owns the panel. With the default empty action the panel opens on its own starting values.
    std::unique_ptr<Editor3DCurlPanel> open(const ActionProperty& initial = ActionProperty())
    {
        auto panel = std::make_unique<Editor3DCurlPanel>(&host, QMargins(0, 0, 0, 0));
        panel->setImageItem(&item);
        panel->setInitialActionProperty(initial);
        panel->showPanel();
        return panel;
    }
};

// Runs the event loop for up to 20 seconds until both images exist and no work is pending. isBusy
// alone would not do: a large photo has no source copy yet right after opening. The result is
// false on a timeout, so callers wrap it in QVERIFY or return a code.
bool settled(Editor3DCurlPanel* panel)
{
    return QTest::qWaitFor(
        [panel]() { return !panel->sourceImage().isNull() && !panel->resultImage().isNull() && !panel->isBusy(); },
        20000);
}

// Waits until at least count runs have finished since the spy was made and the panel is idle
// again. The spy has to exist before the change that starts the run, or the run could be lost.
// More runs than count are accepted, as one change may lead to several.
bool rendered(Editor3DCurlPanel* panel, QSignalSpy& runs, int count)
{
    return QTest::qWaitFor([&]() { return runs.count() >= count && !panel->isBusy(); }, 20000);
}

// A drag in the band's frame (the shown image's centre at the origin).
void drag(Editor3DCurlPanel* panel, QPointF from, QPointF to)
{
    Editor3DPreviewWidget* preview = panel->preview();
    const auto send = [preview](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        // The preview expects scene positions, so the point is mapped from the band's own
        // coordinates.
        event.setScenePos(preview->item()->band()->mapToScene(pos));
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        preview->onSceneMouseEvent(&event);
    };
    send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
}

// With this as its first argument the program runs runChild in place of the test class.
const char* const ChildSwitch = "--under-xvfb";

// Opaque pixels, and those of them whose red leads green and green leads blue as in the photo.
struct Coverage {
    // Pixels with partial alpha enter neither count. The darkest and brightest values cover the
    // red channel of opaque pixels and keep their starting 255 and 0 when there are none.
    int transparent = 0;
    int opaque = 0;
    int photoLike = 0;
    int darkest = 255;
    int brightest = 0;
};

Coverage coverage(const QImage& picture)
{
    // The comparisons below need plain colour values, so premultiplied pixels are converted first.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    Coverage c;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (qAlpha(p) == 0)
                ++c.transparent;
            if (qAlpha(p) < 255)
                continue;
            ++c.opaque;
            // Shading scales the colour but leaves the order of its channels. A red of 20 or less
            // is left out, as it is too dark to tell the photo by.
            if (qRed(p) > qGreen(p) && qGreen(p) > qBlue(p) && qRed(p) > 20)
                ++c.photoLike;
            c.darkest = std::min(c.darkest, qRed(p));
            c.brightest = std::max(c.brightest, qRed(p));
        }
    }
    return c;
}

// On a real X server: the panel renders pages with OpenGL. A dome leaves the corners of its
// canvas empty and shows the photo, and its recorded step replays through the macro table; a
// corner curled all the way shows the darker back sheet.
int runChild(char**)
{
    // Each failed check returns its own number and success returns 0, so the exit status tells
    // which step went wrong.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    // As the basic mode does before it opens the panel: the surface is made on this thread.
    if (!Filter3dEngine::OpenglSurfaceContainer::instance()->surface())
        return 2;
    const QVariantMap lights{{"brightness", 50}, {"direction", 0}, {"intensity", 50}, {"shininess", 150}};
    Fixture f(photo(96, 64));
    {
        // Opens the panel straight on mode 14, the dome, as if a recorded step were being edited.
        auto panel = f.open(ActionProperty(
            "3DCurl", {{"mode", 14}, {"amount", 60}, {"rotateY", 20}, {"lights", lights}}));
        if (!settled(panel.get()))
            return 3;
        const QImage result = panel->resultImage();
        if (result.isNull() || result == panel->sourceImage())
            return 4;
        // Some pixels must be empty, and at least a quarter of the canvas must show the photo: of
        // a 96 x 64 result, 1536 of its 6144 pixels.
        const Coverage c = coverage(result);
        if (c.transparent == 0 || c.photoLike < result.width() * result.height() / 4)
            return 5;
        if (panel->preview()->image() != result)
            return 6;
        // The recorded step replays through the macro table's worker on the full photo, cut
        // tightly to the page this time.
        const QVariantMap recorded = panel->workingAction().parameters();
        panel->reject();
        // "BASIC_3DPlane" is also the macro id that the basic mode test finds on a step recorded
        // from this panel.
        FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker("BASIC_3DPlane");
        if (!worker)
            return 10;
        const QImage source = photo(96, 64);
        const QImage replayed = worker->process(source, recorded, 0, 100).convertToFormat(QImage::Format_ARGB32);
        if (replayed.isNull() || replayed == source || coverage(replayed).photoLike == 0)
            return 11;
        // A tight cut leaves no empty column at the sides, so the first and the last one must each
        // hold a visible pixel.
        const auto columnHasPixels = [&replayed](int x) {
            for (int y = 0; y < replayed.height(); ++y) {
                if (qAlpha(replayed.pixel(x, y)) > 0)
                    return true;
            }
            return false;
        };
        if (!columnHasPixels(0) || !columnHasPixels(replayed.width() - 1))
            return 12;
    }
    {
        // Only the top-left corner is curled, and fully; the other three stay flat, so front and
        // back sheet are both in view.
        auto panel = f.open(ActionProperty("3DCurl", {{"mode", 10},
                                                      {"curlpostl", 100},
                                                      {"curlpostr", 0},
                                                      {"curlposbl", 0},
                                                      {"curlposbr", 0},
                                                      {"curlheight", 100},
                                                      {"lights", lights}}));
        if (!settled(panel.get()))
            return 7;
        // With the front at a red of 200, a back sheet at 0.3 of it has 60. Twice that is 120,
        // which stays below 200, and the check passes; a picture showing only the front would keep
        // both values close together and fail.
        const Coverage c = coverage(panel->resultImage());
        // The back sheet is drawn at 0.3 of the front's brightness.
        if (c.photoLike == 0 || c.darkest * 2 > c.brightest)
            return 8;
        panel->reject();
    }
    return 0;
}

// Reads the five corner-curl sliders themselves rather than the action, so a test sees what the
// controls show.
QVariantMap corners(Editor3DCurlPanel* panel)
{
    QVariantMap values;
    for (const char* key : {"curlpostl", "curlpostr", "curlposbl", "curlposbr", "curlheight"})
        values.insert(key, panel->shapeSlider(10, key)->value());
    return values;
}

} // namespace

// The tests share one process and one CoConfigStore, which is reset once at the start and not
// between them. A fill stored by one test is therefore the starting fill of the panels opened
// later. Each test waits for its renders to end before it closes the panel, mostly with settled or
// a timed check of isBusy.
class TestCurlPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void openingShowsTheCornerCurl();
    void sideCurlResetsToItsOwnValues();
    void shapeChoiceKeepsResetDisabled();
    void actionCarriesOnlyTheShapesKeys_data();
    void actionCarriesOnlyTheShapesKeys();
    void dragTurnsThePageAboutTheTurnedAxis_data();
    void dragTurnsThePageAboutTheTurnedAxis();
    void rotationStopsAtTheSliderEnds();
    void eachShapeKeepsItsRotation();
    void smallPhotoSkipsTheScaleStep();
    void largePhotoIsFittedToTheScreen();
    void compareShowsTheSource();
    void reopeningRestoresTheRecordedAction();
    void storedValuesOutsideTheRanges_data();
    void storedValuesOutsideTheRanges();
    void fillIsStoredOnCancel();
    void applyHandsBackTheAction();
    void basicModeOpensThePanelAndRecordsTheRender();
    void withoutOpenGLThePreviewIsTheSource();
    void rendersPagesUnderXvfb();

private:
    QTemporaryDir m_dir;
};

void TestCurlPanel::initTestCase()
{
    // Test mode is switched on before the store is reset, so that paths asked of QStandardPaths
    // from here on are the test ones and not the user's.
    QStandardPaths::setTestModeEnabled(true);
    CoConfigStore::reset();
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
}

void TestCurlPanel::openingShowsTheCornerCurl()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    QCOMPARE(panel->shapeGroup()->checkedId(), 10);
    // The button ids are the mode numbers themselves, 10 to 16, and the same numbers go into the
    // action and select the shape's widget.
    QCOMPARE(panel->shapeGroup()->buttons().size(), 7);
    // Each shape shows its icon.
    for (QAbstractButton* button : panel->shapeGroup()->buttons())
        QVERIFY2(!button->sizeHint().isEmpty() && button->isVisible(), qPrintable(static_cast<CoIconButton*>(button)->iconName()));
    // The seven shape widgets all exist from the start; choosing a shape only changes which one is
    // visible.
    for (int mode = 10; mode <= 16; ++mode)
        QCOMPARE(panel->shapeWidget(mode)->isVisible(), mode == 10);
    const QVariantMap expected{{"curlpostl", 50.0}, {"curlpostr", 50.0}, {"curlposbl", 50.0},
                               {"curlposbr", 50.0}, {"curlheight", 50.0}};
    QCOMPARE(corners(panel.get()), expected);
    for (CoSliderBox* box : {panel->rotateXSlider(), panel->rotateYSlider(), panel->rotateZSlider()}) {
        QCOMPARE(box->value(), 0.0);
        QCOMPARE(box->minimum(), -180.0);
        QCOMPARE(box->maximum(), 180.0);
    }
    // The distance has a slider that stays hidden here, yet its key is sent with the action of
    // every shape.
    QVERIFY(!panel->distanceSlider()->isVisible());
    QVERIFY(!panel->resetButton()->isEnabled());
    QCOMPARE(panel->lightnessSlider()->value(), 50.0);
    QCOMPARE(panel->shininessSlider()->value(), 150.0);
    QCOMPARE(panel->intensitySlider()->value(), 50.0);
    panel->reject();
}

// The side curl has two sets of values: those it opens with and those that reset gives. Its left
// amount opens at 80 but resets to 0, and its right level goes from -100 to 100.
void TestCurlPanel::sideCurlResetsToItsOwnValues()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    // A click rather than setChecked, so that the panel sees the choice as a user's.
    panel->shapeGroup()->button(11)->click();
    QVERIFY(panel->shapeWidget(11)->isVisible());
    QVERIFY(!panel->shapeWidget(10)->isVisible());
    const auto values = [&]() {
        QList<double> list;
        for (const char* key :
             {"curlleftamount", "curlleftlevel", "curlrightamount", "curlrightlevel", "curlheight"})
            list << panel->shapeSlider(11, key)->value();
        return list;
    };
    QCOMPARE(values(), (QList<double>{80, 50, 0, -100, 100}));
    // One slider is enough to enable reset, but the reset then sets all five, as the comparison
    // below shows.
    panel->shapeSlider(11, "curlheight")->setValue(20);
    QVERIFY(panel->resetButton()->isEnabled());
    panel->resetButton()->click();
    QVERIFY(!panel->resetButton()->isEnabled());
    QCOMPARE(values(), (QList<double>{0, 0, 50, 100, 100}));
    // The reset reaches the action too.
    QCOMPARE(panel->workingAction().value("curlrightlevel").toDouble(), 100.0);
    // Reset works within the chosen shape and does not go back to the corner curl.
    QCOMPARE(panel->shapeGroup()->checkedId(), 11);
    panel->reject();
}

// Picking a shape starts a new render but does not count as a change to undo. Reset becomes
// available only when one of the shape's or page's values is edited.
void TestCurlPanel::shapeChoiceKeepsResetDisabled()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    panel->shapeGroup()->button(14)->click();
    QVERIFY(!panel->resetButton()->isEnabled());
    QVERIFY(rendered(panel.get(), runs, 1));
    // The second argument of processFinished is the action that was run, so this checks what was
    // really rendered and not only what the buttons show.
    QCOMPARE(runs.last().at(1).value<ActionProperty>().value("mode").toInt(), 14);
    // Index 4 stands for some count other than the default "3", which the reset has to bring back.
    panel->numberBox()->setCurrentIndex(4);
    QVERIFY(panel->resetButton()->isEnabled());
    panel->resetButton()->click();
    QCOMPARE(panel->numberBox()->currentText(), QStringLiteral("3"));
    panel->offsetXSlider()->setValue(-40);
    QVERIFY(panel->resetButton()->isEnabled());
    panel->reject();
}

void TestCurlPanel::actionCarriesOnlyTheShapesKeys_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("keys");
    // Each row lists the keys of one shape; the ten keys that all shapes share are added in the
    // test.
    QTest::newRow("corner curl") << 10 << QStringList{"curlheight", "curlpostl", "curlpostr", "curlposbl", "curlposbr"};
    QTest::newRow("side curl") << 11
                               << QStringList{"curlheight", "curlleftamount", "curlleftlevel", "curlrightamount",
                                              "curlrightlevel"};
    QTest::newRow("wave") << 12 << QStringList{"amount", "amplitude"};
    QTest::newRow("bend") << 13 << QStringList{"amount"};
    QTest::newRow("dome") << 14 << QStringList{"amount"};
    QTest::newRow("accordion fold") << 15 << QStringList{"amount", "number"};
    QTest::newRow("tri-fold") << 16 << QStringList{"amount"};
}

// Compares the complete key list in both directions, so a slider of another shape leaking into the
// action fails just as a lost key does.
void TestCurlPanel::actionCarriesOnlyTheShapesKeys()
{
    QFETCH(int, mode);
    QFETCH(QStringList, keys);
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    panel->shapeGroup()->button(mode)->click();
    QVERIFY(rendered(panel.get(), runs, 1));
    const ActionProperty run = runs.last().at(1).value<ActionProperty>();
    QCOMPARE(run.name(), QStringLiteral("3DCurl"));
    QVERIFY(run.value("display").toBool());
    QStringList expected = keys;
    expected << "mode" << "distance" << "rotateX" << "rotateY" << "rotateZ" << "offsetX" << "offsetY" << "lights"
             << "backgroundBrush" << "display";
    // Both lists are sorted, so the comparison does not depend on the order in which the panel
    // adds its keys.
    expected.sort();
    QStringList sent = run.parameters().keys();
    sent.sort();
    QCOMPARE(sent, expected);
    // The stored types are checked as well, since a QVariant converts silently and toInt alone
    // would accept a double or a string.
    QCOMPARE(run.value("mode").userType(), int(QMetaType::Int));
    QCOMPARE(run.value("rotateX").userType(), int(QMetaType::Double));
    if (mode == 15) {
        QCOMPARE(run.value("number").userType(), int(QMetaType::Int));
        QCOMPARE(run.value("number").toInt(), 3);
    }
    const QVariantMap lights = run.value("lights").toMap();
    QCOMPARE(lights, (QVariantMap{{"brightness", 50.0}, {"direction", 0.0}, {"intensity", 50.0}, {"shininess", 150.0}}));
    // "display" goes along with the preview's run only. The action kept by the panel must be free
    // of it, or it would end up in a recorded step.
    QVERIFY(!panel->workingAction().contains("display"));
    panel->reject();
}

// Each row gives a turn about Z, a drag in the picture's coordinates and the rotation expected
// from it.
void TestCurlPanel::dragTurnsThePageAboutTheTurnedAxis_data()
{
    QTest::addColumn<double>("z");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("rotateX");
    QTest::addColumn<int>("rotateY");
    // The preview shows a 300 x 200 picture: a drag across its width turns the page by 45.
    QTest::newRow("across, Z 0") << 0.0 << QPointF(-150, 0) << QPointF(150, 0) << 0 << 45;
    // With the page turned by 90 about Z, the same movement across goes to X instead of Y.
    QTest::newRow("across, Z 90") << 90.0 << QPointF(-150, 0) << QPointF(150, 0) << 45 << 0;
    // The rate is the same in both directions, 45 for 300 pixels: 100 / 300 x 45 = 15. It does not
    // depend on the picture's height of 200.
    QTest::newRow("down by a third, Z 0") << 0.0 << QPointF(0, -50) << QPointF(0, 50) << 15 << 0;
    QTest::newRow("a click") << 0.0 << QPointF(10, 10) << QPointF(10, 10) << 0 << 0;
}

void TestCurlPanel::dragTurnsThePageAboutTheTurnedAxis()
{
    QFETCH(double, z);
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(int, rotateX);
    QFETCH(int, rotateY);
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    panel->rotateZSlider()->setValue(z);
    // The render caused by the Z slider has to finish before the spy is made, or it would be
    // counted as the drag's run.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), 20000);
    // The expected angles rest on a picture shown at its full 300 x 200, so that is confirmed
    // first.
    QCOMPARE(panel->preview()->item()->rect().size(), QSizeF(300, 200));
    QSignalSpy runs(panel->processor(), &FilterProcessor::processFinished);
    drag(panel.get(), from, to);
    QCOMPARE(panel->rotateXSlider()->intValue(), rotateX);
    QCOMPARE(panel->rotateYSlider()->intValue(), rotateY);
    QCOMPARE(panel->workingAction().value("rotateX").toInt(), rotateX);
    QCOMPARE(panel->workingAction().value("rotateY").toInt(), rotateY);
    // This holds for the click row too: a press and release without movement still enables reset
    // and leads to a render.
    QVERIFY(panel->resetButton()->isEnabled());
    QVERIFY(rendered(panel.get(), runs, 1));
    QCOMPARE(runs.last().at(1).value<ActionProperty>().value("rotateY").toInt(), rotateY);
    panel->reject();
}

void TestCurlPanel::rotationStopsAtTheSliderEnds()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    // Both angles start 10 short of their end, so that the drag is sure to pass it.
    panel->rotateYSlider()->setValue(170);
    panel->rotateXSlider()->setValue(-170);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), 20000);
    // Twice the width to the right, twice the height up.
    drag(panel.get(), QPointF(-300, 200), QPointF(300, -200));
    // At 45 for 300 pixels, 600 to the right adds 90 and 400 up takes away 60. That would give 260
    // and -230; the values stop at the ends and do not wrap round to the other side.
    QCOMPARE(panel->rotateYSlider()->intValue(), 180);
    QCOMPARE(panel->rotateXSlider()->intValue(), -180);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), 20000);
    panel->reject();
}

// The panel keeps one rotation for each shape. Leaving a shape saves its three angles, choosing it
// again puts them back, and a shape not yet turned starts at 0. The sliders and the working action
// both follow the switch.
void TestCurlPanel::eachShapeKeepsItsRotation()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    panel->shapeGroup()->button(12)->click();
    panel->rotateXSlider()->setValue(-25);
    panel->rotateZSlider()->setValue(60);
    panel->shapeGroup()->button(13)->click();
    // Shape 13 has not been turned yet, so it must not take over the -25 and 60 of shape 12.
    QCOMPARE(panel->rotateXSlider()->value(), 0.0);
    QCOMPARE(panel->rotateZSlider()->value(), 0.0);
    panel->rotateYSlider()->setValue(33);
    panel->shapeGroup()->button(12)->click();
    QCOMPARE(panel->rotateXSlider()->value(), -25.0);
    QCOMPARE(panel->rotateYSlider()->value(), 0.0);
    QCOMPARE(panel->rotateZSlider()->value(), 60.0);
    QCOMPARE(panel->workingAction().value("rotateZ").toInt(), 60);
    panel->shapeGroup()->button(13)->click();
    QCOMPARE(panel->rotateYSlider()->value(), 33.0);
    // Reset forgets every shape's rotation.
    panel->resetButton()->click();
    QCOMPARE(panel->rotateYSlider()->value(), 0.0);
    // The reset was made while shape 13 was shown, yet the angles kept for shape 12 are gone as
    // well.
    panel->shapeGroup()->button(12)->click();
    QCOMPARE(panel->rotateXSlider()->value(), 0.0);
    QCOMPARE(panel->rotateZSlider()->value(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), 20000);
    panel->reject();
}

void TestCurlPanel::smallPhotoSkipsTheScaleStep()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    // No worker ran: the copy is there as soon as the panel shows.
    QCOMPARE(panel->sourceImage().size(), QSize(300, 200));
    // The action is complete at this point too, before the event loop has run.
    QCOMPARE(panel->workingAction().value("mode").toInt(), 10);
    QVERIFY(settled(panel.get()));
    panel->reject();
}

void TestCurlPanel::largePhotoIsFittedToTheScreen()
{
    Fixture f(photo(3000, 2000));
    auto panel = f.open();
    // Unlike a small photo, this one gets its copy later, so nothing is there right after opening.
    QVERIFY(panel->sourceImage().isNull());
    QVERIFY(settled(panel.get()));
    QScreen* screen = f.host.screen() ? f.host.screen() : QGuiApplication::primaryScreen();
    const double dpr = std::max(1.0, f.host.devicePixelRatioF());
    // The room is the screen without 240 columns, in device pixels. On an 800 x 800 screen with a
    // pixel ratio of 1 it is 560 x 800, and 3000 x 2000 becomes 560 x 373.
    const QSize room(int((screen->size().width() - 240) * dpr), int(screen->size().height() * dpr));
    const QSize expected = QSize(3000, 2000).scaled(room, Qt::KeepAspectRatio);
    // Guards the test itself: on a screen large enough for the whole photo there would be no
    // scaling to check.
    QVERIFY(expected.width() < 3000);
    QCOMPARE(panel->sourceImage().size(), expected);
    panel->reject();
}

void TestCurlPanel::compareShowsTheSource()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    // The item's size is noted first because swapping the pictures must not change it; the page
    // would otherwise jump while the user compares.
    const QSizeF itemSize = panel->preview()->item()->rect().size();
    QImage marked = panel->resultImage();
    panel->onComparePress();
    QCOMPARE(panel->preview()->image(), panel->sourceImage());
    QCOMPARE(panel->preview()->item()->rect().size(), itemSize);
    panel->onCompareRelease();
    // Releasing brings back the result that was rendered before, with no new run in between.
    QCOMPARE(panel->preview()->image(), marked);
    panel->reject();
}

// Sets values that differ from the opening ones, accepts, and opens a second panel from the action
// it gave back. The controls and the working action must then match the first panel.
void TestCurlPanel::reopeningRestoresTheRecordedAction()
{
    const QString brush = CoBrush(QColor(10, 200, 30), QString(), 255).toString();
    ActionProperty recorded;
    {
        // The first panel and its photo live in this block only. Apart from the stored settings,
        // the recorded action is all that reaches the second panel.
        Fixture f(photo(200, 100));
        auto panel = f.open();
        QVERIFY(settled(panel.get()));
        panel->shapeGroup()->button(15)->click();
        panel->numberBox()->setCurrentText("6");
        panel->shapeSlider(15, "amount")->setValue(-70);
        panel->rotateXSlider()->setValue(12);
        panel->rotateYSlider()->setValue(-34);
        panel->rotateZSlider()->setValue(56);
        panel->offsetYSlider()->setValue(-20);
        panel->shininessSlider()->setValue(260);
        panel->lightnessSlider()->setValue(80);
        panel->backgroundButton()->setBrush(brush);
        // The slider changes above start renders, which have to end before the panel is accepted.
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), 20000);
        panel->onAccepted();
        recorded = panel->actionProperty();
    }
    QCOMPARE(recorded.name(), QStringLiteral("3DCurl"));
    QVERIFY(!recorded.contains("display"));
    QCOMPARE(recorded.value("number").toInt(), 6);
    Fixture f(photo(200, 100));
    auto panel = f.open(recorded);
    QVERIFY(settled(panel.get()));
    QCOMPARE(panel->shapeGroup()->checkedId(), 15);
    QVERIFY(panel->shapeWidget(15)->isVisible());
    QVERIFY(!panel->shapeWidget(10)->isVisible());
    QCOMPARE(panel->numberBox()->currentText(), QStringLiteral("6"));
    QCOMPARE(panel->shapeSlider(15, "amount")->value(), -70.0);
    QCOMPARE(panel->rotateXSlider()->value(), 12.0);
    QCOMPARE(panel->rotateYSlider()->value(), -34.0);
    QCOMPARE(panel->rotateZSlider()->value(), 56.0);
    QCOMPARE(panel->offsetYSlider()->value(), -20.0);
    QCOMPARE(panel->shininessSlider()->value(), 260.0);
    QCOMPARE(panel->lightnessSlider()->value(), 80.0);
    QCOMPARE(CoBrush(panel->backgroundButton()->brush()).color(), QColor(10, 200, 30));
    // Comparing all parameters at once also catches a key that opening the panel adds, drops or
    // changes in type of value.
    QCOMPARE(panel->workingAction().parameters(), recorded.parameters());
    // The restored rotation is the shape's memory: it comes back after another shape.
    panel->shapeGroup()->button(10)->click();
    QCOMPARE(panel->rotateZSlider()->value(), 0.0);
    panel->shapeGroup()->button(15)->click();
    QCOMPARE(panel->rotateZSlider()->value(), 56.0);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), 20000);
    panel->reject();
}

// The expected maps list just the values of interest, with the members of "lights" written next to
// the other keys.
void TestCurlPanel::storedValuesOutsideTheRanges_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QVariantMap>("expected");
    // Mode 3 lies outside 10 to 16. The shape's own value of 5 is dropped for the opening value
    // 50, as it belonged to another mode, while the rotation applies to any shape and is kept.
    QTest::newRow("a mode without a button opens the corner curl")
        << QVariantMap{{"mode", 3}, {"rotateZ", 40}, {"curlpostl", 5}} << 10
        << QVariantMap{{"rotateZ", 40.0}, {"curlpostl", 50.0}};
    // The three values end at the limits of their sliders: 100, -180 and 100.
    QTest::newRow("values past the ends stop there")
        << QVariantMap{{"mode", 13}, {"amount", 1.0e12}, {"rotateX", -999}, {"offsetX", 300}} << 13
        << QVariantMap{{"amount", 100.0}, {"rotateX", -180.0}, {"offsetX", 100.0}};
    // NaN reads as 0 and an infinite brightness comes out as 10. rotateY has no expected value
    // here; the check for finite numbers at the end of the test covers it.
    QTest::newRow("NaN and infinity")
        << QVariantMap{{"mode", 12}, {"amplitude", nan}, {"rotateY", inf},
                       {"lights", QVariantMap{{"shininess", nan}, {"brightness", -inf}}}}
        << 12 << QVariantMap{{"amplitude", 0.0}, {"shininess", 0.0}, {"brightness", 10.0}};
    // A count that is not on offer falls back to the default 3 and is not cut to the nearest one
    // offered.
    QTest::newRow("a fold count the box does not offer")
        << QVariantMap{{"mode", 15}, {"number", 4000}} << 15 << QVariantMap{{"number", 3}};
    // A fresh side curl opens with a left amount of 80, but a stored action without that key gives
    // 0. Brightness comes out as 10 rather than 0, the same floor that minus infinity reaches
    // above.
    QTest::newRow("missing keys read as 0")
        << QVariantMap{{"mode", 11}} << 11
        << QVariantMap{{"curlleftamount", 0.0}, {"curlrightlevel", 0.0}, {"brightness", 10.0}, {"intensity", 0.0}};
}

void TestCurlPanel::storedValuesOutsideTheRanges()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, mode);
    QFETCH(QVariantMap, expected);
    Fixture f(photo(120, 80));
    auto panel = f.open(ActionProperty("3DCurl", stored));
    QVERIFY(settled(panel.get()));
    QCOMPARE(panel->shapeGroup()->checkedId(), mode);
    const ActionProperty action = panel->workingAction();
    QCOMPARE(action.value("mode").toInt(), mode);
    const QVariantMap lights = action.value("lights").toMap();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        // Names found in the nested lights map are looked up there, the rest in the action itself.
        const QVariant value = lights.contains(it.key()) ? lights.value(it.key()) : action.value(it.key());
        QCOMPARE(value.toDouble(), it.value().toDouble());
    }
    QVariantMap all = action.parameters();
    // Merging the lights into the top level lets one loop see their numbers too; the nested map
    // itself is not a double and is passed over.
    all.insert(lights);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.value().userType() == QMetaType::Double)
            QVERIFY2(std::isfinite(it.value().toDouble()), qPrintable(it.key()));
    }
    panel->reject();
}

// The background fill is a setting of the panel and not part of the edit, so closing stores it
// whether the edit is applied or dropped. The first colour goes through cancel, the second through
// accept.
void TestCurlPanel::fillIsStoredOnCancel()
{
    QCOMPARE(Editor3DCurlPanel::backgroundKey(), QStringLiteral("Editor/Filter.TransformBack"));
    Fixture f(photo(60, 40));
    for (const QColor& colour : {QColor(250, 10, 10), QColor(10, 10, 250)}) {
        auto panel = f.open();
        QVERIFY(settled(panel.get()));
        panel->backgroundButton()->setBrush(CoBrush(colour, QString(), 255).toString());
        // The spy is made before the panel closes, and the count is waited for, as the signal may
        // come only after the event loop has run.
        QSignalSpy finished(panel.get(), &EditorPanel::finished);
        if (colour.red() > 100)
            panel->cancelButton()->click();
        else
            panel->onAccepted();
        QTRY_COMPARE(finished.count(), 1);
        // finished carries true for an accepted panel and false for a cancelled one: red (250)
        // gives false, blue (10) gives true.
        QCOMPARE(finished.first().at(0).toBool(), colour.red() < 100);
        QCOMPARE(CoBrush(CoConfigStore::stringValue(Editor3DCurlPanel::backgroundKey())).color(), colour);
    }
    auto next = f.open();
    // The second pass stored blue over red, and the new panel starts from the latest one.
    QCOMPARE(CoBrush(next->backgroundButton()->brush()).color(), QColor(10, 10, 250));
    QVERIFY(settled(next.get()));
    // Reset goes back to the stored fill.
    next->backgroundButton()->setBrush(CoBrush(QColor(0, 250, 0), QString(), 255).toString());
    // Green was never stored, as this panel has not been closed, so the reset finds blue again and
    // puts it into both the button and the action.
    next->onReset();
    QCOMPARE(CoBrush(next->backgroundButton()->brush()).color(), QColor(10, 10, 250));
    QCOMPARE(CoBrush(next->workingAction().value("backgroundBrush").toString()).color(), QColor(10, 10, 250));
    QTRY_VERIFY_WITH_TIMEOUT(!next->isBusy(), 20000);
    next->reject();
}

void TestCurlPanel::applyHandsBackTheAction()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    panel->shapeGroup()->button(16)->click();
    panel->shapeSlider(16, "amount")->setValue(-35);
    // The last render is awaited so that apply acts on a panel at rest.
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), 20000);
    QSignalSpy finished(panel.get(), &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QVERIFY(finished.first().at(0).toBool());
    // The panel stays alive after finished, held by the test, so its action can still be read.
    const ActionProperty result = panel->actionProperty();
    QCOMPARE(result.name(), QStringLiteral("3DCurl"));
    QCOMPARE(result.value("mode").toInt(), 16);
    QCOMPARE(result.value("amount").toDouble(), -35.0);
    QVERIFY(!result.contains("display"));
}

// Goes through the whole path in a real editor page: the basic mode opens the panel, apply starts
// the full render, and the result lands in the history as one new entry.
void TestCurlPanel::basicModeOpensThePanelAndRecordsTheRender()
{
    EditorWidget page;
    page.setWaitingWidget(new CoWaitingWidget(&page));
    page.resize(1100, 800);
    page.show();
    // The picture is handed over in memory; the path and the name only label the document.
    page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(photo(160, 120)));
    EditorArea* area = page.area();
    QTRY_VERIFY_WITH_TIMEOUT(!area->imageItem()->image().isNull(), 10000);
    // Counted after the photo has arrived, so that an entry made by loading would not be taken for
    // the panel's.
    const int entries = area->historyManager()->count();
    area->topFrame()->basicMode()->dispatchAction(QStringLiteral("3DPlane"), QStringLiteral("3D Plane"),
                                                  ActionProperty());
    // The basic mode creates this panel itself, so the test finds it as the visible one; the cast
    // gives null for a panel of another type.
    auto* panel = qobject_cast<Editor3DCurlPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QCOMPARE(panel->property("_id").toString(), QStringLiteral("3DPlane"));
    QVERIFY(settled(panel));
    panel->shapeGroup()->button(12)->click();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), 20000);
    panel->applyButton()->click();
    // The render runs on after the panel closes, so the entry is waited for and not expected at
    // once.
    QTRY_COMPARE_WITH_TIMEOUT(area->historyManager()->count(), entries + 1, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!area->isWaiting(), 20000);
    const ActionProperty last = area->historyManager()->actionList(false).last();
    // The basic mode renders every applied 3D result under the one name "3D".
    QCOMPARE(last.name(), QStringLiteral("3D"));
    // The name is the same for all 3D results, so the macro id is what tells a replay which worker
    // to use.
    QCOMPARE(last.macroId(), QStringLiteral("BASIC_3DPlane"));
    QCOMPARE(last.value("mode").toInt(), 12);
    QVERIFY(last.contains("amplitude"));
    QVERIFY(!last.contains("display"));
}

void TestCurlPanel::withoutOpenGLThePreviewIsTheSource()
{
    // The offscreen platform makes no OpenGL context: the worker hands its source back and says
    // why in a toast.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("OpenGL may be usable on this platform");
    // An empty message is posted first, so that the holder exists and the spy has an object to
    // watch.
    CoToastHolder::postMessage(QPoint(), QString());
    QVERIFY(CoToastHolder::holder());
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    Fixture f(photo(90, 60));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    QTRY_VERIFY(!toasts.isEmpty());
    const QString text = toasts.last().at(1).toString();
    // Either the bare text key or the English sentence will do, so the test does not depend on
    // which language strings are loaded.
    QVERIFY2(text == QLatin1String("gpu/opengl3derror") ||
                 text == QLatin1String("OpenGL 3D rendering is not available on this system."),
             qPrintable(text));
    QCOMPARE(panel->resultImage().size(), QSize(90, 60));
    // The centre pixel still has the flat colour of the photo, so the worker handed its source
    // back unchanged.
    QCOMPARE(panel->resultImage().pixel(45, 30), kPhoto.rgb());
    QCOMPARE(panel->preview()->image(), panel->resultImage());
    panel->reject();
}

void TestCurlPanel::rendersPagesUnderXvfb()
{
    DMX_REQUIRE_XVFB();
    // Starts this same program again on a virtual X display, with the switch that leads main to
    // runChild; its exit status decides the test.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"), {QString::fromLatin1(ChildSwitch)}));
}

int main(int argc, char** argv)
{
    // argc is checked first, so argv[1] is compared only when there is an argument. Without the
    // switch the test class runs as usual.
    return TestSupport::mainWithChild<TestCurlPanel>(
        argc, argv, argc >= 2 && qstrcmp(argv[1], ChildSwitch) == 0, runChild, nullptr, ActionProperty::registerMetaType);
}
#include "tst_curlpanel.moc"
