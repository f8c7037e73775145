// Saving every photo of the batch tab: the save dialog, the progress dialog's questions and
// writes, and the run over a table of destination states in a temporary folder.
#include "BatchPageSupport.h"
#include "DamagedJpeg.h"
#include "DngWriter.h"

#include "browser/explorer/ShowInFinderDialog.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "image/save/SaveLocationWidget.h"
#include "image/save/SaveNameWidget.h"
#include "raw/RawRoutes.h"
#include "tools/batch/BatchSaveDialog.h"
#include "tools/batch/BatchSaveProgressDialog.h"

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace BatchPage;

namespace {

// A missing file and an empty one both give an empty array, so a comparison with "old" fails for
// either.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed open marks the test as failed but returns only from this helper; the caller carries
    // on with its next line.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A run's answers: the button to press for each question, in order.
struct Answers {
    // Used up from the front, one name per question. Once the list is empty, runSave presses
    // skipButton.
    QStringList buttons;
    // Grows together with texts, so the same index in both belongs to the same question.
    QList<int> codes;
    QStringList texts;
};

// Runs the save-all to its end, answering the progress dialog's questions.
bool runSave(BatchWidget* page, Answers& answers, int timeoutMs = 30000)
{
    BatchWidgetPrivate* pipeline = page->pipeline();
    QElapsedTimer clock;
    clock.start();
    // Mode 1 lasts as long as the save-all is running and 0 follows it. On a timeout the mode is
    // still 1, and the function returns false.
    while (pipeline->mode() == 1 && clock.elapsed() < timeoutMs) {
        BatchSaveProgressDialog* dialog = pipeline->progressDialog();
        // A skip button that is not hidden is the sign of an open question. The dialog is fetched
        // anew on every pass and may be null.
        if (dialog && !dialog->skipButton()->isHidden()) {
            answers.codes << dialog->currentErrorCode();
            answers.texts << dialog->errorLabel()->text();
            // The name is looked up as an object name. One that matches no button clicks nothing,
            // and the next pass records the same question again.
            const QString button = answers.buttons.isEmpty() ? QStringLiteral("skipButton") : answers.buttons.takeFirst();
            if (button == QLatin1String("cancelButton"))
                dialog->cancelButton()->click();
            else if (auto* b = dialog->findChild<QPushButton*>(button))
                b->click();
        }
        // Runs the event loop, so that the pipeline and the dialog can get on between two looks.
        QTest::qWait(5);
    }
    return pipeline->mode() == 0;
}

} // namespace

class TestBatchSave : public QObject {
    Q_OBJECT
private:
    // Shared by all tests of this class, so each test uses file or folder names of its own.
    QTemporaryDir m_dir;
    // Raised once per saveAll row, so the first row uses src1 and out1, the second src2 and out2,
    // and no row sees the output of another.
    int m_round = 0;

private slots:
    void initTestCase()
    {
        RAW::installRoutes();
        // The closing notice would wait for a click.
        CoConfigStore::setValue(ShowInFinderDialog::settingKey(), true);
    }

    // ---- the save dialog ----

    void cancelledSaveDialogStillStoresItsSettings()
    {
        {
            BatchSaveDialog dialog(true, nullptr);
            dialog.locationWidget()->subfolderRadio()->click();
            dialog.locationWidget()->subfolderEdit()->setText(QStringLiteral("kept"));
            // setText() does not send this signal, which normally follows the user's typing, so
            // the test sends it itself.
            dialog.locationWidget()->subfolderEdit()->editingFinished();
            // Queued before exec() and delivered inside its event loop; a call to reject() placed
            // after exec() would never be reached.
            QTimer::singleShot(0, &dialog, &QDialog::reject);
            QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        }
        // A second dialog, built after the first is gone, can know the subfolder only from the
        // stored settings.
        BatchSaveDialog again(true, nullptr);
        QCOMPARE(again.locationConfig().type, 1);
        QCOMPARE(again.locationConfig().subfolder, QStringLiteral("kept"));
    }

