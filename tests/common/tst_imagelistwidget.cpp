/*
 * Exercises the image list widget from layout to painting: grid positions, category headers, hover
 * and click selection, scrolling, item delegates and the ordering of items. Each test builds its
 * own widget and fills it from generated categories, then reads the computed rectangles from the
 * inner list or sends it mouse events at those places. Tests that depend on pixels, mouse events
 * or scrolling show the widget first and wait until it is exposed. Effects that arrive through the
 * event loop, such as loading, animation and deferred deletion, are awaited with a timeout.
 */
#include "common/graphics/PictureFile.h"
#include "image/Image.h"
#include "common/widgets/CoImageListFileItemDelegate.h"
#include "common/widgets/CoImageListItemDelegate.h"
#include "common/widgets/CoImageListWidget.h"
#include "common/widgets/CoImageListWidgetPrivate.h"
#include "common/widgets/CoScrollArea.h"

#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

using CoImageListWidgetPrivate::ListWidget;

namespace {

// Fills each tile with a colour named by its path ("#rrggbb"), so pixels show what was drawn.
class ColourDelegate : public CoImageListItemDelegate {
public:
    QStringList painted;
    void paint(QPainter* painter, const QString& filePath, const QVariant&, const QSize&, const QRect& target,
               bool) override
    {
        painted << filePath;
        painter->fillRect(target, QColor(filePath));
    }
};

// Builds one category per number in sizes. Items are numbered across categories: {4, 2} gives /p/0
// to /p/3 in the first and /p/4 and /p/5 in the second, so the number in a path equals the item's
// index in m_entries. Categories beyond the end of names are called cat0, cat1 and so on by
// position.
QList<CoImageListCategory> categories(const QList<int>& sizes, const QStringList& names = {})
{
    QList<CoImageListCategory> list;
    int n = 0;
    for (int c = 0; c < sizes.size(); ++c) {
        CoImageListCategory category;
        category.name = c < names.size() ? names.at(c) : QStringLiteral("cat%1").arg(c);
        for (int i = 0; i < sizes.at(c); ++i) {
            CoImageListItem item;
            item.title = QStringLiteral("item %1").arg(n);
            item.filePath = QStringLiteral("/p/%1").arg(n);
            ++n;
            category.items << item;
        }
        list << category;
    }
    return list;
}

// The cast is unchecked and holds as long as listWidget() returns the private list class; the
// tests need it to reach the layout entries.
ListWidget* listOf(CoImageListWidget& w)
{
    return static_cast<ListWidget*>(w.listWidget());
}

// The point is in the coordinates of the inner list, not of the scroll area, so mouse events using
// it must be sent to the inner list. The index must exist.
QPoint centreOf(CoImageListWidget& w, int index)
{
    return listOf(w)->m_entries.at(index).imageRect.center();
}

} // namespace

class TestImageListWidget : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Pictures named by path are read by the program's reader, as in the application.
        PictureFile::setReader(&IMG::loadImage);
    }

    void rowsFollowCategories();
    void headersSitAboveCategoryRows_data();
    void headersSitAboveCategoryRows();
    void narrowListShrinksItems();
    void visibleRowsFixHeight();
    void hoverPreviewAndFreeze();
    void doubleClickConfirms();
    void unknownPathSelectsFirstAndScrolls();
    void currentComesBackIntoViewLater();
    void categoryTopAndAt();
    void animationHoldsBackScrollSignal();
    void delegatePaintsTilesAndAdoptsColours();
    void suffixDelegateDrawsNothingWithoutCompanion();
    void itemsOrderByNameAlone_data();
    void itemsOrderByNameAlone();
    void itemKeepsEveryField();
};

