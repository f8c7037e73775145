/*
 * Makes a short red clip with the ffmpeg program and checks what IMG::videoThumbnail and the file
 * grid make of it. The first test asks before a thumbnail source is installed and then installs
 * grabVideoThumbnail itself, so the tests below it depend on it having run. Qt Test runs the slots
 * in the order they are declared, and that order has to stay. The clip is written once, in
 * initTestCase, and shared.
 */
#include "TestSupport.h"

#include "browser/files/ImageFileModel.h"
#include "browser/media/VideoFrameGrabber.h"
#include "image/MediaFormat.h"
#include "image/platform/SystemImaging.h"

#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Video thumbnails through the system layer, with the FFmpeg grabber as its thumbnail source
// as the program installs it.
class TestVideoThumbnail : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_clip;

private slots:
    void initTestCase()
    {
        const QString ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        // A skip in initTestCase skips the whole class, since each test needs the clip or the
        // set-up around it.
        if (ffmpeg.isEmpty())
            QSKIP("the ffmpeg program is not installed");
        m_clip = m_dir.filePath("clip.mp4");
        QProcess process;
        process.start(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=red:s=320x240:r=10:d=3",
                               "-c:v", "mpeg4", m_clip});
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitCode(), 0);
    }

    // Without a source the layer has no thumbnails, and says so with empty answers.
    void nothingWithoutASource()
    {
        // Both outs start with values other than zero, so the checks below prove that a failed
        // call clears them.
        QSize size(5, 5);
        qint64 duration = 7;
        QVERIFY(IMG::videoThumbnail(m_clip, 10000, &size, &duration).isNull());
        QCOMPARE(size, QSize(0, 0));
        QCOMPARE(duration, qint64(0));
        SYS::setShellThumbnailSource(grabVideoThumbnail);
    }

    void frameWithinTheBudget_data()
    {
        QTest::addColumn<int>("maxPixels");
        QTest::addColumn<QSize>("frame");
        // The budget counts pixels: 10000 is 100 x 100, and 320 x 240 scaled to a width of 100 is
        // 75 high.
        QTest::newRow("10000 pixels: within 100 x 100") << 10000 << QSize(100, 75);
        QTest::newRow("a budget above the frame: as it is") << 1000000 << QSize(320, 240);
    }
    void frameWithinTheBudget()
    {
        QFETCH(int, maxPixels);
        QFETCH(QSize, frame);
        QSize size;
        qint64 duration = 0;
        const QImage thumb = IMG::videoThumbnail(m_clip, maxPixels, &size, &duration);
        QCOMPARE(thumb.size(), frame);
        QCOMPARE(size, QSize(320, 240));
        // Ten frames a second for 3 seconds gives about 3000 ms; the container may round it a
        // little.
        QVERIFY2(qAbs(duration - 3000) <= 200, qPrintable(QString::number(duration)));
        // The codec is lossy, so the middle is checked for being clearly red and not for an exact
        // colour.
        const QRgb mid = thumb.pixel(thumb.width() / 2, thumb.height() / 2);
        QVERIFY(qRed(mid) > 200 && qGreen(mid) < 60 && qBlue(mid) < 60);
        // Both outs may be left out.
        QVERIFY(!IMG::videoThumbnail(m_clip, maxPixels).isNull());
    }

    void damagedClipGivesNothing()
    {
        const QString broken = m_dir.filePath("broken.mp4");
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x21'));
        f.close();
        QSize size;
        qint64 duration = 0;
        QVERIFY(IMG::videoThumbnail(broken, 10000, &size, &duration).isNull());
        QCOMPARE(size, QSize(0, 0));
        QCOMPARE(duration, qint64(0));
    }

    void gridShowsTheFrame()
    {
        QTemporaryDir folder;
        QVERIFY(QFile::copy(m_clip, folder.filePath("clip.mp4")));
        ImageFileModel model;
        QSignalSpy finished(&model, &ImageFileModel::finished);
        model.setPath(FS::PathInfo::fromPath(folder.path()));
        QVERIFY(finished.wait(20000));
        QCOMPARE(model.rowCount(), 1);
        model.setCellSize(QSize(64, 64), false);
        model.index(0, 0).data(ImageFileModel::ThumbnailRole);
        // The thumbnail does not come with the request above, so the cached role is polled until
        // it holds an image.
        QTRY_VERIFY_WITH_TIMEOUT(
            !model.index(0, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>().isNull(), 15000);
        const QImage cell = model.index(0, 0).data(ImageFileModel::CachedThumbnailRole).value<QImage>();
        // 320 x 240 fitted into 64 x 64 keeps its shape: 64 wide, 240 * 64 / 320 = 48 high.
        QCOMPARE(cell.size(), QSize(64, 48));
        const QRgb mid = cell.pixel(32, 24);
        QVERIFY(qRed(mid) > 200 && qGreen(mid) < 60 && qBlue(mid) < 60);
    }
};

QTEST_MAIN(TestVideoThumbnail)
#include "tst_videothumbnail.moc"
