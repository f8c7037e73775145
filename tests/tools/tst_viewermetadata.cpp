// The viewer's metadata commands on the real batch runner: ratings by shortcut, the edit
// dialog's write, the questions before deletions, the metadata copy and the capture times.
#include "browser/viewer/ClipboardServices.h"
#include "browser/viewer/MetaDataEditDialog.h"
#include "browser/viewer/MetaDataEditDpiFrame.h"
#include "browser/viewer/MetaDataEditGpsFrame.h"
#include "browser/viewer/MetaDataEditLineFrame.h"
#include "browser/viewer/MetaDataEditRatingFrame.h"
#include "browser/viewer/MetaTimeEditDialog.h"
#include "browser/viewer/ViewerActionHandler.h"
#include "browser/viewer/ViewerActions.h"
#include "browser/viewer/ViewerBatchRoutes.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "common/widgets/DpiComboBox.h"
#include "image/Exif.h"
#include "tools/batch/BatchRouteInstaller.h"

#include "TestSupport.h"
#include "ViewerBatchPage.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Page = ViewerBatchPage;

// Calls answer with each new modal window until answer returns false or the timer goes; a
// loading dialog is answered once its overlay is gone.
std::unique_ptr<QTimer> answerModals(std::function<bool(QWidget*)> answer)
{
    // A window without a CoWaitingWidget child counts as ready at once, so plain message boxes are
    // answered without delay; one that has the child has to stop waiting first.
    return TestSupport::answerModals(std::move(answer), [](QWidget* modal) {
        auto* waiting = modal->findChild<CoWaitingWidget*>();
        return !waiting || !waiting->isWaiting();
    });
}

// With no entries the file stays exactly as TestSupport wrote it, which gives tests a picture
// without preset metadata. QVERIFY returns only from this helper when it fails: the test is marked
// failed, but the calling function carries on.
void writeJpeg(const QString& path, const QMap<int, QVariant>& entries = {})
{
    QVERIFY(TestSupport::writeJpeg(path));
    if (entries.isEmpty())
        return;
    IMG::Exif exif(path);
    // QMap iterates in ascending key order, so a list given as 40 then 4 is set as 4 then 40. The
    // values only reach the disk with the single save below.
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        QVERIFY(exif.setValue(it.key(), it.value()));
    QVERIFY(exif.save(path));
}

// Opens the file anew on each call, so a check sees what the batch run left on disk and not some
// object's older state.
QString key(const QString& path, const char* name)
{
    return IMG::Exif(path).keyText(QByteArray(name));
}

} // namespace

// Each test builds a Page with its files, makes it the handler of a ViewerActions set and fires
// one command. Modal windows block the code that opened them, so the answering timer has to be
// running before the command is triggered. Results are then read back from the files or the
// clipboard.
class TestViewerMetadata : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Counts on across all tests, since they share one folder. If one test took m1.jpg and m2.jpg,
    // the next starts at m3.jpg, so no test meets a file another one has changed.
    int m_count = 0;
    QList<QString> newFiles(int n, const QMap<int, QVariant>& entries = {})
    {
        QList<QString> files;
        for (int i = 0; i < n; ++i) {
            files << m_dir.filePath(QStringLiteral("m%1.jpg").arg(++m_count));
            writeJpeg(files.last(), entries);
        }
        return files;
    }

