/*
 * Drives a GifPlayerWidget laid over a page through its whole run: a zoom from a small start
 * rectangle to the fitted one, the started signal, frames playing, then a stop that hides it and
 * drops its frames. Signal spies record when the run begins and ends, and pure geometry is checked
 * without any waiting. Two tests look at load instead: one bounds the memory used for refused
 * files, the other measures how free the window's thread stays while very large frames are
 * decoded. Tests that need an animated GIF make it with ffmpeg, so what runs depends on that tool
 * being there.
 */
#include "browser/player/GifPlayerWidget.h"
#include "image/ImageFrameReader.h"

#include "TestSupport.h"
#include "TickGaps.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <limits>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <time.h>

namespace {

// CPU time used so far by the calling thread alone, cut to whole milliseconds: 2 s and 345678901
// ns give 2345. Only the difference between two calls means anything, and both must come from the
// same thread.
qint64 threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A player over the whole of a shown 400 x 300 page, made once the page is shown (so it stays
// hidden until it plays).
struct ShownPlayer {
    // Owns the player through Qt's parent link, so nothing deletes the raw pointer below; it is
    // valid as long as this struct lives.
    QWidget page;
    GifPlayerWidget* player = nullptr;
    ShownPlayer()
    {
        page.resize(400, 300);
        page.show();
        player = new GifPlayerWidget(&page);
        player->setGeometry(page.rect());
        player->setViewRect(page.rect());
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase before the others,
// and feeds each test that has a twin ending in _data one row at a time.
class TestGifPlayer : public QObject {
    Q_OBJECT

private:
    // Removed with everything in it when the test object goes, so the GIFs and the FIFO need no
    // clean-up of their own.
    QTemporaryDir m_dir;
    // Path of the small shared GIF. Empty means ffmpeg was missing or failed, and the tests that
    // play it skip themselves.
    QString m_gif;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            return;
        m_gif = m_dir.filePath(QStringLiteral("anim.gif"));
        QProcess p;
        // One second at 10 frames a second gives ten frames of 40 x 30, enough for a player to
        // count more than one.
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=40x30:d=1:r=10", m_gif});
        if (!p.waitForFinished(30000) || p.exitCode() != 0)
            m_gif.clear();
    }

    void fit_data()
    {
        QTest::addColumn<QRect>("view");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("small stays its size") << QRect(0, 0, 1000, 800) << QSize(200, 100) << QRect(400, 350, 200, 100);
        // 90 % of the 1000 wide view is 900, so the scale is 0.45 and the height 225. The top is
        // (800 - 225) / 2 = 287.5, expected as 287.
        QTest::newRow("wide scaled to 90 %") << QRect(0, 0, 1000, 800) << QSize(2000, 500) << QRect(50, 287, 900, 225);
        // Here the height limits: 90 % of 800 is 720, a scale of 0.18, which makes the width 90.
        // The view's own offset is added after centring: 10 + 455 = 465 and 20 + 40 = 60.
        QTest::newRow("tall scaled to 90 %") << QRect(10, 20, 1000, 800) << QSize(500, 4000) << QRect(465, 60, 90, 720);
        QTest::newRow("offset view") << QRect(100, 50, 400, 300) << QSize(100, 100) << QRect(250, 150, 100, 100);
    }

    void fit()
    {
        QFETCH(QRect, view);
        QFETCH(QSize, image);
        QFETCH(QRect, expected);
        QCOMPARE(GifPlayerWidget::fitRect(view, image), expected);
    }

    void factorInterpolates()
    {
        QWidget page;
        page.resize(400, 300);
        GifPlayerWidget player(&page);
        player.setGeometry(page.rect());
        player.setViewRect(page.rect());
        // The page is never shown and no event loop runs here: the factor is set by hand, so the
        // rectangles do not depend on the animation's timing.
        player.startPlay(QString(), QSize(100, 100), QRect(0, 0, 20, 20));
        player.setFactor(0.0);
        QCOMPARE(player.currentRect(), QRect(0, 0, 20, 20));
        player.setFactor(1.0);
        // Factor 1 is the fitted rectangle: 100 x 100 fits as it is and is centred in 400 x 300,
        // at (150, 100).
        QCOMPARE(player.currentRect(), QRect(150, 100, 100, 100));
        player.setFactor(0.5);
        // Halfway between 20 and 100 is 60. Only the size is compared, so rounding of the position
        // cannot fail the test.
        QCOMPARE(player.currentRect().size(), QSize(60, 60));
    }

    void playAndStop()
    {
        if (m_gif.isEmpty())
            QSKIP("ffmpeg not usable here");
        ShownPlayer screen;
        QVERIFY(QTest::qWaitForWindowExposed(&screen.page));
        GifPlayerWidget& player = *screen.player;
        player.hide();
        // The spies must exist before startPlay, or a signal sent early would be missed and the
        // counts below would be short.
        QSignalSpy started(&player, &GifPlayerWidget::started);
        QSignalSpy stopped(&player, &GifPlayerWidget::stopped);
        player.startPlay(m_gif, QSize(40, 30), QRect(10, 10, 4, 3));
        QVERIFY(player.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        QVERIFY(player.isRunning());
        QVERIFY(player.frameCount() > 1);
        QVERIFY(!player.currentFrame().isNull());
        // Once started has come the zoom is over, so the rectangle is the final one: (400 - 40) /
        // 2 = 180 and (300 - 30) / 2 = 135.
        QCOMPARE(player.currentRect(), QRect(180, 135, 40, 30));

        // Resizing while it plays recentres at once.
        player.setViewRect(QRect(0, 0, 200, 100));
        QCOMPARE(player.currentRect(), QRect(80, 35, 40, 30));

        // Arrow keys go to the page; Escape stops.
        QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        QApplication::sendEvent(&player, &arrow);
        // Qt passes a key that a widget ignores up to its parent, and a plain QWidget ignores it
        // as well. The event therefore ends unaccepted only if the player left it alone.
        QVERIFY(!arrow.isAccepted());
        QTest::keyClick(&player, Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 10000);
        QVERIFY(!player.isVisible());
        QCOMPARE(player.frameCount(), 0);
    }

    // The grid's badge and the viewer's play button hand the player a path: what the picture
    // reader refuses is never decoded, and a FIFO named ".gif" is refused unread.
    void refusedFilesAreNotPlayed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("gif of 16383 x 16383 frames over one code") << "refused";
        QTest::newRow("FIFO named .gif") << "fifo";
    }
    void refusedFilesAreNotPlayed()
    {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind + ".gif");
        // mkfifo fails when the name is already taken, so an earlier file must go first.
        QFile::remove(path);
        if (kind == "fifo") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile kept(TestSupport::sourceDir() + "/tests/fuzz-inputs/image_file/gif-16383-frame-of-one-code");
            QVERIFY(kept.open(QIODevice::ReadOnly));
            // The file closes at the end of this block, which writes out its buffer before the
            // player opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(kept.readAll()) > 0);
        }
        ShownPlayer screen;
        QVERIFY(QTest::qWaitForWindowExposed(&screen.page));
        GifPlayerWidget& player = *screen.player;
        QSignalSpy started(&player, &GifPlayerWidget::started);
        // Taken after the page is shown, so the window's own memory is part of the starting value.
        // Where the peak cannot be reset, the bound below is not checked.
        const bool measured = TestSupport::resetPeakMemory();
        const qint64 before = TestSupport::residentMemory();
        // A player that opens the FIFO waits for a writer for good: the run ends here, named.
        auto done = std::make_shared<std::promise<void>>();
        // The thread holds its own copies of the future and the name, so it may outlive this
        // function. If a check returns early, the promise is destroyed unfulfilled, which also
        // makes the future ready and lets the thread end. _Exit is used because a normal exit
        // could wait on the blocked player.
        std::thread([finished = done->get_future().share(), kind] {
            if (finished.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
                std::fprintf(stderr, "FAIL: the player did not return for a %s\n", qPrintable(kind));
                std::fflush(stderr);
                std::_Exit(1);
            }
        }).detach();
        player.startPlay(path, QSize(16383, 16383), QRect(0, 0, 4, 4));
        // A refused file still goes through the zoom and reports started once; the refusal shows
        // only in the missing frames checked below.
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, 10000);
        done->set_value();
        // One frame of 16383 x 16383 at four bytes a pixel would take about 1 GiB, four times the
        // 256 MiB allowed, so decoding even one would show.
        if (measured)
            QVERIFY2(TestSupport::peakMemory() - before < (qint64(256) << 20),
                     qPrintable(QString("peak grew by %1 bytes").arg(TestSupport::peakMemory() - before)));
        QCOMPARE(player.frameCount(), 0);
        QVERIFY(player.currentFrame().isNull());
        QVERIFY(!player.isRunning());
        player.stopPlay();
    }

