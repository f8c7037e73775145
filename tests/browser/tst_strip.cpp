/*
 * Tests the thumbnail strip, first as a bare model and then as a view with model and delegate
 * joined. The model tests change the list and compare the resulting path order, the reported rows
 * and the signals. The view tests act through selections, mouse, wheel and drop events, and mostly
 * read the outcome back from the model or the scroll bar. Paths such as /a/0 are only labels with
 * no file behind them; where a real picture is needed, file() makes one.
 */
#include "browser/strip/HIconListView.h"
#include "browser/strip/TnListItemDelegate.h"
#include "browser/strip/TnListModel.h"
#include "common/widgets/CoIconButton.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

// Reduces each path to its base name, so "/a/3" becomes "3" and a whole order can be compared as
// one short string.
QStringList names(const TnListModel& model)
{
    QStringList list;
    for (const QString& p : model.filePaths())
        list.append(QFileInfo(p).completeBaseName());
    return list;
}

} // namespace

class TestStrip : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so pictures made by one test can be reused by a later one.
    QTemporaryDir m_dir;
    // Writes the picture on the first request for a name and afterwards only returns its path. The
    // size of 64 by 48 and the dark cyan fill are what thumbnailArrives() looks for in the painted
    // result.
    QString file(const QString& name)
    {
        const QString path = m_dir.filePath(name);
        if (!QFile::exists(path)) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkCyan);
            image.save(path, "PNG");
        }
        return path;
    }
    QStringList files(int n)
    {
        QStringList list;
        for (int i = 0; i < n; ++i)
            list.append(file(QString::number(i) + ".png"));
        return list;
    }

private slots:
    void insertSkipsPresent();
    void nameFilters();
    void duplicate();
    void moveRows_data();
    void moveRows();
    void removeRowsBounds();
    void dropFolder();
    void thumbnailArrives();
    void viewRemoveSelected_data();
    void viewRemoveSelected();
    void viewRemoveButtonOnUnselectedCell();
    void viewSizeHintAndCellSize();
    void viewVerticalWheelScrollsSideways();
    void viewExternalDrop_data();
    void viewExternalDrop();
};

void TestStrip::insertSkipsPresent()
{
    TnListModel model;
    const QStringList f = files(3);
    QSignalSpy count(&model, &HIconListModel::rowCountChanged);
    int first = 0, last = 0;
    QCOMPARE(model.insertFiles({f[0]}, -1, &first, &last), 1);
    // Row -1 appends. f[0] is skipped because the model already holds it, yet f[2] goes in twice:
    // the check is against the rows present before the call, not within the new list. That gives
    // three new rows, 1 to 3, and four in total.
    QCOMPARE(model.insertFiles({f[0], f[1], f[2], f[2]}, -1, &first, &last), 3);
    QCOMPARE(first, 1);
    QCOMPARE(last, 3);
    QCOMPARE(model.rowCount(), 4);
    // One signal per successful insert, however many rows it adds.
    QCOMPARE(count.count(), 2);
    QCOMPARE(model.insertFiles({f[0]}, 0, &first, &last), 0);
    // An insert that adds nothing resets first to -1.
    QCOMPARE(first, -1);
    // The list is flat with a single column: column 1 has no index, and a row has no children.
    QCOMPARE(model.index(0, 1), QModelIndex());
    QVERIFY(model.hasChildren());
    QVERIFY(!model.hasChildren(model.index(0, 0)));
}

void TestStrip::nameFilters()
{
    TnListModel model;
    model.setNameFilters({"*.jpg"});
    // The filter ignores case and must match the whole name, so A.JPG passes and c.jpg.txt does
    // not. Null is accepted for the row results.
    QCOMPARE(model.insertFiles({"/x/A.JPG", "/x/b.txt", "/x/c.jpg.txt"}, -1, nullptr, nullptr), 1);
    QCOMPARE(model.filePaths(), QStringList({"/x/A.JPG"}));
}

