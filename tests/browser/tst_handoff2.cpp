/*
 * Drives a ViewerWidget page in a running QApplication and checks what its ViewerHandoff does with
 * the loupe, the full-screen view, the modal dialogs and the signals meant for the rest of the
 * program. A typical test writes a folder of small pictures, lists it, selects rows, then calls
 * handleAction() with a number or emits a child view's signal, and reads the result from the
 * selection model, a signal spy or the disk. Listing, pasting and deferred deletion finish later,
 * so those results are polled with the QTRY macros. A modal dialog blocks the call that opens it,
 * so a timer started beforehand ends it from inside its own event loop. The configuration store
 * and the temporary directory are shared by all tests: the store is reset before each one, and a
 * running counter keeps folder names apart.
 */
#include "browser/explorer/ExplorerWidget.h"
#include "browser/files/ImageFileModel.h"
#include "browser/fullscreen/FullScreenView.h"
#include "browser/strip/TnListModel.h"
#include "browser/handoff/ViewerHandoff.h"
#include "browser/loupe/LoupeView.h"
#include "browser/loupe/LoupeZoomView.h"
#include "browser/player/VideoPlayDialog.h"
#include "browser/player/media/MediaPlayer.h"
#include "browser/player/media/VideoRendererWidget.h"
#include "browser/viewer/ImageInfoDialog.h"
#include "browser/viewer/ImageInfoFrame.h"
#include "browser/viewer/ImageInfoView.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/viewer/ViewerWidget.h"
#include "browser/views/ImageListView.h"

#include "browser/explorer/ImageListItemDelegate.h"
#include "image/map/MapDialog.h"
#include "common/widgets/CoIconButton.h"
#include "common/platform/FileClipboard.h"

#include "TestSupport.h"
#include "ViewerPageSupport.h"
#include "UrlCatcher.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <functional>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The path is looked up at the time of the call, so the same row gives another file once the list
// has changed. Tests that delete files therefore store the paths they need beforehand.
QString rowPath(ViewerWidget& page, int row)
{
    return page.fileModel()->index(row, 0).data(ImageFileModel::FilePathRole).toString();
}

// Sets the current index and the selection in one step, so the two cannot disagree. The Rows flag
// selects every column of the row, which selectedRows() needs in order to count it.
void selectOnly(ViewerWidget& page, int row)
{
    const QModelIndex index = page.fileModel()->index(row, 0);
    page.selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Ends every modal dialog of type T as soon as it runs (by default it is closed) and
// remembers what it saw.
template <typename T>
struct ModalCloser {
    // Counts timer ticks that found a dialog, not distinct dialogs. An end function that leaves
    // its dialog open is called again 20 ms later and counts twice, so a value of 1 also shows
    // that the dialog ended at the first try.
    int seen = 0;
    // Stays null when no dialog came up as well as when the dialog had no parent, so check seen
    // before drawing anything from it.
    QWidget* parent = nullptr;
    QTimer timer;
    explicit ModalCloser(std::function<void(T*)> end = [](T* dialog) { dialog->reject(); })
    {
        // The closer has to exist before the action that opens the dialog, because that action
        // does not return until the dialog has ended. The timeouts are delivered by the dialog's
        // own event loop.
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, end] {
            // The cast gives null both when nothing is modal and when the modal window is of
            // another type. A dialog of an unexpected type is thus left open, and the test stays
            // blocked in it.
            if (auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget())) {
                ++seen;
                // Read before end() runs, while the dialog is certain to be there still.
                parent = dialog->parentWidget();
                end(dialog);
            }
        });
        timer.start();
    }
};

} // namespace


// QTest runs the private slots as tests in the order of their declaration. A slot ending in _data
// feeds rows to the test of the same name, and init() runs again before every one of these rows.
class TestHandoff2 : public QObject {
    Q_OBJECT
private:
    // Removed with everything in it when the test object is destroyed, which is after the pages,
    // as those are local to their tests.
    QTemporaryDir m_dir;
    // Also numbers the "src" and "media" folders that some tests make for themselves. The numbers
    // run on across all kinds, for example d0, src1, d2.
    int m_folders = 0;
    // The tests count on the names f0.png, f1.png and so on, listed in that order. With n = 0 the
    // folder is empty, which the full-screen test uses for its empty list.
    QString newFolder(int n)
    {
        const QString folder = m_dir.filePath(QStringLiteral("d%1").arg(m_folders++));
        writePngFolder(folder, n, QStringLiteral("f"), 50);
        return folder;
    }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase() makes QTest skip all the tests, so none of them runs
        // without a usable directory or resource bundle.
        QVERIFY(m_dir.isValid());
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        // deleteAsksFirst() compares whole English sentences, so the language must not depend on
        // the machine.
        CoLanguage::loadLanguage(QStringLiteral("en"));
    }
    void init()
    {
        // The reset has to come first, as it would wipe the values set below.
        CoConfigStore::reset();
        // Tests that switch to the details list must not leave it to the next one.
        CoConfigStore::setValue(QStringLiteral("Viewer/ListMode"), QStringLiteral("icon"));
        // deleteAsksFirst() relies on the question being asked. deleteReselects() turns it off for
        // itself, and this line brings it back for the tests after it.
        CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
    }

    void openFileOpensLoupeOnceListed_data();
    void openFileOpensLoupeOnceListed();
    void openFileRefusedFolder();
    void openFolderListsIt();
    void editHandsFirstFileOnly();
    void playNeedsOneRow();
    void deleteReselects();
    void loupeReturns();
    void videoRelays();
    void fullScreenEntryAndReturn();
    void fullScreenReturnFlashesCurrent();
    void slideshowStartsAtShownFile_data();
    void slideshowStartsAtShownFile();
    void pasteIntoListedFolder_data();
    void pasteIntoListedFolder();
    void pasteWithoutFilesDoesNothing();
    void infoNavigateWraps_data();
    void infoNavigateWraps();
    void infoNavigateInLoupe();
    void infoMetaMenuNeedsSelection();
    void showInfoNeedsSelection();
    void mapNeedsSelection();
    void mapFromGridBadge();
    void explorerClickSelects();
    void settingsClicksOptionsButton();
    void doubleClickOpensLoupe();
    void playerNavigationWraps_data();
    void playerNavigationWraps();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void loupeFollowsPageVisibility_data();
    void loupeFollowsPageVisibility();
};

