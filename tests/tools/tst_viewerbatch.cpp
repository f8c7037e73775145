// The viewer's file commands on the real batch runner: the flag run of Ctrl+P stored in
// "media.sqlite", duplicates, macro playback from the macros submenu, copies through the
// runner and F2 from the rename dialog to the batch rename.
#include "browser/copy/FileCopier.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/viewer/MacrosHelper.h"
#include "browser/viewer/ViewerActionHandler.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/viewer/ViewerBatchRoutes.h"
#include "common/shell/WritableLocations.h"
#include "editor/project/ProjectWriter.h"
#include "tools/batch/BatchRouteInstaller.h"

#include "TestSupport.h"
#include "ThemeSheets.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "ViewerBatchPage.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QMenu>
#include <QMessageBox>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Page = ViewerBatchPage;

using TestSupport::answerModals;

// A void function because QVERIFY leaves its function with a plain return. On failure it leaves
// only this helper; the failure is recorded and the calling slot continues.
void writeJpeg(const QString& path)
{
    QVERIFY(TestSupport::writeJpeg(path));
}

// A file of these bytes where the copy would go.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    // The file is closed when f goes out of scope, so the bytes are on disk by the time the
    // function returns.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The copier's questions, each a message box, handed to answer; the run's own dialog (it shows
// once the run outlasts its delay) is no question, and any other window ends the answering.
std::unique_ptr<QTimer> answerCopierQuestions(std::function<bool(QMessageBox*)> answer)
{
    // answer is captured by value because the timer calls it long after this function has
    // returned. The caller must keep the returned timer for as long as questions may come;
    // destroying it stops the answers.
    return answerModals([answer](QWidget* modal) {
        if (modal->inherits("BatchProcessor"))
            return true;
        auto* box = qobject_cast<QMessageBox*>(modal);
        return box ? answer(box) : false;
    });
}

// A name clash answered "skip all", or the question cancelled where it has no such answer.
void skipAll(QMessageBox* box)
{
    if (auto* skip = box->findChild<QPushButton*>(QStringLiteral("skipall")))
        skip->click();
    else
        box->done(QMessageBox::Cancel);
}

} // namespace

