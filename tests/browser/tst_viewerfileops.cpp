// The viewer's own file commands on real files: the single-file rename with its flag carried in
// "media.sqlite", deleting a flag group to the trash, the copy-to and move-to menus with their
// stored recent folders, and the macros submenu. The batch runner is not installed here.
#include "browser/copy/FileCopier.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/viewer/AbstractCopyMoveToHelper.h"
#include "browser/viewer/MacrosHelper.h"
#include "browser/viewer/ViewerActionHandler.h"
#include "browser/viewer/ViewerActions.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/WritableLocations.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Serves a ViewerActions set both as parent widget and as handler. flaggedCount and flaggedFiles
// read the same hash, so the count and the list cannot disagree, and handleAction turns down every
// id, which leaves the command to the set itself.
class Page : public QWidget, public ViewerActionHandler {
public:
    QList<QString> files;
    // Keyed by flag value, with 0 for the unflagged files. A flag that was never inserted reads as
    // an empty list and a count of 0.
    QHash<int, QList<QString>> flagged;

    QList<QString> selectedFiles() override { return files; }
    int flaggedCount(int flag) override { return flagged.value(flag).size(); }
    QList<QString> flaggedFiles(int flag) override { return flagged.value(flag); }
    bool handleAction(int) override { return false; }
};

// Answers the next modal window once it is up.
void answerModal(std::function<void(QWidget*)> answer)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, answer]() {
        // Null until the window is actually up, in which case the next tick, 10 ms later, tries
        // again.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Stopped before answering, because the answer may itself run events and a further
            // tick would then answer a second time.
            timer->stop();
            // Not a plain delete: the running lambda and the answer it captured belong to this
            // timer's connection and would be destroyed while in use.
            timer->deleteLater();
            answer(modal);
        }
    });
    timer->start();
}

// A QVERIFY that fails in here returns from this helper only. The test is marked as failed but its
// body carries on.
void writeJpeg(const QString& path)
{
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    // The format is given by name, since some tests use paths such as "README" or "archive.tar.gz"
    // whose suffix does not lead to JPEG.
    QVERIFY(image.save(path, "JPEG"));
}

// Builds the database item first and sets the flag on it afterwards. Flag 0 skips the second step
// and leaves the item as built.
void storeWithFlag(const QString& path, int flag)
{
    FileItem item(path);
    bool valid = false;
    // The && fixes the order: valid is read only after buildItem has returned and had its chance
    // to set it.
    QVERIFY(ThumbnailDatabase::instance()->buildItem(item, &valid) && valid);
    if (flag != 0)
        QVERIFY(ThumbnailDatabase::instance()->setFileFlag(path, flag, false));
}

} // namespace

class TestViewerFileOps : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_folders = 0;

    // Every call gives a fresh folder, f1, f2 and so on, so tests and data rows can reuse names
    // like a.jpg without meeting each other's files.
    QString newFolder()
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1").arg(++m_folders));
        QDir().mkpath(path);
        return path;
    }

