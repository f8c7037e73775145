/*
 * Checks four widgets: a stack that slides between pages, a scroll area for one axis, a label that
 * shortens its text, and a touch scroller that keeps mouse events from a list. The stack tests
 * either set the duration to 0, so a switch is complete on return, or start a slide and wait for
 * it to end. Tests that depend on painting grab the widget or wait for its window first. Most
 * stacks come from makeStack, whose first page is already current.
 */
#include "common/widgets/CoElidedLabel.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CoStackedWidget.h"
#include "common/widgets/CoTouchScroller.h"

#include <QFrame>
#include <QHelpEvent>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QParallelAnimationGroup>
#include <QtTest>

class TestStackedWidget : public QObject {
    Q_OBJECT
private slots:
    void firstPageIsCurrentAtOnce();
    void durationZeroSwitchesBeforeReturning();
    void sameIndexIsRefused();
    void automaticDirection_data();
    void automaticDirection();
    void switchDuringSlideFinishesIt();
    void unknownWidgetWarns();
    void sizeHints();
    void scrollAreaKeepsCrossAxis();
    void scrollAreaSizeHint();
    void scrollAreaShowsItsHoldersGround();
    void elidedLabel();
    void elidedLabelWithoutElision();
    void touchScrollerSwallowsMouseWhileDragging();
    void touchScrollerSetsNoOvershoot();

private:
    // The parent deletes the stack. The first page added becomes current by itself, so the callers
    // start at index 0.
    static CoStackedWidget* makeStack(QWidget* parent, int pages)
    {
        auto* stack = new CoStackedWidget(parent);
        stack->resize(300, 200);
        for (int i = 0; i < pages; ++i)
            stack->addWidget(new QLabel(QStringLiteral("page %1").arg(i)));
        return stack;
    }
};

void TestStackedWidget::firstPageIsCurrentAtOnce()
{
    CoStackedWidget stack;
    QCOMPARE(stack.currentIndex(), -1);
    QSignalSpy spy(&stack, &CoStackedWidget::currentChanged);
    auto* first = new QLabel(QStringLiteral("first"));
    QCOMPARE(stack.addWidget(first), 0);
    QCOMPARE(stack.currentIndex(), 0);
    // Going from no page (-1) to the first one is reported. Adding the second page changes
    // nothing, so it stays hidden.
    QCOMPARE(spy.count(), 1);
    auto* second = new QLabel(QStringLiteral("second"));
    QCOMPARE(stack.addWidget(second), 1);
    QCOMPARE(stack.currentIndex(), 0);
    QVERIFY(second->isHidden());
    QCOMPARE(stack.property("count").toInt(), 2);
    // The stack has taken the page as its child and deletes it with itself, which is why the test
    // does not.
    QCOMPARE(first->parentWidget(), static_cast<QWidget*>(&stack));
}

void TestStackedWidget::durationZeroSwitchesBeforeReturning()
{
    QWidget window;
    CoStackedWidget* stack = makeStack(&window, 3);
    window.show();
    stack->setDuration(0);
    QSignalSpy spy(stack, &CoStackedWidget::currentChanged);
    QVERIFY(stack->setCurrentIndex(2));
    // Checked without running the event loop: the signal and the page change must both have
    // happened inside setCurrentIndex.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 2);
    QCOMPARE(stack->currentIndex(), 2);
    QVERIFY(stack->widget(0)->isHidden());
    QVERIFY(stack->widget(2)->isVisible());
    QCOMPARE(stack->widget(2)->pos(), QPoint(0, 0));
    // The no-animation direction switches at once too.
    stack->setDuration(500);
    stack->setDirection(CoStackedWidget::NoAnimation);
    QVERIFY(stack->setCurrentIndex(1));
    QCOMPARE(stack->currentIndex(), 1);
}

// Index 0 is the current page, 5 is past the end and -1 is no page. Each call must return false
// and emit nothing.
void TestStackedWidget::sameIndexIsRefused()
{
    QWidget window;
    CoStackedWidget* stack = makeStack(&window, 2);
    QSignalSpy spy(stack, &CoStackedWidget::currentChanged);
    QVERIFY(!stack->setCurrentIndex(0));
    QVERIFY(!stack->setCurrentIndex(5));
    QVERIFY(!stack->setCurrentIndex(-1));
    QCOMPARE(spy.count(), 0);
}

void TestStackedWidget::automaticDirection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // The sign of x towards which the old page leaves: -1 is left, 1 is right.
    QTest::addColumn<int>("oldSign");
    QTest::newRow("0 to 1: old leaves left") << 0 << 1 << -1;
    QTest::newRow("1 to 0: old leaves right") << 1 << 0 << 1;
}