void TestImageListWidget::rowsFollowCategories()
{
    CoImageListWidget w;
    w.setColumnCount(3);
    w.setItems(categories({4, 2}));
    const auto& e = listOf(w)->m_entries;
    QCOMPARE(e.size(), 6);
    // Four items in three columns fill row 0 and one cell of row 1. The second category starts a
    // new row, so item 4 lands at row 2, column 0, and two cells of row 1 stay empty.
    const QList<QPair<int, int>> expected = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {2, 1}};
    for (int i = 0; i < e.size(); ++i) {
        QCOMPARE(e.at(i).row, expected.at(i).first);
        QCOMPARE(e.at(i).column, expected.at(i).second);
    }
    // The title is carried by the first entry of a category; the entries after it leave it empty.
    QCOMPARE(e.at(0).categoryTitle, QStringLiteral("cat0"));
    QVERIFY(e.at(1).categoryTitle.isEmpty());
    QCOMPARE(e.at(4).categoryTitle, QStringLiteral("cat1"));
}

void TestImageListWidget::headersSitAboveCategoryRows_data()
{
    QTest::addColumn<bool>("titles");
    QTest::addColumn<bool>("row0Header");
    QTest::newRow("titles on: headers over rows 0 and 2") << true << true;
    QTest::newRow("titles off: row 0 has none, row 2 a line") << false << false;
}

void TestImageListWidget::headersSitAboveCategoryRows()
{
    QFETCH(bool, titles);
    QFETCH(bool, row0Header);
    CoImageListWidget w;
    w.resize(400, 600);
    w.setColumnCount(3);
    w.setCategoryHeaders(true, titles);
    w.setItems(categories({4, 2}));
    const auto& e = listOf(w)->m_entries;
    QCOMPARE(!e.at(0).headerRect.isNull(), row0Header);
    // Item 3 opens row 1 but belongs to the category begun in row 0: a header marks a new
    // category, not a new row.
    QVERIFY(e.at(3).headerRect.isNull());
    QVERIFY(!e.at(4).headerRect.isNull());
    QVERIFY(e.at(4).headerRect.bottom() < e.at(4).tileRect.top());
    if (row0Header)
        QVERIFY(e.at(0).tileRect.top() > e.at(0).headerRect.bottom());
    else
        QCOMPARE(e.at(0).tileRect.top(), 0);

    // The header's dashed line is drawn in the group colour.
    listOf(w)->setGroupColor(Qt::red);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage shot = listOf(w)->grab().toImage();
    const QRect header = e.at(4).headerRect;
    // Counts reddish pixels, those whose red exceeds green by more than 60. A quarter of the
    // header's width is enough, because a dashed line has gaps and its edges may be blended. The
    // rectangle's coordinates fit the grabbed image at a device pixel ratio of 1.
    int red = 0;
    for (int x = header.left(); x <= header.right(); ++x)
        for (int y = header.top(); y <= header.bottom(); ++y)
            red += QColor(shot.pixel(x, y)).red() > QColor(shot.pixel(x, y)).green() + 60;
    QVERIFY2(red > header.width() / 4, qPrintable(QString::number(red)));
}

void TestImageListWidget::narrowListShrinksItems()
{
    CoImageListWidget w;
    w.setColumnCount(3);
    w.setItemSize(QSize(100, 60));
    w.setItems(categories({3}));
    // Three items of 100 do not fit into 250, so they shrink to 75 x 45. Both sides take the
    // factor 0.75, which keeps the 100:60 shape, and three widths make 225, leaving 25 for the
    // space around them.
    listOf(w)->layoutItems(250);
    const auto& e = listOf(w)->m_entries;
    QCOMPARE(e.at(0).imageRect.width(), 75);
    QCOMPARE(e.at(0).imageRect.height(), 45);
    QCOMPARE(e.at(2).imageRect.right() < 250, true);
}

void TestImageListWidget::visibleRowsFixHeight()
{
    CoImageListWidget w;
    w.setColumnCount(3);
    w.setItemSize(QSize(60, 60));
    w.setItems(categories({9}));
    w.setVisibleRows(2.5f);
    // Two and a half rows of 60 make 150; the other 16 pixels are height beyond the items
    // themselves. The minimum height has to match too, or a surrounding layout could squeeze the
    // area.
    QCOMPARE(w.scrollArea()->height(), 166);
    QCOMPARE(w.scrollArea()->minimumHeight(), 166);
}