private slots:
    // QtTest runs this before any test and skips the tests if it fails. The routes have to be
    // installed here, ahead of the ready check and of every command that starts a batch.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        installBatchRoutes();
        QVERIFY(viewerBatchRoutes().ready());
    }

    void ctrlAlt3RatesInOneRunWithoutAQuestion()
    {
        QList<QString> files = newFiles(2);
        // The third file already holds the value the shortcut is about to set, so it can show that
        // such a file is passed over.
        files << newFiles(1, {{10, 3}}).first();
        Page page;
        page.files = files;
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        page.resize(200, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Qt matches window shortcuts against the active window, so the page is shown, activated
        // and focused before the key is sent.
        page.activateWindow();
        page.setFocus();
        QStringList questions;
        // The lambda holds references to locals, so the timer is declared after them: it is
        // destroyed first and can't call into a list that is already gone. Returning true keeps it
        // answering later windows.
        const auto answering = answerModals([&](QWidget* modal) {
            // The batch runner's own window is expected and doesn't count as a question. Any other
            // modal is noted by class name, which makes the list below non-empty.
            if (!modal->inherits("BatchProcessor"))
                questions << QString::fromLatin1(modal->metaObject()->className());
            return true;
        });
        // The spies are connected before the key press, because a signal sent during the press
        // would otherwise be missed.
        QSignalSpy started(&set, &ViewerActions::batchStarted);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        QSignalSpy changed(&set, &ViewerActions::fileChanged);
        QTest::keyClick(&page, Qt::Key_3, Qt::ControlModifier | Qt::AltModifier);
        // The wait keeps the event loop turning, which the answering timer needs in order to fire.
        // It ends as soon as the count is 1 and gives up after 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(started.count(), 1);
        QVERIFY(questions.isEmpty());
        // The file already at 3 is skipped: only two are reported changed.
        QCOMPARE(changed.count(), 2);
        for (const QString& f : files)
            QCOMPARE(key(f, "Xmp.xmp.Rating"), QStringLiteral("3"));
    }

    void editWritesOnlyTheChangedField()
    {
        const QList<QString> files = newFiles(1, {{40, QStringLiteral("(c) Bo")}, {4, QStringLiteral("harbour")}});
        Page page;
        page.files = files;
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy started(&set, &ViewerActions::batchStarted);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        bool edited = false;
        const auto answering = answerModals([&](QWidget* modal) {
            auto* dialog = qobject_cast<MetaDataEditDialog*>(modal);
            // Other modal windows, such as the runner's, pass through here too and are left alone.
            if (!dialog)
                return true;
            auto* artist = qobject_cast<MetaDataEditLineFrame*>(dialog->frame(QStringLiteral("artist")));
            artist->editLine()->setText(QStringLiteral("Ann"));
            dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
            edited = true;
            return true;
        });
        set.triggerAction(35);
        // Checked without waiting, so the dialog has to be opened and answered before
        // triggerAction returns. Without this check a dialog that never came up would only show as
        // a timeout.
        QVERIFY(edited);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(started.count(), 1);
        const QString& f = files.first();
        QCOMPARE(key(f, "Exif.Image.Artist"), QStringLiteral("Ann"));
        QCOMPARE(key(f, "Exif.Image.Copyright"), QStringLiteral("(c) Bo"));
        QCOMPARE(key(f, "Exif.Image.ImageDescription"), QStringLiteral("harbour"));
    }

    void editWritesRatingResolutionAndLocation()
    {
        const QList<QString> files = newFiles(1, {{44, QPoint(72, 72)}});
        auto* mime = new QMimeData;
        mime->setText(QStringLiteral("37°33′35.9″N, 126°58′40.7″E"));
        // The clipboard takes ownership of the mime data, so it is not deleted here. It has to be
        // filled before the paste button is clicked in the dialog.
        QApplication::clipboard()->setMimeData(mime);
        Page page;
        page.files = files;
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        const auto answering = answerModals([&](QWidget* modal) {
            auto* dialog = qobject_cast<MetaDataEditDialog*>(modal);
            if (!dialog)
                return true;
            // The star buttons count from 0, so button 3 is the fourth star and gives the rating 4
            // checked below.
            qobject_cast<MetaDataEditRatingFrame*>(dialog->frame(QStringLiteral("rating")))->starButton(3)->click();
            // Only the x box is set, yet 300 is expected on both axes, so the y value has to
            // follow x.
            qobject_cast<MetaDataEditDpiFrame*>(dialog->frame(QStringLiteral("dpi")))->xComboBox()->setDpi(300);
            qobject_cast<MetaDataEditGpsFrame*>(dialog->frame(QStringLiteral("gps")))->pasteButton()->click();
            dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        set.triggerAction(35);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        const IMG::Exif exif(files.first());
        QCOMPARE(exif.rating(), 4);
        QCOMPARE(exif.resolution(), QPoint(300, 300));
        const IMG::ExifGpsTag gps = exif.gpsTag();
        QVERIFY(gps.valid);
        // Degrees, minutes and seconds become decimal degrees: 37 + 33/60 + 35.9/3600 =
        // 37.5599722, and 126 + 58/60 + 40.7/3600 = 126.9779722. A float near 127 has steps of
        // about 0.000008, so the tolerance of 0.0001 leaves room for rounding but not for a lost
        // second.
        QVERIFY(qAbs(gps.latitude - 37.5599722f) < 1e-4f);
        QVERIFY(qAbs(gps.longitude - 126.9779722f) < 1e-4f);
    }

    void fullScreenEditTouchesOnlyItsFile()
    {
        const QList<QString> files = newFiles(2);
        Page page;
        page.files = files;
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        const auto answering = answerModals([&](QWidget* modal) {
            if (auto* dialog = qobject_cast<MetaDataEditDialog*>(modal)) {
                qobject_cast<MetaDataEditLineFrame*>(dialog->frame(QStringLiteral("artist")))->editLine()->setText(QStringLiteral("Lee"));
                dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
            }
            return true;
        });
        // The panel passes the one file it shows, whatever the selection.
        set.editMetadata({files.at(1)});
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(key(files.at(1), "Exif.Image.Artist"), QStringLiteral("Lee"));
        // This file is in the page's list as well, so an artist here would mean the command used
        // the list instead of its argument.
        QVERIFY(key(files.at(0), "Exif.Image.Artist").isEmpty());
    }

    void deletionsAskFirst_data()
    {
        // Each command code runs once with No and once with Yes, so a refusal is tested as well as
        // the deletion itself.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("yes");
        QTest::newRow("delete metadata, no") << 36 << false;
        QTest::newRow("delete metadata, yes") << 36 << true;
        QTest::newRow("delete GPS, no") << 38 << false;
        QTest::newRow("delete GPS, yes") << 38 << true;
    }

    void deletionsAskFirst()
    {
        QFETCH(int, code);
        QFETCH(bool, yes);
        // Both files carry an artist and a position, so each deletion has something to remove and
        // something that could be removed by mistake.
        const QList<QString> files =
            newFiles(2, {{3, QStringLiteral("Ann")}, {49, QVariant::fromValue(IMG::ExifGpsTag{true, 37.5f, 127.0f})}});
        Page page;
        page.files = files;
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        QStringList questions;
        const auto answering = answerModals([&](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                questions << box->text();
                box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            }
            return true;
        });
        set.triggerAction(code);
        // Exactly one question for two files: it is asked per command, not per file.
        QCOMPARE(questions.size(), 1);
        if (yes)
            QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        else
            QCOMPARE(finished.count(), 0);
        for (const QString& f : files) {
            const IMG::Exif exif(f);
            // The position goes with either command once Yes is given. The artist goes only with
            // code 36, so for code 38 and Yes the position is invalid while the artist text is
            // still there.
            QCOMPARE(exif.gpsTag().valid, !yes);
            QCOMPARE(exif.keyText("Exif.Image.Artist").isEmpty(), yes && code == 36);
        }
    }

    void copyTakesTheFirstFileOnly()
    {
        QList<QString> files = newFiles(1, {{3, QStringLiteral("First")}});
        files << newFiles(1, {{3, QStringLiteral("Second")}});
        Page page;
        page.files = files;
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        // Clearing first makes sure the block read below was put there by this command and not
        // left by an earlier test.
        QApplication::clipboard()->clear();
        set.triggerAction(39);
        // No batch signal is awaited: the copy has to be on the clipboard when triggerAction
        // returns.
        const QByteArray block = clipboardExifData();
        QVERIFY(!block.isEmpty());
        IMG::Exif copied;
        copied.load(block);
        QCOMPARE(copied.keyText("Exif.Image.Artist"), QStringLiteral("First"));
    }

    void captureTimesAreWrittenPerFile()
    {
        // All three files start with the same time, so the spacing found later can only come from
        // the interval.
        const QList<QString> files = newFiles(3, {{5, QStringLiteral("2024:05:01 10:00:00")}});
        Page page;
        page.files = files;
        ViewerActions set({}, true, &page);
        set.setHandler(&page);
        QSignalSpy finished(&set, &ViewerActions::batchFinished);
        const auto answering = answerModals([&](QWidget* modal) {
            auto* dialog = qobject_cast<MetaTimeEditDialog*>(modal);
            if (!dialog)
                return true;
            dialog->setRadio()->click();
            // The time is entered as UTC and the same digits are expected back, so no zone offset
            // may be added on the way to the file.
            QDateTime t(QDate(2023, 12, 24), QTime(18, 0), Qt::UTC);
            dialog->setTimeEdit()->setDateTime(t);
            dialog->intervalCheckBox()->setChecked(true);
            dialog->intervalSpinBox()->setValue(2);
            dialog->unitComboBox()->setCurrentIndex(1);
            dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
            return true;
        });
        set.triggerAction(41);
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        // File i gets the start time plus i times 2 minutes: 18:00, 18:02 and 18:04, in the order
        // of the page's list.
        const char* expected[] = {"2023:12:24 18:00:00", "2023:12:24 18:02:00", "2023:12:24 18:04:00"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(key(files.at(i), "Exif.Photo.DateTimeOriginal"), QString::fromLatin1(expected[i]));
            QCOMPARE(key(files.at(i), "Exif.Photo.DateTimeDigitized"), QString::fromLatin1(expected[i]));
        }
    }
};

// Widgets and the clipboard need the QApplication that this main creates. The moc include after it
// is required because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TestViewerMetadata)
#include "tst_viewermetadata.moc"
