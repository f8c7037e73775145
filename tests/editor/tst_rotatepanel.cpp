// The rotate and straighten panels: turning by dragging around the preview's centre, the
// angle limits, apply at zero, the screen-sized preview copy and the stored background fill.
#include "common/pickers/BackgroundBrushButton.h"
#include "common/pickers/CoBrush.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/panels/EditorRotatePanel.h"
#include "editor/shell/panels/EditorRotatePreviewWidget.h"

#include "TestSupport.h"

#include <QCheckBox>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// One flat opaque colour, so scaling or turning leaves the inside of the picture unchanged and a
// test can look for that colour.
QImage photo(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 90, 40));
    return image;
}

// Holds the window and the image item that a panel is given pointers to, so it must outlive the
// panel. The tests declare the fixture before the panel for that reason.
struct Fixture {
    QWidget host;
    EditorImageItem item;
    Fixture(const QImage& image)
    {
        host.resize(1000, 700);
        host.show();
        item.setImage(image);
    }
    // The image item and the initial action are set before the panel is shown, so its first
    // preview can already use both. Without an argument the panel opens with an empty action.
    template <typename Panel>
    std::unique_ptr<Panel> open(const ActionProperty& initial = ActionProperty())
    {
        auto panel = std::make_unique<Panel>(&host, QMargins(0, 0, 0, 0));
        panel->setImageItem(&item);
        panel->setInitialActionProperty(initial);
        panel->showPanel();
        return panel;
    }
};

// Delivers the event directly and returns after the widget has handled it, so a test can read the
// new angle at once without running the event loop.
void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& pos)
{
    // The buttons still held exclude the one being released, as Qt reports it, hence the separate
    // case for a release.
    QMouseEvent event(type, pos, widget->mapToGlobal(pos.toPoint()), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Drags around the widget's centre from `fromDegrees` through `sweep` degrees in one-degree steps.
void dragAround(QWidget* widget, double fromDegrees, double sweep)
{
    // The radius is 0.4 of the shorter side, which keeps the path inside the widget. The divisor
    // 57.29… is 180 / pi. Since y points down, 0 degrees is right of the centre, 90 below and -90
    // above, and a positive sweep runs clockwise.
    const QPointF c = QRectF(widget->contentsRect()).center();
    const double r = std::min(widget->width(), widget->height()) * 0.4;
    auto at = [&](double degrees) {
        const double a = degrees / 57.29577951308232;
        return QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    };
    sendMouse(widget, QEvent::MouseButtonPress, at(fromDegrees));
    // Pass whole degrees: a fraction is dropped from the moves, and only the release would reach
    // the final position.
    const int steps = int(std::abs(sweep));
    for (int i = 1; i <= steps; ++i)
        sendMouse(widget, QEvent::MouseMove, at(fromDegrees + (sweep > 0 ? i : -i)));
    sendMouse(widget, QEvent::MouseButtonRelease, at(fromDegrees + sweep));
}

const QString kBackgroundKey = QStringLiteral("Editor/Filter.TransformBack");
// Used both to start the child process and to recognise it in main, so the two calls have to share
// this one constant.
const char* const ChildSwitch = "--under-xvfb";

// The rotate panel on a real X server, its preview turned by 10 degrees: the middle of the
// preview shows the photo's colour.
int runChild(const QString& output)
{
    // Resources and theme are chosen before any widget exists, so the panel is built with them.
    setExternalResourcePath(TestSupport::sourceDir() + "/resources");
    selectTheme("basic");
    const QColor colour(200, 90, 40);
    Fixture f(photo(300, 200));
    // With the original size kept, the turned preview stays 300 x 200, and the wait below relies
    // on that size.
    auto panel = f.open<EditorRotatePanel>(ActionProperty("Rotate", {{"angle", 10}, {"keepOriginalSize", true}}));
    // Failures return different codes: 3 when the window never appears, 4 when the preview is not
    // ready in time, 1 when the picture cannot be saved.
    if (!QTest::qWaitForWindowExposed(&f.host))
        return 3;
    if (!QTest::qWaitFor([&]() { return panel->preview()->image().size() == QSize(300, 200) && !panel->isBusy(); },
                         10000))
        return 4;
    // A 40 x 40 cell around the middle of the drawn photo, in screen coordinates. A turn by 10
    // degrees about the centre leaves that area covered by the photo.
    const QRect target = panel->preview()->targetRect();
    const QRect cell(panel->preview()->mapToGlobal(target.center() - QPoint(20, 20)), QSize(40, 40));
    TestSupport::writeCellNote(output, cell, colour);
    // The window may be exposed before it is painted, so grabbing goes on until more than half of
    // the cell, over 800 of its 1600 pixels, is near the photo's colour.
    QImage shot = TestSupport::grabScreenUntil([&](const QImage& image) {
        return TestSupport::pixelsNear(image, cell, colour, 3) > cell.width() * cell.height() / 2;
    });
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// Tests build their own fixture and panel, so angles do not carry over from one to the next. The
// stored settings are shared by the whole run.
class TestRotatePanel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void rotateDrag_data();
    void rotateDrag();
    void straightenDrag_data();
    void straightenDrag();
    void dragPastHalfTurnContinuesFromTheOtherSide();
    void applyAtZeroCancels();
    void applyRecordsTheAngle_data();
    void applyRecordsTheAngle();
    void smallPhotoIsPreviewedAtItsOwnSize();
    void largePhotoIsPreviewedOnAScaledCopy();
    void initialActionIsShownAndPreviewed();
    void backgroundFillIsStoredOnCancel();
    void screenshot();

private:
    // Working folder for the screenshot run, removed together with the test object.
    QTemporaryDir m_dir;
};

// Test mode moves the standard paths away from the user's own settings. It comes before the first
// use of the store, because the tests below save a background fill.
void TestRotatePanel::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    CoConfigStore::reset();
}

// The angle the drag starts from must not matter, only the sweep: starting at 10 degrees with the
// box at 45, a sweep of 20 gives 65. From 170, the same sweep passes 190, shown as 190 - 360 =
// -170.
void TestRotatePanel::rotateDrag_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<int>("expected");
    QTest::newRow("quarter turn clockwise from the right") << 0 << 0.0 << 90.0 << 90;
    QTest::newRow("thirty degrees anticlockwise from the top") << 0 << -90.0 << -30.0 << -30;
    QTest::newRow("adds to the slider's angle") << 45 << 10.0 << 20.0 << 65;
    QTest::newRow("past 180 continues negative") << 170 << 0.0 << 20.0 << -170;
}

