/*
 * Drives a CoTabWidget from outside: each test builds its own, adds tabs under chosen ids, then
 * acts through clicks or setters and reads back check marks, pages, layout cells and dynamic
 * properties. The ids are the thread through it all: the tab bar's buttons, the pages and the
 * valueChanged signal are all addressed by them, and the tests pick ids that differ from positions
 * where a mix-up would matter. Properties such as _first, _last and _nobottomborder are what style
 * sheets can select on, so they are checked as part of the behaviour. The only state shared
 * between tests is the message log and the handler it forwards to.
 */
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoTabWidget.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QToolTip>
#include <QStackedWidget>
#include <QtTest>

namespace {

// The object name is what tells pages apart later, since the stack hands them back as plain
// QWidget pointers. The label has no parent: the tab widget that takes it becomes its owner, and a
// caller whose page is not taken has to delete it.
QWidget* pageNamed(const QString& name)
{
    auto* page = new QLabel(name);
    page->setObjectName(name);
    return page;
}

// Null when the id is unknown or its widget is not a CoIconButton. Most callers use the result at
// once, so they pass only ids they have added.
CoIconButton* button(const CoTabWidget& tabs, int id)
{
    return qobject_cast<CoIconButton*>(tabs.widget(id));
}

// Globals because a Qt message handler is a plain function and can carry no state of its own.
QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;

// Records a message for the test and still passes it on, filtered or not, so that the usual output
// keeps everything.
void noteMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // The offscreen platform's own notes about window calls it does not carry out.
    if (!text.startsWith(QLatin1String("This plugin does not support")))
        g_messages << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// A property that was never set also reads as false here. Where that difference counts, compare
// with QVariant(false) instead, which an unset property does not equal. The id must exist, as the
// widget is not checked for null.
bool prop(const CoTabWidget& tabs, int id, const char* name)
{
    return tabs.widget(id)->property(name).toBool();
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data is not a test itself: it runs
// first and supplies the rows for the slot of the same name, which then runs once per row.
class TestTabWidget : public QObject {
    Q_OBJECT
private slots:
    void firstTabIsChecked_data();
    void firstTabIsChecked();
    void clickShowsPageAndReportsId();
    void setCurrentId_data();
    void setCurrentId();
    void tabWithoutPage_data();
    void tabWithoutPage();
    void gridBorders();
    void hidingLastTabMovesLast();
    void lastMarkRepolishes();
    void actionButton();
    void actionButtonTakesNoGridCell();
    void stretchAndSpacing();
    void iconTabFolderForm_data();
    void iconTabFolderForm();
    void addressing_data();
    void addressing();
    void iconNameToolTipAndText();
    void transparentTab();
    void toolTipPrintsNothing_data();
    void toolTipPrintsNothing();
    void pageEnabled();
    void framing_data();
    void framing();
    void pagesHidden();
    void pageAndWidgetById();
};

void TestTabWidget::firstTabIsChecked_data()
{
    QTest::addColumn<bool>("iconTabs");
    QTest::newRow("text tabs") << false;
    QTest::newRow("icon tabs") << true;
}

// The ids run 7, 3, 9 so that the first tab added is neither the lowest id nor equal to its
// position: 7 can be current only because it came first.
void TestTabWidget::firstTabIsChecked()
{
    QFETCH(bool, iconTabs);
    CoTabWidget tabs;
    for (int id : {7, 3, 9}) {
        if (iconTabs)
            tabs.addIconTab(id, QString(), pageNamed(QString::number(id)));
        else
            tabs.addTab(id, QStringLiteral("tab %1").arg(id), pageNamed(QString::number(id)));
    }
    QCOMPARE(tabs.count(), 3);
    QCOMPARE(tabs.currentId(), 7);
    QVERIFY(button(tabs, 7)->isChecked());
    QVERIFY(!button(tabs, 3)->isChecked());
    QVERIFY(!button(tabs, 9)->isChecked());
    for (int id : {7, 3, 9}) {
        QVERIFY(button(tabs, id)->isCheckable());
        QCOMPARE(button(tabs, id)->property("_tab"), QVariant(true));
        // Compared as QVariant so that the property must really have been set to false, not just
        // be absent.
        QCOMPARE(button(tabs, id)->property("_nobottomborder"), QVariant(false));
        // Text tabs carry no sheet of their own; icon tabs carry the one compared below.
        QCOMPARE(button(tabs, id)->styleSheet().isEmpty(), !iconTabs);
    }
    if (iconTabs)
        QCOMPARE(button(tabs, 3)->styleSheet(), QStringLiteral("CoIconButton { qproperty-stretch: stretchIcon; }"));
    else
        QCOMPARE(button(tabs, 3)->text(), QStringLiteral("tab 3"));
}

void TestTabWidget::clickShowsPageAndReportsId()
{
    CoTabWidget tabs;
    tabs.addTab(10, QStringLiteral("a"), pageNamed(QStringLiteral("p10")));
    tabs.addTab(20, QStringLiteral("b"), pageNamed(QStringLiteral("p20")));
    tabs.addTab(30, QStringLiteral("c"), pageNamed(QStringLiteral("p30")));
    // Made after the tabs are added, so whatever adding them emits is not counted.
    QSignalSpy spy(&tabs, &CoTabWidget::valueChanged);
    QCOMPARE(tabs.stack()->currentWidget()->objectName(), QStringLiteral("p10"));

    // Id 30 is the third page, at stack index 2, so the page shown proves the id was translated
    // and not used as an index.
    QTest::mouseClick(button(tabs, 30), Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 30);
    QCOMPARE(tabs.currentId(), 30);
    QCOMPARE(tabs.stack()->currentWidget()->objectName(), QStringLiteral("p30"));
    QVERIFY(!button(tabs, 10)->isChecked());
}

void TestTabWidget::setCurrentId_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("emitted");
    QTest::newRow("silent") << true << 0;
    QTest::newRow("not silent") << false << 1;
}

// Silent or not, the check mark and the page have to move alike; only the signal differs. The loud
// call emits once, although one button loses its check and another gains it.
void TestTabWidget::setCurrentId()
{
    QFETCH(bool, silent);
    QFETCH(int, emitted);
    CoTabWidget tabs;
    tabs.addTab(1, QStringLiteral("a"), pageNamed(QStringLiteral("p1")));
    tabs.addTab(2, QStringLiteral("b"), pageNamed(QStringLiteral("p2")));
    tabs.addTab(3, QStringLiteral("c"), pageNamed(QStringLiteral("p3")));
    QSignalSpy spy(&tabs, &CoTabWidget::valueChanged);

    tabs.setCurrentId(3, silent);
    QCOMPARE(spy.count(), emitted);
    if (emitted)
        QCOMPARE(spy.at(0).at(0).toInt(), 3);
    QCOMPARE(tabs.currentId(), 3);
    QVERIFY(!button(tabs, 1)->isChecked());
    QVERIFY(!button(tabs, 2)->isChecked());
    QCOMPARE(tabs.stack()->currentWidget()->objectName(), QStringLiteral("p3"));

    // An unknown id changes no check mark and emits nothing.
    spy.clear();
    tabs.setCurrentId(99, silent);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(tabs.currentId(), 3);
}

void TestTabWidget::tabWithoutPage_data()
{
    QTest::addColumn<bool>("stackHasPages");
    QTest::newRow("with pages") << true;
    QTest::newRow("empty stack") << false;
}

// A tab without a page still reports its id when clicked. The stack then shows its first page, or
// stays at index -1 when it holds none.
void TestTabWidget::tabWithoutPage()
{
    QFETCH(bool, stackHasPages);
    CoTabWidget tabs;
    tabs.addTab(1, QStringLiteral("a"), stackHasPages ? pageNamed(QStringLiteral("p1")) : nullptr);
    tabs.addTab(2, QStringLiteral("b"), stackHasPages ? pageNamed(QStringLiteral("p2")) : nullptr);
    tabs.addTab(5, QStringLiteral("no page"));
    // Moves the stack to index 1 beforehand. Left at 0, the check after the click would pass even
    // if the click did nothing to the stack.
    if (stackHasPages)
        tabs.setCurrentId(2, true);
    QSignalSpy spy(&tabs, &CoTabWidget::valueChanged);

    button(tabs, 5)->click();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 5);
    if (stackHasPages)
        QCOMPARE(tabs.stack()->currentIndex(), 0);
    else
        QCOMPARE(tabs.stack()->currentIndex(), -1);
}

