/*
 * Drives LoupeView through its calls, keys, action numbers and synthetic events, then reads back
 * its panes, the current row, the preload order and the emitted signals. Most cases go through
 * setUpList(), which writes coloured pictures, lists them in a plain item model and opens a loupe
 * over that model and a selection model. Pictures arrive while the event loop runs, so checks that
 * depend on them poll with QTRY macros instead of comparing at once. The screenshot case works
 * across two processes: a child started under Xvfb runs runChild() and saves a picture of the
 * window, and the parent counts the colours in it.
 */
#include "MetadataFixtures.h"

#include "browser/files/ImageFileModel.h"
#include "browser/fullscreen/FullScreenControlFrame.h"
#include "browser/fullscreen/FullScreenSideView.h"
#include "browser/loupe/LoupeView.h"
#include "browser/loupe/LoupeZoomView.h"
#include "browser/player/GifPlayerWidget.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/viewer/FullScreenAnimator.h"
#include "browser/viewer/ImageInfoView.h"
#include "browser/zoomview/ImageZoomViewLoader.h"

#include "image/Exif.h"
#include "common/fs/PathInfo.h"
#include "image/map/MapDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/ZoomNavigation.h"

#include "MapCloser.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Used twice, by screenshot() to start the child and by main() to recognise it, so both have to
// take it from here.
const char* const ChildSwitch = "--under-xvfb";

// A list model like the viewer's: path in role 258, file record in role 261.
void fillModel(QStandardItemModel& model, const QStringList& paths, const QList<int>& fileTypes = {})
{
    // Clearing resets the model, and a selection model on it loses its current index. Whoever
    // refills a list that is in use has to set the current row again.
    model.clear();
    for (int i = 0; i < paths.size(); ++i) {
        auto* item = new QStandardItem(QFileInfo(paths[i]).fileName());
        item->setData(paths[i], Qt::UserRole + 2);
        FileItem fi(paths[i]);
        // Files beyond the end of fileTypes get type 1, so leaving the list out makes every file
        // type 1.
        fi.fileType = fileTypes.value(i, 1);
        item->setData(QVariant::fromValue(fi), Qt::UserRole + 5);
        model.appendRow(item);
    }
}

// Writes p0.png, p1.png and so on into a folder that must already exist, and returns their paths
// in that order. The tests identify files by these base names, and the screenshot relies on p0
// being red and p1 green. With n = 0 the result is an empty list. Existing files of the same name
// are overwritten, which brings back pictures an earlier test deleted.
QStringList makePictures(const QString& folder, int n, QSize size = QSize(160, 120))
{
    QStringList paths;
    static const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};
    for (int i = 0; i < n; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("p%1.png").arg(i));
        QImage image(size, QImage::Format_RGB32);
        // Six colours repeat, so p6 would be red again like p0.
        image.fill(colours[i % 6]);
        image.save(path, "PNG");
        paths.append(path);
    }
    return paths;
}