void TestRotatePanel::rotateDrag()
{
    QFETCH(int, start);
    QFETCH(double, from);
    QFETCH(double, sweep);
    QFETCH(int, expected);
    Fixture f(photo(60, 40));
    auto panel = f.open<EditorRotatePanel>();
    panel->angleBox()->setValue(start);
    QCOMPARE(panel->preview()->angle(), double(start));
    dragAround(panel->preview(), from, sweep);
    // Box and preview are checked separately, since the drag happens on the preview and the box
    // has to follow it.
    QCOMPARE(panel->angleBox()->intValue(), expected);
    QCOMPARE(panel->preview()->angle(), double(expected));
}

// The straighten panel turns by a quarter of the sweep and stops at 15 either way: 2 - 20 / 4 =
// -3, while 10 + 40 / 4 = 20 is held at 15 and -100 / 4 = -25 at -15.
void TestRotatePanel::straightenDrag_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("sweep");
    QTest::addColumn<double>("expected");
    QTest::newRow("40 degrees turn 10") << 0.0 << 40.0 << 10.0;
    QTest::newRow("backwards 20 turn -5") << 2.0 << -20.0 << -3.0;
    QTest::newRow("stops at 15") << 10.0 << 40.0 << 15.0;
    QTest::newRow("stops at -15") << 0.0 << -100.0 << -15.0;
}

void TestRotatePanel::straightenDrag()
{
    QFETCH(double, start);
    QFETCH(double, sweep);
    QFETCH(double, expected);
    Fixture f(photo(60, 40));
    auto panel = f.open<EditorStraightenPanel>();
    panel->angleBox()->setValue(start);
    dragAround(panel->preview(), 0.0, sweep);
    // Each step turns a quarter of a whole-pixel move, so the sum is near, not exact.
    QVERIFY2(std::abs(panel->angleBox()->value() - expected) < 0.15,
             qPrintable(QString::number(panel->angleBox()->value())));
}

