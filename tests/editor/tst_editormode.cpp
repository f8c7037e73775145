// The editor mode base (activation, pointer read-out, history) and the sliding content frame.
#include "editor/area/EditorArea.h"
#include "editor/core/HistoryManager.h"
#include "editor/scene/EditorImageItem.h"
#include "editor/shell/modes/EditorModeContentFrame.h"
#include "editor/shell/modes/EditorModeFrame.h"
#include "common/graphics/GraphicsView.h"

#include <QApplication>
#include <QGraphicsSceneMouseEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Lets the tests call base members through the using lines and records what the history reports.
// showHistoryState() notes the action id and the direction, then passes the call on, so the base's
// own handling still runs.
class TestMode : public EditorModeFrame {
    Q_OBJECT
public:
    using EditorModeFrame::EditorModeFrame;
    using EditorModeFrame::addHistory;
    using EditorModeFrame::isActive;
    using EditorModeFrame::panelMargins;
    using EditorModeFrame::setObjectLayerVisible;
    QString modeName() const override { return QStringLiteral("Test"); }
    void replay(const QImage&, const ActionProperty&) override {}
    void showHistoryState(const QImage& image, const ActionProperty& property, const QVariantMap& properties,
                          int direction) override
    {
        shownIds << property.id();
        shownDirections << direction;
        EditorModeFrame::showHistoryState(image, property, properties, direction);
    }
    QStringList shownIds;
    QList<int> shownDirections;
};

QImage solid(int w, int h, QRgb c)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// Sends one mouse move straight to the mode and returns the value it reports for "pos". An invalid
// QVariant is a proper answer meaning that the pointer is off the picture; a missing, repeated or
// different signal therefore returns a string, so the two cannot be mistaken for each other.
QVariant readOut(TestMode& mode, const QPointF& scenePos)
{
    QSignalSpy spy(&mode, &EditorModeFrame::infoUpdated);
    QGraphicsSceneMouseEvent event(QEvent::GraphicsSceneMouseMove);
    event.setScenePos(scenePos);
    mode.onSceneMouseEvent(&event);
    if (spy.count() != 1 || spy.at(0).at(0).toString() != QLatin1String("pos"))
        return QStringLiteral("no read-out");
    return spy.at(0).at(1);
}

QWidget* fixedWidget(int w, int h)
{
    auto* widget = new QWidget;
    widget->setFixedSize(w, h);
    return widget;
}

} // namespace

class TestEditorMode : public QObject {
    Q_OBJECT
private slots:
    void activateAndDeactivate();
    void pointerReadOut_data();
    void pointerReadOut();
    void historyOwner();
    void baseDefaults();
    void contentFrameSlides();
    void secondSlideSnapsTheFirst();
};

void TestEditorMode::activateAndDeactivate()
{
    EditorArea area(nullptr);
    area.resize(800, 600);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // A widget has keyboard focus only inside the active window, so without this the focus check
    // after activate() could wait in vain.
    area.activateWindow();
    TestMode mode(&area);
    GraphicsView* view = area.view();
    QVERIFY(view->isPanMode());
    const Qt::CursorShape before = view->viewport()->cursor().shape();
    mode.activate();
    QVERIFY(mode.isActive());
    // The history name is the class name, not the "Test" that modeName() returns.
    QCOMPARE(mode.historyName(), QStringLiteral("TestMode"));
    QCOMPARE(view->graphicsEvent(), static_cast<GraphicsEvent*>(&mode));
    QTRY_VERIFY(view->hasFocus());
    // What the mode changes while it is current comes back on deactivation.
    view->setPanMode(false);
    view->viewport()->setCursor(Qt::CrossCursor);
    // The spy starts after activation and so counts only what deactivate() sends: a single "pos"
    // with an invalid value, which clears the read-out.
    QSignalSpy spy(&mode, &EditorModeFrame::infoUpdated);
    mode.deactivate();
    QVERIFY(!mode.isActive());
    QVERIFY(view->isPanMode());
    QCOMPARE(view->viewport()->cursor().shape(), before);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("pos"));
    QVERIFY(!spy.at(0).at(1).isValid());
}

void TestEditorMode::pointerReadOut_data()
{
    QTest::addColumn<bool>("border");
    QTest::addColumn<QPointF>("offset");
    QTest::addColumn<QVariant>("expected");
    // Offsets from the photo's top-left corner in scene units.
    QTest::newRow("inside the photo") << false << QPointF(10.2, 20.7) << QVariant(QPoint(10, 21));
    QTest::newRow("outside the item") << false << QPointF(-30, -30) << QVariant();
    QTest::newRow("over the border decoration") << true << QPointF(-3, -2) << QVariant(QPoint(-3, -2));
}

