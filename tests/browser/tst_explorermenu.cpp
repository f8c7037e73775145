// The explorer's grid context menu (the viewer's action set) and the commands the explorer
// carries out itself, over a real folder of generated pictures.
#include "browser/explorer/ExplorerWidget.h"
#include "image/Exif.h"
#include "browser/files/ImageFileModel.h"
#include "image/map/MapDialog.h"
#include "common/platform/FileClipboard.h"
#include "TestSupport.h"
#include "UrlCatcher.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/views/ImageListView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoPopup.h"
#include "common/widgets/CoSlider.h"

#include <QApplication>
#include <functional>
#include <QClipboard>
#include <QDesktopServices>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

void writePicture(const QString& path, int hue)
{
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(hue % 360, 180, 210));
    QVERIFY(image.save(path));
}

// Where the desktop trash keeps a file trashed from folder: the home trash, or the trash at
// the top of another file system.
QString trashedFile(const QString& folder, const QString& name)
{
    const QString uid = QString::number(getuid());
    const QString top = QStorageInfo(folder).rootPath();
    const QStringList candidates = {
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/" + name,
        top + "/.Trash-" + uid + "/files/" + name, top + "/.Trash/" + uid + "/files/" + name};
    for (const QString& candidate : candidates) {
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

// What a context menu showed: its entries and the enabled state of the codes asked for.
struct MenuShot {
    bool shown = false;
    QList<QAction*> entries;
    QMap<int, bool> enabled;
};

// Runs request (which should pop the grid's menu up), records the menu and closes it.
MenuShot captureMenu(ExplorerWidget& explorer, const QList<int>& codes, const std::function<void()>& request)
{
    MenuShot shot;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        timer.stop();
        shot.shown = true;
        shot.entries = menu->actions();
        for (int code : codes) {
            if (QAction* action = explorer.viewerActions()->action(code))
                shot.enabled.insert(code, action->isEnabled());
        }
        menu->close();
    });
    timer.start();
    request();
    // A request that shows no menu returns at once; give a stray popup no chance to linger.
    QTest::qWait(30);
    timer.stop();
    return shot;
}

// Answers the next message box with button and returns its text.
class MessageBoxAnswer : public QObject {
public:
    explicit MessageBoxAnswer(QMessageBox::StandardButton button)
        : m_button(button)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_timer.stop();
            text = box->text();
            ++asked;
            box->button(m_button)->click();
        });
        m_timer.start();
    }

    QString text;
    int asked = 0;

private:
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};


} // namespace

