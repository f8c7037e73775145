// The collage template list: its grid for a width, the name order and groups, group lookups,
// presses on and between cells and the painted selection.
#include "CollageTestSupport.h"
#include "TestSupport.h"
#include "ThemeSheets.h"

#include "common/shell/CoConfigStore.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "tools/collage/CollageGraphicsItem.h"
#include "tools/collage/CollageTemplate.h"
#include "tools/collage/CollageTemplateListFrame.h"

#include <QFontMetrics>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace CollageTest;

// Builds real list widgets over a collage canvas and checks their geometry, lookups, signals and
// pixels against worked-out values. initTestCase() writes two template files once, and templates()
// turns names into templates read from them, so a test controls order and grouping purely through
// names. init() discards the configuration store before each test or data row, so no result
// depends on an earlier one. Tests that measure positions fix the width first and wait for it,
// because the cell rectangles depend on it.
class TestCollageTemplateList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void layoutForWidth_data();
    void layoutForWidth();
    void namesSortAndGroup();
    void nameWithoutDashJoinsGroup999();
    void laterGroupsHaveALabelRow();
    void groupLookups();
    void pressBetweenCellsSelectsNothing();
    void pressOnCellLaysTemplateKeepingPhotos();
    void selectIndexAndSetCurrentIndex();
    void selectedCellIsPainted();
    void themedCellsStayReadable_data();
    void themedCellsStayReadable();
    void resourceTemplatesAreListed();

private:
    // Two-region templates under the given names; the list owns them.
    QList<CollageTemplate*> templates(const QStringList& names) const;
    // Removed from disk together with the test object, so both template files stay readable for
    // the whole run.
    QTemporaryDir m_dir;
    // The two paths are set in initTestCase() and read by templates(); before that they are empty.
    QString m_twoPath;
    QString m_gridPath;
};

// A name whose file can't be read is dropped, so the result may be shorter than the input and
// later indexes shift. The caller takes the templates over and has to pass them to a list, or they
// leak.
QList<CollageTemplate*> TestCollageTemplateList::templates(const QStringList& names) const
{
    QList<CollageTemplate*> list;
    for (const QString& name : names) {
        auto* t = new CollageTemplate;
        // Odd names get the 2 x 2 grid, so a template change is visible in the region count.
        const bool grid = name.endsWith(QLatin1Char('3'));
        // Only a name ending in 3 gets the grid: "2-3" has four regions, while "2-1" and "2-10"
        // have two.
        if (!readCollageTemplate(t, grid ? m_gridPath : m_twoPath)) {
            delete t;
            continue;
        }
        // Set after reading, so the name given here is the one that counts for sorting and
        // grouping.
        t->setName(name);
        list.append(t);
    }
    return list;
}

void TestCollageTemplateList::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_twoPath = writeFile(m_dir.path(), "two.cgt", twoRegions());
    m_gridPath = writeFile(m_dir.path(), "grid.cgt", grid2x2());
    // A failed check here makes Qt Test skip the remaining tests, which could not build a template
    // without these files.
    QVERIFY(!m_twoPath.isEmpty() && !m_gridPath.isEmpty());
}

void TestCollageTemplateList::init()
{
    // A fresh store for every test: dropping the table alone leaves the cached values.
    CoConfigStore::reset();
    // The store is looked up by type as a direct child of the application. With none created yet,
    // findChild() returns null and the delete does nothing.
    delete QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);
}

// The gap is what three 64-pixel cells leave over, split in four: (400 - 192) / 4 = 52, and the
// columns follow at 52, 52 + 64 + 52 = 168 and 284. At 195 the 3 spare pixels divide to 0, and
// below 192 the gap stays 0 instead of going negative.
void TestCollageTemplateList::layoutForWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QList<int>>("columns");
    QTest::newRow("width 192 leaves no margin") << 192 << 0 << QList<int>{0, 64, 128};
    QTest::newRow("width 150 is narrower: still no margin") << 150 << 0 << QList<int>{0, 64, 128};
    QTest::newRow("width 400 gives columns at 52, 168, 284") << 400 << 52 << QList<int>{52, 168, 284};
    QTest::newRow("width 195 rounds the gap down") << 195 << 0 << QList<int>{0, 64, 128};
    QTest::newRow("width 200 gives gaps of 2") << 200 << 2 << QList<int>{2, 68, 134};
}