// Body of the screenshot child: shows the first two of three pictures side by side and saves what
// is really on the screen. The return value becomes 0 when the image was written and 1 when it was
// not; whether the panes look right is left to the parent.
int runChild(const QString& output, const QString& folder)
{
    QDir().mkpath(folder);
    const QStringList paths = makePictures(folder, 3, QSize(400, 300));
    QStandardItemModel model;
    fillModel(model, paths);
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The page is declared before the loupe, so the loupe is destroyed first and leaves its
    // parent. The other way round the page would delete a child that lives on the stack.
    QWidget page;
    page.resize(900, 600);
    LoupeView loupe(&model, &selection, nullptr, &page);
    page.show();
    loupe.open();
    loupe.setPaneCount(2);
    QElapsedTimer timer;
    timer.start();
    // Ends when both panes have a picture or after five seconds. The shot is taken in either case,
    // and a pane that stayed empty then shows up in the parent's colour count.
    while (timer.elapsed() < 5000
        && (loupe.pane(0)->imageWidth() == 0 || loupe.pane(1)->imageWidth() == 0))
        QTest::qWait(20);
    QTest::qWait(600); // transitions and spinner settle
    // Grabs from the screen rather than rendering the widget, so the shot holds what the window
    // system displays.
    const QPixmap shot = page.screen()->grabWindow(page.winId());
    return shot.save(output, "PNG") ? 0 : 1;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data supplies
// the rows for the test of the same name, and cleanup() runs after each row. The temporary folder
// and the settings in CoConfigStore outlive a single test; the page, the loupe and the selection
// model do not.
class TestLoupe : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QStandardItemModel m_model;
    // The selection model and the page have no parent and are deleted by hand. The loupe is a
    // child of the page and goes with it.
    QItemSelectionModel* m_selection = nullptr;
    QWidget* m_page = nullptr;
    LoupeView* m_loupe = nullptr;

    // Builds a fresh loupe over n new pictures with one pane and row 0 as current; with n = 0
    // there is no current row. It can be called twice in one test, but pointers and spies taken
    // from the first loupe are of no use after the second call.
    void setUpList(int n, const QList<int>& types = {})
    {
        // The old page goes first, and the loupe with it, so that no view is still attached while
        // the model is cleared and the selection model deleted.
        delete m_page;
        m_page = nullptr;
        // The folder is named after the count, so lists of different length do not mix their
        // files.
        const QString folder = m_dir.filePath(QString::number(n));
        QDir().mkpath(folder);
        fillModel(m_model, makePictures(folder, n), types);
        delete m_selection;
        m_selection = new QItemSelectionModel(&m_model);
        if (n > 0)
            m_selection->setCurrentIndex(m_model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        m_page = new QWidget;
        m_page->resize(800, 500);
        m_loupe = new LoupeView(&m_model, m_selection, nullptr, m_page);
        m_page->show();
        m_loupe->open();
    }
    // Gives an empty string for a pane without a file. Joined results such as "p0p1" therefore
    // check the content and the order of the panes in one comparison.
    QString shown(int pane) const { return QFileInfo(m_loupe->pane(pane)->currentPath()).completeBaseName(); }
    // Keeps the order of the preload list, because the tests check which file comes first and not
    // just which files are in it.
    QStringList preloadNames() const
    {
        QStringList names;
        for (const QString& p : m_loupe->preloadList())
            names.append(QFileInfo(p).completeBaseName());
        return names;
    }

private slots:
    void cleanup()
    {
        // The page is deleted before the selection model, since the loupe inside it works on that
        // model.
        delete m_page;
        m_page = nullptr;
        delete m_selection;
        m_selection = nullptr;
    }
    void emptyList();
    void oneFileTwoPanes();
    void twoFilesTwoPanes();
    void manyFilesTwoPanes();
    void wrapsAround();
    void videoNavigation();
    void stepsWithinPanes();
    void keys();
    void panesZoomTogether();
    void twoToOneKeepsFit();
    void paneOverlays();
    void gpsOpensMap_data();
    void gpsOpensMap();
    void deleteKeepsPosition();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void controlCommands();
    void twoPaneArrowsAndFlagMenu();
    void unpinnedInfoFollowsHover();
    void gifSpaceStopsGif();
    void gpsWithoutPosition_data();
    void gpsWithoutPosition();
    void screenshot();
};

// With no files, stepping either way has to be harmless: there is no path, nothing to preload and
// no marked pane.
void TestLoupe::emptyList()
{
    setUpList(0);
    QCOMPARE(m_loupe->counter()->text(), QString());
    QVERIFY(!m_loupe->bottomBar()->isEnabled());
    QVERIFY(m_loupe->pane(0)->currentPath().isEmpty());
    m_loupe->forward(false);
    m_loupe->backward(true);
    QVERIFY(m_loupe->preloadList().isEmpty());
    QVERIFY(!m_loupe->pane(0)->isSelected());
}

// The second pane has no file to show, so the marker must not move there. From row 0 a step in
// either direction comes back to pane 0.
void TestLoupe::oneFileTwoPanes()
{
    setUpList(1);
    m_loupe->setPaneCount(2);
    QCOMPARE(shown(0), QString("p0"));
    QVERIFY(m_loupe->pane(1)->currentPath().isEmpty());
    m_loupe->forward(false);
    QCOMPARE(m_loupe->activePane(), 0);
    m_loupe->backward(false);
    QCOMPARE(m_loupe->activePane(), 0);
    QCOMPARE(m_loupe->counter()->text(), QString("1 / 1"));
}

// Both files are in view, so the marker goes round: pane 0, 1, then 0 again, and one step back
// from pane 0 lands on pane 1. The current row follows it.
void TestLoupe::twoFilesTwoPanes()
{
    setUpList(2);
    m_loupe->setPaneCount(2);
    QCOMPARE(shown(0), QString("p0"));
    QCOMPARE(shown(1), QString("p1"));
    m_loupe->forward(false);
    QCOMPARE(m_loupe->activePane(), 1);
    QCOMPARE(m_selection->currentIndex().row(), 1);
    m_loupe->forward(false);
    QCOMPARE(m_loupe->activePane(), 0);
    QCOMPARE(m_selection->currentIndex().row(), 0);
    m_loupe->backward(false);
    QCOMPARE(m_loupe->activePane(), 1);
    QVERIFY(m_loupe->pane(1)->isSelected());
    QVERIFY(!m_loupe->pane(0)->isSelected());
}

void TestLoupe::manyFilesTwoPanes()
{
    setUpList(5);
    m_loupe->setPaneCount(2);
    QCOMPARE(shown(0) + shown(1), QString("p0p1"));
    // The two files in view come first, then the next one, p2, and the one before p0, which is p4
    // because the list of five wraps.
    QCOMPARE(preloadNames(), QStringList({"p0", "p1", "p2", "p4"}));
    // Right within the panes only moves the marker.
    m_loupe->forward(false);
    QCOMPARE(m_loupe->activePane(), 1);
    QCOMPARE(m_selection->currentIndex().row(), 1);
    QCOMPARE(preloadNames(), QStringList({"p0", "p1", "p2", "p4"}));
    // The next one shifts both panes by one file, the direction of travel first.
    m_loupe->forward(false);
    QCOMPARE(m_loupe->activePane(), 1);
    QCOMPARE(m_selection->currentIndex().row(), 2);
    QCOMPARE(shown(0) + shown(1), QString("p1p2"));
    // The current file leads, followed by p3 ahead of it. Then come p1 from the other pane and p0
    // behind that.
    QCOMPARE(preloadNames(), QStringList({"p2", "p3", "p1", "p0"}));
    // With true the panes themselves shift, even though the marker stands in the second pane and
    // could have moved to the first. Row 2 becomes row 1, and the view goes from p1p2 to p0p1.
    m_loupe->backward(true);
    QCOMPARE(shown(0) + shown(1), QString("p0p1"));
    // Now travelling backwards: the current p1, then p0, then p4 past the start of the list, and
    // last p2 on the far side.
    QCOMPARE(preloadNames(), QStringList({"p1", "p0", "p4", "p2"}));
    QCOMPARE(m_loupe->counter()->text(), QString("2 / 5"));
    QCOMPARE(m_loupe->loader()->paths().size(), 4);
}

// One pane over three files: back from row 0 gives row 2, and forward from there gives row 0. The
// preload list then names each file once, although the next and the previous file are both found
// by wrapping.
void TestLoupe::wrapsAround()
{
    setUpList(3);
    m_loupe->backward(true);
    QCOMPARE(m_selection->currentIndex().row(), 2);
    QCOMPARE(shown(0), QString("p2"));
    m_loupe->forward(true);
    QCOMPARE(shown(0), QString("p0"));
    QCOMPARE(preloadNames(), QStringList({"p0", "p1", "p2"}));
}

// A list no longer than the panes never moves: every step, by file or by video, moves the marker.
void TestLoupe::stepsWithinPanes()
{
    // Type 2 for all three files makes each of them a stop for the video steps as well.
    setUpList(3, {2, 2, 2});
    m_loupe->setPaneCount(3);
    // Each entry holds a step and the pane it must end on, starting from pane 0. As pane i shows
    // row i throughout, the same number is also the expected row.
    const QList<std::pair<std::function<void()>, int>> steps{
        {[this] { m_loupe->forward(false); }, 1},
        {[this] { m_loupe->backward(true); }, 0},
        {[this] { m_loupe->backward(false); }, 2},
        {[this] { m_loupe->forwardVideo(); }, 0},
        {[this] { m_loupe->backwardVideo(); }, 2},
    };
    for (const auto& step : steps) {
        step.first();
        QCOMPARE(m_loupe->activePane(), step.second);
        QCOMPARE(m_selection->currentIndex().row(), step.second);
        QCOMPARE(shown(0) + shown(1) + shown(2), QString("p0p1p2"));
    }
}

void TestLoupe::videoNavigation()
{
    // Types 2 and 3 are stops, type 1 is passed over. The steps from row 0 therefore land on rows
    // 1 and 4, and then on 1 again.
    setUpList(5, {1, 2, 1, 1, 3});
    QSignalSpy change(m_loupe, &LoupeView::videoChange);
    m_loupe->forwardVideo();
    QCOMPARE(m_selection->currentIndex().row(), 1);
    m_loupe->forwardVideo();
    QCOMPARE(m_selection->currentIndex().row(), 4);
    m_loupe->forwardVideo();
    QCOMPARE(m_selection->currentIndex().row(), 1); // wraps past the end
    QCOMPARE(change.count(), 3);
    QSignalSpy enabled(m_loupe, &LoupeView::videoNavigationEnabled);
    m_loupe->updateVideoNavigation();
    QCOMPARE(enabled.count(), 1);
    QVERIFY(enabled.first().first().toBool());

    // A list with a single stop that is already current: the search comes back to where it
    // started, so the row stays and no change is reported. The new loupe needs its own spy.
    setUpList(3, {1, 2, 1});
    QSignalSpy single(m_loupe, &LoupeView::videoChange);
    m_selection->setCurrentIndex(m_model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    m_loupe->forwardVideo();
    QCOMPARE(m_selection->currentIndex().row(), 1);
    QCOMPARE(single.count(), 0);
}

void TestLoupe::keys()
{
    setUpList(3);
    QSignalSpy finished(m_loupe, &LoupeView::finished);
    m_loupe->handleKey(Qt::Key_Right);
    QCOMPARE(m_selection->currentIndex().row(), 1);
    m_loupe->handleKey(Qt::Key_Left);
    QCOMPARE(m_selection->currentIndex().row(), 0);
    m_loupe->handleKey(Qt::Key_Space);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(0).toInt(), 0);
    QCOMPARE(QFileInfo(finished.first().at(1).toString()).fileName(), QString("p0.png"));
    // A known action returns true and an unknown number such as 77 returns false. The code passed
    // on with finished() is separate from the action number: action 3 reports 4.
    QVERIFY(m_loupe->handleAction(3));
    QCOMPARE(finished.last().at(0).toInt(), 4);
    QVERIFY(!m_loupe->handleAction(77));
}

void TestLoupe::panesZoomTogether()
{
    setUpList(3);
    m_loupe->setPaneCount(2);
    LoupeZoomView* a = m_loupe->pane(0);
    LoupeZoomView* b = m_loupe->pane(1);
    // Both pictures must be loaded and the first pane at rest, otherwise the scales would be
    // compared while they still change.
    QTRY_VERIFY_WITH_TIMEOUT(a->imageWidth() > 0 && b->imageWidth() > 0 && !a->isInTransition(), 10000);
    a->setScale(a->maxScale());
    QCOMPARE(b->scale(), a->scale());
    a->scrollView(30, 20);
    // The pictures have the same size, so the visible parts can be compared directly.
    QCOMPARE(b->clipRect(), a->clipRect());
}

void TestLoupe::twoToOneKeepsFit()
{
    setUpList(3);
    m_loupe->setPaneCount(2);
    m_loupe->forward(false);
    QCOMPARE(m_loupe->activePane(), 1);
    // The mode is set on the second pane while it is active. When that pane goes away, the first
    // one becomes active and has to show the same mode.
    m_loupe->pane(1)->setScaleToFit(ImageZoomViewPage::FitWidth, false);
    m_loupe->setPaneCount(1);
    QCOMPARE(m_loupe->activePane(), 0);
    QCOMPARE(m_loupe->pane(0)->fitMode(), int(ImageZoomViewPage::FitWidth));
    QVERIFY(!m_loupe->pane(1)->isVisible());
}

void TestLoupe::paneOverlays()
{
    setUpList(1);
    LoupeZoomView* pane = m_loupe->pane(0);
    // A pane without a picture would also have no play or position button, so the checks below
    // mean something only once the picture is there.
    QTRY_VERIFY_WITH_TIMEOUT(pane->imageWidth() > 0, 10000);
    QVERIFY(!pane->playButton()->isVisible()); // a still picture
    QVERIFY(!pane->gpsButton()->isVisible());  // no position
    QVERIFY(!pane->flagMenu()->isVisible());   // one pane
    QSignalSpy turned(pane, &ImageZoomView::horizontalTurned);
    QSignalSpy dbl(pane, &LoupeZoomView::doubleClicked);
    QTest::mouseDClick(pane, Qt::LeftButton, Qt::NoModifier, pane->rect().center());
    QCOMPARE(dbl.count(), 1);
    QVERIFY(!pane->navigator()->isVisible());
    // At the largest scale the navigator has to appear; the check just before shows that it was
    // hidden until then.
    pane->setScale(pane->maxScale());
    QVERIFY(pane->navigator()->isVisible());
}

// Three ways to open the map, and two results for the dialog to end with. The test expects the
// same outcome from the loupe in all rows.
void TestLoupe::gpsOpensMap_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("result");
    QTest::newRow("button, closed") << "button" << 0;
    QTest::newRow("button, web") << "button" << 1;
    QTest::newRow("key G") << "key" << 1;
    QTest::newRow("action 37") << "action" << 0;
}

