// The viewer's action set: codes, shortcuts and exclusions, the enabling rules of the context
// and metadata menus for a selection of real files, and the dispatch through the page's handler.
#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/ViewerActionHandler.h"
#include "browser/viewer/ViewerActions.h"
#include "common/fs/AtomicWrite.h"
#include "common/platform/OpenWith.h"

#include "image/Exif.h"
#include "browser/thumbnails/FileItem.h"
#include "common/widgets/CoToastHolder.h"
#include "common/widgets/CoToastWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

namespace {

// Serves both as the widget the actions are added to and as the handler the action set questions.
// A test fills files and picked to stage a selection, lists in claimed the codes the page takes
// over, and reads from seen what was offered.
class Page : public QWidget, public ViewerActionHandler {
public:
    QList<QString> files;
    QList<QString> picked;
    QList<int> claimed;
    QList<int> seen;

    QList<QString> selectedFiles() override { return files; }
    // Only flag 1 has files here, so the count and the list below agree: picked for flag 1, zero
    // and empty for other flags.
    int flaggedCount(int flag) override { return flag == 1 ? picked.size() : 0; }
    QList<QString> flaggedFiles(int flag) override { return flag == 1 ? picked : QList<QString>(); }
    bool handleAction(int code) override
    {
        // Recorded before the answer, so seen also holds the codes the page declines.
        seen << code;
        return claimed.contains(code);
    }
};

} // namespace

