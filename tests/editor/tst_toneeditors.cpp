// The curve and levels editors driven by mouse, key and drop events, and the curves and levels
// pages inside a real editor area.
#include "PropertyPageSupport.h"
#include "editor/area/EditorArea.h"
#include "TestSupport.h"

#include "common/shell/CoLanguage.h"
#include "editor/pagebase/EditorPropertyBox.h"

#include "common/pickers/Curve.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/EditorCurveFrame.h"
#include "editor/color/EditorLevelFrame.h"
#include "editor/shell/sidemenu/EditorSideFrame.h"
#include "EditorPageFixture.h"
#include "editor/color/EditorPropertyCurve.h"
#include "editor/color/EditorPropertyLevel.h"
#include "editor/color/FilterCurveWorker.h"
#include "editor/color/FilterLevelWorker.h"
#include "editor/workers/Level.h"
#include "editor/core/HistoryManager.h"
#include "editor/document/EditorDocument.h"
#include "editor/document/EditorSaver.h"
#include "editor/macro/MacroFile.h"
#include "editor/project/ProjectReader.h"
#include "image/Image.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/pagebase/HistogramFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QScreen>
#include <QAbstractSpinBox>
#include <QDoubleSpinBox>
#include <QMimeData>
#include <QSignalSpy>
#include <cmath>
#include <QVBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>

namespace {

// Builds the event as Qt would deliver it and runs the handler at once, since sendEvent() returns
// after the widget has dealt with it. A move carries no button of its own; what tells a drag from
// a hover is the set of held buttons.
void send(QWidget* w, QEvent::Type type, const QPointF& pos, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, w->mapToGlobal(pos.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

void press(QWidget* w, const QPointF& pos) { send(w, QEvent::MouseButtonPress, pos, Qt::LeftButton); }
void drag(QWidget* w, const QPointF& pos) { send(w, QEvent::MouseMove, pos, Qt::LeftButton); }
// The same move with no button held, as a pointer passing over the widget. It is sent straight to
// the widget, whether or not mouse tracking is on.
void hover(QWidget* w, const QPointF& pos) { send(w, QEvent::MouseMove, pos, Qt::NoButton); }
void release(QWidget* w, const QPointF& pos) { send(w, QEvent::MouseButtonRelease, pos, Qt::NoButton); }

// In a 280 x 280 frame the plot is 256 x 256 from (12, 12): one pixel per value.
QPointF at(int x, int y)
{
    // Screen y grows downwards while curve values grow upwards, so y is flipped: at(0, 0) is (12,
    // 268) and at(128, 64) is (140, 204).
    return QPointF(12 + x, 12 + 256 - y);
}

QString pointsOf(const EditorCurveFrame& frame, int channel)
{
    return frame.curve().channel(channel)->toText();
}

// Plays a drag as two events. As in a real one, a refused enter means that no drop is sent. The
// result says whether the drop was accepted, not whether a preset was read: curveDropsPresets()
// gets true for an unreadable file whose name fits.
bool dropOnto(QWidget* w, const QList<QUrl>& urls, bool* entered = nullptr)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (entered)
        *entered = enter.isAccepted();
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

// A macro step replayed by the catalogue's worker alone, on its own band threads.
QImage replayStep(const QString& id, const QImage& image, const QVariantMap& parameters)
{
    // The worker belongs to the shared catalogue. It gets a local controller for this run, and the
    // previous one must go back before the function returns, or the worker would keep a pointer to
    // a destroyed object.
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker(id);
    if (!worker)
        return QImage();
    FilterWorkerController controller(4);
    FilterWorkerController* previous = worker->controller();
    worker->setController(&controller);
    const QImage result = worker->process(image, parameters, 0, 100);
    worker->setController(previous);
    return result;
}

// Slider x of a level value.
double sx(float value)
{
    // Asks the slider for its own mapping, so the tests hold whatever margin and scale it draws
    // with. Fractions are allowed, such as 63.75 for a quarter of the range.
    return EditorLevelFrame_Slider::positionOf(value);
}

// A photo with a little of everything, so histograms and tables have something to show.
QImage photo(int w = 96, int h = 64)
{
    // Red rises from 0 to 255 across the width, green down the height, and blue repeats along the
    // diagonals. Dividing by w - 1 makes the last column exactly 255 and needs w and h to be at
    // least 2. In the default size, pixel (40, 30) has red 40 * 255 / 95 = 107. qRgb() is opaque,
    // so the premultiplied format changes no colour.
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 255) / (w - 1), (y * 255) / (h - 1), ((x + y) * 5) & 0xff));
    }
    return image;
}