void TestImageListWidget::hoverPreviewAndFreeze()
{
    CoImageListWidget w;
    w.resize(400, 400);
    w.setColumnCount(3);
    w.setItems(categories({6}));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QWidget* list = w.listWidget();
    QSignalSpy spy(&w, &CoImageListWidget::fileSelected);

    QTest::mouseMove(list, centreOf(w, 1));
    QTest::mouseMove(list, centreOf(w, 2));
    // Hovering reports each item it reaches and moves the active path along, while the current
    // path stays on item 0, which is current without a click.
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("/p/1"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("/p/2"));
    QCOMPARE(w.activeFilePath(), QStringLiteral("/p/2"));
    QCOMPARE(w.currentFilePath(), QStringLiteral("/p/0"));

    // Leaving returns the preview to the current item, once.
    QEvent leave(QEvent::Leave);
    // The simulated pointer is still over the list, so the leave event is sent by hand.
    // sendEvent() delivers it before returning, and the count can be checked at once.
    QCoreApplication::sendEvent(list, &leave);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("/p/0"));

    QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, centreOf(w, 4));
    QCOMPARE(spy.count(), 4);
    QCOMPARE(spy.at(3).at(0).toString(), QStringLiteral("/p/4"));
    // The second argument tells a plain click (false) from a confirming double click (true, see
    // doubleClickConfirms).
    QCOMPARE(spy.at(3).at(1).toBool(), false);
    QVERIFY(w.isSelectionCommitted());

    // After a click the selection is committed: moving over item 5 neither emits a signal nor
    // changes the active path.
    QTest::mouseMove(list, centreOf(w, 5));
    QCOMPARE(spy.count(), 4);
    QCOMPARE(w.activeFilePath(), QStringLiteral("/p/4"));
}

void TestImageListWidget::doubleClickConfirms()
{
    CoImageListWidget w;
    w.resize(400, 400);
    w.setItems(categories({3}));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy spy(&w, &CoImageListWidget::fileSelected);
    QTest::mouseDClick(w.listWidget(), Qt::LeftButton, Qt::NoModifier, centreOf(w, 2));
    // A double click also contains ordinary presses and releases, which may emit signals of their
    // own. The number is therefore left open and the last signal is the one examined.
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(0).toString(), QStringLiteral("/p/2"));
    QCOMPARE(spy.last().at(1).toBool(), true);
    QCOMPARE(w.currentFilePath(), QStringLiteral("/p/2"));
}

void TestImageListWidget::unknownPathSelectsFirstAndScrolls()
{
    CoImageListWidget w;
    // One column of ten items in a height of 200 makes the content taller than the view, without
    // which the bar could not move.
    w.resize(400, 200);
    w.setColumnCount(1);
    w.setItems(categories({10}));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScrollBar* bar = w.scrollArea()->verticalScrollBar();
    w.setCurrentFilePath(QStringLiteral("/p/8"));
    QCOMPARE(w.currentIndex(), 8);
    QVERIFY(bar->value() > 0);
    const int y = bar->value();
    const QRect image = listOf(w)->m_entries.at(8).imageRect;
    // Entry rectangles are in list coordinates and the bar's value is the list's topmost visible
    // line, so the centre of the image must lie between y and y plus the viewport height.
    QVERIFY(image.center().y() >= y && image.center().y() < y + w.scrollArea()->viewport()->height());

    // An unknown path is no error: the selection falls back to the first item, and the view goes
    // back to the top with it.
    w.setCurrentFilePath(QStringLiteral("/nowhere"));
    QCOMPARE(w.currentIndex(), 0);
    QCOMPARE(w.currentFilePath(), QStringLiteral("/p/0"));
    QCOMPARE(bar->value(), 0);
}

