// The folder list over real folders: buttons, the empty text, changes on disk and commands.
#include "browser/folderlist/DirListFrame.h"
#include "browser/folderlist/DirListModel.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Checks the folder list model and the frame that shows it against real folders in a temporary
// directory. The model test changes the disk and waits for the rows to follow. The frame tests set
// a path, read the laid-out button rectangles, send mouse events there, and check the reported
// path, the popup or the disk. A context menu is answered by a timer that must be armed before the
// press that opens it.
QStringList rowNames(const DirListModel* model)
{
    QStringList names;
    for (int i = 0; i < model->rowCount(); ++i)
        names << model->index(i, 0).data().toString();
    return names;
}

// Triggers the named action of the next popup menu.
void triggerNextMenu(const QString& actionName)
{
    // Polls every 10 ms, because a menu running its own event loop would keep the test function
    // from going on until something closes it.
    auto* timer = new QTimer(qApp);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, actionName]() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before acting, so an event loop entered by the action cannot fire it again on a
        // later menu. The timer is still emitting here, hence deleteLater().
        timer->stop();
        timer->deleteLater();
        for (QAction* action : menu->actions()) {
            if (action->objectName() == actionName && action->isEnabled()) {
                menu->close();
                action->trigger();
                return;
            }
        }
        // With no enabled action of that name the menu is still closed, so the test fails at its
        // own check instead of hanging.
        menu->close();
    });
    timer->start();
}

} // namespace

class TestFolderList : public QObject {
    Q_OBJECT

private:
    // Shared by all slots; each works below its own subfolder, so rows left by one never show up
    // in another.
    QTemporaryDir m_dir;

private slots:
    void followsDisk()
    {
        const QString base = m_dir.path() + "/list";
        QVERIFY(QDir().mkpath(base + "/b"));
        DirListModel model;
        model.setCurrentPath(FS::PathInfo::fromPath(base));
        QCOMPARE(rowNames(&model), QStringList({"b"}));
        QVERIFY(QDir().mkdir(base + "/a"));
        // The notice of a disk change needs the event loop, so the comparison is retried. The new
        // folder must also land in sorted position, before "b".
        QTRY_COMPARE(rowNames(&model), QStringList({"a", "b"}));
        QVERIFY(QDir().rmdir(base + "/b"));
        QTRY_COMPARE(rowNames(&model), QStringList({"a"}));
        QCOMPARE(DirNodeModel::pathInfo(&model, model.index(0, 0)).filePath(), base + "/a");
        // The shown folder itself goes away: no rows are left.
        QVERIFY(QDir(base).removeRecursively());
        QTRY_COMPARE(model.rowCount(), 0);
        model.clear();
        QCOMPARE(model.currentPath().levelCount(), 0);
        QVERIFY(!model.hasChildren());
    }

    void buttons()
    {
        const QString base = m_dir.path() + "/buttons";
        QVERIFY(QDir().mkpath(base + "/x"));
        QVERIFY(QDir().mkpath(base + "/" + QString(40, 'w')));
        DirListFrame frame;
        frame.resize(600, 30);
        frame.show();
        frame.setCurrentPath(FS::PathInfo::fromPath(base));
        QCOMPARE(frame.buttons().size(), 2);
        // The row of w's comes first although it was created second, since "w" sorts before "x".
        const DirListRectInfo& wide = frame.buttons().at(0);
        QVERIFY(wide.elided);
        QCOMPARE(wide.rect.width(), 80);
        const DirListRectInfo& narrow = frame.buttons().at(1);
        QVERIFY(!narrow.elided);
        QCOMPARE(narrow.rect.width(), 30);
        // Widths of 80 and 30 fit easily into 600, so nothing is left over for the more button.
        QVERIFY(frame.moreRect().isEmpty());

        QSignalSpy selected(&frame, &DirListFrame::pathSelected);
        // Button rectangles are relative to the contents rectangle, while mouse events use widget
        // coordinates, hence the added offset.
        QTest::mouseClick(&frame, Qt::LeftButton, {}, narrow.rect.center() + frame.contentsRect().topLeft());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<FS::PathInfo>().filePath(), base + "/x");

        // Too narrow for both: the more button takes the rest.
        frame.resize(60, 30);
        // The first button's 80 pixels exceed the 60 available, and the 30 pixel one behind it is
        // not shown in its place.
        QCOMPARE(frame.buttons().size(), 0);
        QVERIFY(!frame.moreRect().isEmpty());

        frame.setCurrentPath(FS::PathInfo::fromPath(base + "/x"));
        QVERIFY(frame.buttons().isEmpty());
        QVERIFY(frame.moreRect().isEmpty());
        QVERIFY(!frame.grab().isNull());
    }

    void morePopupListsEveryFolder()
    {
        const QString base = m_dir.path() + "/more";
        for (const char* name : {"a1", "b2", "c3", "d4", "e5", "f6"})
            QVERIFY(QDir().mkpath(base + "/" + name));
        DirListFrame frame;
        frame.resize(120, 30);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        frame.setCurrentPath(FS::PathInfo::fromPath(base));
        QVERIFY(!frame.moreRect().isEmpty());
        QVERIFY(frame.buttons().size() < 6);
        QTest::mousePress(&frame, Qt::LeftButton, {}, frame.moreRect().center() + frame.contentsRect().topLeft());
        // Guarded pointer, because the popup deletes itself on closing and the last check waits
        // for it to become null.
        QPointer<CoPopup> popup = qobject_cast<CoPopup*>(QApplication::activePopupWidget());
        QVERIFY(popup);
        QVERIFY(!popup->closeButton()->isVisible());
        QVERIFY(popup->testAttribute(Qt::WA_DeleteOnClose));
        auto* list = popup->findChild<QListView*>();
        QVERIFY(list);
        QCOMPARE(list->size(), QSize(160, 400));
        // All six folders are listed, including any that already have a button of their own.
        QCOMPARE(list->model()->rowCount(list->rootIndex()), 6);

        QSignalSpy selected(&frame, &DirListFrame::pathSelected);
        const QModelIndex last = list->model()->index(5, 0, list->rootIndex());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(last).center());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<FS::PathInfo>().filePath(), base + "/f6");
        QTRY_VERIFY(popup.isNull());
    }

    void deleteWithoutQuestion()
    {
        const QString base = m_dir.path() + "/delete";
        QVERIFY(QDir().mkpath(base + "/gone"));
        // A confirmation box would block the test, as the timer below only answers menus.
        CoConfigStore::setValue("Common/DeleteConfirmation", false);
        DirListFrame frame;
        frame.resize(400, 30);
        frame.show();
        frame.setCurrentPath(FS::PathInfo::fromPath(base));
        QCOMPARE(frame.buttons().size(), 1);
        triggerNextMenu("delete");
        QTest::mousePress(&frame, Qt::RightButton, {}, frame.buttons().at(0).rect.center() + frame.contentsRect().topLeft());
        QTRY_VERIFY(!QFileInfo::exists(base + "/gone"));
        // Compared without retrying: the row must be gone as soon as the folder is.
        QCOMPARE(frame.model()->rowCount(), 0);
        CoConfigStore::setValue("Common/DeleteConfirmation", true);
    }
};

QTEST_MAIN(TestFolderList)
#include "tst_folderlist.moc"
