// The batch runner: the dialog's timing, log, questions, stop and restore, on real files.
#include "BatchTestSupport.h"

#include "browser/thumbnails/FileItem.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "common/fs/FileOperations.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/WritableLocations.h"
#include "image/Image.h"
#include "DamagedJpeg.h"
#include "MessageRecorder.h"
#include "TestSupport.h"
#include "editor/filter/FilterWorker.h"
#include "browser/viewer/ViewerBatchRoutes.h"
#include "tools/batch/BatchFormatWorker.h"
#include "tools/batch/BatchRouteInstaller.h"
#include "tools/batch/BatchResizeWorker.h"
#include "tools/batch/BatchRotateWorker.h"
#include "tools/batch/BatchWorker.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtTest>

using namespace BatchTest;

namespace {

// Counts the times a widget is shown.
class ShowCounter : public QObject {
public:
    // Counts Show events rather than asking whether the widget is visible, so a dialog that
    // appears for a moment and hides again is still noticed.
    int shown = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            ++shown;
        // False lets the event travel on to the widget, which behaves as if it were not watched.
        return false;
    }
};

// Succeeds or fails by the file's name and records the restores it is asked for, in order.
class ScriptedWorker : public BatchWorker {
public:
    // The restore test relies on this answer: it expects the restore button to be visible and
    // enabled once the run has stopped.
    bool canRestore() const override { return true; }
    void process(QString src, QVariantMap) override
    {
        // Only the start of the name counts and the file is never opened. "fail-two" fails here,
        // while "three-norestore" ends as done and fails later, in restore().
        if (QFileInfo(src).fileName().startsWith(QLatin1String("fail")))
            return reportInPlace(src, Failed, OperationFailed);
        reportInPlace(src, Done, NoFailure);
    }
    void restore(QString src, QString dst) override
    {
        // Noted before the outcome is reported, so a restore that fails is in the list as well.
        // That is why a test can see three entries here but only two restored signals.
        restores.append(QFileInfo(src).fileName());
        reportRestored(src, dst, !QFileInfo(src).fileName().contains(QLatin1String("norestore")));
    }
    // The test reads this after the processor has reached RestoreFinished, so no lock is taken.
    QStringList restores; // touched on the worker thread only while it runs
};

// A filter step that runs until it is cancelled.
class StallingFilter : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        // Looks at the cancel flag about once a millisecond. Without a cancel it never returns, so
        // a test that uses this filter has to stop the run or delete its processor.
        while (!isCanceled())
            QThread::msleep(1);
        return image;
    }
};

// Waits in a filter step for every file, as the resize and macro workers do.
class WaitingWorker : public BatchWorker {
public:
    void process(QString src, QVariantMap) override
    {
        // The source file is not read. An 8 x 8 picture with unset pixels will do, since the
        // filter looks only at its cancel flag. After a stop the tests expect a null result from
        // this call, and so a Failed report, although the filter itself hands its input back.
        const QImage result = runFilterStep(&filter, QImage(8, 8, QImage::Format_RGB32), ActionProperty());
        reportInPlace(src, result.isNull() ? Failed : Done, result.isNull() ? OperationFailed : NoFailure);
    }
    // A member, so the address given to runFilterStep stays valid as long as the worker does,
    // including the time in which a cancelled step winds down.
    StallingFilter filter;
};

// Creates one-byte files that no decoder could open, for workers that care only about names. The
// folder must exist already. The full paths come back in the order of the names.
QStringList makeFiles(const QString& folder, const QStringList& names)
{
    QStringList paths;
    for (const QString& n : names) {
        QFile f(folder + "/" + n);
        f.open(QIODevice::WriteOnly);
        f.write("x");
        paths << f.fileName();
    }
    return paths;
}

