#include "files/ImageFileModel.h"
#include "fullscreen/FullScreenView.h"
#include "strip/TnListModel.h"
#include "handoff/ViewerHandoff.h"
#include "loupe/LoupeView.h"
#include "loupe/LoupeZoomView.h"
#include "viewer/ViewerWidget.h"

#include "TestSupport.h"
#include "shell/CoConfigStore.h"
#include "shell/Resources.h"

#include <QApplication>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

namespace {

bool writeFolder(const QString& folder, int n)
{
    QDir().mkpath(folder);
    for (int i = 0; i < n; ++i) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 50, 200, 200));
        if (!image.save(QStringLiteral("%1/f%2.png").arg(folder).arg(i), "PNG"))
            return false;
    }
    return true;
}

bool loadAndWait(ViewerWidget& page, const QString& folder)
{
    QSignalSpy finished(page.fileModel(), &ImageFileModel::finished);
    page.load(FS::PathInfo::fromPath(folder), true, true);
    return finished.wait(20000) || finished.count() > 0;
}

QString rowPath(ViewerWidget& page, int row)
{
    return page.fileModel()->index(row, 0).data(ImageFileModel::FilePathRole).toString();
}

} // namespace

class TestHandoff2 : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_folders = 0;
    QString newFolder(int n)
    {
        const QString folder = m_dir.filePath(QStringLiteral("d%1").arg(m_folders++));
        writeFolder(folder, n);
        return folder;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
    }
    void init() { CoConfigStore::reset(); }

    void openFileOpensLoupeOnceListed_data();
    void openFileOpensLoupeOnceListed();
    void openFileRefusedFolder();
    void editHandsFirstFileOnly();
    void playNeedsOneRow();
    void deleteReselects();
    void loupeReturns();
    void videoRelays();
    void fullScreenEntryAndReturn();
};

