/*
 * Checks how WidgetStateHolder records and puts back widget states, how ChildSignalBlocker
 * silences a panel's children, and what CoScrollbarStyleListener offers as a shared object. The
 * holder tests follow one path: register widgets, change them, record with capture or commit,
 * change them again, then restore. Spies are attached just before the step under test, so the
 * earlier changes do not count.
 */
#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoScrollbarStyleListener.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

class TestWidgetStateHolder : public QObject {
    Q_OBJECT

private slots:
    void restoredComboEmitsNothing();
    void restoreKeepsEarlierBlocking();
    void commitStartsTheCountAgain();
    void restoresEveryKind();
    void unknownWidgetsAreSkipped();
    void blockerSilencesChildrenForItsScope();
    void blockerLeavesThePanelAndNull();
    void scrollBarsAreNotTransient();
};

void TestWidgetStateHolder::restoredComboEmitsNothing()
{
    QComboBox combo;
    for (int i = 0; i < 8; ++i)
        combo.addItem(QString::number(i));
    WidgetStateHolder holder;
    holder.addComboBox(&combo);
    combo.setCurrentIndex(3);
    holder.capture();
    combo.setCurrentIndex(5);
    // Attached after the change to 5, so the spy could only see the step from 5 back to 3 that
    // restore makes.
    QSignalSpy spy(&combo, QOverload<int>::of(&QComboBox::currentIndexChanged));
    holder.restore();
    QCOMPARE(combo.currentIndex(), 3);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!combo.signalsBlocked());
}

void TestWidgetStateHolder::restoreKeepsEarlierBlocking()
{
    QCheckBox box;
    WidgetStateHolder holder;
    holder.addButton(&box);
    box.setChecked(true);
    box.blockSignals(true);
    // No capture ran, so restore goes back to unchecked, the state the box had when it was added.
    // The box was blocked beforehand, and restore must put that flag back rather than simply clear
    // it.
    holder.restore();
    QVERIFY(!box.isChecked());
    QVERIFY(box.signalsBlocked());
}

void TestWidgetStateHolder::commitStartsTheCountAgain()
{
    WidgetStateHolder holder;
    // A null button is accepted, and captures are counted even though no widget is registered.
    holder.addButton(nullptr);
    holder.capture();
    holder.capture();
    QCOMPARE(holder.captureCount(), 2);
    holder.commit();
    QCOMPARE(holder.captureCount(), 0);
    holder.capture();
    QCOMPARE(holder.captureCount(), 1);
}

void TestWidgetStateHolder::restoresEveryKind()
{
    QWidget page;
    auto* check = new QCheckBox(&page);
    auto* combo = new QComboBox(&page);
    combo->addItems({"a", "b", "c"});
    auto* slider = new CoSliderBox(false, &page);
    slider->setRange(0, 100);
    slider->setValue(10);
    WidgetStateHolder holder;
    holder.addButton(check);
    holder.addComboBox(combo);
    holder.addSliderBox(slider);
    // Loaded settings are committed, then the user changes everything and cancels.
    check->setChecked(true);
    combo->setCurrentIndex(2);
    slider->setValue(40);
    // commit records the current states as well as resetting the count: checked, index 2 and 40
    // are what restore must bring back, not the values from before.
    holder.commit();
    check->setChecked(false);
    combo->setCurrentIndex(0);
    slider->setValue(70);
    QSignalSpy sliderSpy(slider, &CoSliderBox::valueChanged);
    holder.restore();
    QVERIFY(check->isChecked());
    QCOMPARE(combo->currentIndex(), 2);
    QCOMPARE(slider->value(), 40.0);
    QCOMPARE(sliderSpy.count(), 0);
}

void TestWidgetStateHolder::unknownWidgetsAreSkipped()
{
    // A push button is no checkable kind of the table: it keeps what was recorded.
    QPushButton button;
    // Without this, setChecked(true) would have no effect on a push button.
    button.setCheckable(true);
    WidgetStateHolder holder;
    holder.addButton(&button);
    button.setChecked(true);
    holder.capture();
    holder.restore();
    QVERIFY(button.isChecked());
}

void TestWidgetStateHolder::blockerSilencesChildrenForItsScope()
{
    QWidget panel;
    auto* inner = new QWidget(&panel);
    auto* spin = new QSpinBox(inner);
    QSignalSpy spy(spin, QOverload<int>::of(&QSpinBox::valueChanged));
    {
        ChildSignalBlocker blocker(&panel);
        // The spin box is a grandchild of the panel, so the blocker has to reach nested children.
        // The value still becomes 5, only the signal is withheld.
        spin->setValue(5);
        QCOMPARE(spy.count(), 0);
    }
    // 6 differs from the 5 set silently above; setting 5 again would emit nothing, as the spin box
    // reports only changes.
    spin->setValue(6);
    QCOMPARE(spy.count(), 1);
}

void TestWidgetStateHolder::blockerLeavesThePanelAndNull()
{
    QWidget panel;
    auto* child = new QWidget(&panel);
    child->blockSignals(true);
    {
        ChildSignalBlocker blocker(&panel);
        QVERIFY(!panel.signalsBlocked());
        QVERIFY(child->signalsBlocked());
    }
    // Unblocked whatever it was before.
    QVERIFY(!child->signalsBlocked());
    // Both the constructor and the destructor must cope with a null panel.
    ChildSignalBlocker none(nullptr);
}

void TestWidgetStateHolder::scrollBarsAreNotTransient()
{
    CoScrollbarStyleListener* listener = CoScrollbarStyleListener::instance();
    QVERIFY(listener);
    QCOMPARE(listener, CoScrollbarStyleListener::instance());
    // Being a child of the application object, the single instance is deleted along with it, so
    // callers must not delete it.
    QCOMPARE(listener->parent(), QCoreApplication::instance());
    QVERIFY(!listener->isOverlayStyle());
    QSignalSpy spy(listener, &CoScrollbarStyleListener::scrollbarStyleChanged);
    QVERIFY(spy.isValid());
}

QTEST_MAIN(TestWidgetStateHolder)
#include "tst_widgetstateholder.moc"
