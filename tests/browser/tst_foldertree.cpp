// The folder tree over real folders: lazy reading, natural order, and following folders that
// are created, renamed and removed on disk.
#include "browser/copy/FileMimeData.h"
#include "browser/favorites/DirFavManager.h"
#include "browser/favorites/DirFavModel.h"
#include "common/shell/CoConfigStore.h"
#include "browser/tree/DirTreeModel.h"
#include "browser/tree/DirTreeView.h"

#include "AnswerNextBox.h"

#include "common/graphics/AutoScroller.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCursor>
#include <QScrollBar>
#include <QDropEvent>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the favourites exactly these folders, in this order.
void setFavorites(const QList<FS::PathInfo>& paths)
{
    DirFavManager* manager = DirFavManager::instance();
    for (const DirFavLink& link : manager->list())
        manager->remove(link.path);
    for (const FS::PathInfo& path : paths)
        manager->add(path, DirFavManager::End, FS::PathInfo());
}

QStringList favoriteNames(const DirFavModel* model)
{
    QStringList names;
    for (int i = 0; i < model->rowCount(); ++i)
        names << model->index(i, 0).data(Qt::UserRole).value<FS::PathInfo>().fileName();
    return names;
}

// The entries of the next popup menu as "text" or "-text" when disabled ("|" for a
// separator); the menu is closed without a choice.
QSharedPointer<QStringList> readNextMenu()
{
    QSharedPointer<QStringList> entries(new QStringList);
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, entries]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions())
            *entries << (action->isSeparator() ? QString("|") : (action->isEnabled() ? "" : "-") + action->text());
        menu->close();
    });
    timer->start();
    return entries;
}

// Answers the next modal dialog: a name dialog gets the text and OK (or Cancel for an empty
// text), a question the button.
void answerNextDialog(const QString& text, QMessageBox::StandardButton button = QMessageBox::No)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, text, button]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        timer->deleteLater();
        if (auto* input = qobject_cast<QInputDialog*>(modal)) {
            QVERIFY(input->width() >= 320);
            if (text.isEmpty()) {
                input->reject();
            } else {
                input->setTextValue(text);
                input->accept();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(button)->click();
        } else {
            modal->close();
        }
    });
    timer->start();
}

QString tr(const char* key)
{
    return QCoreApplication::translate("DirTreeView", key);
}

void sendTo(QWidget* viewport, QEvent* event)
{
    QApplication::sendEvent(viewport, event);
}

// A drag of these paths entering a view's viewport; true when the view took it.
bool dragEnter(QWidget* viewport, QMimeData* data, const QPoint& pos)
{
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    sendTo(viewport, &enter);
    return enter.isAccepted();
}

bool dragMove(QWidget* viewport, QMimeData* data, const QPoint& pos)
{
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    sendTo(viewport, &move);
    return move.isAccepted();
}

void drop(QWidget* viewport, QMimeData* data, const QPoint& pos)
{
    QDropEvent event(pos, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, data, Qt::LeftButton, Qt::NoModifier);
    sendTo(viewport, &event);
}

void dragLeave(QWidget* viewport)
{
    QDragLeaveEvent leave;
    sendTo(viewport, &leave);
}

// Whether the pixel at p of the viewport as painted now is dark (the indicator is black on
// the light base of the view).
bool darkAt(QWidget* viewport, const QPoint& p)
{
    const QImage image = viewport->grab().toImage();
    return qGray(image.pixel(p)) < 64;
}

} // namespace

class TestFolderTree : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    FS::PathInfo folder(const QString& name)
    {
        QDir().mkpath(m_dir.path() + "/" + name);
        return FS::PathInfo::fromPath(m_dir.path() + "/" + name);
    }

    // A panel showing only the favourites, which are f1 and f2.
    void favoritesPanel(DirTreeView& panel)
    {
        setFavorites({folder("fav/f1"), folder("fav/f2")});
        panel.restoreState({{"tab", "favorites"}});
        panel.resize(300, 500);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QCOMPARE(favoriteNames(panel.favModel()), QStringList({"f1", "f2"}));
    }

    // The folder tree alone, shown with this folder open and current.
    void folderPanelAt(DirTreeView& panel, const QString& path)
    {
        panel.restoreState({});
        panel.resize(300, 600);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QVERIFY(panel.setPath(FS::PathInfo::fromPath(path), true));
    }

    QStringList childNames(DirTreeModel& model, const QModelIndex& parent)
    {
        QStringList names;
        for (int i = 0; i < model.rowCount(parent); ++i)
            names << model.index(i, 0, parent).data().toString();
        return names;
    }

