// The 3D object panel: the per-type rotations and their limits, turning by a drag over the
// preview, the type options, reset, reopening from a recorded action (with values no slider
// can show), the screen-sized copy, apply through the basic mode, the stored background, the
// source handed back without OpenGL, and real renders on an X server.
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/page/EditorWidget.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/bars/EditorTopFrame.h"
#include "editor/shell/modes/EditorBasicMode.h"
#include "editor/threed/Editor3DItem.h"
#include "editor/threed/Editor3DPanel.h"
#include "editor/threed/Editor3DPreviewWidget.h"
#include "editor/threed/Editor3DRubberBand.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "common/widgets/CoWaitingWidget.h"
#include "image/Image.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QGraphicsSceneMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// A plain one-colour photo, so a test can check one pixel to know which picture it is looking at.
// The default is an opaque orange; tests that compare source and result pass a colour of their
// own.
QImage photo(int w, int h, const QColor& colour = QColor(200, 90, 40))
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// A shown host and the image item a panel works on. Both are members, so they must outlive the
// panels: declare the Fixture before the panel it opens. The panel is a child of host as well as
// held by a unique_ptr, so if host went first it would delete the panel and the pointer would
// delete it again.
struct Fixture {
    QWidget host;
    EditorImageItem item;
    explicit Fixture(const QImage& image)
    {
        // As the basic mode does before it opens the panel: the surface is made on this thread.
        Filter3dEngine::OpenglSurfaceContainer::instance()->surface();
        host.resize(1000, 700);
        host.show();
        item.setImage(image);
    }
    // Opens a panel the way an editor would, and hands its ownership to the caller. With the
    // default, empty action the panel starts from its own first values; otherwise it starts from
    // the stored ones.
    std::unique_ptr<Editor3DPanel> open(const ActionProperty& initial = ActionProperty())
    {
        auto panel = std::make_unique<Editor3DPanel>(&host, QMargins(0, 0, 0, 0));
        // The item and the action are set before showPanel, because showing is what starts the
        // work: for a small photo the preview source is already there when this method returns.
        panel->setImageItem(&item);
        panel->setInitialActionProperty(initial);
        panel->showPanel();
        return panel;
    }
};

// Runs the event loop until the panel has its preview source and no run is going on, for at most
// 10 s. It does not promise a result: tests that read lastResult wait for that separately.
bool settled(Editor3DPanel* panel)
{
    return QTest::qWaitFor([panel]() { return !panel->previewSource().isNull() && !panel->isBusy(); }, 10000);
}

// A drag over the preview in the band's frame (the shown image centred on the origin).
void drag(Editor3DPanel* panel, QPointF from, QPointF to)
{
    Editor3DPreviewWidget* preview = panel->preview();
    // Hands the event straight to the preview's handler instead of posting it to a window, so no
    // real mouse or exposed window is needed. The position is given in the band's frame and mapped
    // to the scene, which keeps (0, 0) at the centre of the shown image.
    auto send = [preview](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(preview->item()->band()->mapToScene(pos));
        // As in Qt's own events, a move has no causing button, only held ones, and a release no
        // longer lists the left button among the held ones.
        event.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : Qt::LeftButton);
        event.setButtons(buttons);
        preview->onSceneMouseEvent(&event);
    };
    send(QEvent::GraphicsSceneMousePress, from, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseMove, to, Qt::LeftButton);
    send(QEvent::GraphicsSceneMouseRelease, to, Qt::NoButton);
}

// Clicks the button as a user would, so the panel's own handling runs. The group's ids are the
// type numbers 0 to 4 and 6 to 8; there is no button 5, and asking for it would give a null
// pointer here.
void chooseType(Editor3DPanel* panel, int type)
{
    panel->typeGroup()->button(type)->click();
}

// The preview size to expect: the image itself if it fits the screen less 240 pixels of width,
// otherwise scaled down with its proportions. On a 1280 x 800 screen the room is 1040 x 800, so
// 6000 x 300 becomes 1040 x 52.
QSize fitted(const QSize& image, QWidget* host)
{
    QScreen* screen = host->screen() ? host->screen() : QGuiApplication::primaryScreen();
    const QSize room(screen->size().width() - 240, screen->size().height());
    return image.width() <= room.width() && image.height() <= room.height() ? image
                                                                             : image.scaled(room, Qt::KeepAspectRatio);
}

// The setting under which the panel keeps its background fill. The render child writes it before
// opening a panel, and the cancel test reads it back.
const QString kBackgroundKey = QStringLiteral("Editor/Filter.TransformBack");
// The argument that turns this program into the render child; main compares it with its first
// argument, and rendersOnARealXServer passes it.
const char* const RenderSwitch = "--render-under-xvfb";
const QColor kRed(220, 40, 40);

// Accepts the message's key as well as its English wording, so the check holds whether or not the
// text was looked up in a translation.
bool isOpenGlErrorText(const QString& text)
{
    return text == QLatin1String("gpu/opengl3derror") ||
           text == QLatin1String("OpenGL 3D rendering is not available on this system.");
}

// Registers the built resource bundle from the build folder; false when that fails, which the
// callers report as a failure of their own.
bool registerBundle()
{
    return registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc"));
}

// Reddish and opaque: the lit photo on the object.
bool showsPhoto(QRgb pixel)
{
    // Lighting changes the exact shade, so red only has to lead both other channels by more than
    // 30. The photo's own 220, 40, 40 passes since 220 > 70; the green background 0, 200, 0 fails
    // at once since its red is 0.
    return qAlpha(pixel) == 255 && qRed(pixel) > qBlue(pixel) + 30 && qRed(pixel) > qGreen(pixel) + 30;
}