    // Large frames are decoded ahead on the player's own thread: the window's thread keeps
    // serving while they run, and shows the frames the reader gives.
    void largeFramesKeepTheWindowServing()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty()) {
            // In CI a missing tool is a failure, so that this check cannot drop out unnoticed.
            if (TestSupport::inCi())
                QFAIL("ffmpeg is needed to make the large GIF");
            QSKIP("ffmpeg not usable here");
        }
        const QString path = m_dir.filePath(QStringLiteral("large.gif"));
        QProcess p;
        // Whole frames, not just their changed rectangles.
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=6144x6144:d=0.5:r=10",
                                           "-gifflags", "-offsetting-transdiff", path});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);

        // What one frame costs on this build, and the first frame as the reader gives it.
        QElapsedTimer clock;
        clock.start();
        QImage first;
        {
            ImageFrameReader reader(path);
            QVERIFY(reader.frameCount() >= 4);
            first = reader.frame(0);
        }
        const qint64 decodeMs = clock.elapsed();
        QCOMPARE(first.size(), QSize(6144, 6144));

        ShownPlayer screen;
        QVERIFY(QTest::qWaitForWindowExposed(&screen.page));
        GifPlayerWidget& player = *screen.player;
        int changes = 0;
        qint64 shown = 0;
        QImage firstShown;
        // The turns the window serves between two frames shown, fewest of all: a thread that
        // decodes each frame itself serves none while it does.
        int sinceChange = 0, fewestBetween = std::numeric_limits<int>::max();
        // Runs at each tick. The cache key tells a new image from the one already seen without
        // comparing pixels. The first frame has no predecessor, so it sets no interval; four
        // changes give three.
        TestSupport::TickGaps gaps([&] {
            // Counted before the check, so the tick that sees the new frame is included: frames on
            // two successive ticks give 1, and the 2 required below means at least one tick in
            // between.
            ++sinceChange;
            const QImage frame = player.currentFrame();
            if (!frame.isNull() && frame.cacheKey() != shown) {
                if (changes == 0)
                    firstShown = frame;
                else
                    fewestBetween = std::min(fewestBetween, sinceChange);
                sinceChange = 0;
                shown = frame.cacheKey();
                ++changes;
            }
        });
        QElapsedTimer wall;
        wall.start();
        const qint64 cpuBefore = threadCpuMs();
        gaps.start();
        player.startPlay(path, QSize(6144, 6144), QRect(0, 0, 40, 40));
        QTRY_VERIFY_WITH_TIMEOUT(changes >= 4, 120000);
        const qint64 longest = gaps.stop();
        // CPU time as a share of real time: 150 ms used over 1000 ms is 15 %. qMax keeps the
        // divisor from being zero.
        const qint64 busy = (threadCpuMs() - cpuBefore) * 100 / qMax<qint64>(1, wall.elapsed());
        qDebug() << "one frame" << decodeMs << "ms; ticks" << gaps.ticks << "longest gap" << longest
                 << "ms; window's thread busy" << busy << "%";
        QVERIFY2(busy < 20, qPrintable(QStringLiteral("the window's thread was %1 % busy").arg(busy)));
        // The player may hold another pixel format than the reader, so the formats are made equal
        // before the pixels are compared.
        QVERIFY(firstShown.convertToFormat(first.format()) == first);
        QVERIFY(player.isRunning());
        QVERIFY2(fewestBetween >= 2, qPrintable(QStringLiteral("%1 turns served between two frames, a frame takes %2 ms")
                                                        .arg(fewestBetween)
                                                        .arg(decodeMs)));
        player.stopPlay();
        QCOMPARE(player.frameCount(), 0);

        // A player closed while a frame decodes takes nothing.
        auto closing = std::make_unique<GifPlayerWidget>(&screen.page);
        closing->startPlay(path, QSize(6144, 6144), QRect(0, 0, 40, 40));
        closing.reset();
        // Turns the event loop after the player is gone, so that a result still on its way to it
        // would be delivered now, inside the test.
        QTest::qWait(20);
    }

    void escapeDuringZoomInFinishesItFirst()
    {
        ShownPlayer screen;
        QVERIFY(QTest::qWaitForWindowExposed(&screen.page));
        GifPlayerWidget& player = *screen.player;
        QSignalSpy started(&player, &GifPlayerWidget::started);
        QSignalSpy stopped(&player, &GifPlayerWidget::stopped);
        // Not a GIF at all: a white rectangle grows and stays until stopped.
        player.startPlay(QStringLiteral("/nonexistent/not.gif"), QSize(50, 50), QRect(0, 0, 5, 5));
        QVERIFY(player.isZooming());
        QTest::keyClick(&player, Qt::Key_Escape);
        // Checked without waiting: the key is handled inside keyClick, so Escape must have
        // completed the zoom and sent started before it returned. The stop itself takes longer and
        // is waited for.
        QCOMPARE(started.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 10000);
        QCOMPARE(stopped.count(), 1);
        QVERIFY(player.isHidden());
    }

    void clickStops()
    {
        if (m_gif.isEmpty())
            QSKIP("ffmpeg not usable here");
        ShownPlayer screen;
        QVERIFY(QTest::qWaitForWindowExposed(&screen.page));
        GifPlayerWidget& player = *screen.player;
        QSignalSpy stopped(&player, &GifPlayerWidget::stopped);
        player.startPlay(m_gif, QSize(40, 30), QRect(0, 0, 4, 3));
        QTRY_VERIFY_WITH_TIMEOUT(!player.isZooming(), 10000);
        // The point (5, 5) lies outside the picture, which sits at (180, 135) by now: a click
        // anywhere on the player stops it.
        QTest::mouseClick(&player, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_COMPARE_WITH_TIMEOUT(stopped.count(), 1, 10000);
    }
};

QTEST_MAIN(TestGifPlayer)
#include "tst_gifplayer.moc"
