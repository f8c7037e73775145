/*
 * Generates small clips with ffmpeg and plays them in VideoPlayDialog on libmpv, checking
 * positions, window sizes and the pixels of decoded and captured frames. initTestCase creates the
 * clips once and sets m_ready last; tests that play a file call requirePlayer first, while those
 * of plain helper functions need neither tool. startDialog and switchTo wait for a file to start,
 * show a frame and fit the window, and later steps poll with timeouts because the player works
 * asynchronously. Resume positions are kept outside the dialogs, so the tests that use them clear
 * them first.
 */
#include "browser/player/OSDFilter.h"
#include "browser/player/VideoPlayDialog.h"
#include "browser/player/VideoPlayInfoDialog.h"
#include "browser/player/media/MediaPlayer.h"
#include "browser/player/media/MediaStatistics.h"
#include "browser/player/media/VideoRendererWidget.h"

#include "common/shell/AppLog.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidgetAction>
#include <QtTest>

namespace {

// Top half red, bottom half blue; frame n of the second second is green at its left edge.
const char* const TwoColourFilter = "color=c=blue:s=64x48:d=2:r=25,drawbox=x=0:y=0:w=64:h=24:color=red:t=fill,"
                                    "drawbox=x=0:y=0:w=8:h=48:color=lime:t=fill:enable='gte(t,1)',format=yuv420p";

// Gives true only if ffmpeg finished within 60 seconds, did not crash and returned 0; a program
// that cannot be started counts as a failure too. The -y option overwrites an existing output, so
// ffmpeg does not stop to ask.
bool runFfmpeg(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The limits are wide because YUV conversion and lossy coding shift the colours. A pure red of
// 255, 0, 0 may drift by about 75 per channel and still count, while mixed colours match none of
// the three tests.
bool isRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }
bool isBlue(QRgb c) { return qBlue(c) > 180 && qRed(c) < 80 && qGreen(c) < 80; }
// Matches the filter's "lime", which is full green (0, 255, 0).
bool isGreen(QRgb c) { return qGreen(c) > 180 && qRed(c) < 80 && qBlue(c) < 80; }

} // namespace

class TestPlayer : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Two seconds of 64 x 48 video at 25 frames per second, without sound. The colours of a pixel
    // tell both which way up the frame is and whether it is from the first or the second second.
    QString m_clip;
    // Forty seconds of plain video, long enough for positions that are worth resuming.
    QString m_long;
    QString m_audio;
    QString m_broken;
    // Set once all source files exist. It stays false when ffmpeg is not found or the player is
    // not available.
    bool m_ready = false;

    void requirePlayer()
    {
        if (!m_ready)
            QSKIP("ffmpeg or libmpv not usable here");
    }

    // A shown dialog playing path, waited until started.
    void startDialog(VideoPlayDialog& dlg, const QString& path)
    {
        dlg.show();
        switchTo(dlg, path);
    }

    // Switches the shown dialog and waits until the new file runs and shows a frame.
    void switchTo(VideoPlayDialog& dlg, const QString& path)
    {
        // Created before the file is handed over, so a start reported during the call is counted
        // too. Being local, it counts only the start of this file.
        QSignalSpy started(dlg.player(), &MediaPlayer::started);
        dlg.onVideoChange(path);
        QTRY_VERIFY_WITH_TIMEOUT(started.count() > 0, 10000);
        // Playback can start before the first picture is decoded, and callers read pixels and
        // sizes right after this returns.
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.player()->lastFrame().isNull(), 10000);
        // The window has taken the new file's size.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.isFitted(), 10000);
        // Delivers resize and layout events that are still queued, so widget sizes read next are
        // the final ones.
        QApplication::processEvents();
    }