// Seven tabs in three columns fill rows of 3, 3 and 1. Tab 106 sits alone at row 2, column 0, so
// it is both _first and _last, and it is the only one to keep its bottom border. The marks must
// follow as tabs arrive: 103 to 105 lose theirs only once 106 opens the third row.
void TestTabWidget::gridBorders()
{
    CoTabWidget tabs(3);
    for (int i = 0; i < 7; ++i)
        tabs.addTab(100 + i, QString::number(i));
    auto* grid = qobject_cast<QGridLayout*>(tabs.tabBarLayout());
    QVERIFY(grid);
    QCOMPARE(grid->horizontalSpacing(), 0);
    QCOMPARE(grid->verticalSpacing(), 0);
    for (int i = 0; i < 7; ++i) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(grid->indexOf(tabs.widget(100 + i)), &row, &column, &rowSpan, &columnSpan);
        QCOMPARE(row, i / 3);
        QCOMPARE(column, i % 3);
        QCOMPARE(prop(tabs, 100 + i, "_first"), i % 3 == 0);
        QCOMPARE(prop(tabs, 100 + i, "_last"), i % 3 == 2 || i == 6);
        QCOMPARE(prop(tabs, 100 + i, "_nobottomborder"), i < 6);
    }
}

void TestTabWidget::hidingLastTabMovesLast()
{
    CoTabWidget tabs;
    tabs.addTab(1, QStringLiteral("a"));
    tabs.addTab(2, QStringLiteral("b"));
    tabs.addTab(3, QStringLiteral("c"));
    QVERIFY(prop(tabs, 1, "_first"));
    QVERIFY(!prop(tabs, 1, "_last"));
    QVERIFY(!prop(tabs, 2, "_last"));
    QVERIFY(prop(tabs, 3, "_last"));

    tabs.setTabVisible(3, false);
    // isHidden() and not isVisible(): the tab widget is never shown here, so isVisible() would be
    // false for every button.
    QVERIFY(tabs.widget(3)->isHidden());
    QVERIFY(prop(tabs, 2, "_last"));
    QVERIFY(!prop(tabs, 1, "_last"));

    // Showing the tab again has to take the mark back from tab 2, not just add a second one.
    tabs.setTabVisible(3, true);
    QVERIFY(!prop(tabs, 2, "_last"));
    QVERIFY(prop(tabs, 3, "_last"));

    // Hiding the first leaves the marks of a one-row bar's first column alone.
    tabs.setTabVisible(2, false);
    tabs.setTabVisible(3, false);
    QVERIFY(prop(tabs, 1, "_last"));
}

