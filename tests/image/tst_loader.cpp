#include "CancelPolling.h"
#include "image/DecodeControl.h"
#include "image/Image.h"
#include "image/ImageRoutes.h"
#include "JpegFixtures.h"
#include "image/Loader.h"
#include "image/PictureConversion.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// Raw files decode through this route: it reports when it starts and waits for the test's go.
QSemaphore g_started;
// One permit lets one gated decode finish, so a test that expects two of them has to release two.
QSemaphore g_go;

// Runs on the loader's decoding thread while the test goes on in its own.
QImage gatedRaw(const QString&, QString* format, bool* builtIn)
{
    // Signalled before the wait: the other way round, the test would wait for the start and the
    // decode for the go.
    g_started.release();
    // The limit keeps a test that failed before its release from blocking the thread for good. The
    // result is ignored, so a picture comes back either way.
    g_go.tryAcquire(1, 5000);
    if (format)
        *format = QStringLiteral("raw.general");
    if (builtIn)
        *builtIn = true;
    return JpegFixtures::solid(64, 48, qRgb(200, 100, 0));
}

// A decode that polls its request's cancel as decoders do at each step of their progress, for
// at most 5 s; it says whether the cancel reached it.
std::atomic<bool> g_cancelSeen{false};

// Takes no permit from g_go: it ends on the cancel or when the polling runs out. A picture coming
// back therefore means that no cancel arrived, and a null one that it did.
QImage pollingRaw(const QString&, QString*, bool*)
{
    g_started.release();
    if (TestSupport::decodeUntilCancelled()) {
        // Set on the decoding thread and read by the test, hence atomic.
        g_cancelSeen = true;
        return QImage();
    }
    return JpegFixtures::solid(64, 48, qRgb(200, 100, 0));
}

// Reports a full size of 6000x4000 beside a 160x120 picture, so a test can tell the two sizes
// apart in the announcement.
class FixedHandler : public IMG::ThumbnailHandler {
public:
    FixedHandler() : IMG::ThumbnailHandler(160 * 120) {}
    QImage thumbnail(const QString&, QSize* fullSize) override
    {
        if (fullSize)
            *fullSize = QSize(6000, 4000);
        return JpegFixtures::solid(160, 120, qRgb(1, 2, 3));
    }
};

// Reduces each announcement to its file name, since the temporary directory differs from run to
// run. The order is that of the signals.
QStringList announcedPaths(const QSignalSpy& spy)
{
    QStringList paths;
    for (const QList<QVariant>& args : spy)
        paths << QFileInfo(args.at(0).toString()).fileName();
    return paths;
}

} // namespace

