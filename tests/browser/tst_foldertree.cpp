// The folder tree over real folders: lazy reading, natural order, and following folders that
// are created, renamed and removed on disk.
#include "favorites/DirFavManager.h"
#include "favorites/DirFavModel.h"
#include "copy/FileMimeData.h"
#include "tree/DirTreeModel.h"
#include "tree/DirTreeView.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestFolderTree : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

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
        DirTreeModel model;
        const QModelIndex index = model.indexOf(FS::PathInfo::fromPath(base), true);
        QVERIFY(index.isValid());
        QCOMPARE(DirTreeModel::pathInfo(&model, index).filePath(), base);
        model.fetchMore(index);
        QCOMPARE(childNames(model, index), QStringList({"apple", "Banana", "Photos 2", "Photos 10"}));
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