// Qt matches property selectors when a widget is polished, so changing a dynamic property alone
// leaves the old look. The minimum width from the sheet reveals whether the button was polished
// again after its mark changed.
void TestTabWidget::lastMarkRepolishes()
{
    CoTabWidget tabs;
    tabs.setStyleSheet(QStringLiteral("QAbstractButton[_last=\"true\"] { min-width: 77px; }"));
    tabs.addTab(1, QStringLiteral("a"));
    tabs.addTab(2, QStringLiteral("b"));
    // Showing the widget polishes the buttons, which applies the sheet for the first time.
    tabs.show();
    QCOMPARE(tabs.widget(2)->minimumWidth(), 77);
    QVERIFY(tabs.widget(1)->minimumWidth() != 77);
    tabs.setTabVisible(2, false);
    // The style sheet sees the moved mark without any other change.
    QCOMPARE(tabs.widget(1)->minimumWidth(), 77);
}

// An action button shares the bar and the signal with the tabs but is no tab: count() leaves it
// out, it cannot be checked, and a click reports 50 while the current tab and page stay put.
void TestTabWidget::actionButton()
{
    CoTabWidget tabs;
    tabs.addTab(1, QStringLiteral("a"), pageNamed(QStringLiteral("p1")));
    tabs.addTab(2, QStringLiteral("b"), pageNamed(QStringLiteral("p2")));
    tabs.addButton(50, QString());
    // Tab 2 and not the default first one, so that a click which reset the selection would show.
    tabs.setCurrentId(2, true);
    QSignalSpy spy(&tabs, &CoTabWidget::valueChanged);

    CoIconButton* action = button(tabs, 50);
    QVERIFY(action);
    QVERIFY(!action->isCheckable());
    QCOMPARE(tabs.count(), 2);
    QCOMPARE(action->property("_button_id"), QVariant(50));
    QVERIFY(prop(tabs, 50, "_tab") && prop(tabs, 50, "_first") && prop(tabs, 50, "_last"));
    QCOMPARE(action->styleSheet(), QStringLiteral("CoIconButton { qproperty-stretch: stretchIcon; }"));

    QTest::mouseClick(action, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 50);
    QCOMPARE(tabs.currentId(), 2);
    QCOMPARE(tabs.stack()->currentWidget()->objectName(), QStringLiteral("p2"));
    QVERIFY(button(tabs, 2)->isChecked());
}

