/*
 * Tests how an image save picks its file name and format, both through the real dialog and through
 * the functions behind it. The dialog call blocks, so a DialogAnswer is armed first; its timer
 * fires inside the dialog's own event loop, records what is on offer and then cancels or accepts.
 * Once the call returns, the test compares the recorded offer and the returned path and format.
 * The format table and the path composition are also tested directly, without a dialog.
 */
#include <QtTest>

#include "TestSupport.h"
#include "common/dialogs/SaveImageFileDialog.h"
#include "common/dialogs/SaveImageFormats.h"
#include "common/shell/WritableLocations.h"

namespace {

// Answers the next save dialog: records what it offered, then types an answer or cancels.
struct DialogAnswer {
    QString typed; // empty: cancel
    QString offeredFile;
    QStringList offeredFilters;
    QString selectedFilter;
    bool seen = false;

    void arm()
    {
        // A zero timer doesn't run here but in the next event loop, which is the one the modal
        // dialog starts.
        QTimer::singleShot(0, [this] { poll(); });
    }
    void poll()
    {
        // The cast gives null both when no modal widget is up yet and when the active one isn't a
        // file dialog. Either way the poll tries again 10 ms later.
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, [this] { poll(); });
            return;
        }
        seen = true;
        // The offer has to be read before the dialog is answered, since answering ends it.
        // value(0) yields an empty string if nothing is selected, where an index would assert.
        offeredFile = dialog->selectedFiles().value(0);
        offeredFilters = dialog->nameFilters();
        selectedFilter = dialog->selectedNameFilter();
        if (typed.isEmpty()) {
            dialog->reject();
        } else {
            TestSupport::acceptFileDialog(dialog, typed);
        }
    }
};

} // namespace

class TestSaveImageDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The widget-based dialog, which a test can drive.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    void writableTable()
    {
        const QStringList formats = SaveImageFormats::writableFormats();
        QVERIFY(formats.contains("jpeg"));
        QVERIFY(formats.contains("png"));
        QVERIFY(formats.contains("gif"));
        QVERIFY(!formats.contains("svg"));
        // A format and its extension are different names: the format "jpeg" is written with "jpg",
        // while both "jpg" and "jpeg" appear in its filter.
        QCOMPARE(SaveImageFormats::formatExtension("jpeg"), QString("jpg"));
        QCOMPARE(SaveImageFormats::formatOfExtension("JPEG"), QString("jpeg"));
        // The dot belongs to the folder "a.b" and the file "c" has no extension, so searching the
        // whole path for the last dot would give a wrong answer.
        QCOMPARE(SaveImageFormats::formatOfFile("/a.b/c"), QString());
        QCOMPARE(SaveImageFormats::formatOfFile("/x/y.PNG"), QString("png"));
        QCOMPARE(SaveImageFormats::formatFilter("jpeg"), QString("JPEG (*.jpg *.jpeg)"));
        QCOMPARE(SaveImageFormats::formatFilter("jpeg", true), QString("*.jpg *.jpeg"));
        QCOMPARE(SaveImageFormats::formatFilter("svg"), QString());
        // The preferred format moves to the front of the list. With "png" preferred, PNG comes
        // first and JPEG follows it.
        QVERIFY(SaveImageFormats::formatFilters(formats, "png").startsWith("PNG (*.png);;JPEG (*.jpg *.jpeg);;"));
    }

    void offered_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("offeredName");
        QTest::addColumn<QString>("firstFilter");
        QTest::newRow("bmp kept") << "photo.bmp" << "" << "photo.bmp" << "BMP (*.bmp)";
        // In the offered name an extension that can't be written is replaced: "photo.xyz" becomes
        // "photo.jpg". A name typed by the user is treated differently, as answered_data shows.
        QTest::newRow("unknown extension") << "photo.xyz" << "" << "photo.jpg" << "JPEG (*.jpg *.jpeg)";
        QTest::newRow("not writable") << "drawing.svg" << "" << "drawing.jpg" << "JPEG (*.jpg *.jpeg)";
        QTest::newRow("no dot, suffix") << "photo" << "-crop" << "photo-crop.jpg" << "JPEG (*.jpg *.jpeg)";
        // Just the last extension is split off, so the suffix goes between "a.b" and ".png".
        QTest::newRow("suffix before extension") << "a.b.png" << "-crop" << "a.b-crop.png" << "PNG (*.png)";
        QTest::newRow("upper case extension") << "x.PNG" << "" << "x.PNG" << "PNG (*.png)";
    }
    void offered()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, suffix);
        QFETCH(QString, offeredName);
        QFETCH(QString, firstFilter);
        QTemporaryDir dir;
        DialogAnswer answer;
        answer.arm();
        // The outputs start with a marker text so that a write on the cancelled path would show.
        QString path = "untouched";
        QString format = "untouched";
        QVERIFY(!getSaveImageFileName(nullptr, "save", dir.path(), fileName, suffix, path, format));
        // Without this check a function that returned false without opening a dialog would look
        // like a cancelled one.
        QVERIFY(answer.seen);
        // Qt's own dialog may write the extension in the case of the selected filter.
        QCOMPARE(QFileInfo(answer.offeredFile).fileName().toLower(), offeredName.toLower());
        QCOMPARE(QFileInfo(answer.offeredFile).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
        QCOMPARE(answer.offeredFilters.value(0), firstFilter);
        QCOMPARE(answer.selectedFilter, firstFilter);
        // Cancelled: the outputs stay as they were.
        QCOMPARE(path, QString("untouched"));
        QCOMPARE(format, QString("untouched"));
    }

    void emptyFolderStartsInPictures()
    {
        // The folder may be missing on a fresh account, and the dialog needs an existing folder to
        // start in.
        QDir().mkpath(picturesPath());
        DialogAnswer answer;
        answer.arm();
        QString path, format;
        QVERIFY(!getSaveImageFileName(nullptr, "save", QString(), "a.png", QString(), path, format));
        QCOMPARE(QFileInfo(answer.offeredFile).absolutePath(), QFileInfo(picturesPath()).absoluteFilePath());
    }

    void answered_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<QString>("expectedFormat");
        // The dialog is opened for "photo.bmp", yet a typed name without extension becomes JPEG
        // and doesn't take over the BMP format of the source.
        QTest::newRow("no extension") << "out" << "out.jpg" << "jpeg";
        QTest::newRow("upper case png") << "OUT.PNG" << "OUT.PNG" << "png";
        QTest::newRow("webp or jpeg") << "x.tif" << "x.tif" << "tiff";
        // A typed extension that can't be written is kept and the real one is added after it, so
        // "x.svg" is saved as "x.svg.jpg".
        QTest::newRow("not writable") << "x.svg" << "x.svg.jpg" << "jpeg";
    }
    void answered()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expectedName);
        QFETCH(QString, expectedFormat);
        // Which formats can be written depends on the installed image plugins. Skipping happens
        // before arm(), so no timer is left behind that points to a destroyed answer.
        if (!SaveImageFormats::canWriteFormat(expectedFormat))
            QSKIP("this system cannot write the format");
        QTemporaryDir dir;
        DialogAnswer answer;
        // An absolute path is typed, so the result lands in the temporary folder whatever folder
        // the dialog shows.
        answer.typed = dir.filePath(typed);
        answer.arm();
        QString path, format;
        QVERIFY(getSaveImageFileName(nullptr, "save", dir.path(), "photo.bmp", QString(), path, format));
        QCOMPARE(QFileInfo(path).fileName(), expectedName);
        QCOMPARE(format, expectedFormat);
        // Whatever was typed, the result is writable and its extension matches.
        QCOMPARE(SaveImageFormats::formatOfFile(path), format);
    }

    void compose_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("expectedPath");
        QTest::addColumn<QString>("expectedFormat");
        QTest::newRow("webp") << "a.webp" << "/out/a.webp" << "webp";
        QTest::newRow("jpeg upper") << "a.JPEG" << "/out/a.JPEG" << "jpeg";
        QTest::newRow("no extension") << "a" << "/out/a.jpg" << "jpeg";
        // The naming rule is the same as for a typed name: writable extensions keep their
        // spelling, a missing one gets ".jpg", and "a.psd" becomes "a.psd.jpg".
        QTest::newRow("psd") << "a.psd" << "/out/a.psd.jpg" << "jpeg";
    }
    void compose()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, expectedPath);
        QFETCH(QString, expectedFormat);
        if (!SaveImageFormats::canWriteFormat(expectedFormat))
            QSKIP("this system cannot write the format");
        QString path, format;
        composeSaveImagePath("/out", fileName, path, format);
        QCOMPARE(path, expectedPath);
        QCOMPARE(format, expectedFormat);
    }
};

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestSaveImageDialog)
#include "tst_saveimagedialog.moc"