void TestStrip::duplicate()
{
    TnListModel model;
    model.insertFiles({"/a/0", "/a/1", "/a/2", "/a/3", "/a/4"}, -1, nullptr, nullptr);
    // A value under an extra role, used to show that a copy carries its item's data and not just
    // the path.
    model.setData(model.index(2, 0), 42, Qt::UserRole + 7);
    int first = 0, last = 0;
    QCOMPARE(model.duplicateItems({model.index(2, 0), model.index(3, 0)}, &first, &last), 2);
    // The copies go in behind the last source row. Copying rows 2 and 3 fills rows 4 and 5 and
    // pushes the old row 4 to row 6.
    QCOMPARE(first, 4);
    QCOMPARE(last, 5);
    QCOMPARE(model.index(4, 0).data(Qt::UserRole + 3).toString(), QString("/a/2"));
    QCOMPARE(model.index(4, 0).data(Qt::UserRole + 7).toInt(), 42);
    model.setAllowDuplicates(false);
    // A marker value: a refused duplication leaves the results untouched, unlike insertFiles(),
    // which sets -1.
    first = 7;
    QCOMPARE(model.duplicateItems({model.index(0, 0)}, &first, &last), 0);
    QCOMPARE(first, 7);
}

void TestStrip::moveRows_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("moved");
    // The target is a gap counted in the list before the move, and the block lands in front of the
    // row that was there. Moving 0..1 to 4 therefore puts it before "4".
    QTest::newRow("3..4 to 0") << 3 << 4 << 0 << "3 4 0 1 2" << true;
    QTest::newRow("0..1 to 4") << 0 << 1 << 4 << "2 3 0 1 4" << true;
    // Gaps 2 and 3 lie inside the block 1..2 or right behind it, so nothing changes. Five rows
    // have gaps 0 to 5, which makes 6 out of range.
    QTest::newRow("1..2 to 2") << 1 << 2 << 2 << "0 1 2 3 4" << false;
    QTest::newRow("1..2 to 3") << 1 << 2 << 3 << "0 1 2 3 4" << false;
    QTest::newRow("past end") << 1 << 2 << 6 << "0 1 2 3 4" << false;
}

void TestStrip::moveRows()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, to);
    QFETCH(QString, order);
    QFETCH(bool, moved);
    TnListModel model;
    model.insertFiles({"/a/0", "/a/1", "/a/2", "/a/3", "/a/4"}, -1, nullptr, nullptr);
    QSignalSpy spy(&model, &HIconListModel::orderChanged);
    model.moveRows(start, end, to);
    QCOMPARE(names(model).join(' '), order);
    // A move that changes nothing must not send orderChanged.
    QCOMPARE(spy.count(), moved ? 1 : 0);
}

void TestStrip::removeRowsBounds()
{
    TnListModel model;
    model.insertFiles({"/a/0", "/a/1", "/a/2", "/a/3", "/a/4"}, -1, nullptr, nullptr);
    // The count is cut at the end of the list: 8 rows from row 3 of 5 removes rows 3 and 4 and
    // still succeeds. A start past the end or a count of zero returns false.
    QVERIFY(model.removeRows(3, 8));
    QCOMPARE(model.rowCount(), 3);
    QVERIFY(!model.removeRows(3, 1));
    QVERIFY(!model.removeRows(0, 0));
    // Finds the item by its old path and changes the path in place, so the row stays the same.
    model.renameFile("/a/1", "/b/1");
    QCOMPARE(model.index(1, 0).data(Qt::UserRole + 3).toString(), QString("/b/1"));
}