// In two columns, tab 1 takes row 0, column 0, and tab 2 must take the cell beside it although the
// button was added between them. Were the button counted, tab 2 would start row 1. Points are
// written as column, row.
void TestTabWidget::actionButtonTakesNoGridCell()
{
    CoTabWidget tabs(2);
    tabs.addTab(1, QStringLiteral("a"));
    tabs.addButton(9, QString());
    tabs.addTab(2, QStringLiteral("b"));
    tabs.addTab(3, QStringLiteral("c"));
    auto* grid = qobject_cast<QGridLayout*>(tabs.tabBarLayout());
    int row, column, rs, cs;
    grid->getItemPosition(grid->indexOf(tabs.widget(2)), &row, &column, &rs, &cs);
    QCOMPARE(QPoint(column, row), QPoint(1, 0));
    grid->getItemPosition(grid->indexOf(tabs.widget(3)), &row, &column, &rs, &cs);
    QCOMPARE(QPoint(column, row), QPoint(0, 1));
    QVERIFY(prop(tabs, 3, "_first"));
    QVERIFY(prop(tabs, 2, "_last"));
}

// Stretch and spacing belong to the one-row bar. A grid ignores both calls, so its item count must
// not change.
void TestTabWidget::stretchAndSpacing()
{
    CoTabWidget grid(2);
    grid.addTab(1, QStringLiteral("a"));
    const int gridItems = grid.tabBarLayout()->count();
    grid.addStretch(1);
    grid.addSpacing(10);
    QCOMPARE(grid.tabBarLayout()->count(), gridItems);

    CoTabWidget row;
    row.addTab(1, QStringLiteral("a"), nullptr, 2);
    auto* box = qobject_cast<QHBoxLayout*>(row.tabBarLayout());
    QVERIFY(box);
    QCOMPARE(box->stretch(0), 2);
    row.addStretch(3);
    row.addSpacing(10);
    // Index 0 is the tab with stretch 2, index 1 the stretch of 3, index 2 the fixed space 10
    // wide.
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->stretch(1), 3);
    QVERIFY(box->itemAt(2)->spacerItem());
    QCOMPARE(box->itemAt(2)->sizeHint().width(), 10);
}

// Only a list of exactly two entries, folder then name, makes a tab.
void TestTabWidget::iconTabFolderForm_data()
{
    QTest::addColumn<QStringList>("folderAndName");
    QTest::addColumn<bool>("added");
    QTest::newRow("folder and name") << QStringList{QStringLiteral(":/res/themes/coreutil"), QStringLiteral("popup_close")}
                                     << true;
    QTest::newRow("one entry") << QStringList{QStringLiteral("popup_close")} << false;
    QTest::newRow("three entries") << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")} << false;
    QTest::newRow("empty") << QStringList() << false;
}

void TestTabWidget::iconTabFolderForm()
{
    QFETCH(QStringList, folderAndName);
    QFETCH(bool, added);
    CoTabWidget tabs;
    QWidget* page = pageNamed(QStringLiteral("p"));
    tabs.addIconTab(4, folderAndName, page);
    QCOMPARE(tabs.count(), added ? 1 : 0);
    QCOMPARE(tabs.stack()->count(), added ? 1 : 0);
    if (!added) {
        QVERIFY(!tabs.widget(4));
        // A refused call does not take the page, so it still belongs to the test.
        delete page;
        return;
    }
    CoIconButton* b = button(tabs, 4);
    QCOMPARE(b->iconFolder(), folderAndName.at(0));
    QCOMPARE(b->iconName(), folderAndName.at(1));
    QVERIFY(b->isChecked());
    // A tinted icon takes the tab colours.
    QVERIFY(b->isTintMode());
    QCOMPARE(b->colorSetName(), QStringLiteral("TAB"));
}