class TestExplorerMenu : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_folder;
    QString m_located;
    UrlCatcher m_urls;

    // An explorer in list mode on folder, with its listing and the located file's position read.
    void open(ExplorerWidget& explorer, const QString& folder, int rows)
    {
        explorer.resize(800, 600);
        explorer.show();
        explorer.navigateTo(FS::PathInfo::fromPath(folder), 7);
        explorer.setPendingLayout(1);
        explorer.applyPendingLayout();
        QTRY_VERIFY(explorer.isRestored());
        QTRY_COMPARE(explorer.fileModel()->rowCount(), rows);
    }

    void waitForPosition(ExplorerWidget& explorer)
    {
        QTRY_VERIFY(explorer.fileModel()->findItem(m_located)
                    && explorer.fileModel()->findItem(m_located)->gps != 0);
    }

    void select(ExplorerWidget& explorer, const QStringList& paths)
    {
        QItemSelectionModel* selection = explorer.listView()->selectionModel();
        selection->clearSelection();
        for (const QString& path : paths) {
            const QModelIndex index = explorer.fileModel()->indexOfFile(path);
            QVERIFY2(index.isValid(), qPrintable(path));
            selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    QString picture(int i) const { return QString("%1/picture %2.png").arg(m_folder).arg(i); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        CoLanguage::loadLanguage("en");
        // Nothing may reach a real browser.
        m_urls.catchSchemes();
        m_folder = m_dir.path() + "/menu";
        QVERIFY(QDir().mkpath(m_folder));
        for (int i = 1; i <= 3; ++i)
            writePicture(picture(i), i * 70);
        m_located = m_folder + "/located.jpg";
        writePicture(m_located, 20);
        IMG::Exif exif;
        exif.load(m_located);
        exif.setPosition(48.5f, 9.25f);
        QVERIFY(exif.save(m_located));
    }

    // The browser's set has neither the picture-page commands nor any shortcut, and its menu is
    // the set's action list.
    void menuEntries()
    {
        ExplorerWidget explorer;
        open(explorer, m_folder, 4);
        ViewerActions* actions = explorer.viewerActions();
        for (int code : {0, 1, 2, 3, 5, 6, 9})
            QVERIFY2(!actions->action(code), qPrintable(QString::number(code)));
        for (int code : {4, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18, 34, 37, 49})
            QVERIFY2(actions->action(code), qPrintable(QString::number(code)));
        for (QAction* action : actions->actionList())
            QVERIFY(action->shortcut().isEmpty());
        for (QAction* action : explorer.actions())
            QVERIFY(action->shortcut().isEmpty());

        const MenuShot shot = captureMenu(explorer, {}, [&] {
            emit explorer.listView()->customContextMenuRequested(QPoint(10, 10));
        });
        QVERIFY(shot.shown);
        QCOMPARE(shot.entries, actions->actionList());
        QCOMPARE(shot.entries.last(), actions->action(4));

        // A request that does not come from a widget shows nothing.
        const MenuShot none = captureMenu(explorer, {}, [&] {
            QMetaObject::invokeMethod(&explorer, "onImageListViewContextMenuRequested", Q_ARG(QPoint, QPoint(10, 10)));
        });
        QVERIFY(!none.shown);
    }

    void menuStates_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("clipboardFiles");
        // Codes: 7 open with, 11 copy, 13 paste, 16 delete, 29 rotate, 34 metadata, 37 show on
        // map, 39 copy metadata, 55 and 53 the unflagged and picked groups, 4 settings.
        QTest::addColumn<QList<int>>("enabledCodes");
        QTest::addColumn<QList<int>>("disabledCodes");
        QTest::newRow("none") << QStringList() << true << QList<int>{13, 49, 55, 4}
                              << QList<int>{7, 8, 11, 16, 29, 34, 37, 39, 53};
        QTest::newRow("one") << QStringList{"picture 1.png"} << false
                             << QList<int>{7, 11, 16, 29, 34, 39, 49, 55, 4} << QList<int>{13, 37, 53};
        QTest::newRow("one located") << QStringList{"located.jpg"} << false
                                     << QList<int>{7, 16, 34, 37, 39, 4} << QList<int>{13, 53};
        QTest::newRow("several") << QStringList{"picture 1.png", "located.jpg"} << true
                                 << QList<int>{11, 13, 16, 29, 34, 49, 55, 4} << QList<int>{7, 37, 39, 53};
    }

    void menuStates()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, clipboardFiles);
        QFETCH(QList<int>, enabledCodes);
        QFETCH(QList<int>, disabledCodes);

        if (clipboardFiles)
            QVERIFY(copyFilesToClipboard({picture(2)}, false));
        else
            QApplication::clipboard()->clear();
        ExplorerWidget explorer;
        open(explorer, m_folder, 4);
        waitForPosition(explorer);
        QStringList paths;
        for (const QString& name : selected)
            paths << m_folder + "/" + name;
        select(explorer, paths);

        const MenuShot shot = captureMenu(explorer, enabledCodes + disabledCodes, [&] {
            emit explorer.listView()->customContextMenuRequested(QPoint(10, 10));
        });
        QVERIFY(shot.shown);
        for (int code : enabledCodes)
            QVERIFY2(shot.enabled.value(code, false), qPrintable(QString("code %1 disabled").arg(code)));
        for (int code : disabledCodes)
            QVERIFY2(!shot.enabled.value(code, true), qPrintable(QString("code %1 enabled").arg(code)));
        // After the menu every action works again.
        QVERIFY(explorer.viewerActions()->action(16)->isEnabled());
    }

    // Delete asks with the file's name or the number of files; No keeps them, Yes trashes.
    void deleteAsks_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("question");
        QTest::newRow("one") << QStringList{"ask one.png"} << QString("Move \"ask one.png\" to the trash?");
        QTest::newRow("two") << QStringList{"ask a.png", "ask b.png"} << QString("Move these 2 files to the trash?");
    }

    void deleteAsks()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, question);
        const QString folder = m_dir.path() + "/ask-" + QString::number(names.size());
        QVERIFY(QDir().mkpath(folder));
        QStringList paths;
        for (const QString& name : names) {
            paths << folder + "/" + name;
            writePicture(paths.last(), paths.size() * 90);
        }
        CoConfigStore::setValue("Common/DeleteConfirmation", true);
        ExplorerWidget explorer;
        open(explorer, folder, names.size());
        select(explorer, paths);
        {
            MessageBoxAnswer no(QMessageBox::No);
            explorer.viewerActions()->triggerAction(ExplorerWidget::ActionDelete);
            QCOMPARE(no.asked, 1);
            QCOMPARE(no.text, question);
        }
        for (const QString& path : paths)
            QVERIFY(QFile::exists(path));
        {
            MessageBoxAnswer yes(QMessageBox::Yes);
            QVERIFY(explorer.handleAction(ExplorerWidget::ActionDelete));
            QCOMPARE(yes.asked, 1);
        }
        for (const QString& path : paths)
            QVERIFY(!QFile::exists(path));
        QTRY_COMPARE(explorer.fileModel()->rowCount(), 0);
    }

    // Without the question the selected file goes to the desktop trash; with nothing selected
    // the command is still claimed and does nothing.
    void deleteToTrashWithoutQuestion()
    {
        const QString folder = m_dir.path() + "/trash";
        QVERIFY(QDir().mkpath(folder));
        const QString doomed = folder + "/explorer trashed.png";
        writePicture(doomed, 10);
        writePicture(folder + "/kept.png", 200);
        CoConfigStore::setValue("Common/DeleteConfirmation", false);
        ExplorerWidget explorer;
        open(explorer, folder, 2);

        MessageBoxAnswer never(QMessageBox::No);
        QVERIFY(explorer.handleAction(ExplorerWidget::ActionDelete));
        QCOMPARE(explorer.fileModel()->rowCount(), 2);

        select(explorer, {doomed});
        explorer.viewerActions()->triggerAction(ExplorerWidget::ActionDelete);
        QVERIFY(!QFile::exists(doomed));
        QVERIFY(!trashedFile(folder, "explorer trashed.png").isEmpty());
        QTRY_COMPARE(explorer.fileModel()->rowCount(), 1);
        QVERIFY(QFile::exists(folder + "/kept.png"));
        QCOMPARE(never.asked, 0);
        CoConfigStore::setValue("Common/DeleteConfirmation", true);
    }

    // Paste copies the clipboard's files into the listed folder.
    void pasteIntoTheListedFolder()
    {
        const QString source = m_dir.path() + "/source";
        const QString target = m_dir.path() + "/target";
        QVERIFY(QDir().mkpath(source));
        QVERIFY(QDir().mkpath(target));
        writePicture(source + "/pasted.png", 300);
        writePicture(target + "/there.png", 150);
        ExplorerWidget explorer;
        open(explorer, target, 1);
        QVERIFY(copyFilesToClipboard({source + "/pasted.png"}, false));
        explorer.viewerActions()->triggerAction(ExplorerWidget::ActionPaste);
        QTRY_VERIFY(QFile::exists(target + "/pasted.png"));
        QVERIFY(QFile::exists(source + "/pasted.png"));
        QTRY_COMPARE(explorer.fileModel()->rowCount(), 2);
    }

    // Reload lists the folder again in list mode only; the command is claimed in both.
    void reloadInListModeOnly()
    {
        ExplorerWidget explorer;
        open(explorer, m_folder, 4);
        QSignalSpy started(explorer.fileModel(), &ImageFileModel::started);
        QVERIFY(explorer.handleAction(ExplorerWidget::ActionReload));
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.last().at(0).value<FS::PathInfo>().filePath(), m_folder);
        QTRY_COMPARE(explorer.fileModel()->rowCount(), 4);

        explorer.setPanelMode(0);
        QVERIFY(explorer.handleAction(ExplorerWidget::ActionReload));
        QCOMPARE(started.count(), 1);
    }

    // Back in list mode the folder is listed again only when it changed in the meantime.
    void panelModesListOnlyChangedFolders()
    {
        const QString other = m_dir.path() + "/other";
        QVERIFY(QDir().mkpath(other));
        writePicture(other + "/elsewhere.png", 40);
        ExplorerWidget explorer;
        open(explorer, m_folder, 4);
        QSignalSpy started(explorer.fileModel(), &ImageFileModel::started);
        explorer.setPanelMode(0);
        explorer.setPanelMode(1);
        QCOMPARE(started.count(), 0);

        explorer.setPanelMode(0);
        QSignalSpy changed(&explorer, &ExplorerWidget::pathChanged);
        explorer.navigateTo(FS::PathInfo::fromPath(other), 9);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.last().at(1).toInt(), 9);
        QCOMPARE(started.count(), 0);
        explorer.setPanelMode(1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.last().at(0).value<FS::PathInfo>().filePath(), other);
        QTRY_COMPARE(explorer.fileModel()->rowCount(), 1);
    }

    // The settings command clicks the option button, which opens the options popup.
    void settingsOpensTheOptions()
    {
        ExplorerWidget explorer;
        open(explorer, m_folder, 4);
        QVERIFY(!explorer.optionsPopup()->isVisible());
        QSignalSpy clicked(explorer.optionButton(), &QAbstractButton::clicked);
        explorer.viewerActions()->triggerAction(ExplorerWidget::ActionSettings);
        QTRY_COMPARE(clicked.count(), 1);
        QVERIFY(explorer.optionsPopup()->isVisible());
        QCOMPARE(explorer.scaleSlider()->value(), explorer.listView()->scale());
        explorer.optionsPopup()->hide();
    }

    // Show on map hands the first selected file's position to the browser through a map dialog
    // that is never shown; without a selection nothing happens.
    void showOnMap()
    {
        ExplorerWidget explorer;
        open(explorer, m_folder, 4);
        waitForPosition(explorer);
        const FileItem* item = explorer.fileModel()->findItem(m_located);
        QVERIFY(qAbs(item->latitude - 48.5f) < 0.01f);
        QVERIFY(qAbs(item->longitude - 9.25f) < 0.01f);

        QVERIFY(explorer.handleAction(ExplorerWidget::ActionShowGps));
        QVERIFY(explorer.window()->findChildren<MapDialog*>().isEmpty());

        m_urls.urls.clear();
        select(explorer, {m_located, picture(1)});
        QVERIFY(explorer.handleAction(ExplorerWidget::ActionShowGps));
        const QList<MapDialog*> dialogs = explorer.window()->findChildren<MapDialog*>();
        QCOMPARE(dialogs.size(), 1);
        QVERIFY(!dialogs.first()->isVisible());
        QPointer<MapDialog> dialog = dialogs.first();
        QTRY_VERIFY(!dialog);
        const QUrl expected = MapDialog::mapUrl(item->latitude, item->longitude);
        if (expected.isValid() && !expected.isEmpty())
            QTRY_COMPARE(m_urls.urls, QList<QUrl>{expected});
    }

    // Selecting a flag group selects exactly its files, the first row current.
    void flagGroupSelection()
    {
        ExplorerWidget explorer;
        open(explorer, m_folder, 4);
        QTRY_COMPARE(explorer.flaggedCount(0), 4);
        QCOMPARE(explorer.flaggedCount(1), 0);
        QCOMPARE(explorer.flaggedCount(3), 0);
        QCOMPARE(explorer.flaggedFiles(0).size(), 4);
        QVERIFY(explorer.flaggedFiles(2).isEmpty());
        select(explorer, {picture(2)});
        explorer.viewerActions()->triggerAction(56);
        QCOMPARE(explorer.listView()->selectionModel()->selectedRows(0).size(), 4);
        QCOMPARE(explorer.listView()->currentIndex().row(), 0);
    }
};

QTEST_MAIN(TestExplorerMenu)
#include "tst_explorermenu.moc"