// The tests share one temporary directory and the batch routes installed once in initTestCase.
// Everything else, such as the page, the actions, the copier and the folders, is made anew in each
// test, so tests do not meet each other's files.
class TestViewerBatch : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_folders = 0;
    // Counts up before use, giving f1, f2 and so on, so a test that needs a source and a target
    // folder gets two different ones by calling it twice.
    QString newFolder()
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1").arg(++m_folders));
        QDir().mkpath(path);
        return path;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Connects the viewer's commands to the batch runner. It has to happen before the first
        // command is triggered, so the check that follows stops the whole class early if the
        // routes are not ready.
        installBatchRoutes();
        QVERIFY(viewerBatchRoutes().ready());
    }

    void ctrlPFlagsThreeFilesInOneRun()
    {
        const QString folder = newFolder();
        QList<QString> files;
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg"}) {
            files << folder + QLatin1Char('/') + QLatin1String(n);
            writeJpeg(files.last());
            FileItem item(files.last());
            bool valid = false;
            // The database builds its item for each picture before the run starts, and both the
            // call and its valid flag must succeed, so a later failure points to the flag run and
            // not to the pictures.
            QVERIFY(ThumbnailDatabase::instance()->buildItem(item, &valid) && valid);
        }
        Page page;
        page.files = files;
        // Built with the page and declared after it, so it is destroyed first, while the page
        // still exists.
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        page.resize(200, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // A key press triggers a shortcut only in the active window, so the page is exposed,
        // activated and focused before Ctrl+P is sent.
        page.activateWindow();
        page.setFocus();
        QSignalSpy started(&set, &ViewerActions::batchStarted);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        QSignalSpy changed(&set, &ViewerActions::fileChanged);
        QSignalSpy flags(ThumbnailDatabase::instance(), &ThumbnailDatabase::flagChanged);
        QTest::keyClick(&page, Qt::Key_P, Qt::ControlModifier);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(started.count(), 1);
        // Flagging leaves the files themselves alone, so no file change is reported. The database
        // reports all three files in one signal, not in three.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(flags.count(), 1);
        QCOMPARE(flags.first().at(0).value<QList<QString>>().size(), 3);
        QCOMPARE(flags.first().at(1).toInt(), 1);
        // Reads the value back from the database in the data folder, so a flag that was only
        // announced by the signal would not be enough.
        for (const QString& f : files)
            QCOMPARE(TestSupport::storedFlag(appDataPath(), f), 1);
    }

    void duplicateTakesTheNextFreeNumber()
    {
        const QString folder = newFolder();
        // The number already in the name is continued and not nested: from "beach (3)" the next is
        // 4, which is taken by the second file, so the copy becomes "beach (5)" and not "beach (3)
        // (1)".
        const QString src = folder + QStringLiteral("/beach (3).jpg");
        writeJpeg(src);
        writeJpeg(folder + QStringLiteral("/beach (4).jpg"));
        Page page;
        page.files = {src};
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy changed(&set, &ViewerActions::fileChanged);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        set.triggerAction(17);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(changed.count(), 1);
        // The change is reported as a pair, the source first and the new file second.
        QCOMPARE(changed.first().at(0).toString(), src);
        QCOMPARE(changed.first().at(1).toString(), folder + QStringLiteral("/beach (5).jpg"));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/beach (5).jpg")));
    }

    void macroFromTheSubmenuPlaysOnTheFiles()
    {
        QVERIFY(QDir().mkpath(macroFolderPath()));
        // Written to the macro folder because the submenu built below has to find it there.
        const QString macro = macroFolderPath() + QStringLiteral("/plain.dmxmcr");
        {
            // A macro of no steps, as the editor saves one: batch plays only what it can read.
            ProjectWriter writer;
            writer.addJson(QStringLiteral("dmxmacro.json"), QVariantMap{{QStringLiteral("version"), 1}});
            QString error;
            QVERIFY2(writer.writeFile(macro, &error), qPrintable(error));
        }
        const QString folder = newFolder();
        QList<QString> files;
        for (const char* n : {"m1.jpg", "m2.jpg"}) {
            files << folder + QLatin1Char('/') + QLatin1String(n);
            writeJpeg(files.last());
        }
        Page page;
        page.files = files;
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy started(set.macrosHelper(), &MacrosHelper::started);
        QSignalSpy finished(set.macrosHelper(), &MacrosHelper::finished);
        QSignalSpy changed(set.macrosHelper(), &MacrosHelper::fileChanged);
        QMenu menu;
        set.macrosHelper()->buildMenu(QStringList(files), &menu);
        QAction* entry = nullptr;
        // Entries carry the macro's path as their data, so the search does not depend on the
        // displayed title or on other macros in the folder.
        for (QAction* a : menu.actions()) {
            if (a->data().toString() == macro)
                entry = a;
        }
        QVERIFY(entry);
        QString title;
        QStringList questions;
        // Handles three kinds of window: the run's own dialog is left alone, message boxes are
        // answered, and the first other window is taken as the play dialog and accepted. title and
        // questions are declared earlier, so they outlive the timer whose callback writes to them.
        const auto answering = answerModals([&](QWidget* modal) {
            // The run's own dialog shows once the run outlasts its delay (a loaded machine):
            // it is no question.
            if (modal->inherits("BatchProcessor"))
                return true;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                // The default output is the file itself: replace it.
                questions << box->text();
                // Buttons are found by object name, which does not change with the language. This
                // answer covers the remaining files too.
                if (auto* all = box->findChild<QPushButton*>(QStringLiteral("overwriteall")))
                    all->click();
                else
                    box->close();
                return true;
            }
            // An empty title means that no play dialog has been seen yet. Later windows are closed
            // and listed under questions, so an unexpected one appears in the failure message.
            if (title.isEmpty()) {
                title = modal->windowTitle();
                if (auto* buttons = modal->findChild<QDialogButtonBox*>())
                    buttons->button(QDialogButtonBox::Ok)->click();
                return true;
            }
            questions << QString::fromLatin1(modal->metaObject()->className());
            modal->close();
            return true;
        });
        entry->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 30000);
        // Leaves room for one question per file; more means that an unexpected window came up or
        // that an answer was not accepted.
        QVERIFY2(questions.size() <= 2, qPrintable(questions.join(QLatin1Char('|'))));
        // Compared through the translation key, so the check holds in whichever language is
        // loaded.
        QCOMPARE(title, QCoreApplication::translate("x", "macro/playmacro"));
        QCOMPARE(started.count(), 1);
        QCOMPARE(changed.count(), 2);
    }

    void copierJobsRunOnTheRunner()
    {
        const QString from = newFolder();
        const QString to = newFolder();
        QStringList files;
        for (const char* n : {"c1.jpg", "c2.jpg"}) {
            files << from + QLatin1Char('/') + QLatin1String(n);
            writeJpeg(files.last());
        }
        QWidget owner;
        FileCopier copier(&owner);
        QSignalSpy processed(&copier, &FileCopier::processed);
        QSignalSpy finished(&copier, &FileCopier::finished);
        copier.copy(files, to);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(processed.count(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(processed.at(i).at(0).toBool());
            // The third argument is the target path. Reports come in the order of the list, so the
            // index of the report is also the index of the source.
            QCOMPARE(processed.at(i).at(2).toString(), to + QLatin1Char('/') + QFileInfo(files.at(i)).fileName());
        }
        QCOMPARE(QDir(to).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporaries left
    }

    // On the runner a job is over when copy or move returns: started(), one processed() per
    // source of the list in its order, finished(). A source listed twice is reported twice; a
    // skipped name clash as not done (the file of that name there is not the copy); a source that
    // could not be copied at the path it would have had, where nothing stands.
    void copierReportsEverySourceBeforeReturning_data()
    {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("clashes");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("copy, a source twice") << false << QStringList{"d1.jpg", "d2.jpg", "d1.jpg"} << QStringList()
                                              << QStringList{"1 d1.jpg d1.jpg", "1 d2.jpg d2.jpg", "1 d1.jpg d1.jpg"};
        QTest::newRow("move, a source twice") << true << QStringList{"d1.jpg", "d2.jpg", "d1.jpg"} << QStringList()
                                              << QStringList{"1 d1.jpg d1.jpg", "1 d2.jpg d2.jpg", "1 d1.jpg d1.jpg"};
        // A report reads "ok source target" as put together by the processed handler. A skipped
        // file has an empty target, which leaves the blank at the end of "0 s1.jpg ".
        QTest::newRow("copy, a name clash skipped") << false << QStringList{"s1.jpg", "s2.jpg"} << QStringList{"s1.jpg"}
                                                    << QStringList{"0 s1.jpg ", "1 s2.jpg s2.jpg"};
        QTest::newRow("move, a name clash skipped") << true << QStringList{"s1.jpg", "s2.jpg"} << QStringList{"s1.jpg"}
                                                    << QStringList{"0 s1.jpg ", "1 s2.jpg s2.jpg"};
        // The report starts with 1 although no file is written, so a receiver cannot take that
        // value as proof of a copy. The test looks for the file itself at its end.
        QTest::newRow("copy, a missing source") << false << QStringList{"gone.jpg", "f2.jpg"} << QStringList()
                                                << QStringList{"1 gone.jpg gone.jpg", "1 f2.jpg f2.jpg"};
    }

    void copierReportsEverySourceBeforeReturning()
    {
        QFETCH(bool, move);
        QFETCH(QStringList, names);
        QFETCH(QStringList, clashes);
        QFETCH(QStringList, reports);
        const QString from = newFolder();
        const QString to = newFolder();
        QStringList files;
        for (const QString& name : names) {
            files << from + QLatin1Char('/') + name;
            // "gone.jpg" is never written, which makes it the missing source. A name listed twice
            // is written once, and both entries point to the same file.
            if (name != QLatin1String("gone.jpg") && !QFileInfo::exists(files.last()))
                writeJpeg(files.last());
        }
        // The bytes differ from a JPEG, so an overwritten target can be told from one that was
        // left alone.
        for (const QString& name : clashes)
            writeBytes(to + QLatin1Char('/') + name, "old");
        QWidget owner;
        FileCopier copier(&owner);
        QStringList order;
        // All three signals write to one list, which shows their order among each other; separate
        // spies would give only counts. They are connected before the job because it reports
        // everything before the call returns.
        connect(&copier, &FileCopier::started, [&] { order << "started"; });
        connect(&copier, &FileCopier::processed, [&](bool ok, QString src, QString dst) {
            QVERIFY(dst.isEmpty() || dst.startsWith(to + QLatin1Char('/')));
            order << QStringLiteral("%1 %2 %3").arg(ok).arg(QFileInfo(src).fileName(), QFileInfo(dst).fileName());
        });
        connect(&copier, &FileCopier::finished, [&] { order << "finished"; });
        int runnerQuestions = 0;
        // Answers with "skip", which covers a single file, so each clash brings its own question
        // and the count can be compared with the number of clashes.
        const auto answering = answerCopierQuestions([&](QMessageBox* box) {
            // The runner's question (it offers "skip all"), not the copier's own.
            if (box->findChild<QPushButton*>(QStringLiteral("skipall")))
                ++runnerQuestions;
            if (auto* skip = box->findChild<QPushButton*>(QStringLiteral("skip")))
                skip->click();
            else
                box->done(QMessageBox::Cancel);
            return true;
        });
        if (move)
            copier.move(files, to);
        else
            copier.copy(files, to);
        // Nothing more is reported once the call has returned.
        const QStringList returned = order;
        QTest::qWait(50);
        QCOMPARE(order, returned);
        // For the clash rows this is started, "0 s1.jpg ", "1 s2.jpg s2.jpg", finished.
        QCOMPARE(order, QStringList{"started"} + reports + QStringList{"finished"});
        QCOMPARE(runnerQuestions, clashes.size());
        for (const QString& name : clashes) {
            QFile old(to + QLatin1Char('/') + name);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
            // Matters for the move rows: a skipped file must stay at its source, or it would be
            // lost.
            QVERIFY(QFileInfo::exists(from + QLatin1Char('/') + name));
        }
        QVERIFY(!QFileInfo::exists(to + QStringLiteral("/gone.jpg")));
    }

    void copierNameClashKeepsBoth_data()
    {
        // The answer column holds the object name of the button to press, not its label.
        QTest::addColumn<bool>("move");
        QTest::addColumn<QString>("answer");
        QTest::newRow("copy, keep both") << false << "keepboth";
        QTest::newRow("move, keep both for all") << true << "keepbothall";
    }

    void copierNameClashKeepsBoth()
    {
        QFETCH(bool, move);
        QFETCH(QString, answer);
        const QString from = newFolder();
        const QString to = newFolder();
        QStringList files;
        for (const char* n : {"k1.jpg", "k2.jpg"}) {
            files << from + QLatin1Char('/') + QLatin1String(n);
            writeJpeg(files.last());
            writeBytes(to + QLatin1Char('/') + QLatin1String(n), "old");
        }
        // "k1 (1).jpg" is taken already: the next free number is used.
        writeBytes(to + QStringLiteral("/k1 (1).jpg"), "taken");
        // The contents are read before the job, because a move leaves nothing at the source to
        // compare with.
        QByteArray bytes[2];
        for (int i = 0; i < 2; ++i) {
            QFile f(files.at(i));
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes[i] = f.readAll();
        }
        QWidget owner;
        FileCopier copier(&owner);
        QSignalSpy processed(&copier, &FileCopier::processed);
        QSignalSpy finished(&copier, &FileCopier::finished);
        int questions = 0;
        const auto answering = answerCopierQuestions([&](QMessageBox* box) {
            ++questions;
            auto* button = box->findChild<QPushButton*>(answer);
            // Ends the job without copying over anything, so a question lacking this button fails
            // in the checks below and does not leave the run waiting for an answer.
            if (!button) {
                // A question without the answer: the files stay where they are.
                skipAll(box);
                return false;
            }
            button->click();
            return true;
        });
        if (move)
            copier.move(files, to);
        else
            copier.copy(files, to);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // "keep both" answers one file; "keep both for all" the rest of the job too.
        QCOMPARE(questions, move ? 1 : 2);
        // For k1 the number 1 is taken, so it gets 2. For k2 nothing is in the way and it gets 1,
        // so the numbers are counted for each name separately.
        const QStringList kept = {to + QStringLiteral("/k1 (2).jpg"), to + QStringLiteral("/k2 (1).jpg")};
        QCOMPARE(processed.count(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY(processed.at(i).at(0).toBool());
            QCOMPARE(processed.at(i).at(2).toString(), kept.at(i));
            QFile copy(kept.at(i));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), bytes[i]);
            QFile old(to + QLatin1Char('/') + QFileInfo(files.at(i)).fileName());
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("old"));
            // The source remains after a copy and is gone after a move.
            QCOMPARE(QFileInfo::exists(files.at(i)), !move);
        }
        QFile stillTaken(to + QStringLiteral("/k1 (1).jpg"));
        QVERIFY(stillTaken.open(QIODevice::ReadOnly));
        QCOMPARE(stillTaken.readAll(), QByteArray("taken"));
        // Two old files, "k1 (1).jpg" and the two kept copies make five.
        QCOMPARE(QDir(to).entryList(QDir::Files | QDir::Hidden).size(), 5); // no temporaries left
    }

    // Fills the theme column that the test fetches, so the question is measured once for each
    // theme row.
    void copierNameClashQuestionHoldsItsButtons_data() { TestSupport::addThemeRows(); }

    // The name-clash question of a copy, in English under the window's sheets: its six answers
    // lie whole inside the question and inside the run's window it stands over.
    void copierNameClashQuestionHoldsItsButtons()
    {
        QFETCH(QString, theme);
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        QVERIFY(selectTheme(theme));
        // The theme applies to the whole process, and a failed QVERIFY leaves the slot early. The
        // destructor sets "basic" again on every way out, so later tests are not affected.
        struct Restore {
            ~Restore() { selectTheme(QStringLiteral("basic")); }
        } restore;
        // The base folder is set before the language is loaded from it. English is fixed because
        // the button widths depend on the texts and one text is compared below.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + QStringLiteral("/resources/res"));
        CoLanguage::loadLanguage(QStringLiteral("en"));
        const QString from = newFolder();
        const QString to = newFolder();
        const QString file = from + QStringLiteral("/clash.jpg");
        writeJpeg(file);
        writeBytes(to + QStringLiteral("/clash.jpg"), "old");
        QWidget owner;
        QVERIFY(TestSupport::applyThemeSheets(&owner));
        owner.resize(1280, 800);
        owner.show();
        FileCopier copier(&owner);
        QSignalSpy finished(&copier, &FileCopier::finished);
        QStringList seen;
        QStringList outside;
        const auto answering = answerCopierQuestions([&](QMessageBox* box) {
            // Lets pending show and layout events finish, so the positions measured below are
            // those the user would see.
            QCoreApplication::processEvents();
            // The question stands over the run's window: its answers lie inside both.
            QWidget* run = box->parentWidget() ? box->parentWidget()->window() : box;
            const QRect runRect(run->mapToGlobal(QPoint(0, 0)), run->size());
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                // Hidden buttons are no answers to the user and their positions mean nothing, so
                // they are neither counted nor measured.
                if (!button->isVisible())
                    continue;
                seen << button->text();
                // The button is measured twice, in the question's coordinates and in screen
                // coordinates. With a run window at x 100 and 700 wide, a button at x 700 and 120
                // wide ends at 820, beyond 800, and is reported as outside.
                const QRect inBox(button->mapTo(box, QPoint(0, 0)), button->size());
                const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
                if (!box->rect().contains(inBox) || !runRect.contains(global))
                    outside << QStringLiteral("\"%1\" at x %2 width %3 over a window at x %4 width %5")
                                   .arg(button->text()).arg(global.x()).arg(global.width())
                                   .arg(runRect.x()).arg(runRect.width());
            }
            // Answered only after measuring, since the answer closes the question.
            skipAll(box);
            return true;
        });
        copier.copy({file}, to);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // Six texts also mean that the question came once; a second one would bring the list to
        // twelve.
        QCOMPARE(seen.size(), 6);
        QVERIFY(seen.contains(QStringLiteral("Keep Both for All")));
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QLatin1Char('\n'))));
        QFile kept(to + QStringLiteral("/clash.jpg"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }

    void f2TwiceOpensTheBatchRename()
    {
        const QString folder = newFolder();
        const QString src = folder + QStringLiteral("/photo.jpg");
        writeJpeg(src);
        Page page;
        page.files = {src};
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        page.resize(200, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        page.setFocus();
        QStringList seen;
        // Records each window as "class:objectName", so the first can be recognised by its object
        // name and the second by its class. The callback is in place before the first F2, ready
        // for the dialog that key opens.
        const auto answering = answerModals([&](QWidget* modal) {
            seen << QString::fromLatin1(modal->metaObject()->className()) + QLatin1Char(':') + modal->objectName();
            if (modal->objectName() == QLatin1String("renameDialog")) {
                // The key goes to the widget that has the focus in the dialog, as a real key press
                // would, so a field that swallowed F2 would make the test fail.
                QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_F2);
                return true;
            }
            // The second window is the batch rename. Rejecting it changes no file, and returning
            // false ends the answering there.
            static_cast<QDialog*>(modal)->reject();
            return false;
        });
        QTest::keyClick(&page, Qt::Key_F2);
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, 20000);
        QVERIFY(seen.at(0).endsWith(QLatin1String(":renameDialog")));
        QVERIFY(seen.at(1).startsWith(QLatin1String("BatchRenameDialog")));
        // Neither dialog was accepted, so the picture must still have its old name.
        QVERIFY(QFileInfo::exists(src));
    }
};

QTEST_MAIN(TestViewerBatch)
#include "tst_viewerbatch.moc"
