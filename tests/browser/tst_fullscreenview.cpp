/*
 * Drives a whole FullScreenView with small generated pictures, through its methods, keys, button
 * clicks and mouse events, and checks the current row, the picture shown, panels, timers and
 * signals. Most tests go through open(), which builds a window and a view and waits for the
 * strip's model. The configuration is reset before each test and the window deleted after it.
 * Pictures are decoded in the background, so what depends on a decoded picture is waited for,
 * while rows and paths are compared at once. The screenshot test starts this same program again as
 * a child on a virtual screen, where runChild takes the place of the tests.
 */
#include "MetadataFixtures.h"

#include "browser/fullscreen/FullScreenListFrame.h"
#include "browser/fullscreen/FullScreenView.h"
#include "browser/player/GifPlayerWidget.h"
#include "browser/strip/TnListModel.h"
#include "browser/viewer/FullScreenAnimator.h"
#include "browser/zoomview/ImageZoomView.h"

#include "image/Exif.h"
#include "image/map/MapDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/ZoomNavigation.h"

#include "MapCloser.h"

#include "SlowPictures.h"
#include "TestSupport.h"

#include <QApplication>
#include <algorithm>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Passed by screenshot() and looked for by main(), so both must use this one constant.
const char* const ChildSwitch = "--under-xvfb";

// Writes n pictures of 320 x 240, each in one colour, and returns their paths in row order. The
// names s0, s1 and so on let a test tell the row from the picture shown. The colours repeat after
// four: s4 is red like s0.
QStringList makePictures(const QString& folder, int n)
{
    QDir().mkpath(folder);
    QStringList paths;
    static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < n; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("s%1.png").arg(i));
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(colours[i % 4]);
        image.save(path, "PNG");
        paths.append(path);
    }
    return paths;
}



// The child's whole work: shows a view, saves what the screen holds to the output file and returns
// 0 as exit code if that worked.
int runChild(const QString& output, const QString& folder)
{
    const QStringList files = makePictures(folder, 3);
    QWidget window;
    window.resize(400, 300);
    window.show();
    FullScreenView view(&window);
    // Starts at row 1, the green s1.png, which is the colour screenshot() counts.
    view.showFiles(files, 1, 0);
    QElapsedTimer timer;
    timer.start();
    // The decode runs in the background and needs the event loop, so this waits in short steps,
    // for 5 seconds at most.
    while (timer.elapsed() < 5000 && view.zoomView()->imageWidth() == 0)
        QTest::qWait(20);
    view.toggleInfo(true); // side panels, control box and details come in
    // Gives the panels time to finish sliding in before the picture is taken.
    QTest::qWait(900);
    // Read from the screen rather than rendered from the widget, so the view's real size and place
    // on the screen are tested too.
    const QPixmap shot = view.screen()->grabWindow(view.winId());
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

class TestFullScreenView : public QObject {
    Q_OBJECT
private:
    // Lives as long as the test object, so all tests write below the same folder.
    QTemporaryDir m_dir;
    QWidget* m_window = nullptr;
    FullScreenView* m_view = nullptr;
    // Numbers the picture folders, so that a test does not reuse a path from an earlier one.
    int m_n = 0;

    // Builds window and view, shows n new pictures from the given row on and returns their paths.
    // It waits up to 5 seconds until the strip's model has n rows, but not for the picture to be
    // decoded; a test that needs its size has to wait for imageWidth() itself.
    QStringList open(int n, int row)
    {
        const QStringList files = makePictures(m_dir.filePath(QString::number(m_n++)), n);
        m_window = new QWidget;
        m_window->resize(400, 300);
        m_view = new FullScreenView(m_window);
        m_view->showFiles(files, row, 0);
        QElapsedTimer timer;
        timer.start();
        while (m_view->thumbnailModel()->rowCount() != n && timer.elapsed() < 5000)
            QTest::qWait(10);
        return files;
    }
    // The current picture's name without folder and ending, such as "s2". Tests compare it right
    // after a step, so the path must change with the step and not with the end of the decode.
    QString shown() const { return QFileInfo(m_view->zoomView()->currentPath()).completeBaseName(); }

private slots:
    // Runs before each test and each data row, so that settings stored by one, such as the delete
    // confirmation or the transition effect, do not reach the next.
    void init() { CoConfigStore::reset(); }
    void cleanup()
    {
        // The view was built on this window and goes with it. Tests that make a window of their
        // own leave the pointer null, and deleting null does nothing. m_view is not reset, so it
        // may be used only after the running test has set it.
        delete m_window;
        m_window = nullptr;
    }
    void startRow_data();
    void startRow();
    void emptyListDoesNothing();
    void singleFileStays();
    void stepsAndJumps();
    void stripFollows();
    void slideshowTimer();
    void deleteWrapsAndCloses();
    void tapRevealsPanels();
    void finishedReportsLastFile();
    void leavingAPictureStopsItsDecode_data();
    void leavingAPictureStopsItsDecode();
    void gpsOpensMap_data();
    void gpsOpensMap();
    void gpsWithoutPosition();
    void navigatorFollowsCursorAndControls();
    void pointerRevealsPanels();
    void pressStopsSlideshowDoubleClickCloses();
    void transitionToggleIsStored();
    void gifEscapeKeepsView();
    void screenshot();
};

void TestFullScreenView::startRow_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("first");
    // A start row outside the list is moved to the nearest end: 9 of three files gives row 2, and
    // -3 gives row 0.
    QTest::newRow("beyond") << 9 << "s2";
    QTest::newRow("negative") << -3 << "s0";
    QTest::newRow("middle") << 1 << "s1";
}

