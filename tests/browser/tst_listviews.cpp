// The thumbnail grid and the details list over a real folder, the preview pane and the
// thumbnail handler's video pictures.
#include "AnswerNextBox.h"
#include "SlowPictures.h"
#include "TestSupport.h"
#include "image/Loader.h"
#include "browser/copy/FileDragDropHandler.h"
#include "browser/copy/FileMimeData.h"
#include "browser/explorer/ImageListItemDelegate.h"
#include "browser/files/ImageFileModel.h"
#include "common/shell/Resources.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/handler/ThumbnailHandler.h"
#include "browser/preview/ThumbnailView.h"
#include "browser/views/ImageListView.h"
#include "browser/views/ImageTreeView.h"

#include <QAbstractButton>
#include <QDrag>
#include <QFileInfo>
#include <QHeaderView>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Writes plain 64 x 48 pictures. Missing parent folders are made, and existing files are written
// over, so data rows of one test can share a folder.
void writePictures(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(folder + "/" + name, "PNG");
    }
}

// A grid whose view state and drag starts the tests can see.
class ProbeGrid : public ImageListView {
public:
    // state() is protected in Qt's item views. NoState means that neither a rubber band nor a drag
    // is under way.
    bool isIdle() const { return state() == NoState; }
    int drags = 0;
    // Runs the grid's own drag start and keeps the picture it gave the drag.
    bool realDrags = false;
    // Stays null when no drag was made or when the drag carried no picture; the test for uncached
    // rows relies on that.
    QPixmap dragPixmap;

protected:
    // Counts the request and normally stops there, because a real drag runs its own event loop
    // until the drop.
    void startDrag(Qt::DropActions actions) override
    {
        ++drags;
        if (!realDrags)
            return;
        ImageListView::startDrag(actions);
        // Qt deletes a finished drag later, from the event loop, so it is still a child of the
        // grid here and its picture can be read. The last child is the newest drag.
        const QList<QDrag*> started = findChildren<QDrag*>();
        dragPixmap = started.isEmpty() ? QPixmap() : started.last()->pixmap();
    }
};

// Makes the protected size hint public so that a test can compare it with the header's real
// widths.
class ProbeList : public ImageTreeView {
public:
    using QTreeView::sizeHintForColumn;
};

// Rows of videos (0, 2) and still pictures (1, 3), each with a thumbnail.
QStandardItemModel* mediaModel(QObject* parent)
{
    // The parent owns the model; each test passes its grid, so the two go together. The file names
    // are not backed by files on disk.
    auto* model = new QStandardItemModel(parent);
    for (int i = 0; i < 4; ++i) {
        FileItem item;
        item.fileName = QStringLiteral("file%1.%2").arg(i).arg(i % 2 ? "png" : "mp4");
        item.fileType = i % 2 ? 0 : 2;
        item.kind = i % 2 ? 2 : 0;
        auto* row = new QStandardItem(item.fileName);
        row->setData(QVariant::fromValue(item), ImageFileModel::FileItemRole);
        QImage thumb(256, 192, QImage::Format_RGB32);
        thumb.fill(Qt::darkCyan);
        row->setData(thumb, ImageFileModel::ThumbnailRole);
        // Both roles hold the same picture here. The drag test changes them one by one to tell
        // which of them is read.
        row->setData(thumb, ImageFileModel::CachedThumbnailRole);
        model->appendRow(row);
    }
    return model;
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt names no causing button for a move; the held ones are in buttons. On a release the button
    // is already up, so callers pass NoButton there.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, modifiers);
    // The event is delivered before the call returns and the real mouse pointer is not moved, so
    // the caller can check the view right afterwards.
    QApplication::sendEvent(widget, &event);
}

// Inside the badge drawn at the cell's top right, outside the cell's core.
QPoint badgePoint(const QRect& cell)
{
    // The badge is 24 pixels square, so 12 in from each side is about its centre. In a cell 200
    // wide that starts at 0, right() is 199 and x becomes 187.
    return QPoint(cell.right() - 12, cell.top() + 12);
}

QList<int> selectedRows(const QAbstractItemView& view)
{
    QList<int> rows;
    for (const QModelIndex& index : view.selectionModel()->selectedRows())
        rows << index.row();
    // The selection model promises no order, and the tests compare with ascending lists.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Shows the grid at a size that holds every cell and lays the cells out at once.
bool showLaidOut(ProbeGrid& grid)
{
    grid.resize(1010, 500);
    grid.show();
    // The failure is returned, not verified here, because a QVERIFY in a helper would leave the
    // helper alone and let the test go on.
    if (!QTest::qWaitForWindowExposed(&grid))
        return false;
    // Item views put their layout off until the event loop runs. Without this call visualRect()
    // could return empty or old cells, and the mouse positions taken from them would miss.
    grid.doItemsLayout();
    return true;
}

} // namespace