// Clicks the type's button and waits for its render to be shown.
bool renderType(Editor3DPanel* panel, int type)
{
    // The spy is connected before the click, so a run that finishes quickly is not missed.
    QSignalSpy done(panel->processor(), &FilterProcessor::processFinished);
    panel->typeGroup()->button(type)->click();
    return QTest::qWaitFor(
        [&]() {
            // Looks through every finished run rather than the first, because a run of the
            // previous type may still come in after the click. Only one whose "mode" is the wanted
            // type counts, and then the panel must be idle too, so that lastResult belongs to it.
            for (const QList<QVariant>& run : done) {
                const ActionProperty action = run.at(1).value<ActionProperty>();
                if (action.name() == QLatin1String("3D") && action.value("mode").toInt() == type)
                    return !panel->isBusy();
            }
            // No matching run yet: qWaitFor goes on polling until the 60 s are over.
            return false;
        },
        60000);
}

// On a real X server: the panel's preview of a small red photo as a sphere, then the full-size
// render through the basic mode. Each failure has its own exit code.
int runRenderChild()
{
    CoConfigStore::reset();
    if (!registerBundle())
        return 2;
    // A green background, painted behind the object.
    CoConfigStore::setValue(kBackgroundKey, CoBrush(QColor(0, 200, 0), QString(), 100).toString());
    {
        // The block ends the first panel and its host before the editor page below is built.
        Fixture f(photo(96, 64, kRed));
        auto panel = f.open();
        // Lets the first render, the gallery wrap a new panel starts with, finish before another
        // type is asked for.
        if (!QTest::qWaitFor([&]() { return !panel->lastResult().isNull() && !panel->isBusy(); }, 60000))
            return 3;
        if (!renderType(panel.get(), Editor3DPanel::Sphere))
            return 3;
        // Both sides are brought to one format, since QImage's comparison treats images of
        // different formats as unequal. Without it the check below could pass on the format alone.
        const QImage result = panel->lastResult().convertToFormat(QImage::Format_ARGB32);
        // An unchanged source means that no render took place, as happens when OpenGL cannot be
        // used.
        if (result == panel->previewSource().convertToFormat(QImage::Format_ARGB32))
            return 4;
        // A sphere: the lit photo in the middle, the background in the corners of its square.
        if (!showsPhoto(result.pixel(result.width() / 2, result.height() / 2)))
            return 5;
        // The corners must be the exact stored green: no light falls on the background, and the
        // fill is opaque.
        for (const QPoint& corner : {QPoint(0, 0), QPoint(result.width() - 1, result.height() - 1)}) {
            if (result.pixel(corner) != qRgb(0, 200, 0))
                return 6;
        }
        // The photo is 96 x 64, so a nearly square result shows that the picture was cut to the
        // round object and not to the photo. Two pixels are allowed for rounding.
        if (std::abs(result.width() - result.height()) > 2)
            return 7;
        // Another object, another picture.
        if (!renderType(panel.get(), Editor3DPanel::Torus))
            return 8;
        // The torus must differ from the sphere kept in result; equal pictures would mean that the
        // type did not reach the renderer.
        if (panel->lastResult().convertToFormat(QImage::Format_ARGB32) == result)
            return 9;
        panel->reject();
    }
    EditorWidget page;
    page.setWaitingWidget(new CoWaitingWidget(&page));
    page.resize(900, 700);
    page.show();
    // The picture is given in memory, so the folder and the file need not exist.
    page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(photo(96, 64, kRed)));
    EditorArea* area = page.area();
    if (!QTest::qWaitFor([&]() { return !area->imageItem()->image().isNull(); }, 10000))
        return 10;
    // Counted only once the photo has reached the image item, so that the entry added by apply is
    // the one difference to wait for.
    const int entries = area->historyManager()->count();
    area->topFrame()->basicMode()->dispatchAction(QStringLiteral("3DObject"), QString(), ActionProperty());
    // The basic mode makes and keeps this panel, so it is fetched through the visible one and held
    // as a plain pointer. The cast gives null if some other panel was opened.
    auto* panel = qobject_cast<Editor3DPanel*>(EditorPanel::visiblePanel());
    if (!panel)
        return 11;
    if (!QTest::qWaitFor([&]() { return !panel->lastResult().isNull() && !panel->isBusy(); }, 60000))
        return 12;
    if (!renderType(panel, Editor3DPanel::Cube))
        return 13;
    panel->applyButton()->click();
    // The full-size render runs after the click, so the history entry arrives later. The waiting
    // state must be over as well before the document's image is read.
    if (!QTest::qWaitFor([&]() { return area->historyManager()->count() == entries + 1 && !area->isWaiting(); },
                         60000))
        return 14;
    const QImage image = page.document()->document().image().convertToFormat(QImage::Format_ARGB32);
    // The cube turned by 45 degrees both ways, cut tightly to the object: photo in the middle.
    if (image.size() == QSize(96, 64) || image.isNull())
        return 15;
    if (!showsPhoto(image.pixel(image.width() / 2, image.height() / 2)))
        return 16;
    return 0;
}

} // namespace