void TestFullScreenView::startRow()
{
    QFETCH(int, row);
    QFETCH(QString, first);
    open(3, row);
    QCOMPARE(shown(), first);
    // Rows count from 0, the counter from 1: row 2 of three reads "3 / 3".
    QCOMPARE(m_view->counter()->text(), QStringLiteral("%1 / 3").arg(m_view->currentRow() + 1));
    QVERIFY(m_view->isVisible());
}

void TestFullScreenView::emptyListDoesNothing()
{
    QWidget window;
    FullScreenView view(&window);
    view.showFiles({}, 0, 0);
    QVERIFY(!view.isVisible());
    // Steps on an empty list never divide by zero.
    view.forward();
    view.backward();
    // Even row 0 does not exist in an empty list, so both jumps must be ignored.
    view.jumpTo(0, true);
    view.jumpTo(4, true);
    QCOMPARE(view.currentRow(), 0);
    QCOMPARE(view.counter()->text(), QString());
}

void TestFullScreenView::singleFileStays()
{
    open(1, 0);
    // With one file the next row is (0 + 1) % 1 = 0, the same picture again, and stepping back
    // ends there too.
    m_view->forward();
    QCOMPARE(m_view->currentRow(), 0);
    m_view->backward();
    QCOMPARE(shown(), QString("s0"));
}

void TestFullScreenView::stepsAndJumps()
{
    open(4, 0);
    m_view->forward();
    QCOMPARE(shown(), QString("s1"));
    // The loader's list gives the order of work: the picture on screen, then the next, then the
    // previous. For row 1 of four that is s1, s2, s0.
    QCOMPARE(m_view->zoomView()->loader()->paths(), QStringList({m_view->zoomView()->currentPath(),
        m_view->thumbnailModel()->filePaths().at(2), m_view->thumbnailModel()->filePaths().at(0)}));
    m_view->backward();
    m_view->backward();
    // From row 1 two steps back pass row 0 and end at the last row, 3.
    QCOMPARE(shown(), QString("s3")); // wraps
    m_view->jumpTo(3, false);
    QCOMPARE(shown(), QString("s3"));
    m_view->jumpTo(1, false);
    QCOMPARE(shown(), QString("s1"));
    QCOMPARE(m_view->counter()->text(), QString("2 / 4"));
    // Jumps outside 0 to 3 are ignored, not moved to the nearest end as the start row is.
    m_view->jumpTo(-1, true);
    m_view->jumpTo(4, true);
    QCOMPARE(m_view->currentRow(), 1);
    QCOMPARE(shown(), QString("s1"));
}

