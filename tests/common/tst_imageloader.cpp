/*
 * Checks the asynchronous image loader: a first load() returns a null image and queues a request,
 * the picture is read in the background, and after the loaded signal the same call finds it in the
 * cache. Some tests read real files to check scaling, SVG drawing and failed decoding. Others
 * install a delegate that counts reads and can be held by a semaphore, which freezes one request
 * in flight while the test inspects and changes the queue behind it. A limit bounds both the queue
 * and the cache.
 */
#include "common/graphics/PictureFile.h"
#include "image/Image.h"
#include "common/widgets/CoImageLoader.h"
#include "common/widgets/CoImageLoaderDelegate.h"

#include <QAtomicInt>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Counts reads and answers a plain image of the requested size; optionally blocks the first
// read until released, so tests can hold a request in flight.
class CountingDelegate : public CoImageLoaderDelegate {
public:
    QAtomicInt reads;
    // Null lets reads pass at once. With a gate each read takes one permit, so the release(10) in
    // the tests covers the held read and those queued behind it.
    QSemaphore* gate = nullptr;
    QMutex mutex;
    // Reads in the order they were served, as path@width. They are written while an image is being
    // produced, away from the test's thread, so access goes through the mutex.
    QStringList paths;
    QImage image(const QString& path, const QSize& size, int) override
    {
        if (gate)
            gate->acquire();
        reads.ref();
        {
            QMutexLocker lock(&mutex);
            paths.append(path + QLatin1Char('@') + QString::number(size.width()));
        }
        QImage img(size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::red);
        return img;
    }
};

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString writePng(const QString& name, const QSize& size)
    {
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString path = m_dir.filePath(name);
        img.save(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        // Pictures named by path are read by the program's reader, as in the application.
        PictureFile::setReader(&IMG::loadImage);
    }

    void emptyInputsGiveNullAndNoSignal_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("empty path") << QString() << QSize(10, 10);
        // One side of zero is enough to make a QSize empty. Such a request has to be turned down
        // inside load(), before it reaches the queue or emits a signal.
        QTest::newRow("empty size") << QStringLiteral("/x.png") << QSize(0, 10);
    }
    void emptyInputsGiveNullAndNoSignal()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        CoImageLoader loader;
        QSignalSpy requested(&loader, &CoImageLoader::requested);
        QVERIFY(loader.load(path, size, 1).isNull());
        QCOMPARE(requested.count(), 0);
        QCOMPARE(loader.queueLength(), 0);
    }

    void scalesByAspectMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("expected");
        // A 200 x 100 picture is fitted to 40 x 40. Mode 0 stretches it to the box, mode 1 scales
        // by 0.2 to stay inside it, and mode 2 scales by 0.4 to cover it, which gives 80 x 40. The
        // numbers match Qt::AspectRatioMode.
        QTest::newRow("ignore") << 0 << QSize(40, 40);
        QTest::newRow("keep") << 1 << QSize(40, 20);
        QTest::newRow("expand") << 2 << QSize(80, 40);
    }
    void scalesByAspectMode()
    {
        QFETCH(int, mode);
        QFETCH(QSize, expected);
        const QString path = writePng(QStringLiteral("wide.png"), QSize(200, 100));
        CoImageLoader loader;
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        QVERIFY(loader.load(path, QSize(40, 40), mode).isNull());
        // wait() notices only signals that arrive after it was called, so loaded must come through
        // the event loop and not from within load().
        QVERIFY(loaded.wait(5000));
        QCOMPARE(loaded.first().first().toString(), path);
        const QImage image = loader.load(path, QSize(40, 40), mode, false);
        QCOMPARE(image.size(), expected);
        QCOMPARE(image.format(), QImage::Format_ARGB32_Premultiplied);
    }

    void rendersSvgTransparent()
    {
        const QString path = m_dir.filePath(QStringLiteral("box.svg"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 20 10' width='20' height='10'>"
                "<rect x='0' y='0' width='10' height='10' fill='#00ff00'/></svg>");
        // Flushes the text to disk before the loader opens the same path.
        f.close();
        CoImageLoader loader;
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        loader.load(path, QSize(60, 60), 1);
        QVERIFY(loaded.wait(5000));
        const QImage image = loader.load(path, QSize(60, 60), 1, false);
        // The 20 x 10 drawing grows by 3 to fit a width of 60. Its rectangle fills the left half,
        // x 0 to 29, so x 50 must stay transparent and x 10 must be green.
        QCOMPARE(image.size(), QSize(60, 30));
        QCOMPARE(qAlpha(image.pixel(50, 15)), 0);
        QCOMPARE(QColor(image.pixel(10, 15)), QColor(0, 255, 0));
    }

    void undecodableFileIsCachedNull()
    {
        const QString path = m_dir.filePath(QStringLiteral("bad.png"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        CoImageLoader loader;
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        QSignalSpy requested(&loader, &CoImageLoader::requested);
        loader.load(path, QSize(10, 10), 1);
        QVERIFY(loaded.wait(5000));
        // The failed result is an entry like any other: the second call gives null again but sends
        // no new request, so a broken file is not read over and over.
        QVERIFY(loader.load(path, QSize(10, 10), 1).isNull());
        QCOMPARE(requested.count(), 1);
        QCOMPARE(loader.cacheLength(), 1);
    }

    void queuedRequestTakesNewSize()
    {
        // Declared before the loader, so it is destroyed after it and a read still waiting does
        // not lose its semaphore.
        QSemaphore gate;
        auto* delegate = new CountingDelegate;
        delegate->gate = &gate;
        CoImageLoader loader;
        loader.setDelegate(delegate);
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        loader.load(QStringLiteral("busy"), QSize(5, 5), 1); // in flight, blocked
        loader.load(QStringLiteral("a"), QSize(10, 10), 1);
        loader.load(QStringLiteral("a"), QSize(20, 20), 1); // replaces the queued size
        // The request in flight has left the queue, so only a is counted, once, although it was
        // asked for in two sizes.
        QCOMPARE(loader.queueLength(), 1);
        gate.release(10);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 10000);
        // Three calls lead to two reads. The size 10 was replaced while still queued, so it never
        // reaches the cache.
        QCOMPARE(delegate->reads.loadRelaxed(), 2);
        QVERIFY(!loader.load(QStringLiteral("a"), QSize(20, 20), 1, false).isNull());
        QVERIFY(loader.load(QStringLiteral("a"), QSize(10, 10), 1, false).isNull());
    }

    void inFlightRequestAndSecondSizeBothCached()
    {
        QSemaphore gate;
        auto* delegate = new CountingDelegate;
        delegate->gate = &gate;
        CoImageLoader loader;
        loader.setDelegate(delegate);
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        loader.load(QStringLiteral("a"), QSize(10, 10), 1); // in flight
        loader.load(QStringLiteral("a"), QSize(10, 10), 1); // same as in flight: nothing new
        QCOMPARE(loader.queueLength(), 0);
        // A request in flight can no longer change its size, so a second size of the same path is
        // queued behind it. Size is part of the cache key, and both results are kept.
        loader.load(QStringLiteral("a"), QSize(20, 20), 1);
        QCOMPARE(loader.queueLength(), 1);
        gate.release(10);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 10000);
        QCOMPARE(loader.load(QStringLiteral("a"), QSize(10, 10), 1, false).size(), QSize(10, 10));
        QCOMPARE(loader.load(QStringLiteral("a"), QSize(20, 20), 1, false).size(), QSize(20, 20));
    }

    void limitDropsOldestRequestsAndEntries()
    {
        QSemaphore gate;
        auto* delegate = new CountingDelegate;
        delegate->gate = &gate;
        CoImageLoader loader;
        loader.setLimit(2);
        loader.setDelegate(delegate);
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        loader.load(QStringLiteral("busy"), QSize(5, 5), 1);
        loader.load(QStringLiteral("A"), QSize(5, 5), 1);
        loader.load(QStringLiteral("B"), QSize(5, 5), 1);
        loader.load(QStringLiteral("C"), QSize(5, 5), 1);
        // The limit of 2 does not count the request in flight. Queuing C makes three waiting, and
        // A, the oldest, is dropped.
        QCOMPARE(loader.queueLength(), 2);
        gate.release(10);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 10000);
        // Gives a wrongly kept fourth request time to show up before the count is checked again.
        QTest::qWait(20);
        QCOMPARE(loaded.count(), 3);
        {
            QMutexLocker lock(&delegate->mutex);
            // The newest request is served first, so C comes before B. The cache then holds these
            // two, having dropped busy as its oldest entry.
            QCOMPARE(delegate->paths, (QStringList{"busy@5", "C@5", "B@5"}));
        }
        QCOMPARE(loader.cacheLength(), 2);
        QVERIFY(!loader.load(QStringLiteral("C"), QSize(5, 5), 1, false).isNull());
        QVERIFY(!loader.load(QStringLiteral("B"), QSize(5, 5), 1, false).isNull());
        QVERIFY(loader.load(QStringLiteral("A"), QSize(5, 5), 1, false).isNull());
    }

    void cacheHitSurvivesWithLimit()
    {
        auto* delegate = new CountingDelegate;
        CoImageLoader loader;
        loader.setLimit(2);
        loader.setDelegate(delegate);
        QSignalSpy loaded(&loader, &CoImageLoader::loaded);
        loader.load(QStringLiteral("A"), QSize(5, 5), 1);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 1, 10000);
        // Each load is awaited before the next begins, which fixes the order of the cache entries.
        // The hit on A then leaves B as the oldest, so C pushes out B and not A.
        loader.load(QStringLiteral("B"), QSize(5, 5), 1);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 2, 10000);
        QVERIFY(!loader.load(QStringLiteral("A"), QSize(5, 5), 1).isNull()); // A becomes most recent
        loader.load(QStringLiteral("C"), QSize(5, 5), 1);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.count(), 3, 10000);
        QVERIFY(!loader.load(QStringLiteral("A"), QSize(5, 5), 1, false).isNull());
        QVERIFY(loader.load(QStringLiteral("B"), QSize(5, 5), 1, false).isNull());
    }
};

QTEST_MAIN(TestImageLoader)
#include "tst_imageloader.moc"