// Each test opens its own fixture and panel. The settings store, however, is reset once for the
// whole run, so the background stored by the cancel test is still there for the tests after it.
class Test3DPanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void newPanelShowsTheGalleryWrap();
    void typeSetsLimitsRotationsAndOptions_data();
    void typeSetsLimitsRotationsAndOptions();
    void rotationsAreRememberedPerType();
    void dragTurnsTheObject_data();
    void dragTurnsTheObject();
    void dragOverAnEmptyResultTurnsNothing();
    void resetRestoresAllButTypeAndBackground();
    void fourthCubeTypeShowsTheColourButton();
    void initialActionIsRestored();
    void storedValuesOutsideTheRangesAreKeptInside_data();
    void storedValuesOutsideTheRangesAreKeptInside();
    void smallPhotoIsPreviewedWithoutScaling();
    void largePhotoIsPreviewedOnAScaledCopy();
    void previewRunsCarryDisplayAndApplyDoesNot();
    void compareShowsTheSourceAndKeepsTheDragItem();
    void backgroundFillIsStoredOnCancel();
    void applyRecordsTheActionThroughTheBasicMode();
    void withoutOpenGlTheSourceComesBack();
    void rendersOnARealXServer();
};

void Test3DPanel::initTestCase()
{
    // Test mode sends QStandardPaths' writable locations to separate folders. It is switched on
    // before the store is reset, so that a path looked up there is not the user's own.
    QStandardPaths::setTestModeEnabled(true);
    CoConfigStore::reset();
}

void Test3DPanel::newPanelShowsTheGalleryWrap()
{
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    QCOMPARE(panel->typeGroup()->checkedId(), int(Editor3DPanel::GalleryWrap));
    // One button each for types 0 to 4 and 6 to 8.
    QCOMPARE(panel->typeGroup()->buttons().size(), 8);
    // The boxes and the action are crossed: rotateYBox holds the action's "rotateX" and rotateXBox
    // its "rotateY". Here both are 40, so the swap does not show; the tests below, with differing
    // values, rely on it.
    QCOMPARE(panel->rotateYBox()->intValue(), 40);
    QCOMPARE(panel->rotateXBox()->intValue(), 40);
    // The gallery wrap starts at the upper end of its range of -40 to 40 on both axes, while Z may
    // make a half turn either way.
    QCOMPARE(panel->rotateXBox()->minimum(), -40.0);
    QCOMPARE(panel->rotateYBox()->maximum(), 40.0);
    QCOMPARE(panel->rotateZBox()->maximum(), 180.0);
    QVERIFY(panel->thicknessGroup()->isVisibleTo(panel.get()));
    QVERIFY(!panel->cubeGroup()->isVisibleTo(panel.get()));
    QVERIFY(!panel->heightGroup()->isVisibleTo(panel.get()));
    QVERIFY(!panel->distanceBox()->isVisibleTo(panel.get()));
    QVERIFY(!panel->resetButton()->isEnabled());
    const ActionProperty action = panel->currentAction();
    QCOMPARE(action.name(), QStringLiteral("3D"));
    QCOMPARE(action.value("mode").toInt(), 0);
    QCOMPARE(action.value("rotateX").toDouble(), 40.0);
    QCOMPARE(action.value("rotateY").toDouble(), 40.0);
    QCOMPARE(action.value("rotateZ").toDouble(), 0.0);
    QCOMPARE(action.value("thickness").toDouble(), 50.0);
    // An action carries only the options of its own type: "thickness" here, but nothing of the
    // cube or the cone.
    QVERIFY(!action.contains("cubetype"));
    QVERIFY(!action.contains("height"));
    const QVariantMap lights = action.value("lights").toMap();
    QCOMPARE(lights.value("brightness").toDouble(), 50.0);
    QCOMPARE(lights.value("direction").toDouble(), 0.0);
    QCOMPARE(lights.value("intensity").toDouble(), 50.0);
    QCOMPARE(lights.value("shininess").toDouble(), 150.0);
    QVERIFY(action.contains("backgroundBrush"));
    panel->reject();
}

// For each type: the limit of the X and Y turns in degrees, the turns it starts with, and the
// option only it records, or an empty string if it has none. The gallery wrap, type 0, is covered
// by the test above.
void Test3DPanel::typeSetsLimitsRotationsAndOptions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("rotateX");
    QTest::addColumn<int>("rotateY");
    QTest::addColumn<QString>("option");
    QTest::newRow("sphere") << 1 << 180 << 0 << 0 << "";
    QTest::newRow("cube") << 2 << 90 << 45 << 45 << "roundness";
    QTest::newRow("torus") << 3 << 180 << -60 << 0 << "";
    QTest::newRow("cone") << 4 << 180 << 0 << 0 << "height";
    QTest::newRow("teapot") << 6 << 180 << 0 << 0 << "";
    QTest::newRow("badge") << 7 << 90 << 0 << 0 << "";
    QTest::newRow("square") << 8 << 40 << 0 << 0 << "";
}

void Test3DPanel::typeSetsLimitsRotationsAndOptions()
{
    QFETCH(int, type);
    QFETCH(int, limit);
    QFETCH(int, rotateX);
    QFETCH(int, rotateY);
    QFETCH(QString, option);
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    chooseType(panel.get(), type);
    QCOMPARE(panel->rotateYBox()->minimum(), double(-limit));
    QCOMPARE(panel->rotateYBox()->maximum(), double(limit));
    QCOMPARE(panel->rotateXBox()->maximum(), double(limit));
    QCOMPARE(panel->rotateZBox()->minimum(), -180.0);
    // The crossed boxes again: the torus row expects -60 in rotateYBox and 0 in rotateXBox, while
    // the action has "rotateX" -60 and "rotateY" 0.
    QCOMPARE(panel->rotateYBox()->intValue(), rotateX);
    QCOMPARE(panel->rotateXBox()->intValue(), rotateY);
    QCOMPARE(panel->thicknessGroup()->isVisibleTo(panel.get()), false);
    QCOMPARE(panel->cubeGroup()->isVisibleTo(panel.get()), type == 2);
    QCOMPARE(panel->heightGroup()->isVisibleTo(panel.get()), type == 4);
    const ActionProperty action = panel->currentAction();
    QCOMPARE(action.value("mode").toInt(), type);
    QCOMPARE(action.value("rotateX").toInt(), rotateX);
    QCOMPARE(action.value("rotateY").toInt(), rotateY);
    QVERIFY(!action.contains("thickness"));
    // Rows without an option skip this check; the lines around it still make sure that options of
    // other types are left out.
    if (!option.isEmpty())
        QVERIFY(action.contains(option));
    QCOMPARE(action.contains("cubetype"), type == 2);
    QCOMPARE(action.contains("color"), type == 2);
    // Choosing a type is not a change that reset could undo.
    QVERIFY(!panel->resetButton()->isEnabled());
    panel->reject();
}