void TestFullScreenView::stripFollows()
{
    open(3, 0);
    // The strip and the view follow each other: first a step in the view moves the strip's index,
    // then a new index in the strip moves the view.
    m_view->forward();
    QCOMPARE(m_view->listFrame()->currentIndex().row(), 1);
    m_view->listFrame()->setCurrentIndex(m_view->thumbnailModel()->index(2, 0));
    QCOMPARE(m_view->currentRow(), 2);
    QCOMPARE(shown(), QString("s2"));
}

void TestFullScreenView::slideshowTimer()
{
    open(3, 0);
    // The first picture has to be there before the slideshow starts, since the short first
    // interval of 500 ms is checked right after the click.
    QTRY_VERIFY_WITH_TIMEOUT(m_view->zoomView()->imageWidth() > 0, 10000);
    m_view->slideshowButton()->click();
    QVERIFY(m_view->isSlideshowRunning());
    QCOMPARE(m_view->slideshowTimer()->interval(), 500);
    QVERIFY(m_view->slideshowTimer()->isActive());
    QCOMPARE(m_view->zoomView()->transitionDuration(), 1500);
    // Shorten the wait: the tick steps forward, the next picture re-arms with the stay time.
    m_view->slideshowTimer()->start(20);
    QTRY_COMPARE(m_view->currentRow(), 1);
    // The stay time is set once the next picture has arrived, hence the long wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->slideshowTimer()->interval(), 3300, 10000);
    QVERIFY(m_view->slideshowTimer()->isActive());
    m_view->onSlideshowSpeedChanged(QStringLiteral("slow"));
    // A new speed holds at once, not from the next picture on.
    QCOMPARE(m_view->slideshowTimer()->interval(), 8000);
    m_view->handleKey(Qt::Key_Space);
    QVERIFY(!m_view->isSlideshowRunning());
    QVERIFY(!m_view->slideshowTimer()->isActive());
    // Stopping brings back the short transition used for steps by hand.
    QCOMPARE(m_view->zoomView()->transitionDuration(), 350);
}

void TestFullScreenView::deleteWrapsAndCloses()
{
    // With the confirmation on, a dialog would wait for an answer nobody gives here.
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
    const QStringList files = open(2, 1);
    QSignalSpy changed(m_view, &FullScreenView::fileChanged);
    QSignalSpy finished(m_view, &FullScreenView::finished);
    // Action 16 deletes the current file, on disk and in the strip.
    QVERIFY(m_view->handleAction(16));
    QVERIFY(!QFileInfo::exists(files[1]));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_view->thumbnailModel()->rowCount(), 1);
    QCOMPARE(m_view->currentRow(), 0); // the last file's successor is the first
    QCOMPARE(shown(), QString("s0"));
    // Deleting the last remaining file leaves nothing to show, so the view closes and reports it
    // once.
    QVERIFY(m_view->handleAction(16));
    QCOMPARE(finished.count(), 1);
    QVERIFY(!m_view->isVisible());
}

void TestFullScreenView::tapRevealsPanels()
{
    open(2, 0);
    QVERIFY(!m_view->sideAnimator()->isVisible());
    m_view->toggleInfo(true);
    QVERIFY(m_view->sideAnimator()->isVisible());
    QVERIFY(m_view->controlAnimator()->isVisible());
    QVERIFY(m_view->detailAnimator()->isVisible());
    QVERIFY(m_view->infoHideTimer()->isActive());
    QCOMPARE(m_view->infoHideTimer()->interval(), 3000);
    // Shortens the wait after the real interval of 3000 ms has been checked.
    m_view->infoHideTimer()->start(20);
    QTRY_VERIFY(!m_view->sideAnimator()->isVisible());
    // Checked without a further wait: the side panels, the control box and the cursor go together.
    QVERIFY(!m_view->controlAnimator()->isVisible());
    QVERIFY(m_view->detailAnimator()->isVisible()); // the details stay
    QVERIFY(!m_view->isCursorVisible());
}

// The picture the view no longer wants stops decoding inside its decoder, whether the view moves
// on past it or closes.
void TestFullScreenView::leavingAPictureStopsItsDecode_data()
{
    QTest::addColumn<bool>("closing");
    QTest::newRow("moving on") << false;
    QTest::newRow("closing") << true;
}