void TestStrip::dropFolder()
{
    // Uses a folder of its own, since pictures left in m_dir by other tests would change the
    // counts.
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("sub");
    for (const QString& n : {"a.png", "b.txt", "sub/c.png"}) {
        QFile f(dir.filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // The link's name passes the *.png filter, so only its being a link can keep it out.
    QFile::link(dir.filePath("a.png"), dir.filePath("link.png"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dir.path())});
    TnListModel model;
    model.setNameFilters({"*.png"});
    // Folders are refused until setAcceptFolders(true).
    QVERIFY(!model.acceptsMimeData(&data));
    QCOMPARE(model.insertMimeData(&data, -1, nullptr, nullptr), 0);
    model.setAcceptFolders(true);
    QVERIFY(model.acceptsMimeData(&data));
    // Only a.png counts: b.txt fails the filter, link.png is a link, and sub/c.png is not directly
    // in the dropped folder.
    QCOMPARE(model.insertMimeData(&data, -1, nullptr, nullptr), 1);
    QCOMPARE(QFileInfo(model.filePaths().first()).fileName(), QString("a.png"));

    // A link is never taken; an empty folder is, when folders are, and adds nothing.
    QMimeData link;
    link.setUrls({QUrl::fromLocalFile(dir.filePath("link.png"))});
    QVERIFY(!model.acceptsMimeData(&link));
    QVERIFY(QDir(dir.path()).mkdir("empty"));
    QMimeData empty;
    empty.setUrls({QUrl::fromLocalFile(dir.filePath("empty"))});
    QVERIFY(model.acceptsMimeData(&empty));
    QCOMPARE(model.insertMimeData(&empty, -1, nullptr, nullptr), 0);
    model.setAcceptFolders(false);
    QVERIFY(!model.acceptsMimeData(&empty));
}

void TestStrip::thumbnailArrives()
{
    TnListModel model;
    model.setCellSize(QSize(100, 100), false);
    model.insertFiles({file("thumb.png")}, -1, nullptr, nullptr);
    const QModelIndex index = model.index(0, 0);
    QVERIFY(index.data(Qt::UserRole + 5).value<QImage>().isNull());
    QVERIFY(index.data(Qt::UserRole + 4).value<QImage>().isNull()); // first paint asks for the facts
    // Every retry asks for the role again while the event loop runs in between, which gives the
    // result a chance to arrive.
    QTRY_VERIFY_WITH_TIMEOUT(!index.data(Qt::UserRole + 4).value<QImage>().isNull(), 10000);
    const QImage thumb = index.data(Qt::UserRole + 4).value<QImage>();
    QVERIFY(thumb.width() <= 100 && thumb.height() <= 100);
    QCOMPARE(index.data(Qt::UserRole + 2).toString(), QString("thumb.png"));

    // The delegate paints it centred and never enlarged.
    TnListItemDelegate delegate(nullptr, 0);
    // In this 100 by 100 cell a centred 64 by 48 picture leaves 18 pixels at each side and 26
    // above and below. So (50, 50) falls on the picture and (50, 10) on the background.
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 100, 100);
    option.palette.setColor(QPalette::Window, Qt::white);
    delegate.paint(&painter, option, index);
    painter.end();
    const QColor centre = canvas.pixelColor(50, 50); // thumbnails are JPEG: allow a little drift
    QVERIFY(qAbs(centre.red() - 0) < 6 && qAbs(centre.green() - 128) < 6 && qAbs(centre.blue() - 128) < 6);
    QCOMPARE(canvas.pixelColor(50, 10), QColor(Qt::white));
}

void TestStrip::viewRemoveSelected_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("left");
    QTest::newRow("none") << int(QAbstractItemView::ContiguousSelection) << QList<int>() << "0 1 2 3 4 5 6 7";
    QTest::newRow("contiguous 2..4") << int(QAbstractItemView::ContiguousSelection) << QList<int>({2, 3, 4})
                                     << "0 1 5 6 7";
    // Two separate blocks: once rows 1 and 2 are gone, old rows 5 and 6 have become 3 and 4.
    // Removal that kept using the old numbers from the top down would take the wrong files.
    QTest::newRow("extended 1 2 5 6") << int(QAbstractItemView::ExtendedSelection) << QList<int>({1, 2, 5, 6})
                                      << "0 3 4 7";
}

void TestStrip::viewRemoveSelected()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, selected);
    QFETCH(QString, left);
    HIconListView view;
    TnListModel model;
    // The view is the delegate's parent and deletes it, whereas the model stays owned by the test.
    view.setItemDelegate(new TnListItemDelegate(&view, 0));
    view.setModel(&model);
    model.insertFiles({"/a/0", "/a/1", "/a/2", "/a/3", "/a/4", "/a/5", "/a/6", "/a/7"}, -1, nullptr, nullptr);
    view.setSelectionMode(QAbstractItemView::SelectionMode(mode));
    // Select without Clear adds each row to the earlier ones. Going through the selection model
    // also bypasses the limits that the selection mode puts on mouse and keyboard.
    for (int row : selected)
        view.selectionModel()->select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view.removeSelectedFiles();
    QCOMPARE(names(model).join(' '), left);
}

void TestStrip::viewRemoveButtonOnUnselectedCell()
{
    HIconListView view;
    TnListModel model;
    view.setItemDelegate(new TnListItemDelegate(&view, 0));
    view.setModel(&model);
    view.setSpacing(8);
    view.setSelectionMode(QAbstractItemView::ContiguousSelection);
    view.setRemoveButtonEnabled(true);
    view.resize(600, 140);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    model.insertFiles({"/a/0", "/a/1", "/a/2", "/a/3"}, -1, nullptr, nullptr);
    // Row 0 is selected while the mouse goes to row 2. The button must act on the cell under the
    // mouse, so file 2 goes and the selected file 0 stays.
    view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QRect cell = view.visualRect(model.index(2, 0));
    QTest::mouseMove(view.viewport(), cell.center());
    QTRY_VERIFY(view.removeButton()->isVisible());
    CoIconButton* button = view.removeButton();
    QVERIFY(cell.contains(button->geometry()));
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QCOMPARE(names(model).join(' '), QString("0 1 3"));
}