void Test3DPanel::rotationsAreRememberedPerType()
{
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    chooseType(panel.get(), Editor3DPanel::Sphere);
    // 120 is outside the cube's limit of 90. If the types shared one value, the visit to the cube
    // would cut it to 90 and it could not come back as 120 below.
    panel->rotateXBox()->setValue(120);
    panel->rotateYBox()->setValue(-30);
    panel->rotateZBox()->setValue(15);
    chooseType(panel.get(), Editor3DPanel::Cube);
    QCOMPARE(panel->rotateXBox()->intValue(), 45);
    // Z is kept per type as well: the sphere's 15 does not carry over to the cube.
    QCOMPARE(panel->rotateZBox()->intValue(), 0);
    chooseType(panel.get(), Editor3DPanel::Sphere);
    QCOMPARE(panel->rotateXBox()->intValue(), 120);
    QCOMPARE(panel->rotateYBox()->intValue(), -30);
    QCOMPARE(panel->rotateZBox()->intValue(), 15);
    QCOMPARE(panel->currentAction().value("rotateY").toInt(), 120);
    QCOMPARE(panel->currentAction().value("rotateX").toInt(), -30);
    QVERIFY(panel->resetButton()->isEnabled());
    panel->reject();
}

void Test3DPanel::dragTurnsTheObject_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("z");
    QTest::addColumn<QPointF>("fraction");
    QTest::addColumn<int>("rotateX");
    QTest::addColumn<int>("rotateY");
    // The 120 x 80 photo: its longer side, 120, is one 45-degree turn; parts of a degree are
    // cut towards zero (40 - 22.5 is 18).
    QTest::newRow("full width left to right turns Y by 45") << 1 << 0 << QPointF(1, 0) << 0 << 45;
    // With the object turned a quarter about Z, a sideways drag acts on the other axis: 120 pixels
    // still make 45 degrees, but they go to X, with the sign reversed.
    QTest::newRow("with Z at 90 the same drag turns X") << 1 << 90 << QPointF(1, 0) << -45 << 0;
    // A third of 120 is 40 pixels, and 40 / 120 * 45 is 15 degrees.
    QTest::newRow("downwards a third turns X by 15") << 1 << 0 << QPointF(0, 1.0 / 3) << 15 << 0;
    // 60 pixels right and 60 up are 22.5 degrees each. X loses 22 whole degrees, 40 - 22 = 18; Y
    // would reach 62 and is held at the limit of 40.
    QTest::newRow("adds to the gallery wrap's 40 up to its limit") << 0 << 0 << QPointF(0.5, -0.5) << 18 << 40;
    // 360 pixels to the left would be -135 degrees, far past the square's limit, so Y ends at -40.
    QTest::newRow("stops at the square's -40") << 8 << 0 << QPointF(-3, 0) << 0 << -40;
}

void Test3DPanel::dragTurnsTheObject()
{
    QFETCH(int, type);
    QFETCH(int, z);
    QFETCH(QPointF, fraction);
    QFETCH(int, rotateX);
    QFETCH(int, rotateY);
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    chooseType(panel.get(), type);
    panel->rotateZBox()->setValue(z);
    // Setting Z may have started a run. It has to finish first, so that the drag item has its
    // final size and the spy below counts only what the drag causes.
    QTRY_VERIFY(!panel->isBusy());
    // A changed Z enables the reset button. It is switched off by hand so that finding it enabled
    // after the drag proves that the drag did it.
    panel->resetButton()->setEnabled(false);
    QSignalSpy runs(panel->processor(), &FilterProcessor::processRequested);
    // The drag item has the size of the last result: the placeholder render hands the photo back.
    QCOMPARE(panel->preview()->item()->rect().size(), QSizeF(120, 80));
    // Both fractions are multiplied by 120, also the vertical one, because turns are measured
    // against the longer side and not against the height of 80.
    drag(panel.get(), QPointF(0, 0), QPointF(fraction.x() * 120, fraction.y() * 120));
    QCOMPARE(panel->rotateYBox()->intValue(), rotateX);
    QCOMPARE(panel->rotateXBox()->intValue(), rotateY);
    QCOMPARE(panel->currentAction().value("rotateX").toInt(), rotateX);
    QCOMPARE(panel->currentAction().value("rotateY").toInt(), rotateY);
    QVERIFY(panel->resetButton()->isEnabled());
    // The run is requested from the event loop some time after the drag, so it is waited for and
    // not read at once.
    QTRY_VERIFY(runs.count() >= 1);
    // Argument 3 of processRequested is the action and argument 2 the source image.
    const ActionProperty sent = runs.last().at(3).value<ActionProperty>();
    QCOMPARE(sent.value("rotateX").toInt(), rotateX);
    QCOMPARE(sent.value("rotateY").toInt(), rotateY);
    // The turn is remembered for the type.
    chooseType(panel.get(), type == 1 ? 3 : 1);
    // Back again after a visit to another type: the torus when the sphere is being tested, the
    // sphere otherwise.
    chooseType(panel.get(), type);
    QCOMPARE(panel->rotateYBox()->intValue(), rotateX);
    QCOMPARE(panel->rotateXBox()->intValue(), rotateY);
    QTRY_VERIFY(!panel->isBusy());
    panel->reject();
}