void TestStackedWidget::automaticDirection()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, oldSign);
    QWidget window;
    CoStackedWidget* stack = makeStack(&window, 2);
    window.resize(300, 200);
    window.show();
    // Reaches the starting page without a slide. When from is 0 the call is simply refused, as
    // that page is already current.
    stack->setDuration(0);
    stack->setCurrentIndex(from);
    stack->setDuration(200);
    stack->setEasingCurve(QEasingCurve::Linear);
    QVERIFY(stack->setCurrentIndex(to));
    QVERIFY(stack->isAnimating());
    QWidget* incoming = stack->widget(to);
    // The new page starts on the side the old one is not going to.
    QCOMPARE(incoming->pos().x() * oldSign < 0, true);
    // Half way through, however late the timer runs: the old page has moved off to its side.
    auto* slide = stack->findChild<QParallelAnimationGroup*>();
    QVERIFY(slide);
    // Sets the clock of the slide to 100 of 200 ms, which is half the way on a linear curve, so
    // the position checks do not depend on timing.
    slide->setCurrentTime(100);
    QVERIFY(stack->isAnimating());
    QVERIFY(stack->widget(from)->pos().x() * oldSign > 0);
    QVERIFY(incoming->pos().x() * oldSign < 0);
    QTRY_VERIFY(!stack->isAnimating());
    QCOMPARE(stack->currentIndex(), to);
    QCOMPARE(incoming->pos(), QPoint(0, 0));
    QVERIFY(stack->widget(from)->isHidden());
    // The old page is moved back to the origin as well, ready to be shown again.
    QCOMPARE(stack->widget(from)->pos(), QPoint(0, 0));
}

// A second switch does not drop the first. The slide to 1 is completed inside the call, with its
// signal, and only then does the slide to 2 begin. Its own signal comes when that slide ends, so
// the count is 1 on return and 2 later.
void TestStackedWidget::switchDuringSlideFinishesIt()
{
    QWidget window;
    CoStackedWidget* stack = makeStack(&window, 3);
    window.show();
    stack->setDuration(300);
    QSignalSpy spy(stack, &CoStackedWidget::currentChanged);
    QVERIFY(stack->setCurrentIndex(1));
    QVERIFY(stack->isAnimating());
    QVERIFY(stack->setCurrentIndex(2));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1);
    QVERIFY(stack->widget(0)->isHidden());
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(stack->currentIndex(), 2);
}

void TestStackedWidget::unknownWidgetWarns()
{
    QWidget window;
    CoStackedWidget* stack = makeStack(&window, 2);
    QLabel stranger;
    // The pattern allows any address, as the pointer differs from run to run. The test also fails
    // if the expected warning never comes.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("CoStackedWidget::setCurrentWidget: Widget 0x[0-9a-f]+ not contained in stack")));
    stack->setCurrentWidget(&stranger);
    QCOMPARE(stack->currentIndex(), 0);
}

void TestStackedWidget::sizeHints()
{
    CoStackedWidget stack;
    auto* small = new QWidget;
    small->setMinimumSize(50, 40);
    auto* big = new QLabel(QStringLiteral("a label with quite some text in it"));
    auto* ignored = new QWidget;
    ignored->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    ignored->setMinimumSize(900, 900);
    stack.addWidget(small);
    stack.addWidget(big);
    stack.addWidget(ignored);
    // A bare QWidget has no size hint of its own, so the text label decides the width. For the
    // minimum, the 50 px set on the small page competes with the label.
    QCOMPARE(stack.sizeHint().width(), big->sizeHint().width());
    QCOMPARE(stack.minimumSizeHint().width(), qMax(50, big->minimumSizeHint().width()));
    // A page with the ignored policy counts nothing, whatever its minimum.
    QVERIFY(stack.minimumSizeHint().height() < 900);
}