class TestLoader : public QObject {
    Q_OBJECT
private:
    // Removes the directory with its files when the test object goes.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QByteArray jpeg = JpegFixtures::encode(JpegFixtures::gradient(400, 300));
        // The QFile lives for one turn of the loop, so its destructor has written and closed the
        // file before a test reads it.
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) {
            QFile f(path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(jpeg);
        }
        QFile raw(path("head.dng"));
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write("raw");
        IMG::routes().decodeRaw = gatedRaw;
    }

    void cleanupTestCase() { IMG::routes().decodeRaw = nullptr; }

    // A go left over from an earlier test would let the next gated decode run through before the
    // test has changed the queue, and a left-over start would report a decode that has not begun.
    void init()
    {
        g_started.acquire(g_started.available());
        g_go.acquire(g_go.available());
    }

    // A picture converted a band at a time is the one Qt's whole conversion gives, in place
    // where both formats take the same bytes a pixel.
    void bandedConversionIsTheWholeOne_data()
    {
        QTest::addColumn<QImage::Format>("from");
        QTest::addColumn<QImage::Format>("to");
        // True where a pixel keeps its size: 8 bytes for both RGBA64 formats, 4 for both ARGB32
        // ones. The other rows go from 8, 2 or 1 bytes to 4 and need a new buffer.
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("16-bit with alpha premultiplied, in place")
                << QImage::Format_RGBA64 << QImage::Format_RGBA64_Premultiplied << true;
        QTest::newRow("8-bit with alpha premultiplied, in place")
                << QImage::Format_ARGB32 << QImage::Format_ARGB32_Premultiplied << true;
        QTest::newRow("16-bit with alpha to 8-bit") << QImage::Format_RGBA64 << QImage::Format_ARGB32_Premultiplied << false;
        QTest::newRow("grey 16 to 8-bit colour") << QImage::Format_Grayscale16 << QImage::Format_ARGB32_Premultiplied << false;
        QTest::newRow("indexed to 8-bit colour") << QImage::Format_Indexed8 << QImage::Format_ARGB32 << false;
    }

    void bandedConversionIsTheWholeOne()
    {
        QFETCH(QImage::Format, from);
        QFETCH(QImage::Format, to);
        QFETCH(bool, inPlace);
        // Tall enough for several bands of 8 MB.
        QImage source = JpegFixtures::gradient(2048, 4200).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < source.height(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(source.scanLine(y));
            // The alpha runs through all values from 0 to 255, so premultiplying has transparent,
            // partial and opaque pixels to work on.
            for (int x = 0; x < source.width(); ++x)
                row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), (x + y) % 256);
        }
        source = source.convertToFormat(from);
        // Resolution and text are set after the change of format, so the source surely carries
        // them and the checks below can show that the conversion keeps them.
        source.setDotsPerMeterX(5905);
        source.setText(QStringLiteral("Comment"), QStringLiteral("kept"));
        const QImage expected = source.convertToFormat(to);
        // A deep copy, so the pixels belong to this picture alone. Sharing them with the source
        // would force a detach on the first write and change the buffer address compared below.
        QImage picture = source.copy();
        // constBits() does not detach, so reading the address leaves the buffer where it is.
        const uchar* buffer = picture.constBits();
        int asked = 0;
        // The callback counts how often it is asked and answers no each time, as the count is
        // never below zero.
        QVERIFY(IMG::convertPicture(picture, to, [&asked]() { return ++asked < 0; }));
        QVERIFY2(asked >= 2, "the conversion was not banded");
        QCOMPARE(picture.format(), to);
        QCOMPARE(picture, expected);
        QCOMPARE(picture.dotsPerMeterX(), 5905);
        QCOMPARE(picture.text(QStringLiteral("Comment")), QStringLiteral("kept"));
        QCOMPARE(picture.constBits() == buffer, inPlace);
        // The picture handed on stays a picture of its own: painting on it leaves the source alone.
        picture.setPixelColor(0, 0, Qt::red);
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::red));
    }

    // A fill a band at a time is Qt's fill, and a cancel stops it between bands.
    void bandedFillIsTheWholeOne()
    {
        for (const QImage::Format format : {QImage::Format_RGBA64, QImage::Format_ARGB32, QImage::Format_Grayscale16}) {
            // Even the smallest format, at 2 bytes a pixel, takes 1800 * 2 * 3000 = 10.8 MB,
            // enough for the cancel to be asked at least twice.
            QImage picture(1800, 3000, format), expected(1800, 3000, format);
            expected.fill(Qt::black);
            int asked = 0;
            QVERIFY(IMG::fillPicture(picture, QColor(Qt::black), [&asked]() { return ++asked < 0; }));
            QVERIFY(asked >= 2);
            QCOMPARE(picture, expected);
            // 0u is a raw pixel value, not a colour, so this covers the other overload. In the
            // formats with alpha it means transparent.
            expected.fill(0u);
            // Also shows that a fill can go without a cancel callback.
            QVERIFY(IMG::fillPicture(picture, 0u, nullptr));
            QCOMPARE(picture, expected);
            asked = 0;
            QVERIFY(!IMG::fillPicture(picture, QColor(Qt::white), [&asked]() { return ++asked == 2; }));
            // Exactly 2: after the yes, the fill does not ask again.
            QCOMPARE(asked, 2);
        }
    }

    // A cancel is seen between bands: the conversion stops there and leaves no picture.
    void conversionStopsBetweenBands()
    {
        // The first target has the source's pixel size and converts in place, the second needs a
        // new buffer, so both ways are stopped midway.
        for (const QImage::Format to : {QImage::Format_RGBA64_Premultiplied, QImage::Format_ARGB32_Premultiplied}) {
            QImage picture(2000, 3000, QImage::Format_RGBA64);
            picture.fill(Qt::blue);
            int asked = 0;
            QVERIFY(!IMG::convertPicture(picture, to, [&asked]() { return ++asked == 2; }));
            QCOMPARE(asked, 2);
            // In place, the bands before the cancel are already in the new format and the rest are
            // not, so the picture is given up rather than handed on half converted.
            QVERIFY(picture.isNull());
        }
    }

    // The 400x300 file in a 100x100 box keeps its shape and comes out as 100x75, while the third
    // signal argument still carries the size before scaling.
    void announcesEveryRequestInOrder()
    {
        IMG::Loader loader;
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        loader.load(path("a.jpg"), QSize(100, 100), 0, 0);
        loader.load(path("b.jpg"), QSize(), int(QImage::Format_ARGB32_Premultiplied), 0);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
        QCOMPARE(announcedPaths(spy), QStringList({"a.jpg", "b.jpg"}));
        const IMG::Image first = spy.at(0).at(1).value<IMG::Image>();
        QCOMPARE(first.size(), QSize(100, 75));
        QCOMPARE(spy.at(0).at(2).toSize(), QSize(400, 300));
        QCOMPARE(spy.at(1).at(1).value<IMG::Image>().image().format(), QImage::Format_ARGB32_Premultiplied);
    }

    void queuedPathIsMergedAndRevived()
    {
        IMG::Loader loader;
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        loader.load(path("head.dng"), QSize(), 0, 0);
        // From here the decoder is surely busy with head.dng, so the requests that follow stay
        // queued until the go.
        QVERIFY(g_started.tryAcquire(1, 5000));
        loader.load(path("b.jpg"), QSize(10, 10), 0, 0);
        loader.load(path("b.jpg"), QSize(1000, 1000), 0, 0);
        loader.cancel(path("b.jpg"));
        loader.load(path("b.jpg"), QSize(1000, 1000), 0, 0); // revives the first, with its box
        g_go.release();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
        // The count reaches 2 before a wrong third announcement could arrive; the pause gives it
        // time to show.
        QTest::qWait(50);
        QCOMPARE(announcedPaths(spy), QStringList({"head.dng", "b.jpg"}));
        // 10 * 300 / 400 = 7.5 gives a height of 7. With the 1000x1000 box of the later requests
        // the picture would be far larger.
        QCOMPARE(spy.at(1).at(1).value<IMG::Image>().size(), QSize(10, 7));
    }

    void pathBeingDecodedIsQueuedAgain()
    {
        IMG::Loader loader;
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        loader.load(path("head.dng"), QSize(), 0, 0);
        QVERIFY(g_started.tryAcquire(1, 5000));
        // Unlike a path still waiting, one already being decoded is not merged with the new
        // request: both get an answer.
        loader.load(path("head.dng"), QSize(), 0, 0);
        g_go.release(2);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
        QCOMPARE(announcedPaths(spy), QStringList({"head.dng", "head.dng"}));
        QCOMPARE(spy.at(0).at(1).value<IMG::Image>().sourceType(), int(IMG::Image::SourceRawEngine));
    }

    void cancelOfRunningDecodeDropsItsResult()
    {
        IMG::Loader loader;
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        loader.load(path("head.dng"), QSize(), 0, 0);
        QVERIFY(g_started.tryAcquire(1, 5000));
        loader.load(path("c.jpg"), QSize(), 0, 0);
        // gatedRaw does not look at the cancel and still returns a picture, so it is the loader
        // that has to drop the finished result.
        loader.cancel(path("head.dng"));
        g_go.release();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        QTest::qWait(50);
        QCOMPARE(announcedPaths(spy), QStringList({"c.jpg"}));
    }

    // The viewer moving on cancels the request being decoded: the decode itself sees it and
    // stops, and the next request is answered at once instead of after it.
    void cancelReachesTheRunningDecode_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("cancel of its path") << false;
        QTest::newRow("cancel of all") << true;
    }
    void cancelReachesTheRunningDecode()
    {
        QFETCH(bool, all);
        // Swapped in before the load, so that the decode of head.dng takes this route.
        IMG::routes().decodeRaw = pollingRaw;
        g_cancelSeen = false;
        IMG::Loader loader;
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        QSignalSpy cancelled(&loader, &IMG::Loader::decodeCancelled);
        loader.load(path("head.dng"), QSize(), 0, 0);
        QVERIFY(g_started.tryAcquire(1, 5000));
        if (all)
            loader.cancelAll();
        else
            loader.cancel(path("head.dng"));
        // Loaded after the cancel, so even cancelAll() does not touch it.
        loader.load(path("c.jpg"), QSize(), 0, 0);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(spy.wait(3000) || spy.count() == 1);
        const qint64 waited = clock.elapsed();
        // Put back ahead of the checks, because a failed QVERIFY leaves the function at once and
        // later tests rely on the gated route.
        IMG::routes().decodeRaw = gatedRaw;
        QVERIFY(g_cancelSeen);
        // An unheeded cancel would let the polling go on for up to 5 s, so an answer within 3 s
        // means the decode was cut short.
        QVERIFY2(waited < 3000, qPrintable(QString::number(waited)));
        QCOMPARE(announcedPaths(spy), QStringList({"c.jpg"}));
        // The owner hears that the decode stopped, and why.
        QTRY_COMPARE_WITH_TIMEOUT(cancelled.count(), 1, 5000);
        QCOMPARE(QFileInfo(cancelled.at(0).at(0).toString()).fileName(), QStringLiteral("head.dng"));
        QCOMPARE(cancelled.at(0).at(1).toString(), QStringLiteral("image/cancelled"));
    }

    void cancelAllThenOneLoad()
    {
        IMG::Loader loader;
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        loader.load(path("head.dng"), QSize(), 0, 0);
        QVERIFY(g_started.tryAcquire(1, 5000));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
            loader.load(path(name), QSize(), 0, 0);
        // Covers the running decode and the four waiting paths; the c.jpg requested afterwards is
        // a new request and is answered once.
        loader.cancelAll();
        loader.load(path("c.jpg"), QSize(), 0, 0);
        g_go.release();
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        QTest::qWait(50);
        QCOMPARE(announcedPaths(spy), QStringList({"c.jpg"}));
    }

    // Neither file exists. The video is asked for without a thumbnail option, the audio with one
    // but without a handler, and both are still announced.
    void videoWithoutOptionIsEmpty()
    {
        IMG::Loader loader;
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        loader.load(path("clip.mp4"), QSize(), 0, 0);
        loader.load(path("song.mp3"), QSize(), 0, IMG::Image::AudioThumbnail);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 10000);
        QVERIFY(spy.at(0).at(1).value<IMG::Image>().isNull());
        // QSize(0, 0) is not the default QSize(), which is -1 x -1.
        QCOMPARE(spy.at(0).at(2).toSize(), QSize(0, 0));
        QVERIFY(spy.at(1).at(1).value<IMG::Image>().isNull());
    }

    void rawThumbnailFromHandler()
    {
        IMG::Loader loader;
        FixedHandler handler;
        loader.setHandler(&handler);
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        loader.load(path("head.dng"), QSize(), 0, IMG::Image::RawThumbnail);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        const IMG::Image image = spy.at(0).at(1).value<IMG::Image>();
        QCOMPARE(image.size(), QSize(160, 120));
        QCOMPARE(image.format, QString("jpeg"));
        QCOMPARE(spy.at(0).at(2).toSize(), QSize(6000, 4000));
        // A timeout of 0 looks without waiting: gatedRaw would have left a permit here.
        QVERIFY(!g_started.tryAcquire(1, 0)); // the raw decoder was not asked

        // Without a handler the raw thumbnail request is announced empty.
        IMG::Loader bare;
        QSignalSpy bareSpy(&bare, &IMG::Loader::loaded);
        bare.load(path("head.dng"), QSize(), 0, IMG::Image::RawThumbnail);
        QTRY_COMPARE_WITH_TIMEOUT(bareSpy.count(), 1, 10000);
        QVERIFY(bareSpy.at(0).at(1).value<IMG::Image>().isNull());
    }

    // A failure is answered with a null picture, so whoever waits for the path hears back.
    void failedDecodeIsAnnounced()
    {
        IMG::Loader loader;
        QSignalSpy spy(&loader, &IMG::Loader::loaded);
        loader.load(path("missing.png"), QSize(), 0, 0);
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        QVERIFY(spy.at(0).at(1).value<IMG::Image>().isNull());
    }

    void destroyingWaitsForRunningDecodeAndAnnouncesNothing()
    {
        auto* loader = new IMG::Loader;
        QSignalSpy spy(loader, &IMG::Loader::loaded);
        loader->load(path("head.dng"), QSize(), 0, 0);
        QVERIFY(g_started.tryAcquire(1, 5000));
        // Files that do not exist would still be announced as failed if the queue were worked off,
        // so the count of 0 below shows that it was dropped.
        for (int i = 0; i < 10; ++i)
            loader->load(path(QStringLiteral("q%1.jpg").arg(i)), QSize(), 0, 0);
        // The running decode is let go only once the destructor is (almost surely) under way;
        // released before it, the thread would rightly announce the queue.
        std::thread releaser([] {
            QThread::msleep(100);
            g_go.release();
        });
        // Blocks until the running decode returns, which is why the go has to come from another
        // thread.
        delete loader;
        // A std::thread destroyed while still joinable ends the program.
        releaser.join();
        // Lets events already posted to this thread run before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QCOMPARE(g_started.available(), 0);
    }

    void queuedSignalReachesOwnerThread()
    {
        IMG::Loader loader;
        QThread* received = nullptr;
        // With this as the context object, a signal emitted on the decoding thread is queued and
        // the lambda runs in the test's thread, so received needs no lock.
        connect(&loader, &IMG::Loader::loaded, this, [&](const QString&, const IMG::Image&, const QSize&) {
            received = QThread::currentThread();
        });
        loader.load(path("a.jpg"), QSize(), 0, 0);
        // Keeps the event loop turning while it waits; without that the queued call would not be
        // delivered.
        QTRY_VERIFY_WITH_TIMEOUT(received != nullptr, 10000);
        QCOMPARE(received, QThread::currentThread());
    }
};

// The QCoreApplication made here gives the tests the event loop that their waits and queued
// signals need.
QTEST_GUILESS_MAIN(TestLoader)
#include "tst_loader.moc"