void Test3DPanel::dragOverAnEmptyResultTurnsNothing()
{
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    // No run may be left over, or its result would replace the empty one set next and give the
    // drag item a size again.
    QTRY_VERIFY(!panel->isBusy());
    // A render that came back empty leaves a drag item without size.
    panel->onProcessFinished(QImage(), ActionProperty(QStringLiteral("3D"), QVariantMap()), 0);
    QCOMPARE(panel->preview()->item()->rect().size(), QSizeF(0, 0));
    // Turns are measured against the drag item's longer side, which is 0 here. There is nothing to
    // measure by, so the gallery wrap's 40 and 40 must stay as they are.
    drag(panel.get(), QPointF(0, 0), QPointF(50, 30));
    QCOMPARE(panel->rotateYBox()->intValue(), 40);
    QCOMPARE(panel->rotateXBox()->intValue(), 40);
    QTRY_VERIFY(!panel->isBusy());
    panel->reject();
}

void Test3DPanel::resetRestoresAllButTypeAndBackground()
{
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    chooseType(panel.get(), Editor3DPanel::Sphere);
    // The sphere is turned and then left, so that the end of the test can tell whether reset also
    // reaches types that are not showing.
    panel->rotateXBox()->setValue(100);
    chooseType(panel.get(), Editor3DPanel::Cube);
    panel->rotateYBox()->setValue(-80);
    panel->cubeTypeBox()->setCurrentIndex(3);
    panel->colorButton()->setColor(QColor(10, 20, 30));
    panel->roundBox()->setValue(20);
    panel->offsetXBox()->setValue(-70);
    panel->offsetYBox()->setValue(30);
    panel->directionBox()->setValue(90);
    panel->intensityBox()->setValue(80);
    panel->shininessBox()->setValue(10);
    panel->lightnessBox()->setValue(90);
    const QString brush = CoBrush(QColor(0, 0, 255), QString(), 100).toString();
    panel->backgroundButton()->setBrush(brush);
    QVERIFY(panel->colorButton()->isVisibleTo(panel.get()));
    QVERIFY(panel->resetButton()->isEnabled());

    // The spy starts after all the changes above, but their runs may be requested late; it shows
    // that the panel goes on rendering, not how many runs the reset itself makes.
    QSignalSpy runs(panel->processor(), &FilterProcessor::processRequested);
    panel->resetButton()->click();
    QVERIFY(!panel->resetButton()->isEnabled());
    QCOMPARE(panel->typeGroup()->checkedId(), int(Editor3DPanel::Cube));
    QCOMPARE(panel->rotateYBox()->intValue(), 45);
    QCOMPARE(panel->rotateXBox()->intValue(), 45);
    QCOMPARE(panel->cubeTypeBox()->currentIndex(), 0);
    QVERIFY(!panel->colorButton()->isVisibleTo(panel.get()));
    // The spacer takes the colour button's place whenever the button is hidden, so exactly one of
    // the two is visible.
    QVERIFY(panel->colorSpacer()->isVisibleTo(panel.get()));
    QCOMPARE(panel->colorButton()->color(), QColor(255, 255, 255, 255));
    QCOMPARE(panel->roundBox()->intValue(), 0);
    QCOMPARE(panel->offsetXBox()->intValue(), 0);
    QCOMPARE(panel->offsetYBox()->intValue(), 0);
    QCOMPARE(panel->directionBox()->intValue(), 0);
    QCOMPARE(panel->intensityBox()->intValue(), 50);
    QCOMPARE(panel->shininessBox()->intValue(), 150);
    QCOMPARE(panel->lightnessBox()->intValue(), 50);
    // The blue fill set above survives: the background is not among the values that reset
    // restores.
    QCOMPARE(CoBrush(panel->backgroundButton()->brush()).color(), QColor(0, 0, 255));
    // Every type is back at its first turn.
    chooseType(panel.get(), Editor3DPanel::Sphere);
    // 0 and not 100: the remembered turn of a type that was not showing is cleared too.
    QCOMPARE(panel->rotateXBox()->intValue(), 0);
    const ActionProperty action = panel->currentAction();
    QCOMPARE(action.value("offsetX").toInt(), 0);
    QCOMPARE(action.value("backgroundBrush").toString(), panel->backgroundButton()->brush());
    QTRY_VERIFY(runs.count() >= 1);
    QTRY_VERIFY(!panel->isBusy());
    panel->reject();
}

void Test3DPanel::fourthCubeTypeShowsTheColourButton()
{
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    chooseType(panel.get(), Editor3DPanel::Cube);
    QCOMPARE(panel->cubeTypeBox()->count(), 4);
    // The labels count from 1 while the stored "cubetype" counts from 0, so index 3 reads as type
    // 4.
    QCOMPARE(panel->cubeTypeBox()->itemText(3), Editor3DPanel::tr("type") + QStringLiteral(" 4"));
    QVERIFY(!panel->colorButton()->isVisibleTo(panel.get()));
    panel->cubeTypeBox()->setCurrentIndex(3);
    QVERIFY(panel->colorButton()->isVisibleTo(panel.get()));
    QVERIFY(!panel->colorSpacer()->isVisibleTo(panel.get()));
    // Not a change reset would undo on its own.
    QVERIFY(!panel->resetButton()->isEnabled());
    // As the colour popup reports a pick.
    panel->colorButton()->onColorChanged(QColor(0, 128, 0, 200));
    // A picked colour, unlike the cube type alone, is a change that enables reset.
    QVERIFY(panel->resetButton()->isEnabled());
    QCOMPARE(panel->currentAction().value("cubetype").toInt(), 3);
    QCOMPARE(panel->currentAction().value("color").value<QColor>(), QColor(0, 128, 0, 200));
    panel->cubeTypeBox()->setCurrentIndex(1);
    QVERIFY(!panel->colorButton()->isVisibleTo(panel.get()));
    QTRY_VERIFY(!panel->isBusy());
    panel->reject();
}