void TestStackedWidget::scrollAreaKeepsCrossAxis()
{
    CoScrollArea area(Qt::Vertical);
    auto* content = new QWidget;
    // At 600 px the content is far wider than the 200 px area, so there would be something to
    // scroll sideways.
    content->setMinimumSize(600, 1000);
    area.setWidget(content);
    area.resize(200, 200);
    area.show();
    QCOMPARE(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(area.frameStyle(), 0);
    QVERIFY(area.widgetResizable());
    // Hiding the bar does not by itself stop code from moving it. The content must stay at x = 0
    // even then, while the vertical bar still moves it to y = -50.
    area.horizontalScrollBar()->setValue(100);
    QCOMPARE(content->x(), 0);
    area.verticalScrollBar()->setValue(50);
    QCOMPARE(content->y(), -50);
    QCOMPARE(content->x(), 0);

    CoScrollArea horizontal(Qt::Horizontal);
    QCOMPARE(horizontal.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

void TestStackedWidget::scrollAreaSizeHint()
{
    CoScrollArea area(Qt::Vertical);
    // A plain QScrollArea set up in the same way serves as the yardstick, so the test holds for
    // any style or font.
    QScrollArea plain;
    plain.setFrameStyle(0);
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain.setWidgetResizable(true);
    // The 10 px are added only while the vertical bar is not always on. When it is, QScrollArea
    // already counts the bar in its hint and the two must agree.
    QCOMPARE(area.sizeHint().width(), plain.sizeHint().width() + 10);
    QCOMPARE(area.sizeHint().height(), plain.sizeHint().height());
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QCOMPARE(area.sizeHint(), plain.sizeHint());
}

// Under a style sheet that colours only what holds it, the content shows that ground, not the
// palette's window colour that QScrollArea fills its widget with.
void TestStackedWidget::scrollAreaShowsItsHoldersGround()
{
    QWidget host;
    host.setObjectName(QStringLiteral("host"));
    // The background applies to the host alone through its object name; every other widget gets
    // just the text colour.
    host.setStyleSheet(QStringLiteral("QWidget#host { background-color: #123456; } QWidget { color: #eeeeee; }"));
    host.setAttribute(Qt::WA_StyledBackground);
    host.resize(200, 150);
    auto* area = new CoScrollArea(Qt::Vertical, &host);
    area->setGeometry(10, 10, 180, 130);
    auto* content = new QFrame;
    content->setMinimumHeight(300);
    area->setWidget(content);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // The point (100, 80) lies inside the area, which covers x 10 ... 189 and y 10 ... 139, so it
    // is the content that is sampled and not the bare host.
    QCOMPARE(host.grab().toImage().pixelColor(100, 80).name(), QStringLiteral("#123456"));
}

void TestStackedWidget::elidedLabel()
{
    CoElidedLabel label;
    label.setText(QStringLiteral("a text that is much too long for the narrow label"));
    label.setElidedToolTip(true);
    // A minimum width of 0 lets a layout squeeze the label and leaves the rest to the shortening.
    QCOMPARE(label.minimumSizeHint().width(), 0);
    label.resize(60, 20);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    // Forces a paint, so the full text is looked up after the label has been drawn at 60 px. The
    // same is done after widening it.
    label.grab();
    QCOMPARE(label.fullText(), label.text());
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&label, &help);
    QTRY_COMPARE(QToolTip::text(), label.text());
    QToolTip::hideText();
    // Wide enough: the full text is forgotten and no tip is offered.
    label.resize(label.fontMetrics().horizontalAdvance(label.text()) + 20, 20);
    label.grab();
    QCOMPARE(label.fullText(), QString());
    QHelpEvent again(QEvent::ToolTip, QPoint(2, 2), label.mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(&label, &again);
    QVERIFY(!again.isAccepted());
}

void TestStackedWidget::elidedLabelWithoutElision()
{
    CoElidedLabel label;
    label.setText(QStringLiteral("wide text"));
    label.setElideMode(Qt::ElideNone);
    // The qualified call skips the override and gives the hint of QLabel itself, which must apply
    // when nothing is shortened.
    QCOMPARE(label.minimumSizeHint(), static_cast<QLabel&>(label).QLabel::minimumSizeHint());
    QVERIFY(label.minimumSizeHint().width() >= label.fontMetrics().horizontalAdvance(label.text()));
}

void TestStackedWidget::touchScrollerSwallowsMouseWhileDragging()
{
    QListWidget list;
    for (int i = 0; i < 200; ++i)
        list.addItem(QStringLiteral("item %1").arg(i));
    list.resize(200, 200);
    new CoTouchScroller(&list);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // There is one scroller per target widget, so this is the one that serves the list's viewport.
    QScroller* scroller = QScroller::scroller(list.viewport());
    const QRect row0 = list.visualItemRect(list.item(0));
    const QRect row3 = list.visualItemRect(list.item(3));

    // Inactive scroller: a click reaches the list.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row0.center());
    QCOMPARE(list.currentRow(), 0);

    // Pressed scroller: the list sees no press.
    scroller->handleInput(QScroller::InputPress, QPointF(row0.center()), 0);
    QCOMPARE(scroller->state(), QScroller::Pressed);
    QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, row3.center());
    // The press was on row 3, so a current row still at 0 proves that the list did not get it.
    QCOMPARE(list.currentRow(), 0);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::NoModifier, row3.center());
    scroller->stop();
    // The state must be inactive before the last click, or that click would be swallowed too.
    QTRY_COMPARE(scroller->state(), QScroller::Inactive);

    // Inactive again: taps reach the list as usual.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, row3.center());
    QCOMPARE(list.currentRow(), 3);
}

void TestStackedWidget::touchScrollerSetsNoOvershoot()
{
    QScrollArea area;
    new CoTouchScroller(&area);
    // Overshoot would let the content be pulled past its end; the policy has to be off for both
    // axes.
    const QScrollerProperties properties = QScroller::scroller(area.viewport())->scrollerProperties();
    QCOMPARE(properties.scrollMetric(QScrollerProperties::HorizontalOvershootPolicy).value<QScrollerProperties::OvershootPolicy>(),
             QScrollerProperties::OvershootAlwaysOff);
    QCOMPARE(properties.scrollMetric(QScrollerProperties::VerticalOvershootPolicy).value<QScrollerProperties::OvershootPolicy>(),
             QScrollerProperties::OvershootAlwaysOff);
    QVERIFY(QScroller::hasScroller(area.viewport()));
}

// These tests need a QApplication for windows, tool tips and style sheets, which this macro sets
// up.
QTEST_MAIN(TestStackedWidget)
#include "tst_stackedwidget.moc"
