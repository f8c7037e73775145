/*
 * Exercises the panel that keeps a left widget docked in a splitter or floating at the window's
 * edge, with separate visibility for each tab. A fixture builds a shown 1000 x 600 panel; the
 * tests then switch tabs, click its two buttons, send enter and leave events or preload stored
 * entries, and read back geometry and state. Entries live in the settings store under one map key,
 * which is cleared before each test. A stored entry holds visibility in mode 0, visibility in mode
 * 1 and the width, as in "1,0,300".
 */
#include "app/MainPanel.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QPropertyAnimation>
#include <QSplitter>
#include <QtTest>

namespace {
// Stands in for the browser on the left: records the panel's move notices.
class LeftWidget : public QWidget {
    Q_OBJECT
public:
    QStringList calls;
    // Gives the left side a least width above the 40 px that the minimum width test stores.
    QSize minimumSizeHint() const override { return QSize(120, 100); }
public slots:
    // The panel cannot name this local type and nothing here connects it, so the notices arrive
    // through the meta-object: the slot names and Q_OBJECT have to stay.
    void panelChangeStarted() { calls << QStringLiteral("started"); }
    void panelChangeFinished() { calls << QStringLiteral("finished"); }
};
}

class TestMainPanel : public QObject {
    Q_OBJECT
private slots:
    void init();
    void newTabShowsTheBrowser();
    void widthNeverBelowMinimum();
    void hiddenStatePerTab();
    void savedEntries();
    void loadedEntries();
    void malformedEntriesIgnored();
    void splitterDraggedToZeroHides();
    void floatingSlidesInAndOut();
    void lockHoldsOnlyWhileSlidIn();
    void visibilityModes();
    void introGetsItsOwnState();

private:
    // The window is the panel's parent and destroys it with the fixture, so the raw pointers hold
    // as long as the fixture does.
    struct Fixture {
        QWidget window;
        MainPanel* panel = nullptr;
        LeftWidget* left = nullptr;
        QWidget* right = nullptr;
    };
    // Waits for the window to be exposed because the splitter sizes and button positions read
    // later come from a real layout.
    void build(Fixture& f)
    {
        f.window.resize(1000, 600);
        f.panel = new MainPanel(&f.window);
        f.panel->setGeometry(0, 0, 1000, 600);
        f.left = new LeftWidget;
        f.right = new QWidget;
        f.panel->setWidgets(f.left, f.right);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    }
};

void TestMainPanel::init()
{
    // An invalid value stands for "nothing stored". Tests that need entries write them before
    // build(), since the panel has its states by the time build() returns.
    CoConfigStore::setValue(QStringLiteral("MainWindow/MainPanel"), QVariant());
}

void TestMainPanel::newTabShowsTheBrowser()
{
    Fixture f;
    build(f);
    QCOMPARE(f.panel->objectName(), QStringLiteral("mainPanel"));
    f.panel->setCurrentTab(QStringLiteral("viewer"));
    QVERIFY(f.panel->isLeftVisible());
    // The layout may settle after the tab switch, so the size is polled; 300 is the width of a tab
    // without an entry.
    QTRY_COMPARE(f.panel->splitter()->sizes().value(0), 300);
    QVERIFY(f.panel->innerButton()->isVisible());
    QVERIFY(f.panel->innerButton()->isChecked());
    QVERIFY(!f.panel->edgeButton()->isVisible());
    QCOMPARE(f.panel->leftPanel()->property("float").toBool(), false);
    // The last two notices are compared, so earlier pairs from building and showing do not matter.
    QCOMPARE(f.left->calls.mid(f.left->calls.size() - 2), (QStringList{"started", "finished"}));
}

void TestMainPanel::widthNeverBelowMinimum()
{
    // Stored width 40 lies below the panel's minimum, so the minimum has to win.
    CoConfigStore::setMapValue(QStringLiteral("MainWindow/MainPanel"), {{QStringLiteral("batch"), QStringLiteral("1,0,40")}});
    Fixture f;
    build(f);
    f.panel->setCurrentTab(QStringLiteral("batch"));
    QTRY_COMPARE(f.panel->splitter()->sizes().value(0), f.panel->leftPanel()->minimumSizeHint().width());
}