void TestCollageTemplateList::layoutForWidth()
{
    QFETCH(int, width);
    QFETCH(int, margin);
    QFETCH(QList<int>, columns);
    // Declared before the list, so it is destroyed after it; the list works on this canvas through
    // a pointer.
    CollageGraphicsItem item;
    CollageTemplateListFrame list(&item, templates({"2-1", "2-2", "2-3", "2-4"}));
    // Contents margins would shift the columns, so the expected values assume none.
    list.setContentsMargins(0, 0, 0, 0);
    list.resize(width, 100);
    list.show();
    // The window system may apply the size late; this runs the event loop until the width is
    // right, and only then are the rectangles read.
    QTRY_COMPARE(list.width(), width);
    QCOMPARE(list.items().size(), 4);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list.items()[i]->cellRect.left(), columns[i]);
        QCOMPARE(list.items()[i]->cellRect.top(), margin);
        QCOMPARE(list.items()[i]->cellRect.size(), QSize(64, 64));
        // The drawing sits 8 pixels inside its cell on each side: 8 + 48 + 8 = 64.
        QCOMPARE(list.items()[i]->drawingRect, QRect(columns[i] + 8, margin + 8, 48, 48));
    }
    // The fourth template wraps to the next row, one gap lower.
    QCOMPARE(list.items()[3]->cellRect.topLeft(), QPoint(columns[0], margin + 64 + margin));
    // Content: the cells plus a gap above and below; the frame's height follows it.
    QCOMPARE(list.contentRect().bottom() + 1, margin + 64 + margin + 64 + margin);
    // The resize asked for a height of 100, but the height has to match the hint. At width 400 the
    // content above comes to 52 + 64 + 52 + 64 + 52 = 284.
    QCOMPARE(list.height(), list.sizeHint().height());
    // Three cells without gaps, whatever width the list currently has.
    QCOMPARE(list.sizeHint().width(), 192);
}

void TestCollageTemplateList::namesSortAndGroup()
{
    CollageGraphicsItem item;
    CollageTemplateListFrame list(&item, templates({"2-1", "2-10", "2-3", "10-1", "3-1"}));
    QStringList order;
    QStringList labels;
    for (const CollageTemplateListItem* listItem : list.items()) {
        order << listItem->collageTemplate->name();
        labels << listItem->label;
    }
    // Groups are ordered as numbers, so "3" precedes "10". Within a group "2-10" precedes "2-3":
    // the part after the dash isn't compared as a whole number.
    QCOMPARE(order, (QStringList{"2-1", "2-10", "2-3", "3-1", "10-1"}));
    QCOMPARE(labels, (QStringList{"2", "", "", "3", "10"}));
    // Each group starts on a new row.
    QList<int> rows;
    for (const CollageTemplateListItem* listItem : list.items())
        rows << listItem->row;
    // Group "2" fills its row of three exactly, and "3-1" would start a new row anyway; "10-1"
    // proves the break, since row 1 still has two free columns.
    QCOMPARE(rows, (QList<int>{0, 0, 0, 1, 2}));
    QCOMPARE(list.items()[3]->column, 0);
}

void TestCollageTemplateList::nameWithoutDashJoinsGroup999()
{
    CollageGraphicsItem item;
    CollageTemplateListFrame list(&item, templates({"4-1", "word", "5", "2-1"}));
    QStringList order;
    for (const CollageTemplateListItem* listItem : list.items())
        order << listItem->collageTemplate->name();
    // Sorted: "word" (0), 2-1, 4-1, "5" (5). Both names without "-" form group "999", which
    // comes first because "word" does; inside it the sorted order holds.
    QCOMPARE(order, (QStringList{"word", "5", "2-1", "4-1"}));
    QCOMPARE(list.items()[0]->label, QStringLiteral("999"));
    QCOMPARE(list.items()[1]->label, QString());
    QCOMPARE(list.items()[2]->label, QStringLiteral("2"));
    QCOMPARE(list.items()[3]->label, QStringLiteral("4"));
    QCOMPARE(templateGroupKey("word"), QStringLiteral("999"));
    // The key ends at the first dash; later dashes don't matter.
    QCOMPARE(templateGroupKey("7-2-1"), QStringLiteral("7"));
}