    void ownFolderHidesTheKeepNameChoice()
    {
        BatchSaveDialog dialog(true, nullptr);
        dialog.locationWidget()->originalRadio()->click();
        QVERIFY(dialog.nameWidget()->originalRadio()->isHidden());
        // In the photo's own folder a kept name would be the path of the source itself. The
        // configuration must rule that out too, not just hide the button.
        QVERIFY(!dialog.nameConfig().originalAllowed || dialog.nameConfig().basicType != 0);
        dialog.locationWidget()->subfolderRadio()->click();
        QVERIFY(!dialog.nameWidget()->originalRadio()->isHidden());
    }

    // A damaged photo shows what decoded under the viewer's damage mark, with the reason.
    void damagedPhotoIsMarkedInThePreview()
    {
        const QString cut = m_dir.filePath(QStringLiteral("preview-cut.jpg"));
        const QString good = m_dir.filePath(QStringLiteral("preview-good.jpg"));
        writeBytes(cut, DamagedJpeg::cut(DamagedJpeg::goodJpeg(160, 120), 0.25));
        writeBytes(good, DamagedJpeg::goodJpeg(160, 120));
        BatchWidget page;
        page.loadFiles({cut, good});
        QVERIFY(waitIdle(&page));
        // The first file of the list is the one loaded first, which is why the cut photo leads.
        QTRY_COMPARE(page.pipeline()->loadedPath(), cut);
        QVERIFY(waitIdle(&page));
        QVERIFY(!page.damageMark()->isHidden());
        QCOMPARE(page.damageMark()->toolTip(), QCoreApplication::translate("IMG::Image", "image/truncated"));
        // The full size, although only a quarter of the bytes is there: the part that is missing
        // does not shrink the picture.
        QCOMPARE(page.resultImage().size(), QSize(160, 120));
        // Going on to the good photo has to take the mark away again; it must not stick from the
        // one before.
        page.strip()->setCurrentIndex(page.model()->index(1));
        QTRY_COMPARE(page.pipeline()->loadedPath(), good);
        QVERIFY(waitIdle(&page));
        QVERIFY(page.damageMark()->isHidden());
    }

    // ---- the progress dialog ----

    void progressDialogWritesAndAsks()
    {
        const QString folder = m_dir.filePath(QStringLiteral("dialog"));
        QDir().mkpath(folder);
        BatchSaveProgressDialog dialog;
        dialog.start(4);
        QSignalSpy success(&dialog, &BatchSaveProgressDialog::success);
        QSignalSpy skip(&dialog, &BatchSaveProgressDialog::skip);
        QSignalSpy stop(&dialog, &BatchSaveProgressDialog::stop);
        // The pixels are left unset, as only the size of the written file is compared.
        const IMG::Image image(QImage(8, 6, QImage::Format_RGB32));
        const QString a = folder + QStringLiteral("/a.png");
        dialog.saveFile(1, image, a, QStringLiteral("png"), -1, false, 0, 0);
        QCOMPARE(success.count(), 1);
        // Fits an index counted from 0: file 1 is the second of four, and 2 / 4 makes 50 percent.
        QCOMPARE(dialog.progressBar()->value(), 50);
        QCOMPARE(QImage(a).size(), QSize(8, 6));
        // The same destination again asks, with the overwrite choices.
        writeBytes(a, "old");
        dialog.saveFile(2, image, a, QStringLiteral("png"), -1, false, 0, 0);
        QCOMPARE(dialog.currentErrorCode(), 2);
        QVERIFY(!dialog.overwriteButton()->isHidden());
        // While the question is open nothing may be written. The file changes only on the click
        // that follows.
        QCOMPARE(readAll(a), QByteArray("old"));
        dialog.overwriteButton()->click();
        QCOMPARE(success.count(), 2);
        QCOMPARE(QImage(a).size(), QSize(8, 6));
        // Overwrite (not all) replaced only that file: the next one asks again.
        writeBytes(a, "old");
        dialog.saveFile(3, image, a, QStringLiteral("png"), -1, false, 0, 0);
        QCOMPARE(dialog.currentErrorCode(), 2);
        // Skips this file and stores the choice, so the next call skips the existing file without
        // asking and the skip count goes to 2.
        dialog.skipAllButton()->click();
        QCOMPARE(skip.count(), 1);
        QCOMPARE(dialog.overwriteMode(), QStringLiteral("skip"));
        dialog.saveFile(3, image, a, QStringLiteral("png"), -1, false, 0, 0);
        QCOMPARE(skip.count(), 2);
        QCOMPARE(readAll(a), QByteArray("old"));
        // Code 7 names the extension; Escape stops.
        dialog.reportError(7, QStringLiteral("SVG"));
        QVERIFY(dialog.errorLabel()->text().endsWith(QStringLiteral(" (SVG)")));
        QVERIFY(dialog.overwriteButton()->isHidden());
        // Qt's dialogs call reject() on Escape, so this stands for the key.
        dialog.reject();
        QCOMPARE(stop.count(), 1);
        // Hidden files are listed too, so a temporary file left beside a.png would be counted.
        QVERIFY(QDir(folder).entryList(QDir::Files | QDir::Hidden).size() == 1);
    }