void TestLoupe::gpsOpensMap()
{
    QFETCH(QString, trigger);
    QFETCH(int, result);
    // The map page is asked of a local port that answers nothing: no traffic leaves the machine.
    CoConfigStore::setValue(QStringLiteral("System/MapUrl"), QStringLiteral("https://127.0.0.1:9"));
    setUpList(1);
    const QString folder = m_dir.filePath(QStringLiteral("gps"));
    QDir().mkpath(folder);
    const QString gpsPath = Fixtures::writeGpsJpeg(folder, QSize(160, 120), 48, 30, 2, 15);
    // Confirms that the fixture really carries a position, so that a failure further down points
    // to the loupe and not to the file.
    QVERIFY(IMG::Exif(gpsPath).gpsTag().valid);
    // The path of the shown picture is read while the argument list is built, before fillModel()
    // clears the model. The cleared model has no current row, hence the new index and the second
    // open().
    fillModel(m_model, {gpsPath, m_loupe->pane(0)->currentPath()});
    m_selection->setCurrentIndex(m_model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    m_loupe->open();
    m_loupe->onShowGPSChanged(true);
    LoupeZoomView* pane = m_loupe->pane(0);
    QTRY_VERIFY_WITH_TIMEOUT(pane->gpsButton()->isEnabled(), 10000);
    QVERIFY(pane->gpsButton()->isVisible());

    QSignalSpy finished(m_loupe, &LoupeView::finished);
    // Has to exist before the trigger: its count is compared straight after the call, without
    // waiting.
    MapCloser closer(result);
    if (trigger == QLatin1String("button"))
        pane->gpsButton()->click();
    else if (trigger == QLatin1String("key"))
        m_loupe->handleKey(Qt::Key_G);
    else
        QVERIFY(m_loupe->handleAction(37));
    QCOMPARE(closer.seen, 1);
    QCOMPARE(closer.parent, m_page);
    QVERIFY(closer.browser.urls.isEmpty());
    // Whatever the map answers, the loupe stays on the file.
    QCOMPARE(finished.count(), 0);
    QVERIFY(m_loupe->isVisible());
    QCOMPARE(pane->currentPath(), gpsPath);
    // The dialog may be deleted later than the trigger returns, so this is polled.
    QTRY_VERIFY(closer.dialog.isNull());
}

void TestLoupe::gpsWithoutPosition_data()
{
    QTest::addColumn<int>("files");
    QTest::newRow("picture without position") << 1;
    QTest::newRow("empty list") << 0;
}

void TestLoupe::gpsWithoutPosition()
{
    QFETCH(int, files);
    setUpList(files);
    m_loupe->onShowGPSChanged(true);
    LoupeZoomView* pane = m_loupe->pane(0);
    // An empty list never gets a picture, so waiting for one would run into the timeout.
    if (files > 0)
        QTRY_VERIFY_WITH_TIMEOUT(pane->imageWidth() > 0, 10000);
    QVERIFY(!pane->gpsButton()->isEnabled());
    QVERIFY(!pane->gpsButton()->isVisible());
    MapCloser closer(0);
    m_loupe->handleKey(Qt::Key_G);
    // The action is still reported as handled, although there is no position and no map opens.
    QVERIFY(m_loupe->handleAction(37));
    // Leaves time for a dialog that might open late; without the pause the count of 0 would prove
    // little.
    QTest::qWait(60);
    QCOMPARE(closer.seen, 0);
}

namespace {

// Delivers a move without buttons straight to the widget, whatever the real pointer does.
// sendEvent() returns after the event was handled, so callers can check the result on the next
// line. The position is in the widget's own coordinates.
void moveOver(QWidget* widget, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

void TestLoupe::twoPaneArrowsAndFlagMenu()
{
    setUpList(4);
    m_loupe->setPaneCount(2);
    LoupeZoomView* a = m_loupe->pane(0);
    LoupeZoomView* b = m_loupe->pane(1);
    QTRY_VERIFY_WITH_TIMEOUT(a->imageWidth() > 0 && b->imageWidth() > 0, 10000);
    // Inner edges offer no arrows: their strips stay outside the panes.
    QVERIFY(a->arrowAnimator()->targetGeometry(a->rightSide()).left() >= a->width());
    QVERIFY(b->arrowAnimator()->targetGeometry(b->leftSide()).right() < 0);
    const int h = a->height() / 2;
    moveOver(a, QPoint(1, h));
    QVERIFY(a->arrowAnimator()->isVisible());
    QVERIFY(!b->arrowAnimator()->isVisible());
    QVERIFY(a->flagMenu()->isVisible());
    QVERIFY(!b->flagMenu()->isVisible());
    // The same distance from the right edge brings the arrows in on the second pane, and on this
    // pane once it stands alone.
    moveOver(a, QPoint(a->width() - 2, h)); // inner edge of the first pane
    QVERIFY(!a->arrowAnimator()->isVisible());
    moveOver(b, QPoint(b->width() - 2, h));
    QVERIFY(b->arrowAnimator()->isVisible());
    QVERIFY(b->flagMenu()->isVisible());
    QVERIFY(!a->flagMenu()->isVisible());
    // Back to one pane: no flag menu, both strips of the pane may come in.
    m_loupe->setPaneCount(1);
    moveOver(a, QPoint(a->width() / 2, h));
    QVERIFY(!a->flagMenu()->isVisible());
    moveOver(a, QPoint(a->width() - 2, h));
    QVERIFY(a->arrowAnimator()->isVisible());
}

// A click on the toggle unpins the info view, which then comes and goes with the pointer over the
// toggle; a second click pins it again. Enter and leave events are sent by hand, so the real
// pointer plays no part.
void TestLoupe::unpinnedInfoFollowsHover()
{
    setUpList(2);
    QSignalSpy toggled(m_loupe, &LoupeView::infoViewToggled);
    QVERIFY(m_loupe->infoView()->isVisible());
    m_loupe->infoToggle()->click();
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled.first().first().toBool(), false);
    QTRY_VERIFY(!m_loupe->infoView()->isVisible());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(m_loupe->infoToggle(), &enter);
    // No event loop runs between the enter event and this line, so a delayed view cannot have
    // appeared yet.
    QVERIFY(!m_loupe->infoView()->isVisible()); // only after the short delay
    QTRY_VERIFY(m_loupe->infoView()->isVisible());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_loupe->infoToggle(), &leave);
    QTRY_VERIFY(!m_loupe->infoView()->isVisible());
    // Pinned again, it stays whatever the pointer does.
    m_loupe->infoToggle()->click();
    QTRY_VERIFY(m_loupe->infoView()->isVisible());
    QApplication::sendEvent(m_loupe->infoToggle(), &leave);
    // Hiding could come with a delay too, so the view gets time to disappear before it is checked.
    QTest::qWait(150);
    QVERIFY(m_loupe->infoView()->isVisible());
}

// Uses a real ImageFileModel on a folder, because the list itself has to shrink when a file is
// deleted. The question is switched off first, or the delete action would stop at a dialog.
void TestLoupe::deleteKeepsPosition()
{
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
    const QString folder = m_dir.filePath(QStringLiteral("delete"));
    QDir().mkpath(folder);
    const QStringList paths = makePictures(folder, 3);
    ImageFileModel model;
    QSignalSpy listed(&model, &ImageFileModel::finished);
    model.setPath(FS::PathInfo::fromPath(folder));
    // The rows exist only after the folder was read; the spy is set up before setPath() so that it
    // catches the end of that.
    QVERIFY(listed.wait(20000));
    QCOMPARE(model.rowCount(), 3);
    QItemSelectionModel selection(&model);
    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QWidget page;
    page.resize(800, 500);
    LoupeView loupe(&model, &selection, nullptr, &page);
    page.show();
    loupe.open();
    QCOMPARE(loupe.pane(0)->currentPath(), paths[1]);
    QSignalSpy changed(&loupe, &LoupeView::fileChanged);

    // The middle file: its successor takes its place.
    QVERIFY(loupe.handleAction(16));
    QVERIFY(!QFileInfo::exists(paths[1]));
    QCOMPARE(changed.count(), 1);
    // The signal names the file that was deleted, not the one that took its place.
    QCOMPARE(changed.first().at(0).toString(), paths[1]);
    QCOMPARE(model.rowCount(), 2);
    // The list was p0, p1, p2 with row 1 current. Without p1 the same row 1 holds p2, so the
    // position stays and the file changes.
    QCOMPARE(selection.currentIndex().row(), 1);
    QCOMPARE(loupe.pane(0)->currentPath(), paths[2]);
    QCOMPARE(loupe.counter()->text(), QStringLiteral("2 / 2"));

    // The last file: the selection falls back, the loupe moves on to the first.
    QVERIFY(loupe.handleAction(16));
    QVERIFY(!QFileInfo::exists(paths[2]));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(selection.currentIndex().row(), 0);
    QCOMPARE(loupe.pane(0)->currentPath(), paths[0]);

    // A file that is already gone changes nothing.
    QFile::remove(paths[0]);
    // A message box would block the delete call below, so the timer is started beforehand and
    // closes such a box from inside its event loop. The lambda captures nothing and so does not
    // depend on this function's variables.
    QTimer::singleShot(200, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w))
                box->done(QMessageBox::Ok);
    });
    loupe.handleAction(16);
    // Still 2, one for each of the two deletions above.
    QCOMPARE(changed.count(), 2);
}