void TestHandoff2::openFileOpensLoupeOnceListed_data()
{
    // The flag is passed to openFile() and also picks the set of checks at the end of the test.
    QTest::addColumn<bool>("loupe");
    QTest::newRow("loupe") << true;
    QTest::newRow("full screen") << false;
}

void TestHandoff2::openFileOpensLoupeOnceListed()
{
    QFETCH(bool, loupe);
    const QString folder = newFolder(3);
    ViewerWidget page;
    page.created();
    page.resize(800, 600);
    page.show();
    ViewerHandoff* handoff = page.handoff();
    // The spy must be in place before openFile(), or a request sent early would not be counted.
    QSignalSpy full(handoff, &ViewerHandoff::fullScreenRequested);
    const QString file = folder + QStringLiteral("/f1.png");
    page.openFile(file, loupe);
    // The state runs 1, 2, 0 in this test: 1 once the file is asked for, 2 once its folder has
    // been reported, 0 when the list is there and the file has been shown.
    QCOMPARE(handoff->openState(), 1);
    // A second file while the first is being opened is ignored.
    page.openFile(folder + QStringLiteral("/f2.png"), !loupe);
    // The ignored call named f2.png and the opposite kind of view. Had it replaced the first one,
    // the state would still be 1, but the path and view checks further down would fail.
    QCOMPARE(handoff->openState(), 1);
    QSignalSpy prepared(page.fileModel(), &ImageFileModel::listPrepared);
    // This page has no explorer attached, so the test itself reports that the folder was reached.
    page.explorerPathChanged(FS::PathInfo::fromPath(folder), 100);
    QCOMPARE(handoff->openState(), 2);
    // The listing runs in the event loop, hence the generous limit of 20 seconds. State 0 also
    // marks the point from which the selection may be checked.
    QTRY_COMPARE_WITH_TIMEOUT(handoff->openState(), 0, 20000);
    QCOMPARE(page.selectionModel()->currentIndex().data(ImageFileModel::FilePathRole).toString(), file);
    QCOMPARE(page.selectionModel()->selectedRows().size(), 1);
    if (loupe) {
        QVERIFY(handoff->loupe());
        QVERIFY(handoff->loupe()->isVisible());
        QCOMPARE(handoff->loupe()->pane(0)->currentPath(), file);
        QCOMPARE(full.count(), 0);
    } else {
        // For full screen the handoff only sends a request: no loupe is created on the way, and
        // the signal comes exactly once.
        QVERIFY(!handoff->loupe());
        QCOMPARE(full.count(), 1);
        QCOMPARE(full.first().first().toBool(), false);
    }
}

void TestHandoff2::openFileRefusedFolder()
{
    ViewerWidget page;
    page.created();
    // The main window reaches it by name, as a slot.
    QVERIFY(QMetaObject::invokeMethod(&page, "openFile", Q_ARG(QString, m_dir.filePath("nowhere/x.png")),
                                      Q_ARG(bool, true)));
    // The request is accepted although the folder does not exist. Only the report that the path
    // could not be opened, given by hand below, sets the state back to 0.
    QCOMPARE(page.handoff()->openState(), 1);
    page.handoff()->onOpenPathReported(false);
    QCOMPARE(page.handoff()->openState(), 0);
    // A list that becomes ready after the refusal must not bring the dropped file back, so the
    // pending request has to be gone by now.
    page.handoff()->onListPrepared();
    QVERIFY(!page.handoff()->loupe());
}

// A folder handed over to open (the command line's "duskmeadowx ~/Pictures/trip") is listed
// itself, not its parent, and no file is shown.
void TestHandoff2::openFolderListsIt()
{
    const QString folder = newFolder(3);
    ViewerWidget page;
    page.created();
    ExplorerWidget explorer;
    page.setExplorer(&explorer);
    page.resize(800, 600);
    page.show();
    // The viewer's layout, as the main window applies it when the page is shown.
    explorer.resize(800, 600);
    explorer.setPendingLayout(0);
    explorer.applyPendingLayout();
    // Waits for the explorer's own restore to end, so that the path checked below comes from
    // openFile() and not from the start-up.
    QTRY_VERIFY_WITH_TIMEOUT(explorer.isRestored(), 20000);
    QVERIFY(QMetaObject::invokeMethod(&page, "openFile", Q_ARG(QString, folder), Q_ARG(bool, true)));
    QTRY_COMPARE_WITH_TIMEOUT(page.handoff()->openState(), 0, 20000);
    QCOMPARE(explorer.currentPath().filePath(), folder);
    QCOMPARE(page.currentFolder().filePath(), folder);
    // The rows get a wait of their own, so the test does not rely on their being in the model as
    // soon as the state is 0.
    QTRY_COMPARE_WITH_TIMEOUT(page.fileModel()->rowCount(), 3, 20000);
    QVERIFY(!page.handoff()->loupe());
}