void TestCollageTemplateList::laterGroupsHaveALabelRow()
{
    CollageGraphicsItem item;
    CollageTemplateListFrame list(&item, templates({"2-1", "3-1", "3-2"}));
    list.setContentsMargins(0, 0, 0, 0);
    list.resize(400, 100);
    list.show();
    QTRY_COMPARE(list.width(), 400);
    // Label text is measured with the list's own font at 10 pixels, because its height differs
    // between platforms and can't be written as a constant.
    const int fontHeight = [&] {
        QFont f = list.font();
        f.setPixelSize(10);
        return QFontMetrics(f).height();
    }();
    const CollageTemplateListItem* first = list.items()[0];
    const CollageTemplateListItem* second = list.items()[1];
    QVERIFY(first->labelRect.isNull());
    // The label row starts one gap below the first row, at 52 + 64 + 52 = 168, and spans the width
    // between the outer gaps, 400 - 104 = 296.
    QCOMPARE(second->labelRect, QRect(52, 52 + 64 + 52, 400 - 104, 2 * fontHeight + 1));
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: the cell follows the
    // label without another gap.
    QCOMPARE(second->cellRect.top(), second->labelRect.bottom() + 1);
    // Only a group's first item carries the label.
    QVERIFY(list.items()[2]->labelRect.isNull());
    QCOMPARE(list.items()[2]->cellRect.top(), second->cellRect.top());
}

void TestCollageTemplateList::groupLookups()
{
    CollageGraphicsItem item;
    CollageTemplateListFrame list(&item, templates({"2-1", "2-2", "3-1", "4-1"}));
    list.setContentsMargins(0, 0, 0, 0);
    list.resize(192, 100);
    list.show();
    QTRY_COMPARE(list.width(), 192);
    // At width 192 the gaps are 0, so a group's top is simply the height of the rows and labels
    // above it.
    const int top3 = list.groupTop("3");
    const int top4 = list.groupTop("4");
    QVERIFY(top3 > 0 && top4 > top3);
    QCOMPARE(list.groupTop("2"), 0);
    // An unknown group gives 0, the same as the first group, so the result alone can't tell them
    // apart.
    QCOMPARE(list.groupTop("nothing"), 0);
    // The first group has no label row: its null rectangle's top is 0.
    QCOMPARE(list.groupAt(0), QStringLiteral("2"));
    // A group reaches from its own top up to the pixel before the next group's top. Positions
    // above the content belong to no group, and those below it to the last.
    QCOMPARE(list.groupAt(top3 - 1), QStringLiteral("2"));
    QCOMPARE(list.groupAt(-5), QString());
    QCOMPARE(list.groupAt(top3), QStringLiteral("3"));
    QCOMPARE(list.groupAt(top4 - 1), QStringLiteral("3"));
    QCOMPARE(list.groupAt(top4 + 500), QStringLiteral("4"));
    QCOMPARE(list.indexOfTemplate("3-1"), 2);
    QCOMPARE(list.indexOfTemplate("9-9"), -1);
    QCOMPARE(list.cellTop(2), list.items()[2]->cellRect.top());
    // An index out of range on either side gives 0 and reads no item.
    QCOMPARE(list.cellTop(17), 0);
    QCOMPARE(list.cellTop(-1), 0);
}

void TestCollageTemplateList::pressBetweenCellsSelectsNothing()
{
    CollageGraphicsItem item;
    CollageTemplateListFrame list(&item, templates({"2-1", "2-3"}));
    list.resize(400, 100);
    list.show();
    QTRY_COMPARE(list.width(), 400);
    QSignalSpy chosen(&list, &CollageTemplateListFrame::templateSelected);
    const int regionsBefore = item.collageTemplate()->regions().size();
    // In the gap left of the first cell, and between the first and second cell.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
    // x = 136 lies between the first cell's end at 116 and the second's start at 168. With y = 60
    // inside the first row, only the horizontal position makes the press miss.
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, QPoint(52 + 64 + 20, 60));
    QCOMPARE(chosen.count(), 0);
    QCOMPARE(list.currentIndex(), -1);
    QCOMPARE(item.collageTemplate()->regions().size(), regionsBefore);
}