void Test3DPanel::initialActionIsRestored()
{
    Fixture f(photo(120, 80));
    const QString brush = CoBrush(QColor(10, 200, 30), QString(), 100).toString();
    // Whole numbers here, though a panel's own action holds them as doubles; restoring must read
    // both.
    const QVariantMap lights{{"brightness", 70}, {"direction", -45}, {"intensity", 20}, {"shininess", 250}};
    // Every value lies inside its range and differs from the cube's first one, so a key that is
    // not restored shows up as a default.
    auto cube = f.open(ActionProperty("3D", {{"mode", 2}, {"rotateX", -70}, {"rotateY", 80}, {"rotateZ", 33},
                                             {"offsetX", 25}, {"offsetY", -15}, {"lights", lights},
                                             {"roundness", 12}, {"cubetype", 3},
                                             {"color", QColor(200, 0, 0, 128)}, {"backgroundBrush", brush}}));
    QVERIFY(settled(cube.get()));
    QCOMPARE(cube->typeGroup()->checkedId(), 2);
    QCOMPARE(cube->rotateYBox()->intValue(), -70);
    QCOMPARE(cube->rotateXBox()->intValue(), 80);
    QCOMPARE(cube->rotateZBox()->intValue(), 33);
    QCOMPARE(cube->offsetXBox()->intValue(), 25);
    QCOMPARE(cube->offsetYBox()->intValue(), -15);
    QCOMPARE(cube->lightnessBox()->intValue(), 70);
    QCOMPARE(cube->directionBox()->intValue(), -45);
    QCOMPARE(cube->intensityBox()->intValue(), 20);
    QCOMPARE(cube->shininessBox()->intValue(), 250);
    QCOMPARE(cube->roundBox()->intValue(), 12);
    QCOMPARE(cube->cubeTypeBox()->currentData().toInt(), 3);
    QVERIFY(cube->colorButton()->isVisibleTo(cube.get()));
    QCOMPARE(cube->colorButton()->color(), QColor(200, 0, 0, 128));
    QVERIFY(cube->cubeGroup()->isVisibleTo(cube.get()));
    QCOMPARE(CoBrush(cube->backgroundButton()->brush()).color(), QColor(10, 200, 30));
    // The restored values are what the first render gets.
    const ActionProperty action = cube->currentAction();
    QCOMPARE(action.value("rotateX").toInt(), -70);
    QCOMPARE(action.value("cubetype").toInt(), 3);
    QCOMPARE(action.value("color").value<QColor>(), QColor(200, 0, 0, 128));
    // The restored turn belongs to the cube; other types keep theirs.
    chooseType(cube.get(), Editor3DPanel::GalleryWrap);
    // The gallery wrap was not part of the stored action and still has its first turn of 40.
    QCOMPARE(cube->rotateXBox()->intValue(), 40);
    chooseType(cube.get(), Editor3DPanel::Cube);
    QCOMPARE(cube->rotateXBox()->intValue(), 80);
    QTRY_VERIFY(!cube->isBusy());
    cube->reject();

    // Only the type and its own option are stored; opening must manage with the other keys
    // missing.
    auto cone = f.open(ActionProperty("3D", {{"mode", 4}, {"height", 90}}));
    QVERIFY(settled(cone.get()));
    QCOMPARE(cone->heightBox()->intValue(), 90);
    QVERIFY(cone->heightGroup()->isVisibleTo(cone.get()));
    QTRY_VERIFY(!cone->isBusy());
    cone->reject();

    auto wrap = f.open(ActionProperty("3D", {{"mode", 0}, {"thickness", 20}, {"rotateX", 5}}));
    QVERIFY(settled(wrap.get()));
    QCOMPARE(wrap->thicknessBox()->intValue(), 20);
    QCOMPARE(wrap->rotateYBox()->intValue(), 5);
    QTRY_VERIFY(!wrap->isBusy());
    wrap->reject();
}

void Test3DPanel::storedValuesOutsideTheRangesAreKeptInside_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVariantMap>("stored");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("rotateX");
    QTest::addColumn<int>("rotateY");
    QTest::addColumn<int>("offsetX");
    QTest::addColumn<int>("lightness");
    // 1e300 and -500 end at the square's limits of 40 and -40. No lights are stored, so the
    // brightness reads as 0 and is raised to the box's lowest value, 10.
    QTest::newRow("turns past the square's limit") << QVariantMap{{"mode", 8}, {"rotateX", 1e300}, {"rotateY", -500}}
                                                   << 8 << 40 << -40 << 0 << 10;
    QTest::newRow("not numbers and infinities read as 0, the lightness its lowest")
        << QVariantMap{{"mode", 1}, {"rotateX", nan}, {"rotateY", inf}, {"offsetX", nan},
                       {"lights", QVariantMap{{"brightness", nan}}}}
        << 1 << 0 << 0 << 0 << 10;
    // Type 5 has no button, so type 0 is chosen, and the remaining values are still used: the turn
    // of 10 stays, and the offset of 300 is cut to 100.
    QTest::newRow("a type without a button is the gallery wrap")
        << QVariantMap{{"mode", 5}, {"rotateX", 10}, {"offsetX", 300}, {"lights", QVariantMap{{"brightness", 77}}}}
        << 0 << 10 << 0 << 100 << 77;
    // A turn missing from a stored action reads as 0 and not as the gallery wrap's first 40; the
    // 40 is for a panel opened without a stored action.
    QTest::newRow("a type past the table") << QVariantMap{{"mode", 1e12}, {"rotateY", -12}} << 0 << 0 << -12 << 0
                                           << 10;
    QTest::newRow("a page type") << QVariantMap{{"mode", 12}, {"offsetX", -1e9}} << 0 << 0 << 0 << -100 << 10;
}