void TestHandoff2::editHandsFirstFileOnly()
{
    const QString folder = newFolder(3);
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, folder));
    QSignalSpy tab(&page, &CommWidget::tabRequested);
    QVERIFY(page.handleAction(5)); // nothing selected: handled, nothing sent
    QCOMPARE(tab.count(), 0);
    // Select adds to the selection instead of replacing it, so rows 1 and 2 end up selected
    // together.
    page.selectionModel()->select(page.fileModel()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page.selectionModel()->select(page.fileModel()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(page.handleAction(5));
    // Two selected files lead to one request, not one per file. Its argument 0 names the tab and
    // argument 2 the command.
    QCOMPARE(tab.count(), 1);
    QCOMPARE(tab.first().at(0).toString(), QString("editor"));
    QCOMPARE(tab.first().at(2).toString(), QString("open"));
}

void TestHandoff2::playNeedsOneRow()
{
    const QString folder = newFolder(2);
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, folder));
    page.selectionModel()->select(page.fileModel()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page.selectionModel()->select(page.fileModel()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The action counts as handled even though nothing opens, so the return value alone says
    // little. The missing dialog is the real check.
    QVERIFY(page.handleAction(6));
    QVERIFY(!page.handoff()->videoDialog());
}

void TestHandoff2::deleteReselects()
{
    // With the question switched on, handleAction(16) would block in a message box that nobody
    // answers here.
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
    const QString folder = newFolder(3);
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, folder));
    // Both paths are taken before the deletion, because afterwards row 1 stands for a different
    // file.
    const QString middle = rowPath(page, 1);
    const QString last = rowPath(page, 2);
    page.shownView()->setCurrentIndex(page.fileModel()->index(1, 0));
    QVERIFY(page.handleAction(16));
    QVERIFY(!QFileInfo::exists(middle));
    QCOMPARE(page.fileModel()->rowCount(), 2);
    // The current row number stays and the next file moves up into it: from f0, f1, f2 the middle
    // one goes, and row 1 is now f2.
    QCOMPARE(page.selectionModel()->currentIndex().row(), 1);
    QCOMPARE(rowPath(page, 1), last);
    // Deleting the last file makes the first one current.
    page.shownView()->setCurrentIndex(page.fileModel()->index(1, 0));
    // Only f0 and f2 are left. Deleting f2 in row 1 leaves no row 1 to stay on, so row 0 becomes
    // current.
    QVERIFY(page.handleAction(16));
    QCOMPARE(page.selectionModel()->currentIndex().row(), 0);
}

void TestHandoff2::loupeReturns()
{
    const QString folder = newFolder(3);
    ViewerWidget page;
    QVERIFY(showAndLoad(page, folder, QSize(800, 600)));
    page.shownView()->setCurrentIndex(page.fileModel()->index(0, 0));
    QVERIFY(page.handleAction(1));
    LoupeView* loupe = page.handoff()->loupe();
    QVERIFY(loupe && loupe->isVisible());
    loupe->forward(true);
    QSignalSpy full(page.handoff(), &ViewerHandoff::fullScreenRequested);
    // The first argument tells the page where to go next. In these tests 3 asks for full screen
    // and keeps the loupe, 2 leads to the details list and 1 to the grid; the second argument is
    // the file to make current.
    emit loupe->finished(3, rowPath(page, 1));
    QCOMPARE(full.count(), 1);
    QVERIFY(loupe->isVisible()); // stays under the full-screen view
    emit loupe->finished(2, rowPath(page, 1));
    QVERIFY(!loupe->isVisible());
    QVERIFY(!page.isIconMode());
    // The page started on row 0, so row 1 shows that it took over the file named by the loupe.
    QCOMPARE(page.selectionModel()->currentIndex().row(), 1);
    QVERIFY(loupe->pane(0)->currentPath().isEmpty()); // emptied

    // While the loupe is open it answers the player's next-video requests, not the page.
    loupe->open();
    QSignalSpy pageChange(page.handoff(), &ViewerHandoff::videoChange);
    page.handoff()->onVideoNavigate(1);
    // The handoff's own signal stays silent while the loupe is open. Otherwise the page and the
    // loupe would both react to one request.
    QCOMPARE(pageChange.count(), 0);
}