private slots:
    void topLevelIsRoot()
    {
        DirTreeModel model;
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex root = model.index(0, 0);
        QCOMPARE(root.data().toString(), QString("/"));
        QVERIFY(model.hasChildren(root));
        QCOMPARE(model.rowCount(root), 0);
        QVERIFY(model.canFetchMore(root));
        QVERIFY(!model.parent(root).isValid());
        QCOMPARE(model.flags(root), Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
        QVERIFY(root.data(DirNodeModel::FlagsRole).toInt() & 0x020);
    }

    void naturalOrderWithoutHiddenFolders()
    {
        const QString base = m_dir.path() + "/order";
        for (const char* name : {"Photos 10", "Photos 2", "Banana", "apple", ".hidden"})
            QVERIFY(QDir().mkpath(base + "/" + name));
        QFile file(base + "/file.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A link counts when it leads to a folder.
        QVERIFY(QFile::link(base + "/Banana", base + "/link"));
        QVERIFY(QFile::link(base + "/file.txt", base + "/file link"));
        DirTreeModel model;
        const QModelIndex index = model.indexOf(FS::PathInfo::fromPath(base), true);
        QVERIFY(index.isValid());
        QCOMPARE(DirTreeModel::pathInfo(&model, index).filePath(), base);
        model.fetchMore(index);
        QCOMPARE(childNames(model, index), QStringList({"apple", "Banana", "link", "Photos 2", "Photos 10"}));
        const QModelIndex leaf = model.index(0, 0, index);
        model.fetchMore(leaf);
        QVERIFY(!model.hasChildren(leaf));
        QVERIFY(!model.canFetchMore(leaf));
    }

    void indexOfMissingLevel()
    {
        const QString base = m_dir.path() + "/deep/er";
        QVERIFY(QDir().mkpath(base));
        DirTreeModel model;
        const FS::PathInfo path = FS::PathInfo::fromPath(base);
        QVERIFY(QDir(base).removeRecursively());
        QVERIFY(!model.indexOf(path, true).isValid());
        const QModelIndex deepest = model.indexOf(path, false);
        QCOMPARE(DirTreeModel::pathInfo(&model, deepest).filePath(), m_dir.path() + "/deep");
    }

    void followsFoldersOnDisk()
    {
        const QString base = m_dir.path() + "/watched";
        QVERIFY(QDir().mkpath(base + "/b"));
        DirTreeModel model;
        // Persistent: rows may be inserted above it while the test runs.
        const QPersistentModelIndex index = model.indexOf(FS::PathInfo::fromPath(base), true);
        model.fetchMore(index);
        QCOMPARE(childNames(model, index), QStringList({"b"}));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(QDir().mkdir(base + "/a"));
        QTRY_COMPARE(childNames(model, index), QStringList({"a", "b"}));
        // Other programs may create folders in the shared levels above (the temporary folder)
        // at the same time: only the signals of this folder count.
        const auto under = [&index](const QSignalSpy& spy) {
            QList<QList<QVariant>> rows;
            for (const QList<QVariant>& args : spy) {
                if (args.at(0).value<QModelIndex>() == index)
                    rows << args;
            }
            return rows;
        };
        QCOMPARE(under(inserted).size(), 1);
        QCOMPARE(under(inserted).at(0).at(1).toInt(), 0);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QVERIFY(QDir().rmdir(base + "/b"));
        QTRY_COMPARE(childNames(model, index), QStringList({"a"}));
        QCOMPARE(under(removed).size(), 1);
        // A folder that is not in the tree changes nothing.
        QVERIFY(QDir().mkpath(base + "/a/inner"));
        QTest::qWait(50);
        QCOMPARE(model.rowCount(model.index(0, 0, index)), 0);
        QVERIFY(model.canFetchMore(model.index(0, 0, index)));
    }

    void folderCommands()
    {
        const QString base = m_dir.path() + "/commands";
        QVERIFY(QDir().mkpath(base + "/m"));
        DirTreeModel model;
        QModelIndex index = model.indexOf(FS::PathInfo::fromPath(base), true);
        model.fetchMore(index);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        DirTreeModel::createFolder(&model, index, "c");
        QVERIFY(QFileInfo(base + "/c").isDir());
        QCOMPARE(childNames(model, index), QStringList({"c", "m"}));
        QCOMPARE(inserted.count(), 1);

        // A new name that sorts later moves the row; one that keeps the order only changes data.
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        DirTreeModel::renameFolder(&model, model.index(0, 0, index), "z");
        QCOMPARE(childNames(model, index), QStringList({"m", "z"}));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.at(0).at(4).toInt(), 2);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        DirTreeModel::renameFolder(&model, model.index(1, 0, index), "y");
        QCOMPARE(childNames(model, index), QStringList({"m", "y"}));
        QCOMPARE(moved.count(), 1);
        QCOMPARE(changed.count(), 1);

        // The notices of the model's own commands find the tree already changed.
        QTest::qWait(50);
        QCOMPARE(childNames(model, index), QStringList({"m", "y"}));

        // The top-level node is never removed or renamed.
        DirTreeModel::removeFolder(&model, model.index(0, 0));
        DirTreeModel::renameFolder(&model, model.index(0, 0), "x");
        QCOMPARE(model.index(0, 0).data().toString(), QString("/"));

        DirTreeModel::refreshFolder(&model, index);
        QCOMPARE(model.rowCount(index), 0);
        QVERIFY(model.canFetchMore(index));
        model.fetchMore(index);
        QCOMPARE(childNames(model, index), QStringList({"m", "y"}));
    }

    void panelModesAndState()
    {
        DirTreeView panel;
        panel.resize(300, 500);
        panel.show();
        QCOMPARE(panel.mode(), -1);
        panel.restoreState({{"tab", "both"}, {"favoritesHeight", 0}});
        QCOMPARE(panel.mode(), 2);
        QCOMPARE(panel.favoritesHeight(), 100);
        panel.splitter()->setSizes({150, 300});
        panel.buttons()->button(0)->click();
        QCOMPARE(panel.mode(), 0);
        QVERIFY(!panel.favView()->isVisible());
        panel.buttons()->button(2)->click();
        QCOMPARE(panel.splitter()->sizes().value(0), 150);
        const QVariantMap state = panel.saveState();
        QCOMPARE(state.value("tab").toString(), QString("both"));
        QCOMPARE(state.value("favoritesHeight").toInt(), 150);
        panel.restoreState({{"tab", "other"}});
        QCOMPARE(panel.mode(), 0);
        QCOMPARE(DirTreeView::shortSubfolderName(QString(64, 'a')), QString(64, 'a'));
        QCOMPARE(DirTreeView::shortSubfolderName(QString(65, 'a')).size(), 63);
    }

    void panelChoosesFolders()
    {
        const QString base = m_dir.path() + "/panel";
        QVERIFY(QDir().mkpath(base + "/one"));
        QVERIFY(QDir().mkpath(base + "/two"));
        DirTreeView panel;
        QSignalSpy changed(&panel, &DirTreeView::pathChanged);
        QVERIFY(panel.setPath(FS::PathInfo::fromPath(base + "/one"), true));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(panel.currentPath().filePath(), base + "/one");
        QVERIFY(!panel.setPath(FS::PathInfo::fromPath(base + "/none"), true));

        // Folders dropped into the favourites list become favourites at the drop row.
        QMimeData data;
        FileMimeData::pathsToMimeData({FS::PathInfo::fromPath(base + "/one"), FS::PathInfo::fromPath(base + "/two")}, &data);
        const int before = panel.favModel()->rowCount();
        panel.addDroppedFolders(FileMimeData::pathInfosFromMimeData(&data));
        QCOMPARE(panel.favModel()->rowCount(), before + 2);
        QVERIFY(DirFavManager::instance()->contains(FS::PathInfo::fromPath(base + "/two")));
        // Dropped again: nothing is added twice.
        panel.addDroppedFolders(FileMimeData::pathInfosFromMimeData(&data));
        QCOMPARE(panel.favModel()->rowCount(), before + 2);
    }

    void insertionIndicator_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("line"); // "top", "bottom" or "none"
        QTest::newRow("upper part") << "upper" << true << "top";
        QTest::newRow("lower part") << "lower" << true << "bottom";
        QTest::newRow("first pixel row") << "topEdge" << true << "top";
        QTest::newRow("last pixel row") << "bottomEdge" << true << "bottom";
        QTest::newRow("left edge pixel") << "leftEdge" << false << "none";
        QTest::newRow("right edge pixel") << "rightEdge" << false << "none";
        QTest::newRow("empty space") << "empty" << true << "none";
    }

    void insertionIndicator()
    {
        QFETCH(QString, where);
        QFETCH(bool, accepted);
        QFETCH(QString, line);
        DirTreeView panel;
        favoritesPanel(panel);
        DirTreeView_FavView* view = panel.favView();
        const QRect r = view->visualRect(panel.favModel()->index(1, 0));
        QVERIFY(r.isValid());
        const int x = r.center().x();
        QPoint p;
        if (where == "upper")
            p = QPoint(x, r.center().y() - 1);
        else if (where == "lower")
            p = QPoint(x, r.center().y() + 1);
        else if (where == "topEdge")
            p = QPoint(x, r.top());
        else if (where == "bottomEdge")
            p = QPoint(x, r.bottom());
        else if (where == "leftEdge")
            p = QPoint(r.left(), r.center().y());
        else if (where == "rightEdge")
            p = QPoint(r.right(), r.center().y());
        else
            p = QPoint(x, r.bottom() + 40);

        QMimeData data;
        FileMimeData::pathsToMimeData({folder("fav/new")}, &data);
        QVERIFY(dragEnter(view->viewport(), &data, p));
        QVERIFY(!view->isFileDrop());
        QCOMPARE(dragMove(view->viewport(), &data, p), accepted);
        if (line == "none") {
            QVERIFY(view->dropRect().isNull());
        } else {
            const int y = line == "top" ? r.top() : r.bottom();
            QCOMPARE(view->dropRect(), QRect(r.left(), y, r.width(), 0));
            // Away from the scroll margins the line is drawn.
            QVERIFY(!view->autoScroller()->isActive());
            QVERIFY(darkAt(view->viewport(), QPoint(x, y)));
            // Once the drag has left, the line is gone.
            dragLeave(view->viewport());
            QVERIFY(!darkAt(view->viewport(), QPoint(x, y)));
        }
        dragLeave(view->viewport());
    }

    void fileDropFrameOnFavorite()
    {
        DirTreeView panel;
        favoritesPanel(panel);
        DirTreeView_FavView* view = panel.favView();
        QFile file(m_dir.path() + "/fav/picture.jpg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QMimeData data;
        FileMimeData::pathsToMimeData({FS::PathInfo::fromPath(file.fileName())}, &data);
        const QRect r = view->visualRect(panel.favModel()->index(1, 0));
        const QPoint p = r.center();
        QVERIFY(dragEnter(view->viewport(), &data, p));
        QVERIFY(view->isFileDrop());
        QVERIFY(dragMove(view->viewport(), &data, p));
        QCOMPARE(view->dropRect(), r);
        // Over empty space a file has nowhere to go.
        QVERIFY(!dragMove(view->viewport(), &data, QPoint(p.x(), r.bottom() + 40)));
        QVERIFY(view->dropRect().isNull());
        dragLeave(view->viewport());
    }

    void folderDropFrame()
    {
        // The rows at the bottom band are folders of this test's own: whatever else is on
        // the disk (other tests' folders coming and going) may not take a drop.
        const QString base = m_dir.path() + "/drops/target";
        QVERIFY(QDir().mkpath(base));
        for (int i = 0; i < 40; ++i)
            QVERIFY(QDir().mkpath(m_dir.path() + QString("/drops/z%1").arg(i, 2, 10, QChar('0'))));
        QFile file(m_dir.path() + "/dragged.jpg");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DirTreeView panel;
        folderPanelAt(panel, base);
        if (QTest::currentTestFailed())
            return;
        DirTreeView_DirView* view = panel.dirView();
        // Folders open and close at once, without the animation's own view state.
        view->setAnimated(false);
        const QModelIndex index = view->currentIndex();
        QVERIFY(index.data(DirNodeModel::FlagsRole).toInt() & 0x04);
        const QRect r = view->visualRect(index);
        const QPoint p(view->viewport()->width() / 2, r.center().y());
        QVERIFY(!view->autoScroller()->isInScrollMargin(p));

        QMimeData data;
        FileMimeData::pathsToMimeData({FS::PathInfo::fromPath(file.fileName())}, &data);
        QVERIFY(dragEnter(view->viewport(), &data, p));
        QVERIFY(dragMove(view->viewport(), &data, p));
        QCOMPARE(view->dropRect(), r);
        QVERIFY(darkAt(view->viewport(), QPoint(r.center().x(), r.top())));
        // Below the last folder nothing takes the drop.
        view->collapse(panel.treeModel()->index(0, 0));
        const QPoint below(p.x(), view->visualRect(panel.treeModel()->index(0, 0)).bottom() + 40);
        QVERIFY(!view->indexAt(below).isValid());
        QVERIFY(!dragMove(view->viewport(), &data, below));
        QVERIFY(view->dropRect().isNull());

        // In the scroll margin the view scrolls: the frame is dropped while it does.
        QVERIFY(panel.setPath(FS::PathInfo::fromPath(base), true));
        const QRect again = view->visualRect(view->currentIndex());
        QVERIFY(dragMove(view->viewport(), &data, again.center()));
        // The bottom band over one of the test's folders, with room to scroll down: the cursor
        // is there as the ticks read it.
        const QModelIndex target = view->currentIndex();
        QVERIFY(target.model()->rowCount(target.parent()) > target.row() + 40);
        const QModelIndex bottomRow = target.sibling(target.row() + 30, 0);
        const auto toBottomRow = [&] { view->scrollTo(bottomRow, QAbstractItemView::PositionAtBottom); };
        toBottomRow();
        QVERIFY(view->verticalScrollBar()->value() < view->verticalScrollBar()->maximum());
        const QPoint edge(p.x(), view->viewport()->height() - 4);
        QCOMPARE(view->indexAt(edge), bottomRow);
        QVERIFY(view->autoScroller()->isInScrollMargin(edge));
        QCursor::setPos(view->viewport()->mapToGlobal(edge));
        QVERIFY(dragMove(view->viewport(), &data, edge));
        QVERIFY(!view->dropRect().isNull());
        QVERIFY(view->autoScroller()->isActive());
        // Once the ticks move the view, painting drops the frame. Each round starts from the
        // same row again (so there is room to scroll) and from a fresh drag (the tree may reload
        // a folder meanwhile, which ends the view's drag state).
        const auto frameDroppedWhileScrolling = [&] {
            toBottomRow();
            dragEnter(view->viewport(), &data, edge);
            if (!dragMove(view->viewport(), &data, edge) || view->dropRect().isNull())
                return false;
            if (!view->autoScroller()->isScrolling())
                return false;
            view->viewport()->repaint();
            return view->dropRect().isNull();
        };
        QTRY_VERIFY(frameDroppedWhileScrolling());

        // Leaving stops the scrolling only later; a drop stops it at once.
        dragLeave(view->viewport());
        QVERIFY(view->autoScroller()->isActive());
        QTRY_VERIFY(!view->autoScroller()->isActive());
        toBottomRow();
        QVERIFY(dragEnter(view->viewport(), &data, edge));
        QVERIFY(dragMove(view->viewport(), &data, edge));
        QVERIFY(view->autoScroller()->isActive());
        // Dropped where no folder takes it, so no copy question comes up.
        view->collapse(panel.treeModel()->index(0, 0));
        QVERIFY(!view->indexAt(below).isValid());
        drop(view->viewport(), &data, below);
        QVERIFY(!view->autoScroller()->isActive());
    }

    void aFileDroppedOnAFolderGoesThere_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sourceKept");
        QTest::addColumn<bool>("arrived");
        QTest::newRow("copy") << "copy" << true << true;
        QTest::newRow("move") << "move" << false << true;
        QTest::newRow("cancel") << "cancel" << true << false;
    }

    // A real drop onto a folder other than the shown one: the answer decides, the folder opens,
    // and the folder the browser shows is not changed by it.
    void aFileDroppedOnAFolderGoesThere()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sourceKept);
        QFETCH(bool, arrived);
        const QString base = m_dir.path() + "/dropped-" + answer;
        const QString there = base + "/there";
        QVERIFY(QDir().mkpath(base + "/here"));
        QVERIFY(QDir().mkpath(there + "/inner"));
        const QString source = m_dir.path() + "/dragged-" + answer + ".jpg";
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DirTreeView panel;
        folderPanelAt(panel, base + "/here");
        if (QTest::currentTestFailed())
            return;
        DirTreeView_DirView* view = panel.dirView();
        view->setAnimated(false);
        const QModelIndex current = view->currentIndex();
        const QPersistentModelIndex target = current.sibling(current.row() + 1, 0);
        QCOMPARE(target.data().toString(), QString("there"));
        QVERIFY(!view->isExpanded(target));
        const QPoint p(view->viewport()->width() / 2, view->visualRect(target).center().y());
        QMimeData data;
        FileMimeData::pathsToMimeData({FS::PathInfo::fromPath(source)}, &data);
        QSignalSpy chosen(&panel, &DirTreeView::pathChanged);
        QVERIFY(dragEnter(view->viewport(), &data, p));
        QVERIFY(dragMove(view->viewport(), &data, p));
        int answered = 0;
        answerNextBox(answer, &answered);
        drop(view->viewport(), &data, p);
        QCOMPARE(answered, 1);
        QCOMPARE(QFile::exists(source), sourceKept);
        QCOMPARE(QFile::exists(there + "/dragged-" + answer + ".jpg"), arrived);
        QVERIFY(view->isExpanded(target));
        QCOMPARE(chosen.count(), 0);
    }

    void insertionOrder()
    {
        DirTreeView panel;
        favoritesPanel(panel);
        DirTreeView_FavView* view = panel.favView();
        const int x = view->visualRect(panel.favModel()->index(0, 0)).center().x();
        auto dropFolders = [&](const QStringList& names, const QPoint& p) {
            QList<FS::PathInfo> paths;
            for (const QString& name : names)
                paths << folder("fav/" + name);
            QMimeData data;
            FileMimeData::pathsToMimeData(paths, &data);
            QVERIFY(dragEnter(view->viewport(), &data, p));
            dragMove(view->viewport(), &data, p);
            QDropEvent event(p, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
            sendTo(view->viewport(), &event);
            QVERIFY(event.isAccepted());
            QCOMPARE(event.dropAction(), Qt::LinkAction);
        };
        auto rowRect = [&](const QString& name) {
            const int row = favoriteNames(panel.favModel()).indexOf(name);
            return view->visualRect(panel.favModel()->index(row, 0));
        };
        // Lower half of f1: both directly after it, in the order they came.
        dropFolders({"a", "b"}, QPoint(x, rowRect("f1").center().y() + 2));
        QCOMPARE(favoriteNames(panel.favModel()), QStringList({"f1", "a", "b", "f2"}));
        // Upper half of f1: both directly before it.
        dropFolders({"c", "d"}, QPoint(x, rowRect("f1").center().y() - 2));
        QCOMPARE(favoriteNames(panel.favModel()), QStringList({"c", "d", "f1", "a", "b", "f2"}));
        // A favourite dragged onto another's lower half moves after it.
        dropFolders({"c"}, QPoint(x, rowRect("a").center().y() + 2));
        QCOMPARE(favoriteNames(panel.favModel()), QStringList({"d", "f1", "a", "c", "b", "f2"}));
        // On a favourite's edge pixel and over empty space the folders go to the end.
        dropFolders({"e"}, QPoint(rowRect("f1").left(), rowRect("f1").center().y()));
        dropFolders({"g"}, QPoint(x, rowRect("f2").bottom() + 60));
        QCOMPARE(favoriteNames(panel.favModel()), QStringList({"d", "f1", "a", "c", "b", "f2", "e", "g"}));
        // Files among the folders are skipped.
        QFile file(m_dir.path() + "/fav/notes.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QMimeData mixed;
        FileMimeData::pathsToMimeData({folder("fav/h"), FS::PathInfo::fromPath(file.fileName())}, &mixed);
        const QPoint top(x, rowRect("d").center().y() - 2);
        QVERIFY(dragEnter(view->viewport(), &mixed, top));
        drop(view->viewport(), &mixed, top);
        QCOMPARE(favoriteNames(panel.favModel()).mid(0, 2), QStringList({"h", "d"}));
        QCOMPARE(panel.favModel()->rowCount(), 9);
    }

    void favoriteButtonTakesFolders()
    {
        DirTreeView panel;
        favoritesPanel(panel);
        panel.restoreState({});
        QCOMPARE(panel.mode(), 0);
        QAbstractButton* button = panel.buttons()->button(1);
        QFile file(m_dir.path() + "/fav/only-a-file.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QMimeData data;
        FileMimeData::pathsToMimeData({FS::PathInfo::fromPath(file.fileName()), folder("fav/f1"), folder("fav/i")}, &data);
        QVERIFY(dragEnter(button, &data, QPoint(2, 2)));
        drop(button, &data, QPoint(2, 2));
        // The file is no folder and f1 is a favourite already: only i is added; the favourites show.
        QCOMPARE(favoriteNames(panel.favModel()), QStringList({"f1", "f2", "i"}));
        QCOMPARE(panel.mode(), 1);
        QMimeData empty;
        QVERIFY(!dragEnter(button, &empty, QPoint(2, 2)));
    }

    void subfolderMenuEntries()
    {
        const QString base = m_dir.path() + "/subs";
        for (const char* name : {"Photos 10", "photos 2", "Apple", ".hidden"})
            QVERIFY(QDir().mkpath(base + "/" + name));
        QFile file(base + "/file.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(base + "/Apple", base + "/link to apple"));
        QStringList names;
        for (const DirTreeView::Subfolder& sub : DirTreeView::subfoldersOf(FS::PathInfo::fromPath(base)))
            names << sub.name;
        QCOMPARE(names, QStringList({"Apple", "link to apple", "photos 2", "Photos 10"}));
        // Without a favourite: the folders at the top of the name space.
        QStringList top;
        for (const DirTreeView::Subfolder& sub : DirTreeView::subfoldersOf(FS::PathInfo()))
            top << sub.path.filePath();
        QVERIFY(!top.isEmpty());
        const QString first = m_dir.path().section('/', 0, 1);
        QVERIFY2(top.contains(first), qPrintable(first));
    }

    void keysAndFavoriteClicks()
    {
        const QString base = m_dir.path() + "/keys";
        QVERIFY(QDir().mkpath(base + "/k1"));
        QVERIFY(QDir().mkpath(base + "/k2"));
        DirTreeView panel;
        panel.restoreState({{"tab", "both"}});
        panel.resize(300, 500);
        panel.show();
        QVERIFY(panel.setPath(FS::PathInfo::fromPath(base + "/k1"), true));
        QSignalSpy changed(&panel, &DirTreeView::pathChanged);
        // Arrow keys only move the current folder.
        QTest::keyClick(panel.dirView(), Qt::Key_Down);
        QCOMPARE(panel.currentPath().filePath(), base + "/k2");
        QCOMPARE(changed.count(), 0);
        QKeyEvent enter(QEvent::ShortcutOverride, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(panel.dirView(), &enter);
        QVERIFY(enter.isAccepted());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<FS::PathInfo>().filePath(), base + "/k2");

        // A favourite the tree cannot find still reports its folder; the tree stays where it is.
        const QString gone = base + "/gone";
        setFavorites({folder("keys/k1"), folder("keys/gone")});
        QVERIFY(QDir(gone).removeRecursively());
        changed.clear();
        panel.favView()->setCurrentIndex(panel.favModel()->index(1, 0));
        QTest::keyClick(panel.favView(), Qt::Key_Return);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).value<FS::PathInfo>().filePath(), gone);
        QCOMPARE(panel.currentPath().filePath(), base + "/k2");
        // One it can find is selected in the tree and reported once.
        changed.clear();
        panel.favView()->setCurrentIndex(panel.favModel()->index(0, 0));
        QTest::keyClick(panel.favView(), Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(panel.currentPath().filePath(), base + "/k1");
        // The favourites follow the tree's current folder.
        QCOMPARE(panel.favView()->currentIndex().row(), 0);
        QTest::keyClick(panel.dirView(), Qt::Key_Down);
        QVERIFY(!panel.favView()->currentIndex().isValid());
    }

    void contextMenuEntries()
    {
        const QString base = m_dir.path() + "/menu";
        QVERIFY(QDir().mkpath(base + "/m1"));
        setFavorites({folder("menu/m1")});
        DirTreeView panel;
        panel.restoreState({{"tab", "both"}});
        panel.resize(300, 500);
        panel.show();
        QVERIFY(panel.setPath(FS::PathInfo::fromPath(base + "/m1"), true));
        DirTreeView_DirView* view = panel.dirView();
        const QPoint on = view->visualRect(view->currentIndex()).center();
        QSharedPointer<QStringList> entries = readNextMenu();
        emit view->customContextMenuRequested(on);
        QCOMPARE(*entries, QStringList({tr("folder/newfolder"), tr("delete"), tr("cmd/rename"), tr("refresh"),
                                        tr("showinfinder"), "|", "-" + tr("favorites/addtofavorites"),
                                        tr("favorites/removefromfavorites")}));

        // The favourites' menu ends with the favourite's subfolders under their header.
        QVERIFY(QDir().mkpath(base + "/m1/sub b"));
        QVERIFY(QDir().mkpath(base + "/m1/Sub a"));
        entries = readNextMenu();
        emit panel.favView()->customContextMenuRequested(panel.favView()->visualRect(panel.favModel()->index(0, 0)).center());
        QCOMPARE(*entries, QStringList({tr("cmd/rename"), tr("refresh"), tr("showinfinder"), "|",
                                        "-" + tr("favorites/addtofavorites"), tr("favorites/removefromfavorites"), "|",
                                        "-" + tr("folder/subfolders"), "Sub a", "sub b"}));
        // On empty space: the entries that need a favourite are off.
        entries = readNextMenu();
        emit panel.favView()->customContextMenuRequested(QPoint(5, panel.favView()->viewport()->height() - 5));
        QCOMPARE(entries->mid(0, 8), QStringList({"-" + tr("cmd/rename"), tr("refresh"), "-" + tr("showinfinder"), "|",
                                                  "-" + tr("favorites/addtofavorites"),
                                                  "-" + tr("favorites/removefromfavorites"), "|",
                                                  "-" + tr("folder/subfolders")}));
        QVERIFY(entries->size() > 8);

        // On the tree's empty space only refresh is offered.
        view->setAnimated(false);
        view->collapse(panel.treeModel()->index(0, 0));
        entries = readNextMenu();
        emit view->customContextMenuRequested(QPoint(5, view->viewport()->height() - 5));
        QCOMPARE(*entries, QStringList({tr("refresh")}));
    }

    void folderCommandsOfThePanel()
    {
        const QString base = m_dir.path() + "/panelcommands";
        QVERIFY(QDir().mkpath(base + "/p1"));
        DirTreeView panel;
        panel.restoreState({{"tab", "both"}});
        panel.resize(300, 500);
        panel.show();
        QVERIFY(panel.setPath(FS::PathInfo::fromPath(base + "/p1"), true));
        auto trigger = [&panel](const char* name) { panel.findChild<QAction*>(name)->trigger(); };

        answerNextDialog("made");
        trigger("newfolder");
        QVERIFY(QFileInfo(base + "/p1/made").isDir());
        QCOMPARE(panel.treeModel()->rowCount(panel.dirView()->currentIndex()), 1);
        QVERIFY(panel.dirView()->isExpanded(panel.dirView()->currentIndex()));
        // Cancelled: nothing is made.
        answerNextDialog(QString());
        trigger("newfolder");
        QCOMPARE(QDir(base + "/p1").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);

        answerNextDialog("renamed");
        trigger("rename");
        QVERIFY(QFileInfo(base + "/renamed").isDir());
        QCOMPARE(panel.dirView()->currentIndex().data().toString(), QString("renamed"));

        // Deleting asks first; anything but Yes keeps the folder.
        CoConfigStore::setValue("Common/DeleteConfirmation", true);
        answerNextDialog(QString(), QMessageBox::No);
        trigger("delete");
        QVERIFY(QFileInfo(base + "/renamed").isDir());

        trigger("addfavorite");
        QVERIFY(DirFavManager::instance()->contains(FS::PathInfo::fromPath(base + "/renamed")));
        // Renamed as a favourite only the label changes.
        panel.favView()->setCurrentIndex(panel.favModel()->indexOfPath(FS::PathInfo::fromPath(base + "/renamed")));
        answerNextDialog("My label");
        trigger("favrename");
        QCOMPARE(panel.favView()->currentIndex().data().toString(), QString("My label"));
        trigger("removefavorite");
        QVERIFY(!DirFavManager::instance()->contains(FS::PathInfo::fromPath(base + "/renamed")));
    }

    void reloadShowsTopLevelAgain()
    {
        DirTreeModel model;
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.reload();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(inserted.count(), 1);
    }
};

QTEST_MAIN(TestFolderTree)
#include "tst_foldertree.moc"