void TestLoupe::deleteAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestLoupe::deleteAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
    // Writes p0.png again for each row, since the "yes" row has deleted it.
    setUpList(2);
    // Taken before the delete, because afterwards the pane may show another file.
    const QString path = m_loupe->pane(0)->currentPath();
    QSignalSpy changed(m_loupe, &LoupeView::fileChanged);
    QString question;
    // Queued before the action, as the question blocks until it is answered. The timer fires
    // inside the box's own event loop, notes the text and gives the answer. The text stays empty
    // if no box came up, which is checked below.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            question = box->text();
            box->done(answer);
        }
    });
    QVERIFY(m_loupe->handleAction(16));
    // Reset ahead of the checks on the outcome: a failed check leaves the function at once, and
    // later tests would then meet the question.
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
    QVERIFY(!question.isEmpty());
    QCOMPARE(QFileInfo::exists(path), !deleted);
    QCOMPARE(changed.count(), deleted ? 1 : 0);
}

void TestLoupe::controlCommands()
{
    setUpList(2);
    LoupeZoomView* pane = m_loupe->pane(0);
    QTRY_VERIFY_WITH_TIMEOUT(pane->imageWidth() > 0 && !pane->isInTransition(), 10000);
    FullScreenControlFrame* control = m_loupe->controlFrame();
    // Emits the control frame's signal as if one of its buttons had been used, with the frame
    // itself as the source widget.
    auto run = [control](const char* cmd) { emit control->commandRequested(QString::fromLatin1(cmd), control); };

    // A fit mode goes to the active pane, and its button follows.
    for (const auto& fit : {std::make_pair("fitoriginal", 5), std::make_pair("fitsmart", 4),
             std::make_pair("fitscreenfull", 3), std::make_pair("fitscreen", 0)}) {
        run(fit.first);
        QCOMPARE(pane->fitMode(), fit.second);
        // The pane takes the mode at once, while the button may follow later, so only the button
        // is polled. The command name is the failure message and tells which round of the loop
        // went wrong.
        QTRY_VERIFY2_WITH_TIMEOUT(control->button(QString::fromLatin1(fit.first))->isChecked(), fit.first, 5000);
    }

    const int before = pane->scale();
    run("scaleup");
    QTRY_VERIFY_WITH_TIMEOUT(pane->scale() > before, 5000);
    const int up = pane->scale();
    run("scaledown");
    QTRY_VERIFY_WITH_TIMEOUT(pane->scale() < up, 5000);

    // A file action goes through the page's actions; "option" is left to the page.
    QSignalSpy info(m_loupe, &LoupeView::infoRequested);
    QList<const QWidget*> anchors;
    connect(m_loupe, &LoupeView::optionRequested, [&anchors](const QWidget* anchor) { anchors.append(anchor); });
    run("info");
    QCOMPARE(info.count(), 1);
    run("option");
    // The anchor is the widget that run() passed along, so it must be the control frame.
    QCOMPARE(anchors, QList<const QWidget*>{control});
    // An unknown command must trigger neither signal; both counts stay at 1.
    run("nosuchcommand");
    QCOMPARE(info.count(), 1);
    QCOMPARE(anchors.size(), 1);
}