void TestHandoff2::videoRelays()
{
    ViewerWidget page;
    page.created();
    // Nobody listens to the page: the navigation state is not even worked out.
    QSignalSpy relayed(page.handoff(), &ViewerHandoff::videoNavigationEnabled);
    page.handoff()->updateVideoNavigation();
    QCOMPARE(relayed.count(), 0);
    // These spies count as listeners on the page. The same updateVideoNavigation() call that sent
    // nothing above now sends its signal.
    QSignalSpy change(&page, &ViewerWidget::videoChange);
    QSignalSpy enabled(&page, &ViewerWidget::videoNavigationEnabled);
    page.handoff()->updateVideoNavigation();
    QCOMPARE(enabled.count(), 1);
    QCOMPARE(enabled.first().first().toBool(), false); // an empty list
    // Drops the signal recorded above, so that the count of 1 below belongs to the relayed one
    // alone.
    enabled.clear();
    // Emitted on the handoff and expected once each on the page, which also shows that the relay
    // is not connected twice.
    emit page.handoff()->videoChange(QStringLiteral("/x/v.mp4"));
    emit page.handoff()->videoNavigationEnabled(true);
    QCOMPARE(change.count(), 1);
    QCOMPARE(enabled.count(), 1);
}

void TestHandoff2::fullScreenEntryAndReturn()
{
    const QString folder = newFolder(4);
    ViewerWidget page;
    QVERIFY(showAndLoad(page, folder, QSize(600, 400)));
    ViewerHandoff* handoff = page.handoff();
    // One selected file: the whole list from that file.
    page.shownView()->setCurrentIndex(page.fileModel()->index(1, 0));
    page.selectionModel()->select(page.fileModel()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(page.handleAction(2));
    FullScreenView* full = handoff->fullScreen();
    QVERIFY(full && full->isVisible());
    // The thumbnail list fills with a delay, so the row count is polled before the current row is
    // checked.
    QTRY_COMPARE(full->thumbnailModel()->rowCount(), 4);
    QCOMPARE(full->currentRow(), 1);
    // One step forward moves from row 1 to row 2. After Escape the page must be on row 2 too.
    full->forward();
    full->handleKey(Qt::Key_Escape);
    QVERIFY(!full->isVisible());
    QCOMPARE(page.selectionModel()->currentIndex().row(), 2); // the last shown file
    // Three selected files: only those, and the selection stays.
    for (int r : {0, 1, 3})
        page.selectionModel()->select(page.fileModel()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Row 2 was still selected from the return above, so it has to be taken out by hand. This
    // leaves rows 0, 1 and 3 selected, while row 2 may stay the current index.
    page.selectionModel()->select(page.fileModel()->index(2, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    // The same view object serves the second run, so the pointer taken above is used again. Its
    // list shrinks from four files to the three selected ones.
    QVERIFY(page.handleAction(2));
    QTRY_COMPARE(full->thumbnailModel()->rowCount(), 3);
    full->handleKey(Qt::Key_Escape);
    QCOMPARE(page.selectionModel()->selectedRows().size(), 3);

    ViewerWidget empty;
    empty.created();
    QVERIFY(loadAndWait(empty, newFolder(0)));
    QVERIFY(empty.handleAction(2));
    // With nothing to show, the action is still handled, but the full-screen view is not even
    // created.
    QVERIFY(!empty.handoff()->fullScreen());
}

void TestHandoff2::slideshowStartsAtShownFile_data()
{
    QTest::addColumn<bool>("fromLoupe");
    QTest::newRow("grid") << false;
    QTest::newRow("loupe") << true;
}

// A slideshow starts at the file in front of the user, wherever it was asked for.
void TestHandoff2::slideshowStartsAtShownFile()
{
    QFETCH(bool, fromLoupe);
    const QString folder = newFolder(4);
    // As in the main window: the page inside the main frame, the loupe laid over that frame.
    QWidget window;
    auto* mainFrame = new QFrame(&window);
    auto* box = new QVBoxLayout(mainFrame);
    // Allocated on the heap because the layout hands it to mainFrame, which belongs to the window.
    // The window deletes both at the end of the test.
    auto* page = new ViewerWidget;
    box->addWidget(page);
    mainFrame->setGeometry(0, 0, 700, 500);
    page->setMainFrame(mainFrame);
    page->created();
    window.resize(700, 500);
    window.show();
    // Key presses need a window that is really on screen, since the focus checks below would never
    // come true otherwise.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(loadAndWait(*page, folder));
    selectOnly(*page, 0);
    if (fromLoupe) {
        QVERIFY(page->handleAction(1));
        LoupeView* loupe = page->handoff()->loupe();
        QVERIFY(loupe && loupe->isVisible());
        // The page was left on row 0, and two steps lead the loupe to row 2. A slideshow starting
        // at 0 would mean that the page's old row had been used instead of the shown file.
        loupe->forward(true);
        loupe->forward(true);
        QTRY_COMPARE(loupe->pane(0)->currentPath(), rowPath(*page, 2));
        // The key goes to whichever widget has the focus, so the test waits until that is the
        // loupe or something inside it.
        QTRY_VERIFY(loupe->isAncestorOf(QApplication::focusWidget()) || loupe->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    } else {
        // Selects row 2 here as well, so both data rows share the expected start row below.
        selectOnly(*page, 2);
        page->shownView()->setFocus();
        QTRY_VERIFY(page->shownView()->hasFocus());
        QTest::keyClick(page->shownView(), Qt::Key_S, Qt::ControlModifier);
    }
    QTRY_VERIFY(page->handoff()->fullScreen());
    FullScreenView* full = page->handoff()->fullScreen();
    QVERIFY(full && full->isVisible());
    QTRY_COMPARE(full->thumbnailModel()->rowCount(), 4);
    QCOMPARE(full->currentRow(), 2);
    QTRY_VERIFY(full->isSlideshowRunning());
    full->handleKey(Qt::Key_Escape);
}

void TestHandoff2::fullScreenReturnFlashesCurrent()
{
    const QString folder = newFolder(3);
    ViewerWidget page;
    QVERIFY(showAndLoad(page, folder, QSize(600, 400)));
    selectOnly(page, 2);
    QVERIFY(page.handleAction(2));
    FullScreenView* full = page.handoff()->fullScreen();
    QVERIFY(full);
    // Back on the file that was current already: the selection stays, the cell flashes.
    emit full->finished(rowPath(page, 2), 0);
    QCOMPARE(page.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(page.gridView()->delegate()->flashRow(), 2);
    // An unlisted path flashes nothing and changes nothing.
    page.gridView()->flashAnimation()->stop();
    // The first flash left row 2 in the delegate. Without stopping the animation and setting -1,
    // the next check could not tell an old flash from a new one.
    page.gridView()->delegate()->setFlashRow(-1);
    emit full->finished(folder + QStringLiteral("/gone.png"), 0);
    QCOMPARE(page.gridView()->delegate()->flashRow(), -1);
    QCOMPARE(page.selectionModel()->currentIndex().row(), 2);
    // Back from the loupe in the grid: the file becomes current and flashes.
    QVERIFY(page.handleAction(1));
    emit page.handoff()->loupe()->finished(1, rowPath(page, 0));
    // Code 1 brings the page back in grid mode, where row 0 replaces row 2 as the current one.
    QVERIFY(page.isIconMode());
    QCOMPARE(page.selectionModel()->currentIndex().row(), 0);
    QCOMPARE(page.gridView()->delegate()->flashRow(), 0);

    // Option changes reach the full-screen view once it exists.
    page.onSlideshowSpeedChanged(QStringLiteral("slow"));
    QCOMPARE(full->slideshowSpeed(), QStringLiteral("slow"));
}

void TestHandoff2::pasteIntoListedFolder_data()
{
    QTest::addColumn<bool>("cut");
    QTest::addColumn<bool>("details");
    QTest::newRow("copied, grid") << false << false;
    QTest::newRow("cut, grid") << true << false;
    QTest::newRow("copied, details list") << false << true;
}

void TestHandoff2::pasteIntoListedFolder()
{
    QFETCH(bool, cut);
    QFETCH(bool, details);
    const QString source = m_dir.filePath(QStringLiteral("src%1").arg(m_folders++));
    QDir().mkpath(source);
    // The names differ from the target's f0.png, so the paste meets no file of the same name and
    // the sum at the end is simply 1 + 2 = 3.
    const QStringList files = {source + QStringLiteral("/s0.png"), source + QStringLiteral("/s1.png")};
    for (const QString& file : files) {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QVERIFY(image.save(file, "PNG"));
    }
    const QString target = newFolder(1);
    ViewerWidget page;
    page.created();
    if (details)
        page.onModeButtonClicked(1);
    // The mode is switched before the listing, so the paste is tried with the view the data row
    // asks for from the start.
    QCOMPARE(page.isIconMode(), !details);
    QVERIFY(loadAndWait(page, target));
    QVERIFY(copyFilesToClipboard(files, cut));
    QVERIFY(page.handleAction(13));
    // The files may arrive after handleAction() has returned, so both targets are polled before
    // the sources are looked at.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target + QStringLiteral("/s0.png")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(target + QStringLiteral("/s1.png")), 10000);
    if (cut) {
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(files.at(0)) && !QFileInfo::exists(files.at(1)), 10000);
        // A carried-out cut leaves the clipboard, so it cannot move twice.
        QVERIFY(!clipboardHasLocalFiles());
    } else {
        // A copy must leave the sources alone. This is checked only after both copies exist, when
        // a wrong removal would have had its chance.
        QVERIFY(QFileInfo::exists(files.at(0)) && QFileInfo::exists(files.at(1)));
    }
    // The listed folder shows the pasted files.
    QTRY_COMPARE_WITH_TIMEOUT(page.fileModel()->rowCount(), 3, 10000);
}

void TestHandoff2::pasteWithoutFilesDoesNothing()
{
    const QString target = newFolder(1);
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, target));
    // Plain text that looks like a path is still not a list of files, so it must not be pasted as
    // one.
    QApplication::clipboard()->setText(QStringLiteral("/etc/hostname"));
    page.onPasteAction();
    // Gives a paste that was started by mistake time to write something; an immediate check could
    // pass too early.
    QTest::qWait(50);
    QCOMPARE(QDir(target).entryList(QDir::Files).size(), 1);
}

void TestHandoff2::infoNavigateWraps_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("dir");
    QTest::addColumn<int>("expected");
    // The expected rows follow from stepping modulo the row count: (2 + 1) % 3 = 0 going on from
    // the last, (0 - 1 + 3) % 3 = 2 going back from the first, and (0 + 1) % 1 = 0 with a single
    // row. A dir of 0 or less means back, so dir 0 leads from 2 to 1.
    QTest::newRow("next") << 3 << 0 << 1 << 1;
    QTest::newRow("next from last wraps") << 3 << 2 << 1 << 0;
    QTest::newRow("previous from first wraps") << 3 << 0 << -1 << 2;
    QTest::newRow("dir 0 goes back") << 3 << 2 << 0 << 1;
    QTest::newRow("one row stays") << 1 << 0 << 1 << 0;
}

void TestHandoff2::infoNavigateWraps()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, dir);
    QFETCH(int, expected);
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, newFolder(rows)));
    selectOnly(page, current);
    // The strip's (and its dialog's) previous and next buttons arrive as navigate().
    emit page.infoView()->navigate(dir);
    QCOMPARE(page.selectionModel()->currentIndex().row(), expected);
    // The dialog's own buttons reach the page the same way.
    if (rows > 1) {
        // navigate() has already moved the page, so the start row is set again before the button
        // is clicked. The single-row case leaves this part out.
        selectOnly(page, current);
        ImageInfoFrame* frame = page.infoView()->dialog()->frame();
        (dir > 0 ? frame->forwardButton() : frame->backButton())->click();
        QCOMPARE(page.selectionModel()->currentIndex().row(), expected);
    }
}