void TestImageListWidget::currentComesBackIntoViewLater()
{
    CoImageListWidget w;
    w.resize(400, 200);
    w.setColumnCount(1);
    w.setItems(categories({10}));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScrollBar* bar = w.scrollArea()->verticalScrollBar();
    w.setCurrentFilePath(QStringLiteral("/p/8"));
    const int shown = bar->value();
    QVERIFY(shown > 0);
    // Moving the bar leaves the current item at 8, so the later call has something out of view to
    // bring back.
    bar->setValue(0);
    w.ensureCurrentVisibleLater();
    // Not at once: the page rebuilding around the list settles its layout first.
    QCOMPARE(bar->value(), 0);
    QTRY_COMPARE(bar->value(), shown);
}

void TestImageListWidget::categoryTopAndAt()
{
    CoImageListWidget w;
    w.resize(400, 300);
    w.setColumnCount(3);
    w.setCategoryHeaders(true, true);
    w.setItems(categories({4, 2, 3}, {"A", "B", "C"}));
    const auto& e = listOf(w)->m_entries;
    QCOMPARE(w.categoryTop("A"), 0);
    QCOMPARE(w.categoryTop("B"), e.at(4).headerRect.top());
    QVERIFY(w.categoryTop("B") > 0);
    // An unknown name gives 0, the same answer as for the first category, so a caller cannot tell
    // the two apart by the result.
    QCOMPARE(w.categoryTop("none"), 0);
    QCOMPARE(w.categoryAt(0), QStringLiteral("A"));
    // The boundary is the top of the header: that line already belongs to B, and the line just
    // above it still belongs to A.
    QCOMPARE(w.categoryAt(w.categoryTop("B") - 1), QStringLiteral("A"));
    QCOMPARE(w.categoryAt(w.categoryTop("B")), QStringLiteral("B"));
    QCOMPARE(w.categoryAt(w.categoryTop("C") + 5), QStringLiteral("C"));
}

void TestImageListWidget::animationHoldsBackScrollSignal()
{
    CoImageListWidget w;
    w.resize(300, 150);
    w.setColumnCount(1);
    w.setItems(categories({12}));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QScrollBar* bar = w.scrollArea()->verticalScrollBar();
    // The bar clamps its value to the maximum; with less than 300 to scroll, the target below
    // could not be reached.
    QVERIFY(bar->maximum() > 300);
    QSignalSpy spy(&w, &CoImageListWidget::scrollChanged);
    w.animateScrollTo(300);
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 300, 3000);
    // Waited for separately, as the signal may follow the last step of the animation. The steps on
    // the way must stay silent, so the count is 1 and the value is the final 300.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
    QCOMPARE(spy.at(0).at(0).toInt(), 300);

    // Outside an animation a move of the bar is reported immediately, so no wait is needed.
    bar->setValue(10);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toInt(), 10);
}

void TestImageListWidget::delegatePaintsTilesAndAdoptsColours()
{
    CoImageListWidget w;
    w.setItemColor(QColor(1, 2, 3));
    w.resize(400, 300);
    w.setItemSize(QSize(40, 40));
    QList<CoImageListCategory> list{CoImageListCategory()};
    for (const char* c : {"#ff0000", "#00ff00"}) {
        CoImageListItem item;
        item.filePath = QString::fromLatin1(c);
        list[0].items << item;
    }
    w.setItems(list);
    auto* delegate = new ColourDelegate;
    QPointer<ColourDelegate> guard(delegate);
    w.setItemDelegate(delegate);
    // The list becomes the delegate's parent and with that its owner. The colour was set on the
    // widget before the delegate existed, so it has to be handed over when the delegate is
    // installed.
    QCOMPARE(delegate->parent(), w.listWidget());
    QCOMPARE(delegate->itemColor(), QColor(1, 2, 3));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage shot = w.listWidget()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(centreOf(w, 1))), QColor(0, 255, 0));
    QCOMPARE(QColor(shot.pixel(centreOf(w, 0))), QColor(255, 0, 0));

    // A replaced delegate goes away with the event loop.
    w.setItemDelegate(new ColourDelegate);
    QTRY_VERIFY(guard.isNull());
}