private slots:
    // When this check fails, Qt Test skips all the test functions, so none of them runs without a
    // usable folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    // Runs before every test function and every data row, so the recent folders start out empty
    // each time. Other settings persist from test to test, which is why tests that depend on one
    // set it themselves.
    void init() { CoConfigStore::setValue(QStringLiteral("Viewer/CopyToPathHistory"), QByteArray()); }

    // The name is split at its last dot. "archive.tar.gz" offers "archive.tar" for editing and
    // keeps ".gz", so typing "backup" gives "backup.gz". Without a dot there is nothing to keep,
    // and the typed text becomes the whole name.
    void renameKeepsTheExtensionAndTheFlag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::newRow("photo.jpg named trip") << "photo.jpg" << "photo" << "trip" << "trip.jpg";
        QTest::newRow("archive.tar.gz keeps the last extension") << "archive.tar.gz" << "archive.tar" << "backup"
                                                                 << "backup.gz";
        QTest::newRow("a name without a dot is replaced whole") << "README" << "README" << "notes" << "notes";
    }

    void renameKeepsTheExtensionAndTheFlag()
    {
        QFETCH(QString, name);
        QFETCH(QString, offered);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        const QString folder = newFolder();
        const QString path = folder + QLatin1Char('/') + name;
        writeJpeg(path);
        storeWithFlag(path, 1);
        // Proves the flag is stored under the old path first; otherwise the last check could not
        // show that the rename carried it over.
        QCOMPARE(TestSupport::storedFlag(appDataPath(), path), 1);

        Page page;
        page.files = {path};
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy renamed(&set, &ViewerActions::fileRenamed);
        // Filled inside the answer and compared after it, because a QCOMPARE that fails in the
        // lambda would return from the lambda only, not from the test.
        QString seen;
        answerModal([&](QWidget* modal) {
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
            seen = edit ? edit->text() : QStringLiteral("<no edit>");
            if (edit)
                edit->setText(typed);
            // Reached even when the edit is missing: the dialog has to close, or triggerAction
            // would never return. The "<no edit>" text then fails the comparison below.
            static_cast<QDialog*>(modal)->accept();
        });
        // Opens the rename dialog and blocks until it closes, so the locals captured by reference
        // above are still alive when the answer uses them.
        set.triggerAction(18);
        QCOMPARE(seen, offered);
        const QString target = folder + QLatin1Char('/') + result;
        QVERIFY(QFileInfo::exists(target));
        QVERIFY(!QFileInfo::exists(path));
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.first().at(0).toString(), path);
        QCOMPARE(renamed.first().at(1).toString(), target);
        // Looked up under the new path, so a rename that changed the file alone and left the
        // database behind would fail here.
        QCOMPARE(TestSupport::storedFlag(appDataPath(), target), 1);
    }

    // Typing "trip" for photo.jpg leads to trip.jpg, which already exists. The rename must then do
    // nothing: no signal, the source still in place and the other file's bytes unchanged.
    void renameNeverReplacesATakenName()
    {
        const QString folder = newFolder();
        const QString path = folder + QStringLiteral("/photo.jpg");
        const QString taken = folder + QStringLiteral("/trip.jpg");
        writeJpeg(path);
        QFile other(taken);
        QVERIFY(other.open(QIODevice::WriteOnly));
        // Deliberately not an image, so a replacement by photo.jpg would show in the content and
        // not just in the existence of the file.
        other.write("keep me");
        // Flushes the text to disk and lets the same QFile be opened again for reading at the end.
        other.close();
        Page page;
        page.files = {path};
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy renamed(&set, &ViewerActions::fileRenamed);
        answerModal([](QWidget* modal) {
            modal->findChild<QLineEdit*>(QStringLiteral("nameEdit"))->setText(QStringLiteral("trip"));
            static_cast<QDialog*>(modal)->accept();
        });
        set.triggerAction(18);
        QCOMPARE(renamed.count(), 0);
        QVERIFY(QFileInfo::exists(path));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("keep me"));
    }

    void renameEditRefusesPathCharactersAndEmptyChangesNothing()
    {
        const QString folder = newFolder();
        const QString path = folder + QStringLiteral("/photo.jpg");
        writeJpeg(path);
        Page page;
        page.files = {path};
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy renamed(&set, &ViewerActions::fileRenamed);
        QString afterTyping;
        QString expandText;
        answerModal([&](QWidget* modal) {
            if (auto* expand = modal->findChild<QPushButton*>(QStringLiteral("expandButton")))
                expandText = expand->text();
            auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("nameEdit"));
            edit->clear();
            QTest::keyClicks(edit, QStringLiteral("a/b\\c:d?e*f"));
            // Read while the dialog is still open, before the edit is cleared for the second half
            // of the test.
            afterTyping = edit->text();
            edit->clear();
            // Accepted, not cancelled, so it is the empty name itself that has to stop the rename.
            static_cast<QDialog*>(modal)->accept();
        });
        set.triggerAction(18);
        QCOMPARE(afterTyping, QStringLiteral("abcdef"));
        // One pair of parentheses around the key.
        QCOMPARE(expandText, QStringLiteral(" ") + QCoreApplication::translate("ViewerActions", "cmd/expand")
                                 + QStringLiteral(" (") + QKeySequence(Qt::CTRL + Qt::Key_E).toString(QKeySequence::NativeText)
                                 + QStringLiteral(") "));
        QCOMPARE(renamed.count(), 0);
        QVERIFY(QFileInfo::exists(path));
    }

    // The command takes its files from the handler's group for flag 0 and not from the selection,
    // asks a single question for the whole group and reports each file with its own signal.
    void deletingTheUnflaggedGroupTrashesThemAndResetsTheFlag()
    {
        // Set explicitly, since the answer below needs the question to appear whatever an earlier
        // test left in the settings.
        CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
        const QString folder = newFolder();
        const QString a = folder + QStringLiteral("/a.jpg");
        const QString b = folder + QStringLiteral("/b.jpg");
        const QString kept = folder + QStringLiteral("/picked.jpg");
        for (const QString& p : {a, b, kept})
            writeJpeg(p);
        storeWithFlag(a, 0);
        storeWithFlag(b, 0);
        storeWithFlag(kept, 1);
        Page page;
        page.files = {kept}; // the selection is not what goes
        page.flagged.insert(0, {a, b});
        page.flagged.insert(1, {kept});
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy changed(&set, &ViewerActions::fileChanged);
        QString question;
        // If the window is not a message box, question stays empty and the check after the command
        // fails.
        answerModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            question = box ? box->text() : QString();
            if (box)
                box->button(QMessageBox::Yes)->click();
        });
        set.triggerAction(57);
        QVERIFY(!question.isEmpty()); // asked once, for the group
        QVERIFY(!QFileInfo::exists(a));
        QVERIFY(!QFileInfo::exists(b));
        QVERIFY(QFileInfo::exists(kept));
        // One signal per file, in the order in which the group lists them.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), a);
        QCOMPARE(changed.at(1).at(0).toString(), b);
        // The freedesktop trash holds them now.
        QVERIFY(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                  + QStringLiteral("/Trash/files/a.jpg")));
        // The file outside the group keeps its flag as well as its place on disk, although it was
        // the selected one.
        QCOMPARE(TestSupport::storedFlag(appDataPath(), kept), 1);
    }

    void deleteAnsweredNoKeepsTheFiles()
    {
        CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
        const QString path = newFolder() + QStringLiteral("/a.jpg");
        writeJpeg(path);
        Page page;
        page.files = {path};
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy changed(&set, &ViewerActions::fileChanged);
        // The question belongs to the page's window, so it takes that window's theme.
        QWidget* owner = nullptr;
        answerModal([&owner](QWidget* modal) {
            // Taken while the box is open; afterwards only the pointer is compared.
            owner = modal->parentWidget() ? modal->parentWidget()->window() : nullptr;
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click();
        });
        set.triggerAction(16);
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(changed.count(), 0);
        // The page has no parent, so window() returns the page itself.
        QCOMPARE(owner, page.window());
    }

    // The question's buttons in the program's English texts.
    void deleteQuestionButtonsReadYesAndNo()
    {
        // Points at the language files in the source tree, so the buttons are checked against the
        // real English texts and not against keys.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::loadLanguage(QStringLiteral("en"));
        // A guard and not a last statement, because a failing QCOMPARE returns early and would
        // leave the English texts loaded for the tests that follow.
        auto restore = qScopeGuard([this]() {
            // A folder without language files: the keys read as themselves again.
            CoLanguage::setLanguageBase(m_dir.filePath(QStringLiteral("no-languages")));
            CoLanguage::loadLanguage(QStringLiteral("en"));
        });
        CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
        const QString path = newFolder() + QStringLiteral("/a.jpg");
        writeJpeg(path);
        Page page;
        page.files = {path};
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QStringList texts;
        answerModal([&texts](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return;
            texts << box->button(QMessageBox::Yes)->text() << box->button(QMessageBox::No)->text();
            box->button(QMessageBox::No)->click();
        });
        set.triggerAction(16);
        // Comes before the indexing: QStringList::at needs a valid index, and the list is empty if
        // no message box came up.
        QCOMPARE(texts.size(), 2);
        // An accelerator mark is tolerated in the Yes text, while the No text has to match
        // exactly.
        QCOMPARE(QString(texts.at(0)).remove(QLatin1Char('&')), QStringLiteral("Yes"));
        QCOMPARE(texts.at(1), QStringLiteral("No"));
        QVERIFY(QFileInfo::exists(path));
    }

    // Adding a, b, a gives a, b: the repeated folder moves to the front instead of being listed
    // twice. Adding c, d, e then makes five distinct folders, and the list ends as e, d, c, a.
    void recentFoldersAreUniqueNewestFirstAndAtMostFour()
    {
        const QString a = newFolder(), b = newFolder(), c = newFolder(), d = newFolder(), e = newFolder();
        using H = AbstractCopyMoveToHelper;
        H::addRecentFolder(FS::PathInfo::fromPath(a));
        H::addRecentFolder(FS::PathInfo::fromPath(b));
        H::addRecentFolder(FS::PathInfo::fromPath(a));
        QList<FS::PathInfo> list = H::recentFolders();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0).filePath(), a);
        QCOMPARE(list.at(1).filePath(), b);
        // The stored form: big-endian magic, version 0, count 2.
        const QByteArray bytes = CoConfigStore::value(QStringLiteral("Viewer/CopyToPathHistory")).toByteArray();
        QDataStream in(bytes);
        // Same order as QDataStream's default, written out because the stored layout depends on
        // it.
        in.setByteOrder(QDataStream::BigEndian);
        qint32 magic = 0, version = -1, count = 0;
        in >> magic >> version >> count;
        // A missing or truncated value reads as 0 here, so this comparison fails before the
        // version and the count are looked at.
        QCOMPARE(magic, 0xABCDEF);
        QCOMPARE(version, 0);
        QCOMPARE(count, 2);
        for (const QString& f : {c, d, e})
            H::addRecentFolder(FS::PathInfo::fromPath(f));
        list = H::recentFolders();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.first().filePath(), e);
        QCOMPARE(list.last().filePath(), a); // b, the oldest, went
    }

    // A name of 64 characters is the longest shown whole. At 65 it becomes 30 + 3 + 30 = 63
    // characters, so the shortened text stays within the limit.
    void entryTextElidesPast64_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shown");
        QTest::newRow("64 characters shown whole") << 64 << 64;
        QTest::newRow("65 characters: 30 ... 30") << 65 << 63;
    }

    void entryTextElidesPast64()
    {
        QFETCH(int, length);
        QFETCH(int, shown);
        QString name;
        // The letters cycle, so the two ends differ: at length 65 the left part starts at index 0
        // with "a" and the right part at index 35 with "j". Taking the wrong end would show.
        for (int i = 0; i < length; ++i)
            name += QChar('a' + i % 26);
        const QString folder = m_dir.filePath(name);
        QVERIFY(QDir().mkpath(folder));
        const QString text = AbstractCopyMoveToHelper::entryText(FS::PathInfo::fromPath(folder));
        // Only the folder's own name counts towards the limit. The full path is longer than 64
        // characters in both rows, yet the first is shown whole.
        QCOMPARE(text.size(), shown);
        if (length > 64)
            QCOMPARE(text, name.left(30) + QStringLiteral("...") + name.right(30));
    }

    void choosingARecentFolderMovesEachFileAndAnnouncesItsOldPath()
    {
        const QString source = newFolder();
        const QString target = newFolder();
        QStringList files;
        for (const char* n : {"one.jpg", "two.jpg", "three.jpg"}) {
            files << source + QLatin1Char('/') + QLatin1String(n);
            writeJpeg(files.last());
        }
        // Has to come before buildMenu, which makes its folder entries from the stored history.
        AbstractCopyMoveToHelper::addRecentFolder(FS::PathInfo::fromPath(target));
        QWidget owner;
        MoveToHelper helper(&owner);
        QSignalSpy changed(&helper, &AbstractCopyMoveToHelper::fileChanged);
        QMenu menu;
        helper.buildMenu(files, &menu);
        QAction* entry = nullptr;
        for (QAction* a : menu.actions()) {
            // Folder entries are told apart by this property, as separators and the folder
            // question do not carry it. With one recent folder there is one match.
            if (a->property("_pathInfo").isValid())
                entry = a;
        }
        QVERIFY(entry);
        const QString before = QDir::currentPath();
        entry->trigger();
        // Keeps the event loop running for up to ten seconds, until all three files have been
        // announced; the comparisons below index into these signals.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, 10000);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(changed.at(i).at(0).toString(), files.at(i));
            // Both arguments carry the old path. The new location is not in the signal, so the
            // target folder is checked on disk.
            QCOMPARE(changed.at(i).at(1).toString(), files.at(i));
            QVERIFY(QFileInfo::exists(target + QLatin1Char('/') + QFileInfo(files.at(i)).fileName()));
        }
        QCOMPARE(QDir::currentPath(), before);
    }

    void copyingAnnouncesNothingAndAnEmptyDestinationCopiesNothing()
    {
        const QString source = newFolder();
        const QString file = source + QStringLiteral("/one.jpg");
        writeJpeg(file);
        QWidget owner;
        CopyToHelper helper(&owner);
        QSignalSpy changed(&helper, &AbstractCopyMoveToHelper::fileChanged);
        // Copying gives no fileChanged, so the copier's own signal is the one that tells when the
        // work is done.
        QSignalSpy processed(helper.copier(), &FileCopier::processed);
        QMenu menu;
        helper.buildMenu({file}, &menu);
        // An entry whose folder cannot be read back names no folder at all.
        QAction* broken = menu.addAction(QStringLiteral("broken"));
        // Holds a plain string where the folder entries carry their path info, so reading it back
        // yields an empty destination.
        broken->setProperty("_pathInfo", QStringLiteral("not a path"));
        // Connected by hand because this action was added by the test and not by buildMenu.
        connect(broken, &QAction::triggered, &helper, &AbstractCopyMoveToHelper::onTriggered);
        const QString cwd = QDir::currentPath();
        // An empty destination joined with a file name could resolve to the working directory, so
        // its file list is compared before and after.
        const QStringList before = QDir(cwd).entryList(QDir::Files);
        broken->trigger();
        QCOMPARE(processed.count(), 0);
        QCOMPARE(QDir(cwd).entryList(QDir::Files), before);

        const QString target = newFolder();
        helper.process({file}, target);
        QTRY_COMPARE_WITH_TIMEOUT(processed.count(), 1, 10000);
        QVERIFY(processed.first().at(0).toBool());
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/one.jpg")));
        // Checked only after the copy has finished, when a stray announcement would already have
        // been counted.
        QCOMPARE(changed.count(), 0);
    }

    void folderQuestionStartsAtPicturesAndLeavesTheWorkingDirectory()
    {
        // With no stored folder the dialog has to fall back to the pictures folder, which is
        // created next so that the dialog can open there.
        CoConfigStore::setValue(QStringLiteral("Viewer/CopyToPath"), QString());
        QVERIFY(QDir().mkpath(picturesPath()));
        const QString file = newFolder() + QStringLiteral("/one.jpg");
        writeJpeg(file);
        const QString target = newFolder();
        QWidget owner;
        CopyToHelper helper(&owner);
        QSignalSpy processed(helper.copier(), &FileCopier::processed);
        QMenu menu;
        helper.buildMenu({file}, &menu);
        // The folder question is the last entry of the menu, whatever recent folders stand above
        // it.
        QAction* choose = menu.actions().last();
        const QString cwd = QDir::currentPath();
        QString startedAt;
        answerModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) {
                // Any other window is closed too, so that trigger returns; startedAt is then still
                // empty and the comparison fails.
                modal->close();
                return;
            }
            startedAt = dialog->directory().absolutePath();
            // Typed into the name field too: a focused field keeps its text on selectFile.
            TestSupport::acceptFileDialog(dialog, target);
        });
        choose->trigger();
        QCOMPARE(startedAt, picturesPath());
        QCOMPARE(QDir::currentPath(), cwd);
        // A chosen folder is stored twice: here as the next starting point, and at the front of
        // the recent folders, checked below.
        QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Viewer/CopyToPath")), target);
        QTRY_COMPARE_WITH_TIMEOUT(processed.count(), 1, 10000);
        QVERIFY(QFileInfo::exists(target + QStringLiteral("/one.jpg")));
        QCOMPARE(AbstractCopyMoveToHelper::recentFolders().value(0).filePath(), target);

        // Cancelled: neither setting changes and nothing is copied.
        const QByteArray history = CoConfigStore::value(QStringLiteral("Viewer/CopyToPathHistory")).toByteArray();
        answerModal([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                startedAt = dialog->directory().absolutePath();
            static_cast<QDialog*>(modal)->reject();
        });
        QMenu again;
        helper.buildMenu({file}, &again);
        again.actions().last()->trigger();
        QCOMPARE(startedAt, target); // the last chosen folder
        // Still the one copy from the first round; the spy counts across both menus.
        QCOMPARE(processed.count(), 1);
        QCOMPARE(CoConfigStore::value(QStringLiteral("Viewer/CopyToPathHistory")).toByteArray(), history);
    }

    void emptyMenuHasOnlyTheFolderQuestion()
    {
        QWidget owner;
        CopyToHelper helper(&owner);
        QMenu menu;
        // The file is never created, so building the menu must not depend on it being there.
        helper.buildMenu({m_dir.filePath(QStringLiteral("x.jpg"))}, &menu);
        QStringList texts;
        for (QAction* a : menu.actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        // The separator is present even without recent folders above it.
        QCOMPARE(texts, QStringList({QStringLiteral("-"), QCoreApplication::translate("x", "folder/choosefolder")
                                                             + QStringLiteral("...")}));
    }

    // Saved macros come first, sorted by name and shown without their extension, followed by the
    // fixed entries. The list is compared whole, so the macro folder must hold no other macros.
    void macrosMenuListsTheSavedMacros()
    {
        QVERIFY(QDir().mkpath(macroFolderPath()));
        // Created out of order and with a foreign extension, so the test covers both the sorting
        // and the filter. The files stay empty, as listing them needs only their names.
        for (const char* n : {"b-sepia.dmxmcr", "a-crop.dmxmcr", "notes.txt"}) {
            QFile f(macroFolderPath() + QLatin1Char('/') + QLatin1String(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QWidget owner;
        MacrosHelper helper(&owner);
        QMenu menu;
        const QStringList files = {m_dir.filePath(QStringLiteral("x.jpg"))};
        helper.buildMenu(files, &menu);
        // The menu itself carries the files the macro is meant for, in this property.
        QCOMPARE(menu.property("_source").toStringList(), files);
        QStringList texts;
        QStringList data;
        for (QAction* a : menu.actions()) {
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
            // Collected for separators too, so that data and texts keep the same indexes. For a
            // macro it is the full path, extension included, which the shown text leaves out.
            data << a->data().toString();
        }
        const QStringList expected = {QStringLiteral("a-crop"),
                                      QStringLiteral("b-sepia"),
                                      QStringLiteral("-"),
                                      QCoreApplication::translate("x", "macro/playmacro"),
                                      QCoreApplication::translate("x", "macro/macrofolder"),
                                      QStringLiteral("-"),
                                      QCoreApplication::translate("x", "label/help")};
        QCOMPARE(texts, expected);
        QCOMPARE(data.first(), macroFolderPath() + QStringLiteral("/a-crop.dmxmcr"));
        // Without the runner nothing plays and no dialog opens.
        QSignalSpy started(&helper, &MacrosHelper::started);
        menu.actions().first()->trigger();
        QCOMPARE(started.count(), 0);
        QVERIFY(!QApplication::activeModalWidget());
    }
};

// Creates the QApplication these widget tests need and runs the slots. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestViewerFileOps)
#include "tst_viewerfileops.moc"