// While the GIF player is open it takes the keys: Right does not change the file, and the first
// Space closes the player without ending the loupe. The second Space finds no visible player and
// finishes. Without a working ffmpeg the test is skipped, not failed.
void TestLoupe::gifSpaceStopsGif()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed");
    setUpList(1);
    const QString gif = m_dir.filePath(QStringLiteral("anim.gif"));
    QProcess p;
    // One second at 10 frames per second gives 10 frames, enough for an animation rather than a
    // still picture.
    p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=s=40x30:d=1:r=10", gif});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        QSKIP("ffmpeg could not make a GIF");
    // Refilling drops the current row, so it is set again and the loupe reopened. Both files are
    // listed as type 1, the GIF included.
    fillModel(m_model, {gif, m_loupe->pane(0)->currentPath()});
    m_selection->setCurrentIndex(m_model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    m_loupe->open();
    LoupeZoomView* pane = m_loupe->pane(0);
    QTRY_VERIFY_WITH_TIMEOUT(pane->playButton()->isVisible(), 10000);
    QSignalSpy finished(m_loupe, &LoupeView::finished);
    QVERIFY(m_loupe->handleAction(6));
    QVERIFY(m_loupe->gifPlayer() && m_loupe->gifPlayer()->isVisible());
    QCOMPARE(m_loupe->gifPlayer()->geometry(), m_loupe->rect());
    m_loupe->handleKey(Qt::Key_Right);
    QCOMPARE(m_selection->currentIndex().row(), 0);
    m_loupe->handleKey(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!m_loupe->gifPlayer()->isVisible(), 10000);
    QCOMPARE(finished.count(), 0);
    m_loupe->handleKey(Qt::Key_Space);
    QCOMPARE(finished.count(), 1);
}

