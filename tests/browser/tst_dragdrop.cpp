// Drag and drop of real files between views, with drag data built here as a drag would carry it.
#include "browser/copy/FileDragDropHandler.h"
#include "browser/copy/FileMimeData.h"
#include "browser/favorites/DirFavModel.h"
#include "browser/tree/DirTreeModel.h"

#include "AnswerNextBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QListView>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest>

namespace {

// QVERIFY returns only from the function it stands in, so a failed save marks the test as failed
// but the caller still runs on.
void writePicture(const QString& path)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path, "PNG"));
}

// Builds the URL list a drag would carry. An entry containing "://" is parsed as a URL, and
// anything else is taken as a local path, even a relative one. The caller owns the result, which
// is why the tests hold it in a QScopedPointer.
QMimeData* urlData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << (path.contains("://") ? QUrl(path) : QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// The message boxes answered.
int g_boxes = 0;

} // namespace

// Each test builds its own view, handler and hand-made event, calls the handler directly, then
// reads the outcome from the event, the signal spies and the disk. No real drag is started. The
// tests share only the temporary directory and the box counter.
class TestDragDrop : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_src;
    QString m_dst;
    // Raised twice per init(), so the first run gets src1 and dst2, the next src3 and dst4. Folder
    // names never repeat, and a file moved by one run cannot disturb another.
    int m_serial = 0;

