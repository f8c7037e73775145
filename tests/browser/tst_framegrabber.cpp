// Video frames for thumbnails, from short clips made here with the ffmpeg program.
#include "browser/media/VideoFrameGrabber.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// Every test works on files in one temporary folder. initTestCase makes the clips once, and a skip
// or failure there keeps the other tests from running without them.
class TestFrameGrabber : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_ffmpeg;

    // Runs the ffmpeg program and waits up to 60 seconds for it. False covers a program that did
    // not start, a timeout, a crash and an exit code other than 0, so callers need no more than a
    // QVERIFY.
    bool ffmpeg(const QStringList& args)
    {
        QProcess process;
        process.start(m_ffmpeg, QStringList({"-v", "error", "-y"}) + args);
        if (!process.waitForFinished(60000))
            return false;
        // The exit code means something only after a normal exit, so the status is asked first.
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    QString file(const QString& name) const { return m_dir.path() + "/" + name; }

    // Allows a difference of up to 39 in each channel, since the clips are lossily coded and pass
    // through YUV. Pure red and pure blue differ by 255 in two channels and never match. Alpha is
    // not compared.
    static bool near(QRgb a, QRgb b)
    {
        return qAbs(qRed(a) - qRed(b)) < 40 && qAbs(qGreen(a) - qGreen(b)) < 40 && qAbs(qBlue(a) - qBlue(b)) < 40;
    }

private slots:
    void initTestCase()
    {
        m_ffmpeg = QStandardPaths::findExecutable("ffmpeg");
        if (m_ffmpeg.isEmpty())
            QSKIP("the ffmpeg program is not installed");
        // Ten seconds at 2 frames a second: red for five seconds, then blue; a key frame every 2 s.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=red:s=64x48:r=2:d=5", "-f", "lavfi", "-i",
                        "color=blue:s=64x48:r=2:d=5", "-filter_complex", "[0][1]concat=n=2:v=1", "-c:v", "mpeg4",
                        "-g", "4", file("ten.mp4")}));
        // Stored 48 x 36 with 4:3 pixels: shown 16:9.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=green:s=48x36:r=2:d=1", "-vf", "setsar=4/3", "-c:v", "mpeg4",
                        file("anamorphic.mp4")}));
        // Red left half, blue right half, stored with a quarter turn.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=red:s=32x32:r=2:d=1", "-f", "lavfi", "-i",
                        "color=blue:s=32x32:r=2:d=1", "-filter_complex", "[0][1]hstack", "-c:v", "mpeg4",
                        file("flat.mp4")}));
        // Needs flat.mp4 from the step before. The stream is copied, not coded again, so the turn
        // exists as metadata and the stored pixels stay 64 x 32.
        QVERIFY(ffmpeg({"-i", file("flat.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90", file("turned.mp4")}));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "sine=d=1", file("sound.wav")}));
    }

    void seekTarget_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("target");
        QTest::newRow("10 s") << qint64(10000) << qint64(5000);
        // Half the duration is wanted until it reaches 9500 ms: 19000 / 2 is exactly that, and the
        // two-hour row stays there.
        QTest::newRow("19 s") << qint64(19000) << qint64(9500);
        QTest::newRow("2 h") << qint64(7200000) << qint64(9500);
        QTest::newRow("none") << qint64(0) << qint64(0);
    }

    void seekTarget()
    {
        QFETCH(qint64, duration);
        QFETCH(qint64, target);
        QCOMPARE(VideoFrameGrabber::seekTarget(duration), target);
    }

    void frameFromTheMiddle()
    {
        QSize size;
        qint64 duration = 0;
        const QImage image = grabVideoFrame(file("ten.mp4"), &size, &duration);
        QVERIFY(!image.isNull());
        QCOMPARE(image.format(), QImage::Format_ARGB32);
        QCOMPARE(size, QSize(64, 48));
        // The container may round the length to whole frames. One frame here lasts 500 ms, so 600
        // allows for one more or less.
        QVERIFY(qAbs(duration - 10000) < 600);
        QCOMPARE(image.size(), QSize(64, 48));
        // For 10 s the seek target is 5000 ms, where blue starts. The regular key frame before it,
        // at 4 s, is still red, so a grabber that stopped at the key frame would fail here.
        QVERIFY2(near(image.pixel(32, 24), qRgb(0, 0, 255)), qPrintable(QString::number(image.pixel(32, 24), 16)));
    }

    // A width that is no multiple of the converter's vector width: the frame is whole up to its
    // last column and row, and the picture owns its pixels after the grabber is done.
    void oddWidthFrame()
    {
        // 4762 leaves 10 over when divided by 16 and 2 when divided by 8.
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=blue:s=4762x2:r=2:d=1", "-c:v", "mpeg4", file("wide.mp4")}));
        QSize size;
        QImage image = grabVideoFrame(file("wide.mp4"), &size, nullptr);
        QCOMPARE(image.size(), QSize(4762, 2));
        for (const QPoint p : {QPoint(0, 0), QPoint(4761, 0), QPoint(4761, 1), QPoint(2000, 1)})
            QVERIFY2(near(image.pixel(p), qRgb(0, 0, 255)), qPrintable(QString::number(image.pixel(p), 16)));
        image.setPixel(0, 0, qRgb(1, 2, 3));
        QCOMPARE(image.pixel(0, 0), qRgb(1, 2, 3));
    }

    void displayAspect()
    {
        QSize size;
        const QImage image = grabVideoFrame(file("anamorphic.mp4"), &size, nullptr);
        // The reported size is the stored one, while the picture has the shown aspect: the width
        // stays 48 and the height shrinks to 36 * 3 / 4 = 27.
        QCOMPARE(size, QSize(48, 36));
        QCOMPARE(image.size(), QSize(48, 27));
    }

    void rotation()
    {
        QSize size;
        const QImage image = grabVideoFrame(file("turned.mp4"), &size, nullptr);
        // Unlike the pixel aspect, the turn does count in the reported size: 64 x 32 becomes 32 x
        // 64.
        QCOMPARE(size, QSize(32, 64));
        QCOMPARE(image.size(), QSize(32, 64));
        // Turned the way the ffmpeg program itself shows the clip.
        QVERIFY(ffmpeg({"-i", file("turned.mp4"), "-frames:v", "1", file("turned.png")}));
        const QImage shown(file("turned.png"));
        QCOMPARE(shown.size(), QSize(32, 64));
        QVERIFY(near(image.pixel(16, 8), shown.pixel(16, 8)));
        QVERIFY(near(image.pixel(16, 56), shown.pixel(16, 56)));
        // The two ends must differ in colour, otherwise a picture turned the wrong way round could
        // pass the two comparisons above.
        QVERIFY(!near(image.pixel(16, 8), image.pixel(16, 56)));
    }

    // Scaled while converted: the shown aspect and turn kept, never enlarged, the colours the
    // full frame has.
    void thumbnailFitsItsBox_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("side");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("plain") << "ten.mp4" << 16 << QSize(16, 12) << QPoint(8, 6) << qRgb(0, 0, 255);
        // The shown 48 x 27 halves to 24 x 13.5, and the height is rounded down to 13.
        QTest::newRow("anamorphic") << "anamorphic.mp4" << 24 << QSize(24, 13) << QPoint(12, 6) << qRgb(0, 128, 0);
        QTest::newRow("turned, top") << "turned.mp4" << 16 << QSize(8, 16) << QPoint(4, 2) << qRgb(0, 0, 255);
        QTest::newRow("turned, bottom") << "turned.mp4" << 16 << QSize(8, 16) << QPoint(4, 13) << qRgb(255, 0, 0);
        QTest::newRow("smaller than the box") << "ten.mp4" << 500 << QSize(64, 48) << QPoint(32, 24) << qRgb(0, 0, 255);
    }

    void thumbnailFitsItsBox()
    {
        QFETCH(QString, name);
        QFETCH(int, side);
        QFETCH(QSize, expected);
        QFETCH(QPoint, probe);
        QFETCH(QRgb, colour);
        QSize size;
        const QImage thumb = grabVideoThumbnail(file(name), side, &size, nullptr);
        QCOMPARE(thumb.size(), expected);
        QSize fullSize;
        const QImage full = grabVideoFrame(file(name), &fullSize, nullptr);
        // The size handed back describes the video, not the thumbnail, so both calls must agree.
        QCOMPARE(size, fullSize);
        QVERIFY2(near(thumb.pixel(probe), colour), qPrintable(QString::number(thumb.pixel(probe), 16)));
        // Maps the probe to the same place in the full frame, multiplying before dividing to keep
        // precision. For "turned, bottom" (4, 13) becomes (32 * 4 / 8, 64 * 13 / 16) = (16, 52),
        // in the red half.
        QVERIFY(near(full.pixel(full.width() * probe.x() / thumb.width(), full.height() * probe.y() / thumb.height()),
                     colour));
    }

    void audioHasDurationOnly()
    {
        // A value no clip has, to show that the size is left untouched when there is no video
        // stream.
        QSize size(7, 7);
        qint64 duration = 0;
        QVERIFY(grabVideoFrame(file("sound.wav"), &size, &duration).isNull());
        QVERIFY(qAbs(duration - 1000) < 100);
        QCOMPARE(size, QSize(7, 7));
    }

    void damagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QFile ten(file("ten.mp4"));
        QVERIFY(ten.open(QIODevice::ReadOnly));
        const QByteArray whole = ten.readAll();
        QTest::newRow("garbage") << QByteArray(4096, '\x5a');
        QTest::newRow("empty") << QByteArray();
        // The ffmpeg program writes an MP4's index at the end unless told otherwise, so the front
        // half has lost it.
        QTest::newRow("truncated") << whole.left(whole.size() / 2);
        QByteArray scrambled = whole;
        // The first third stays whole, so the file still starts like an MP4. After that one byte
        // in seven is changed, and the length stays the same.
        for (int i = scrambled.size() / 3; i < scrambled.size(); i += 7)
            scrambled[i] = char(scrambled[i] ^ 0xA5);
        QTest::newRow("scrambled") << scrambled;
    }

    void damagedFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString path = file(QString("damaged-%1.mp4").arg(QTest::currentDataTag()));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed before the grab, so that the bytes are on disk when the grabber opens the path.
        out.close();
        QElapsedTimer timer;
        timer.start();
        QSize size;
        qint64 duration = -1;
        grabVideoFrame(path, &size, &duration); // any picture or none, but it returns
        // Two seconds of slack on top of the grabber's own limit, for opening and closing the file
        // on a busy machine.
        QVERIFY(timer.elapsed() < VideoFrameGrabber::TimeLimitMs + 2000);
        QVERIFY(grabVideoFrame(file("missing.mp4"), &size, &duration).isNull());
    }
};

QTEST_MAIN(TestFrameGrabber)
#include "tst_framegrabber.moc"