void Test3DPanel::storedValuesOutsideTheRangesAreKeptInside()
{
    QFETCH(QVariantMap, stored);
    QFETCH(int, type);
    QFETCH(int, rotateX);
    QFETCH(int, rotateY);
    QFETCH(int, offsetX);
    QFETCH(int, lightness);
    Fixture f(photo(120, 80));
    // Added to every row: a cube type far outside the range of int must not disturb opening, even
    // for types that do not use it.
    stored.insert("cubetype", 1e20);
    auto panel = f.open(ActionProperty("3D", stored));
    QVERIFY(settled(panel.get()));
    QCOMPARE(panel->typeGroup()->checkedId(), type);
    QCOMPARE(panel->rotateYBox()->intValue(), rotateX);
    QCOMPARE(panel->rotateXBox()->intValue(), rotateY);
    QCOMPARE(panel->offsetXBox()->intValue(), offsetX);
    QCOMPARE(panel->lightnessBox()->intValue(), lightness);
    // The action is built from the limited values, so numbers out of range do not get from an old
    // action into a new one.
    const ActionProperty action = panel->currentAction();
    QCOMPARE(action.value("mode").toInt(), type);
    QCOMPARE(action.value("rotateX").toInt(), rotateX);
    QCOMPARE(action.value("rotateY").toInt(), rotateY);
    QCOMPARE(action.value("lights").toMap().value("brightness").toInt(), lightness);
    QTRY_VERIFY(!panel->isBusy());
    panel->reject();
}

void Test3DPanel::smallPhotoIsPreviewedWithoutScaling()
{
    Fixture f(photo(300, 200));
    auto panel = f.open();
    // No scale run: the source is there as soon as the panel shows.
    QCOMPARE(panel->previewSource().size(), QSize(300, 200));
    // Centred on the origin: half of 300 and half of 200 to the left and above.
    QCOMPARE(panel->preview()->item()->rect(), QRectF(-150, -100, 300, 200));
    QTRY_VERIFY(!panel->isBusy());
    panel->reject();
}

void Test3DPanel::largePhotoIsPreviewedOnAScaledCopy()
{
    Fixture f(photo(6000, 300));
    auto panel = f.open();
    // The scaled copy is made by a run in the background, and the event loop has not turned since
    // open, so there is no source yet.
    QVERIFY(panel->previewSource().isNull());
    QVERIFY(settled(panel.get()));
    QCOMPARE(panel->previewSource().size(), fitted(QSize(6000, 300), &f.host));
    // Makes sure that scaling really took place, since on a very wide screen the expected size
    // would be the photo's own.
    QVERIFY(panel->previewSource().width() < 6000);
    panel->reject();
}