void TestImageListWidget::suffixDelegateDrawsNothingWithoutCompanion()
{
    QTemporaryDir dir;
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.filePath("a.png")));
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(blue.save(dir.filePath("b.png")));
    QVERIFY(blue.save(dir.filePath("b-t.png")));

    CoImageListWidget w;
    w.resize(400, 300);
    w.setItemSize(QSize(40, 40));
    QList<CoImageListCategory> list{CoImageListCategory()};
    for (const char* name : {"a.png", "b.png"}) {
        CoImageListItem item;
        item.filePath = dir.filePath(name);
        list[0].items << item;
    }
    w.setItems(list);
    // The suffix takes the place of the extension: b.png leads to b-t.png, which exists, and a.png
    // to a-t.png, which does not. As a.png is red, red in its tile would mean that the picture
    // itself was drawn instead.
    auto* delegate = new CoImageListFileItemDelegate({"-t.png"});
    w.setItemDelegate(delegate);
    // Attached before show(), because painting is what starts the loading and the first signal is
    // checked below.
    QSignalSpy loaded(delegate, &CoImageListItemDelegate::imageLoaded);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 5000);
    // The loaded signal comes before the repaint, so the list is grabbed again and again until the
    // blue tile appears. The same grabs paint item 0, which makes the check for missing red below
    // meaningful.
    QTRY_VERIFY_WITH_TIMEOUT(QColor(w.listWidget()->grab().toImage().pixel(centreOf(w, 1))) == QColor(Qt::blue),
                             5000);
    const QImage shot = w.listWidget()->grab().toImage();
    QVERIFY(QColor(shot.pixel(centreOf(w, 0))) != QColor(Qt::red));
    QCOMPARE(loaded.at(0).at(0).toString(), dir.filePath("b-t.png"));
}

void TestImageListWidget::itemsOrderByNameAlone_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("empty first") << "" << "a" << -1;
    // Names compare by character code, not by alphabet or locale: Z is 90 and a is 97, so the
    // capital comes first.
    QTest::newRow("capital Z before small a") << "Z" << "a" << -1;
    QTest::newRow("small a after capital Z") << "a" << "Z" << 1;
    QTest::newRow("equal names whatever the titles") << "same" << "same" << 0;
}

void TestImageListWidget::itemsOrderByNameAlone()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // The titles, paths, colours and data run against the names, so only the name can decide.
    const CoImageListItem first(a, "zz", "/z", Qt::white, 9);
    const CoImageListItem second(b, "aa", "/a", Qt::black, 1);
    // Both directions are tried, so equal names (order 0) must give false twice; sorting relies on
    // that to treat them as equivalent.
    QCOMPARE(first < second, order < 0);
    QCOMPARE(second < first, order > 0);
    QList<CoImageListItem> list{CoImageListItem("b", "", "", QColor(), QVariant()), second, first,
                                CoImageListItem("", "none", "", QColor(), QVariant())};
    std::stable_sort(list.begin(), list.end());
    QStringList names;
    for (const CoImageListItem& item : list)
        names << item.name;
    // The expected names are sorted as plain strings, so items must order exactly as their names
    // do. For the row with Z and a both lists become empty, Z, a, b.
    QStringList expected{"", a, b, "b"};
    std::stable_sort(expected.begin(), expected.end());
    QCOMPARE(names, expected);
}

void TestImageListWidget::itemKeepsEveryField()
{
    int payload = 0;
    const CoImageListItem item("n", "Title", "/p/n.png", QColor(1, 2, 3), QVariant::fromValue(static_cast<void*>(&payload)));
    // Passing through a list and back copies the item twice, and a field left out of copying would
    // show up in the comparisons. The data field carries an address, so the pointer is compared,
    // not the value behind it.
    QList<CoImageListItem> other;
    other << item;
    const CoImageListItem copy = other.first();
    QCOMPARE(copy.name, QStringLiteral("n"));
    QCOMPARE(copy.title, QStringLiteral("Title"));
    QCOMPARE(copy.filePath, QStringLiteral("/p/n.png"));
    QCOMPARE(copy.color, QColor(1, 2, 3));
    QCOMPARE(copy.data.value<void*>(), static_cast<void*>(&payload));
}

QTEST_MAIN(TestImageListWidget)
#include "tst_imagelistwidget.moc"
