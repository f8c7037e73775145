// Slideshow timing and the panel animator that slides overlays in and out of a view.
#include "browser/viewer/FullScreenAnimator.h"
#include "browser/viewer/SlideshowTiming.h"

#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

class TestSlideshow : public QObject {
    Q_OBJECT
private slots:
    void speeds_data();
    void speeds();
    void effects_data();
    void effects();
    void hiddenTargetStaysOff_data();
    void hiddenTargetStaysOff();
    void showTwiceRunsOnce();
    void toggleReversesFromCurrentPosition();
    void withoutAnimation();
    void unknownWidgetIgnored();
};

void TestSlideshow::speeds_data()
{
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("transition");
    QTest::addColumn<int>("stay");
    QTest::newRow("normal") << "normal" << 2200 << 5000;
    QTest::newRow("slow") << "slow" << 3000 << 8000;
    QTest::newRow("fast") << "fast" << 1500 << 3300;
    // An empty name and one in another case both get the fast timings. Matching is case-sensitive:
    // "Slow" gives 1500 and 3300, not 3000 and 8000.
    QTest::newRow("empty") << "" << 1500 << 3300;
    QTest::newRow("other case") << "Slow" << 1500 << 3300;
}

void TestSlideshow::speeds()
{
    QFETCH(QString, speed);
    QFETCH(int, transition);
    QFETCH(int, stay);
    QCOMPARE(SlideshowTiming::transitionDuration(speed), transition);
    QCOMPARE(SlideshowTiming::stayTime(speed), stay);
}

void TestSlideshow::effects_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("effect");
    QTest::newRow("none") << "none" << "none";
    QTest::newRow("slide") << "slide" << "slide";
    QTest::newRow("fade") << "fade" << "fade";
    // Empty and unknown names fall back to fade, so a bad stored value does not turn the effect
    // off.
    QTest::newRow("empty") << "" << "fade";
    QTest::newRow("unknown") << "zoom" << "fade";
}

void TestSlideshow::effects()
{
    QFETCH(QString, stored);
    QFETCH(QString, effect);
    QCOMPARE(SlideshowTiming::transitionEffectName(stored), effect);
}

void TestSlideshow::hiddenTargetStaysOff_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<QPoint>("offPosition");
    // The off position lies one panel size plus 2 pixels away in the given direction. For the 100
    // by 40 target, left moves x by 102 from 10 to -92, and down moves y by 42 from 20 to 62.
    QTest::newRow("left") << -1 << 0 << QPoint(10 - 102, 20);
    QTest::newRow("down") << 0 << 1 << QPoint(10, 20 + 42);
    QTest::newRow("still") << 0 << 0 << QPoint(10, 20);
}

void TestSlideshow::hiddenTargetStaysOff()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(QPoint, offPosition);
    // The host is declared first so that the panel is destroyed before it; a parent destroyed
    // first would delete a child that lives on the stack.
    QWidget host;
    QWidget panel(&host);
    FullScreenAnimator animator;
    animator.addWidget(&panel, dx, dy);
    QSignalSpy moved(&animator, &FullScreenAnimator::targetGeometryChanged);
    const QRect target(10, 20, 100, 40);
    animator.setTargetGeometry(&panel, target);
    QCOMPARE(animator.targetGeometry(&panel), target);
    // A newly added widget counts as hidden, so setting its target puts it at the off position at
    // once.
    QCOMPARE(panel.geometry(), QRect(offPosition, target.size()));
    QCOMPARE(moved.count(), 1);
    animator.setVisible(true, false);
    QCOMPARE(panel.geometry(), target);
}

void TestSlideshow::showTwiceRunsOnce()
{
    QWidget panel;
    FullScreenAnimator animator;
    animator.addWidget(&panel, 0, 1);
    animator.setTargetGeometry(&panel, QRect(0, 0, 50, 10));
    QSignalSpy vis(&animator, &FullScreenAnimator::visibilityChanged);
    animator.setVisible(true);
    // The second call finds the same goal already under way and sends no further signal.
    animator.setVisible(true);
    QCOMPARE(vis.count(), 1);
    QCOMPARE(vis.at(0).at(0).toBool(), true);
    // The first argument is the visibility being aimed for, the second tells whether the move is
    // still running. One signal marks the start and one the end.
    QCOMPARE(vis.at(0).at(1).toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(vis.count(), 2, 10000);
    QCOMPARE(vis.at(1).at(1).toBool(), false);
    // Position 0 means the panel sits on its target; the value grows as it hides.
    QCOMPARE(animator.position(), 0.0);
    QCOMPARE(panel.geometry(), QRect(0, 0, 50, 10));
}

void TestSlideshow::toggleReversesFromCurrentPosition()
{
    QWidget panel;
    FullScreenAnimator animator;
    animator.addWidget(&panel, 1, 0);
    // Width 98 plus the 2 pixel gap makes a travel of 100 pixels.
    animator.setTargetGeometry(&panel, QRect(0, 0, 98, 10));
    animator.setVisible(true, false);
    animator.setVisible(false);
    QTRY_VERIFY_WITH_TIMEOUT(animator.position() > 0.05, 10000);
    // Created after the hide has begun, so it counts only the signals of the reversal.
    QSignalSpy vis(&animator, &FullScreenAnimator::visibilityChanged);
    // No events run between this read and the toggle, so the position cannot advance and the start
    // value must match it almost exactly.
    const double before = animator.position();
    animator.toggleVisible();
    QVERIFY(animator.isVisible());
    QPropertyAnimation* a = animator.animation();
    QCOMPARE(a->endValue().toDouble(), 0.0);
    QVERIFY(qAbs(a->startValue().toDouble() - before) < 1e-9);
    QCOMPARE(a->easingCurve().type(), QEasingCurve::OutCubic);
    QCOMPARE(vis.count(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(vis.count(), 2, 10000);
    QCOMPARE(panel.geometry(), QRect(0, 0, 98, 10));
}

void TestSlideshow::withoutAnimation()
{
    QWidget panel;
    FullScreenAnimator animator;
    animator.addWidget(&panel, 0, -1);
    animator.setTargetGeometry(&panel, QRect(0, 0, 20, 8));
    animator.setVisible(true, false);
    QSignalSpy vis(&animator, &FullScreenAnimator::visibilityChanged);
    animator.setVisible(false, false);
    // Without animation the start and end signals both arrive inside the call, so listeners see
    // the same pair as in an animated move.
    QCOMPARE(vis.count(), 2);
    QCOMPARE(vis.at(0).at(1).toBool(), true);
    QCOMPARE(vis.at(1).at(1).toBool(), false);
    // Moving up takes the height plus the gap: 0 - (8 + 2) = -10.
    QCOMPARE(panel.geometry(), QRect(0, -10, 20, 8));
}

void TestSlideshow::unknownWidgetIgnored()
{
    QWidget a, b;
    FullScreenAnimator animator;
    animator.addWidget(&a, 1, 0);
    animator.setTargetGeometry(&b, QRect(1, 1, 5, 5));
    // A null rectangle comes back both for a widget that was never added and for one that was
    // added but has no target yet.
    QVERIFY(animator.targetGeometry(&b).isNull());
    QVERIFY(animator.targetGeometry(&a).isNull());
}

QTEST_MAIN(TestSlideshow)
#include "tst_slideshow.moc"