void TestRotatePanel::dragPastHalfTurnContinuesFromTheOtherSide()
{
    Fixture f(photo(60, 40));
    auto panel = f.open<EditorRotatePanel>();
    panel->angleBox()->setValue(178);
    QList<int> seen;
    // Connected after the box is set to 178, so the list holds only the values caused by the drag.
    connect(panel->angleBox(), &CoSliderBox::valueChanged, this, [&](double v) { seen.append(qRound(v)); });
    dragAround(panel->preview(), 0.0, 3.0);
    // The exact list also shows that one step gives one signal and that 180 itself is kept; the
    // sign changes only past it. The extra parentheses stop the macro from splitting the braces at
    // the commas.
    QCOMPARE(seen, (QList<int>{179, 180, -179}));
}

void TestRotatePanel::applyAtZeroCancels()
{
    Fixture f(photo(60, 40));
    auto panel = f.open<EditorRotatePanel>();
    // The spy is in place before the click, as the signal could already be sent during it. The
    // check then waits, so a later signal is accepted too.
    QSignalSpy finished(panel.get(), &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    // The first argument of finished tells apply from cancel: an angle of 0 counts as no change,
    // so it is false and no parameters are recorded.
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(panel->actionProperty().parameters().isEmpty());
    QVERIFY(!panel->isVisible());
}

// -180 is the lower limit of the rotate box, and 0.01 is a tiny turn that must still be applied
// rather than taken for zero.
void TestRotatePanel::applyRecordsTheAngle_data()
{
    QTest::addColumn<bool>("rotate");
    QTest::addColumn<double>("angle");
    QTest::newRow("rotate 30") << true << 30.0;
    QTest::newRow("rotate -180") << true << -180.0;
    QTest::newRow("straighten 0.01") << false << 0.01;
    QTest::newRow("straighten -14.5") << false << -14.5;
}

void TestRotatePanel::applyRecordsTheAngle()
{
    QFETCH(bool, rotate);
    QFETCH(double, angle);
    Fixture f(photo(60, 40));
    // The two panel types differ in their controls, so each branch sets up its own type and then
    // hands ownership to a base pointer for the shared checks.
    std::unique_ptr<EditorPanel> panel;
    if (rotate) {
        auto p = f.open<EditorRotatePanel>();
        p->angleBox()->setValue(angle);
        p->keepSizeCheckBox()->setChecked(false);
        panel = std::move(p);
    } else {
        auto p = f.open<EditorStraightenPanel>();
        p->angleBox()->setValue(angle);
        panel = std::move(p);
    }
    QSignalSpy finished(panel.get(), &EditorPanel::finished);
    panel->applyButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    const ActionProperty result = panel->actionProperty();
    // The action is returned without a name; the kind of turn is in the "mode" parameter.
    QVERIFY(result.name().isEmpty());
    QCOMPARE(result.value("mode").toString(), rotate ? QStringLiteral("Rotate") : QStringLiteral("Straighten"));
    QVERIFY(std::abs(result.value("angle").toDouble() - angle) < 1e-9);
    // Rotate records false because its box was unchecked above, while straighten records true.
    // Only rotate adds a background brush.
    QCOMPARE(result.value("keepOriginalSize").toBool(), !rotate);
    QCOMPARE(result.contains("backgroundBrush"), rotate);
}

void TestRotatePanel::smallPhotoIsPreviewedAtItsOwnSize()
{
    Fixture f(photo(60, 40));
    auto panel = f.open<EditorRotatePanel>();
    // No scale run: the copy is there as soon as the panel shows.
    QCOMPARE(panel->previewSource().size(), QSize(60, 40));
    QCOMPARE(panel->preview()->imageSize(), QSize(60, 40));
}

void TestRotatePanel::largePhotoIsPreviewedOnAScaledCopy()
{
    Fixture f(photo(6000, 300));
    auto panel = f.open<EditorStraightenPanel>();
    // The scaled copy is made in the background, so it is still missing right after the panel
    // opens; a small photo has its copy at this point.
    QVERIFY(panel->previewSource().isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!panel->previewSource().isNull(), 10000);
    const QSize size = panel->previewSource().size();
    QVERIFY(size.width() < 6000);
    // 6000 / 300 is 20. The margin allows for the scaled height being a whole number of pixels.
    QVERIFY(std::abs(double(size.width()) / size.height() - 20.0) < 0.5);
    panel->reject();
}

void TestRotatePanel::initialActionIsShownAndPreviewed()
{
    Fixture f(photo(60, 40));
    const QString brush = CoBrush(QColor(10, 200, 30), QString(), 100).toString();
    // The size is not kept, which the preview check below depends on: a kept size would leave the
    // preview 60 wide, under the limit of 65.
    auto rotate = f.open<EditorRotatePanel>(ActionProperty(
        "Rotate", {{"angle", 45}, {"keepOriginalSize", false}, {"backgroundBrush", brush}}));
    QCOMPARE(rotate->angleBox()->intValue(), 45);
    QCOMPARE(rotate->preview()->angle(), 45.0);
    QVERIFY(!rotate->keepSizeCheckBox()->isChecked());
    QCOMPARE(CoBrush(rotate->backgroundButton()->brush()).color(), QColor(10, 200, 30));
    // The first run shows the photo turned by 45 degrees: the bounds grow to about 71 x 71.
    QTRY_VERIFY_WITH_TIMEOUT(rotate->preview()->image().width() > 65, 10000);
    QVERIFY(rotate->preview()->image().height() > 65);
    rotate->reject();

    // Angles from a macro file past the box's range, or no number at all.
    for (const auto& [stored, shown] : {std::pair<double, int>{1e300, 180}, {-500.4, -180}, {std::nan(""), 0}}) {
        // Values past the range end at the nearer limit, and a value that is not a number becomes
        // 0. 1e300 fits no int, and NaN fails any ordered comparison, so neither a bare cast nor a
        // bare range test would cover both.
        auto far = f.open<EditorRotatePanel>(ActionProperty("Rotate", {{"angle", stored}}));
        QCOMPARE(far->angleBox()->intValue(), shown);
        QCOMPARE(far->preview()->angle(), double(shown));
        far->reject();
    }

    auto straighten = f.open<EditorStraightenPanel>(ActionProperty("Straighten", {{"angle", 2.37}}));
    // Straighten keeps the hundredths, unlike the rotate box above, which is read as whole
    // degrees.
    QCOMPARE(straighten->angleBox()->value(), 2.37);
    QCOMPARE(straighten->preview()->angle(), 2.37);
    straighten->reject();
}

void TestRotatePanel::backgroundFillIsStoredOnCancel()
{
    Fixture f(photo(60, 40));
    auto panel = f.open<EditorRotatePanel>();
    const QString brush = CoBrush(QColor(250, 10, 10), QString(), 100).toString();
    panel->backgroundButton()->setBrush(brush);
    QSignalSpy finished(panel.get(), &EditorPanel::finished);
    panel->cancelButton()->click();
    QTRY_COMPARE(finished.count(), 1);
    // The fill is stored although the turn itself is cancelled. The comparison uses the button's
    // own text, not the string passed in, and the next line rules out that both are merely empty.
    QCOMPARE(CoConfigStore::stringValue(kBackgroundKey), panel->backgroundButton()->brush());
    QVERIFY(!CoConfigStore::stringValue(kBackgroundKey).isEmpty());
    // A new panel starts with it.
    auto next = f.open<EditorRotatePanel>();
    // Opened while the first panel still exists but is finished, so the fill can only have come
    // through the store or shared state, not from the initial action.
    QCOMPARE(next->backgroundButton()->brush(), panel->backgroundButton()->brush());
    next->reject();
}

void TestRotatePanel::screenshot()
{
    // Comes first, before any child process is started, because the picture is taken from a real X
    // server.
    DMX_REQUIRE_XVFB();
    const QString problem = TestSupport::runScreenshotChild(
        ChildSwitch, QStringLiteral("1000x800x24"), QStringLiteral("rotate-panel.png"), m_dir.path(),
        TestSupport::ShotCheck::CellShowsPicture);
    // An empty text means success; otherwise the text itself is the failure message.
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// One executable serves both as the test run and as the child that draws the panel for
// screenshot(), where runChild supplies the exit code. The metatype registration is handed over as
// a function, not called here.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestRotatePanel>(argc, argv, ChildSwitch, runChild,
                                                                 ActionProperty::registerMetaType);
}
#include "tst_rotatepanel.moc"