// Here -1 addresses every button, the action button included, and -2 the checked tab, which the
// test makes tab 2. An id that matches nothing changes nothing.
void TestTabWidget::addressing_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("all") << -1 << QList<int>{1, 2, 3, 50};
    QTest::newRow("checked tab") << -2 << QList<int>{2};
    QTest::newRow("one tab") << 3 << QList<int>{3};
    QTest::newRow("action button") << 50 << QList<int>{50};
    QTest::newRow("unknown") << 77 << QList<int>{};
}

void TestTabWidget::addressing()
{
    QFETCH(int, id);
    QFETCH(QList<int>, expected);
    CoTabWidget tabs;
    tabs.addTab(1, QStringLiteral("a"));
    tabs.addTab(2, QStringLiteral("b"));
    tabs.addTab(3, QStringLiteral("c"));
    tabs.addButton(50, QString());
    tabs.setCurrentId(2, true);

    tabs.setTabProperty(id, "_mark", true);
    tabs.appendTabStyleSheet(id, QStringLiteral("color: red;"));
    for (int each : {1, 2, 3, 50}) {
        const bool hit = expected.contains(each);
        QCOMPARE(tabs.widget(each)->property("_mark").toBool(), hit);
        QCOMPARE(tabs.widget(each)->styleSheet().contains(QLatin1String("color: red;")), hit);
    }
    // Tab 1 is the first of three in a row and so has no _last mark of its own: it can gain one
    // only from this call, and only for the id -1.
    tabs.setTabLast(id, true);
    QCOMPARE(prop(tabs, 1, "_last"), expected.contains(1));
}

// For these setters -1 means the checked tab, unlike in addressing(), where it means all.
// setTabText() takes real ids only and ignores -1.
void TestTabWidget::iconNameToolTipAndText()
{
    CoTabWidget tabs;
    tabs.addTab(1, QStringLiteral("a"));
    tabs.addTab(2, QStringLiteral("b"));
    tabs.setCurrentId(2, true);

    tabs.setTabIconName(-1, QStringLiteral("checked_icon"));
    QCOMPARE(button(tabs, 2)->iconName(), QStringLiteral("checked_icon"));
    QVERIFY(button(tabs, 1)->iconName().isEmpty());

    // A doubled ampersand is how button text writes a literal one; the tooltip has to show it
    // single.
    tabs.setTabToolTip(-1, QStringLiteral("Save && close"));
    QCOMPARE(button(tabs, 2)->toolTip(), QStringLiteral("Save & close"));
    tabs.setTabToolTip(1, QStringLiteral("first"));
    QCOMPARE(button(tabs, 1)->toolTip(), QStringLiteral("first"));

    tabs.setTabText(-1, QStringLiteral("ignored"));
    QCOMPARE(button(tabs, 2)->text(), QStringLiteral("b"));
    tabs.setTabText(1, QStringLiteral("renamed"));
    QCOMPARE(button(tabs, 1)->text(), QStringLiteral("renamed"));
}

void TestTabWidget::toolTipPrintsNothing_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("icon tab") << 1;
    QTest::newRow("action button") << 50;
}