void TestHandoff2::openFileOpensLoupeOnceListed_data()
{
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
    QSignalSpy full(handoff, &ViewerHandoff::fullScreenRequested);
    const QString file = folder + QStringLiteral("/f1.png");
    page.openFile(file, loupe);
    QCOMPARE(handoff->openState(), 1);
    // A second file while the first is being opened is ignored.
    page.openFile(folder + QStringLiteral("/f2.png"), !loupe);
    QCOMPARE(handoff->openState(), 1);
    QSignalSpy prepared(page.fileModel(), &ImageFileModel::listPrepared);
    page.explorerPathChanged(FS::PathInfo::fromPath(folder), 100);
    QCOMPARE(handoff->openState(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(handoff->openState(), 0, 20000);
    QCOMPARE(page.selectionModel()->currentIndex().data(ImageFileModel::FilePathRole).toString(), file);
    QCOMPARE(page.selectionModel()->selectedRows().size(), 1);
    if (loupe) {
        QVERIFY(handoff->loupe());
        QVERIFY(handoff->loupe()->isVisible());
        QCOMPARE(handoff->loupe()->pane(0)->currentPath(), file);
        QCOMPARE(full.count(), 0);
    } else {
        QVERIFY(!handoff->loupe());
        QCOMPARE(full.count(), 1);
        QCOMPARE(full.first().first().toBool(), false);
    }
}

void TestHandoff2::openFileRefusedFolder()
{
    ViewerWidget page;
    page.created();
    page.openFile(m_dir.filePath("nowhere/x.png"), true);
    QCOMPARE(page.handoff()->openState(), 1);
    page.handoff()->onOpenPathReported(false);
    QCOMPARE(page.handoff()->openState(), 0);
    page.handoff()->onListPrepared();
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
    page.selectionModel()->select(page.fileModel()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page.selectionModel()->select(page.fileModel()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QVERIFY(page.handleAction(5));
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
    QVERIFY(page.handleAction(6));
    QVERIFY(!page.handoff()->videoDialog());
}

void TestHandoff2::deleteReselects()
{
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
    const QString folder = newFolder(3);
    ViewerWidget page;
    page.created();
    QVERIFY(loadAndWait(page, folder));
    const QString middle = rowPath(page, 1);
    const QString last = rowPath(page, 2);
    page.shownView()->setCurrentIndex(page.fileModel()->index(1, 0));
    QVERIFY(page.handleAction(16));
    QVERIFY(!QFileInfo::exists(middle));
    QCOMPARE(page.fileModel()->rowCount(), 2);
    QCOMPARE(page.selectionModel()->currentIndex().row(), 1);
    QCOMPARE(rowPath(page, 1), last);
    // Deleting the last file makes the first one current.
    page.shownView()->setCurrentIndex(page.fileModel()->index(1, 0));
    QVERIFY(page.handleAction(16));
    QCOMPARE(page.selectionModel()->currentIndex().row(), 0);
}

void TestHandoff2::loupeReturns()
{
    const QString folder = newFolder(3);
    ViewerWidget page;
    page.created();
    page.resize(800, 600);
    page.show();
    QVERIFY(loadAndWait(page, folder));
    page.shownView()->setCurrentIndex(page.fileModel()->index(0, 0));
    QVERIFY(page.handleAction(1));
    LoupeView* loupe = page.handoff()->loupe();
    QVERIFY(loupe && loupe->isVisible());
    loupe->forward(true);
    QSignalSpy full(page.handoff(), &ViewerHandoff::fullScreenRequested);
    emit loupe->finished(3, rowPath(page, 1));
    QCOMPARE(full.count(), 1);
    QVERIFY(loupe->isVisible()); // stays under the full-screen view
    emit loupe->finished(2, rowPath(page, 1));
    QVERIFY(!loupe->isVisible());
    QVERIFY(!page.isIconMode());
    QCOMPARE(page.selectionModel()->currentIndex().row(), 1);
    QVERIFY(loupe->pane(0)->currentPath().isEmpty()); // emptied

    // While the loupe is open it answers the player's next-video requests, not the page.
    loupe->open();
    QSignalSpy pageChange(page.handoff(), &ViewerHandoff::videoChange);
    page.handoff()->onVideoNavigate(1);
    QCOMPARE(pageChange.count(), 0);
}

void TestHandoff2::videoRelays()
{
    ViewerWidget page;
    page.created();
    QSignalSpy change(&page, &ViewerWidget::videoChange);
    QSignalSpy enabled(&page, &ViewerWidget::videoNavigationEnabled);
    emit page.handoff()->videoChange(QStringLiteral("/x/v.mp4"));
    emit page.handoff()->videoNavigationEnabled(true);
    QCOMPARE(change.count(), 1);
    QCOMPARE(enabled.count(), 1);
}

void TestHandoff2::fullScreenEntryAndReturn()
{
    const QString folder = newFolder(4);
    ViewerWidget page;
    page.created();
    page.resize(600, 400);
    page.show();
    QVERIFY(loadAndWait(page, folder));
    ViewerHandoff* handoff = page.handoff();
    // One selected file: the whole list from that file.
    page.shownView()->setCurrentIndex(page.fileModel()->index(1, 0));
    page.selectionModel()->select(page.fileModel()->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QVERIFY(page.handleAction(2));
    FullScreenView* full = handoff->fullScreen();
    QVERIFY(full && full->isVisible());
    QTRY_COMPARE(full->thumbnailModel()->rowCount(), 4);
    QCOMPARE(full->currentRow(), 1);
    full->forward();
    full->handleKey(Qt::Key_Escape);
    QVERIFY(!full->isVisible());
    QCOMPARE(page.selectionModel()->currentIndex().row(), 2); // the last shown file
    // Three selected files: only those, and the selection stays.
    for (int r : {0, 1, 3})
        page.selectionModel()->select(page.fileModel()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    page.selectionModel()->select(page.fileModel()->index(2, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    QVERIFY(page.handleAction(2));
    QTRY_COMPARE(full->thumbnailModel()->rowCount(), 3);
    full->handleKey(Qt::Key_Escape);
    QCOMPARE(page.selectionModel()->selectedRows().size(), 3);

    ViewerWidget empty;
    empty.created();
    QVERIFY(loadAndWait(empty, newFolder(0)));
    QVERIFY(empty.handleAction(2));
    QVERIFY(!empty.handoff()->fullScreen());
}

QTEST_MAIN(TestHandoff2)
#include "tst_handoff2.moc"