void TestHandoff2::infoNavigateInLoupe()
{
    const QString folder = newFolder(3);
    ViewerWidget page;
    QVERIFY(showAndLoad(page, folder, QSize(800, 600)));
    selectOnly(page, 0);
    QVERIFY(page.handleAction(1));
    LoupeView* loupe = page.handoff()->loupe();
    QVERIFY(loupe && loupe->isVisible());
    // The start row is read rather than assumed, and the expected rows are worked out from it
    // modulo 3.
    const int before = loupe->currentRow();
    page.onInfoNavigate(1);
    QCOMPARE(loupe->currentRow(), (before + 1) % 3);
    page.onInfoNavigate(-1);
    QCOMPARE(loupe->currentRow(), before);
    page.onInfoNavigate(-1);
    // Adding 2 equals going back by 1 in a list of three: from row 0 the result is (0 + 2) % 3 =
    // 2.
    QCOMPARE(loupe->currentRow(), (before + 2) % 3); // wraps to the last file
}

void TestHandoff2::infoMetaMenuNeedsSelection()
{
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, newFolder(2)));
    QMenu* menu = page.actions()->metadataMenu();
    QVERIFY(menu);
    int shown = 0;
    // ModalCloser does not help here: a menu is a popup, which activeModalWidget() does not
    // report. This timer watches the menu itself instead.
    QTimer closer;
    closer.setInterval(20);
    connect(&closer, &QTimer::timeout, [&] {
        if (menu->isVisible()) {
            ++shown;
            menu->close();
        }
    });
    closer.start();
    emit page.infoView()->metaMenuRequested(QPoint(10, 10));
    QCOMPARE(shown, 0);
    selectOnly(page, 1);
    emit page.infoView()->metaMenuRequested(QPoint(10, 10));
    // No wait is needed, because the menu runs its own event loop and the emit returns only after
    // the timer has closed it.
    QCOMPARE(shown, 1);
}

