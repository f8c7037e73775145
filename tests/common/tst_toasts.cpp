/*
 * Tests toast messages from request to display: CoToastHolder::postMessage() takes a position,
 * text, replace flag and duration, and one shared bubble later shows the text and hides again.
 * Delivery is asynchronous, so the tests poll with the QTRY macros. The holder and its bubble
 * outlive each test, which is why every test that posts ends by waiting until the bubble is
 * hidden.
 */
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoToastWidget.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

class TestToasts : public QObject {
    Q_OBJECT
private slots:
    // Has to stay the first test. Qt Test runs slots in declaration order, this one expects that
    // no bubble exists yet, and later ones use bubble() without a null check because it has been
    // created here.
    void firstToastIsHeldBack();
    void clearPendingReplacesAtOnce();
    void queuedToastsFollowEachOther();
    void nonPositiveDurationMeansOneSecond_data();
    void nonPositiveDurationMeansOneSecond();
    void doubledAmpersandShowsOne();
    void centredOnTheAnchor();
    void anchorPoint();
    void postedFromAnotherThread();

private:
    // Notes when the bubble is shown and with which text: a short toast may come and go
    // between two polls of a loaded event loop.
    struct ShowWatcher : QObject {
        // -1 means not shown yet. Only the first show event is recorded.
        qint64 shownAt = -1;
        QString text;
        QElapsedTimer* clock = nullptr;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            // The filter is installed on the application and sees the events of all objects in the
            // main thread, so other widgets are sorted out by the cast.
            if (event->type() == QEvent::Show && shownAt < 0) {
                if (auto* widget = qobject_cast<CoToastWidget*>(object)) {
                    shownAt = clock->elapsed();
                    text = widget->currentText();
                }
            }
            return false;
        }
    };
    // Null until the holder exists and has made its bubble. The tests ask again on each poll
    // instead of keeping the pointer.
    static CoToastWidget* bubble()
    {
        CoToastHolder* holder = CoToastHolder::holder();
        return holder ? holder->toastWidget() : nullptr;
    }
    static void waitUntilIdle()
    {
        QTRY_VERIFY(bubble() && !bubble()->isTimerActive());
    }
};

void TestToasts::firstToastIsHeldBack()
{
    QElapsedTimer clock;
    // Started before the first request, so the time noted by the watcher covers the whole hold.
    clock.start();
    CoToastHolder::postMessage(QPoint(200, 200), QStringLiteral("first"), true, 40);
    QCoreApplication::processEvents();
    QVERIFY(CoToastHolder::holder());
    QVERIFY(CoToastHolder::holder()->isHolding());
    QTest::qWait(50);
    QVERIFY(!bubble());
    // A second request during the hold replaces the first; the hold is not restarted.
    ShowWatcher watcher;
    watcher.clock = &clock;
    qApp->installEventFilter(&watcher);
    CoToastHolder::postMessage(QPoint(200, 200), QStringLiteral("second"), true, 40);
    QTRY_VERIFY_WITH_TIMEOUT(watcher.shownAt >= 0, 10000);
    qApp->removeEventFilter(&watcher);
    // Only a lower bound: on a loaded machine the event loop may come back late.
    QVERIFY(watcher.shownAt >= 450);
    QCOMPARE(watcher.text, QStringLiteral("second"));
    QVERIFY(!CoToastHolder::holder()->isHolding());
    QTRY_VERIFY(!bubble()->isVisible());
}

void TestToasts::clearPendingReplacesAtOnce()
{
    CoToastHolder::postMessage(QPoint(100, 100), QStringLiteral("one"), true, 300);
    QTRY_COMPARE(bubble()->currentText(), QStringLiteral("one"));
    QTest::qWait(30);
    // Long enough to still be up when a loaded event loop polls again.
    CoToastHolder::postMessage(QPoint(100, 100), QStringLiteral("two"), true, 400);
    QTRY_COMPARE(bubble()->currentText(), QStringLiteral("two"));
    QVERIFY(bubble()->isVisible());
    // Interval and empty queue together show that "two" took the place of "one" and was not lined
    // up behind it.
    QCOMPARE(bubble()->timerInterval(), 400);
    QCOMPARE(bubble()->queuedCount(), 0);
    QTRY_VERIFY(!bubble()->isVisible());
}