private slots:
    // Qt Test calls this before each test function and again before each data row, so every row
    // starts with a full source folder and an empty target.
    void init()
    {
        m_src = m_dir.path() + "/src" + QString::number(++m_serial);
        m_dst = m_dir.path() + "/dst" + QString::number(++m_serial);
        QVERIFY(QDir().mkpath(m_src + "/sub"));
        QVERIFY(QDir().mkpath(m_src + "/sub2"));
        QVERIFY(QDir().mkpath(m_dst));
        writePicture(m_src + "/one.png");
        writePicture(m_src + "/two.png");
        QVERIFY(QFile::link(m_src + "/one.png", m_src + "/link.png"));
    }

    void dragEnter_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("folderDrops");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("files") << QStringList{"one.png", "two.png"} << false << true;
        QTest::newRow("one folder, folder drops") << QStringList{"sub"} << true << true;
        QTest::newRow("one folder, no folder drops") << QStringList{"sub"} << false << false;
        // Differs from the accepted single folder only in the count: with folder drops on, two
        // folders are still refused.
        QTest::newRow("two folders") << QStringList{"sub", "sub2"} << true << false;
        QTest::newRow("file then folder") << QStringList{"one.png", "sub"} << true << true;
        // Refused although a regular file follows the link, so one usable entry further down the
        // list is not enough.
        QTest::newRow("link first") << QStringList{"link.png", "one.png"} << false << false;
        QTest::newRow("remote only") << QStringList{"https://example.org/a.png"} << false << false;
        QTest::newRow("gone") << QStringList{"none.png"} << false << false;
    }

    void dragEnter()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, folderDrops);
        QFETCH(bool, accepted);
        QStringList paths;
        // Paths are completed here and not in dragEnter_data(), because the data function runs
        // before init() has set m_src for the row.
        for (const QString& item : items)
            paths << (item.contains("://") ? item : m_src + "/" + item);
        QListView view;
        FileDragDropHandler handler(&view);
        handler.setFolderDropEnabled(folderDrops);
        // The event keeps only a pointer to this data, so the data is declared first and outlives
        // it.
        QScopedPointer<QMimeData> data(urlData(paths));
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        handler.dragEnter(&event);
        QCOMPARE(event.isAccepted(), accepted);
    }

    void drop_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("srcKept");
        QTest::addColumn<bool>("dstMade");
        // TargetMoveAction tells the drag source that the target has already moved the file, so
        // the source must not delete it itself.
        QTest::newRow("move") << "move" << int(Qt::TargetMoveAction) << true << false << true;
        QTest::newRow("copy") << "copy" << int(Qt::CopyAction) << true << true << true;
        // The expected action is simply the MoveAction that drop() sets beforehand: cancelling
        // leaves it unchanged and the event unaccepted.
        QTest::newRow("cancel") << "cancel" << int(Qt::MoveAction) << false << true << false;
    }

    void drop()
    {
        QFETCH(QString, button);
        QFETCH(int, action);
        QFETCH(bool, accepted);
        QFETCH(bool, srcKept);
        QFETCH(bool, dstMade);
        QListView view;
        FileDragDropHandler handler(&view);
        handler.setFolderDropEnabled(true);
        QSignalSpy processed(&handler, &FileDragDropHandler::processed);
        QSignalSpy finished(&handler, &FileDragDropHandler::finished);
        // A file then a folder: only the file goes.
        QScopedPointer<QMimeData> data(urlData({m_src + "/one.png", m_src + "/sub"}));
        // The modifier is not consulted: the question is always asked.
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::ControlModifier);
        // Starting from MoveAction makes the other rows meaningful: the handler itself has to
        // change it to CopyAction or TargetMoveAction.
        event.setDropAction(Qt::MoveAction);
        // The counter is global and outlives a row, so it must be cleared for the comparison with
        // 1 to hold.
        g_boxes = 0;
        // Must be set up before drop(), since the checks straight after that call expect the
        // question to be answered already.
        answerNextBox(button, &g_boxes);
        handler.drop(&event, m_dst);
        QCOMPARE(g_boxes, 1);
        QCOMPARE(event.isAccepted(), accepted);
        QCOMPARE(int(event.dropAction()), action);
        QCOMPARE(QFile::exists(m_src + "/one.png"), srcKept);
        QCOMPARE(QFile::exists(m_dst + "/one.png"), dstMade);
        QVERIFY(QFileInfo(m_src + "/sub").isDir());
        QVERIFY(!QFileInfo::exists(m_dst + "/sub"));
        // Counted with no wait in between, so both signals must be emitted before drop() returns,
        // once each, and not at all on cancel.
        QCOMPARE(processed.count(), dstMade ? 1 : 0);
        QCOMPARE(finished.count(), dstMade ? 1 : 0);
    }

    void droppingOneFolderReportsIt()
    {
        QListView view;
        FileDragDropHandler handler(&view);
        handler.setFolderDropEnabled(true);
        QSignalSpy folders(&handler, &FileDragDropHandler::folderDropped);
        QScopedPointer<QMimeData> data(urlData({m_src + "/sub"}));
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        event.setDropAction(Qt::MoveAction);
        // No answer is prepared here: a lone folder is expected to be reported without a question.
        handler.drop(&event, m_dst);
        QCOMPARE(folders.count(), 1);
        QCOMPARE(folders.at(0).at(0).value<FS::PathInfo>().filePath(), m_src + "/sub");
        QVERIFY(event.isAccepted());
        // Changed from the MoveAction set above. A source told "move" may remove its original, yet
        // the folder was only reported.
        QCOMPARE(event.dropAction(), Qt::CopyAction);
    }

    void dropBetweenListAndTree()
    {
        // Files dragged out of a list (its model's drag data) and dropped on a folder of the tree.
        QStandardItemModel listModel;
        QListView list;
        list.setModel(&listModel);
        FileDragDropHandler listHandler(&list);
        QScopedPointer<QMimeData> data(new QMimeData);
        FileMimeData::pathsToMimeData({FS::PathInfo::fromPath(m_src + "/two.png")}, data.data());
        QVERIFY(data->formats().contains("text/uri-list"));

        DirTreeModel treeModel;
        QTreeView tree;
        tree.setModel(&treeModel);
        FileDragDropHandler treeHandler(&tree);
        const QModelIndex target = treeModel.indexOf(FS::PathInfo::fromPath(m_dst), true);
        QVERIFY(target.isValid());
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        treeHandler.dragEnter(&enter);
        QVERIFY(enter.isAccepted());
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data.data(), Qt::LeftButton, Qt::NoModifier);
        answerNextBox("move", &g_boxes);
        // The target path is read back from the tree index, so the way from path to index and back
        // is covered too.
        treeHandler.drop(&event, DirTreeModel::pathInfo(&treeModel, target).filePath());
        QVERIFY(event.isAccepted());
        QVERIFY(QFile::exists(m_dst + "/two.png"));
        QVERIFY(!QFile::exists(m_src + "/two.png"));
    }

    void treeAndFavouritesOfferUriList()
    {
        DirTreeModel treeModel;
        const QModelIndex index = treeModel.indexOf(FS::PathInfo::fromPath(m_src), true);
        // mimeData() returns a new object that belongs to the caller.
        QScopedPointer<QMimeData> data(treeModel.mimeData({index}));
        QCOMPARE(data->urls(), QList<QUrl>({QUrl::fromLocalFile(m_src)}));
        const QList<FS::PathInfo> back = FileMimeData::pathInfosFromMimeData(data.data());
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().filePath(), m_src);
    }

    void payloadIsBoundsChecked()
    {
        // Far more URLs than a drop reads, remote and relative ones among them.
        QStringList paths;
        for (int i = 0; i < FileMimeData::MaxItems + 50; ++i)
            paths << m_src + "/one.png";
        paths.prepend("relative/file.png");
        paths.prepend("https://example.org/x.png");
        QScopedPointer<QMimeData> data(urlData(paths));
        const QStringList files = FileMimeData::localFilesFromMimeData(data.data());
        // The input holds MaxItems + 52 URLs. Getting exactly MaxItems files shows that the two
        // skipped entries at the front do not use up the limit, and that repeated paths are not
        // merged.
        QCOMPARE(files.size(), FileMimeData::MaxItems);
        QCOMPARE(files.first(), m_src + "/one.png");

        // A damaged own path list falls back to the URLs.
        QScopedPointer<QMimeData> broken(urlData({m_src + "/two.png"}));
        // The length is given because the data starts with a zero byte; without it QByteArray
        // would stop there and be empty.
        broken->setData(FileMimeData::pathListFormat(), QByteArray("\x00\xAB\xCD\xEF\x7F\xFF\xFF\xFF", 8));
        const QList<FS::PathInfo> items = FileMimeData::pathInfosFromMimeData(broken.data());
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().filePath(), m_src + "/two.png");

        QMimeData empty;
        QVERIFY(FileMimeData::pathInfosFromMimeData(&empty).isEmpty());
        QListView view;
        FileDragDropHandler handler(&view);
        QVERIFY(!handler.processMimeData(Qt::CopyAction, &empty, m_dst));
        // This data does hold usable files, so the refusal comes from the link action and not from
        // an empty list.
        QVERIFY(!handler.processMimeData(Qt::LinkAction, data.data(), m_dst));
    }
};

// Creates the application object the views need. The moc include after it is required because a
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestDragDrop)
#include "tst_dragdrop.moc"