void TestHandoff2::showInfoNeedsSelection()
{
    ViewerWidget page;
    page.created();
    page.resize(800, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QVERIFY(loadAndWait(page, newFolder(2)));
    // The dialog exists before it is first shown, so its visibility can be checked in every step.
    ImageInfoDialog* dialog = page.infoView()->dialog();
    QVERIFY(page.handleAction(9));
    QVERIFY(!dialog->isVisible());
    selectOnly(page, 0);
    QVERIFY(page.handleAction(9));
    QTRY_VERIFY(dialog->isVisible());
    // The same action closes the dialog when it is open, so calling it twice brings back the
    // starting state.
    QVERIFY(page.handleAction(9));
    QTRY_VERIFY(!dialog->isVisible());
}

void TestHandoff2::mapNeedsSelection()
{
    UrlCatcher catcher;
    catcher.catchSchemes();
    // Loopback with nothing listening: the map page fails at once, nothing leaves the machine.
    CoConfigStore::setValue(QStringLiteral("System/MapUrl"), QStringLiteral("https://127.0.0.1:9"));
    ViewerWidget page;
    page.created();
    page.show();
    QVERIFY(loadAndWait(page, newFolder(2)));
    ModalCloser<MapDialog> closer;
    QVERIFY(page.handleAction(37));
    // Without a selection no dialog is run and none is created. A count above 0 would show one
    // that had come and gone.
    QCOMPARE(closer.seen, 0);
    QVERIFY(!page.handoff()->mapDialog());

    selectOnly(page, 1);
    QVERIFY(page.handleAction(37));
    QCOMPARE(closer.seen, 1);
    // The dialog belongs to the page's top-level window, so it is modal above the whole window and
    // not just the page.
    QCOMPARE(closer.parent, page.window());
    // The dialog lives for one modal run and is deleted afterwards.
    QTRY_VERIFY(!page.handoff()->mapDialog());
    QVERIFY(catcher.urls.isEmpty()); // closed, not handed to the browser
}

void TestHandoff2::mapFromGridBadge()
{
    UrlCatcher catcher;
    catcher.catchSchemes();
    CoConfigStore::setValue(QStringLiteral("System/MapUrl"), QStringLiteral("https://127.0.0.1:9"));
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, newFolder(2)));
    selectOnly(page, 0);
    // The web button hands the shown address on: it is the selected file's position.
    ModalCloser<MapDialog> closer([](MapDialog* dialog) {
        // The web button is the one that is not the default (close) button.
        for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (!b->isDefault()) {
                b->click();
                break;
            }
        }
        dialog->reject(); // never left hanging
    });
    const QModelIndex index = page.fileModel()->index(0, 0);
    // Emits what a click on the "gps" badge sends. The call comes back only after the closer has
    // pressed the web button and rejected the dialog.
    emit page.gridView()->itemMenuClicked(index, QStringLiteral("gps"), QRect(0, 0, 16, 16));
    QCOMPARE(closer.seen, 1);
    const FileItem item = index.data(ImageFileModel::FileItemRole).value<FileItem>();
    QCOMPARE(catcher.urls.size(), 1);
    // The expected address is built by the same function from the listed file's position, so this
    // checks which coordinates were handed on, not how the address is written.
    QCOMPARE(catcher.urls.first(), MapDialog::mapUrl(item.latitude, item.longitude));
    // "play" on a still picture and unknown badges do nothing.
    emit page.gridView()->itemMenuClicked(index, QStringLiteral("play"), QRect());
    emit page.gridView()->itemMenuClicked(index, QStringLiteral("other"), QRect());
    // The count has stayed at 1 from the badge before, so neither of the two signals opened
    // another map.
    QCOMPARE(closer.seen, 1);
    QVERIFY(!page.handoff()->videoDialog());
}

