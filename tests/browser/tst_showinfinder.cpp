/*
 * Drives the modal notice and checks both what exec() returns and what ends up in the stored
 * setting. Since exec() blocks, a test passes its checks and its way of closing to onShown()
 * beforehand, and these run from the dialog's own event loop. A result of 1 goes with a notice
 * that was skipped, 0 with one that was shown and then closed. init() puts a shown window, a
 * released Shift key and a setting of false in place before each test.
 */
#include "browser/explorer/ShowInFinderDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

namespace {

// Runs check on the notice once it is on screen, then closes it the way close says.
// Stops once the notice is gone, so a skipped notice leaves nothing behind.
void onShown(ShowInFinderDialog* notice, std::function<void()> check, std::function<void()> close, bool* shown)
{
    // Goes null when the dialog is destroyed, so a timer still pending by then returns before
    // touching the caller's locals.
    QPointer<ShowInFinderDialog> dialog(notice);
    QTimer::singleShot(0, [=]() {
        if (!dialog)
            return;
        if (!dialog->isVisible()) {
            onShown(dialog, check, close, shown);
            return;
        }
        *shown = true;
        // The check has to come first: closing ends the exec() the test is blocked in.
        check();
        close();
    });
}

} // namespace

class TestShowInFinder : public QObject {
    Q_OBJECT
private:
    QWidget* m_window = nullptr;

    // Needs a shown m_window, as windowHandle() is null before the native window exists. That is
    // why cleanup() releases Shift before deleting it.
    void setModifier(bool shift)
    {
        QWindow* handle = m_window->windowHandle();
        if (shift)
            QTest::keyPress(handle, Qt::Key_Shift, Qt::ShiftModifier);
        else
            QTest::keyRelease(handle, Qt::Key_Shift, Qt::NoModifier);
    }

private slots:
    void init()
    {
        m_window = new QWidget();
        m_window->resize(300, 200);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        setModifier(false);
        CoConfigStore::setValue(ShowInFinderDialog::settingKey(), false);
    }
    void cleanup()
    {
        setModifier(false);
        delete m_window;
        m_window = nullptr;
    }

    void switchedOffReturnsAtOnce();
    void shiftBringsItBack();
    void escapeAfterTickingSwitchesItOff();
    void closeButtonGivesZero();
};

void TestShowInFinder::switchedOffReturnsAtOnce()
{
    CoConfigStore::setValue(ShowInFinderDialog::settingKey(), true);
    ShowInFinderDialog dialog(QStringLiteral("/tmp/x.jpg"), m_window);
    bool shown = false;
    onShown(&dialog, [] {}, [&dialog] { dialog.reject(); }, &shown);
    // reject() would give 0, so 1 shows that exec() returned without the close step.
    QCOMPARE(dialog.exec(), 1);
    QVERIFY(!shown);
    QVERIFY(CoConfigStore::value(ShowInFinderDialog::settingKey()).toBool());
}

void TestShowInFinder::shiftBringsItBack()
{
    CoConfigStore::setValue(ShowInFinderDialog::settingKey(), true);
    setModifier(true);
    QCOMPARE(QGuiApplication::queryKeyboardModifiers(), Qt::ShiftModifier);
    ShowInFinderDialog dialog(QStringLiteral("/tmp/x.jpg"), m_window);
    bool shown = false;
    bool boxWasOff = false;
    // The state is recorded here and verified later, because a failing QVERIFY inside the lambda
    // would leave only the lambda.
    onShown(&dialog, [&] { boxWasOff = !dialog.checkBox()->isChecked(); }, [&dialog] { dialog.reject(); }, &shown);
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(shown);
    QVERIFY(boxWasOff);
    // Closing with the box unticked overwrites the stored true.
    QVERIFY(!CoConfigStore::value(ShowInFinderDialog::settingKey()).toBool());
}

void TestShowInFinder::escapeAfterTickingSwitchesItOff()
{
    ShowInFinderDialog dialog(QStringLiteral("/tmp/x.jpg"), m_window);
    bool shown = false;
    onShown(&dialog, [&] { QTest::mouseClick(dialog.checkBox(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4)); },
            [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); }, &shown);
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(shown);
    // Escape gives 0 but still stores the tick.
    QVERIFY(CoConfigStore::value(ShowInFinderDialog::settingKey()).toBool());

    // The next notice is skipped.
    ShowInFinderDialog next(QStringLiteral("/tmp/y.jpg"), m_window);
    bool nextShown = false;
    onShown(&next, [] {}, [&next] { next.reject(); }, &nextShown);
    QCOMPARE(next.exec(), 1);
    QVERIFY(!nextShown);
}

void TestShowInFinder::closeButtonGivesZero()
{
    ShowInFinderDialog dialog(QStringLiteral("/tmp/x.jpg"), m_window);
    bool shown = false;
    onShown(&dialog, [] {}, [&dialog] { QTest::mouseClick(dialog.closeButton(), Qt::LeftButton); }, &shown);
    QCOMPARE(dialog.exec(), 0);
    QVERIFY(shown);
    QVERIFY(!CoConfigStore::value(ShowInFinderDialog::settingKey()).toBool());
}

QTEST_MAIN(TestShowInFinder)

#include "tst_showinfinder.moc"