void TestFullScreenView::leavingAPictureStopsItsDecode()
{
    QFETCH(bool, closing);
    const QString folder = m_dir.filePath(QStringLiteral("slow-%1").arg(m_n++));
    // With the slow picture put in front there are five rows: slow, s0, s1, s2, s3.
    QStringList files = makePictures(folder, 4);
    const QString slow = QDir(folder).filePath(QStringLiteral("slow.png"));
    {
        // The inner block closes the file, so its bytes are on disk before the view reads it.
        QFile f(slow);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(TestSupport::slowBluePng());
    }
    files.prepend(slow);
    m_window = new QWidget;
    m_window->resize(400, 300);
    m_view = new FullScreenView(m_window);
    // Both spies are set before showFiles() starts the decode, so no early signal is missed. That
    // is why this test does not use open().
    QSignalSpy cancelled(m_view->zoomView()->loader(), &ImageZoomViewLoader::decodeCancelled);
    QSignalSpy loaded(m_view->zoomView()->loader(), &ImageZoomViewLoader::loaded);
    m_view->showFiles(files, 0, 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->zoomView()->currentPath(), slow, 10000);
    if (closing)
        m_view->close();
    else
        m_view->jumpTo(2, false); // neither the picture nor a neighbour of it
    // Other pictures may be cancelled too, so the signals are searched for the slow path instead
    // of counted.
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(cancelled.begin(), cancelled.end(),
                                         [&](const QList<QVariant>& a) { return a.at(0).toString() == slow; }),
                             30000);
    for (const QList<QVariant>& a : qAsConst(cancelled)) {
        // The slow picture must have ended as cancelled, not with a decoding error.
        if (a.at(0).toString() == slow)
            QCOMPARE(a.at(1).toString(), QStringLiteral("image/cancelled"));
    }
    // A cancelled picture must not be delivered as loaded as well.
    for (const QList<QVariant>& a : qAsConst(loaded))
        QVERIFY(a.at(0).value<ImageZoomViewImageData>().path != slow);
}

void TestFullScreenView::finishedReportsLastFile()
{
    const QStringList files = open(3, 0);
    QSignalSpy finished(m_view, &FullScreenView::finished);
    m_view->forward();
    m_view->handleKey(Qt::Key_Escape);
    QCOMPARE(finished.count(), 1);
    // The receiver gets the file that was on screen last, here s1 after one step, not the one the
    // view was opened with.
    QCOMPARE(finished.first().at(0).toString(), files[1]);
    QCOMPARE(finished.first().at(1).toInt(), 0);
    // After closing, reset() lets go of the picture's path too.
    m_view->reset();
    QVERIFY(m_view->zoomView()->currentPath().isEmpty());
}

void TestFullScreenView::gpsOpensMap_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("showGps");
    QTest::addColumn<int>("result");
    // A result of 0 closes the map, 1 leaves it through its web button.
    QTest::newRow("button, closed") << "button" << true << 0;
    QTest::newRow("button, web") << "button" << true << 1;
    // Hiding the badge takes away just the button; the key and the action still open the map.
    QTest::newRow("key G, badge off") << "key" << false << 0;
    QTest::newRow("action 37, badge off, web") << "action" << false << 1;
}