    // ---- save all over the destination states ----

    void saveAll_data()
    {
        QTest::addColumn<QStringList>("sources");   // file names; "-" before one deletes it after adding
        QTest::addColumn<QStringList>("existing");  // output names present before the run
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QList<int>>("codes");
        QTest::addColumn<QStringList>("written");   // output names that hold a new picture afterwards
        QTest::addColumn<QStringList>("untouched"); // existing outputs left as they were

        // The serial number follows the place in the list and not the number of files written:
        // b.jpg uses up 02, so c.jpg becomes c-03.jpg.
        QTest::newRow("deleted second gives code 1, the third takes the third number")
            << QStringList{"a.jpg", "-b.jpg", "c.jpg"} << QStringList() << QStringList{"skipButton"}
            << QList<int>{1} << QStringList{"a-01.jpg", "c-03.jpg"} << QStringList();
        // Only a-01.jpg brings up a question. Its answer also covers c-03.jpg, and b-02.jpg had
        // nothing in its way.
        QTest::newRow("overwrite all replaces later files unasked")
            << QStringList{"a.jpg", "b.jpg", "c.jpg"} << QStringList{"a-01.jpg", "c-03.jpg"}
            << QStringList{"overwriteAllButton"} << QList<int>{2}
            << QStringList{"a-01.jpg", "b-02.jpg", "c-03.jpg"} << QStringList();
        // The long source name has 254 characters and fits the usual limit of 255. With "-02"
        // added the output name has 257, so writing fails with code 6. Skip all covers existing
        // files only, so this error still asks.
        QTest::newRow("skip all on an existing file skips later ones but not write errors")
            << QStringList{"a.jpg", QString(250, QLatin1Char('x')) + ".jpg", "c.jpg"}
            << QStringList{"a-01.jpg", "c-03.jpg"} << QStringList{"skipAllButton", "skipButton"} << QList<int>{2, 6}
            << QStringList() << QStringList{"a-01.jpg", "c-03.jpg"};
        QTest::newRow("a kept JPEG keeps its extension")
            << QStringList{"a.jpeg"} << QStringList() << QStringList() << QList<int>()
            << QStringList{"a-01.jpeg"} << QStringList();
        QTest::newRow("raw becomes JPEG")
            << QStringList{"cam.dng"} << QStringList() << QStringList() << QList<int>()
            << QStringList{"cam-01.jpg"} << QStringList();
        QTest::newRow("an unwritable format gives code 7")
            << QStringList{"pic.svg", "c.jpg"} << QStringList() << QStringList{"skipButton"} << QList<int>{7}
            << QStringList{"c-02.jpg"} << QStringList();
        QTest::newRow("a damaged JPEG gives code 5 with its reason and is not written")
            << QStringList{"a.jpg", "cut.jpg", "c.jpg"} << QStringList() << QStringList{"skipButton"}
            << QList<int>{5} << QStringList{"a-01.jpg", "c-03.jpg"} << QStringList();
        // "stop" is no button name. The test below recognises it and cancels the run before any
        // question comes up.
        QTest::newRow("stop writes nothing more")
            << QStringList{"a.jpg", "b.jpg"} << QStringList() << QStringList{"stop"} << QList<int>()
            << QStringList() << QStringList();
    }

