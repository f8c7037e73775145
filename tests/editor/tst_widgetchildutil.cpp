/*
 * Checks blockChildSignals and disableButtonFocus, two helpers that walk the descendants of a
 * widget. Both act on what exists at the moment of the call, leave the widget passed in alone and
 * accept null. Pages are built on the stack and own their children through Qt parenting, so
 * nothing is deleted by hand.
 */
#include "editor/pagebase/WidgetChildUtil.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

class TestWidgetChildUtil : public QObject {
    Q_OBJECT

private slots:
    void nullWidgetDoesNothing();
    void blockingReachesEveryDescendant();
    void unblockingFreesWhatWasFound();
    void laterChildrenAreNotAffected();
    void buttonsLoseFocus_data();
    void buttonsLoseFocus();
};

void TestWidgetChildUtil::nullWidgetDoesNothing()
{
    blockChildSignals(nullptr, true);
    disableButtonFocus(nullptr);
    QWidget page;
    QVERIFY(!page.signalsBlocked());
}

void TestWidgetChildUtil::blockingReachesEveryDescendant()
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    auto* spin = new QSpinBox;
    layout->addWidget(spin);
    auto* group = new QWidget;
    layout->addWidget(group);
    // A named grandchild inside a plain container: the walk has to go deeper than direct children
    // and must not depend on object names.
    auto* nested = new QSpinBox(group);
    nested->setObjectName("someName");
    QSignalSpy spinSpy(spin, qOverload<int>(&QSpinBox::valueChanged));
    QSignalSpy nestedSpy(nested, qOverload<int>(&QSpinBox::valueChanged));

    blockChildSignals(&page, true);
    QVERIFY(!page.signalsBlocked());
    // A spin box emits valueChanged only when the value really changes, so each setValue in this
    // test uses a new number within the default range of 0 to 99.
    spin->setValue(5);
    nested->setValue(7);
    QCOMPARE(spinSpy.count(), 0);
    QCOMPARE(nestedSpy.count(), 0);
    // The values themselves are loaded.
    QCOMPARE(spin->value(), 5);

    blockChildSignals(&page, false);
    spin->setValue(6);
    nested->setValue(8);
    // The count is 1 and not 2: signals emitted while blocked are dropped, not delivered later.
    QCOMPARE(spinSpy.count(), 1);
    QCOMPARE(nestedSpy.count(), 1);
}

// Earlier block states are not remembered. The edit was blocked before the pair of calls and is
// free after it, so a caller that needs a child to stay blocked has to block it again.
void TestWidgetChildUtil::unblockingFreesWhatWasFound()
{
    QWidget page;
    auto* edit = new QLineEdit(&page);
    edit->blockSignals(true);
    QSignalSpy spy(edit, &QLineEdit::textChanged);
    blockChildSignals(&page, true);
    blockChildSignals(&page, false);
    edit->setText("x");
    QCOMPARE(spy.count(), 1);
}

// Children added after a call keep their signals and their focus policy, so a page has to be fully
// built before either helper is applied.
void TestWidgetChildUtil::laterChildrenAreNotAffected()
{
    QWidget page;
    new QLineEdit(&page);
    blockChildSignals(&page, true);
    auto* late = new QLineEdit(&page);
    QSignalSpy spy(late, &QLineEdit::textChanged);
    late->setText("typed");
    QCOMPARE(spy.count(), 1);

    auto* lateButton = new QPushButton(&page);
    disableButtonFocus(&page);
    auto* laterButton = new QPushButton(&page);
    QCOMPARE(lateButton->focusPolicy(), Qt::NoFocus);
    QCOMPARE(laterButton->focusPolicy(), Qt::StrongFocus);
}

void TestWidgetChildUtil::buttonsLoseFocus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("expected");
    QTest::newRow("push button") << "push" << int(Qt::NoFocus);
    QTest::newRow("tool button") << "tool" << int(Qt::NoFocus);
    QTest::newRow("radio button") << "radio" << int(Qt::NoFocus);
    QTest::newRow("check box") << "check" << int(Qt::NoFocus);
    QTest::newRow("spin box keeps its focus") << "spin" << int(Qt::WheelFocus);
    QTest::newRow("line edit keeps its focus") << "edit" << int(Qt::StrongFocus);
}

void TestWidgetChildUtil::buttonsLoseFocus()
{
    QFETCH(QString, kind);
    QFETCH(int, expected);
    QWidget page;
    // A plain QWidget starts with NoFocus, so without this the final check on the page could not
    // notice a change.
    page.setFocusPolicy(Qt::StrongFocus);
    // The extra level shows that buttons are found below direct children too.
    auto* holder = new QWidget(&page);
    QWidget* w = nullptr;
    if (kind == "push")
        w = new QPushButton(holder);
    else if (kind == "tool")
        w = new QToolButton(holder);
    else if (kind == "radio")
        w = new QRadioButton(holder);
    else if (kind == "check")
        w = new QCheckBox(holder);
    else if (kind == "spin")
        w = new QSpinBox(holder);
    else
        w = new QLineEdit(holder);
    const Qt::FocusPolicy before = w->focusPolicy();
    disableButtonFocus(&page);
    QCOMPARE(int(w->focusPolicy()), expected);
    QCOMPARE(page.focusPolicy(), Qt::StrongFocus);
    // For the kinds that are not buttons, also compares with the policy read before the call, so
    // the helper must leave it exactly as it was.
    if (expected != int(Qt::NoFocus))
        QCOMPARE(w->focusPolicy(), before);
}

QTEST_MAIN(TestWidgetChildUtil)
#include "tst_widgetchildutil.moc"