QImage premultiplied(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool settled(EditorPropertyWidget& page)
{
    return page.runsInFlight() == 0 && !page.isProcessing();
}

// The page's own preview has arrived (not only the histogram run before it).
bool previewed(EditorPropertyWidget& page, const QString& name)
{
    return settled(page) && page.lastProperty().name() == name;
}


const char* const ChildSwitch = "--under-xvfb";
const QColor PhotoColour(200, 60, 40);

// Under a real X server: a photo in an editor with the curves or levels page standing at its
// right, its preview applied. Two notes name what the shot must show: the editor widget with
// its drawn colour, and a patch of the photo with the filtered colour.
int runChild(const QString& action, const QString& output)
{
    // Returns the child's exit code: 0 when the shot is saved, 1 when it is not, 2 without the
    // page, 3 when the window is not exposed, 4 when the preview does not come within 20 seconds,
    // 5 when a note cannot be written.
    CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
    CoLanguage::loadLanguage("en");
    // initTestCase() belongs to the test run, so the child registers the two types itself before
    // they travel in an ActionProperty.
    Curve::registerMetaType();
    Level::registerMetaType();
    HostPage host;
    host.resize(1240, 760);
    auto* area = new EditorArea(&host, &host);
    area->resize(host.size());
    const QImage image = filledPhoto(QSize(640, 480), PhotoColour.rgb());
    area->setImage(image, 0);
    area->historyManager()->reset(nullptr, image, area->stateMap());
    // The page stands in the area's page box, as the editor shows it.
    EditorPropertyBox* box = area->propertyBox();
    EditorPropertyWidget* page = box->page(action);
    if (!page)
        return 2;
    QWidget* drawn = nullptr;
    ActionProperty property;
    QColor drawnColour;
    QColor filtered;
    if (action == QLatin1String("Curve")) {
        Curve curve;
        // The line from (0, 255) to (255, 0) inverts: at amount 100 the photo's 200, 60, 40 become
        // 55, 195, 215.
        curve.channel(0)->points = {{0, 255}, {255, 0}};
        property = ActionProperty(action, {{"curve", QVariant::fromValue(curve)}, {"amount", 100}});
        // The end handles of the master channel are filled in its grey.
        drawn = static_cast<EditorPropertyCurve*>(page)->curveFrame();
        drawnColour = QColor(128, 128, 128);
        filtered = QColor(55, 195, 215);
    } else {
        Level level;
        // Output high 100 scales by 100 / 255: 200 gives 78.4, 60 gives 23.5 and 40 gives 15.7,
        // hence 78, 24, 16.
        level.channel(0)->setOutputHigh(100);
        property = ActionProperty(action, {{"level", QVariant::fromValue(level)}});
        // The input slider's frame.
        drawn = static_cast<EditorPropertyLevel*>(page)->levelFrame()->inputSlider();
        drawnColour = QColor(102, 102, 102);
        filtered = QColor(78, 24, 16);
    }
    host.show();
    if (!QTest::qWaitForWindowExposed(&host))
        return 3;
    box->showPropertyWidget(action, property);
    if (!QTest::qWaitFor([&]() { return previewed(*page, action); }, 20000))
        return 4;
    QTest::qWait(300);
    const QRect widgetRect(drawn->mapToGlobal(QPoint(0, 0)), drawn->size());
    // A 40 x 40 patch that starts 200 pixels left of the area's middle and is centred on its
    // height, clear of the page at the right.
    const QRect photoRect(area->mapToGlobal(QPoint(area->width() / 2 - 200, area->height() / 2 - 20)), QSize(40, 40));
    if (!TestSupport::writeCellNote(output, widgetRect, drawnColour)
        || !TestSupport::writeCellNote(output + ".photo", photoRect, filtered))
        return 5;
    // Grabs again until more than 800 of the patch's 1600 pixels are near the filtered colour, the
    // same half that screenshots() asks of the saved shot.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, photoRect, filtered, 12) > 800;
    });
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// The frame tests build an editor frame alone and send events straight to it; the page tests put a
// page into an editor area and wait for its runs. A slot named with _data supplies the rows for
// the slot of the same name, which builds its objects afresh for each row.
class TestToneEditors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        Curve::registerMetaType();
        Level::registerMetaType();
    }

    // ---- curve editor ----

    void curvePressAddsOrGrabs_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<QString>("points");
        // active is the input value of the point being edited, not its index; the frame reports -1
        // when there is none.
        QTest::addColumn<int>("active");
        QTest::newRow("an empty grid gets a third point") << "0,0,255,255" << at(128, 64) << "0,0,128,64,255,255"
                                                          << 128;
        // The press is 98 pixels from the point but on the same input. A curve holds one output
        // per input, so the point jumps to 30 instead of getting a twin.
        QTest::newRow("on the vertical of a far point it moves")
            << "0,0,128,128,255,255" << at(128, 30) << "0,0,128,30,255,255" << 128;
        // Within reach the point is taken without moving: its input stays 128 although the pointer
        // stands at 139.
        QTest::newRow("11 px away grabs the point") << "0,0,128,128,255,255" << (at(128, 128) + QPointF(11, 0))
                                                   << "0,0,128,128,255,255" << 128;
        // One pixel further is out of reach, so a new point appears at 128 + 12 = 140.
        QTest::newRow("12 px away adds a point") << "0,0,128,128,255,255" << (at(128, 128) + QPointF(12, 0))
                                                << "0,0,128,128,140,128,255,255" << 140;
        // x = 2 lies 10 pixels left of the plot and is held to input 0; y = 140 gives 268 - 140 =
        // 128. Input 0 already has a point, so its output changes and no third point appears.
        QTest::newRow("the margin adds at the edge") << "0,0,255,255" << QPointF(2, 140) << "0,128,255,255" << 0;
    }
    void curvePressAddsOrGrabs()
    {
        QFETCH(QString, start);
        QFETCH(QPointF, pointer);
        QFETCH(QString, points);
        QFETCH(int, active);
        EditorCurveFrame frame;
        frame.resize(280, 280);
        Curve curve;
        curve.channel(0)->fromVariant(start);
        frame.setCurve(curve);
        QSignalSpy changed(&frame, &EditorCurveFrame::curveChanged);
        press(&frame, pointer);
        QCOMPARE(pointsOf(frame, 0), points);
        QCOMPARE(frame.activePoint(), active);
        QCOMPARE(changed.count(), 1);
        QVERIFY(frame.isDragging());
    }

    void curveDragStopsAtTheNeighbours_data()
    {
        // The targets lie outside the widget, where a held mouse can go. Input is held one step
        // off both neighbours, 0 and 255, so 1 to 254 remain and points cannot swap or merge;
        // output is held to 0 to 255.
        QTest::addColumn<QPointF>("target");
        QTest::addColumn<QString>("points");
        QTest::newRow("far left stops at x 1") << QPointF(-300, at(0, 128).y()) << "0,0,1,128,255,255";
        QTest::newRow("far right stops at x 254") << QPointF(700, at(0, 128).y()) << "0,0,254,128,255,255";
        QTest::newRow("above the widget gives y 255") << QPointF(at(128, 0).x(), -200) << "0,0,128,255,255,255";
        QTest::newRow("below the widget gives y 0") << QPointF(at(128, 0).x(), 900) << "0,0,128,0,255,255";
    }
    void curveDragStopsAtTheNeighbours()
    {
        QFETCH(QPointF, target);
        QFETCH(QString, points);
        EditorCurveFrame frame;
        frame.resize(280, 280);
        Curve curve;
        curve.channel(0)->fromVariant("0,0,128,128,255,255");
        frame.setCurve(curve);
        press(&frame, at(128, 128));
        drag(&frame, target);
        release(&frame, target);
        QCOMPARE(pointsOf(frame, 0), points);
        QCOMPARE(frame.undoCount(), 1);
    }

    void curveUndoRedoPerChannel()
    {
        EditorCurveFrame frame;
        frame.resize(280, 280);
        // The signal carries the channel, its undo count, its redo count and whether that channel
        // differs from the straight line.
        QSignalSpy state(&frame, &EditorCurveFrame::curveStateChanged);
        frame.setChannel(1);
        // The press adds a point at output 150 and the drag lifts it to 170; both belong to one
        // gesture and thus to one undo step.
        press(&frame, at(100, 150));
        drag(&frame, at(100, 170));
        release(&frame, at(100, 170));
        press(&frame, at(200, 210));
        release(&frame, at(200, 210));
        QCOMPARE(pointsOf(frame, 1), QStringLiteral("0,0,100,170,200,210,255,255"));
        QCOMPARE(frame.undoCount(), 2);
        QCOMPARE(state.last().at(0).toInt(), 1);
        QCOMPARE(state.last().at(1).toInt(), 2);
        QCOMPARE(state.last().at(3).toBool(), true);
        frame.undo();
        QCOMPARE(pointsOf(frame, 1), QStringLiteral("0,0,100,170,255,255"));
        QCOMPARE(state.last().at(2).toInt(), 1);
        // Green has its own, empty history.
        frame.setChannel(2);
        QCOMPARE(state.last(), QVariantList({2, 0, 0, false}));
        // Undo on an empty history does nothing; it must not reach into the steps of channel 1.
        frame.undo();
        QCOMPARE(pointsOf(frame, 2), QStringLiteral("0,0,255,255"));
        frame.setChannel(1);
        frame.redo();
        QCOMPARE(pointsOf(frame, 1), QStringLiteral("0,0,100,170,200,210,255,255"));
        QCOMPARE(state.last(), QVariantList({1, 2, 0, true}));
        // setCurve leaves the counts alone.
        frame.setCurve(Curve());
        QCOMPARE(frame.undoCount(), 2);
        QCOMPARE(frame.redoCount(), 0);
        // Reset records the straight line against the bent snapshot.
        frame.resetChannel();
        QCOMPARE(frame.undoCount(), 3);
        // reset() goes back to channel 0, whose counts are 0 and whose line is straight, whereas
        // resetChannel() stays on channel 1 and records a step.
        frame.reset();
        QCOMPARE(state.last(), QVariantList({0, 0, 0, false}));
    }

    void curveDragBackToTheStartAddsNoHistory()
    {
        EditorCurveFrame frame;
        frame.resize(280, 280);
        // The new frame starts with the straight line, so this press adds a point and accounts for
        // the first undo step.
        press(&frame, at(128, 128));
        release(&frame, at(128, 128));
        QCOMPARE(frame.undoCount(), 1);
        press(&frame, at(128, 128));
        // The path in between does not matter: the curve at the release is weighed against the one
        // at the press, and equal curves record nothing.
        drag(&frame, at(150, 90));
        QCOMPARE(pointsOf(frame, 0), QStringLiteral("0,0,150,90,255,255"));
        drag(&frame, at(128, 128));
        release(&frame, at(128, 128));
        QCOMPARE(pointsOf(frame, 0), QStringLiteral("0,0,128,128,255,255"));
        QCOMPARE(frame.undoCount(), 1);
        // A plain click on a point adds none either.
        press(&frame, at(128, 128) + QPointF(3, 2));
        release(&frame, at(128, 128) + QPointF(3, 2));
        QCOMPARE(frame.undoCount(), 1);
        QCOMPARE(frame.redoCount(), 0);
    }

    void curveDeleteKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("hovered");
        QTest::addColumn<QString>("points");
        QTest::newRow("Delete removes the middle point") << int(Qt::Key_Delete) << "0,0,128,100,255,255" << 128
                                                         << "0,0,255,255";
        QTest::newRow("Backspace removes the middle point") << int(Qt::Key_Backspace) << "0,0,128,100,255,255"
                                                            << 128 << "0,0,255,255";
        // The outer points hold the ends of the curve, so Delete leaves them; the key then changes
        // nothing and sends no signal.
        QTest::newRow("an end point stays") << int(Qt::Key_Delete) << "0,0,128,100,255,255" << 255
                                            << "0,0,128,100,255,255";
        // The hovered point is an end and the curve is at its minimum of two points; either reason
        // keeps it.
        QTest::newRow("two points stay") << int(Qt::Key_Delete) << "0,20,255,255" << 0 << "0,20,255,255";
    }
    void curveDeleteKeys()
    {
        QFETCH(int, key);
        QFETCH(QString, start);
        QFETCH(int, hovered);
        QFETCH(QString, points);
        EditorCurveFrame frame;
        frame.resize(280, 280);
        Curve curve;
        curve.channel(0)->fromVariant(start);
        frame.setCurve(curve);
        frame.show();
        // Key input belongs to the active window, so the frame is shown and activated first,
        // unlike in the mouse tests.
        frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame));
        hover(&frame, frame.pointPosition(hovered, curve.channel(0)->points.value(hovered)) + QPointF(2, 1));
        QCOMPARE(frame.activePoint(), hovered);
        QSignalSpy changed(&frame, &EditorCurveFrame::curveChanged);
        QTest::keyClick(&frame, Qt::Key(key));
        QCOMPARE(pointsOf(frame, 0), points);
        // The row's own texts tell whether the key did anything: when they are equal there is no
        // signal and the point stays active, otherwise there is one signal and no active point.
        QCOMPARE(changed.count(), points == start ? 0 : 1);
        QCOMPARE(frame.activePoint(), points == start ? hovered : -1);
    }

    void curveDropsPresets()
    {
        QTemporaryDir dir;
        Curve preset;
        preset.channel(0)->points = {{0, 10}, {255, 240}};
        preset.channel(2)->points = {{0, 0}, {90, 140}, {255, 255}};
        const QString good = dir.filePath("x.acv");
        QVERIFY(preset.saveFile(good));
        // The same bytes under an upper-case suffix. The drop compares the suffix with its case,
        // so this copy is refused although its content is good.
        QVERIFY(QFile::copy(good, dir.filePath("X.ACV")));
        QFile bad(dir.filePath("bad.acv"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // 43 bytes is both an odd length and under the 44-byte minimum, so the name is accepted
        // but reading fails.
        bad.write(QByteArray(43, '\1'));
        bad.close();

        EditorCurveFrame frame;
        frame.resize(280, 280);
        bool entered = true;
        QVERIFY(!dropOnto(&frame, {QUrl::fromLocalFile(dir.filePath("X.ACV"))}, &entered));
        QVERIFY(!entered);
        QVERIFY(!dropOnto(&frame, {QUrl("http://example.org/x.acv")}, &entered));
        QVERIFY(!frame.isChanged());

        QSignalSpy changed(&frame, &EditorCurveFrame::curveChanged);
        // Of the two files, the one with the fitting suffix is taken and the other passed over,
        // which shows in a single change signal.
        QVERIFY(dropOnto(&frame, {QUrl::fromLocalFile(dir.filePath("X.ACV")), QUrl::fromLocalFile(good)}));
        QCOMPARE(changed.count(), 1);
        QVERIFY(frame.curve().channels == preset.channels);
        // A channel gets an undo step when the preset changes it: this one bends 0 and 2 and
        // leaves 1 and 3 straight as they were.
        const int undo[4] = {1, 0, 1, 0};
        for (int k = 0; k < 4; ++k) {
            frame.setChannel(k);
            QCOMPARE(frame.undoCount(), undo[k]);
            QCOMPARE(frame.redoCount(), 0);
        }
        frame.setChannel(2);
        frame.undo();
        QVERIFY(frame.curve().channel(2)->isDefault());

        // An unreadable preset keeps what is there.
        const Curve before = frame.curve();
        // The drop is accepted by the file's name. The failed read then leaves the curve, the
        // empty undo list and the one redo step from the undo above.
        QVERIFY(dropOnto(&frame, {QUrl::fromLocalFile(bad.fileName())}));
        QVERIFY(frame.curve().channels == before.channels);
        QCOMPARE(frame.undoCount(), 0);
        QCOMPARE(frame.redoCount(), 1);
    }

    void curvePresetFiles()
    {
        QTemporaryDir dir;
        EditorCurveFrame frame;
        frame.resize(280, 280);
        Curve curve;
        curve.channel(1)->points = {{0, 0}, {60, 90}, {255, 255}};
        frame.setCurve(curve);
        const QString path = dir.filePath("saved.acv");
        QVERIFY(frame.saveCurveFile(path));
        Curve read;
        QVERIFY(read.loadFile(path));
        QVERIFY(read.channels == curve.channels);
        QVERIFY(!frame.saveCurveFile(dir.filePath("missing/folder/x.acv")));

        // A failed load keeps the curve and says nothing changed.
        QSignalSpy changed(&frame, &EditorCurveFrame::curveChanged);
        QFile broken(dir.filePath("broken.acv"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray::fromHex("0002000400020000000000ff00ff"));
        broken.close();
        QVERIFY(!frame.loadCurveFile(broken.fileName()));
        QVERIFY(frame.curve().channels == curve.channels);
        QCOMPARE(changed.count(), 0);

        // reset() straightens the curve so that the load has something to restore. Both calls
        // together send one curveChanged.
        frame.reset();
        QVERIFY(frame.loadCurveFile(path));
        QCOMPARE(changed.count(), 1);
        QVERIFY(frame.curve().channels == curve.channels);
        // The histories stay: the loaded channel is not recorded.
        frame.setChannel(1);
        // Unlike a dropped preset, which adds a step for each channel it changes, a loaded file
        // leaves the undo count at 0.
        QCOMPARE(frame.undoCount(), 0);
    }

    // A folder of preset files, good and malformed, read through the editor's load road: a file
    // that does not read keeps the curve being edited.
    void curvePresetFolder_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("master");
        // Values are written as 16-bit words, high byte first: 300 becomes 0x01 0x2c.
        auto words = [](const QVector<int>& values) {
            QByteArray out;
            for (int v : values) {
                out.append(char((v >> 8) & 0xff));
                out.append(char(v & 0xff));
            }
            return out;
        };
        // A two-point line takes 5 words, so the smallest file has 2 + 4 * 5 = 22 words or 44
        // bytes, the limit that the length rows work against.
        const QVector<int> straight{2, 0, 0, 255, 255};
        // count is the number of curves the header claims and curves the number written, so the
        // two can disagree. The master curve comes first and straight ones fill up the rest.
        auto file = [&](int version, int count, const QVector<int>& master, int curves) {
            QVector<int> all{version, count};
            all += master;
            for (int k = 1; k < curves; ++k)
                all += straight;
            return words(all);
        };
        // Points are written output first, then input.
        const QByteArray good = file(4, 4, {3, 0, 0, 200, 100, 255, 255}, 4);
        // The middle point is written as output 200, input 100, so the text shows 100 before 200.
        // The whole file has 24 words, 48 bytes.
        QTest::newRow("a good version 4 file") << good << true << "0,0,100,200,255,255";
        QTest::newRow("a good version 1 file") << file(1, 4, {2, 30, 0, 255, 255}, 4) << true << "0,30,255,255";
        QTest::newRow("a repeated input keeps the later output")
            << file(4, 4, {4, 0, 0, 50, 128, 90, 128, 255, 255}, 4) << true << "0,0,128,90,255,255";
        // 300 is the output and 999 the input of the last point; both end at 255.
        QTest::newRow("values above 255 are held to it") << file(4, 4, {2, 0, 0, 300, 999}, 4) << true << "0,0,255,255";
        // 42 bytes keep the length even, so the row tests the minimum and not the parity.
        QTest::newRow("shorter than 44 bytes") << good.left(42) << false << "";
        QTest::newRow("odd length") << good + QByteArray(1, '\0') << false << "";
        QTest::newRow("version 2") << file(2, 4, {3, 0, 0, 200, 100, 255, 255}, 4) << false << "";
        QTest::newRow("three curves") << file(4, 3, {3, 0, 0, 200, 100, 255, 255}, 4) << false << "";
        // With four curves this file would have 40 bytes and fail on its length. The fifth makes
        // it 50, so the single point is what gets it refused.
        QTest::newRow("a one-point curve") << file(4, 4, {1, 0, 0}, 5) << false << "";
        // 44 bytes reach the minimum, but the final point of the last curve is cut off.
        QTest::newRow("overrunning its end") << good.left(good.size() - 4) << false << "";
        QTest::newRow("empty") << QByteArray() << false << "";
    }
    void curvePresetFolder()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        QFETCH(QString, master);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_') + ".acv");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        EditorCurveFrame frame;
        frame.resize(280, 280);
        Curve current;
        // The bent channel 3 tells both outcomes apart: a good file brings a straight fourth curve
        // and clears it, a bad one must leave it.
        current.channel(3)->points = {{0, 40}, {255, 200}};
        frame.setCurve(current);
        QSignalSpy changed(&frame, &EditorCurveFrame::curveChanged);
        QCOMPARE(frame.loadCurveFile(path), loads);
        QCOMPARE(changed.count(), loads ? 1 : 0);
        if (loads) {
            QCOMPARE(pointsOf(frame, 0), master);
            QVERIFY(frame.curve().channel(3)->isDefault());
            // What was read writes back and reads the same.
            QVERIFY(frame.saveCurveFile(dir.filePath("again.acv")));
            Curve again;
            QVERIFY(again.loadFile(dir.filePath("again.acv")));
            QVERIFY(again.channels == frame.curve().channels);
        } else {
            QVERIFY(frame.curve().channels == current.channels);
        }
    }

    // ---- levels editor ----

    void levelSliderPresses_data()
    {
        QTest::addColumn<bool>("input");
        QTest::addColumn<int>("presetLow");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("inputLow");
        QTest::addColumn<int>("inputHigh");
        QTest::addColumn<double>("gamma");
        QTest::addColumn<int>("changes");
        // The press at 50 is left of the black point at 100, outside the range the midtone moves
        // in, so it takes the black handle along.
        QTest::newRow("left of the black point moves it") << true << 100 << sx(50) << 50 << 255 << 1.0 << 1;
        // Between the bounds the midtone jumps to the pointer. Its place t in the range gives
        // gamma as 10 to the power 1 - 2t: a quarter gives 10 to the power 0.5, which is 3.16 with
        // two decimals.
        QTest::newRow("between the bounds moves the midtone") << true << 0 << sx(63.75f) << 0 << 255 << 3.16 << 1;
        QTest::newRow("a press beyond the scale does nothing") << true << 0 << sx(300) << 0 << 255 << 1.0 << 0;
        // The output slider has no midtone, so a press in the middle finds nothing to move.
        QTest::newRow("the output slider away from its handles does nothing") << false << 0 << sx(128) << 0 << 255
                                                                               << 1.0 << 0;
    }
    void levelSliderPresses()
    {
        QFETCH(bool, input);
        QFETCH(int, presetLow);
        QFETCH(double, x);
        QFETCH(int, inputLow);
        QFETCH(int, inputHigh);
        QFETCH(double, gamma);
        QFETCH(int, changes);
        EditorLevelFrame frame;
        // Set before the spy exists, so this change is not counted. It leaves no undo step either,
        // as the last check shows.
        frame.inputLowBox()->setValue(presetLow);
        QSignalSpy changed(&frame, &EditorLevelFrame::levelChanged);
        EditorLevelFrame_Slider* slider = input ? frame.inputSlider() : frame.outputSlider();
        press(slider, QPointF(x, 10));
        release(slider, QPointF(x, 10));
        QCOMPARE(changed.count(), changes);
        QCOMPARE(frame.inputLowBox()->value(), inputLow);
        QCOMPARE(frame.inputHighBox()->value(), inputHigh);
        QVERIFY2(qAbs(frame.gammaBox()->value() - gamma) < 1e-9, qPrintable(QString::number(frame.gammaBox()->value())));
        QCOMPARE(frame.outputLowBox()->value(), 0);
        QCOMPARE(frame.outputHighBox()->value(), 255);
        QCOMPARE(frame.undoCount(), changes);
    }

    // Typing into a box and leaving it (Tab, Shift+Tab, a click elsewhere) moves the slider's
    // handle there. (Return applies the page, as the page's own keys say.)
    void levelTypedValueMovesTheHandle_data()
    {
        // box 0 is the black point and 2 the white point; leaveKey 0 means leaving by a click into
        // the gamma box.
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("leaveKey");
        QTest::addColumn<int>("inputLow");
        QTest::addColumn<int>("inputHigh");
        QTest::newRow("black 80, Tab") << 0 << "80" << int(Qt::Key_Tab) << 80 << 255;
        QTest::newRow("black 80, Shift+Tab") << 0 << "80" << int(Qt::Key_Backtab) << 80 << 255;
        QTest::newRow("black 80, a click elsewhere") << 0 << "80" << 0 << 80 << 255;
        QTest::newRow("white 200, Tab") << 2 << "200" << int(Qt::Key_Tab) << 0 << 200;
    }
    void levelTypedValueMovesTheHandle()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(int, leaveKey);
        QFETCH(int, inputLow);
        QFETCH(int, inputHigh);
        // The page on a photo in the editor, opened from the side menu as a user does.
        QImage picture(120, 80, QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(90, 120, 150));
        EditorPageFixture f(picture, QSize(1100, 800));
        QVERIFY(QTest::qWaitForWindowExposed(&f.page));
        emit f.area()->sideFrame()->menuSelected(QStringLiteral("Level"), QStringLiteral("Levels"));
        auto* page = qobject_cast<EditorPropertyLevel*>(f.area()->propertyBox()->currentPage());
        QVERIFY(page);
        EditorLevelFrame* frame = page->findChild<EditorLevelFrame*>();
        QVERIFY(frame);
        QTRY_VERIFY(frame->isVisible());
        f.page.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.page));
        // As a user finds it: the page's first preview has run, so the page holds a copy of
        // the level it sent.
        QTRY_VERIFY_WITH_TIMEOUT(previewed(*page, "Level"), 10000);
        QSpinBox* spin = box == 0 ? frame->inputLowBox() : frame->inputHighBox();
        QLineEdit* edit = spin->findChild<QLineEdit*>();
        QVERIFY(edit);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, edit->rect().center());
        // Leaving the box can be tested only if it was truly entered, so the focus is checked
        // before typing.
        QTRY_VERIFY(spin->hasFocus());
        // Selecting the old number first makes the typed digits replace it; otherwise they would
        // be added to the 0 or 255 already there.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, typed);
        // The key goes to whichever widget has the focus, as the keyboard would send it; without a
        // key, the click on the gamma box takes the focus away.
        if (leaveKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(leaveKey));
        else
            QTest::mouseClick(frame->gammaBox()->findChild<QLineEdit*>(), Qt::LeftButton);
        QTRY_VERIFY(!spin->hasFocus());
        QCoreApplication::processEvents();
        EditorLevelFrame_Slider* slider = frame->inputSlider();
        // The slider reads a channel pointer of its own, so it is checked apart from
        // frame->level() below. If that pointer led into another copy, such as the one in the sent
        // property, the box would be right while the handle stayed behind.
        QCOMPARE(int(slider->channel()->inputLow()), inputLow);
        QCOMPARE(int(slider->channel()->inputHigh()), inputHigh);
        // The handle is drawn where the value is: its tip row holds the handle's fill colour.
        const QImage shot = slider->grab().toImage();
        const int value = box == 0 ? inputLow : inputHigh;
        const QColor fill = box == 0 ? QColor(Qt::black) : QColor(Qt::white);
        // grab() may return device pixels, so both coordinates are scaled by the ratio of shot to
        // widget. At a ratio of 2, logical row 13 is row 26.
        const int x = int(std::lround(EditorLevelFrame_Slider::positionOf(float(value)) * shot.width() / slider->width()));
        const int y = 13 * shot.height() / slider->height();
        QCOMPARE(shot.pixelColor(x, y), fill);
        QCOMPARE(frame->level().channel(0)->inputLow(), float(inputLow));
        // The typed step can be undone and the channel reset, as after a drag.
        QVERIFY(page->undoButton()->isEnabled());
        QVERIFY(page->resetButton()->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!page->isProcessing(), 10000);
        // Leaving the box has recorded a step here, while setValue() alone records none in
        // levelSpinBoxesEditTheChannel(). Undo therefore goes back to the full range, 0 to 255.
        page->undoButton()->click();
        QCOMPARE(frame->level().channel(0)->inputLow(), 0.0f);
        QCOMPARE(frame->level().channel(0)->inputHigh(), 255.0f);
    }

    void levelMidtoneSetsTheGamma_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<double>("gamma");
        // The same rule as for a press, gamma = 10 to the power 1 - 2t: the ends t = 0 and t = 1
        // give 10 and 0.1.
        QTest::newRow("a quarter gives 3.16") << 63.75f << 3.16;
        QTest::newRow("the black point gives 10") << 0.0f << 10.0;
        QTest::newRow("the white point gives 0.1") << 255.0f << 0.1;
    }
    void levelMidtoneSetsTheGamma()
    {
        QFETCH(float, value);
        QFETCH(double, gamma);
        EditorLevelFrame frame;
        EditorLevelFrame_Slider* slider = frame.inputSlider();
        // At gamma 1 the midtone stands at 127.5, the middle of 0 to 255, so the press takes hold
        // of it where it is.
        press(slider, QPointF(sx(127.5f), 10));
        QCOMPARE(slider->activeHandle(), int(EditorLevelFrame_Slider::Midtone));
        drag(slider, QPointF(sx(value), 10));
        release(slider, QPointF(sx(value), 10));
        QVERIFY2(qAbs(frame.gammaBox()->value() - gamma) < 1e-9, qPrintable(QString::number(frame.gammaBox()->value())));
        // The level keeps the value as the box shows it, 3.16 and not 3.1623, so slider and box
        // agree.
        QVERIFY(qAbs(frame.level().channel(0)->gamma() - gamma) < 1e-6);
        QCOMPARE(frame.undoCount(), 1);
    }

    void levelHandlesStopAtEachOther()
    {
        EditorLevelFrame frame;
        // A narrowed range and a gamma other than 1 are set first, to see the gamma kept when the
        // black handle closes the range.
        frame.inputHighBox()->setValue(150);
        frame.gammaBox()->setValue(2.0);
        EditorLevelFrame_Slider* slider = frame.inputSlider();
        press(slider, QPointF(sx(0), 10));
        QCOMPARE(slider->activeHandle(), int(EditorLevelFrame_Slider::InputLow));
        // 250 is past the white point, so the black handle stops at 150. The range is then empty
        // and the midtone sits on the same 150, while gamma stays 2.
        drag(slider, QPointF(sx(250), 10));
        release(slider, QPointF(sx(250), 10));
        // channel() gives a pointer into the level, so the copy must live in a variable for as
        // long as c is used.
        const Level edited = frame.level();
        const Level::Channel* c = edited.channel(0);
        QCOMPARE(c->inputLow(), 150.0f);
        QCOMPARE(frame.inputLowBox()->value(), 150);
        QCOMPARE(c->gamma(), 2.0f);
        QCOMPARE(c->midtone(), 150.0f);
        // The output handles may cross.
        EditorLevelFrame_Slider* output = frame.outputSlider();
        press(output, QPointF(sx(0), 10));
        drag(output, QPointF(sx(255), 10));
        release(output, QPointF(sx(255), 10));
        QCOMPARE(frame.outputLowBox()->value(), 255);
        QCOMPARE(frame.outputHighBox()->value(), 255);
    }

    void levelHistoriesPerChannel()
    {
        EditorLevelFrame frame;
        // The arguments are the channel, its undo count, its redo count and whether that channel
        // differs from its default.
        QSignalSpy state(&frame, &EditorLevelFrame::levelStateChanged);
        frame.selectChannel(1);
        EditorLevelFrame_Slider* slider = frame.inputSlider();
        press(slider, QPointF(sx(0), 10));
        drag(slider, QPointF(sx(30), 10));
        release(slider, QPointF(sx(30), 10));
        // The second drag must start where the first one ended, at 30, to catch the handle again.
        press(slider, QPointF(sx(30), 10));
        drag(slider, QPointF(sx(60), 10));
        release(slider, QPointF(sx(60), 10));
        QCOMPARE(state.last(), QVariantList({1, 2, 0, true}));
        // Pressing a handle without moving it records nothing.
        press(slider, QPointF(sx(60), 10));
        release(slider, QPointF(sx(60), 10));
        QCOMPARE(frame.undoCount(), 2);
        frame.undo();
        QCOMPARE(frame.inputLowBox()->value(), 30);
        QCOMPARE(frame.level().channel(1)->inputLow(), 30.0f);
        QCOMPARE(state.last(), QVariantList({1, 1, 1, true}));
        // Channel 2 is untouched: its counts are 0 and the box shows its own black point, while
        // channel 1 keeps its redo step for later.
        frame.selectChannel(2);
        QCOMPARE(state.last(), QVariantList({2, 0, 0, false}));
        QCOMPARE(frame.inputLowBox()->value(), 0);
        frame.selectChannel(1);
        frame.redo();
        QCOMPARE(frame.level().channel(1)->inputLow(), 60.0f);
        // Reset acts on the current channel only and can be undone.
        frame.resetChannel();
        QVERIFY(frame.level().channel(1)->isDefault());
        // The reset is a third step, so the undo count grows to 3, yet the channel now counts as
        // unchanged.
        QCOMPARE(state.last(), QVariantList({1, 3, 0, false}));
        frame.undo();
        QCOMPARE(frame.level().channel(1)->inputLow(), 60.0f);
        frame.reset();
        QCOMPARE(state.last(), QVariantList({0, 0, 0, false}));
        QVERIFY(!frame.isChanged());
    }

    void levelHandlesFollowTypedValues_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("input");
        QTest::addColumn<float>("value");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("black point") << "inputLow" << "100" << true << 100.0f << QColor(Qt::black);
        QTest::newRow("white point") << "inputHigh" << "60" << true << 60.0f << QColor(Qt::white);
        // Gamma is read backwards into a position: t = (1 - log10(3.16)) / 2 is about 0.25, which
        // is 63.75 on the scale.
        QTest::newRow("gamma moves the midtone") << "gamma" << "3.16" << true << 63.75f << QColor(128, 128, 128);
        QTest::newRow("output black") << "outputLow" << "200" << false << 200.0f << QColor(Qt::black);
        QTest::newRow("output white") << "outputHigh" << "40" << false << 40.0f << QColor(Qt::white);
    }

    // Typing into a box of the open levels page moves the handle drawn on its slider.
    void levelHandlesFollowTypedValues()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, input);
        QFETCH(float, value);
        QFETCH(QColor, fill);
        // The levels page of an editor page, opened from its side menu.
        EditorPageFixture editor(photo(300, 200));
        QVERIFY(QTest::qWaitForWindowExposed(&editor.page));
        editor.page.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &editor.page);
        CoIconButton* entry = nullptr;
        for (CoIconButton* button : editor.area()->sideFrame()->findChildren<CoIconButton*>())
            if (button->property("_id").toString() == QLatin1String("Level"))
                entry = button;
        QVERIFY(entry);
        entry->click();
        EditorPropertyBox* pages = editor.area()->propertyBox();
        QTRY_VERIFY(pages->currentPage() && pages->isVisible());
        auto* page = qobject_cast<EditorPropertyLevel*>(pages->currentPage());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*page), 10000);
        EditorLevelFrame* frame = page->levelFrame();
        // Gamma takes fractions and the other boxes whole numbers, so the map holds them by their
        // common base class.
        const QMap<QString, QAbstractSpinBox*> boxes{{"inputLow", frame->inputLowBox()},
                                                     {"inputHigh", frame->inputHighBox()},
                                                     {"gamma", frame->gammaBox()},
                                                     {"outputLow", frame->outputLowBox()},
                                                     {"outputHigh", frame->outputHighBox()}};
        QAbstractSpinBox* field = boxes.value(box);
        QVERIFY(field && field->isVisible());
        field->setFocus();
        field->selectAll();
        // The box keeps the focus here: the handle has to follow the typing itself, not the
        // leaving tested in levelTypedValueMovesTheHandle().
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);
        QTRY_VERIFY_WITH_TIMEOUT(previewed(*page, "Level"), 10000);
        EditorLevelFrame_Slider* slider = input ? frame->inputSlider() : frame->outputSlider();
        const QImage drawn = slider->grab().toImage();
        // The handle's middle, a little above its base.
        const QPoint at(int(std::lround(sx(value) * drawn.width() / slider->width())), drawn.height() * 13 / 20);
        QVERIFY2(QColor(drawn.pixel(at)) == fill, qPrintable(QColor(drawn.pixel(at)).name()));
        // The histogram's dashed markers stand at the input range.
        const HistogramFrame_Widget::Data* d = frame->histogramFrame()->histogramWidget()->data();
        // The markers are checked in the output rows too, where the input range stays at 0 and
        // 255.
        QCOMPARE(d->lowMarker, int(frame->inputLowBox()->value()));
        QCOMPARE(d->highMarker, int(frame->inputHighBox()->value()));
    }

    void levelSpinBoxesEditTheChannel()
    {
        EditorLevelFrame frame;
        QSignalSpy changed(&frame, &EditorLevelFrame::levelChanged);
        frame.selectChannel(3);
        frame.outputHighBox()->setValue(200);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(frame.level().channel(3)->outputHigh(), 200.0f);
        frame.inputHighBox()->setValue(180);
        // The white point sets the black box's maximum, so typed values cannot cross, as the
        // handles cannot.
        QCOMPARE(frame.inputLowBox()->maximum(), 180);
        frame.gammaBox()->setValue(0.5);
        QCOMPARE(frame.level().channel(3)->gamma(), 0.5f);
        QVERIFY(frame.isChanged());
        // Spin box edits are not recorded until a release, reset or undo decides.
        QCOMPARE(frame.undoCount(), 0);
        // setLevel records the current channel.
        Level level;
        // setLevel() replaces the whole level but adds its step to channel 0, the current one.
        level.channel(0)->setOutputLow(40);
        frame.selectChannel(0);
        frame.setLevel(level);
        QCOMPARE(frame.undoCount(), 1);
        frame.selectChannel(0);
        QCOMPARE(frame.outputLowBox()->value(), 40);
    }

    // ---- pages ----

    void curvePageAppliesAndRecords()
    {
        const QImage image = photo();
        PageEditor editor(image);
        // The page is built on the area, so it has to go first; being declared after the editor,
        // it does.
        EditorPropertyCurve page(editor.area);
        page.setActionName("Curve");
        page.activate();
        // A page that has not begun is settled too, so the wait also asks for the source size,
        // which shows that the photo has arrived.
        QTRY_VERIFY_WITH_TIMEOUT(page.sourceImageSize() == image.size() && settled(page), 10000);
        QVERIFY(!page.applyButton()->isEnabled());
        QVERIFY(!page.saveButton()->isEnabled());

        // A bent master curve at amount 0 counts as unchanged.
        EditorCurveFrame* frame = page.curveFrame();
        // at() holds for a frame of exactly 280 x 280.
        frame->resize(280, 280);
        page.amountSlider()->setValue(0);
        press(frame, at(128, 200));
        release(frame, at(128, 200));
        // The frame looks at its points and reports a change; the page also weighs the amount, and
        // a bent curve at 0 percent alters no pixel. Undo stays on because it follows the frame's
        // history.
        QVERIFY(frame->isChanged());
        QVERIFY(!page.compareButton()->isEnabled());
        QVERIFY(!page.applyButton()->isEnabled());
        QVERIFY(page.undoButton()->isEnabled());
        page.amountSlider()->setValue(60);
        QVERIFY(page.compareButton()->isEnabled());
        QVERIFY(page.applyButton()->isEnabled());
        QVERIFY(page.saveButton()->isEnabled());
        QVERIFY(page.resetButton()->isEnabled());

        // The reset button follows the checked channel box.
        page.channelGroup()->buttons().at(1)->click();
        // Channel 1 is still straight, so it has nothing to reset, although the master channel is
        // bent.
        QCOMPARE(frame->channel(), 1);
        QVERIFY(!page.resetButton()->isEnabled());
        // channelVisible counts from red at 0, so index 1 is green: hidden while red is edited,
        // back with the master channel.
        QVERIFY(!editor.area->histogramFrame()->histogramWidget()->data()->channelVisible[1]);
        page.channelGroup()->buttons().at(0)->click();
        QVERIFY(page.resetButton()->isEnabled());
        QVERIFY(editor.area->histogramFrame()->histogramWidget()->data()->channelVisible[1]);

        // A preview for an earlier amount would also pass previewed(), so the amount of the last
        // run is checked too.
        QTRY_VERIFY_WITH_TIMEOUT(previewed(page, "Curve") && page.lastProperty().value("amount").toInt() == 60, 10000);
        const Curve curve = frame->curve();
        QSignalSpy state(editor.area->historyManager(), &HistoryManager::stateChanged);
        page.applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), 2, 10000);
        const ActionProperty recorded = editor.area->historyManager()->actionList(false).at(1);
        QCOMPARE(recorded.id(), QStringLiteral("Curve"));
        QCOMPARE(recorded.value("amount").toDouble(), 60.0);
        QVERIFY(recorded.value("curve").value<Curve>().channels == curve.channels);

        // The worker alone on the recorded step gives the page's pixels.
        const QImage replayed = replayStep("Curve", image, recorded.parameters());
        QVERIFY(!replayed.isNull());
        QCOMPARE(replayed, editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Amount 60 is a strength of 0.6. Pixel (40, 30) has red 107, so its result must be entry
        // 107 of the red table.
        const Lut lut = curve.toLut(0.6);
        const QRgb in = image.pixel(40, 30);
        QCOMPARE(qRed(replayed.pixel(40, 30)), int(lut.red[qRed(in)]));
    }

    void curvePageLoadsAnAction()
    {
        PageEditor editor(photo());
        EditorPropertyCurve page(editor.area);
        Curve curve;
        curve.channel(2)->points = {{0, 0}, {70, 130}, {255, 255}};
        page.setDefinedProperty(ActionProperty("Curve", {{"curve", QVariant::fromValue(curve)}, {"amount", 30}}));
        // With channel 3 selected beforehand, the later check for channel 0 proves that loading
        // goes back to the master channel.
        page.channelGroup()->buttons().at(3)->click();
        QSignalSpy task(&page, &EditorPropertyWidget::taskChanged);
        page.activate();
        // Two signals are the start and end of one run. Putting the curve and the amount into the
        // controls must not start runs of their own.
        QTRY_VERIFY_WITH_TIMEOUT(task.count() >= 2 && settled(page), 10000);
        QCOMPARE(page.amountSlider()->intValue(), 30);
        QVERIFY(page.curveFrame()->curve().channels == curve.channels);
        QVERIFY(page.channelGroup()->buttons().at(0)->isChecked());
        QCOMPARE(page.curveFrame()->channel(), 0);
        // One preview for the load: started, finished.
        QCOMPARE(task.count(), 2);
        QVERIFY(page.applyButton()->isEnabled());
        page.deactivate();
        QVERIFY(!page.curveFrame()->isChanged());
    }

    void pagesStandWholeInTheBox_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("least");
        // The curve grid is 280 pixels wide, the level sliders 272.
        QTest::newRow("curves") << "Curve" << 280;
        QTest::newRow("levels") << "Level" << 272;
    }
    void pagesStandWholeInTheBox()
    {
        // In the editor's own page box the page is as wide as its widest content: the 280-pixel
        // editors are not clipped by the box or the page's scroll area.
        QFETCH(QString, action);
        QFETCH(int, least);
        PageEditor editor(photo());
        editor.host.resize(1200, 800);
        editor.area->resize(1200, 800);
        editor.host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor.host));
        EditorPropertyBox* box = editor.area->propertyBox();
        EditorPropertyWidget* page = box->page(action);
        QVERIFY(page);
        QWidget* shown = action == QLatin1String("Curve")
            ? static_cast<QWidget*>(static_cast<EditorPropertyCurve*>(page)->curveFrame())
            : static_cast<QWidget*>(static_cast<EditorPropertyLevel*>(page)->levelFrame());
        box->showPropertyWidget(action, ActionProperty());
        QTRY_VERIFY_WITH_TIMEOUT(settled(*page), 10000);
        QVERIFY(shown->isVisible());
        QVERIFY(shown->width() >= least);
        // visibleRegion() is cut by the parents, so it equals the widget's own rectangle when
        // nothing clips it. The retry gives the layout time.
        QTRY_COMPARE(shown->visibleRegion().boundingRect(), shown->rect());
        // Standing inside the area, at its right edge.
        const QRect inArea(shown->mapTo(editor.area, QPoint(0, 0)), shown->size());
        QVERIFY(editor.area->rect().contains(inArea));
        QVERIFY(QRect(box->mapTo(editor.area, QPoint(0, 0)), box->size()).contains(inArea));
    }

    void levelPageMeasuresThenPreviews()
    {
        const QImage image = photo();
        PageEditor editor(image);
        EditorPropertyLevel page(editor.area);
        page.setActionName("Level");
        HistogramFrame* histogram = page.levelFrame()->histogramFrame();
        bool measuredFirst = false;
        int finished = 0;
        // Counts finished runs and looks at the histogram when the first one ends. The short
        // circuit matters: a start returns before the counter is touched. For the 96 x 64 photo
        // the peak must be 6144 by then, before the preview has finished.
        connect(&page, &EditorPropertyWidget::taskChanged, this, [&](bool running) {
            if (running || finished++ > 0)
                return;
            const HistogramFrame_Widget::Data* d = histogram->histogramWidget()->data();
            measuredFirst = d->hasBefore && d->beforePeak == image.width() * image.height();
        });
        page.activate();
        QTRY_VERIFY_WITH_TIMEOUT(finished >= 2 && previewed(page, "Level"), 10000);
        QVERIFY(measuredFirst);
        QVERIFY(!page.isHistogramPending());
        QCOMPARE(page.measuredHistogram().total(1), image.width() * image.height());
        QVERIFY(page.channelGroup()->buttons().at(0)->isChecked());
        QVERIFY(!page.applyButton()->isEnabled());

        // Green: its colour at full strength, its own values and counts.
        page.channelGroup()->buttons().at(2)->click();
        const HistogramFrame_Widget::Data* d = histogram->histogramWidget()->data();
        // The flags count from red at 0, so green, channel 2, is index 1.
        QVERIFY(!d->channelVisible[0] && d->channelVisible[1] && !d->channelVisible[2]);
        QCOMPARE(page.levelFrame()->currentChannel(), 2);
        EditorLevelFrame_Slider* slider = page.levelFrame()->inputSlider();
        press(slider, QPointF(sx(0), 10));
        drag(slider, QPointF(sx(64), 10));
        release(slider, QPointF(sx(64), 10));
        QVERIFY(page.undoButton()->isEnabled());
        QVERIFY(page.resetButton()->isEnabled());
        QVERIFY(page.applyButton()->isEnabled());
        QVERIFY(page.compareButton()->isEnabled());
        page.undoButton()->click();
        QCOMPARE(page.levelFrame()->level().channel(2)->inputLow(), 0.0f);
        page.redoButton()->click();
        QCOMPARE(page.levelFrame()->level().channel(2)->inputLow(), 64.0f);
        page.channelGroup()->buttons().at(0)->click();
        // The master channel has its own empty history and default values, so both buttons go off
        // although green is edited.
        QVERIFY(!page.resetButton()->isEnabled());
        QVERIFY(!page.undoButton()->isEnabled());
        page.channelGroup()->buttons().at(2)->click();

        // The undo and redo above may have sent previews of other values, so the wait asks for the
        // one with green's black point at 64.
        QTRY_VERIFY_WITH_TIMEOUT(previewed(page, "Level")
                                     && page.lastProperty().value("level").value<Level>().channel(2)->inputLow() == 64.0f,
                                 10000);
        const QImage preview = page.previewResultImage();
        const Level level = page.levelFrame()->level();
        page.applyButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(editor.area->historyManager()->count(), 2, 10000);
        const ActionProperty recorded = editor.area->historyManager()->actionList(false).at(1);
        QCOMPARE(recorded.id(), QStringLiteral("Level"));
        QStringList keys = recorded.parameters().keys();
        keys.erase(std::remove_if(keys.begin(), keys.end(), [](const QString& k) { return k.startsWith('_'); }),
                   keys.end());
        QCOMPARE(keys, QStringList{"level"});
        // channel() returns pointers, which are dereferenced to compare values and not addresses.
        QVERIFY(*recorded.value("level").value<Level>().channel(2) == *level.channel(2));

        const QImage replayed = replayStep("Level", image, recorded.parameters());
        QVERIFY(!replayed.isNull());
        // The preview equals a replay on the whole photo because a 96 x 64 picture is not reduced
        // for it.
        QCOMPARE(replayed, preview);
        QCOMPARE(replayed, editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied));
        // Pixel (0, 20) has green 20 * 255 / 63 = 80; with the black point at 64 it comes out near
        // (80 - 64) * 255 / 191 = 21.
        QCOMPARE(qGreen(replayed.pixel(0, 20)), int(level.toLut().green[qGreen(image.pixel(0, 20))]));
    }

    void levelStepSurvivesAProject()
    {
        QTemporaryDir dir;
        const QString projectPath = dir.filePath("levels.dmxprj");
        const QString macroPath = dir.filePath("levels.dmxmacro");
        const QImage image = photo();
        QImage applied;
        Level level;
        {
            // The block ends the first editor before the files are read, so what follows has to
            // come from the files.
            HostPage host;
            auto* area = new EditorArea(&host, &host);
            area->resize(900, 600);
            auto* document = new EditorDocument(area);
            document->openImage(dir.path(), "photo.png", IMG::Image(image));
            EditorPropertyLevel page(area);
            page.setActionName("Level");
            page.activate();
            QTRY_VERIFY_WITH_TIMEOUT(previewed(page, "Level"), 10000);
            page.levelFrame()->selectChannel(1);
            page.levelFrame()->gammaBox()->setValue(1.8);
            page.levelFrame()->outputLowBox()->setValue(25);
            // Gamma and output low are set one after the other; waiting for 25 makes sure that the
            // last run has both.
            QTRY_VERIFY_WITH_TIMEOUT(previewed(page, "Level") && page.lastProperty().value("level").value<Level>()
                                                                           .channel(1)->outputLow() == 25.0f,
                                     10000);
            level = page.levelFrame()->level();
            page.applyButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(area->historyManager()->count(), 2, 10000);
            applied = premultiplied(document->document().image());
            QCOMPARE(applied, replayStep("Level", image, {{"level", QVariant::fromValue(level)}}));

            EditorSaver saver;
            QSignalSpy finished(&saver, &EditorSaver::finished);
            saver.saveProject(document, projectPath);
            // Saving reports through finished(): argument 1 is the success and argument 2 the
            // message printed if it failed.
            QVERIFY(finished.wait(10000));
            QVERIFY2(finished.at(0).at(1).toBool(), qPrintable(finished.at(0).at(2).toString()));
            saver.saveMacro(document, macroPath, area->historyManager()->actionList(true), {});
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
            QVERIFY2(finished.at(1).at(1).toBool(), qPrintable(finished.at(1).at(2).toString()));
        }

        // The project reopens on the same pixels.
        {
            ProjectReader reader;
            QString error;
            QVERIFY2(reader.readFile(projectPath, &error), qPrintable(error));
            HostPage host;
            auto* area = new EditorArea(&host, &host);
            auto* document = new EditorDocument(area);
            QVERIFY(document->loadProject(&reader));
            QCOMPARE(premultiplied(document->document().image()), applied);
        }

        // The macro keeps the step as the typed value "level", which replays to the same pixels.
        ProjectReader reader;
        QString error;
        QVERIFY2(reader.readFile(macroPath, &error), qPrintable(error));
        const QByteArray json = reader.entries().value("dmxmacro.json");
        QVERIFY2(json.contains("\"_t\": \"level\"") || json.contains("\"_t\":\"level\""), json.constData());
        const QVariantList filters = readMacroMap(&reader).value("filter").toList();
        QCOMPARE(filters.size(), 1);
        const QVariantMap step = filters.at(0).toMap();
        QCOMPARE(step.value("macroId").toString(), QStringLiteral("Level"));
        const QVariantMap parameters = step.value("parameters").toMap();
        const QVariant stored = parameters.value("level");
        // The type is checked before the channels, since value<Level>() on a variant it cannot
        // convert quietly gives a default Level.
        QCOMPARE(stored.userType(), qMetaTypeId<Level>());
        for (int k = 0; k < 4; ++k)
            QVERIFY(*stored.value<Level>().channel(k) == *level.channel(k));
        QCOMPARE(replayStep("Level", image, parameters), applied);
    }

    void levelPageLoadsAnAction()
    {
        PageEditor editor(photo());
        EditorPropertyLevel page(editor.area);
        Level level;
        level.channel(1)->setOutputHigh(120);
        // Here the level comes in its toVariant() form, while runChild() passes the typed value;
        // the page has to read both.
        page.setDefinedProperty(ActionProperty("Level", {{"level", level.toVariant()}}));
        page.activate();
        QTRY_VERIFY_WITH_TIMEOUT(!page.isHistogramPending() && previewed(page, "Level"), 10000);
        // The change is in channel 1 while channel 0 is shown, so isChanged() has to look past the
        // current channel.
        QVERIFY(page.levelFrame()->isChanged());
        QVERIFY(page.channelGroup()->buttons().at(0)->isChecked());
        QCOMPARE(page.levelFrame()->currentChannel(), 0);
        QVERIFY(page.applyButton()->isEnabled());
        QVERIFY(page.compareButton()->isEnabled());
        // Column 95 is the photo's last, with red 255, which output high 120 maps to 120.
        QCOMPARE(qRed(page.previewResultImage().pixel(95, 0)), 120);
        page.deactivate();
        // Leaving the page drops the measured histogram and the edits, so the histogram counts as
        // pending again.
        QVERIFY(page.isHistogramPending());
        QVERIFY(!page.levelFrame()->isChanged());
    }

    void screenshots_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("curves page") << "Curve";
        QTest::newRow("levels page") << "Level";
    }
    void screenshots()
    {
        QFETCH(QString, action);
        DMX_REQUIRE_XVFB();
        QTemporaryDir dir;
        const QString output = TestSupport::screenshotPath(action.toLower() + "-page.png", dir.path());
        // This executable starts again as the child, with the arguments runChild() takes. The 1280
        // x 800 screen has room for its 1240 x 760 window.
        QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1280x800x24"), {QString::fromLatin1(ChildSwitch), action, output}));
        const QImage shot(output);
        QVERIFY(!shot.isNull());
        QRect widget, patch;
        QColor drawn, filtered;
        QVERIFY(TestSupport::readCellNote(output, &widget, &drawn));
        QVERIFY(TestSupport::readCellNote(output + ".photo", &patch, &filtered));
        QVERIFY2(shot.rect().contains(widget) && shot.rect().contains(patch),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 / %5,%6 in %7x%8")
                                .arg(widget.x()).arg(widget.y()).arg(widget.width()).arg(widget.height())
                                .arg(patch.x()).arg(patch.y()).arg(shot.width()).arg(shot.height())));
        // The photo shows the page's preview, and the editor is drawn.
        const int near = TestSupport::pixelsNear(shot, patch, filtered, 12);
        QVERIFY2(near > patch.width() * patch.height() / 2, qPrintable(QString::number(near)));
        const int marks = TestSupport::pixelsNear(shot, widget, drawn, 6);
        // The drawn colour covers small parts of the widget, such as handles or a frame line, so
        // more than 60 pixels are enough, at a closer tolerance of 6.
        QVERIFY2(marks > 60, qPrintable(QString::number(marks)));
    }
};

int main(int argc, char** argv)
{
    // One executable has two roles, so QTEST_MAIN would not do: ChildSwitch leads to runChild()
    // for a single shot, and a start without it runs the tests.
    return TestSupport::mainWithScreenshotChild<TestToneEditors>(argc, argv, ChildSwitch, runChild);
}

#include "tst_toneeditors.moc"