    void saveAll()
    {
        QFETCH(QStringList, sources);
        QFETCH(QStringList, existing);
        QFETCH(QStringList, buttons);
        QFETCH(QList<int>, codes);
        QFETCH(QStringList, written);
        QFETCH(QStringList, untouched);
        const QString src = m_dir.filePath(QStringLiteral("src%1").arg(++m_round));
        const QString out = m_dir.filePath(QStringLiteral("out%1").arg(m_round));
        QDir().mkpath(src);
        QDir().mkpath(out);
        QStringList paths;
        QStringList deleted;
        for (QString name : sources) {
            // "-b.jpg" is written and added as b.jpg, and then noted for deletion.
            const bool remove = name.startsWith(QLatin1Char('-'));
            if (remove)
                name = name.mid(1);
            const QString path = src + QLatin1Char('/') + name;
            if (name.endsWith(QLatin1String(".dng"))) {
                DngWriter dng;
                writeBytes(path, dng.bytes());
            } else if (name.startsWith(QLatin1String("cut"))) {
                // A copy that stopped at a quarter of the file.
                writeBytes(path, DamagedJpeg::cut(DamagedJpeg::goodJpeg(160, 120), 0.25));
            } else if (name.endsWith(QLatin1String(".svg"))) {
                writeBytes(path, "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                 "<rect width='20' height='10' fill='red'/></svg>");
            } else {
                QVERIFY(!writePhoto(path, QSize(40, 30), Qt::red, Qt::blue, "JPEG").isEmpty());
            }
            paths << path;
            if (remove)
                deleted << path;
        }
        for (const QString& name : existing)
            writeBytes(out + QLatin1Char('/') + name, "old");

        BatchWidget page;
        page.loadFiles(paths);
        QCOMPARE(page.model()->rowCount(), paths.size());
        QVERIFY(waitIdle(&page));
        // Deleted only after the page has loaded the list and come to rest, so the photo still has
        // its place in the run and is found missing when its turn comes.
        for (const QString& path : deleted)
            QVERIFY(QFile::remove(path));

        SaveLocationConfig location;
        location.type = 2;
        location.customFolder = out;
        SaveNameConfig name;
        name.mode = 1;
        // With this format, the separator, two digits and a counter from 1, a.jpg becomes
        // a-01.jpg, as the table's names expect.
        name.nameFormat = QStringLiteral("NS");
        name.separator = QStringLiteral("-");
        name.serialDigit = 2;
        name.serialCounter = 1;
        SaveOptionConfig option;
        option.keepExif = false;
        Answers answers;
        answers.buttons = buttons;
        page.saveAll(location, name, option);
        if (buttons == QStringList{QStringLiteral("stop")}) {
            // Stop while the first photo is still in the pipeline.
            page.pipeline()->progressDialog()->cancelButton()->click();
            // The click has been made already, so runSave must not look for a button called
            // "stop".
            answers.buttons.clear();
        }
        // Also fails when the run is still going at the timeout, for instance because a question
        // was left unanswered.
        QVERIFY(runSave(&page, answers));
        QCOMPARE(answers.codes, codes);
        if (codes.contains(5))
            QVERIFY2(answers.texts.first().endsWith(QCoreApplication::translate("IMG::Image", "image/truncated")),
                     qPrintable(answers.texts.first()));
        if (codes.contains(7))
            QVERIFY2(answers.texts.first().endsWith(QStringLiteral(" (SVG)")), qPrintable(answers.texts.first()));
        QVERIFY(page.pipeline()->progressDialog()->isHidden());
        // The preview returns to the strip's current photo.
        QTRY_COMPARE(page.pipeline()->loadedPath(), paths.first());
        QVERIFY(waitIdle(&page));

        QStringList expected = written + untouched;
        expected.sort();
        QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        // The lists must be equal, not just contain each other's names, so an output too many or a
        // hidden temporary file fails the row.
        QCOMPARE(files, expected);
        for (const QString& file : written) {
            QImageReader reader(out + QLatin1Char('/') + file);
            // A replaced output that still held the bytes "old" would fail here, as they are no
            // picture.
            QVERIFY2(reader.canRead(), qPrintable(file));
            QCOMPARE(reader.format(), QByteArray("jpeg"));
        }
        for (const QString& file : untouched)
            QCOMPARE(readAll(out + QLatin1Char('/') + file), QByteArray("old"));
    }
};

QTEST_MAIN(TestBatchSave)
#include "tst_batchsave.moc"