void TestHandoff2::explorerClickSelects()
{
    const QString folder = newFolder(3);
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, folder));
    selectOnly(page, 0);
    // The path given is a listed file, yet the row must not change: it is the event name that
    // decides, and "pathChanged" selects nothing.
    page.onExplorerEvent(QStringLiteral("pathChanged"), rowPath(page, 2));
    QCOMPARE(page.selectionModel()->currentIndex().row(), 0);
    QVERIFY(!page.scrollsWhenShown());
    // A click event for a file that is not in the list is dropped, and the earlier selection
    // stays.
    page.onExplorerEvent(QStringLiteral("imageClicked"), folder + QStringLiteral("/none.png"));
    QCOMPARE(page.selectionModel()->currentIndex().row(), 0);
    page.onExplorerEvent(QStringLiteral("imageDoubleClicked"), rowPath(page, 2));
    QCOMPARE(page.selectionModel()->currentIndex().row(), 2);
    QCOMPARE(page.selectionModel()->selectedRows().size(), 1);
    // The page has not been shown yet, so it only notes that it must scroll to the file. Showing
    // it does the scrolling and clears the note.
    QVERIFY(page.scrollsWhenShown());
    page.show();
    QTRY_VERIFY(!page.scrollsWhenShown());
}

void TestHandoff2::settingsClicksOptionsButton()
{
    ViewerWidget page;
    page.created();
    page.show();
    // The action works through the button, so the button's clicked signal is what has to be
    // watched.
    QSignalSpy clicked(page.button(QStringLiteral("viewer_option")), &QAbstractButton::clicked);
    QVERIFY(page.handleAction(4));
    QCOMPARE(clicked.count(), 0); // an animated click: it lands after its 200 ms
    QTRY_COMPARE(clicked.count(), 1);
}

void TestHandoff2::doubleClickOpensLoupe()
{
    ViewerWidget page;
    QVERIFY(showAndLoad(page, newFolder(2), QSize(800, 600)));
    selectOnly(page, 1);
    // Sent straight from the grid, so the test does not depend on where the cell lies on screen.
    emit page.gridView()->doubleClicked(page.fileModel()->index(1, 0));
    QVERIFY(page.handoff()->loupe() && page.handoff()->loupe()->isVisible());
}

void TestHandoff2::loupeFollowsPageVisibility_data()
{
    QTest::addColumn<bool>("open");
    QTest::newRow("loupe open") << true;
    QTest::newRow("loupe closed") << false;
}

void TestHandoff2::loupeFollowsPageVisibility()
{
    QFETCH(bool, open);
    // The loupe lives in the main frame, beside the page.
    QWidget frame;
    // The frame is declared before the page and so is destroyed after it, which keeps the loupe's
    // parent alive for as long as the page exists.
    frame.resize(800, 600);
    frame.show();
    ViewerWidget page;
    // Has to be known before the loupe is made, as the loupe takes this frame for its parent.
    page.setMainFrame(&frame);
    page.created();
    page.show();
    QVERIFY(loadAndWait(page, newFolder(2)));
    selectOnly(page, 0);
    QVERIFY(page.handleAction(1));
    LoupeView* loupe = page.handoff()->loupe();
    QVERIFY(loupe && loupe->parentWidget() == &frame);
    if (!open)
        emit loupe->finished(0, QString());
    QCOMPARE(loupe->isVisible(), open);
    // The loupe is a child of the frame and not of the page, so Qt does not hide it along with the
    // page. The page has to do that itself.
    page.hide();
    QVERIFY(!loupe->isVisible());
    page.show();
    // Showing the page brings back only a loupe that was open when the page was hidden. One that
    // had been closed must stay closed.
    QCOMPARE(loupe->isVisible(), open);
}

void TestHandoff2::playerNavigationWraps_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("navigation");
    QTest::addColumn<int>("next");
    // The rows are 0 for a.mp4, 1 for b.png and 2 for c.mp4, so the next video after row 2 is row
    // 0. In the row below, next = -1 means that nothing may move.
    QTest::newRow("last video wraps to the first") << QStringList{"a.mp4", "b.png", "c.mp4"} << 2 << true << 0;
    QTest::newRow("one video: no navigation") << QStringList{"a.mp4", "b.png"} << 0 << false << -1;
}