void TestLoupe::screenshot()
{
    DMX_REQUIRE_XVFB();
    const QString output = TestSupport::screenshotPath(QStringLiteral("loupe.png"), m_dir.path());
    // After the switch come the output file and the picture folder, in the order runChild() takes
    // them. The virtual screen is larger than the child's 900 by 600 page, so the page fits on it.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x800x24"),
                                      {QString::fromLatin1(ChildSwitch), output, m_dir.filePath(QStringLiteral("shot"))}));
    const QImage shot(output);
    QVERIFY(!shot.isNull());
    // Both panes show their picture: red on the left half, green on the right half.
    int red = 0, green = 0;
    // Takes every fourth pixel in both directions, so one hit stands for 16 pixels and the limit
    // of 100 for about 1600. The position is part of the test: red on the right half or green on
    // the left does not count, so swapped panes fail.
    for (int y = 0; y < shot.height(); y += 4) {
        for (int x = 0; x < shot.width(); x += 4) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60 && x < shot.width() / 2)
                ++red;
            if (c.green() > 200 && c.red() < 60 && c.blue() < 60 && x >= shot.width() / 2)
                ++green;
        }
    }
    // The message gives both counts, which tells a missing pane from one that was nearly large
    // enough.
    QVERIFY2(red > 100 && green > 100, qPrintable(QStringLiteral("%1 %2").arg(red).arg(green)));
}

// One program for two roles: the test run, and the screenshot child when it is started with
// ChildSwitch.
int main(int argc, char** argv)
{
    return TestSupport::mainWithScreenshotChild<TestLoupe>(argc, argv, ChildSwitch, runChild);
}

#include "tst_loupe.moc"