void Test3DPanel::previewRunsCarryDisplayAndApplyDoesNot()
{
    Fixture f(photo(120, 80));
    auto panel = f.open();
    // The first request comes from the event loop, so a spy set up after open but before settled
    // still catches it.
    QSignalSpy runs(panel->processor(), &FilterProcessor::processRequested);
    QVERIFY(settled(panel.get()));
    QTRY_VERIFY(runs.count() >= 1);
    const ActionProperty sent = runs.last().at(3).value<ActionProperty>();
    QCOMPARE(sent.name(), QStringLiteral("3D"));
    QVERIFY(sent.value("display").toBool());
    QCOMPARE(runs.last().at(2).value<QImage>().size(), QSize(120, 80));
    QTRY_VERIFY(!panel->lastResult().isNull());
    panel->offsetYBox()->setValue(-60);
    // Polls the latest request, as a moved slider is not passed on at once.
    QTRY_VERIFY(runs.last().at(3).value<ActionProperty>().value("offsetY").toInt() == -60);
    QTRY_VERIFY(!panel->isBusy());
    QSignalSpy finished(panel.get(), &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    const ActionProperty result = panel->actionProperty();
    QCOMPARE(result.name(), QStringLiteral("3D"));
    // "display" marks a preview run. It must not get into the recorded action, which is also used
    // for the full-size picture.
    QVERIFY(!result.contains("display"));
    QCOMPARE(result.value("offsetY").toInt(), -60);
    QCOMPARE(result.value("mode").toInt(), 0);
}

void Test3DPanel::compareShowsTheSourceAndKeepsTheDragItem()
{
    Fixture f(photo(120, 80, QColor(0, 0, 200)));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    QTRY_VERIFY(!panel->lastResult().isNull());
    // A result of another size, as a render gives.
    QImage result = photo(90, 90, QColor(0, 200, 0));
    // Stands in for a render by calling the handler directly: a green 90 x 90 result against the
    // blue 120 x 80 source, so colour and size both tell them apart.
    panel->onProcessFinished(result, ActionProperty(QStringLiteral("3D"), QVariantMap()), 0);
    QCOMPARE(panel->preview()->item()->rect().size(), QSizeF(90, 90));
    panel->onComparePress();
    QCOMPARE(panel->preview()->image().size(), QSize(120, 80));
    QCOMPARE(panel->preview()->image().pixel(5, 5), qRgb(0, 0, 200));
    // Only the picture changes while comparing. The drag item keeps the result's size, so the
    // measure for turning stays the same.
    QCOMPARE(panel->preview()->item()->rect().size(), QSizeF(90, 90));
    panel->onCompareRelease();
    QCOMPARE(panel->preview()->image().pixel(5, 5), qRgb(0, 200, 0));
    QCOMPARE(panel->preview()->item()->rect().size(), QSizeF(90, 90));
    panel->reject();
}

void Test3DPanel::backgroundFillIsStoredOnCancel()
{
    Fixture f(photo(120, 80));
    auto panel = f.open();
    QVERIFY(settled(panel.get()));
    const QString brush = CoBrush(QColor(250, 10, 10), QString(), 100).toString();
    panel->backgroundButton()->setBrush(brush);
    QSignalSpy finished(panel.get(), &EditorPanel::finished);
    panel->cancelButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    // Compared with what the button returns and not with the string set above, so a rewritten but
    // equal form of the brush is accepted.
    QCOMPARE(CoConfigStore::stringValue(kBackgroundKey), panel->backgroundButton()->brush());
    QVERIFY(!CoConfigStore::stringValue(kBackgroundKey).isEmpty());
    // A new panel in the same process picks up the stored fill, although the panel before it was
    // cancelled.
    auto next = f.open();
    QCOMPARE(next->backgroundButton()->brush(), panel->backgroundButton()->brush());
    QVERIFY(settled(next.get()));
    next->reject();
}

void Test3DPanel::applyRecordsTheActionThroughTheBasicMode()
{
    EditorWidget page;
    page.setWaitingWidget(new CoWaitingWidget(&page));
    page.resize(1100, 800);
    page.show();
    page.document()->openImage(QStringLiteral("/nowhere"), QStringLiteral("photo.png"), IMG::Image(photo(100, 60)));
    EditorArea* area = page.area();
    QTRY_VERIFY_WITH_TIMEOUT(!area->imageItem()->image().isNull(), 10000);
    const int entries = area->historyManager()->count();
    area->topFrame()->basicMode()->dispatchAction(QStringLiteral("3DObject"), QStringLiteral("3D Object"),
                                                  ActionProperty());
    auto* panel = qobject_cast<Editor3DPanel*>(EditorPanel::visiblePanel());
    QVERIFY(panel);
    QCOMPARE(panel->property("_id").toString(), QStringLiteral("3DObject"));
    QVERIFY(settled(panel));
    chooseType(panel, Editor3DPanel::Torus);
    QTRY_VERIFY(!panel->isBusy());
    panel->applyButton()->click();
    // Exactly one entry more: previews leave no trace in the history.
    QTRY_COMPARE_WITH_TIMEOUT(area->historyManager()->count(), entries + 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!area->isWaiting(), 10000);
    const ActionProperty last = area->historyManager()->actionList(false).last();
    QCOMPARE(last.name(), QStringLiteral("3D"));
    QCOMPARE(last.macroId(), QStringLiteral("BASIC_3DObject"));
    QCOMPARE(last.id(), QStringLiteral("3DObject"));
    QCOMPARE(last.text(), EditorBasicMode::tr("filter/3dobject"));
    QCOMPARE(last.value("mode").toInt(), 3);
    // The torus's first turn, untouched by the test, is recorded as it stands.
    QCOMPARE(last.value("rotateX").toInt(), -60);
    QVERIFY(!last.contains("display"));
}

void Test3DPanel::withoutOpenGlTheSourceComesBack()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("OpenGL may be usable on this platform");
    QVERIFY(registerBundle());
    // An empty message, posted only so that the toast holder exists and the spy has something to
    // connect to.
    CoToastHolder::postMessage(QPoint(), QString());
    QVERIFY(CoToastHolder::holder());
    QSignalSpy toasts(CoToastHolder::holder(), &CoToastHolder::requested);
    Fixture f(photo(96, 64, kRed));
    auto panel = f.open(ActionProperty("3D", {{"mode", 1}}));
    QVERIFY(settled(panel.get()));
    QTRY_VERIFY_WITH_TIMEOUT(!panel->lastResult().isNull() && !panel->isBusy(), 20000);
    // Without OpenGL the run hands the source back unchanged, and the panel treats that as a
    // result like any other.
    QCOMPARE(panel->lastResult(), panel->previewSource());
    QCOMPARE(panel->preview()->item()->rect().size(), QSizeF(96, 64));
    QTRY_VERIFY(!toasts.isEmpty());
    // Argument 1 of the request is the text of the toast.
    QVERIFY2(isOpenGlErrorText(toasts.last().at(1).toString()), qPrintable(toasts.last().at(1).toString()));
    // The panel itself reports nothing more: it can still be applied.
    QSignalSpy finished(panel.get(), &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
}

void Test3DPanel::rendersOnARealXServer()
{
    DMX_REQUIRE_XVFB();
    // Starts this program again with the switch on an X server of its own; the checks are in
    // runRenderChild, and its exit code decides.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1024x768x24"), {QString::fromLatin1(RenderSwitch)}));
}

// Written out instead of using QTEST_MAIN, because the program has two roles: the tests, or the
// render child when the switch is given.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Done before either role starts, since actions travel as QVariants through signals and spies.
    ActionProperty::registerMetaType();
    // Looked at before Qt Test gets the arguments, as it would refuse a switch it does not know.
    if (argc >= 2 && qstrcmp(argv[1], RenderSwitch) == 0) {
        // The child does not run initTestCase, so it has to switch to the test folders itself.
        QStandardPaths::setTestModeEnabled(true);
        const int code = runRenderChild();
        if (code != 0)
            qWarning("3D render child failed with %d", code);
        return code;
    }
    Test3DPanel test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_3dpanel.moc"