// The buttons' own sheet must not reach the tooltip label shown over them.
void TestTabWidget::toolTipPrintsNothing()
{
    QFETCH(int, id);
    CoTabWidget tabs;
    tabs.addIconTab(1, QString(), pageNamed(QStringLiteral("1")));
    tabs.addButton(50, QString());
    tabs.setTabToolTip(id, QStringLiteral("a tip"));
    tabs.resize(300, 200);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    CoIconButton* b = button(tabs, id);
    // The value comes from the button's sheet, so this confirms that the sheet is in force before
    // the tooltip appears. It is checked again at the end.
    QCOMPARE(b->stretch(), CoIconButton::stretchIcon);

    g_messages.clear();
    // Installed only around the tooltip, so messages from building and showing the widget do not
    // count.
    g_previousHandler = qInstallMessageHandler(noteMessage);
    const QPoint at = b->rect().center();
    // Sent directly, which spares waiting for a real hover.
    QHelpEvent help(QEvent::ToolTip, at, b->mapToGlobal(at));
    QCoreApplication::sendEvent(b, &help);
    // The tooltip label is a private Qt class, so it can only be recognised by its class name.
    auto tipShowing = [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->inherits("QTipLabel") && w->isVisible())
                return true;
        }
        return false;
    };
    // Kept in a variable because QVERIFY returns from the function on failure: checked here, it
    // would leave noteMessage installed for the tests that follow.
    const bool shown = QTest::qWaitFor(tipShowing, 3000);
    // Gives messages printed just after the label appears time to be recorded.
    QTest::qWait(50);
    QToolTip::hideText();
    qInstallMessageHandler(g_previousHandler);
    QVERIFY(shown);
    // A qproperty- rule applied to a widget without that property makes Qt print a warning, which
    // is how a sheet reaching the label would show up.
    QVERIFY2(g_messages.isEmpty(), qPrintable(g_messages.join(QLatin1Char('\n'))));
    QCOMPARE(b->stretch(), CoIconButton::stretchIcon);
}

// Switching transparency on clears the colour set, sets the property and adds a background to the
// sheet. Switching it off has to restore the exact earlier text, so nothing piles up over repeated
// changes.
void TestTabWidget::transparentTab()
{
    CoTabWidget tabs;
    tabs.addIconTab(1, QStringList{QStringLiteral(":/res/themes/coreutil"), QStringLiteral("popup_close")});
    CoIconButton* b = button(tabs, 1);
    QCOMPARE(b->colorSetName(), QStringLiteral("TAB"));

    tabs.setTabTransparent(1, true);
    QVERIFY(b->colorSetName().isEmpty());
    QVERIFY(prop(tabs, 1, "_forcetransparent"));
    QCOMPARE(b->styleSheet(), QStringLiteral("CoIconButton { qproperty-stretch: stretchIcon;background: transparent; }"));

    tabs.setTabTransparent(1, false);
    QCOMPARE(b->colorSetName(), QStringLiteral("TAB"));
    QVERIFY(!prop(tabs, 1, "_forcetransparent"));
    QCOMPARE(b->styleSheet(), QStringLiteral("CoIconButton { qproperty-stretch: stretchIcon; }"));
}

void TestTabWidget::pageEnabled()
{
    CoTabWidget tabs;
    tabs.addTab(1, QStringLiteral("a"), pageNamed(QStringLiteral("p1")));
    tabs.addTab(2, QStringLiteral("b"), pageNamed(QStringLiteral("p2")));
    tabs.addTab(3, QStringLiteral("c"));

    // With -1 the whole stack is meant, not a page.
    tabs.setPageEnabled(-1, false);
    QVERIFY(!tabs.stack()->isEnabled());

    tabs.setPageEnabled(2, false);
    // Naming a single page enables the stack again. A disabled stack would make every page in it
    // report disabled, and the check on page 0 below would fail.
    QVERIFY(tabs.stack()->isEnabled());
    QVERIFY(!tabs.page(2)->isEnabled());
    QVERIFY(tabs.stack()->widget(0)->isEnabled());
    // No page recorded: the page at position 0.
    tabs.setPageEnabled(3, false);
    QVERIFY(!tabs.stack()->widget(0)->isEnabled());
}

void TestTabWidget::framing_data()
{
    QTest::addColumn<int>("columns");
    QTest::newRow("one row") << 0;
    QTest::newRow("grid") << 2;
}