// The files are written once and shared, while each test builds its own page and action set, so
// enabled and checked states do not carry over. The clipboard is shared by the whole process, so
// tests that depend on it clear or fill it first.
class TestViewerActions : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_jpeg;
    QString m_gif;
    QString m_video;

    // Metadata is read for the JPEG alone. The match is on the path string, so callers pass m_jpeg
    // itself or a path built with m_dir.filePath().
    FileItem itemOf(const QString& path)
    {
        FileItem item(path);
        if (path == m_jpeg)
            item.setExif(IMG::Exif(path));
        return item;
    }

    // A code without an action counts as not enabled, so a negated check accepts a missing action
    // as well as a disabled one.
    bool enabled(ViewerActions& set, int code) { return set.action(code) && set.action(code)->isEnabled(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_jpeg = m_dir.filePath(QStringLiteral("photo.jpg"));
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(m_jpeg, "JPEG"));
        // The picture has to be on disk first, because the metadata is read from that file and
        // saved back into it.
        IMG::Exif exif(m_jpeg);
        exif.setValue(1, QStringLiteral("Heron 5"));
        // This 4 is why singleFileStates finds action 47 checked.
        exif.setValue(10, 4);
        QVERIFY(exif.save(m_jpeg));
        m_gif = m_dir.filePath(QStringLiteral("still.gif"));
        QFile gif(m_gif);
        QVERIFY(gif.open(QIODevice::WriteOnly));
        gif.write(QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00"
                             "\x01\x00\x01\x00\x00\x02\x02D\x01\x00;", 35));
        gif.close();
        m_video = m_dir.filePath(QStringLiteral("clip.mp4"));
        QFile video(m_video);
        QVERIFY(video.open(QIODevice::WriteOnly));
        video.write("not really a video");
    }

    void structure()
    {
        // The page is declared before the set, so on leaving the test the set is destroyed first,
        // while its page still exists.
        Page page;
        // The first argument lists codes to leave out, which is why action 0 is missing. Codes 10,
        // 42 and 68 are not listed and still have no action.
        ViewerActions set({0}, true, &page);
        QVERIFY(!set.action(0));
        QVERIFY(!set.action(10));
        QVERIFY(!set.action(42));
        QVERIFY(!set.action(68));
        QCOMPARE(set.action(16)->shortcut(), QKeySequence(QKeySequence::Delete));
        // The rating shortcuts run in step with the codes: Ctrl+Alt+5 belongs to 48 here, and
        // Ctrl+Alt+3 to 46 in ratingShortcutWithoutMenu.
        QCOMPARE(set.action(48)->shortcut(), QKeySequence(Qt::CTRL + Qt::ALT + Qt::Key_5));
        // The action must sit on the page itself, not just in a menu, for its shortcut to work
        // while no menu is open.
        QVERIFY(page.actions().contains(set.action(46)));
        QVERIFY(set.action(43)->isCheckable());
        QCOMPARE(set.actionList().last(), set.action(4));
        QCOMPARE(set.action(34)->menu(), set.metadataMenu());
    }

    void browserInstanceHasNoShortcuts()
    {
        Page page;
        // With false as second argument no action may get a shortcut. Action 50 is also looked up
        // by code, so the check does not depend on actionList() including it.
        ViewerActions set({0, 1, 2, 3, 5, 6, 9}, false, &page);
        for (QAction* a : set.actionList())
            QVERIFY(a->shortcut().isEmpty());
        QVERIFY(set.action(50)->shortcut().isEmpty());
        QVERIFY(!set.action(5));
        // Submenu entries exist even when their holder would be excluded.
        ViewerActions noMeta({34, 49}, true, &page);
        QVERIFY(!noMeta.action(34));
        QVERIFY(noMeta.action(45));
    }

    // Each row gives the selection count, the file and the codes that must be on or off; a code in
    // neither list is not checked. An empty file name stands for a blank item, used when there is
    // no single file to describe.
    void contextRules_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QList<int>>("on");
        QTest::addColumn<QList<int>>("off");
        QTest::newRow("none") << 0 << "" << QList<int>{1, 49} << QList<int>{2, 5, 6, 7, 11, 16, 19, 29, 34, 35, 39, 50};
        QTest::newRow("one jpeg") << 1 << "photo.jpg" << QList<int>{2, 5, 7, 11, 16, 19, 22, 27, 29, 34, 35, 36, 39, 41, 43, 50}
                                  << QList<int>{6, 37, 38, 40, 74};
        // The metadata holder 34 stays on for a GIF, although 35, 36, 41 and 43 inside the rules
        // go off.
        QTest::newRow("one gif") << 1 << "still.gif" << QList<int>{5, 34, 39} << QList<int>{6, 35, 36, 41, 43};
        QTest::newRow("one video") << 1 << "clip.mp4" << QList<int>{6, 7, 16}
                                   << QList<int>{5, 19, 20, 21, 22, 27, 28, 29, 34, 35, 43};
        // Some commands depend on the count: 38 is off for one JPEG and on for three files, while
        // 5, 7 and 39 go the other way.
        QTest::newRow("three") << 3 << "" << QList<int>{2, 16, 19, 28, 29, 34, 35, 36, 38, 41, 43, 50, 51, 52}
                               << QList<int>{5, 6, 7, 37, 39, 40};
    }

    void contextRules()
    {
        QFETCH(int, count);
        QFETCH(QString, file);
        QFETCH(QList<int>, on);
        QFETCH(QList<int>, off);
        Page page;
        ViewerActions set({0}, true, &page);
        set.setHandler(&page);
        // Action 40 depends on the clipboard, so metadata left there would turn it on and break
        // the rows that expect it off.
        QApplication::clipboard()->clear();
        const FileItem item = file.isEmpty() ? FileItem() : itemOf(m_dir.filePath(file));
        set.prepareContextMenu(count, item, true);
        for (int code : on)
            QVERIFY2(enabled(set, code), qPrintable(QString::number(code)));
        for (int code : off)
            QVERIFY2(!enabled(set, code), qPrintable(QString::number(code)));
        // With several files none of the flag entries may be checked, whereas a single unflagged
        // file checks 52 in singleFileStates.
        if (count == 3)
            for (int code : {50, 51, 52})
                QVERIFY(!set.action(code)->isChecked());
        // Undoes the disabling done for the menu. Action 5 shows it: the rows for no file, the
        // video and three files have just turned it off.
        set.enableAll();
        QVERIFY(enabled(set, 5));
    }

    // The share command is hidden from the context menu, whatever the selection.
    void contextMenuHasNoShare()
    {
        Page page;
        ViewerActions set({0}, true, &page);
        set.setHandler(&page);
        QRect share, settings;
        // showContextMenu() returns only after the menu closes, so the timer is armed beforehand
        // and fires inside the menu's event loop. The callback must close the menu, or the test
        // would wait there.
        QTimer::singleShot(50, [&]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            share = menu->actionGeometry(set.action(74));
            settings = menu->actionGeometry(set.action(4));
            menu->close();
        });
        set.showContextMenu(QPoint(10, 10), 1, itemOf(m_jpeg), true);
        // A non-empty rectangle for action 4 proves that the menu opened and was laid out, which
        // gives the empty one for 74 its meaning.
        QVERIFY(!settings.isEmpty());
        QVERIFY(share.isEmpty());
        QVERIFY(!set.action(74)->isVisible());
    }

    // Open with lists the programs the desktop associates with the file's type, its default
    // first, and starts the chosen one with the file; an unknown program reports a failure.
    void openWithListsAndStartsTheDesktopsPrograms()
    {
        QTemporaryDir home;
        QVERIFY(home.isValid());
        // The test program is a plain copy command: started with the picture, it writes this file,
        // and that is the evidence that it ran.
        const QString copied = home.filePath("copied.jpg");
        QVERIFY(QDir().mkpath(home.filePath("data/applications")));
        QVERIFY(QDir().mkpath(home.filePath("config")));
        {
            // The enclosing braces destroy both QFile objects, and so flush the entries to disk,
            // before the programs are looked up.
            QFile entry(home.filePath("data/applications/dmx-test-viewer.desktop"));
            QVERIFY(entry.open(QIODevice::WriteOnly));
            entry.write("[Desktop Entry]\nType=Application\nName=Test Viewer\nExec=/bin/cp %f " +
                        QFile::encodeName(copied) + "\nMimeType=image/jpeg;\n");
            QFile list(home.filePath("config/mimeapps.list"));
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write("[Default Applications]\nimage/jpeg=dmx-test-viewer.desktop\n");
        }
        // GIO reads these once, at its first use in the process: this test.
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        const QList<FS::DesktopApplication> programs = FS::applicationsFor(m_jpeg);
        QVERIFY(!programs.isEmpty());
        QCOMPARE(programs.first().id, QStringLiteral("dmx-test-viewer.desktop"));
        QCOMPARE(programs.first().name, QStringLiteral("Test Viewer"));

        Page page;
        page.files = {m_jpeg};
        ViewerActions set({0}, true, &page);
        set.setHandler(&page);
        QStringList listed;
        QTimer::singleShot(50, [&]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            QMenu* sub = set.action(7)->menu();
            if (sub) {
                // Emitted by hand because the submenu is not opened here, so that entries added on
                // opening exist before they are read.
                emit sub->aboutToShow();
                for (QAction* a : sub->actions())
                    listed << a->text();
                // The first entry is the default program, so triggering it runs the copy command.
                if (!sub->actions().isEmpty())
                    sub->actions().first()->trigger();
            }
            menu->close();
        });
        set.showContextMenu(QPoint(10, 10), 1, itemOf(m_jpeg), true);
        QVERIFY(!listed.isEmpty());
        QCOMPARE(listed.first(), QStringLiteral("Test Viewer"));
        // The program runs in its own process, so the result is awaited. Sizes are compared
        // because the copy exists before it is complete; a missing file counts as size 0 and does
        // not match.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(copied).size() == QFileInfo(m_jpeg).size(), 10000);

        QString error;
        QVERIFY(!FS::openFileWith(QStringLiteral("no-such-program.desktop"), m_jpeg, &error));
        QVERIFY(!error.isEmpty());
    }

    void singleFileStates()
    {
        Page page;
        ViewerActions set({0}, true, &page);
        set.setHandler(&page);
        set.prepareContextMenu(1, itemOf(m_jpeg), true);
        QVERIFY(set.action(47)->isChecked()); // rating 4
        QVERIFY(!set.action(43)->isChecked());
        QVERIFY(set.action(52)->isChecked()); // unflagged
        // Paste of metadata needs the program's own format on the clipboard.
        QVERIFY(!enabled(set, 40));
        // Not deleted here: setMimeData() hands ownership to the clipboard.
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(MimeExif), IMG::Exif(m_jpeg).toJpegData());
        QApplication::clipboard()->setMimeData(mime);
        // Preparing the metadata menu alone, without the context menu, has to turn 40 on now that
        // the clipboard has changed.
        set.prepareMetadataMenu(1, itemOf(m_jpeg));
        QVERIFY(enabled(set, 40));
        // A .tif file takes the metadata commands like .tiff.
        FileItem tif = itemOf(m_jpeg);
        // Only the suffix changes, and in upper case, so the match must ignore case. The path and
        // metadata remain those of the JPEG.
        tif.suffix = QStringLiteral("TIF");
        set.prepareMetadataMenu(1, tif);
        QVERIFY(enabled(set, 35));
    }

    void flagGroups()
    {
        Page page;
        page.picked = {m_jpeg, m_gif};
        ViewerActions set({0}, true, &page);
        set.setHandler(&page);
        // Nothing is selected, yet 53 is on, because the flag groups follow the handler's flagged
        // files: two under flag 1 and none for 55.
        set.prepareContextMenu(0, FileItem(), true);
        QVERIFY(enabled(set, 53));
        QVERIFY(!enabled(set, 55));
        QVERIFY(set.action(53)->text().endsWith(QStringLiteral(")")));
        QVERIFY(!set.action(55)->text().isEmpty());
        // The same flagged files with false as last argument must leave 53 off.
        set.prepareContextMenu(0, FileItem(), false);
        QVERIFY(!enabled(set, 53));
        QSignalSpy select(&set, &ViewerActions::fileSelectionRequested);
        // The page does not claim 60, so the set fetches the flagged files and passes them on in
        // its signal, in the order the page gave.
        set.triggerAction(60);
        QCOMPARE(select.count(), 1);
        QCOMPARE(select.at(0).at(0).value<QList<QString>>(), page.picked);
    }

    void dispatch()
    {
        Page page;
        ViewerActions set({0}, true, &page);
        set.triggerAction(11); // no handler: nothing at all
        set.setHandler(&page);
        // Codes 10 and 42 have no action, so they must not even reach the handler.
        set.triggerAction(10);
        set.triggerAction(42);
        QVERIFY(page.seen.isEmpty());
        page.files = {m_jpeg};
        page.claimed = {11};
        QApplication::clipboard()->clear();
        // The page claims 11, so the set must stop there and leave the cleared clipboard without
        // file URLs.
        set.triggerAction(11);
        QCOMPARE(page.seen, QList<int>{11});
        const QMimeData* untouched = QApplication::clipboard()->mimeData();
        QVERIFY(!untouched || !untouched->hasUrls());
        page.claimed.clear();
        // Unclaimed now, the same code falls through to the set's own copying of the selected
        // file.
        set.triggerAction(11);
        QCOMPARE(QApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(m_jpeg)});
        set.triggerAction(12);
        // KDE's file managers use this extra format to tell a cut from a copy.
        QVERIFY(QApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("application/x-kde-cutselection")));
    }

    // "Show in File Manager" with no file manager on the bus: the desktop's folder opener gets the
    // folder. When it then fails (no program opens folders), a toast says so.
    void showInFileManager_data()
    {
        // The exit status the opener script returns; zero means the folder was opened.
        QTest::addColumn<int>("exitCode");
        QTest::newRow("a program opens the folder") << 0;
        QTest::newRow("no program answers") << 4;
    }
    void showInFileManager()
    {
        QFETCH(int, exitCode);
        // No session bus, and an opener of this test's own in front of the path.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dmx-no-bus");
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("opened"));
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        // The script saves its first argument in the record file and leaves with the row's status,
        // for example "exit 4". QString::arg() fills %1 and %2 and leaves the %s for printf alone.
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n").arg(record).arg(exitCode).toUtf8());
        // Closed before use so that the whole script is on disk, and because Linux refuses to
        // execute a file still open for writing.
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // A failed check returns from the function early; the guard restores the path in that case
        // too, so the next row starts from the original value.
        auto restore = qScopeGuard([&]() { qputenv("PATH", path); });
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);

        CoToastHolder* holder = CoToastHolder::holder();
        // The holder may not exist yet, depending on whether a toast was needed earlier. The spy
        // is then null, and the checks below look at the holder instead.
        QSignalSpy* toasts = holder ? new QSignalSpy(holder, &CoToastHolder::requested) : nullptr;
        auto dropSpy = qScopeGuard([&]() { delete toasts; });
        Page page;
        page.files = {m_jpeg};
        ViewerActions set({0}, true, &page);
        set.setHandler(&page);
        set.triggerAction(8);
        QCOMPARE(page.seen, QList<int>{8});
        QTRY_VERIFY(QFile::exists(record));
        QFile opened(record);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        // The opener must receive the folder, not the selected file.
        QCOMPARE(QString::fromLocal8Bit(opened.readAll()), QFileInfo(m_jpeg).absolutePath());
        // The opener has answered once its process is gone.
        QTRY_VERIFY(qApp->findChildren<QProcess*>().isEmpty());
        const QString text = QStringLiteral("error/execfinder");
        if (exitCode == 0) {
            // Success must stay silent: no request on an existing holder, or still no holder if
            // there was none.
            QVERIFY(toasts ? toasts->isEmpty() : !CoToastHolder::holder());
        } else if (toasts) {
            QCOMPARE(toasts->count(), 1);
            QCOMPARE(toasts->first().at(1).toString(), text);
        } else {
            // A holder created along with its first toast came too late for a spy, so the text is
            // read from the toast widget once it appears.
            QTRY_VERIFY(CoToastHolder::holder() && CoToastHolder::holder()->toastWidget()
                        && CoToastHolder::holder()->toastWidget()->currentText() == text);
        }
    }

    void ratingShortcutWithoutMenu()
    {
        Page page;
        ViewerActions set({0}, true, &page);
        set.setHandler(&page);
        page.claimed = {46};
        page.resize(200, 100);
        // Shortcuts are matched only in the active window, so the page is shown, exposed and
        // focused before the key press. No menu has been prepared at this point.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        page.setFocus();
        QTest::keyClick(&page, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(page.seen, QList<int>{46});
    }

    void rotateCommandsTurnTheFiles_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("redAt"); // where the picture's red left column ends up
        // A right turn makes the left column the top row: pixel (0, 9) of the 30 by 20 picture
        // lands at (10, 0) of the 20 by 30 one. A left turn makes it the bottom row, y = 29.
        QTest::newRow("rotate right") << 29 << QSize(20, 30) << QPoint(10, 0);
        QTest::newRow("rotate left") << 30 << QSize(20, 30) << QPoint(10, 29);
        QTest::newRow("rotate 180") << 31 << QSize(30, 20) << QPoint(29, 10);
        // Swapping top and bottom leaves the red column at x = 0; the horizontal flip below moves
        // it to x = 29.
        QTest::newRow("flip vertically") << 32 << QSize(30, 20) << QPoint(0, 10);
        QTest::newRow("flip horizontally") << 33 << QSize(30, 20) << QPoint(29, 10);
    }

    void rotateCommandsTurnTheFiles()
    {
        QFETCH(int, code);
        QFETCH(QSize, size);
        QFETCH(QPoint, redAt);
        // One file per code, so a row does not start from a picture turned by another. PNG is
        // lossless, which lets the red pixel be compared exactly.
        const QString path = m_dir.filePath(QStringLiteral("turn-%1.png").arg(code));
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < 20; ++y)
            image.setPixel(0, y, qRgb(255, 0, 0));
        QVERIFY(image.save(path, "PNG"));
        Page page;
        page.files = {path};
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy changed(&set, &ViewerActions::fileChanged);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        set.triggerAction(code);
        // Counted right after the trigger without waiting, so the command must have finished, with
        // both signals sent, when triggerAction() returns.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toString(), path);
        const QImage turned(path);
        QCOMPARE(turned.size(), size);
        QCOMPARE(turned.pixel(redAt), qRgb(255, 0, 0));
        // No temporary file may remain beside the picture after the rewrite. Hidden files are
        // listed too, since such names may start with a dot.
        QCOMPARE(QDir(m_dir.path()).entryList({FS::tempFilePattern(QStringLiteral("*"))}, QDir::Files | QDir::Hidden).size(), 0);
    }
};

QTEST_MAIN(TestViewerActions)
#include "tst_vieweractions.moc"