private slots:
    void initTestCase()
    {
        // Plays sound into nothing, so the tests need no audio device. It is set ahead of the
        // dialogs the tests create.
        MediaPlayer::setAudioOutputDriver(QStringLiteral("null"));
        QVERIFY(m_dir.isValid());
        // A missing tool is not a failure: the set-up ends early with m_ready still false.
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() || !MediaPlayer::isAvailable())
            return;
        m_clip = m_dir.filePath(QStringLiteral("clip.mp4"));
        m_long = m_dir.filePath(QStringLiteral("long.mp4"));
        m_audio = m_dir.filePath(QStringLiteral("tone.wav"));
        m_broken = m_dir.filePath(QStringLiteral("broken.mp4"));
        // "-g 1" makes every frame a key frame, so a seek can land on any frame without decoding
        // from an earlier one. The seek tests allow an error of just one frame, 40 ms.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", TwoColourFilter, "-c:v", "libx264", "-g", "1", m_clip}));
        // Five frames per second means 200 ms between pictures, which is why the resume test
        // accepts positions up to 250 ms from the requested one.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=gray:s=32x32:d=40:r=5", "-c:v", "libx264", "-g", "5", m_long}));
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=30", m_audio}));
        QFile clip(m_clip);
        QVERIFY(clip.open(QIODevice::ReadOnly));
        QFile broken(m_broken);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(clip.read(200)); // a header and nothing to decode
        broken.write(QByteArray(4000, '\x5a'));
        broken.close();
        m_ready = true;
    }

    void statistics()
    {
        requirePlayer();
        // The probe reads the file by itself, without a dialog or a running player.
        const MediaStatistics s = MediaStatistics::probe(m_clip);
        QVERIFY(s.error.isEmpty());
        QVERIFY(s.video.available);
        QVERIFY(!s.audio.available);
        QCOMPARE(s.videoOnly.width, 64);
        QCOMPARE(s.videoOnly.height, 48);
        QCOMPARE(int(s.videoFrameRate), 25);
        // A container's duration can differ a little from the nominal two seconds, so 100 ms of
        // slack is allowed.
        QVERIFY(qAbs(s.durationMs - 2000) < 100);

        const MediaStatistics a = MediaStatistics::probe(m_audio);
        QVERIFY(a.audio.available);
        QVERIFY(!a.video.available);
        QCOMPARE(a.audioStreamCount, 1);
        QCOMPARE(a.audioOnly.sampleRate, 44100);

        // A file that cannot be opened is reported through the error text, and the video group
        // stays marked as not available.
        const MediaStatistics bad = MediaStatistics::probe(m_dir.filePath(QStringLiteral("missing.mp4")));
        QVERIFY(!bad.error.isEmpty());
        QVERIFY(!bad.video.available);

        // A damaged AVI whose stream lasts 2.2 x 10^19 ms, past the 64-bit range: the stream takes
        // the file's duration instead of a wrapped one.
        const QString far = m_dir.filePath(QStringLiteral("far.avi"));
        QFile farFile(far);
        QVERIFY(farFile.open(QIODevice::WriteOnly));
        farFile.write(QByteArray::fromBase64(
                "UklGRlwbAABBVkkgTElTVDkSAABoZHJsYXZpaDgAAABADQMAqGEAAAAAAAABAAAAAAAQABAAAAAQAAAAAAAAAAAAAAAAAAAAAAAA"
                "AExJU1TgEAAAc3RybHN0cmg4AAAAdmlkc01KUEcAAAAAAAAAAAAAAAABbnV0BQAAACJYbXAueG1wLlJhdGluZyIAAAAAvbuxtxAA"
                "EABzdHJmKAAAAAAQAAAAEAAABwYGBwAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAArAMAAOEAAA=="));
        farFile.close();
        const MediaStatistics damaged = MediaStatistics::probe(far);
        QVERIFY(damaged.video.available);
        QCOMPARE(damaged.video.durationMs, damaged.durationMs);
    }

    void infoTable()
    {
        // The record is filled by hand, so the table is checked without playing or probing a file.
        MediaStatistics s;
        s.url = QStringLiteral("http://example.invalid/v.mp4");
        s.duration = QTime(0, 0, 0).addMSecs(90061000 % 86400000); // 25:01:01 wraps to 01:01:01
        s.video.available = true;
        s.video.codec = QStringLiteral("h264");
        s.videoFrameRate = 29.97;
        s.videoOnly.width = 1920;
        s.videoOnly.height = 1080;
        s.videoOnly.rotate = 90;
        QString html = VideoPlayInfoDialog::tableHtml(s);
        // The source here is a web address, and the table must then carry no file name label.
        QVERIFY(!html.contains(QLatin1String("file/name")) && html.startsWith(QLatin1String("<table><tr><td>")));
        QVERIFY(html.contains(QLatin1String("01:01:01")));
        // The frame rate is cut and not rounded: 29.97 shows as 29.
        QVERIFY(html.contains(QLatin1String(">29<")));
        // A quarter turn swaps the sides, so the table gives the size as seen, 1080 x 1920, and
        // not as stored.
        QVERIFY(html.contains(QLatin1String("1080 x 1920")));
        s.videoOnly.rotate = 180; // a half turn keeps width and height
        QVERIFY(VideoPlayInfoDialog::tableHtml(s).contains(QLatin1String("1920 x 1080")));
    }

    void timeText()
    {
        QCOMPARE(VideoPlayDialog::timeText(61000, 3600000), QStringLiteral("00:01:01 / 01:00:00"));
        // The text is a time of day and wraps after 24 hours: 86405000 ms is one day and five
        // seconds and shows as 00:00:05.
        QCOMPARE(VideoPlayDialog::timeText(0, 86400000LL + 5000), QStringLiteral("00:00:00 / 00:00:05"));
    }

    void frameStep_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<qint64>("forward");
        QTest::addColumn<qint64>("backward");
        // At 25 frames per second a frame lasts 40 ms. The forward step of 36 ms is a little
        // shorter than that and the backward step of 60 ms is one and a half frames.
        QTest::newRow("25 fps") << 25.0 << qint64(0) << qint64(0) << qint64(36) << qint64(60);
        // Without a frame rate the length of a frame comes from the totals: 2000 ms / 50 frames =
        // 40 ms, hence the same steps.
        QTest::newRow("from frame count") << 0.0 << qint64(50) << qint64(2000) << qint64(36) << qint64(60);
        // If the rate is unknown and the duration or the frame count is zero, no frame length can
        // be computed and the step is 0 both ways.
        QTest::newRow("no duration") << 0.0 << qint64(50) << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("no frames") << 0.0 << qint64(0) << qint64(2000) << qint64(0) << qint64(0);
    }

    void frameStep()
    {
        QFETCH(double, fps);
        QFETCH(qint64, frames);
        QFETCH(qint64, duration);
        QFETCH(qint64, forward);
        QFETCH(qint64, backward);
        // Both directions give a positive distance; the flag selects which distance, and the sign
        // is left to the caller.
        QCOMPARE(VideoPlayDialog::frameStep(fps, frames, duration, true), forward);
        QCOMPARE(VideoPlayDialog::frameStep(fps, frames, duration, false), backward);
    }

    void fitting_data()
    {
        QTest::addColumn<QSize>("video");
        QTest::addColumn<double>("aspect");
        QTest::addColumn<QSize>("expected");
        // The control bar takes 40 of the 1040 screen rows, leaving 1000 for the picture. 1920
        // rows are scaled down to 1000 and the width becomes 1000 * 1080 / 1920 = 562.5, cut to
        // 562.
        QTest::newRow("portrait") << QSize(1080, 1920) << 1080.0 / 1920 << QSize(int(1000 * 1080.0 / 1920), 1040);
        // A small video is not enlarged. Its 100 rows plus the bar give 140, and only the window's
        // width is raised from 200 to the minimum of 320.
        QTest::newRow("narrow") << QSize(200, 100) << 2.0 << QSize(320, 140);
        QTest::newRow("audio") << QSize() << 0.0 << QSize(320, 40);
        // Height is the tighter limit here: at the full 1920 width the picture would need 1080
        // rows, but 1000 are free. So the width is 1000 * 16 / 9, cut to 1777.
        QTest::newRow("large") << QSize(3840, 2160) << 16.0 / 9 << QSize(1777, 1040);
    }

    void fitting()
    {
        QFETCH(QSize, video);
        QFETCH(double, aspect);
        QFETCH(QSize, expected);
        const QRect screen(0, 0, 1920, 1040);
        QSize minimum;
        // The third argument is the space the window needs beyond the picture, here a control bar
        // 40 high and nothing at the sides.
        const QRect r = VideoPlayDialog::fittedGeometry(video, aspect, QSize(0, 40), screen, &minimum);
        QCOMPARE(r.size(), expected);
        QVERIFY(screen.contains(r));
        // A window with an odd width cannot be centred exactly, so one pixel of difference is
        // accepted.
        QVERIFY(qAbs(r.center().x() - screen.center().x()) <= 1);
    }

    void playSeekStepCapture()
    {
        requirePlayer();
        VideoPlayDialog dlg;
        startDialog(dlg, m_clip);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("clip.mp4"));
        QVERIFY(dlg.playButton()->isEnabled());
        // The button shows what a click would do: the pause icon while playing and the play icon
        // once paused.
        QCOMPARE(dlg.playButton()->iconName(), QStringLiteral("playmin_pause"));
        QVERIFY(dlg.seekSlider()->isEnabled());
        QVERIFY(!dlg.volumeSlider()->isEnabled()); // no audio stream
        // The slider counts in milliseconds and its maximum is the duration, so the values set
        // below are positions in the clip.
        QVERIFY(qAbs(dlg.seekSlider()->maximum() - 2000) < 100);

        // Pause, seek into the second half (green bar at the left), capture.
        dlg.togglePlayPause();
        // Pausing takes effect later than the call. Without the wait the position would keep
        // moving during the checks, and the two-second clip could run to its end.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.player()->isPaused(), 10000);
        QCOMPARE(dlg.playButton()->iconName(), QStringLiteral("playmin_play"));
        dlg.seekSlider()->setValue(1500);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(dlg.player()->position() - 1500) <= 40, 10000);
        // Pixel (2, 40) lies inside the bar 8 pixels wide that is green from the first second on
        // and in the blue half before that. The wait is separate because a new position does not
        // prove that the new picture has been drawn.
        QTRY_VERIFY_WITH_TIMEOUT(isGreen(dlg.player()->lastFrame().pixel(2, 40)), 10000);
        // Seeking must not resume a paused video.
        QVERIFY(dlg.player()->isPaused());

        // One frame forward at 25 fps: 36 ms.
        const qint64 before = dlg.player()->position();
        dlg.onNextFrame();
        QTRY_VERIFY_WITH_TIMEOUT(dlg.player()->position() > before, 10000);
        // The step must not skip a picture: at 25 frames per second the next one is at most 40 ms
        // away.
        QVERIFY(dlg.player()->position() - before <= 40);

        // Back into the first second: no green bar.
        dlg.seekSlider()->setValue(400);
        QTRY_VERIFY_WITH_TIMEOUT(!isGreen(dlg.player()->lastFrame().pixel(2, 40)), 10000);

        QSignalSpy clip(QApplication::clipboard(), &QClipboard::dataChanged);
        dlg.onSaveToClipboard();
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::clipboard()->image().isNull(), 10000);
        const QImage copied = QApplication::clipboard()->image();
        // Column 32 is clear of the bar at the left edge. Row 5 falls in the red upper half, rows
        // 0 to 23, and row 42 in the blue lower half.
        QVERIFY(isRed(copied.pixel(32, 5)));
        QVERIFY(isBlue(copied.pixel(32, 42)));

        // Save as JPEG and WebP: the captured pixel survives the encoder.
        for (const QString& format : {QStringLiteral("jpeg"), QStringLiteral("webp")}) {
            const QString out = m_dir.filePath(QStringLiteral("frame.") + format);
            // With path and format preset, onSaveAs can write the file without anybody choosing a
            // name.
            dlg.setCaptureSavePathForTesting(out, format);
            dlg.onSaveAs();
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), 10000);
            const QImage saved(out);
            QVERIFY2(!saved.isNull(), qPrintable(format));
            QVERIFY(isRed(saved.pixel(32, 5)));
            QVERIFY(isBlue(saved.pixel(32, 42)));
        }
        QCOMPARE(dlg.captureTarget(), 2);
    }

    void testPatternColours_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("640 x 480 test pattern") << "testsrc=size=640x480:rate=25";
        QTest::newRow("640 x 480 colour bars") << "smptebars=size=640x480:rate=25";
        QTest::newRow("720 x 576 test pattern") << "testsrc=size=720x576:rate=25";
    }

    // The player draws an untagged standard-definition clip with the colours its own frames hold:
    // the frame the player shows matches ffmpeg's decoding of the same frame, bar by bar.
    void testPatternColours()
    {
        requirePlayer();
        QFETCH(QString, source);
        // Each row gets its own file, named after its tag with the spaces replaced, as in
        // "pattern-640_x_480_test_pattern.mp4".
        const QString clip = m_dir.filePath(QStringLiteral("pattern-%1.mp4").arg(QTest::currentDataTag()).replace(' ', '_'));
        const QString still = clip + QStringLiteral(".png");
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", source, "-t", "1", "-pix_fmt", "yuv420p", "-c:v", "libx264", clip}));
        // ffmpeg's own decoding of the first frame is the reference, so losses of the encoder are
        // in both pictures and do not count as differences.
        QVERIFY(runFfmpeg({"-i", clip, "-frames:v", "1", still}));
        const QImage expected = QImage(still).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!expected.isNull());
        VideoPlayDialog dlg;
        startDialog(dlg, clip);
        dlg.togglePlayPause();
        QTRY_VERIFY_WITH_TIMEOUT(dlg.player()->isPaused(), 10000);
        dlg.seekSlider()->setValue(0);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.player()->position() <= 40, 10000);
        // The position alone does not show that the picture has been redrawn, so the frame gets
        // 200 ms more to arrive.
        QTest::qWait(200);
        const QImage frame = dlg.player()->lastFrame().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(frame.size(), expected.size());
        QStringList wrong;
        const int y = frame.height() / 3;
        // Samples the middle of eight equal columns at a third of the height. For a width of 640
        // these are x = 40, 120 and so on up to 600.
        for (int i = 0; i < 8; ++i) {
            const int x = frame.width() * (2 * i + 1) / 16;
            const QRgb a = frame.pixel(x, y), b = expected.pixel(x, y);
            // A difference of 8 out of 255 per channel covers rounding between two converters.
            // Mismatches are collected, so a failure lists all the wrong columns at once.
            if (qAbs(qRed(a) - qRed(b)) > 8 || qAbs(qGreen(a) - qGreen(b)) > 8 || qAbs(qBlue(a) - qBlue(b)) > 8)
                wrong << QStringLiteral("(%1,%2,%3) for (%4,%5,%6)")
                             .arg(qRed(a)).arg(qGreen(a)).arg(qBlue(a)).arg(qRed(b)).arg(qGreen(b)).arg(qBlue(b));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    }

    void rotatedUpright_data()
    {
        // ffmpeg writes the tag as a counter-clockwise display matrix; rotation is clockwise.
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("rotation");
        // 270 degrees counter-clockwise is the same turn as 90 clockwise, so the two columns add
        // up to 360.
        QTest::newRow("quarter") << 270 << 90;
        QTest::newRow("half") << 180 << 180;
        QTest::newRow("three quarters") << 90 << 270;
    }

    // The stored frame has red on top; the display matrix turns it clockwise for showing.
    void rotatedUpright()
    {
        requirePlayer();
        QFETCH(int, tag);
        QFETCH(int, rotation);
        const QString path = m_dir.filePath(QStringLiteral("rot%1.mp4").arg(rotation));
        // Copies the coded stream and changes only the rotation tag, so the stored pixels stay as
        // in the clip and any turn seen below comes from the player.
        if (!QFile::exists(path))
            QVERIFY(runFfmpeg({"-i", m_clip, "-c", "copy", "-metadata:s:v:0", QStringLiteral("rotate=%1").arg(tag), path}));
        QCOMPARE(MediaStatistics::probe(path).videoOnly.rotate, rotation);
        VideoPlayDialog dlg;
        startDialog(dlg, path);
        const QImage frame = dlg.player()->lastFrame();
        const bool quarter = rotation != 180;
        QCOMPARE(frame.size(), quarter ? QSize(48, 64) : QSize(64, 48));
        // A clockwise quarter turn moves the red top to the right side, a half turn to the bottom
        // and three quarters to the left. The points lie on a middle row or column, away from the
        // green bar, so they hold in both seconds of the clip.
        const QPoint redAt = rotation == 90 ? QPoint(42, 32) : rotation == 180 ? QPoint(32, 42) : QPoint(5, 32);
        const QPoint blueAt = rotation == 90 ? QPoint(5, 32) : rotation == 180 ? QPoint(32, 5) : QPoint(42, 32);
        QVERIFY(isRed(frame.pixel(redAt)));
        QVERIFY(isBlue(frame.pixel(blueAt)));
        // Only quarter turns swap the window's sides (the width is raised to the 320 minimum).
        QCOMPARE(dlg.renderer()->height(), quarter ? 64 : 48);
        // The capture is the upright frame.
        QApplication::clipboard()->clear();
        dlg.onSaveToClipboard();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->image().size(), frame.size(), 10000);
        QVERIFY(isRed(QApplication::clipboard()->image().pixel(redAt)));
    }

    void userRotationTurnsWindow()
    {
        requirePlayer();
        VideoPlayDialog dlg;
        startDialog(dlg, m_clip);
        // Taken before the turn as the reference: afterwards the picture area must have the same
        // two sides swapped. The new size comes with later events, so it is polled.
        const QSize before = dlg.renderer()->size();
        dlg.onRotate();
        QCOMPARE(dlg.renderer()->orientation(), 270);
        QApplication::processEvents();
        QTRY_COMPARE_WITH_TIMEOUT(dlg.renderer()->size(), before.transposed(), 10000);
    }

    // The window follows each new file's video, not the one shown before it.
    void switchRefits()
    {
        requirePlayer();
        const QString tall = m_dir.filePath(QStringLiteral("tall.mp4"));
        // At 40 x 120 the clip differs from the first one in both directions, so a size kept from
        // the previous file would show.
        QVERIFY(runFfmpeg({"-f", "lavfi", "-i", "color=c=gray:s=40x120:d=1:r=10", "-c:v", "libx264", tall}));
        VideoPlayDialog dlg;
        startDialog(dlg, m_clip);
        // The window fits the first decoded frame, which may come a little after the start.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.renderer()->height(), 48, 10000);
        switchTo(dlg, tall);
        QTRY_COMPARE_WITH_TIMEOUT(dlg.renderer()->height(), 120, 10000);
        // The window may fit the new stream's size before its first frame is decoded.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.player()->lastFrame().size(), QSize(40, 120), 10000);
        QVERIFY(dlg.isFitted());
        switchTo(dlg, m_clip);
        // Going back must shrink the picture area from 120 to 48 again, so the window does not
        // simply keep the largest size seen.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.renderer()->height(), 48, 10000);
    }

    void resumePositions()
    {
        requirePlayer();
        // The stored positions outlive the dialog that wrote them, so entries of earlier tests are
        // removed first.
        VideoPlayDialog::resumePositions().clear();
        VideoPlayDialog dlg;
        startDialog(dlg, m_long);
        dlg.togglePlayPause();
        // Paused before seeking, so the position read below stays where the seek put it.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.player()->isPaused(), 10000);
        dlg.seekSlider()->setValue(2000); // too near the start: nothing kept
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(dlg.player()->position() - 2000) < 250, 10000);
        switchTo(dlg, m_clip);
        QVERIFY(!VideoPlayDialog::resumePositions().contains(m_long));

        switchTo(dlg, m_long);
        dlg.togglePlayPause();
        QTRY_VERIFY_WITH_TIMEOUT(dlg.player()->isPaused(), 10000);
        dlg.seekSlider()->setValue(6000);
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(dlg.player()->position() - 6000) < 250, 10000);
        // The position actually reached is remembered instead of the requested 6000, because a
        // seek can land slightly beside its target and the stored value is compared exactly.
        const qint64 left = dlg.player()->position();
        // Switching away keeps the position of the file that was left, not of the new one.
        switchTo(dlg, m_clip);
        // Gives late position reports of the new file time to arrive; they must not replace the
        // entry of the file that was left.
        QTest::qWait(50);
        QCOMPARE(VideoPlayDialog::resumePositions().value(m_long).toLongLong(), left);
        QVERIFY(!VideoPlayDialog::resumePositions().contains(m_clip));

        // Coming back starts there.
        switchTo(dlg, m_long);
        // The file is playing again by now and its position moves on, so it is compared with some
        // slack.
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(dlg.player()->position() - left) < 300, 10000);
    }

    void execFileStoresPosition()
    {
        requirePlayer();
        VideoPlayDialog::resumePositions().clear();
        VideoPlayDialog dlg;
        bool reached = false;
        QTimer poll;
        poll.setInterval(20);
        int phase = 0;
        // execFile does not return until the dialog closes, so this timer has to operate it from
        // inside its event loop. Phase 0 waits for playback and seeks, phase 1 waits for the
        // target and accepts, and phase 2 does nothing more.
        connect(&poll, &QTimer::timeout, &dlg, [&] {
            if (phase == 0 && !dlg.isStopped()) {
                dlg.seekSlider()->setValue(8000);
                phase = 1;
            } else if (phase == 1 && dlg.player()->position() >= 8000) {
                reached = true;
                dlg.accept();
                phase = 2;
            }
        });
        poll.start();
        // A way out if the target is never reached: after 15 seconds the dialog is rejected, so
        // the test fails instead of hanging. With the dialog as context the call is dropped once
        // the dialog is gone.
        QTimer::singleShot(15000, &dlg, &QDialog::reject);
        QVERIFY(dlg.execFile(m_long));
        QVERIFY(reached);
        // The video was not paused, so playback may have gone past 8000 before the dialog closed;
        // the stored value has only a lower limit.
        QVERIFY(VideoPlayDialog::resumePositions().value(m_long).toLongLong() >= 8000);
    }

    void audioOnly()
    {
        requirePlayer();
        VideoPlayDialog dlg;
        dlg.show();
        // startDialog cannot be used here, because it waits for a decoded frame and a sound file
        // never delivers one.
        dlg.onVideoChange(m_audio);
        QTRY_VERIFY_WITH_TIMEOUT(!dlg.isStopped(), 10000);
        // No video: the smallest window, 320 wide and as tall as the control bar.
        QTRY_COMPARE_WITH_TIMEOUT(dlg.width(), 320, 10000);
        QVERIFY(dlg.renderer()->height() <= 1);
        // The audio output opens after playback has started; the tone outlasts the test.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.volumeSlider()->isEnabled(), 10000);
        QVERIFY(dlg.muteButton()->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(dlg.audioTrackMenu()->actions().size(), 1, 10000);
        // A single unnamed track is listed under its index, counted from 0.
        QCOMPARE(dlg.audioTrackMenu()->actions().first()->text(), QStringLiteral("0"));

        // Up at 98 gives 100; muted shows 0 %.
        dlg.volumeSlider()->setValue(98);
        QTest::keyClick(&dlg, Qt::Key_Up);
        QCOMPARE(dlg.volumeSlider()->value(), 100);
        QVERIFY(dlg.osdFilter()->visible);
        QVERIFY(dlg.osdFilter()->text.endsWith(QLatin1String(" 100%")));
        QTest::keyClick(&dlg, Qt::Key_M);
        QVERIFY(dlg.muteButton()->isChecked());
        QVERIFY(dlg.osdFilter()->text.endsWith(QLatin1String(" 0%")));
        // The lower end is limited in the same way: one step down from 3 stops at 0.
        dlg.volumeSlider()->setValue(3);
        QTest::keyClick(&dlg, Qt::Key_Down);
        QCOMPARE(dlg.volumeSlider()->value(), 0);
        QCOMPARE(dlg.muteButton()->iconName(), QStringLiteral("playmin_volume"));
        QTest::keyClick(&dlg, Qt::Key_M);
        QCOMPARE(dlg.muteButton()->iconName(), QStringLiteral("playmin_volume02"));
        dlg.onClearOSD();
        QVERIFY(!dlg.osdFilter()->visible);
        // Frame steps need a video stream.
        const qint64 pos = dlg.player()->position();
        dlg.onNextFrame();
        QCOMPARE(dlg.player()->position(), pos);
    }

    void brokenFileReportsAndStaysResponsive()
    {
        requirePlayer();
        VideoPlayDialog dlg;
        dlg.show();
        QSignalSpy errors(dlg.player(), &MediaPlayer::error);
        dlg.onVideoChange(m_broken);
        QTRY_VERIFY_WITH_TIMEOUT(errors.count() > 0, 10000);
        // After an error the dialog counts as stopped, and the reason is shown to the user as text
        // over the picture.
        QVERIFY(dlg.isStopped());
        QVERIFY(dlg.osdFilter()->visible);
        QVERIFY(!dlg.osdFilter()->text.isEmpty());
        // The next good file still plays.
        switchTo(dlg, m_clip);
        QVERIFY(!dlg.osdFilter()->visible);
    }

    void navigationButtons()
    {
        // No clip is played here, so libmpv alone is enough and ffmpeg is not asked for.
        if (!MediaPlayer::isAvailable())
            QSKIP("libmpv does not initialise here");
        VideoPlayDialog dlg;
        // The dialog is never shown, so isVisible() would be false in both states. isHidden()
        // tells whether the button itself was hidden.
        QVERIFY(dlg.prevButton()->isHidden());
        dlg.onNavigationEnabled(true);
        QVERIFY(!dlg.prevButton()->isHidden());
        QSignalSpy nav(&dlg, &VideoPlayDialog::videonavigate);
        dlg.nextButton()->click();
        dlg.prevButton()->click();
        QCOMPARE(nav.count(), 2);
        // The signal carries the direction: 1 for the next video and -1 for the previous one.
        QCOMPARE(nav.at(0).at(0).toInt(), 1);
        QCOMPARE(nav.at(1).at(0).toInt(), -1);
    }

    void colourControlsOnlyWhenTesting_data()
    {
        QTest::addColumn<bool>("testing");
        QTest::newRow("testing") << true;
        QTest::newRow("normal") << false;
    }

    void colourControlsOnlyWhenTesting()
    {
        if (!MediaPlayer::isAvailable())
            QSKIP("libmpv does not initialise here");
        QFETCH(bool, testing);
        // The testing mode is global and has to be set before the dialog is constructed, as its
        // menu depends on it. The old value is put back right after construction, so a check that
        // fails later cannot leave the mode changed for other tests.
        const bool was = isTestingMode();
        setTestingMode(testing);
        VideoPlayDialog dlg;
        setTestingMode(was);
        QStringList titles;
        QMenu* colour = nullptr;
        for (QAction* a : dlg.contextMenu()->actions()) {
            titles << a->text();
            if (a->menu() && a->text() == QCoreApplication::translate("VideoPlayDialog", "color/color"))
                colour = a->menu();
        }
        QStringList expected = {QCoreApplication::translate("VideoPlayDialog", "av/speed"),
                                QCoreApplication::translate("VideoPlayDialog", "av/audiotrack")};
        if (testing)
            expected << QCoreApplication::translate("VideoPlayDialog", "color/color");
        expected << QCoreApplication::translate("VideoPlayDialog", "av/frame")
                 << QCoreApplication::translate("VideoPlayDialog", "rotate/rotate")
                 << QCoreApplication::translate("VideoPlayDialog", "viewer/showinfo");
        // Compares the order as well as the titles: the colour entry belongs between the audio
        // tracks and the frame steps.
        QCOMPARE(titles, expected);
        QCOMPARE(colour != nullptr, testing);
        if (!testing)
            return;
        // value(0) gives null for an empty menu and the cast keeps it null, so a missing entry
        // fails the next check instead of crashing.
        auto* action = qobject_cast<QWidgetAction*>(colour->actions().value(0));
        QVERIFY(action && action->defaultWidget());
        const QList<CoSliderBox*> boxes = action->defaultWidget()->findChildren<CoSliderBox*>();
        QCOMPARE(boxes.size(), 4);
        QCOMPARE(boxes.at(0)->slider()->label(), QCoreApplication::translate("VideoPlayDialog", "color/bright"));
        QCOMPARE(boxes.at(3)->slider()->label(), QCoreApplication::translate("VideoPlayDialog", "color/saturation"));
        for (CoSliderBox* box : boxes) {
            // The four colour controls share one range around 0, which is the neutral start value.
            QCOMPARE(box->minimum(), -100.0);
            QCOMPARE(box->maximum(), 100.0);
            QCOMPARE(box->value(), 0.0);
            // With tracking on, the value changes while the slider is dragged and not only on
            // release, so the picture can follow.
            QVERIFY(box->hasTracking());
            QCOMPARE(box->slider()->sliderType(), int(CoSlider::Bar));
        }
        QSignalSpy changed(boxes.at(0), &CoSliderBox::valueChanged);
        boxes.at(0)->setValue(40);
        QCOMPARE(changed.count(), 1);
    }

    void osdFilterContexts()
    {
        // A filter can be created and queried without a player, and its drawing context already
        // holds a green pen.
        OSDFilter f;
        QVERIFY(f.isSupported(0));
        QVERIFY(f.isSupported(4));
        QVERIFY(!f.isSupported(1));
        QCOMPARE(f.context()->pen.color(), QColor(Qt::green));
    }
};

// Builds the application object that the widgets and the clipboard need, then runs the slots. The
// moc include below is required because the Q_OBJECT class is declared in this source file and not
// in a header.
QTEST_MAIN(TestPlayer)
#include "tst_player.moc"