void TestToasts::queuedToastsFollowEachOther()
{
    CoToastHolder::postMessage(QPoint(100, 100), QStringLiteral("a"), false, 600);
    // With the flag false the request waits its turn: "a" stays up and the queue holds one entry.
    CoToastHolder::postMessage(QPoint(100, 100), QStringLiteral("b"), false, 400);
    QTRY_COMPARE(bubble()->currentText(), QStringLiteral("a"));
    QCOMPARE(bubble()->queuedCount(), 1);
    QElapsedTimer clock;
    clock.start();
    QTRY_COMPARE(bubble()->currentText(), QStringLiteral("b"));
    // The bound is well below the 600 ms of "a", because the clock starts only when a poll has
    // noticed "a", some time after it appeared.
    QVERIFY(clock.elapsed() >= 300);
    QVERIFY(bubble()->isVisible());
    QTRY_VERIFY(!bubble()->isVisible());
}

void TestToasts::nonPositiveDurationMeansOneSecond_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("interval");
    QTest::newRow("-5") << -5 << 1000;
    QTest::newRow("0") << 0 << 1000;
    QTest::newRow("250") << 250 << 250;
}

void TestToasts::nonPositiveDurationMeansOneSecond()
{
    QFETCH(int, duration);
    QFETCH(int, interval);
    // The duration is part of the text, so the poll below cannot be satisfied by the bubble of an
    // earlier row.
    CoToastHolder::postMessage(QPoint(100, 100), QStringLiteral("t %1").arg(duration), true, duration);
    QTRY_COMPARE(bubble()->currentText(), QStringLiteral("t %1").arg(duration));
    QCOMPARE(bubble()->timerInterval(), interval);
    // Replace it with a short one so the next row starts from an idle bubble.
    CoToastHolder::postMessage(QPoint(100, 100), QStringLiteral("end"), true, 10);
    QTRY_VERIFY(!bubble()->isVisible());
}

void TestToasts::doubledAmpersandShowsOne()
{
    // A doubled ampersand is Qt's way of writing a literal one in label text, and the bubble has
    // to show it as one.
    CoToastHolder::postMessage(QPoint(100, 100), QStringLiteral("Save && close"), true, 30);
    QTRY_COMPARE(bubble()->currentText(), QStringLiteral("Save & close"));
    QTRY_VERIFY(!bubble()->isVisible());
}

void TestToasts::centredOnTheAnchor()
{
    const QPoint centre(400, 300);
    CoToastHolder::postMessage(centre, QStringLiteral("centred text"), true, 40);
    QTRY_COMPARE(bubble()->currentText(), QStringLiteral("centred text"));
    const QRect geometry = bubble()->geometry();
    // Uses the same integer division for the offset: a width of 101 moves the left edge 50 pixels
    // from the centre.
    QCOMPARE(geometry.topLeft(), centre - QPoint(geometry.width() / 2, geometry.height() / 2));
    // One and a half font heights, cut to an integer: a height of 15 gives 22. The bubble is one
    // unit high and leaves one unit free on either side of the text.
    const int unit = int(bubble()->fontMetrics().height() * 1.5);
    QCOMPARE(geometry.height(), unit);
    QCOMPARE(geometry.width(), bubble()->fontMetrics().horizontalAdvance(QStringLiteral("centred text")) + 2 * unit);
    // The bubble paints a translucent rounded body.
    const QImage image = bubble()->grab().toImage();
    // Looks at the middle of the second row, away from the rounded corners, which may be fully
    // transparent.
    QVERIFY(qAlpha(image.pixel(image.width() / 2, 1)) > 0);
    QTRY_VERIFY(!bubble()->isVisible());
}

void TestToasts::anchorPoint()
{
    QWidget widget;
    widget.setGeometry(50, 60, 200, 100);
    // A widget that is not yet shown is treated like a null one: both give the centre of the
    // desktop.
    QCOMPARE(CoToastHolder::anchorPoint(&widget), QApplication::desktop()->geometry().center());
    QCOMPARE(CoToastHolder::anchorPoint(nullptr), QApplication::desktop()->geometry().center());
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Half of 200 x 100 is (100, 50), the widget's centre, mapped only after exposure because the
    // window manager may have moved the window.
    QCOMPARE(CoToastHolder::anchorPoint(&widget), widget.mapToGlobal(QPoint(100, 50)));
}

void TestToasts::postedFromAnotherThread()
{
    QThread* thread = QThread::create([]() {
        CoToastHolder::postMessage(QPoint(10, 10), QStringLiteral("from a worker"), true, 40);
    });
    thread->start();
    // The main thread is blocked here and runs no events, so postMessage() has to return without
    // waiting for it.
    QVERIFY(thread->wait(2000));
    delete thread;
    QTRY_COMPARE(bubble()->currentText(), QStringLiteral("from a worker"));
    // Qt allows widgets only in the GUI thread, so the bubble must belong to it even when the
    // request comes from a worker.
    QCOMPARE(bubble()->thread(), QCoreApplication::instance()->thread());
    QTRY_VERIFY(!bubble()->isVisible());
}

QTEST_MAIN(TestToasts)
#include "tst_toasts.moc"