void TestFullScreenView::gpsOpensMap()
{
    QFETCH(QString, trigger);
    QFETCH(bool, showGps);
    QFETCH(int, result);
    // The map page is asked of a local port that answers nothing: no traffic leaves the machine.
    CoConfigStore::setValue(QStringLiteral("System/MapUrl"), QStringLiteral("https://127.0.0.1:9"));
    const QString folder = m_dir.filePath(QStringLiteral("gps%1").arg(m_n++));
    const QString path = Fixtures::writeGpsJpeg(folder, QSize(320, 240), 10, 30, 20, 15);
    // The position is read back from the file, so the address expected below is built from the
    // values as stored in the Exif data, with their rounding.
    const IMG::ExifGpsTag gps = IMG::Exif(path).gpsTag();
    QVERIFY(gps.valid);
    m_window = new QWidget;
    m_window->resize(400, 300);
    m_view = new FullScreenView(m_window);
    m_view->onShowGPSChanged(showGps);
    m_view->showFiles({path, makePictures(folder, 1).first()}, 0, 0);
    // The position becomes known with the decoded picture, so the button must not be usable before
    // that.
    QVERIFY(!m_view->gpsButton()->isEnabled()); // nothing on screen yet
    QTRY_VERIFY_WITH_TIMEOUT(m_view->gpsButton()->isEnabled(), 10000);
    QCOMPARE(m_view->zoomView()->currentPath(), path);
    // The setting decides whether the button is seen, not whether it is enabled.
    QCOMPARE(m_view->gpsButton()->isVisible(), showGps);
    m_view->slideshowButton()->click();
    QVERIFY(m_view->isSlideshowRunning());

    QSignalSpy finished(m_view, &FullScreenView::finished);
    // Has to exist before the trigger. What it has seen is compared below without a wait, so the
    // map must have opened and been dealt with by the time the trigger returns.
    MapCloser closer(result, true);
    if (trigger == QLatin1String("button"))
        m_view->gpsButton()->click();
    else if (trigger == QLatin1String("key"))
        QVERIFY(m_view->handleKey(Qt::Key_G));
    else
        QVERIFY(m_view->handleAction(37));

    QCOMPARE(closer.seen, 1);
    QCOMPARE(closer.parent, m_view->window());
    QVERIFY(!m_view->isSlideshowRunning()); // a running slideshow stops for the map
    // The browser is expected to get an address only when the web button was used and the address
    // is valid; in the other cases none may be opened.
    if (closer.viaWebButton && MapDialog::mapUrl(gps.latitude, gps.longitude).isValid())
        QTRY_COMPARE(closer.browser.urls, QList<QUrl>{MapDialog::mapUrl(gps.latitude, gps.longitude)});
    else
        QVERIFY(closer.browser.urls.isEmpty());
    // The web button leaves full screen; closing the map keeps it.
    QCOMPARE(finished.count(), result == 1 ? 1 : 0);
    QCOMPARE(m_view->isVisible(), result != 1);
    // The dialog may be destroyed later through the event loop, so its end is waited for.
    QTRY_VERIFY(closer.dialog.isNull());
}

void TestFullScreenView::gpsWithoutPosition()
{
    open(2, 0);
    // The badge is switched on, so it is the missing position alone that keeps the button hidden.
    m_view->onShowGPSChanged(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->zoomView()->imageWidth() > 0, 10000);
    // Waits until the new picture has fully taken over, so that the button's final state is tested
    // and not the one before it.
    QTRY_VERIFY(!m_view->zoomView()->isInTransition());
    QVERIFY(!m_view->gpsButton()->isEnabled());
    QVERIFY(!m_view->gpsButton()->isVisible());
    MapCloser closer(0);
    m_view->handleKey(Qt::Key_G);
    m_view->handleAction(37);
    m_view->gpsButton()->click();
    // A map opened through the event loop would appear in this time and be counted.
    QTest::qWait(60);
    QCOMPARE(closer.seen, 0);
    QVERIFY(m_view->isVisible());
}

void TestFullScreenView::navigatorFollowsCursorAndControls()
{
    // Larger than the screen, so that it can be zoomed past the fit.
    const QString folder = m_dir.filePath(QStringLiteral("large"));
    QDir().mkpath(folder);
    const QString large = QDir(folder).filePath(QStringLiteral("large.png"));
    QImage image(2400, 1800, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(large, "PNG"));
    m_window = new QWidget;
    m_view = new FullScreenView(m_window);
    m_view->showFiles({large}, 0, 0);
    ImageZoomView* zoom = m_view->zoomView();
    QTRY_VERIFY_WITH_TIMEOUT(zoom->imageWidth() > 0 && !zoom->isInTransition(), 10000);
    // The navigator shows when three things hold: the picture is zoomed past the fit, the cursor
    // is visible and the control box is not. The steps below change one of them at a time.
    QVERIFY(!m_view->navigator()->isVisible()); // at fit size
    zoom->setScale(zoom->maxScale());
    // Makes sure the picture really goes past the fit; without that the checks on the navigator
    // would say nothing.
    QVERIFY(zoom->scale() > zoom->screenScale());
    QVERIFY(m_view->navigator()->isVisible());
    m_view->hideCursor();
    QVERIFY(!m_view->navigator()->isVisible());
    m_view->showCursor(false);
    QVERIFY(m_view->navigator()->isVisible());
    m_view->controlAnimator()->setVisible(true, false);
    QVERIFY(!m_view->navigator()->isVisible());
    m_view->controlAnimator()->setVisible(false, false);
    QVERIFY(m_view->navigator()->isVisible());
}

