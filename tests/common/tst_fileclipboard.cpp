/*
 * Checks how file paths travel through the clipboard as copy or cut, and how the share and reveal
 * calls answer. A test fills the clipboard with copyFilesToClipboard or putForeign, then calls
 * pasteFilesFromClipboard, which hands the drop action and the data to recordPaste; the outcome is
 * read back from a PasteRecord. The clipboard is shared by the whole process, so init clears it
 * before each test function. The last test starts this same executable again as a child process to
 * repeat a cut on an X server.
 */
#include "TestSupport.h"

#include <QtTest>

#include "common/platform/FileClipboard.h"
#include "common/platform/FileManager.h"
#include "common/platform/ShareService.h"

namespace {

// What the paste callback saw, passed to it as userData. The calls field tells a callback that
// never ran from one that ran, and result is set before the paste to play a target that succeeds
// or fails.
struct PasteRecord {
    int calls = 0;
    Qt::DropAction action = Qt::IgnoreAction;
    QList<QUrl> urls;
    bool result = true;
};

// userData must point to a live PasteRecord. The action and the urls are overwritten by each call,
// so they show the last paste, while calls adds up.
bool recordPaste(Qt::DropAction action, const QMimeData* data, void* userData)
{
    auto* record = static_cast<PasteRecord*>(userData);
    ++record->calls;
    record->action = action;
    record->urls = data->urls();
    return record->result;
}

// Puts data on the clipboard the way another program would.
void putForeign(const QMap<QString, QByteArray>& formats)
{
    // setMimeData passes ownership to the clipboard, so the object is not deleted here.
    auto* data = new QMimeData;
    for (auto it = formats.begin(); it != formats.end(); ++it)
        data->setData(it.key(), it.value());
    QGuiApplication::clipboard()->setMimeData(data);
}

bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
}

} // namespace

class TestFileClipboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The file clipboard needs a working clipboard on this platform.
        QGuiApplication::clipboard()->setText("probe");
        // QSKIP inside initTestCase skips all the test functions of the class, not just this one.
        if (QGuiApplication::clipboard()->text() != "probe")
            QSKIP("no working clipboard on this platform");
    }

    void init() { QGuiApplication::clipboard()->clear(); }

    void copyPutsUriList()
    {
        // The empty path in the middle is dropped: three paths go in and two URLs come out. The
        // space in the first one shows that the GNOME format carries percent-encoded URLs.
        QVERIFY(copyFilesToClipboard({"/tmp/a b.jpg", "", "/tmp/c.png"}, false));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->urls(), QList<QUrl>({QUrl::fromLocalFile("/tmp/a b.jpg"), QUrl::fromLocalFile("/tmp/c.png")}));
        QCOMPARE(data->data("x-special/gnome-copied-files"),
                 QByteArray("copy\nfile:///tmp/a%20b.jpg\nfile:///tmp/c.png"));
        // The KDE marker is present for a cut only; a copy is told by its absence.
        QVERIFY(!data->hasFormat("application/x-kde-cutselection"));
        QVERIFY(clipboardHasLocalFiles());
    }

    void cutPutsMarkers()
    {
        QVERIFY(copyFilesToClipboard({"/tmp/x.jpg"}, true));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(data->data("x-special/gnome-copied-files"), QByteArray("cut\nfile:///tmp/x.jpg"));
        QCOMPARE(data->data("application/x-kde-cutselection"), QByteArray("1"));
    }

    void allEmptyListStillSet()
    {
        // With no usable path the call still succeeds and replaces the clipboard: the URI list
        // format is there, but it holds no URL, so nothing counts as a local file.
        QVERIFY(copyFilesToClipboard({"", ""}, false));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data->hasFormat("text/uri-list"));
        QVERIFY(data->urls().isEmpty());
        QVERIFY(!clipboardHasLocalFiles());
    }

    void ownCutPastesAsMoveAndIsCleared()
    {
        QVERIFY(copyFilesToClipboard({"/tmp/x.jpg"}, true));
        PasteRecord record;
        pasteFilesFromClipboard(recordPaste, &record);
        QCOMPARE(record.calls, 1);
        QCOMPARE(record.action, Qt::TargetMoveAction);
        QCOMPARE(record.urls, QList<QUrl>({QUrl::fromLocalFile("/tmp/x.jpg")}));
        // A pasted cut cannot be moved a second time.
        QVERIFY(!clipboardHasLocalFiles());
        // The same record is used again, so a count that stays at 1 proves that the second paste
        // did not reach the callback.
        pasteFilesFromClipboard(recordPaste, &record);
        QCOMPARE(record.calls, 1);
    }

    void ownCopyStaysAfterPaste()
    {
        QVERIFY(copyFilesToClipboard({"/tmp/x.jpg"}, false));
        PasteRecord record;
        pasteFilesFromClipboard(recordPaste, &record);
        QCOMPARE(record.action, Qt::CopyAction);
        QVERIFY(clipboardHasLocalFiles());
    }

    void failedPasteKeepsCut()
    {
        QVERIFY(copyFilesToClipboard({"/tmp/x.jpg"}, true));
        PasteRecord record;
        // The callback now returns false, and this answer decides whether a cut is used up: the
        // files stay on the clipboard for another try.
        record.result = false;
        pasteFilesFromClipboard(recordPaste, &record);
        QCOMPARE(record.calls, 1);
        QVERIFY(clipboardHasLocalFiles());
    }

    void foreignFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("action");
        QTest::newRow("gnome cut") << "x-special/gnome-copied-files" << QByteArray("cut\nfile:///tmp/f.jpg")
                                   << int(Qt::TargetMoveAction);
        QTest::newRow("gnome copy") << "x-special/gnome-copied-files" << QByteArray("copy\nfile:///tmp/f.jpg")
                                    << int(Qt::CopyAction);
        QTest::newRow("kde cut") << "application/x-kde-cutselection" << QByteArray("1") << int(Qt::TargetMoveAction);
        QTest::newRow("kde copy") << "application/x-kde-cutselection" << QByteArray("0") << int(Qt::CopyAction);
        // An empty format name stands for a URI list without any marker, which has to paste as a
        // copy.
        QTest::newRow("plain list") << QString() << QByteArray() << int(Qt::CopyAction);
    }
    void foreignFormats()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, value);
        QFETCH(int, action);
        // Each row has the URI list, since the markers tell only whether the files are copied or
        // moved; the row's format is added beside it.
        QMap<QString, QByteArray> formats{{"text/uri-list", "file:///tmp/f.jpg\r\n"}};
        if (!format.isEmpty())
            formats.insert(format, value);
        putForeign(formats);
        QVERIFY(clipboardHasLocalFiles());
        PasteRecord record;
        pasteFilesFromClipboard(recordPaste, &record);
        QCOMPARE(record.calls, 1);
        QCOMPARE(int(record.action), action);
        QCOMPARE(record.urls, QList<QUrl>({QUrl::fromLocalFile("/tmp/f.jpg")}));
    }

    void nothingToPaste()
    {
        QGuiApplication::clipboard()->setText("just text");
        PasteRecord record;
        pasteFilesFromClipboard(recordPaste, &record);
        QCOMPARE(record.calls, 0);
        QVERIFY(!clipboardHasLocalFiles());
        // A URL that is not a local file does not count, even though the URI list format is
        // present.
        putForeign({{"text/uri-list", "https://example.invalid/x.jpg\r\n"}});
        QVERIFY(!clipboardHasLocalFiles());
    }

    void shareIsUnavailable()
    {
        QVERIFY(!isShareAvailable());
        QVERIFY(!shareFiles({}));
        QVERIFY(!shareFiles({"/tmp/x.jpg"}));
        // A null image and a real one of 8 by 8 pixels get the same refusal, so the answer does
        // not depend on the input.
        QVERIFY(!shareImage(QImage()));
        QVERIFY(!shareImage(QImage(8, 8, QImage::Format_RGB32)));
    }

    void revealWithoutLevelsDoesNothing()
    {
        QStringList shown;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            // The timer fires only while an event loop runs, so a modal box opened by the call
            // below would itself let this code run and close it.
            if (QWidget* modal = QApplication::activeModalWidget()) {
                shown << modal->findChild<QLabel*>("qt_msgbox_label")->text();
                modal->close();
            }
        });
        closer.start(10);
        FS::revealInExplorer(FS::PathInfo());
        QCOMPARE(shown, QStringList());
    }

    void revealMissingItemShowsError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("gone.jpg");
        QVERIFY(touch(path));
        // The item has to be built while the file still exists; the level check makes sure it is a
        // full item before the file is removed.
        const FS::PathInfo item = FS::PathInfo::fromPath(path);
        QVERIFY(item.levelCount() > 0);
        QVERIFY(QFile::remove(path));
        QStringList shown;
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* label = modal->findChild<QLabel*>("qt_msgbox_label"))
                    shown << label->text();
                modal->close();
            }
        });
        closer.start(10);
        FS::revealInExplorer(item);
        // One entry means that one box was closed, and its text is the bare message key.
        QCOMPARE(shown, QStringList({"error/execfinder"}));
    }

    // Runs the copy on a real X clipboard: this executable again under xvfb-run with xcb.
    void realXClipboard()
    {
        // Set only in the child's environment below, so the child takes this branch and does not
        // start a child of its own.
        if (qEnvironmentVariableIsSet("DMX_CLIPBOARD_CHILD")) {
            QVERIFY(copyFilesToClipboard({"/tmp/x.jpg"}, true));
            QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
            return;
        }
        const QString xvfb = QStandardPaths::findExecutable("xvfb-run");
        DMX_REQUIRE_XVFB();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DMX_CLIPBOARD_CHILD", "1");
        env.insert("QT_QPA_PLATFORM", "xcb");
        child.setProcessEnvironment(env);
        // With -a xvfb-run picks a free display number, and the last argument limits the child to
        // this one test function.
        child.start(xvfb, {"-a", QCoreApplication::applicationFilePath(), "realXClipboard"});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray out = child.readAllStandardOutput() + child.readAllStandardError();
        // Both output streams are searched, because a missing X server or platform plugin has to
        // skip the test and not fail it.
        if (out.contains("could not connect to display") || out.contains("Could not load the Qt platform plugin"))
            QSKIP("no X server could be started");
        QVERIFY2(child.exitCode() == 0, out.constData());
    }
};

QTEST_MAIN(TestFileClipboard)
#include "tst_fileclipboard.moc"