void TestMainPanel::hiddenStatePerTab()
{
    Fixture f;
    build(f);
    f.panel->setCurrentTab(QStringLiteral("viewer"));
    QTest::mouseClick(f.panel->innerButton(), Qt::LeftButton);
    QVERIFY(!f.panel->isLeftVisible());
    QVERIFY(f.panel->edgeButton()->isVisible());
    QVERIFY(!f.panel->innerButton()->isVisible());
    QCOMPARE(f.panel->leftPanel()->property("float").toBool(), true);
    QCOMPARE(f.panel->leftPanel()->parentWidget(), f.panel->floatingHolder());
    // While undocked and not yet slid in, the holder is parked far left of the window.
    QVERIFY(f.panel->floatingHolder()->x() < -1000);

    // The editor has no state yet and starts docked; going back to the viewer must bring back the
    // viewer's hidden state, not the editor's.
    f.panel->setCurrentTab(QStringLiteral("editor"));
    QVERIFY(f.panel->isLeftVisible());
    QCOMPARE(f.panel->leftPanel()->property("float").toBool(), false);
    f.panel->setCurrentTab(QStringLiteral("viewer"));
    QVERIFY(!f.panel->isLeftVisible());

    // The edge button docks it again.
    QTest::mouseClick(f.panel->edgeButton(), Qt::LeftButton);
    QVERIFY(f.panel->isLeftVisible());
    QVERIFY(f.panel->innerButton()->isVisible());
}

void TestMainPanel::savedEntries()
{
    {
        Fixture f;
        build(f);
        f.panel->setCurrentTab(QStringLiteral("viewer"));
        f.panel->setLeftWidgetVisibility(false);
        f.panel->setCurrentTab(QStringLiteral("editor"));
        f.panel->setLeftWidgetVisibility(false);
        f.panel->setCurrentTab(QStringLiteral("batch"));
        f.panel->saveState();
    }
    const QVariantMap map = CoConfigStore::mapValue(QStringLiteral("MainWindow/MainPanel"));
    // Hidden in mode 0, mode 1 not shown either, default width: 0, 0, 300.
    QCOMPARE(map.value(QStringLiteral("viewer")).toString(), QStringLiteral("0,0,300"));
    // The editor's entry always has 1 in its first field.
    QCOMPARE(map.value(QStringLiteral("editor")).toString(), QStringLiteral("1,0,300"));
    // Sections 0 to 1 keep the two flags, "1,0", and leave the width out of the comparison.
    QCOMPARE(map.value(QStringLiteral("batch")).toString().section(QLatin1Char(','), 0, 1), QStringLiteral("1,0"));

    // After a restart the viewer shows the browser hidden again.
    Fixture again;
    build(again);
    again.panel->setCurrentTab(QStringLiteral("viewer"));
    QVERIFY(!again.panel->isLeftVisible());
}

void TestMainPanel::loadedEntries()
{
    CoConfigStore::setMapValue(QStringLiteral("MainWindow/MainPanel"),
                               {{QStringLiteral("collage"), QStringLiteral("1,1,420")}});
    Fixture f;
    build(f);
    f.panel->setCurrentTab(QStringLiteral("collage"));
    const MainPanel::PanelState* state = f.panel->tabState(QStringLiteral("collage"));
    QVERIFY(state);
    QCOMPARE(state->width, 420);
    QVERIFY(state->visibleMode1);
    // The mode is not part of an entry; a loaded tab starts in mode 0 although both flags are set.
    QCOMPARE(state->mode, 0);
    QTRY_COMPARE(f.panel->splitter()->sizes().value(0), 420);
}

void TestMainPanel::malformedEntriesIgnored()
{
    CoConfigStore::setMapValue(QStringLiteral("MainWindow/MainPanel"),
                               {{QStringLiteral("viewer"), QStringLiteral("0,1")},
                                {QStringLiteral("print"), QStringLiteral("x,,wide")}});
    Fixture f;
    build(f);
    // Two fields instead of three give no state at all, while three unreadable fields give a state
    // with both flags off and width 0.
    QVERIFY(!f.panel->tabState(QStringLiteral("viewer")));
    const MainPanel::PanelState* print = f.panel->tabState(QStringLiteral("print"));
    QVERIFY(print);
    QVERIFY(!print->visibleMode0);
    QVERIFY(!print->visibleMode1);
    QCOMPARE(print->width, 0);
}