void TestStrip::viewSizeHintAndCellSize()
{
    HIconListView view;
    auto* delegate = new TnListItemDelegate(&view, 1);
    view.setItemDelegate(delegate);
    TnListModel model;
    view.setModel(&model);
    view.setSpacing(8);
    QCOMPARE(view.sizeHint().height(), 130);
    // One call on the view passes the size on to both delegate and model, which have to agree on
    // it.
    view.setCellSize(98, 74);
    QCOMPARE(delegate->cellSize(), QSize(98, 74));
    QCOMPARE(model.cellSize(), QSize(98, 74)); // ratio 1 under the offscreen platform
    // Cell height, the spacing of 8 above and below, and a fixed 14: 74 + 16 + 14 = 104.
    QCOMPARE(view.sizeHint().height(), 74 + 16 + 14);
    view.setItemBorder(QBrush(Qt::red));
    QCOMPARE(delegate->itemBorder().color(), QColor(Qt::red));
}

void TestStrip::viewVerticalWheelScrollsSideways()
{
    HIconListView view;
    TnListModel model;
    view.setItemDelegate(new TnListItemDelegate(&view, 0));
    view.setModel(&model);
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths.append(QString("/a/%1").arg(i));
    model.insertFiles(paths, -1, nullptr, nullptr);
    view.resize(400, 140);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Without an overflowing row of cells the wheel could not move anything and the checks below
    // would mean nothing.
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);
    // One wheel notch towards the user, given as an angle only with no pixel distance.
    QWheelEvent wheel(QPointF(50, 50), view.viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, -120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &wheel);
    const int afterVertical = view.horizontalScrollBar()->value();
    QVERIFY(afterVertical > 0);
    QVERIFY(view.isScrollingPhase());
    // The phase ends by itself after a while; waiting for that keeps the first wheel step from
    // affecting the second.
    QTRY_VERIFY(!view.isScrollingPhase());
    // Back to the start, so that the sideways step can be compared with the vertical one: both
    // must scroll equally far.
    view.horizontalScrollBar()->setValue(0);
    QWheelEvent horizontal(QPointF(50, 50), view.viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(-120, 0),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view.viewport(), &horizontal);
    QCOMPARE(view.horizontalScrollBar()->value(), afterVertical);
}

void TestStrip::viewExternalDrop_data()
{
    QTest::addColumn<int>("where"); // 0 empty area, 1 left half of cell 2, 2 right half of cell 2
    QTest::addColumn<int>("row");
    // Four files are present, so appending gives row 4. A drop on cell 2 gives row 2 or row 3,
    // depending on the half.
    QTest::newRow("empty area appends") << 0 << 4;
    QTest::newRow("left half inserts before") << 1 << 2;
    QTest::newRow("right half inserts after") << 2 << 3;
}

void TestStrip::viewExternalDrop()
{
    QFETCH(int, where);
    QFETCH(int, row);
    HIconListView view;
    TnListModel model;
    view.setItemDelegate(new TnListItemDelegate(&view, 0));
    view.setModel(&model);
    view.setSpacing(8);
    view.setDragDropMode(QAbstractItemView::DragDrop);
    view.resize(800, 140);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    model.insertFiles({"/a/0", "/a/1", "/a/2", "/a/3"}, -1, nullptr, nullptr);
    // Lets the pending layout run, so that visualRect() gives the final place of the cell.
    QApplication::processEvents();
    const QRect cell = view.visualRect(model.index(2, 0));
    QPoint pos(760, 60);
    // A quarter of the width in from the edge keeps the point clear of the middle, where the side
    // would be in doubt.
    if (where == 1)
        pos = QPoint(cell.left() + cell.width() / 4, cell.center().y());
    else if (where == 2)
        pos = QPoint(cell.right() - cell.width() / 4, cell.center().y());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file("dropped.png"))});
    // Enter, move and drop follow in the order of a real drag. The events hold only a pointer to
    // the data, which must therefore outlive all three.
    QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QVERIFY(move.isAccepted());
    QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(QFileInfo(model.index(row, 0).data(Qt::UserRole + 3).toString()).fileName(), QString("dropped.png"));
    // The dropped file also becomes the selected and current one.
    QVERIFY(view.selectionModel()->isSelected(model.index(row, 0)));
    QCOMPARE(view.currentIndex().row(), row);
}

QTEST_MAIN(TestStrip)
#include "tst_strip.moc"