// Reads the stored time straight from the database. -1 means that no row was found or the query
// failed, 0 that the row exists with its time cleared. The lookup uses the bare file name without
// its folder, so a test needs names that are unique in the database.
qint64 thumbnailTime(const QString& path)
{
    qint64 value = -1;
    {
        // The inner block ends the life of the query and the connection object before
        // removeDatabase() is called. Qt warns about a connection still in use if either of them
        // is alive at that point.
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", "probe");
        c.setDatabaseName(appDataPath() + "/media.sqlite");
        c.open();
        QSqlQuery q(c);
        q.prepare("SELECT THUMBNAIL_TIME FROM IMAGES3 "
                  "WHERE FILENAME = ?");
        q.addBindValue(QFileInfo(path).fileName());
        if (q.exec() && q.next())
            value = q.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase("probe");
    return value;
}

} // namespace

// Most tests create a processor on the heap, call setup() and then start(), wait for a state and
// delete the processor by hand. Heap allocation matters because a processor with auto close
// deletes itself after a good run.
class TestBatchProcessor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The English texts, so the questions and status lines are the ones a user reads.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + "/bin/resources/resource.rsc"));
        CoLanguage::loadLanguage("en");
    }

    void rotatesFiveJpegsLosslessly()
    {
        QTemporaryDir dir;
        QStringList files;
        QList<QImage> before;
        // A time long past, so a rewritten file that took the current time could not pass the
        // comparison after the run.
        const qint64 oldTime = 1500000000;
        for (int i = 0; i < 5; ++i) {
            // Both sides are multiples of 16, so JPEG blocks of 8 or 16 pixels fill the picture
            // with no partial block at an edge. Partial blocks are what keeps a turn from being
            // exactly reversible, which the second half of this test needs.
            files << writeImage(dir.path() + QString("/photo%1.jpg").arg(i), 64, 32);
            before << QImage(files.last());
            QVERIFY(FS::setFileTime(files.last(), 0, oldTime));
            FileItem item(files.last());
            bool valid = false;
            ThumbnailDatabase::instance()->buildItem(item, &valid);
        }
        // Every row starts with a positive time, so the 0 found after the run must have been set
        // by the run.
        for (const QString& f : files)
            QVERIFY(thumbnailTime(f) > 0);

        auto* processor = new BatchProcessor;
        QPointer<BatchProcessor> guard(processor);
        QSignalSpy success(processor, &BatchProcessor::success);
        processor->setup(new BatchRotateWorker, files, QVariantList(),
                         {{"title", "rotate/rotate"}, {"operation", "rotate90"}}, SaveLocationConfig(),
                         SaveNameConfig(), SaveOptionConfig());
        processor->start();
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        QCOMPARE(success.count(), 5);
        const QString log = processor->logHtml();
        for (int i = 0; i < 5; ++i) {
            const QImage after(files.at(i));
            // A quarter turn swaps the sides, 64 x 32 to 32 x 64. The colour check that follows
            // accepts blue from 191 to 229, because JPEG coding shifts the drawn colour a little.
            QCOMPARE(after.size(), QSize(32, 64));
            // Upper left of the turned picture is the old lower left (blue).
            QVERIFY(qAbs(QColor(after.pixel(4, 4)).blue() - 210) < 20);
            qint64 creation = 0, modification = 0;
            QVERIFY(FS::fileTime(files.at(i), &creation, &modification));
            // The picture data was rewritten, yet the modification time has to be the one set
            // before the run.
            QCOMPARE(modification, oldTime);
            QVERIFY(log.contains(QString("photo%1.jpg").arg(i)));
            // 0 and not -1: the run clears the time but keeps the row.
            QCOMPARE(thumbnailTime(files.at(i)), qint64(0));
        }
        QCOMPARE(filesIn(dir.path()).size(), 5); // no temporary file left
        delete processor;

        // Turned back, the coefficients are the original ones again: the same pixels.
        processor = new BatchProcessor;
        // 90 and 270 degrees add up to a full turn. The files are the ones the first run wrote, so
        // the pixel comparison covers both passes together.
        processor->setup(new BatchRotateWorker, files, QVariantList(), {{"operation", "rotate270"}},
                         SaveLocationConfig(), SaveNameConfig(), SaveOptionConfig());
        processor->start();
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(QImage(files.at(i)), before.at(i));
        delete processor;
    }

    void quickRunNeverShowsItsDialog()
    {
        QTemporaryDir dir;
        const QString file = writeImage(dir.path() + "/one.jpg", 32, 32);
        auto* processor = new BatchProcessor;
        QPointer<BatchProcessor> guard(processor);
        ShowCounter counter;
        // Installed before start(), so that the very first Show event would be counted too.
        processor->installEventFilter(&counter);
        // A delay far beyond the job, so a loaded machine cannot reach it.
        processor->setShowDelay(60000);
        // With auto close the processor deletes itself after a run without failures. The guard
        // turning null is therefore the sign that it has ended, and the raw pointer must not be
        // used after that.
        processor->setAutoClose(true);
        QSignalSpy finished(processor, &BatchProcessor::finished);
        processor->setup(new BatchRotateWorker, {file}, QVariantList(), {{"operation", "rotate180"}},
                         SaveLocationConfig(), SaveNameConfig(), SaveOptionConfig());
        QElapsedTimer clock;
        clock.start();
        processor->start();
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), 30000);
        // Shows that the run ended before the delay was up. Had it lasted longer, the dialog could
        // rightly have appeared and the count below would prove nothing.
        QVERIFY(clock.elapsed() < 60000);
        QCOMPARE(counter.shown, 0);
    }

    void failureShowsTheDialogAtOnce()
    {
        QTemporaryDir dir;
        auto* processor = new BatchProcessor;
        QPointer<BatchProcessor> guard(processor);
        processor->setShowDelay(60000);
        // Auto close is on, yet the processor must still be there after Stopped, because a run
        // with failures stays open for its log. That is why this test deletes it by hand.
        processor->setAutoClose(true);
        QElapsedTimer clock;
        clock.start();
        // The files are missing and the operation is unknown as well. The log check below expects
        // the text for invalid parameters, so the operation is the error that has to be reported.
        processor->setup(new BatchRotateWorker, {dir.path() + "/missing.jpg", dir.path() + "/missing2.jpg"},
                         QVariantList(), {{"operation", "sideways"}}, SaveLocationConfig(), SaveNameConfig(),
                         SaveOptionConfig());
        processor->start();
        // Becoming visible within 30 seconds, half of the show delay, can only come from the
        // failure.
        QTRY_VERIFY_WITH_TIMEOUT(processor->isVisible(), 30000);
        QVERIFY(clock.elapsed() < 60000);
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        // Failures leave it on the full log with the red lines.
        QVERIFY(processor->logHtml().contains(BatchWorker::tr("error/invalidparameters")));
        QVERIFY(processor->logHtml().contains("#ff0000"));
        delete processor;
    }

    void logEscapesFileNames()
    {
        QTemporaryDir dir;
        // The name holds a tag and also a literal "&amp;". If only the angle brackets were
        // escaped, the document would turn "&amp;" into "&" and the plain text would no longer
        // equal the file name.
        const QString file = writeImage(dir.path() + "/a<b>&amp;c.jpg", 32, 32);
        BatchRotateWorker worker;
        QSignalSpy processed(&worker, &BatchWorker::processed);
        // Called directly on the test's thread, without a processor, so the signal has arrived by
        // the time the call returns.
        worker.process(file, {{"operation", "rotate90"}});
        QCOMPARE(processed.count(), 1);
        const QString message = processed.first().at(2).toString();
        QVERIFY(!message.contains("<b>"));
        QTextDocument doc;
        doc.setHtml(message);
        // Rendering the message must give back exactly the name on disk, which catches missing
        // escaping as well as escaping done twice.
        QCOMPARE(doc.toPlainText(), QFileInfo(file).fileName());
    }

    void damagedJpegIsLoggedAsUnreadable_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QString>("reason");
        // Both rows start from the same intact photo, so the kind of damage is the only difference
        // between them. The second column is the translation key of the reason that the log has to
        // give.
        const QByteArray good = DamagedJpeg::goodJpeg(200, 160);
        QTest::newRow("cut at 25 %") << DamagedJpeg::cut(good, 0.25) << "image/truncated";
        QTest::newRow("marker inside the scan") << DamagedJpeg::markerInScan(good) << "image/damaged";
    }

    void damagedJpegIsLoggedAsUnreadable()
    {
        // A copy to PNG of a good and a damaged photo: the damaged one is not written (an output
        // with filler rows would pass for a good one), its log row says why; the good one passes
        // without a word, in the log or on the console.
        QFETCH(QByteArray, damaged);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString good = dir.path() + "/good.jpg";
        const QString bad = dir.path() + "/bad.jpg";
        for (const auto& file : {qMakePair(good, DamagedJpeg::goodJpeg(200, 160)), qMakePair(bad, damaged)}) {
            QFile f(file.first);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(file.second), qint64(file.second.size()));
        }
        // Has to exist before the run starts, since it collects what is printed while the two
        // files are decoded.
        MessageRecorder messages;
        auto* processor = new BatchProcessor;
        QSignalSpy error(processor, &BatchProcessor::error);
        processor->setup(new BatchFormatWorker, {good, bad}, QVariantList(), {{"format", "png"}},
                         SaveLocationConfig(), SaveNameConfig(), SaveOptionConfig());
        processor->start();
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        QCOMPARE(error.count(), 1);
        QVERIFY(QFileInfo::exists(dir.path() + "/good.png"));
        QVERIFY(!QFileInfo::exists(dir.path() + "/bad.png"));

        QTextDocument log;
        log.setHtml(processor->logHtml());
        QString badRow, goodRow;
        // Row breaks in the rendered log may be line separators or newlines. Both are brought to
        // one form first, otherwise two rows could stick together and startsWith() would miss the
        // second.
        for (const QString& row : log.toPlainText().split(QChar::LineSeparator).join('\n').split('\n')) {
            if (row.startsWith("bad.jpg"))
                badRow = row;
            else if (row.startsWith("good.jpg"))
                goodRow = row;
        }
        // Compared below without its last character, so the check does not depend on how the text
        // is joined to the reason. The reason must stand in the same row.
        const QString readText = BatchWorker::tr("error/read");
        const QString why = QCoreApplication::translate("IMG::Image", reason.toLatin1().constData());
        QVERIFY2(badRow.contains(readText.left(readText.size() - 1)), qPrintable(badRow));
        QVERIFY2(badRow.contains(why), qPrintable(badRow));
        QCOMPARE(goodRow, QString("good.jpg -> good.png"));
        QVERIFY2(messages.matching("libjpeg").isEmpty(), qPrintable(messages.messages().join('\n')));
        delete processor;
    }

    void overwriteQuestions()
    {
        QTemporaryDir dir;
        QStringList sources;
        // Each a.png, b.png and c.png gets a JPEG of the same name holding just "old". These three
        // bytes are no picture, so a kept file and a replaced one are easy to tell apart.
        for (const char* n : {"a", "b", "c"}) {
            sources << writeImage(dir.path() + QString("/%1.png").arg(n), 16, 16);
            QFile old(dir.path() + QString("/%1.jpg").arg(n));
            old.open(QIODevice::WriteOnly);
            old.write("old");
        }
        SaveOptionConfig options;
        options.keepExif = false;
        auto* processor = new BatchProcessor;
        processor->setup(new BatchFormatWorker, sources, QVariantList(), {{"format", "jpeg"}},
                         SaveLocationConfig(), SaveNameConfig(), options);
        // One answer per question, in file order: a.jpg is skipped, b.jpg answers for all later
        // files, and c.jpg is replaced without a question. Three conflicts therefore give two
        // questions.
        QuestionAnswerer answerer({"skip", "overwriteall"});
        processor->start();
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        QCOMPARE(answerer.questions, 2);
        QVERIFY(answerer.texts.at(0).contains("a.jpg"));
        QVERIFY(answerer.texts.at(1).contains("b.jpg"));
        auto content = [&](const char* n) {
            QFile f(dir.path() + QString("/%1.jpg").arg(n));
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        QCOMPARE(content("a"), QByteArray("old"));
        QCOMPARE(QImage(dir.path() + "/b.jpg").size(), QSize(16, 16));
        QCOMPARE(QImage(dir.path() + "/c.jpg").size(), QSize(16, 16));
        QVERIFY(processor->logHtml().contains(BatchWorker::tr("filecopy/overwritten")));
        QVERIFY(processor->logHtml().contains(BatchWorker::tr("status/skipped")));
        // Three sources and three JPEGs; a temporary file left behind would make it seven.
        QCOMPARE(filesIn(dir.path()).size(), 6);
        delete processor;
    }

    void stopGreysTheButtonsAndLogsCancelled()
    {
        QTemporaryDir dir;
        const QStringList files = makeFiles(dir.path(), {"s1", "s2", "s3"});
        auto* processor = new BatchProcessor;
        QSignalSpy error(processor, &BatchProcessor::error);
        // The first file can't finish by itself with this worker, so the click below is sure to
        // meet a run in progress.
        processor->setup(new WaitingWorker, files, QVariantList(), {}, SaveLocationConfig(), SaveNameConfig(),
                         SaveOptionConfig());
        processor->start();
        auto* stop = processor->findChild<QPushButton*>("stop");
        auto* restore = processor->findChild<QPushButton*>("restore");
        auto* close = processor->findChild<QPushButton*>("close");
        QVERIFY(stop && restore && close);
        QVERIFY(stop->isEnabled());
        QVERIFY(!close->isEnabled());
        QElapsedTimer clock;
        clock.start();
        stop->click();
        // Checked before the event loop runs again, so the buttons have to turn grey inside the
        // click itself.
        QVERIFY(!stop->isEnabled() && !restore->isEnabled() && !close->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(close->isEnabled(), 5000);
        // Close stays grey for at least this long after the click, even though the cancelled step
        // returns within a few milliseconds.
        QVERIFY(clock.elapsed() >= 550);
        QCOMPARE(processor->state(), int(BatchProcessor::Stopped));
        QVERIFY(processor->logHtml().contains(BatchProcessor::tr("status/cancelled")));
        // The file whose step was waiting ends as failed; nothing after it was started.
        QCOMPARE(error.count(), 1);
        QVERIFY(processor->logHtml().contains(BatchWorker::tr("status/failed")));
        // The log must not name the second file at all, neither as failed nor as cancelled.
        QVERIFY(!processor->logHtml().contains("s2"));
        delete processor;
    }

    // A run of one file has no steps to count: while it is in work the bar is busy (a turn at
    // the decode limit takes many seconds), not at 0 %; a run of several counts its files.
    void oneFileRunShowsTheBusyBar_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one file: busy") << 1;
        QTest::newRow("two files: counted") << 2;
    }

    void oneFileRunShowsTheBusyBar()
    {
        QFETCH(int, count);
        QTemporaryDir dir;
        // mid(0, 1) keeps only "b1", mid(0, 2) keeps both names.
        const QStringList files = makeFiles(dir.path(), QStringList{"b1", "b2"}.mid(0, count));
        auto* processor = new BatchProcessor;
        processor->setup(new WaitingWorker, files, QVariantList(), {}, SaveLocationConfig(), SaveNameConfig(),
                         SaveOptionConfig());
        processor->start();
        auto* bar = processor->findChild<QProgressBar*>();
        QVERIFY(bar);
        // Qt draws a bar whose minimum and maximum are both 0 as a busy indicator, so a maximum of
        // 0 is the busy state and 100 the counting one.
        QCOMPARE(bar->maximum(), count == 1 ? 0 : 100);
        QCOMPARE(bar->minimum(), 0);
        // The worker holds its file until this click, so the checks above can't come too late.
        processor->findChild<QPushButton*>("stop")->click();
        QTRY_COMPARE_WITH_TIMEOUT(processor->state(), int(BatchProcessor::Stopped), 5000);
        // The run of one file must get its normal range back as well, or the bar would look busy
        // for ever.
        QCOMPARE(bar->maximum(), 100);
        delete processor;
    }

    void restoreGoesBackwardsOverDoneFiles()
    {
        QTemporaryDir dir;
        // "one", "three-norestore" and "four" end as done and "fail-two" as failed. Going
        // backwards over the done files gives four, three-norestore, one.
        const QStringList files = makeFiles(dir.path(), {"one", "fail-two", "three-norestore", "four"});
        auto* worker = new ScriptedWorker;
        auto* processor = new BatchProcessor;
        QSignalSpy restored(processor, &BatchProcessor::restored);
        processor->setup(worker, files, QVariantList(), {}, SaveLocationConfig(), SaveNameConfig(),
                         SaveOptionConfig());
        processor->start();
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        auto* restore = processor->findChild<QPushButton*>("restore");
        QVERIFY(restore->isVisible() && restore->isEnabled());
        restore->click();
        QVERIFY(waitForState(processor, BatchProcessor::RestoreFinished));
        // The worker is reached through the pointer kept from setup(), so this has to come before
        // the processor is deleted.
        QCOMPARE(worker->restores, QStringList({"four", "three-norestore", "one"}));
        QCOMPARE(restored.count(), 2);
        // One of three restores failed. The three are the files that were done, not the four of
        // the whole run.
        QVERIFY(processor->logHtml().contains(BatchProcessor::tr("batch/restorefailed").arg(1).arg(3)));
        delete processor;
    }

    void viewerRouteRunsCopiesAndMoves()
    {
        // The routes have to be installed before the viewer's side can be asked for a batch;
        // ready() confirms it.
        installBatchRoutes();
        ViewerBatchRoutes& routes = viewerBatchRoutes();
        QVERIFY(routes.ready());
        // An unknown worker name gives null instead of a batch.
        QVERIFY(!routes.createBatch(nullptr, "NoSuchWorker", {}, {}, {}, 0, false));

        QTemporaryDir dir;
        QDir(dir.path()).mkdir("to");
        const QStringList files = {writeImage(dir.path() + "/a.jpg", 16, 8), writeImage(dir.path() + "/b.jpg", 8, 16)};
        QVERIFY(FS::setFileTime(files.at(0), 0, 1300000000));
        // The old b.jpg is 4 x 4 and the new one 8 x 16, so the size alone tells which of them is
        // in the folder after each run.
        writeImage(dir.path() + "/to/b.jpg", 4, 4);
        QObject* copy = routes.createBatch(nullptr, "BatchCopyWorker", files, {},
                                           {{"title", "filecopy/copyto"}, {"folder", dir.path() + "/to"}}, 0, false);
        QVERIFY(copy);
        // The route returns a plain QObject, so the signal has to be named as a string here.
        QSignalSpy success(copy, SIGNAL(success(QString, QString)));
        QuestionAnswerer answerer({"skip"});
        routes.startBatch(copy);
        auto* processor = qobject_cast<BatchProcessor*>(copy);
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        QCOMPARE(answerer.questions, 1);
        QCOMPARE(success.count(), 1);
        QCOMPARE(success.first().at(1).toString(), dir.path() + "/to/a.jpg");
        QCOMPARE(QImage(dir.path() + "/to/a.jpg").size(), QSize(16, 8));
        qint64 c = 0, m = 0;
        QVERIFY(FS::fileTime(dir.path() + "/to/a.jpg", &c, &m));
        // The copy carries the modification time that was set on its source.
        QCOMPARE(m, qint64(1300000000));
        QCOMPARE(QImage(dir.path() + "/to/b.jpg").size(), QSize(4, 4)); // skipped: the old one stays
        QVERIFY(QFile::exists(files.at(0)));
        delete processor;

        // Builds on the folder the copy left behind: b.jpg was skipped there, so the move meets
        // the old 4 x 4 file and asks again.
        QObject* move = routes.createBatch(nullptr, "BatchCopyWorker", {files.at(1)}, {},
                                           {{"folder", dir.path() + "/to"}, {"move", true}}, 0, false);
        QuestionAnswerer overwrite({"overwrite"});
        routes.startBatch(move);
        processor = qobject_cast<BatchProcessor*>(move);
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        QCOMPARE(QImage(dir.path() + "/to/b.jpg").size(), QSize(8, 16));
        // A move also has to remove its source, unlike the copy above, which left a.jpg in place.
        QVERIFY(!QFile::exists(files.at(1)));
        QCOMPARE(filesIn(dir.path() + "/to"), QStringList({"a.jpg", "b.jpg"}));
        delete processor;
    }

    void emptyRunOnlyOffersClose()
    {
        auto* processor = new BatchProcessor;
        processor->setup(new BatchRotateWorker, {}, QVariantList(), {}, SaveLocationConfig(), SaveNameConfig(),
                         SaveOptionConfig());
        processor->start();
        // With no files the state is still Idle after start(), so it is checked at once and not
        // waited for like the end of a run.
        QCOMPARE(processor->state(), int(BatchProcessor::Idle));
        QVERIFY(!processor->isVisible());
        QVERIFY(processor->findChild<QPushButton*>("close")->isEnabled());
        QVERIFY(!processor->findChild<QPushButton*>("stop")->isEnabled());
        delete processor;
    }

    // The dialog that owns a running batch closes mid-step: while the step winds down, the
    // events queued for the dialog, itself halfway destroyed by then, are not delivered.
    void ownerGoesWithAStepInFlight()
    {
        QTemporaryDir dir;
        const QStringList files = makeFiles(dir.path(), {"s1", "s2"});
        auto* owner = new QDialog;
        auto* label = new QLabel(QStringLiteral("running"), owner);
        (new QVBoxLayout(owner))->addWidget(label);
        owner->show();
        QVERIFY(QTest::qWaitForWindowExposed(owner));
        // The processor is a child of the dialog, so deleting the dialog takes the running batch
        // with it.
        auto* processor = new BatchProcessor(owner);
        auto* worker = new WaitingWorker;
        processor->setup(worker, files, QVariantList(), {}, SaveLocationConfig(), SaveNameConfig(),
                         SaveOptionConfig());
        processor->start();
        // Without this wait the dialog could be deleted before the worker has entered its step,
        // and the case would not be tested.
        QTRY_VERIFY_WITH_TIMEOUT(worker->filterStepInFlight(), 5000);
        QPointer<QLabel> alive(label);
        // A polish request walks the children, and the one being deleted is already gone from
        // the list.
        QCoreApplication::postEvent(owner, new QEvent(QEvent::PolishRequest));
        QCoreApplication::postEvent(owner, new QEvent(QEvent::LayoutRequest));
        // Children are deleted in the order they were added, so the label is gone before the
        // processor starts to wait for its step. Delivering the two posted events during that wait
        // would reach a dialog that is already partly taken down.
        delete owner;
        QVERIFY(!alive);
    }

    void waitingResizeEndsWhenItsProcessorGoes()
    {
        QTemporaryDir dir;
        // A large picture and a lanczos resize to 99 percent keep the worker busy long enough for
        // the processor to be deleted while it works.
        const QString file = writeImage(dir.path() + "/big.png", 3000, 2000, "PNG");
        QDir(dir.path()).mkdir("out");
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "out";
        auto* processor = new BatchProcessor;
        QSignalSpy started(processor, &BatchProcessor::started);
        // The same file ten times over, so much work is still waiting when the first one has
        // started.
        processor->setup(new BatchResizeWorker, QStringList(QVector<QString>(10, file).toList()), QVariantList(),
                         {{"axis", "ratio"}, {"ratio", 99}, {"interpolation", "lanczos"}}, location,
                         SaveNameConfig(), SaveOptionConfig());
        processor->start();
        QTRY_VERIFY_WITH_TIMEOUT(started.count() == 1, 5000);
        QElapsedTimer clock;
        clock.start();
        delete processor; // must not hang, nor leave a partial picture
        QVERIFY(clock.elapsed() < 30000);
        // The folder may well be empty, if nothing had been written yet. Whatever is there must
        // open as a picture, so a half-written file would fail.
        for (const QString& name : filesIn(dir.path() + "/out"))
            QVERIFY2(!QImage(dir.path() + "/out/" + name).isNull(), qPrintable(name));
    }
};

QTEST_MAIN(TestBatchProcessor)
#include "tst_batchprocessor.moc"