void TestEditorMode::pointerReadOut()
{
    QFETCH(bool, border);
    QFETCH(QPointF, offset);
    QFETCH(QVariant, expected);
    EditorArea area(nullptr);
    area.resize(800, 600);
    area.setImage(solid(200, 100, 0xff336699), 0);
    if (border) {
        area.imageItem()->applyDecoration(
            QVariantMap{{"mode", "border"}, {"border", QVariantMap{{"margins", "10,10,10,10"}, {"marginsUnit", "%"}}}},
            true);
    }
    EditorImageItem* item = area.imageItem();
    const QPointF origin = item->mapRectToScene(item->imageRect()).topLeft();
    TestMode mode(&area);
    QCOMPARE(readOut(mode, origin + offset), expected);
}

void TestEditorMode::historyOwner()
{
    EditorArea area(nullptr);
    const QImage first = solid(40, 30, 0xff101010);
    const QImage second = solid(40, 30, 0xffe0e0e0);
    area.setImage(first, 0);
    // The reset leaves one entry without an owning mode, so the count is 2 after the mode adds its
    // own.
    area.historyManager()->reset(nullptr, first, area.stateMap());
    TestMode mode(&area);
    ActionProperty action;
    action.setId(QStringLiteral("Sepia"));
    mode.addHistory(second, action, 25, true);
    QCOMPARE(area.historyManager()->count(), 2);
    QVariantMap state;
    QCOMPARE(area.historyManager()->currentImage(&state), second);
    QVERIFY(state.contains(QStringLiteral("imageItemState")));
    QVERIFY(state.contains(QStringLiteral("objectStateIndex")));
    // Undo comes back to the mode that recorded the entry, with its action.
    area.historyManager()->undo();
    // Undo reports the entry being undone, "Sepia", with direction -1, while the area returns to
    // the picture before it.
    QCOMPARE(mode.shownIds, QStringList({"Sepia"}));
    QCOMPARE(mode.shownDirections, QList<int>({-1}));
    QCOMPARE(area.currentImage().pixel(0, 0), first.pixel(0, 0));
}

void TestEditorMode::baseDefaults()
{
    EditorArea area(nullptr);
    area.resize(800, 600);
    TestMode mode(&area);
    QVERIFY(!mode.compareImage(true, false));
    QVERIFY(!mode.handleShortcut(QKeySequence(Qt::CTRL | Qt::Key_B)));
    QVERIFY(mode.quickMenuSections().isEmpty());
    QCOMPARE(mode.panelMargins(true), QMargins());
    // The flag decides whether room is kept for the top row: with true there are no margins, with
    // false the panel starts below that row.
    QCOMPARE(mode.panelMargins(false), QMargins(0, area.topRow()->height(), 0, 0));
    // The object layer's former visibility comes back.
    QVERIFY(mode.setObjectLayerVisible(false));
    QVERIFY(!mode.setObjectLayerVisible(true));
}

void TestEditorMode::contentFrameSlides()
{
    QWidget host;
    auto* frame = new EditorModeContentFrame(&host);
    frame->setWidgets(fixedWidget(100, 30), fixedWidget(40, 20));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_COMPARE(frame->currentWidth(), 100);
    QCOMPARE(frame->innerFrame()->height(), 30);
    QCOMPARE(frame->animation()->duration(), 300);
    QCOMPARE(frame->animation()->easingCurve().type(), QEasingCurve::OutQuad);
    frame->showSecond();
    QCOMPARE(frame->animation()->state(), QAbstractAnimation::Running);
    QTRY_COMPARE(frame->animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(frame->currentWidth(), 40);
    QCOMPARE(frame->innerFrame()->pos(), QPoint(-100, 0));
    // The width follows the widget in view, but the height stays that of the taller one: 40 wide
    // and still 30 high, though the second widget is only 20 high. The strip has moved left by the
    // first widget's full width of 100.
    QCOMPARE(frame->sizeHint(), QSize(40, 30));
    frame->showFirst();
    QTRY_COMPARE(frame->animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(frame->currentWidth(), 100);
    QCOMPARE(frame->innerFrame()->pos(), QPoint(0, 0));
}

void TestEditorMode::secondSlideSnapsTheFirst()
{
    QWidget host;
    auto* frame = new EditorModeContentFrame(&host);
    frame->setWidgets(fixedWidget(100, 30), fixedWidget(40, 20));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_COMPARE(frame->currentWidth(), 100);
    frame->showSecond();
    QTRY_COMPARE(frame->animation()->state(), QAbstractAnimation::Stopped);
    frame->showFirst();
    // Half way back to the first widget.
    frame->setAnimationFactor(0.5);
    QCOMPARE(frame->currentWidth(), 70);
    QCOMPARE(frame->innerFrame()->pos(), QPoint(-50, 0));
    frame->showSecond();
    // The running slide ended at the first widget; the new one starts there from factor 0.
    QCOMPARE(frame->currentWidth(), 100);
    QCOMPARE(frame->innerFrame()->pos(), QPoint(0, 0));
    QTRY_COMPARE(frame->animation()->state(), QAbstractAnimation::Stopped);
    QCOMPARE(frame->currentWidth(), 40);
}

// Supplies main() with a QApplication and runs the class. The moc include has to stay below the
// Q_OBJECT classes, because the generated code needs their full definitions.
QTEST_MAIN(TestEditorMode)
#include "tst_editormode.moc"