void TestTabWidget::framing()
{
    QFETCH(int, columns);
    CoTabWidget tabs(columns);
    tabs.addTab(1, QStringLiteral("a"), pageNamed(QStringLiteral("p1")));
    tabs.addTab(2, QStringLiteral("b"), pageNamed(QStringLiteral("p2")));
    tabs.addTab(3, QStringLiteral("c"), pageNamed(QStringLiteral("p3")));
    tabs.addButton(9, QString());
    QVERIFY(tabs.frameBox()->isFlat());
    QVERIFY(tabs.frameBox()->isHidden());
    QCOMPARE(tabs.stack()->parentWidget(), static_cast<QWidget*>(&tabs));
    // Remembered because the default depends on the style.
    const int defaultSpacing = tabs.layout()->spacing();

    // Framing moves the stack into the group box and closes the gap between bar and frame.
    tabs.setFramed(true);
    QCOMPARE(tabs.stack()->parentWidget(), static_cast<QWidget*>(tabs.frameBox()));
    QCOMPARE(tabs.frameBox()->layout()->indexOf(tabs.stack()), 0);
    QVERIFY(!tabs.frameBox()->isHidden());
    QCOMPARE(tabs.layout()->spacing(), 0);
    if (columns == 0) {
        // In one row the action button loses its bottom border along with the tabs.
        for (int id : {1, 2, 3, 9})
            QVERIFY(prop(tabs, id, "_nobottomborder"));
    } else {
        // In a grid only the rows above the last one keep no bottom border.
        QVERIFY(prop(tabs, 1, "_nobottomborder"));
        // Two columns put tabs 1 and 2 in row 0 and tab 3 alone in row 1, the last.
        QVERIFY(!prop(tabs, 3, "_nobottomborder"));
    }

    tabs.setFramed(false);
    QCOMPARE(tabs.stack()->parentWidget(), static_cast<QWidget*>(&tabs));
    // The stack has to come back as the last item of the outer layout, or it would land out of
    // place among the other items.
    QCOMPARE(tabs.layout()->indexOf(tabs.stack()), tabs.layout()->count() - 1);
    QVERIFY(tabs.frameBox()->isHidden());
    QCOMPARE(tabs.layout()->spacing(), defaultSpacing);
    if (columns == 0)
        QVERIFY(!prop(tabs, 2, "_nobottomborder"));
    // Both moves must keep all the pages.
    QCOMPARE(tabs.stack()->count(), 3);
}

// Hiding the pages hides the frame box too and gives the tabs their bottom border back; showing
// them reverses all three. isHidden() tracks the explicit hiding, so the tab widget itself need
// not be shown.
void TestTabWidget::pagesHidden()
{
    CoTabWidget tabs;
    tabs.addTab(1, QStringLiteral("a"), pageNamed(QStringLiteral("p1")));
    tabs.setPagesVisible(false);
    QVERIFY(tabs.stack()->isHidden());
    QVERIFY(tabs.frameBox()->isHidden());
    QVERIFY(!prop(tabs, 1, "_nobottomborder"));
    tabs.setPagesVisible(true);
    QVERIFY(!tabs.stack()->isHidden());
    QVERIFY(!tabs.frameBox()->isHidden());
    QVERIFY(prop(tabs, 1, "_nobottomborder"));
}

void TestTabWidget::pageAndWidgetById()
{
    CoTabWidget tabs;
    tabs.addTab(10, QStringLiteral("a"), pageNamed(QStringLiteral("p10")));
    tabs.addTab(20, QStringLiteral("b"), pageNamed(QStringLiteral("p20")));
    tabs.addTab(1, QStringLiteral("c"));
    // Gives a page to a tab that was added without one.
    tabs.setWidget(1, pageNamed(QStringLiteral("p1")));

    // Ids are not positions: each id finds its own page.
    QCOMPARE(tabs.page(20)->objectName(), QStringLiteral("p20"));
    // Id 1 is the telling case: stack index 1 holds p20, so a lookup by position would return the
    // wrong page.
    QCOMPARE(tabs.page(1)->objectName(), QStringLiteral("p1"));
    // Here -1 is the current tab, which is 10 as the first one added.
    QCOMPARE(tabs.page(-1)->objectName(), QStringLiteral("p10"));
    QCOMPARE(tabs.widget(-1), tabs.buttonGroup()->button(10));
    QVERIFY(!tabs.widget(99));

    tabs.setCurrentId(1);
    QCOMPARE(tabs.stack()->currentWidget()->objectName(), QStringLiteral("p1"));
    // Without an argument page() follows the current tab, now 1.
    QCOMPARE(tabs.page()->objectName(), QStringLiteral("p1"));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestTabWidget)
#include "tst_tabwidget.moc"