namespace {

// Sends a mouse move without buttons straight to the widget. sendEvent() returns after the event
// has been handled, so the result can be checked in the next line, and the real pointer stays
// where it is.
void moveOver(QWidget* widget, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

void TestFullScreenView::pointerRevealsPanels()
{
    open(2, 0);
    QWidget* picture = m_view->zoomView();
    const int W = m_view->width(), H = m_view->height();
    QVERIFY(!m_view->controlAnimator()->isVisible());
    // Only the lowest fifth of the control box's area brings it up.
    const QRect box = m_view->controlAnimator()->targetGeometry(m_view->findChild<QFrame*>(QStringLiteral("controlbox")));
    // Guards the next step: two pixels below the top must lie well above the lowest fifth. In a
    // box 100 high that fifth starts at row 80.
    QVERIFY(box.height() > 10);
    moveOver(picture, QPoint(W / 2, box.top() + 2));
    QVERIFY(!m_view->controlAnimator()->isVisible());
    moveOver(picture, QPoint(W / 2, H - 2));
    QVERIFY(m_view->controlAnimator()->isVisible());
    // The same point that did not bring the box up a moment ago now keeps it, so the area for
    // staying is larger than the one for showing.
    moveOver(picture, QPoint(W / 2, box.top() + 2));
    QVERIFY(m_view->controlAnimator()->isVisible()); // stays while over the box
    moveOver(picture, QPoint(W / 2, H / 2));
    QVERIFY(!m_view->controlAnimator()->isVisible());
    QVERIFY(!m_view->sideAnimator()->isVisible());
    // One pixel inside the left edge, then the same at the right; either edge brings up the side
    // panels.
    moveOver(picture, QPoint(1, H / 2));
    QVERIFY(m_view->sideAnimator()->isVisible());
    moveOver(picture, QPoint(W - 1, H / 2));
    QVERIFY(m_view->sideAnimator()->isVisible());
    moveOver(picture, QPoint(W / 2, H / 2));
    QVERIFY(!m_view->sideAnimator()->isVisible());
    // The pointer hides after a while without movement and comes back with it.
    QVERIFY(m_view->isCursorVisible());
    m_view->hideCursor();
    // Five pixels from the last position, so that it counts as a real movement.
    moveOver(picture, QPoint(W / 2, H / 2 + 5));
    QVERIFY(m_view->isCursorVisible());
}

void TestFullScreenView::pressStopsSlideshowDoubleClickCloses()
{
    open(3, 0);
    QSignalSpy finished(m_view, &FullScreenView::finished);
    m_view->slideshowButton()->click();
    QVERIFY(m_view->isSlideshowRunning());
    QWidget* picture = m_view->zoomView();
    const QPoint centre = picture->rect().center();
    // The press alone stops the slideshow, before any release, and the hand closes as if to drag
    // the picture.
    QTest::mousePress(picture, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(!m_view->isSlideshowRunning());
    QCOMPARE(m_view->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(picture, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(m_view->cursor().shape(), Qt::OpenHandCursor);
    // A single press and release leaves the view open; closing takes the double click below.
    QCOMPARE(finished.count(), 0);
    QTest::mouseDClick(picture, Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(finished.count(), 1);
    QVERIFY(!m_view->isVisible());
}

void TestFullScreenView::transitionToggleIsStored()
{
    // Stored before the view is built, so that it starts with this effect.
    CoConfigStore::setValue(QStringLiteral("FullScreen/TransitionEffect"), QStringLiteral("slide"));
    open(2, 0);
    QCOMPARE(m_view->zoomView()->transitionEffect(), QStringLiteral("slide"));
    // The first press stores "none", the second has to bring back the effect used before and not
    // some default.
    m_view->handleKey(Qt::Key_T);
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("FullScreen/TransitionEffect")), QStringLiteral("none"));
    m_view->handleKey(Qt::Key_T);
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("FullScreen/TransitionEffect")), QStringLiteral("slide"));
    // Stepping by key uses the short transition, the slideshow's own one comes back with it.
    m_view->slideshowButton()->click();
    QCOMPARE(m_view->zoomView()->transitionDuration(), 1500);
    m_view->handleKey(Qt::Key_Right);
    QCOMPARE(m_view->currentRow(), 1);
    QCOMPARE(m_view->zoomView()->transitionDuration(), 1500);
    // The step by key has set the timer to the full stay time, in place of the 500 ms of the
    // slideshow's start.
    QCOMPARE(m_view->slideshowTimer()->interval(), 3300);
}

void TestFullScreenView::gifEscapeKeepsView()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    const QString folder = m_dir.filePath(QStringLiteral("gif"));
    QDir().mkpath(folder);
    const QString gif = QDir(folder).filePath(QStringLiteral("anim.gif"));
    QProcess p;
    // One second at 10 frames a second, so the GIF has several frames and counts as an animation.
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=40x30:d=1:r=10", gif});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        QSKIP("ffmpeg could not make a GIF");
    m_window = new QWidget;
    m_window->resize(400, 300);
    m_view = new FullScreenView(m_window);
    // The second file gives the Right key somewhere to go; with one file the row would stay 0
    // anyway.
    m_view->showFiles({gif, makePictures(folder, 1).first()}, 0, 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->playButton()->isVisible(), 10000);
    QCOMPARE(m_view->playButton()->property("_format").toString(), QStringLiteral("gif"));
    m_view->slideshowButton()->click();
    m_view->playButton()->click();
    QVERIFY(!m_view->isSlideshowRunning());
    QVERIFY(m_view->gifPlayer() && m_view->gifPlayer()->isVisible());
    // The player covers the whole view.
    QCOMPARE(m_view->gifPlayer()->geometry(), m_view->rect());
    // While the GIF plays only Escape counts: it stops the GIF, the view stays.
    m_view->handleKey(Qt::Key_Right);
    m_view->handleKey(Qt::Key_Return);
    QCOMPARE(m_view->currentRow(), 0);
    QVERIFY(m_view->isVisible());
    m_view->handleKey(Qt::Key_Escape);
    // The player may need a moment to stop, so its end is waited for.
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->gifPlayer()->isVisible(), 10000);
    QVERIFY(m_view->isVisible());
    // With the player gone, Escape has its usual meaning again and closes the view.
    m_view->handleKey(Qt::Key_Escape);
    QVERIFY(!m_view->isVisible());
}

void TestFullScreenView::screenshot()
{
    DMX_REQUIRE_XVFB();
    const QString output = TestSupport::screenshotPath(QStringLiteral("fullscreen.png"), m_dir.path());
    // The child gets the switch, the output path and a folder for its pictures, the last two being
    // what runChild takes.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("800x600x24"),
                                      {QString::fromLatin1(ChildSwitch), output, m_dir.filePath(QStringLiteral("shot"))}));
    const QImage shot(output);
    QVERIFY(!shot.isNull());
    QCOMPARE(shot.size(), QSize(800, 600)); // covers the screen
    // The second file (green) is on screen.
    int green = 0;
    // Every fourth pixel both ways gives 200 x 150 = 30000 samples. A bound of 1000 leaves room
    // for panels and background around the green.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            green += (c.green() > 200 && c.red() < 60 && c.blue() < 60) ? 1 : 0;
        }
    QVERIFY2(green > 1000, qPrintable(QString::number(green)));
}

// Takes the place of QTEST_MAIN because the program has two roles: with the switch it runs
// runChild, otherwise the tests.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestFullScreenView>(argc, argv, ChildSwitch, runChild);
}

#include "tst_fullscreenview.moc"