class TestListViews : public QObject {
    Q_OBJECT

private:
    // Shared by all tests of the run, so each one works in a subfolder or file name of its own
    // unless sharing is intended, as with the slow picture.
    QTemporaryDir m_dir;

    // A picture whose preview takes a while to decode; its path, empty when not written.
    QString writeSlowPreview()
    {
        // Written by the first test that needs it and reused by later ones. An empty result tells
        // the caller that the file could not be opened or written.
        const QString path = m_dir.filePath(QStringLiteral("slow-preview.png"));
        if (QFileInfo::exists(path))
            return path;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(TestSupport::slowBluePng()) <= 0)
            return QString();
        return path;
    }

private slots:
    void initTestCase()
    {
        setExternalResourcePath(TestSupport::sourceDir() + "/resources");
        registerFileItemTypes();
    }

    // Every row starts with row 0 as the current one. The columns then say where the click lands,
    // which rows are selected before and after it, how many menu signals come and which row ends
    // up current.
    void badgePress_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("onBadge");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QList<int>>("selectedBefore");
        QTest::addColumn<int>("menuClicks");
        QTest::addColumn<QList<int>>("selectedAfter");
        QTest::addColumn<int>("current");
        const int none = int(Qt::NoModifier);
        // The cell clicked is selected on its own first, so the menu acts on the picture it was
        // opened for.
        QTest::newRow("badge of an unselected cell") << 2 << true << none << QList<int>{0} << 1 << QList<int>{2} << 2;
        // A selection that already holds the cell is left alone, and so is the current row, so the
        // menu can serve all selected pictures.
        QTest::newRow("badge of a selected cell") << 2 << true << none << QList<int>{0, 2} << 1 << QList<int>{0, 2} << 0;
        // With a modifier the badge counts as part of the cell: ctrl adds row 2, shift extends
        // from row 0 to row 2, and no menu opens.
        QTest::newRow("badge with ctrl") << 2 << true << int(Qt::ControlModifier) << QList<int>{0} << 0 << QList<int>{0, 2}
                                         << 2;
        QTest::newRow("badge with shift") << 2 << true << int(Qt::ShiftModifier) << QList<int>{0} << 0
                                          << QList<int>{0, 1, 2} << 2;
        QTest::newRow("centre of a cell") << 2 << false << none << QList<int>{0} << 0 << QList<int>{2} << 2;
        // Row 1 is a still picture and has no badge, so the same corner is an ordinary click.
        QTest::newRow("corner of a still picture") << 1 << true << none << QList<int>{0} << 0 << QList<int>{1} << 1;
    }

    void badgePress()
    {
        QFETCH(int, row);
        QFETCH(bool, onBadge);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, selectedBefore);
        QFETCH(int, menuClicks);
        QFETCH(QList<int>, selectedAfter);
        QFETCH(int, current);
        ProbeGrid grid;
        QStandardItemModel* model = mediaModel(&grid);
        grid.setModel(model);
        grid.setBadgesVisible(true);
        QVERIFY(showLaidOut(grid));
        // Makes row 0 current, which is also where a shift click extends from. The select() calls
        // below add rows without moving the current one, which is why "current" can stay 0.
        grid.selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::ClearAndSelect);
        for (int r : selectedBefore)
            grid.selectionModel()->select(model->index(r, 0), QItemSelectionModel::Select);
        QSignalSpy menus(&grid, &ImageListView::itemMenuClicked);

        const QModelIndex index = model->index(row, 0);
        const QRect cell = grid.visualRect(index);
        QVERIFY(!cell.isEmpty());
        const QPoint pos = onBadge ? badgePoint(cell) : cell.center();
        sendMouse(grid.viewport(), QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::KeyboardModifiers(modifiers));
        sendMouse(grid.viewport(), QEvent::MouseButtonRelease, pos, Qt::NoButton, Qt::KeyboardModifiers(modifiers));

        // Counted after press and release together: a click must give one signal, not one for each
        // half.
        QCOMPARE(menus.count(), menuClicks);
        if (menuClicks) {
            QCOMPARE(menus.first().at(0).toModelIndex(), index);
            QCOMPARE(menus.first().at(1).toString(), QStringLiteral("play"));
            // The rectangle is in viewport coordinates like pos, so whoever opens the menu can
            // place it at the badge.
            const QRect menuRect = menus.first().at(2).toRect();
            QVERIFY(menuRect.contains(pos));
            QCOMPARE(menuRect.size(), QSize(24, 24));
        }
        QCOMPARE(selectedRows(grid), selectedAfter);
        QCOMPARE(grid.currentIndex().row(), current);
    }

    // The drag picture is the thumbnail the cache holds already; a row whose thumbnail is not
    // cached yet drags without one (its full thumbnail role would load it).
    void dragPictureIsTheCachedThumbnail_data()
    {
        QTest::addColumn<bool>("cached");
        QTest::newRow("cached row") << true;
        QTest::newRow("uncached row") << false;
    }
    void dragPictureIsTheCachedThumbnail()
    {
        QFETCH(bool, cached);
        ProbeGrid grid;
        QStandardItemModel* model = mediaModel(&grid);
        // Its shape and colour differ from the model's other thumbnails, so the size and the pixel
        // checked below can come from this picture alone.
        QImage wide(200, 100, QImage::Format_RGB32);
        wide.fill(Qt::red);
        QStandardItem* row = model->item(1);
        row->setData(wide, ImageFileModel::ThumbnailRole);
        // An invalid value stands for "not cached". The full role still has a picture, so a null
        // drag picture proves that the drag did not fall back on it.
        row->setData(cached ? QVariant(wide) : QVariant(), ImageFileModel::CachedThumbnailRole);
        grid.setModel(model);
        grid.setDragEnabled(true);
        grid.realDrags = true;
        QVERIFY(showLaidOut(grid));
        QWidget* viewport = grid.viewport();
        const QRect cell = grid.visualRect(model->index(1, 0));
        sendMouse(viewport, QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
        // Two moves are needed: in Qt's item views the first one with the button held enters the
        // dragging state, and the next one starts the drag when it is far enough from the press.
        sendMouse(viewport, QEvent::MouseMove, cell.center() + QPoint(40, 40), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, cell.center() + QPoint(80, 80), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, cell.center() + QPoint(80, 80), Qt::NoButton);
        QCOMPARE(grid.drags, 1);
        QCOMPARE(grid.dragPixmap.isNull(), !cached);
        if (cached) {
            const qreal r = grid.dragPixmap.devicePixelRatio();
            // 200 x 100 is fitted to a width of 80 and keeps its shape, which gives 40 in height.
            // The pixmap is larger on dense screens: with a ratio of 2 it is 160 x 80.
            QCOMPARE(grid.dragPixmap.size(), QSize(qRound(r * 80), qRound(r * 40)));
            // Red in the very corner shows that the picture fills the pixmap without a margin.
            QCOMPARE(grid.dragPixmap.toImage().pixel(0, 0), QColor(Qt::red).rgb());
        }
    }

    void badgePressStartsNoRubberBandOrDrag()
    {
        ProbeGrid grid;
        QStandardItemModel* model = mediaModel(&grid);
        grid.setModel(model);
        grid.setBadgesVisible(true);
        grid.setDragEnabled(true);
        QVERIFY(showLaidOut(grid));
        QSignalSpy menus(&grid, &ImageListView::itemMenuClicked);
        QWidget* viewport = grid.viewport();

        // Pressing a badge and sweeping over the other cells selects nothing more and drags nothing.
        const QRect cell = grid.visualRect(model->index(2, 0));
        sendMouse(viewport, QEvent::MouseButtonPress, badgePoint(cell), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, grid.visualRect(model->index(3, 0)).center(), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, grid.visualRect(model->index(0, 0)).center(), Qt::LeftButton);
        // Checked while the button is still held, when a rubber band or a drag would show in the
        // state.
        QVERIFY(grid.isIdle());
        sendMouse(viewport, QEvent::MouseButtonRelease, grid.visualRect(model->index(0, 0)).center(), Qt::NoButton);
        // The release lands on another cell, and still there is one menu signal, for the badge
        // that was pressed.
        QCOMPARE(menus.count(), 1);
        QCOMPARE(selectedRows(grid), QList<int>{2});
        QCOMPARE(grid.drags, 0);

        // The same sweep from the core of a selected cell drags it.
        sendMouse(viewport, QEvent::MouseButtonPress, cell.center(), Qt::LeftButton);
        // The contrast case: with the same grid and the same settings a press in the cell's core
        // does drag, so the zero above comes from the badge and not from dragging being off.
        sendMouse(viewport, QEvent::MouseMove, cell.center() + QPoint(40, 40), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, grid.visualRect(model->index(0, 0)).center(), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, grid.visualRect(model->index(0, 0)).center(), Qt::NoButton);
        QCOMPARE(grid.drags, 1);
        QCOMPARE(menus.count(), 1);
    }

    // setBadgesVisible() is not called, so this also fixes the default: without it no badge takes
    // clicks, not even on a video row.
    void badgesHiddenGiveOrdinaryPresses()
    {
        ProbeGrid grid;
        QStandardItemModel* model = mediaModel(&grid);
        grid.setModel(model);
        QVERIFY(showLaidOut(grid));
        QSignalSpy menus(&grid, &ImageListView::itemMenuClicked);
        const QPoint pos = badgePoint(grid.visualRect(model->index(2, 0)));
        sendMouse(grid.viewport(), QEvent::MouseButtonPress, pos, Qt::LeftButton);
        sendMouse(grid.viewport(), QEvent::MouseButtonRelease, pos, Qt::NoButton);
        QCOMPARE(menus.count(), 0);
        QCOMPARE(grid.currentIndex().row(), 2);
    }

    // The open hand marks the core, from which a cell can be dragged. The outer edge belongs to
    // the cell but keeps the arrow, as does the gap between cells.
    void cursorShapes_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("shape");
        QTest::newRow("badge") << "badge" << int(Qt::PointingHandCursor);
        QTest::newRow("core") << "core" << int(Qt::OpenHandCursor);
        QTest::newRow("cell edge") << "edge" << int(Qt::ArrowCursor);
        QTest::newRow("between cells") << "gap" << int(Qt::ArrowCursor);
    }

    void cursorShapes()
    {
        QFETCH(QString, where);
        QFETCH(int, shape);
        ProbeGrid grid;
        QStandardItemModel* model = mediaModel(&grid);
        grid.setModel(model);
        grid.setBadgesVisible(true);
        QVERIFY(showLaidOut(grid));
        const QRect cell = grid.visualRect(model->index(0, 0));
        QPoint pos = cell.center();
        if (where == "badge")
            pos = badgePoint(cell);
        else if (where == "edge")
            pos = cell.bottomLeft() + QPoint(3, -3);
        else if (where == "gap")
            pos = QPoint(cell.left() - 3, cell.center().y());
        // Start from a shape that every case changes or keeps knowingly.
        grid.viewport()->setCursor(shape == Qt::ArrowCursor ? Qt::CrossCursor : Qt::ArrowCursor);
        // No button is held, so this is plain hovering. Sent straight to the viewport, it arrives
        // whether or not mouse tracking is on.
        sendMouse(grid.viewport(), QEvent::MouseMove, pos, Qt::NoButton);
        QCOMPARE(int(grid.viewport()->cursor().shape()), shape);
    }

    void flashRunsAndEnds()
    {
        ProbeGrid grid;
        QStandardItemModel* model = mediaModel(&grid);
        grid.setModel(model);
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QPropertyAnimation* animation = grid.flashAnimation();
        QCOMPARE(animation->propertyName(), QByteArray("flash"));
        QCOMPARE(animation->duration(), 500);

        // An invalid index must start nothing: -1 is the delegate's value for "no row is
        // flashing".
        grid.flashItem(QModelIndex());
        QCOMPARE(grid.delegate()->flashRow(), -1);
        QCOMPARE(animation->state(), QAbstractAnimation::Stopped);

        // Both spies exist before the flash starts, or the first value, which has to be a low one,
        // could be missed.
        QSignalSpy values(animation, &QVariantAnimation::valueChanged);
        QSignalSpy finished(animation, &QAbstractAnimation::finished);
        grid.flashItem(model->index(1, 0));
        QCOMPARE(grid.delegate()->flashRow(), 1);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(grid.delegate()->flashRow(), -1);
        // A flash rests at 1.0, and the grid and its delegate have to agree on it, or cells would
        // be painted as if still flashing.
        QCOMPARE(grid.flash(), 1.0);
        QCOMPARE(grid.delegate()->flash(), 1.0);
        QVERIFY(values.count() >= 2);
        QVERIFY(values.first().at(0).toDouble() < 0.5);
        // Starts below any flash value, so the first comparison holds. Equal neighbours are
        // allowed: 0.1, 0.4, 0.4, 1.0 passes, while any step back fails.
        double last = -1;
        for (const QList<QVariant>& v : qAsConst(values)) {
            QVERIFY(v.at(0).toDouble() >= last);
            last = v.at(0).toDouble();
        }
        QCOMPARE(last, 1.0);

        // The property reaches the delegate.
        QVERIFY(grid.setProperty("flash", 0.25));
        QCOMPARE(grid.delegate()->flash(), 0.25);
        QCOMPARE(grid.property("flash").toDouble(), 0.25);
    }

    // The grid has one animation, so a new flash takes over from the one running. An animation
    // stopped before its end emits no finished(), so the single signal awaited here belongs to row
    // 3.
    void secondFlashMovesTheRow()
    {
        ProbeGrid grid;
        QStandardItemModel* model = mediaModel(&grid);
        grid.setModel(model);
        grid.show();
        QSignalSpy finished(grid.flashAnimation(), &QAbstractAnimation::finished);
        grid.flashItem(model->index(0, 0));
        grid.flashItem(model->index(3, 0));
        QCOMPARE(grid.delegate()->flashRow(), 3);
        QCOMPARE(grid.flashAnimation()->state(), QAbstractAnimation::Running);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QCOMPARE(grid.delegate()->flashRow(), -1);
    }

    void scrollingPaintsFastForAMoment()
    {
        ProbeGrid grid;
        auto* model = new QStandardItemModel(&grid);
        for (int i = 0; i < 60; ++i)
            model->appendRow(new QStandardItem(QString::number(i)));
        grid.setModel(model);
        grid.resize(300, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        grid.doItemsLayout();
        // The value set below must lie inside the range; a scroll bar clamps it otherwise, and
        // with no change of value there is no scrolling to notice.
        QVERIFY(grid.verticalScrollBar()->maximum() > 50);
        QVERIFY(!grid.delegate()->isScrolling());
        grid.verticalScrollBar()->setValue(50);
        QVERIFY(grid.delegate()->isScrolling());
        // Fast painting has to end by itself, with no further scrolling or input, or the cells
        // would stay in their rough form.
        QTRY_VERIFY(!grid.delegate()->isScrolling());

        // The range is set by hand because a scroll bar with an empty range would clamp 30 back to
        // 0 and report no change.
        grid.horizontalScrollBar()->setRange(0, 100);
        grid.horizontalScrollBar()->setValue(30);
        QVERIFY(grid.delegate()->isScrolling());
        QTRY_VERIFY(!grid.delegate()->isScrolling());
    }

    void gridTakesDroppedFilesAndSelectsTheLast()
    {
        const QString listed = m_dir.path() + "/listed";
        const QString outside = m_dir.path() + "/outside";
        writePictures(listed, {"a.png", "b.png"});
        writePictures(outside, {"c.png", "d.png"});
        ImageFileModel model;
        model.setFileTypes(true, false, false);
        ImageListView grid;
        grid.setDragDropMode(QAbstractItemView::DragDrop);
        grid.setFileModel(&model);
        grid.resize(400, 300);
        grid.show();
        model.setPath(FS::PathInfo::fromPath(listed));
        // Folders are listed in the background, so the rows are waited for before the drop adds to
        // them.
        QTRY_COMPARE(model.rowCount(), 2);

        QMimeData data;
        FileMimeData::pathsToMimeData({FS::PathInfo::fromPath(outside + "/c.png"), FS::PathInfo::fromPath(outside + "/d.png")},
                                      &data);
        // The event keeps a pointer to the mime data and does not own it, so the data is declared
        // first and outlives it.
        QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Must come before the drop: drop() asks its question and copies before it returns, which
        // leaves no chance to answer in between.
        answerNextBox("copy");
        grid.dragDropHandler()->drop(&event, model.pathInfo().filePath());
        QVERIFY(QFile::exists(listed + "/c.png"));
        // The source is still there, so the files were copied although the event allows a move
        // too.
        QVERIFY(QFile::exists(outside + "/c.png"));
        QCOMPARE(grid.lastCopiedFile(), listed + "/d.png");
        QTRY_COMPARE(model.rowCount(), 4);
        // The copied file can become current only once the model has listed it, so this is waited
        // for, while lastCopiedFile() is already set when drop() returns.
        QTRY_COMPARE(grid.currentIndex().data(ImageFileModel::FilePathRole).toString(), listed + "/d.png");

        // A single folder dropped on the grid is opened, not copied.
        QSignalSpy folders(&grid, &ImageListView::folderDropped);
        QMimeData folderData;
        folderData.setUrls({QUrl::fromLocalFile(outside)});
        QDropEvent folderDrop(QPointF(10, 10), Qt::CopyAction, &folderData, Qt::LeftButton, Qt::NoModifier);
        grid.dragDropHandler()->drop(&folderDrop, model.pathInfo().filePath());
        QCOMPARE(folders.count(), 1);
    }

    // Only the direction is fixed: a larger scale gives wider cells. The exact sizes are free to
    // change.
    void gridScaleAndKeys()
    {
        ImageListView grid;
        grid.setScale(25);
        const int small = grid.cellSize().width();
        grid.setScale(50);
        QCOMPARE(grid.scale(), 50);
        QVERIFY(grid.cellSize().width() > small);
    }

    void detailsListSearchesByName()
    {
        const QString folder = m_dir.path() + "/details";
        writePictures(folder, {"apple.png", "banana.png", "berry.png"});
        ImageFileModel model;
        model.setFileTypes(true, false, false);
        ImageTreeView list;
        list.setFileModel(&model);
        model.setPath(FS::PathInfo::fromPath(folder));
        QTRY_COMPARE(model.rowCount(), 3);
        // Both letters come in one call. "b" alone would also fit banana.png, so landing on
        // berry.png shows that the whole text is compared.
        list.keyboardSearch("be");
        QCOMPARE(list.currentIndex().data(ImageFileModel::FileNameRole).toString(), QString("berry.png"));
    }

    void detailsListSearch_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("pause");
        QTest::addColumn<QString>("found");
        // The first "a" moves on to apple.png; "ab" then fits neither that row nor those below, so
        // the search wraps to Abacus.png. Case is ignored.
        QTest::newRow("quick keys extend the text") << "Abacus.png" << QStringList{"a", "b"} << false << "Abacus.png";
        // After the pause the second "a" is a new search: the first goes from Abacus to apple, the
        // second on to apricot.
        QTest::newRow("a pause starts after the current row") << "Abacus.png" << QStringList{"a", "a"} << true
                                                               << "apricot.png";
        // Neither apricot.png, the current row, nor banana.png below it is the answer: a new
        // search begins after the current row and goes on from the top.
        QTest::newRow("wraps to the top") << "apricot.png" << QStringList{"a"} << false << "Abacus.png";
        QTest::newRow("no match keeps the row") << "banana.png" << QStringList{"z"} << false << "banana.png";
    }

    void detailsListSearch()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(bool, pause);
        QFETCH(QString, found);
        const QString folder = m_dir.path() + "/search";
        writePictures(folder, {"Abacus.png", "apple.png", "apricot.png", "banana.png"});
        ImageFileModel model;
        model.setFileTypes(true, false, false);
        ImageTreeView list;
        list.setFileModel(&model);
        model.setPath(FS::PathInfo::fromPath(folder));
        QTRY_COMPARE(model.rowCount(), 4);
        // The expected rows depend on this order, and the folder's listing order is not a
        // substitute for it.
        list.sortByColumn(0, Qt::AscendingOrder); // Abacus, apple, apricot, banana
        list.setCurrentIndex(model.indexOfFile(folder + "/" + start));
        QCOMPARE(list.currentIndex().data(ImageFileModel::FileNameRole).toString(), start);
        const int interval = QApplication::keyboardInputInterval();
        // The interval decides whether a key extends the text. 20 ms against a wait of 60 ms
        // surely splits the keys, and 5000 ms keeps them together even on a slow machine.
        QApplication::setKeyboardInputInterval(pause ? 20 : 5000);
        for (int i = 0; i < keys.size(); ++i) {
            if (pause && i > 0)
                QTest::qWait(60);
            list.keyboardSearch(keys.at(i));
        }
        // The setting belongs to the whole application, so it is put back before the comparison,
        // which leaves the function when it fails.
        QApplication::setKeyboardInputInterval(interval);
        QCOMPARE(list.currentIndex().data(ImageFileModel::FileNameRole).toString(), found);
    }

    void detailsListColumns()
    {
        const QString folder = m_dir.path() + "/columns";
        writePictures(folder, {"one.png", "two.png"});
        ImageFileModel model;
        model.setFileTypes(true, false, false);
        ProbeList list;
        list.setFileModel(&model);
        list.resize(900, 300);
        // Set up before setPath(), so that a listing which ends quickly is not missed.
        QSignalSpy finished(&model, &ImageFileModel::finished);
        model.setPath(FS::PathInfo::fromPath(folder));
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTRY_VERIFY(!finished.isEmpty());
        QHeaderView* header = list.header();
        int others = 0;
        for (int c = 1; c < header->count(); ++c)
            others += header->sectionSize(c);
        // The name takes what the other columns leave.
        QCOMPARE(header->sectionSize(0), header->width() - others);
        // These columns are as wide as their contents plus 11 pixels. Columns that give no usable
        // hint are passed over.
        for (int c : {1, 3, 4, 5}) {
            const int hint = list.sizeHintForColumn(c);
            if (hint > 0)
                QCOMPARE(header->sectionSize(c), hint + 11);
        }
        const int name = header->sectionSize(0);
        // The list grows by 40 pixels and the name column takes all of them, so the widths follow
        // a resize and are not set just once.
        list.resize(940, 300);
        QCOMPARE(header->sectionSize(0), name + 40);
    }

    void previewTargets_data()
    {
        QTest::addColumn<QSize>("pane");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("target");
        // The width limits: 384 * 300 / 512 is 225 high, and the 75 pixels left are split into 37
        // above and the rest below.
        QTest::newRow("scaled down") << QSize(300, 300) << QSize(512, 384) << QRect(0, 37, 300, 225);
        // The picture keeps its size and is centred: (800 - 512) / 2 is 144 and (600 - 384) / 2 is
        // 108.
        QTest::newRow("never enlarged") << QSize(800, 600) << QSize(512, 384) << QRect(144, 108, 512, 384);
        // A pane only 4 pixels wide has no room for a picture, and the answer is an empty
        // rectangle, which callers must expect.
        QTest::newRow("too small") << QSize(4, 300) << QSize(512, 384) << QRect();
    }

    void previewTargets()
    {
        QFETCH(QSize, pane);
        QFETCH(QSize, image);
        QFETCH(QRect, target);
        ThumbnailView view;
        view.resize(pane);
        QCOMPARE(view.targetRect(image), target);
    }

    void previewLoadsTheLastRequest()
    {
        const QString folder = m_dir.path() + "/preview";
        writePictures(folder, {"1.png", "2.png", "3.png"});
        ThumbnailView view;
        // Long enough for the three calls below to fall into one interval, so that 3.png replaces
        // 2.png before that one is started.
        view.setRequestInterval(200);
        QSignalSpy loaded(&view, &ThumbnailView::loaded);
        view.setPath(folder + "/1.png"); // the first of a run loads at once
        view.setPath(folder + "/2.png");
        view.setPath(folder + "/3.png");
        // The first may still be dropped when it is decoding as the last one is asked for.
        QTRY_VERIFY(!loaded.isEmpty() && loaded.last().at(0).toString() == folder + "/3.png");
        for (const QList<QVariant>& call : qAsConst(loaded))
            QVERIFY(call.at(0).toString() != folder + "/2.png");
        QVERIFY(!view.image().isNull());
        view.clear();
        QVERIFY(view.image().isNull());
        // clear() drops the picture but keeps the path, so an empty image does not mean that no
        // path is set.
        QCOMPARE(view.path(), folder + "/3.png");
    }

    // Leaving the folder empties the preview: the picture it was decoding stops inside its
    // decoder, and nothing arrives for it.
    void clearedPreviewStopsItsDecode()
    {
        const QString slow = m_dir.filePath(QStringLiteral("slow-preview.png"));
        {
            QFile f(slow);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(TestSupport::slowBluePng());
        }
        ThumbnailView view;
        view.setRequestInterval(0);
        // The loader is a child of the view. Its signals tell whether a decode was stopped or ran
        // to its end, which the view's own loaded() does not show.
        auto* loader = view.findChild<IMG::Loader*>();
        QVERIFY(loader);
        QSignalSpy cancelled(loader, &IMG::Loader::decodeCancelled);
        QSignalSpy loaded(&view, &ThumbnailView::loaded);
        view.setPath(slow);
        // Follows at once, with no event loop in between, while the slow picture is still being
        // decoded.
        view.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty(), 30000);
        QCOMPARE(cancelled.first().at(0).toString(), slow);
        QCOMPARE(cancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));
        // Lets signals already queued arrive, so that a late loaded() would be seen by the check
        // below.
        QCoreApplication::processEvents();
        QVERIFY(loaded.isEmpty());
        QVERIFY(view.image().isNull());
    }

    void hiddenPreviewStopsItsDecode_data()
    {
        QTest::addColumn<bool>("askedWhileHidden");
        QTest::newRow("hidden while decoding") << false;
        QTest::newRow("asked while hidden") << true;
    }

    // The pane hidden, as the browser is when another page is opened: the picture it was decoding
    // stops inside its decoder, none starts while nobody sees the pane, and the one asked for
    // loads once the pane shows again.
    void hiddenPreviewStopsItsDecode()
    {
        QFETCH(bool, askedWhileHidden);
        const QString slow = writeSlowPreview();
        QVERIFY(!slow.isEmpty());
        ThumbnailView view;
        view.setRequestInterval(0);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* loader = view.findChild<IMG::Loader*>();
        QVERIFY(loader);
        QSignalSpy cancelled(loader, &IMG::Loader::decodeCancelled);
        // This is the loader's signal, for a decode that ran to its end; the spy named loaded
        // further down watches the view's.
        QSignalSpy decoded(loader, &IMG::Loader::loaded);
        if (askedWhileHidden) {
            view.hide();
            view.setPath(slow);
            // Checked right after the request: the path is remembered, but the work has to wait
            // until the pane is visible.
            QVERIFY2(!loader->isRunning(), "the hidden pane started a decode");
        } else {
            view.setPath(slow);
            view.hide();
            // Waits for either outcome, so a decode that was not stopped fails on the next line
            // with its reason and not by running into the timeout.
            QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty() || !decoded.isEmpty(), 30000);
            QVERIFY2(decoded.isEmpty(), "the hidden pane's picture was decoded to its end");
            QCOMPARE(cancelled.first().at(0).toString(), slow);
            QCOMPARE(cancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));
        }
        QVERIFY(view.image().isNull());
        // Made before the pane is shown, so it sees the reload from its start, and the size check
        // proves that showing the pane loads the picture once.
        QSignalSpy loaded(&view, &ThumbnailView::loaded);
        view.show();
        QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30000);
        QCOMPARE(loaded.first().at(0).toString(), slow);
        QCOMPARE(loaded.size(), 1);
        QVERIFY(!view.image().isNull());
    }

    // Another picture asked for while the pane settles quick steps: the one decoding stops at
    // once, not when the next starts to load.
    void previewLetsGoOfThePictureLeft()
    {
        const QString slow = writeSlowPreview();
        QVERIFY(!slow.isEmpty());
        const QString folder = m_dir.path() + "/left";
        writePictures(folder, {"next.png"});
        ThumbnailView view;
        // The next request waits far longer than any decode here.
        view.setRequestInterval(600000);
        auto* loader = view.findChild<IMG::Loader*>();
        QVERIFY(loader);
        QSignalSpy cancelled(loader, &IMG::Loader::decodeCancelled);
        QSignalSpy decoded(loader, &IMG::Loader::loaded);
        view.setPath(slow); // the first of a run loads at once
        // Its own load is still held back by the interval, so a cancelled decode can only come
        // from the request itself and not from the next load starting.
        view.setPath(folder + "/next.png");
        QTRY_VERIFY_WITH_TIMEOUT(!cancelled.isEmpty() || !decoded.isEmpty(), 30000);
        QVERIFY2(decoded.isEmpty(), "the picture left was decoded to its end");
        QCOMPARE(cancelled.first().at(0).toString(), slow);
        QCOMPARE(cancelled.first().at(1).toString(), QStringLiteral("image/cancelled"));
        // The path names the new picture straight away, well before anything of it has been
        // loaded.
        QCOMPARE(view.path(), folder + "/next.png");
    }

    void handlerBudget()
    {
        const QImage frame(1920, 1080, QImage::Format_ARGB32);
        // Both sides shrink by 384 / 1080, and 1920 * 384 / 1080 is 682.67, cut down to 682. Only
        // sizes are compared, so the pixels may stay unset.
        QCOMPARE(ThumbnailHandler::fitToBudget(frame).size(), QSize(682, 384));
        const QImage small(100, 100, QImage::Format_ARGB32);
        // A picture within the budget is not enlarged.
        QCOMPARE(ThumbnailHandler::fitToBudget(small).size(), QSize(100, 100));
    }

    void handlerGrabsVideoWithoutRow()
    {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg.isEmpty())
            QSKIP("the ffmpeg program is not installed");
        const QString clip = m_dir.path() + "/clip.mp4";
        QProcess process;
        // Makes a red clip of two seconds with two frames a second, so the test carries no video
        // file of its own.
        process.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=64x48:r=2:d=2", "-c:v", "mpeg4", clip});
        // This says that the program ended, not that it succeeded; a clip that was not written
        // shows up as a null picture below.
        QVERIFY(process.waitForFinished(60000));
        ThumbnailHandler handler;
        QSize size;
        qint64 duration = 0;
        const QImage image = handler.videoThumbnail(clip, &size, &duration);
        QVERIFY(!image.isNull());
        QCOMPARE(size, QSize(64, 48));
        // The clip lasts two seconds, so a duration given in seconds would be 2 and fail. The
        // bound is loose because the exact length depends on the encoder.
        QVERIFY(duration > 1000);
        // A damaged clip gives no picture, and returns.
        QFile broken(m_dir.path() + "/broken.mp4");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(2048, '\x11'));
        // Closing writes out what the file object still buffers, so the handler reads all 2048
        // bytes.
        broken.close();
        QVERIFY(handler.videoThumbnail(broken.fileName(), &size, &duration).isNull());
    }
};

// Builds the main function with a QApplication, which the widgets above need. The include after it
// is required because a class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestListViews)
#include "tst_listviews.moc"