void TestHandoff2::playerNavigationWraps()
{
    QFETCH(QStringList, names);
    QFETCH(int, start);
    QFETCH(bool, navigation);
    QFETCH(int, next);
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() || !MediaPlayer::isAvailable())
        QSKIP("ffmpeg or libmpv not usable here");
    // Playback goes to mpv's null output, so the test makes no sound and needs no sound device.
    MediaPlayer::setAudioOutputDriver(QStringLiteral("null"));
    const QString folder = m_dir.filePath(QStringLiteral("media%1").arg(m_folders++));
    QDir().mkpath(folder);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        if (name.endsWith(QLatin1String(".png"))) {
            QImage image(20, 20, QImage::Format_RGB32);
            image.fill(Qt::gray);
            QVERIFY(image.save(path));
            continue;
        }
        QProcess p;
        // Makes a grey clip of 32 by 32 pixels that lasts one second at 5 frames a second, so no
        // video has to be shipped with the tests.
        p.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=gray:s=32x32:d=1:r=5",
                                           "-c:v", "libx264", path});
        // waitForFinished() also returns false when the program could not be started, and the exit
        // code covers a failed encoding.
        QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
    }
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, folder));
    // Video rows are known once the listing has their types.
    QTRY_COMPARE_WITH_TIMEOUT(page.fileModel()->index(0, 0).data(ImageFileModel::FileItemRole).value<FileItem>().fileType,
                              2, 10000);
    selectOnly(page, start);
    QSignalSpy change(&page, &ViewerWidget::videoChange);
    // Filled in by the closer while the dialog is running and checked after handleAction() has
    // returned, when the dialog may no longer exist.
    bool buttonsShown = false;
    QString dialogPath;
    ModalCloser<VideoPlayDialog> closer([&](VideoPlayDialog* dialog) {
        // Asks for isHidden() rather than isVisible(), so the answer concerns the buttons
        // themselves and not whether their window is on screen.
        buttonsShown = !dialog->nextButton()->isHidden() && !dialog->prevButton()->isHidden();
        // Sent even when the buttons are hidden, so the one-video row also proves that the page
        // ignores the request. The path is read right after it, which requires the page to answer
        // within the same call.
        emit dialog->videonavigate(1);
        dialogPath = dialog->path();
        dialog->reject();
    });
    QVERIFY(page.handleAction(6));
    QCOMPARE(closer.seen, 1);
    QCOMPARE(closer.parent, page.window());
    QCOMPARE(buttonsShown, navigation);
    if (next >= 0) {
        QCOMPARE(page.selectionModel()->currentIndex().row(), next);
        QCOMPARE(change.count(), 1);
        QCOMPARE(change.first().first().toString(), rowPath(page, next));
        // The page's selection, its signal and the running dialog must all have arrived at the
        // same file.
        QCOMPARE(dialogPath, rowPath(page, next));
    } else {
        QCOMPARE(page.selectionModel()->currentIndex().row(), start);
        QCOMPARE(change.count(), 0);
    }
    QTRY_VERIFY(!page.handoff()->videoDialog()); // deleted after its run
}

void TestHandoff2::deleteAsksFirst_data()
{
    QTest::addColumn<int>("selected");
    // Kept as an int because done() takes the answer as a result code.
    QTest::addColumn<int>("answer");
    QTest::newRow("one file, no") << 1 << int(QMessageBox::No);
    QTest::newRow("one file, yes") << 1 << int(QMessageBox::Yes);
    QTest::newRow("two files, yes") << 2 << int(QMessageBox::Yes);
}

void TestHandoff2::deleteAsksFirst()
{
    QFETCH(int, selected);
    QFETCH(int, answer);
    const QString folder = newFolder(3);
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, folder));
    // Stored now, because after a deletion row 0 belongs to another file.
    const QString first = rowPath(page, 0);
    selectOnly(page, 0);
    if (selected == 2)
        page.selectionModel()->select(page.fileModel()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QString text;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    ModalCloser<QMessageBox> closer([&](QMessageBox* box) {
        // The text and the default button are copied while the box is open, since it may be gone
        // once the action has returned.
        text = box->text();
        defaultButton = box->standardButton(box->defaultButton());
        // Ends the run with the answer as its result code, without a click on any button.
        box->done(answer);
    });
    QVERIFY(page.handleAction(16));
    // One question is asked for the whole selection, so two files still give a count of 1.
    QCOMPARE(closer.seen, 1);
    // This box has no parent widget, unlike the map and video dialogs. The count above has to be
    // checked first, because parent is null as well when no box appeared.
    QVERIFY(!closer.parent);
    QCOMPARE(defaultButton, QMessageBox::Yes);
    QCOMPARE(text, selected == 1 ? QStringLiteral("Move \"f0.png\" to the trash?")
                                 : QStringLiteral("Move these 2 files to the trash?"));
    const bool deleted = answer == int(QMessageBox::Yes);
    QCOMPARE(QFileInfo::exists(first), !deleted);
    // With yes, the three files shrink by the number selected: 3 - 1 = 2 or 3 - 2 = 1. With no,
    // all 3 rows remain.
    QCOMPARE(page.fileModel()->rowCount(), deleted ? 3 - selected : 3);
}

// Because widgets are in use, the generated main() creates a QApplication. The moc file is
// included below it since the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestHandoff2)
#include "tst_handoff2.moc"