void TestMainPanel::splitterDraggedToZeroHides()
{
    Fixture f;
    build(f);
    f.panel->setCurrentTab(QStringLiteral("viewer"));
    QTRY_VERIFY(f.panel->splitter()->sizes().value(0) > 0);
    // Setting the left size to 0 stands for dragging the handle to the edge; the panel must
    // undock, not stay docked with no width.
    f.panel->splitter()->setSizes({0, 1000});
    QTRY_VERIFY(!f.panel->innerButton()->isChecked());
    QVERIFY(!f.panel->isLeftVisible());
    QVERIFY(f.panel->edgeButton()->isVisible());
    QCOMPARE(f.panel->leftPanel()->property("float").toBool(), true);
}

void TestMainPanel::floatingSlidesInAndOut()
{
    Fixture f;
    build(f);
    f.panel->setCurrentTab(QStringLiteral("viewer"));
    f.panel->setLeftWidgetVisibility(false);
    // Enter and leave are sent straight to the widgets, so the real pointer's place does not
    // decide the result.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(f.panel->edgeButton(), &enter);
    QVERIFY(f.panel->isFloatingShown());
    auto* slide = f.panel->findChild<QPropertyAnimation*>();
    QVERIFY(slide);
    QCOMPARE(slide->duration(), 300);
    QTRY_VERIFY(slide->state() == QAbstractAnimation::Stopped);
    QCOMPARE(f.panel->floatingHolder()->x(), f.panel->edgeButton()->width());
    // The holder is 32 px wider than the 300 px panel.
    QCOMPARE(f.panel->floatingHolder()->width(), 300 + 32);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.panel->floatingHolder(), &leave);
    QVERIFY(!f.panel->isFloatingShown());
    QTRY_VERIFY(slide->state() == QAbstractAnimation::Stopped);
    // At rest the holder lies one pixel past the left edge: with width 332 its x is -333.
    QCOMPARE(f.panel->floatingHolder()->x(), -(f.panel->floatingHolder()->width() + 1));
}

void TestMainPanel::lockHoldsOnlyWhileSlidIn()
{
    Fixture f;
    build(f);
    f.panel->setCurrentTab(QStringLiteral("viewer"));
    f.panel->setLeftWidgetVisibility(false);
    // Not slid in yet, so the lock request has no effect.
    f.panel->lockLeftWidgetFloating(true);
    QVERIFY(!f.panel->isFloatingLocked());

    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(f.panel->edgeButton(), &enter);
    f.panel->lockLeftWidgetFloating(true);
    QVERIFY(f.panel->isFloatingLocked());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(f.panel->floatingHolder(), &leave);
    QVERIFY(f.panel->isFloatingShown());
    // Hiding is refused while locked; showing unlocks.
    f.panel->setLeftWidgetVisibility(false);
    QVERIFY(f.panel->isFloatingShown());
    // Moves the pointer to the bottom right corner, away from the holder at the left, so that
    // unlocking lets the panel slide out.
    QCursor::setPos(f.window.mapToGlobal(QPoint(990, 590)));
    f.panel->lockLeftWidgetFloating(false);
    QVERIFY(!f.panel->isFloatingLocked());
    QVERIFY(!f.panel->isFloatingShown());
}

void TestMainPanel::visibilityModes()
{
    Fixture f;
    build(f);
    f.panel->setCurrentTab(QStringLiteral("editor"));
    QVERIFY(f.panel->isLeftVisible());
    // Mode 1 (an image open in the editor) starts hidden.
    f.panel->setLeftWidgetVisibilityMode(true);
    QVERIFY(!f.panel->isLeftVisible());
    // Visibility is kept for each mode: shown here in mode 1, it must still be shown after a visit
    // to mode 0.
    f.panel->setLeftWidgetVisibility(true);
    f.panel->setLeftWidgetVisibilityMode(false);
    QVERIFY(f.panel->isLeftVisible());
    f.panel->setLeftWidgetVisibilityMode(true);
    QVERIFY(f.panel->isLeftVisible());
    QVERIFY(f.panel->tabState(QStringLiteral("editor"))->visibleMode1);
}

void TestMainPanel::introGetsItsOwnState()
{
    Fixture f;
    build(f);
    f.panel->setCurrentTab(QStringLiteral("viewer"));
    // The intro tab has no name of its own in the panel; it gets a state and a stored entry under
    // the empty key.
    f.panel->setCurrentTab(QString());
    QVERIFY(f.panel->tabState(QString()));
    f.panel->saveState();
    QVERIFY(CoConfigStore::mapValue(QStringLiteral("MainWindow/MainPanel")).contains(QString()));
}

QTEST_MAIN(TestMainPanel)
#include "tst_mainpanel.moc"