void TestCollageTemplateList::pressOnCellLaysTemplateKeepingPhotos()
{
    CollageGraphicsItem item;
    CollageTemplate start;
    QVERIFY(readCollageTemplate(&start, m_twoPath));
    // A name that differs from the list's makes the later name check prove that the canvas
    // changed.
    start.setName("start");
    item.setTemplate(&start, false);
    QImage red(40, 30, QImage::Format_ARGB32);
    red.fill(Qt::red);
    item.setPhotoAt(0, red);
    // Without a photo in place beforehand, the count at the end would say nothing about keeping
    // it.
    QVERIFY(item.collageTemplate()->region(0)->holder.hasPhoto());

    CollageTemplateListFrame list(&item, templates({"2-1", "2-3"}));
    list.resize(400, 100);
    list.show();
    QTRY_COMPARE(list.width(), 400);
    QSignalSpy chosen(&list, &CollageTemplateListFrame::templateSelected);
    // Created after setTemplate(), so only changes caused by the press are counted.
    QSignalSpy changed(&item, &CollageGraphicsItem::templateChanged);
    const QPoint onSecond = list.items()[1]->cellRect.center();
    QTest::mouseClick(&list, Qt::LeftButton, Qt::NoModifier, onSecond);
    QCOMPARE(chosen.count(), 1);
    // The signal's argument is the index of the pressed item.
    QCOMPARE(chosen.first().first().toInt(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.currentIndex(), 1);
    // "2-3" is the 2 x 2 grid: the canvas took it, and the photo went with it.
    QCOMPARE(item.collageTemplate()->name(), QStringLiteral("2-3"));
    QCOMPARE(item.collageTemplate()->regions().size(), 4);
    int photos = 0;
    for (const CollageTemplateRegion* r : item.collageTemplate()->regions())
        photos += r->holder.hasPhoto() ? 1 : 0;
    QCOMPARE(photos, 1);
}

void TestCollageTemplateList::selectIndexAndSetCurrentIndex()
{
    CollageGraphicsItem item;
    CollageTemplateListFrame list(&item, templates({"2-1", "2-3"}));
    QSignalSpy changed(&item, &CollageGraphicsItem::templateChanged);
    // Only marks the cell: the canvas keeps its template and reports no change.
    list.setCurrentIndex(1);
    QCOMPARE(list.currentIndex(), 1);
    QCOMPARE(changed.count(), 0);
    // An index past the end clears the selection; it is neither clamped nor ignored.
    list.setCurrentIndex(5);
    QCOMPARE(list.currentIndex(), -1);
    // Unlike setCurrentIndex(), this also lays the template on the canvas.
    list.selectIndex(1);
    QCOMPARE(list.currentIndex(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(item.collageTemplate()->name(), QStringLiteral("2-3"));
    // A negative index clears the selection but leaves the canvas as it is, so the change count
    // stays at 1.
    list.selectIndex(-3);
    QCOMPARE(list.currentIndex(), -1);
    QCOMPARE(changed.count(), 1);
}

void TestCollageTemplateList::selectedCellIsPainted()
{
    CollageGraphicsItem item;
    CollageTemplateListFrame list(&item, templates({"2-1", "2-3"}));
    list.setContentsMargins(0, 0, 0, 0);
    list.resize(400, 100);
    list.setSelectedColor(QColor(0, 200, 0));
    list.setNormalColor(QColor(250, 250, 250));
    list.setCurrentIndex(1);
    // The list is never shown; grabbing it triggers the pending layout, so the rectangles are read
    // afterwards. They index the image directly, which holds at a device pixel ratio of 1.
    const QImage shot = list.grab().toImage();
    const QRect first = list.items()[0]->cellRect;
    const QRect second = list.items()[1]->cellRect;
    // Inside the cell, outside its 48 x 48 drawing.
    QCOMPARE(shot.pixelColor(second.topLeft() + QPoint(2, 2)), QColor(0, 200, 0));
    QCOMPARE(shot.pixelColor(first.topLeft() + QPoint(2, 2)), QColor(250, 250, 250));
    // The drawing's outline is stroked in the line colour.
    bool lineSeen = false;
    const QRect drawing = list.items()[0]->drawingRect;
    // Scans the middle row because the outline's exact column isn't fixed here. The tolerance
    // allows for smoothed edges, yet the cell's own 250 is 122 away from 128 and can't pass for a
    // line.
    for (int x = drawing.left(); x <= drawing.right() && !lineSeen; ++x)
        lineSeen = qAbs(shot.pixelColor(x, drawing.center().y()).red() - 128) < 40;
    QVERIFY(lineSeen);
}

void TestCollageTemplateList::themedCellsStayReadable_data()
{
    // The rows have to provide the "theme" column that the test fetches by name.
    TestSupport::addThemeRows();
}

// Under the theme's colours a drawing stands out from its cell on the panel's ground, the chosen
// one too (the bare defaults stroke blue lines on a blue cell).
void TestCollageTemplateList::themedCellsStayReadable()
{
    QFETCH(QString, theme);
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    QVERIFY(selectTheme(theme));
    QWidget host;
    QVERIFY(TestSupport::applyThemeSheets(&host));
    QString panel = QStringLiteral("[[color/panel]]");
    expandStyleTemplate(panel);
    // The panel colour and the host's sheets are resolved by now, so switching back keeps the
    // row's theme from carrying over to later tests.
    selectTheme(QStringLiteral("basic"));
    CollageGraphicsItem item;
    auto* list = new CollageTemplateListFrame(&item, templates({"2-1", "2-3"}), &host);
    list->resize(400, 100);
    // The list isn't shown, and style sheet colours arrive only when a widget is polished.
    list->ensurePolished();
    // One cell is chosen and the other is not, so the loop below measures both states.
    list->setCurrentIndex(0);
    // The list leaves its ground to the panel it lies on.
    QImage shot(list->size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(QColor(panel));
    // Without DrawWindowBackground the panel colour filled in above stays visible wherever the
    // list paints nothing.
    list->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const CollageTemplateListItem* cell : list->items()) {
        QRgb ground = 0;
        const double ratio = TestSupport::textContrast(shot.copy(cell->cellRect), &ground);
        QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 on %2").arg(ratio).arg(QColor(ground).name())));
    }
}

void TestCollageTemplateList::resourceTemplatesAreListed()
{
    QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
    CollageGraphicsItem item;
    // Given no templates, the list takes them from the registered resources, so the bundle has to
    // be registered first.
    CollageTemplateListFrame list(&item);
    // Templates are grouped by their photo count, 2 to 10.
    QVERIFY(!list.items().isEmpty());
    QStringList labels;
    for (const CollageTemplateListItem* listItem : list.items())
        if (!listItem->label.isEmpty())
            labels << listItem->label;
    QCOMPARE(labels.first(), QStringLiteral("2"));
    QVERIFY(labels.contains(QStringLiteral("10")));
    // No group offers one layout twice (two rows of two photos are the 2 x 2 grid): regions
    // compared by their corners to a hundredth of the side.
    QHash<QString, QStringList> layouts;
    for (const CollageTemplateListItem* listItem : list.items()) {
        const CollageTemplate* t = listItem->collageTemplate;
        QStringList regions;
        for (const CollageTemplateRegion* region : t->regions()) {
            QStringList corners;
            // Positions become percentages of the template's size, so a node at 150 in a width of
            // 300 gives 50 and templates of different sizes compare equal.
            for (const CollageTemplateNode* node : region->nodes)
                corners << QStringLiteral("%1,%2")
                               .arg(qRound(node->pos.x() * 100 / t->size().width()))
                               .arg(qRound(node->pos.y() * 100 / t->size().height()));
            // Sorting the corners, and the regions further down, makes the text independent of the
            // order in which a template lists them.
            corners.sort();
            regions << corners.join(QLatin1Char(' '));
        }
        regions.sort();
        const QString group = templateGroupKey(t->name());
        const QString layout = regions.join(QLatin1Char('|'));
        QVERIFY2(!layouts[group].contains(layout), qPrintable(QStringLiteral("%1 twice in group %2").arg(t->name(), group)));
        layouts[group] << layout;
    }
    // Repeats were rejected in the loop, so this is also the number of templates in group "4".
    QCOMPARE(layouts.value(QStringLiteral("4")).size(), 6);
    // Scrolled to a group's top, the list names that group: what the index buttons follow.
    list.resize(192, 100);
    for (const QString& label : qAsConst(labels)) {
        QCOMPARE(list.groupAt(list.groupTop(label)), label);
        // 70 is more than one 64-pixel row. The first group has no label row to add height, so it
        // passes only if it fills a second row.
        QCOMPARE(list.groupAt(list.groupTop(label) + 70), label);
    }
}

// Creates the application object that widgets need and whose children init() searches. The include
// after it is required because a Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestCollageTemplateList)
#include "tst_collagetemplatelist.moc"
