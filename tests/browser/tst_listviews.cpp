// The thumbnail grid and the details list over a real folder, the preview pane and the
// thumbnail handler's video pictures.
#include "copy/FileDragDropHandler.h"
#include "copy/FileMimeData.h"
#include "files/ImageFileModel.h"
#include "handler/ThumbnailHandler.h"
#include "preview/ThumbnailView.h"
#include "views/ImageListView.h"
#include "views/ImageTreeView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

void writePictures(const QString& folder, const QStringList& names)
{
    QDir().mkpath(folder);
    for (const QString& name : names) {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        image.save(folder + "/" + name, "PNG");
    }
}

void answerNextBox(const QString& buttonName)
{
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, buttonName]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (auto* button = box->findChild<QAbstractButton*>(buttonName)) {
            timer->stop();
            timer->deleteLater();
            button->click();
        }
    });
    timer->start();
}

} // namespace

class TestListViews : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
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
        QTRY_COMPARE(model.rowCount(), 2);

        QMimeData data;
        FileMimeData::pathsToMimeData({FS::PathInfo::fromPath(outside + "/c.png"), FS::PathInfo::fromPath(outside + "/d.png")},
                                      &data);
        QDropEvent event(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        answerNextBox("copy");
        grid.dragDropHandler()->drop(&event, model.pathInfo().filePath());
        QVERIFY(QFile::exists(listed + "/c.png"));
        QVERIFY(QFile::exists(outside + "/c.png"));
        QCOMPARE(grid.lastCopiedFile(), listed + "/d.png");
        QTRY_COMPARE(model.rowCount(), 4);
        QTRY_COMPARE(grid.currentIndex().data(ImageFileModel::FilePathRole).toString(), listed + "/d.png");

        // A single folder dropped on the grid is opened, not copied.
        QSignalSpy folders(&grid, &ImageListView::folderDropped);
        QMimeData folderData;
        folderData.setUrls({QUrl::fromLocalFile(outside)});
        QDropEvent folderDrop(QPointF(10, 10), Qt::CopyAction, &folderData, Qt::LeftButton, Qt::NoModifier);
        grid.dragDropHandler()->drop(&folderDrop, model.pathInfo().filePath());
        QCOMPARE(folders.count(), 1);
    }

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
        list.keyboardSearch("be");
        QCOMPARE(list.currentIndex().data(ImageFileModel::FileNameRole).toString(), QString("berry.png"));
    }

    void previewTargets_data()
    {
        QTest::addColumn<QSize>("pane");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("target");
        QTest::newRow("scaled down") << QSize(300, 300) << QSize(512, 384) << QRect(0, 37, 300, 225);
        QTest::newRow("never enlarged") << QSize(800, 600) << QSize(512, 384) << QRect(144, 108, 512, 384);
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
        QCOMPARE(view.path(), folder + "/3.png");
    }

    void handlerBudget()
    {
        const QImage frame(1920, 1080, QImage::Format_ARGB32);
        QCOMPARE(ThumbnailHandler::fitToBudget(frame).size(), QSize(682, 384));
        const QImage small(100, 100, QImage::Format_ARGB32);
        QCOMPARE(ThumbnailHandler::fitToBudget(small).size(), QSize(100, 100));
    }

    void handlerGrabsVideoWithoutRow()
    {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (ffmpeg.isEmpty())
            QSKIP("the ffmpeg program is not installed");
        const QString clip = m_dir.path() + "/clip.mp4";
        QProcess process;
        process.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=64x48:r=2:d=2", "-c:v", "mpeg4", clip});
        QVERIFY(process.waitForFinished(60000));
        ThumbnailHandler handler;
        QSize size;
        qint64 duration = 0;
        const QImage image = handler.videoThumbnail(clip, &size, &duration);
        QVERIFY(!image.isNull());
        QCOMPARE(size, QSize(64, 48));
        QVERIFY(duration > 1000);
        // A damaged clip gives no picture, and returns.
        QFile broken(m_dir.path() + "/broken.mp4");
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(2048, '\x11'));
        broken.close();
        QVERIFY(handler.videoThumbnail(broken.fileName(), &size, &duration).isNull());
    }
};

QTEST_MAIN(TestListViews)
#include "tst_listviews.moc"
