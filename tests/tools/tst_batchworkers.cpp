// The per-file workers: outcome codes and texts, the save road, target sizes, tiles, renames.
#include "BatchTestSupport.h"

#include "common/fs/AtomicWrite.h"
#include "common/shell/CoLanguage.h"
#include "common/fs/FileOperations.h"
#include "image/save/SaveConfig.h"
#include "image/ImageFormat.h"
#include "raw/RawRoutes.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/project/ProjectWriter.h"
#include "common/pickers/CoBrush.h"
#include "editor/objects/EditorObjectControlItem.h"
#include "editor/objects/EditorObjectShapeItem.h"
#include "tools/batch/BatchDuplicateWorker.h"
#include "tools/batch/BatchExifWorker.h"
#include "tools/batch/BatchFilenameListModel.h"
#include "tools/batch/BatchFormatWorker.h"
#include "tools/batch/BatchMacroWorker.h"
#include "editor/project/ProjectMemory.h"
#include "editor/project/ProjectReader.h"

#include "MessageRecorder.h"
#include "editor/render/OpenglSurfaceContainer.h"
#include "tools/batch/BatchRenameWorker.h"
#include "tools/batch/BatchResizeWorker.h"
#include "tools/batch/BatchRotateWorker.h"
#include "tools/batch/BatchSplitDialog.h"
#include "tools/batch/BatchSplitWorker.h"

#include "DamagedJpeg.h"
#include "TestSupport.h"

#include <QImageReader>
#include <QPainter>
#include <QMimeData>
#include <QOffscreenSurface>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

#include <csignal>
#include <cstring>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

using namespace BatchTest;

namespace {

// Both numbers start at -1, a value no test expects, so a worker that gave no usable reply fails
// the comparison in the caller instead of passing for a failure with outcome 0. In the tests below
// outcome 0 is a failure, 1 a file written, 2 a skip and 3 a file replaced; kind tells failures
// apart.
struct Reply {
    QString dst;
    QString message;
    int outcome = -1;
    int kind = -1;
};

// One request to a worker on this thread; the reply it must give before returning.
Reply run(BatchWorker& worker, const QString& src, QVariantMap parameters, SaveLocationConfig* location,
          SaveNameConfig* name, SaveOptionConfig* option, const QString& answer = "ask")
{
    // The configs travel as bare pointers inside the map, so the caller's objects must live until
    // the worker has replied. A null pointer leaves its key out altogether, which is how the tests
    // ask for a run without that config.
    if (location)
        parameters.insert("locationConfig", QVariant::fromValue(static_cast<void*>(location)));
    if (name)
        parameters.insert("nameConfig", QVariant::fromValue(static_cast<void*>(name)));
    if (option)
        parameters.insert("optionConfig", QVariant::fromValue(static_cast<void*>(option)));
    // Inserted last, so the answer argument wins over an overwriteMode that the caller's own
    // parameters might hold.
    parameters.insert("overwriteMode", answer);
    QSignalSpy spy(&worker, &BatchWorker::processed);
    // The slot is called by name, and the direct connection runs it on this thread to its end. The
    // processed signal has therefore already reached the spy when the call returns, and no event
    // loop is needed.
    QMetaObject::invokeMethod(&worker, "process", Qt::DirectConnection, Q_ARG(QString, src),
                              Q_ARG(QVariantMap, parameters));
    Reply r;
    // Exactly one reply is accepted. None at all, or two for one request, gives back the untouched
    // Reply with its -1 values.
    if (spy.count() != 1)
        return r;
    r.dst = spy.first().at(1).toString();
    r.message = spy.first().at(2).toString();
    // The fourth signal argument packs two numbers: the outcome from bit 16 upwards and the kind
    // in the low byte. 0x10000 reads as outcome 1, kind 0; a plain 9 reads as outcome 0, kind 9.
    r.outcome = spy.first().at(3).toInt() >> 16;
    r.kind = spy.first().at(3).toInt() & 0xff;
    return r;
}

// Each channel may differ by the tolerance on its own, which leaves room for scaling and JPEG
// rounding: (5, 5, 255) is near (0, 0, 255), while yellow is not. Alpha is not compared.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

// Gives the path back so that the call can stand where a macro path is wanted. A failed write
// gives an empty string and drops the error text, so the failure shows up later, when the macro is
// played.
QString writeMacro(const QString& path, const QVariantMap& macro)
{
    ProjectWriter writer;
    writer.addJson("dmxmacro.json", macro);
    QString error;
    return writer.writeFile(path, &error) ? path : QString();
}

// A border of `margin` pixels filled with blue.
QVariantMap blueBorder(int margin)
{
    // The one number is repeated for the four sides and joined with commas: a margin of 5 becomes
    // "5,5,5,5". A framed picture thus grows by twice the margin on each axis.
    const QString m = QString::number(margin);
    return {{"mode", "border"},
            {"border", QVariantMap{{"margins", QStringList{m, m, m, m}.join(',')},
                                   {"marginsUnit", "px"},
                                   {"backgroundBrush", CoBrush(QColor(0, 0, 255), QString(), 255).toString()}}}};
}

// The macros played on the files by one worker on a thread of its own, as a run does: resized to
// 1000 on the longer side (20 for files under 100 pixels), written to "out" beside them.
QList<Reply> playMacros(const QString& folder, const QStringList& macros, const QStringList& files,
                        const QVariantMap& extra)
{
    // The result of mkdir is not looked at, so a second call on the same folder, where "out"
    // already stands, goes on as the first did.
    QDir(folder).mkdir("out");
    SaveLocationConfig location;
    location.type = 1;
    location.subfolder = "out";
    SaveNameConfig name;
    SaveOptionConfig option;
    BatchMacroWorker worker;
    FilterProcessor processor;
    worker.setFilterProcessor(&processor);
    // Only the first file's width decides, so the list must not be empty and should not mix tiny
    // and large pictures. A 40 x 30 photo is played at 20, a 1000 x 500 one at 1000.
    const int length = QImage(files.first()).width() < 100 ? 20 : 1000;
    QVariantMap parameters{{"axis", "longer"}, {"length", length},
                           {"macroList", QVariant::fromValue(QList<QString>(macros))}};
    // The caller's entries come after the size and the macro list and so can replace them, but
    // before the configs and the answer, which they cannot replace. This is how a test passes a
    // format.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        parameters.insert(it.key(), it.value());
    parameters.insert("locationConfig", QVariant::fromValue(static_cast<void*>(&location)));
    parameters.insert("nameConfig", QVariant::fromValue(static_cast<void*>(&name)));
    parameters.insert("optionConfig", QVariant::fromValue(static_cast<void*>(&option)));
    parameters.insert("overwriteMode", "ask");
    QThread thread;
    // From here the worker's slots run on the other thread once they are queued. The worker, the
    // processor and the three configs stay on this function's stack, so the thread has to be over
    // before the function returns.
    worker.moveToThread(&thread);
    // As the batch processor does: the worker winds down on its own thread.
    QObject::connect(&thread, &QThread::finished, &worker, &BatchWorker::finish, Qt::DirectConnection);
    thread.start();
    QSignalSpy spy(&worker, &BatchWorker::processed);
    // With processor as the context object, the lambda runs on the thread processor lives on, not
    // on the worker's. The steps' result is handed back to the worker from there, with result 1
    // taken as success, so that thread must keep handling events while the worker plays a file.
    QObject::connect(&processor, &FilterProcessor::processFinished, &processor,
                     [&worker](QImage image, ActionProperty, int result) { worker.filterProcessorFinished(image, result == 1); });
    QList<Reply> replies;
    for (const QString& file : files) {
        // The files go one at a time: the count is taken before the request and has to grow before
        // the next file is queued. So spy.last() below belongs to this file.
        const int before = spy.count();
        QMetaObject::invokeMethod(&worker, "process", Qt::QueuedConnection, Q_ARG(QString, file),
                                  Q_ARG(QVariantMap, parameters));
        // The wait turns the event loop, which a blocking wait on the thread would not, and the
        // filter results come through that loop. After 60 seconds without a reply the loop ends,
        // and the returned list is shorter than the file list, which is why callers check its size
        // first.
        if (!QTest::qWaitFor([&] { return spy.count() > before; }, 60000))
            break;
        Reply r;
        r.dst = spy.last().at(1).toString();
        r.message = spy.last().at(2).toString();
        r.outcome = spy.last().at(3).toInt() >> 16;
        r.kind = spy.last().at(3).toInt() & 0xff;
        replies << r;
    }
    // quit() ends the thread's event loop and wait() blocks until the thread is over. Both must
    // come before the return, since the worker uses objects that die with this function.
    thread.quit();
    thread.wait();
    return replies;
}

// The macro played on a yellow 40 x 30 photo in folder: written at 20 x 15, negated on its left
// half (where the recorded masks let the steps through), the photo's yellow on its right.
void leftHalfNegated(const QString& folder, const QString& macro)
{
    // Yellow (250, 250, 0) negated is (5, 5, 255), so the two halves differ strongly in each
    // channel. An odd number of negations gives the same picture as one, so macros with one step
    // and with five can share this check.
    QImage photo(40, 30, QImage::Format_RGB32);
    photo.fill(QColor(250, 250, 0));
    const QString file = folder + "/y.png";
    QVERIFY(photo.save(file));
    // The checks in this helper return only from the helper when they fail: the test is marked as
    // failed, but the caller carries on. The callers therefore call it as their last statement.
    const QList<Reply> replies = playMacros(folder, {macro}, {file}, {});
    QCOMPARE(replies.size(), 1);
    QCOMPARE(replies.first().outcome, 1);
    const QImage out(replies.first().dst);
    QCOMPARE(out.size(), QSize(20, 15));
    // At 20 pixels wide the halves meet at column 10. Columns 4 and 15 lie well inside their
    // halves, where scaling has not mixed the two colours.
    QVERIFY2(near(out.pixelColor(4, 7), QColor(5, 5, 255)), qPrintable(out.pixelColor(4, 7).name()));
    QVERIFY2(near(out.pixelColor(15, 7), QColor(250, 250, 0)), qPrintable(out.pixelColor(15, 7).name()));
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each function from the
// _data slot of the same name, if there is one. The tests build their files in temporary folders
// of their own, but the language table, the umask and the machine memory figure belong to the
// whole process, so a test that changes one has to put it back.
class TestBatchWorkers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The log's texts as a user reads them.
        CoLanguage::setLanguageBase(TestSupport::sourceDir() + "/resources/res");
        // Tests that look for a translated text in a message need the table loaded first. Rows
        // that translate while they are being built rely on it as well, as the _data slots run
        // after this one.
        CoLanguage::loadLanguage("en");
    }

    // The rows pair a source file with the reply the base worker must give. An empty dstSuffix
    // stands for a reply without a destination, and an empty detail means that the text is not
    // checked.
    void outcomes_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("withOption");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("dstSuffix");
        QTest::addColumn<QString>("detail");
        // The first two rows fail with an empty destination. The PSD and the cut JPEG fail too,
        // but their replies still name the file that would have been written.
        QTest::newRow("no optionConfig: kind 1, no destination") << "a.png" << false << 0 << 1 << "" << "";
        QTest::newRow("no source: kind 2") << "gone.png" << true << 0 << 2 << "" << "";
        QTest::newRow("PSD cannot be written: kind 10 (PSD)") << "layers.psd" << true << 0 << 10 << ".psd"
                                                               << "(PSD)";
        QTest::newRow("PNG kept: done") << "a.png" << true << 1 << 0 << ".png" << "";
        QTest::newRow("JPEG cut short: kind 7 with the reason") << "cut.jpg" << true << 0 << 7 << ".jpg"
                                                                << QCoreApplication::translate("IMG::Image", "image/truncated");
    }
    void outcomes()
    {
        QFETCH(QString, source);
        QFETCH(bool, withOption);
        QFETCH(int, outcome);
        QFETCH(int, kind);
        QFETCH(QString, dstSuffix);
        QFETCH(QString, detail);
        QTemporaryDir dir;
        // The files are made for each row, whichever one it uses. gone.png is not among them,
        // which is what its row needs.
        writeImage(dir.path() + "/a.png", 20, 10, "PNG");
        {
            // Four bytes, the signature of a PSD and nothing more. The row expects kind 10, the
            // refusal to write that format, and not kind 7, which a picture that cannot be read in
            // full gives.
            QFile psd(dir.path() + "/layers.psd");
            psd.open(QIODevice::WriteOnly);
            psd.write("8BPS");
        }
        {
            // The block closes the file at its end, so the buffered bytes are on disk before the
            // worker opens it.
            QFile cut(dir.path() + "/cut.jpg");
            cut.open(QIODevice::WriteOnly);
            cut.write(DamagedJpeg::cut(DamagedJpeg::goodJpeg(160, 120), 0.25));
        }
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "out";
        SaveNameConfig name;
        SaveOptionConfig option;
        BatchWorker worker;
        // The parameters are empty and the option is left at its defaults, so no format is asked
        // for and the destination keeps the format of the source: a.png becomes out/a.png.
        const Reply r = run(worker, dir.path() + "/" + source, {}, &location, &name,
                            withOption ? &option : nullptr);
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.kind, kind);
        // True when both are empty or both are filled, so a destination that should not be there
        // fails as surely as an absent one.
        QCOMPARE(r.dst.isEmpty(), dstSuffix.isEmpty());
        // completeBaseName() drops only the last extension, so for the source cut.jpg the reply
        // must end in "/out/cut.jpg".
        if (!dstSuffix.isEmpty())
            QVERIFY2(r.dst.endsWith("/out/" + QFileInfo(source).completeBaseName() + dstSuffix), qPrintable(r.dst));
        if (!detail.isEmpty())
            QVERIFY2(r.message.contains(detail), qPrintable(r.message));
        // A failure is shown in red in the log and must leave no file under the name it reports.
        if (outcome == 0) {
            QVERIFY(r.message.contains("<font color=\"red\">"));
            QVERIFY(!QFileInfo::exists(r.dst));
        }
    }

    void rawSourceIsWrittenAsJpeg()
    {
        // The project's own small DNG, written by its script.
        QTemporaryDir dir;
        const QString dng = dir.path() + "/camera.dng";
        QProcess script;
        // The environment gives the source folder. If it is unset the script path leads nowhere,
        // python3 ends with an error and the test is skipped below rather than failed.
        script.start("python3", {qEnvironmentVariable("DMX_SOURCE_DIR") + "/scripts/dngwrite.py", dng, "64", "48"});
        if (!script.waitForFinished(30000) || script.exitCode() != 0 || !QFile::exists(dng))
            QSKIP("python3 or the DNG script is not available");
        // Called before the worker meets the DNG, so that the raw routes are in place when the
        // file is opened.
        RAW::installRoutes();
        QDir(dir.path()).mkdir("out");
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "out";
        SaveNameConfig name;
        SaveOptionConfig option;
        BatchWorker worker;
        const Reply r = run(worker, dng, {}, &location, &name, &option);
        QCOMPARE(r.outcome, 1);
        QVERIFY2(r.dst.endsWith("/out/camera." + IMG::formatExtension("jpeg")), qPrintable(r.dst));
        // The extension alone would not tell what was written, so the reader must also recognise
        // the content as JPEG.
        QCOMPARE(QImageReader(r.dst).format(), QByteArray("jpeg"));
    }

    void failedWriteLeavesTheOldFileAndNoTemporary()
    {
        QTemporaryDir dir;
        // The new picture is 40 x 20 and the old one 8 x 8, so the size alone tells later which of
        // them stands in "out".
        const QString src = writeImage(dir.path() + "/a.png", 40, 20, "PNG");
        QDir(dir.path()).mkdir("out");
        const QString old = writeImage(dir.path() + "/out/a.png", 8, 8, "PNG");
        // The old file's bytes are taken before the run. An equal size would not show that the
        // file was written again with the same picture; equal bytes do.
        const QByteArray oldBytes = [&] { QFile f(old); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "out";
        SaveNameConfig name;
        SaveOptionConfig option;
        BatchWorker worker;
        Reply r;
        {
            // The disk fills half-way through the write: past the file-size limit, which binds
            // root as it binds any user.
            TestSupport::FileSizeLimit full(16);
            // Without an active limit the write would succeed and the test would check nothing
            // about a full disk. The block ends right after the run, so the checks below work
            // without the limit.
            QVERIFY(full.isActive());
            r = run(worker, src, {}, &location, &name, &option, "overwrite");
        }
        QCOMPARE(r.outcome, 0);
        QCOMPARE(r.kind, 9);
        // The reason is said once: "could not be written: File too large", not the text twice.
        const QString written = QCoreApplication::translate("BatchWorker", "error/write").chopped(1);
        // The table's text was taken without its last character, because the message goes on with
        // the reason at that place. One match means that the sentence was not wrapped in itself.
        QCOMPARE(r.message.count(written), 1);
        // The expected reason is built from the table and from the system's own text for EFBIG, so
        // the test is not tied to one wording of either.
        QVERIFY2(r.message.contains(QCoreApplication::translate("FS", "error/writereason")
                                        .arg(QString::fromLocal8Bit(strerror(EFBIG)))),
                 qPrintable(r.message));
        QCOMPARE(QImage(old).size(), QSize(8, 8));
        QFile kept(old);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), oldBytes);
        // One name only: the half-written temporary has gone as well.
        QCOMPARE(filesIn(dir.path() + "/out"), QStringList({"a.png"}));
    }

    // The viewer's rotate goes through this worker: a folder no file can be made in, a folder
    // that went and a disk that fills each leave the file as it was and say why, once.
    void rotateSaysWhy_data()
    {
        // The kinds differ with the place of the failure: 9 where the folder lets no file be made,
        // 8 when the disk fills while the rotated picture is being written.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("kind");
        QTest::newRow("read-only folder") << "read-only" << 9;
        QTest::newRow("folder gone") << "gone" << 9;
        QTest::newRow("disk full") << "full" << 8;
    }

    void rotateSaysWhy()
    {
        QFETCH(QString, fault);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString folder = dir.path() + "/photos";
        // The photo gets a folder inside the temporary one, so that the folder can be locked or
        // removed without touching the folder that the test cleans up at its end.
        QVERIFY(QDir().mkpath(folder));
        const QString src = writeImage(folder + "/a.png", 40, 20, "PNG");
        // Rotating works on the file in place, so these bytes are what proves that a failed
        // rotation left the photo alone.
        const QByteArray bytes = [&] { QFile f(src); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        BatchRotateWorker worker;
        Reply r;
        QString reason;
        if (fault == "read-only") {
            // Permission bits do not hold root back, so the folder is made immutable instead. That
            // is also why the expected reason below is EPERM and not EACCES. Where the file system
            // has no such flag, the row is skipped.
            if (!TestSupport::setImmutable(folder, true))
                QSKIP("the file system cannot make the folder read-only for root");
            r = run(worker, src, {{"operation", "rotate90"}}, nullptr, nullptr, nullptr);
            // Undone straight after the run and before the first check, as a failing check returns
            // at once and an immutable folder could not be removed with the temporary one.
            TestSupport::setImmutable(folder, false);
            reason = QCoreApplication::translate("FS", "error/cannotcreate")
                         .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(strerror(EPERM)));
        } else if (fault == "gone") {
            // The photo goes with its folder, yet the reply must name the folder and have kind 9.
            // It must not be the kind 2 that a source which is simply not there gets from the base
            // worker.
            QVERIFY(QDir(folder).removeRecursively());
            r = run(worker, src, {{"operation", "rotate90"}}, nullptr, nullptr, nullptr);
            reason = QCoreApplication::translate("FS", "error/nofolder").arg(QDir::toNativeSeparators(folder));
        } else {
            TestSupport::FileSizeLimit full(64);
            QVERIFY(full.isActive());
            r = run(worker, src, {{"operation", "rotate90"}}, nullptr, nullptr, nullptr);
            reason = QCoreApplication::translate("FS", "error/writereason").arg(QString::fromLocal8Bit(strerror(EFBIG)));
        }
        QCOMPARE(r.outcome, 0);
        QCOMPARE(r.kind, kind);
        // Messages are rich text, so the reason stands in them escaped. Comparing the plain text
        // would fail as soon as a path or a reason held a character such as & or <.
        QVERIFY2(r.message.contains(reason.toHtmlEscaped()), qPrintable(r.message + " / " + reason));
        // At most once and not exactly once, since a kind 8 message need not hold the sentence at
        // all.
        QVERIFY2(r.message.count(QCoreApplication::translate("BatchWorker", "error/write").chopped(1)) <= 1,
                 qPrintable(r.message));
        // In the "gone" row there is no file left to compare.
        if (fault != "gone") {
            QFile kept(src);
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), bytes);
            QCOMPARE(filesIn(folder), QStringList({"a.png"}));
        }
    }

    void failingRenameLeavesNothingBehind()
    {
        // The destination is a folder: the final rename fails after the picture was written.
        QTemporaryDir dir;
        const QString src = writeImage(dir.path() + "/a.png", 40, 20, "PNG");
        // A folder with something in it stands under the destination's name. A file cannot be
        // renamed onto a folder, and the inner folder shows afterwards that nothing cleared the
        // place to make room.
        QDir(dir.path()).mkpath("out/a.png/inside");
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "out";
        SaveNameConfig name;
        SaveOptionConfig option;
        BatchWorker worker;
        // The answer "overwrite" carries the worker past the question about a taken name, so that
        // it gets as far as writing and renaming.
        const Reply r = run(worker, src, {}, &location, &name, &option, "overwrite");
        QCOMPARE(r.kind, 9);
        // filesIn lists files, so the folder a.png does not count, but a temporary left beside it
        // would.
        QCOMPARE(filesIn(dir.path() + "/out"), QStringList());
        QVERIFY(QFileInfo(dir.path() + "/out/a.png/inside").isDir());
        QCOMPARE(QImage(src).size(), QSize(40, 20));
    }

    // The viewer's Change Format, Resize and Split write through this road: a new file is
    // readable as the umask says, a replaced one keeps its mode.
    void writtenFileMode_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("oldMode"); // 0: no file there before
        QTest::addColumn<int>("expected");
        // A new file has the mode 0666 less the mask: 022 gives 0644 and 077 gives 0600. In the
        // last two rows a new file would get 0644 or 0600, so 0640 can only come from the file
        // that was replaced.
        QTest::newRow("new under 022") << 022 << 0 << 0644;
        QTest::newRow("new under 077") << 077 << 0 << 0600;
        QTest::newRow("replaced 0640 under 022") << 022 << 0640 << 0640;
        QTest::newRow("replaced 0640 under 077") << 077 << 0640 << 0640;
    }
    void writtenFileMode()
    {
        QFETCH(int, mask);
        QFETCH(int, oldMode);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString src = writeImage(dir.path() + "/a.jpg", 40, 20);
        QDir(dir.path()).mkdir("out");
        if (oldMode) {
            writeImage(dir.path() + "/out/a.png", 8, 8, "PNG");
            // The mode is set explicitly, because the file just made got its mode from the umask
            // the test was started with.
            QCOMPARE(::chmod(QFile::encodeName(dir.path() + "/out/a.png").constData(), mode_t(oldMode)), 0);
        }
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "out";
        SaveNameConfig name;
        SaveOptionConfig option;
        BatchFormatWorker worker;
        // The umask belongs to the whole process, so it is changed only around the run and put
        // back before the first check can leave the function. Otherwise a failing row would pass
        // its mask on to later tests.
        const mode_t saved = ::umask(mode_t(mask));
        const Reply r = run(worker, src, {{"format", "png"}}, &location, &name, &option, "overwrite");
        ::umask(saved);
        // Outcome 3 says that a file was replaced, 1 that the name was free.
        QCOMPARE(r.outcome, oldMode ? 3 : 1);
        QCOMPARE(QImage(r.dst).size(), QSize(40, 20));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(r.dst).constData(), &st), 0);
        // st_mode also holds the file type, so the mask 0777 keeps only the permission bits for
        // the comparison.
        QCOMPARE(int(st.st_mode & 0777), expected);
        QCOMPARE(filesIn(dir.path() + "/out"), QStringList({"a.png"}));
    }

    // A writer killed between making its temporary and renaming it leaves the temporary; the
    // next write in that folder removes it whatever its age, as its writer is gone, and keeps
    // the temporary of a writer still at work.
    void killedSaveLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const QString src = writeImage(dir.path() + "/a.jpg", 40, 20);
        QDir(dir.path()).mkdir("out");
        const QString target = dir.path() + "/out/a.png";
        QStringList left;
        // Two rounds are needed: the first writer leaves a temporary, and the second, asking for
        // its own temporary name, must clear that one away before it is killed in turn.
        for (int i = 0; i < 2; ++i) {
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            // The child does what a save does up to the rename and then dies by SIGKILL. No
            // destructors run, so its copy of the temporary folder object does not delete the
            // folder that the parent goes on using.
            if (child == 0) {
                const QString temporary = tempSavePath(target);
                QFile file(temporary);
                if (file.open(QIODevice::WriteOnly))
                    file.write(QByteArray(4096, 'x'));
                // Closing pushes the buffered bytes out to the file. SIGKILL would flush nothing.
                file.close();
                ::raise(SIGKILL);
                ::_exit(0);
            }
            int status = 0;
            // Waiting also reaps the child, so its process number no longer names even a zombie
            // when a later save asks whether the writer is still there.
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            // The second killed writer's save removed what the first left.
            left = QDir(dir.path() + "/out").entryList({FS::tempFilePattern("*")}, QDir::Files | QDir::Hidden);
            QCOMPARE(left.size(), 1);
            // The writer's process number stands between dashes in the name, and matching the
            // dashes too keeps 123 from being found in 1234. In the second round this proves that
            // the file left is the second child's and not the first one's.
            QVERIFY(left.first().contains(QString("-%1-").arg(child)));
        }
        // A minute old only; and one of a writer still running (this test's parent).
        const QString dead = dir.path() + "/out/" + left.first();
        QVERIFY(FS::setFileTime(dead, 0, QDateTime::currentDateTime().addSecs(-60).toMSecsSinceEpoch()));
        const QString live = dir.path() + "/out/" + QString("Duskmeadow-save-%1-Ab12Cd34").arg(::getppid());
        // The name alone matters here, so an empty file will do. It has the form that a save gives
        // its temporaries, with the number of a process that is certainly alive.
        QFile running(live);
        QVERIFY(running.open(QIODevice::WriteOnly));
        running.close();
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "out";
        SaveNameConfig name;
        SaveOptionConfig option;
        BatchFormatWorker worker;
        const Reply r = run(worker, src, {{"format", "png"}}, &location, &name, &option, "overwrite");
        // Outcome 1 and not 3: neither killed writer reached its rename, so a.png did not exist
        // before this run.
        QCOMPARE(r.outcome, 1);
        QStringList expected({"a.png", QFileInfo(live).fileName()});
        // Sorting goes by character code, where the capital D of the temporary comes before the a
        // of a.png.
        expected.sort();
        QCOMPARE(filesIn(dir.path() + "/out"), expected);
    }

    void keepFileTimeAndNoMetadata()
    {
        QTemporaryDir dir;
        const QString src = writeImage(dir.path() + "/a.jpg", 40, 20);
        // A time far from the present, so a file that simply got the time of its writing could not
        // match it.
        QVERIFY(FS::setFileTime(src, 0, 1400000000));
        SaveLocationConfig location;
        location.type = 1;
        SaveNameConfig name;
        SaveOptionConfig option;
        option.keepFileTime = true;
        // The time has to be carried over even though the metadata is not: the two options must
        // work independently of each other.
        option.keepExif = false;
        BatchFormatWorker worker;
        const Reply r = run(worker, src, {{"format", "png"}}, &location, &name, &option);
        QCOMPARE(r.outcome, 1);
        qint64 c = 0, m = 0;
        // The first value is not checked. The second is the modification time, the one that was
        // set on the source above.
        QVERIFY(FS::fileTime(r.dst, &c, &m));
        QCOMPARE(m, qint64(1400000000));
        QCOMPARE(QImage(r.dst).size(), QSize(40, 20));
    }

    void sameFileIsSkippedByTheFormatWorker()
    {
        QTemporaryDir dir;
        const QString src = writeImage(dir.path() + "/a.png", 10, 10, "PNG");
        SaveLocationConfig location;
        SaveNameConfig name;
        SaveOptionConfig option;
        BatchFormatWorker worker;
        // With the default location and name, a.png asked for as PNG leads back to itself. The
        // worker must skip it even under "ask", without a question about the taken name.
        const Reply r = run(worker, src, {{"format", "png"}}, &location, &name, &option);
        QCOMPARE(r.outcome, 2);
    }

    void targetSize_data()
    {
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("expected");
        QTest::addColumn<bool>("fill");
        // 800 / 4000 is 0.2, and 0.2 x 3000 gives 600.
        QTest::newRow("longer 800 of 4000 x 3000 gives 800 x 600")
            << QVariantMap{{"axis", "longer"}, {"length", 800}} << QSize(4000, 3000) << QSize(800, 600) << false;
        QTest::newRow("longer 800 of 600 x 400 without enlargement stays")
            << QVariantMap{{"axis", "longer"}, {"length", 800}} << QSize(600, 400) << QSize(600, 400) << false;
        // The exact height is 400 x 800 / 600 = 533.33, rounded to 533. The row above has the same
        // numbers without the enlargement flag and keeps 600 x 400.
        QTest::newRow("longer 800 of 600 x 400 with enlargement gives 800 x 533")
            << QVariantMap{{"axis", "longer"}, {"length", 800}, {"enlargement", true}} << QSize(600, 400)
            << QSize(800, 533) << false;
        QTest::newRow("ratio 150 is clamped to 100")
            << QVariantMap{{"axis", "ratio"}, {"ratio", 150}} << QSize(640, 480) << QSize(640, 480) << false;
        // Half of 5 x 3 is 2.5 x 1.5, which must become 3 x 2. Cutting off the fraction would give
        // 2 x 1, and rounding halves to even would give 2 x 2.
        QTest::newRow("ratio 50 of 5 x 3 rounds halves away from zero")
            << QVariantMap{{"axis", "ratio"}, {"ratio", 50}} << QSize(5, 3) << QSize(3, 2) << false;
        // The square asked for is larger than the photo, and the largest square that fits in 1000
        // x 500 is 500 x 500. A square cannot hold a 2:1 photo undistorted to its edges, so fill
        // is reported.
        QTest::newRow("size 2000 x 2000 in 1000 x 500 fits 500 x 500 and fills")
            << QVariantMap{{"axis", "size"}, {"width", 2000}, {"height", 2000}} << QSize(1000, 500)
            << QSize(500, 500) << true;
        // 300 x 200 does not have the photo's 2:1 shape either, but with stretch the size is taken
        // as it is and there is nothing to fill.
        QTest::newRow("size stretched does not fill")
            << QVariantMap{{"axis", "size"}, {"width", 300}, {"height", 200}, {"stretch", true}} << QSize(1000, 500)
            << QSize(300, 200) << false;
        // The shorter side is the height: 300 / 3000 is 0.1, which gives a width of 400. Going by
        // the width would give 300 x 225.
        QTest::newRow("shorter 300 of 4000 x 3000 goes by height")
            << QVariantMap{{"axis", "shorter"}, {"length", 300}} << QSize(4000, 3000) << QSize(400, 300) << false;
        // The height works out at 1 x 10 / 4000 = 0.0025, which rounds to 0, and a picture without
        // height cannot be written. Each side is therefore held at one pixel or more.
        QTest::newRow("width of a 1-pixel-high strip keeps a pixel")
            << QVariantMap{{"axis", "width"}, {"length", 10}} << QSize(4000, 1) << QSize(10, 1) << false;
        QTest::newRow("unknown axis keeps the size")
            << QVariantMap{{"axis", "diagonal"}} << QSize(123, 45) << QSize(123, 45) << false;
    }
    void targetSize()
    {
        QFETCH(QVariantMap, parameters);
        QFETCH(QSize, source);
        QFETCH(QSize, expected);
        QFETCH(bool, fill);
        // Starts at the opposite of the expected value, so a targetSize that left the flag
        // untouched would fail in each row.
        bool gotFill = !fill;
        QCOMPARE(BatchResizeWorker::targetSize(parameters, source, &gotFill), expected);
        QCOMPARE(gotFill, fill);
    }

    void tiles_data()
    {
        QTest::addColumn<QSize>("photo");
        QTest::addColumn<QVariantMap>("parameters");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("heights");
        // Tiles are rounded up and the last column takes the rest: 1000 / 3 gives 334, and 1000 -
        // 2 x 334 leaves 332. The tiles come row by row, so the three widths are repeated for the
        // second row.
        QTest::newRow("1000 x 700 in 3 x 2: 334, 334, 332 wide")
            << QSize(1000, 700) << QVariantMap{{"mode", 1}, {"columns", 3}, {"rows", 2}}
            << QList<int>{334, 334, 332, 334, 334, 332} << QList<int>{350, 350, 350, 350, 350, 350};
        // Mode 0 gives the size of a cell where mode 1 gives their number. Three cells of 300
        // leave 100 for a fourth, narrower column, and 600 holds exactly two rows.
        QTest::newRow("1000 x 600 in cells of 300: 4 x 2")
            << QSize(1000, 600) << QVariantMap{{"mode", 0}, {"width", 300}, {"height", 300}}
            << QList<int>{300, 300, 300, 100, 300, 300, 300, 100} << QList<int>{300, 300, 300, 300, 300, 300, 300, 300};
        QList<int> fours;
        QList<int> hundreds;
        for (int i = 0; i < 25; ++i) {
            fours << 4;
            hundreds << 100;
        }
        // 100 / 30 rounded up is 4 pixels, and tiles of 4 use up the photo after 25 columns. The
        // number asked for is an upper limit: no empty tiles are made to reach 30.
        QTest::newRow("100 x 100 in 30 columns gives 25 tiles of 4")
            << QSize(100, 100) << QVariantMap{{"mode", 1}, {"columns", 30}, {"rows", 1}} << fours << hundreds;
        // The cell is cut to the photo's width of 50, and the height of 40 holds two rows of 20.
        QTest::newRow("cell wider than the photo: one column")
            << QSize(50, 40) << QVariantMap{{"mode", 0}, {"width", 500}, {"height", 20}} << QList<int>{50, 50}
            << QList<int>{20, 20};
    }
    void tiles()
    {
        QFETCH(QSize, photo);
        QFETCH(QVariantMap, parameters);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, heights);
        // Only sizes and their order are compared here, not where the rectangles lie.
        const QList<QRect> rects = BatchSplitWorker::tileRects(photo, parameters);
        QList<int> w, h;
        for (const QRect& r : rects) {
            w << r.width();
            h << r.height();
        }
        QCOMPARE(w, widths);
        QCOMPARE(h, heights);
    }

    void splitWritesNumberedTiles()
    {
        QTemporaryDir dir;
        const QString photo = writeImage(dir.path() + "/beach.jpg", 1000, 700);
        QDir(dir.path()).mkdir("tiles");
        BatchSplitDialog dialog("Viewer/Split");
        dialog.setMode(1);
        dialog.setGrid(3, 2);
        // One photo gives one job for each cell of the grid, 3 x 2 = 6. The jobs are run one after
        // the other below, as a batch run would do.
        const QStringList jobs = dialog.tileJobs({photo});
        QCOMPARE(jobs.size(), 6);
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "tiles";
        SaveNameConfig name = BatchSplitDialog::tileNameConfig();
        SaveOptionConfig option;
        // The worker and the name config are shared by the six jobs, since both the next tile and
        // the next number depend on what has already run.
        BatchSplitWorker worker;
        QStringList names;
        QList<int> widths;
        for (const QString& job : jobs) {
            const Reply r = run(worker, job, dialog.parameters(), &location, &name, &option);
            QCOMPARE(r.outcome, 1);
            names << QFileInfo(r.dst).fileName();
            widths << QImage(r.dst).width();
        }
        QCOMPARE(names, QStringList({"beach-001.jpg", "beach-002.jpg", "beach-003.jpg", "beach-004.jpg",
                                     "beach-005.jpg", "beach-006.jpg"}));
        QCOMPARE(widths, QList<int>({334, 334, 332, 334, 334, 332}));
        // The same tile again: the name is taken, the run is asked, nothing moves on.
        BatchSplitWorker again;
        // The worker and the name config are both new, so the count starts again at the first tile
        // and at the name beach-001, which is now taken.
        SaveNameConfig fresh = BatchSplitDialog::tileNameConfig();
        Reply r = run(again, photo, dialog.parameters(), &location, &fresh, &option);
        // Kind 3 is the question about a taken name. The tile must stay the current one until an
        // answer comes, or the skip below would not report beach-001.
        QCOMPARE(r.kind, 3);
        r = run(again, photo, dialog.parameters(), &location, &fresh, &option, "skip");
        QCOMPARE(r.outcome, 2);
        QCOMPARE(QFileInfo(r.dst).fileName(), QString("beach-001.jpg"));
        // The skip used up the first tile and its name, so the overwrite lands on beach-002.
        // Outcome 3 and the count of six below show that the file was replaced and none was added.
        r = run(again, photo, dialog.parameters(), &location, &fresh, &option, "overwrite");
        QCOMPARE(r.outcome, 3);
        QCOMPARE(QFileInfo(r.dst).fileName(), QString("beach-002.jpg"));
        QCOMPARE(filesIn(dir.path() + "/tiles").size(), 6);
    }

    void splitRefusesADamagedPhoto()
    {
        // No tile of a photo with filler rows passes for a good one.
        QTemporaryDir dir;
        const QString photo = dir.path() + "/cut.jpg";
        {
            QFile f(photo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(DamagedJpeg::cut(DamagedJpeg::goodJpeg(200, 160), 0.25));
        }
        BatchSplitDialog dialog("Viewer/Split");
        dialog.setMode(1);
        dialog.setGrid(2, 1);
        SaveLocationConfig location;
        SaveNameConfig name = BatchSplitDialog::tileNameConfig();
        SaveOptionConfig option;
        BatchSplitWorker worker;
        const Reply r = run(worker, dialog.tileJobs({photo}).first(), dialog.parameters(), &location, &name, &option);
        // A photo that cannot be decoded in full must fail on its first tile, even though the part
        // of the picture this tile covers might have been read.
        QCOMPARE(r.outcome, 0);
        QCOMPARE(r.kind, 7);
        QVERIFY2(r.message.contains(QCoreApplication::translate("IMG::Image", "image/truncated")), qPrintable(r.message));
        // The photo's own folder is listed, where only the source may remain.
        QCOMPARE(filesIn(dir.path()), QStringList{"cut.jpg"});
    }

    void splitOutputFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("kind");
        // A project file holds more than a flat picture, so the tile falls back to JPEG, and both
        // the extension and the content are checked below. PSD has no such fallback and fails.
        QTest::newRow("a project format writes JPEG tiles") << "dmxprj" << 1 << 0;
        QTest::newRow("PSD cannot be written: kind 10") << "psd" << 0 << 10;
    }
    void splitOutputFormat()
    {
        QFETCH(QString, format);
        QFETCH(int, outcome);
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString photo = writeImage(dir.path() + "/beach.png", 40, 30, "PNG");
        BatchSplitDialog dialog("Viewer/Split");
        dialog.setMode(1);
        dialog.setGrid(2, 1);
        SaveLocationConfig location;
        SaveNameConfig name = BatchSplitDialog::tileNameConfig();
        SaveOptionConfig option;
        // The option's format overrides that of the photo, which is a PNG in both rows.
        option.format = format;
        BatchSplitWorker worker;
        const Reply r = run(worker, dialog.tileJobs({photo}).first(), dialog.parameters(), &location, &name, &option);
        QCOMPARE(r.outcome, outcome);
        QCOMPARE(r.kind, kind);
        if (outcome == 1) {
            QCOMPARE(QFileInfo(r.dst).fileName(), "beach-001." + IMG::formatExtension("jpeg"));
            QCOMPARE(QImageReader(r.dst).format(), QByteArray("jpeg"));
        } else {
            // The text names PNG, the format of the photo, and not PSD, the one the option asks
            // for.
            QVERIFY2(r.message.contains("(PNG)"), qPrintable(r.message));
        }
    }

    void renameNeverReplacesATakenName()
    {
        QTemporaryDir dir;
        const QString a = dir.path() + "/a.jpg";
        const QString b = dir.path() + "/b.jpg";
        // The widths 10 and 20 tell the two pictures apart later, whatever names they have by
        // then.
        writeImage(a, 10, 10);
        writeImage(b, 20, 20);
        BatchRenameWorker worker;
        // The taken name is reported as a question and nothing is moved. Only a further request
        // with an answer settles it.
        Reply r = run(worker, a, {{"dstpath", b}}, nullptr, nullptr, nullptr);
        QCOMPARE(r.kind, 3);
        r = run(worker, a, {{"dstpath", b}}, nullptr, nullptr, nullptr, "skip");
        QCOMPARE(r.outcome, 2);
        QCOMPARE(QImage(b).width(), 20);
        QVERIFY(QFile::exists(a));
        r = run(worker, a, {{"dstpath", a}}, nullptr, nullptr, nullptr, "overwrite");
        QCOMPARE(r.outcome, 2); // its own name: skipped whatever the answer
        // A free name needs no answer. The file has to be gone from its old place and stand whole
        // at the new one.
        r = run(worker, a, {{"dstpath", dir.path() + "/c.jpg"}}, nullptr, nullptr, nullptr);
        QCOMPARE(r.outcome, 1);
        QVERIFY(!QFile::exists(a));
        QCOMPARE(QImage(dir.path() + "/c.jpg").width(), 10);
    }

    void renameRestoreMovesBackUnlessTaken()
    {
        QTemporaryDir dir;
        const QString a = dir.path() + "/a.jpg";
        const QString c = dir.path() + "/c.jpg";
        writeImage(a, 10, 10);
        QStringList files{a};
        auto* processor = new BatchProcessor;
        // The spy is set up before the run starts and is read only after the restore button has
        // been clicked.
        QSignalSpy restored(processor, &BatchProcessor::restored);
        processor->setupRename(new BatchRenameWorker, {{a, c}}, {{"title", "cmd/rename"}}, SaveOptionConfig());
        processor->start();
        QVERIFY(waitForState(processor, BatchProcessor::Stopped));
        QVERIFY(QFile::exists(c) && !QFile::exists(a));
        // The button is found by its object name, so the test takes the path a user takes through
        // the dialog. Renaming that object would leave findChild with a null pointer here.
        processor->findChild<QPushButton*>("restore")->click();
        QVERIFY(waitForState(processor, BatchProcessor::RestoreFinished));
        QCOMPARE(restored.count(), 1);
        QCOMPARE(restored.first().at(0).toString(), a);
        QVERIFY(QFile::exists(a) && !QFile::exists(c));
        delete processor;

        // Someone took the old name meanwhile: the file keeps its new one.
        BatchRenameWorker worker;
        // The state is set up by hand: c holds the renamed 10-pixel picture and a new 30-pixel one
        // takes the old name. The widths show afterwards that neither was moved over the other.
        QVERIFY(QFile::rename(a, c));
        writeImage(a, 30, 30);
        QSignalSpy spy(&worker, &BatchWorker::restored);
        worker.restore(a, c);
        QCOMPARE(spy.count(), 1);
        // The fourth argument says whether the file went back. A refusal is still reported once,
        // so that whoever listens does not wait for it.
        QCOMPARE(spy.first().at(3).toBool(), false);
        QCOMPARE(QImage(a).width(), 30);
        QCOMPARE(QImage(c).width(), 10);
    }

    void duplicateAndExifOutcomes()
    {
        QTemporaryDir dir;
        const QString src = writeImage(dir.path() + "/beach (3).jpg", 10, 10);
        // With (3) as the source and (4) taken, the copy must count on from the source's own
        // number to the first free one, (5). It must not append a second pair of brackets.
        writeImage(dir.path() + "/beach (4).jpg", 10, 10);
        BatchDuplicateWorker duplicate;
        Reply r = run(duplicate, src, {}, nullptr, nullptr, nullptr);
        QCOMPARE(r.outcome, 1);
        QCOMPARE(QFileInfo(r.dst).fileName(), QString("beach (5).jpg"));

        const QString tiff = writeImage(dir.path() + "/t.tiff", 10, 10, "TIFF");
        BatchExifWorker exif;
        // The worker refuses the TIFF for this operation with the kind that other workers use for
        // a format they cannot write. The text gives the format in lower case here.
        r = run(exif, tiff, {{"operation", 1}}, nullptr, nullptr, nullptr);
        QCOMPARE(r.kind, 10);
        QVERIFY(r.message.contains("(tiff)"));
        // Operation 4 takes its content from _data. An invalid variant holds none, so the request
        // fails with kind 8 instead of writing nothing and reporting success.
        r = run(exif, src, {{"operation", 4}, {"_data", QVariant()}}, nullptr, nullptr, nullptr);
        QCOMPARE(r.kind, 8);
        r = run(exif, src, {{"operation", 2}}, nullptr, nullptr, nullptr);
        QCOMPARE(r.outcome, 2); // no GPS entries: skipped
    }

    // Batch jobs replay 3D steps on their threads: the macro worker makes the shared surface
    // first, on the GUI thread, so a job's thread only finds it.
    void macroWorkerMakesTheShared3DSurface()
    {
        // Making the worker has to be enough; nothing is played. Of the tests here this is the
        // first to make a macro worker, and it should stay ahead of the others, as a surface made
        // by one of them would hide a constructor that makes none.
        BatchMacroWorker worker;
        QOffscreenSurface* found = nullptr;
        std::unique_ptr<QThread> job(
            QThread::create([&found]() { found = Filter3dEngine::OpenglSurfaceContainer::instance()->surface(); }));
        job->start();
        // The wait blocks the GUI thread without turning its event loop, so the job cannot get
        // help from it and must find the surface ready. Once wait() has returned, found can be
        // read without a lock, as the job has ended.
        QVERIFY(job->wait(10000));
        QVERIFY(found);
        // Qt wants an offscreen surface to be created on the GUI thread, and the object's thread
        // tells where that happened.
        QCOMPARE(found->thread(), qApp->thread());
    }

    void macroNeedingMissingPartsFailsWithoutWriting_data()
    {
        // An empty map means that no macro file is written, so the worker is given a path with
        // nothing behind it. Written tells whether the photo must come out in spite of the
        // trouble, and an invalid centre means that no colour is checked.
        QTest::addColumn<QVariantMap>("macro");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QColor>("centre");
        // The language table's key of the reason the file's log line gives, when it fails.
        QTest::addColumn<QString>("reason");
        // Played as no steps, it would write every file as if it had run.
        QTest::newRow("an unreadable macro fails the file with its reason")
            << QVariantMap() << false << QColor() << QStringLiteral("macro/unreadable");
        // No reason key is given in this row. The test looks for the step's own name,
        // NoSuchFilter, in the log line instead.
        QTest::newRow("a step this build does not know is passed over") << QVariantMap{
            {"version", 1}, {"filter", QVariantList{QVariantMap{{"macroId", "NoSuchFilter"}, {"parameters", QVariantMap()}}}}}
                                                                   << true << QColor() << QString();
        // A red box over the middle of a photo recorded at twice the played size.
        EditorObjectShapeItem box(QStringLiteral("rect-fill"));
        // The rectangle lies around the origin, which stands for the middle of the photo. Played
        // at half the size, 20 x 16 becomes 10 x 8, so pixel (10, 7) is inside the box and (1, 1)
        // outside.
        box.setRefSize(QSizeF(40, 30));
        box.setRect(QRectF(-10, -8, 20, 16));
        box.setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
        QTest::newRow("objects are drawn over the photo")
            << QVariantMap{{"version", 1}, {"size", QSize(40, 30)},
                           {"object", QVariantList{EditorObjectControlItem::objectToVariant(&box)}}}
            << true << QColor(255, 0, 0) << QString();
        // A type without a path leaves nothing to cut along, so the file fails. The row further
        // down, where a path is given but leads to a text, is passed over and the photo written.
        QTest::newRow("a cut step without its shape fails the file rather than writing the gap's fill")
            << QVariantMap{{"version", 1},
                           {"filter", QVariantList{QVariantMap{{"macroId", "BASIC_Cut"}, {"action", "Cut"},
                                                               {"parameters", QVariantMap{{"type", 1}}}}}}}
            << false << QColor() << QString();
        // The mode is a number here, while the decorations that play use words such as "border"
        // and "shape".
        QTest::newRow("a decoration of a mode no picture has fails the file, nothing bare is written")
            << QVariantMap{{"version", 1}, {"decoration", QVariantMap{{"mode", 1}}}} << false << QColor()
            << QStringLiteral("macro/nodecoration");
        // A macro made on another machine: the step is passed over and named, the file written.
        CoBrush lostPattern;
        lostPattern.setType(CoBrush::Pattern);
        lostPattern.setPattern(QStringLiteral("/nowhere/lost-pattern.svg"));
        // The test expects the step's last parameter key after the reason, here lutpath.
        // QVariantMap sorts its keys, so a new row of this sort needs the key that names its file
        // to come last in the alphabet.
        QTest::newRow("a LUT file that is not here is passed over and named")
            << QVariantMap{{"version", 1},
                           {"filter", QVariantList{QVariantMap{{"macroId", "3Dlut"}, {"action", "3D LUT"},
                                                               {"parameters", QVariantMap{{"lutpath", "/nowhere/lost.cube"}}}}}}}
            << true << QColor() << QStringLiteral("macro/nofile");
        // The keys sort as alpha, blend, pattern, so pattern is the one the log line must give.
        QTest::newRow("a pattern file that is not here is passed over and named")
            << QVariantMap{{"version", 1},
                           {"filter", QVariantList{QVariantMap{{"macroId", "PatternFill"}, {"action", "Pattern"},
                                                               {"parameters", QVariantMap{{"pattern", lostPattern.toString()},
                                                                                          {"alpha", 100},
                                                                                          {"blend", "Normal"}}}}}}}
            << true << QColor() << QStringLiteral("macro/nofile");
        // A file that is there but is not of its kind: a picture named as a table, a text as a shape.
        static QTemporaryDir wrongKinds;
        // The folder is static because the rows carry only paths: the files are opened in the test
        // function, after this one has returned.
        const QString pictureAsTable = writeImage(wrongKinds.path() + "/picture.cube", 8, 8, "PNG");
        const QString textAsShape = wrongKinds.path() + "/words.svg";
        {
            QFile text(textAsShape);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("These are words, not a drawing.\n");
        }
        QTest::newRow("a LUT file that is a picture is passed over and named")
            << QVariantMap{{"version", 1},
                           {"filter", QVariantList{QVariantMap{{"macroId", "3Dlut"}, {"action", "3D LUT"},
                                                               {"parameters", QVariantMap{{"lutpath", pictureAsTable}}}}}}}
            << true << QColor() << QStringLiteral("macro/notalut");
        QTest::newRow("a cut shape file that is a text is passed over and named")
            << QVariantMap{{"version", 1},
                           {"filter", QVariantList{QVariantMap{{"macroId", "BASIC_Cut"}, {"action", "Cut"},
                                                               {"parameters", QVariantMap{{"path", textAsShape}}}}}}}
            << true << QColor() << QStringLiteral("macro/notashape");
        // Only the decoration drops out. The picture must come out at 20 x 15, as the resize alone
        // leaves it, and the log line names the key as "shape/file".
        QTest::newRow("a decoration whose shape file is a text is left out and named, the photo written")
            << QVariantMap{{"version", 1},
                           {"decoration", QVariantMap{{"mode", "shape"}, {"shape", QVariantMap{{"file", textAsShape}}}}}}
            << true << QColor() << QStringLiteral("macro/notashape");
        // Items looked up by name: a camera of the lens database (the editor tests' own), a look.
        const auto lensStep = [](const char* model) {
            // The two rows differ only in the model, so it is the camera lookup that decides
            // between them; the lens, the focal length and the rest stay the same.
            const QVariantMap info{{"make", "Quillfield"}, {"model", model}, {"lensmodel", "Quillfield Zoom 24-70mm f/2.8"},
                                   {"focallength", 24.0}, {"aperture", 2.8}, {"distance", 10.0}};
            return QVariantMap{{"version", 1},
                               {"filter", QVariantList{QVariantMap{{"macroId", "Lensfun"}, {"action", "Lensfun"},
                                                                   {"parameters", QVariantMap{{"lensinfo", info}}}}}}};
        };
        QTest::newRow("a camera the lens database does not hold is passed over and named")
            << lensStep("QF 99") << true << QColor() << QStringLiteral("macro/nocamera");
        QTest::newRow("a camera and lens the database holds play") << lensStep("QF 10") << true << QColor() << QString();
        QTest::newRow("a look not drawn here is passed over and named")
            << QVariantMap{{"version", 1},
                           {"filter", QVariantList{QVariantMap{{"macroId", "Film"}, {"action", "Film"},
                                                               {"parameters", QVariantMap{{"mode", "Film"},
                                                                                          {"path", "@NoSuchLook"}}}}}}}
            << true << QColor() << QStringLiteral("macro/nolook");
        // A word outside a choice is refused as a damaged step is: the file fails, named.
        const auto posterize = [](const char* blend) {
            // The two rows differ only in the case of one letter: "hardmix" is a choice, "Hardmix"
            // is not. The words are compared exactly, and one that does not match fails the file
            // instead of falling back to a default blend.
            return QVariantMap{{"version", 1},
                               {"filter", QVariantList{QVariantMap{{"macroId", "Posterization"}, {"action", "Posterization"},
                                                                   {"parameters", QVariantMap{{"alpha", 100}, {"blend", blend}}}}}}};
        };
        QTest::newRow("a blend its page does not write fails the file")
            << posterize("Hardmix") << false << QColor() << QStringLiteral("macro/notachoice");
        QTest::newRow("the blend its page writes plays") << posterize("hardmix") << true << QColor() << QString();
        // The editor refuses it too: played, it would be no steps on files written as done.
        QTest::newRow("a macro file of another version fails the file with its reason")
            << QVariantMap{{"version", 2}, {"decoration", blueBorder(5)},
                           {"size", QSize(40, 30)}, {"object", QVariantList{EditorObjectControlItem::objectToVariant(&box)}}}
            << false << QColor() << QStringLiteral("macro/notamacro");
    }

    void macroNeedingMissingPartsFailsWithoutWriting()
    {
        QFETCH(QVariantMap, macro);
        QFETCH(bool, written);
        QFETCH(QColor, centre);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString src = writeImage(dir.path() + "/m.jpg", 40, 30);
        // The reason in another wording of the table: the log line must give that wording.
        const QString marker = QStringLiteral("reworded reason 7341");
        // Looking for the usual English text would also pass if that text were fixed in the code.
        // With the table reworded, only a message that really goes through the table can hold the
        // marker.
        if (!reason.isEmpty()) {
            QFile en(TestSupport::sourceDir() + "/resources/res/lang/en.ini");
            QVERIFY(en.open(QIODevice::ReadOnly));
            QString text = QString::fromUtf8(en.readAll());
            // The part after the slash is the name inside the table: "macro/nofile" gives the line
            // that starts with "nofile = ".
            const QString name = reason.section(QLatin1Char('/'), 1);
            // The multiline option lets ^ and $ match at each line of the table instead of only at
            // its ends. The new text keeps a %1, where the key is filled in: "reworded reason 7341
            // lutpath". A name that is not in the table changes nothing, and the marker check then
            // fails.
            text.replace(QRegularExpression(QStringLiteral("^%1 = .*$").arg(name), QRegularExpression::MultilineOption),
                         name + QStringLiteral(" = ") + marker + QStringLiteral(" %1"));
            QFile reworded(dir.path() + "/reworded.ini");
            QVERIFY(reworded.open(QIODevice::WriteOnly));
            reworded.write(text.toUtf8());
            // Closed before the table is loaded from it, so that the buffered text is on disk.
            reworded.close();
            CoLanguage::setLanguageOverrideFile(reworded.fileName());
            CoLanguage::loadLanguage("en");
        }
        // The language table is shared by the whole process. The guard puts it back even when a
        // check returns early, and the checks above that can do so come before the override is
        // set.
        const auto restoreLanguage = qScopeGuard([] {
            CoLanguage::setLanguageOverrideFile(QString());
            CoLanguage::loadLanguage("en");
        });
        const QString macroPath = dir.path() + "/step.dmxmcr";
        // An empty macro writes nothing, so the path given to the worker below does not exist.
        if (!macro.isEmpty()) {
            ProjectWriter writer;
            writer.addJson("dmxmacro.json", macro);
            QString error;
            QVERIFY2(writer.writeFile(macroPath, &error), qPrintable(error));
        }
        QDir(dir.path()).mkdir("out");
        SaveLocationConfig location;
        location.type = 1;
        location.subfolder = "out";
        SaveNameConfig name;
        SaveOptionConfig option;
        BatchMacroWorker worker;
        FilterProcessor processor;
        worker.setFilterProcessor(&processor);
        // 20 on the longer side turns the 40 x 30 photo into 20 x 15, the size checked below when
        // the file is written.
        QVariantMap parameters{{"axis", "longer"}, {"length", 20},
                               {"macroList", QVariant::fromValue(QList<QString>{macroPath})}};
        parameters.insert("locationConfig", QVariant::fromValue(static_cast<void*>(&location)));
        parameters.insert("nameConfig", QVariant::fromValue(static_cast<void*>(&name)));
        parameters.insert("optionConfig", QVariant::fromValue(static_cast<void*>(&option)));
        parameters.insert("overwriteMode", "ask");
        QThread thread;
        worker.moveToThread(&thread);
        thread.start();
        QSignalSpy spy(&worker, &BatchWorker::processed);
        connect(&processor, &FilterProcessor::processFinished, &processor,
                [&worker](QImage image, ActionProperty, int result) { worker.filterProcessorFinished(image, result == 1); });
        QMetaObject::invokeMethod(&worker, "process", Qt::QueuedConnection, Q_ARG(QString, src),
                                  Q_ARG(QVariantMap, parameters));
        // The comparison is repeated while events are handled, which the steps' results need in
        // order to reach the worker.
        QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 10000);
        thread.quit();
        thread.wait();
        if (written) {
            QCOMPARE(spy.first().at(3).toInt() >> 16, 1);
            // A step passed over is named in the file's log line.
            const QString passedOver = macro.value("filter").toList().value(0).toMap().value("macroId").toString();
            if (passedOver == QLatin1String("NoSuchFilter"))
                QVERIFY2(spy.first().at(2).toString().contains(passedOver), qPrintable(spy.first().at(2).toString()));
            // The step's key is named with the reason (the rows' steps name their file last, a
            // decoration its mode's file).
            if (!reason.isEmpty()) {
                // The key comes from the row itself: the last parameter of its first step or, when
                // there is no step, the decoration's mode with "/file" behind it.
                const QVariantMap named = macro.value("filter").toList().value(0).toMap().value("parameters").toMap();
                const QString key = named.isEmpty() ? macro.value("decoration").toMap().value("mode").toString() + "/file"
                                                    : named.lastKey();
                QVERIFY2(spy.first().at(2).toString().contains(marker + QLatin1Char(' ') + key),
                         qPrintable(spy.first().at(2).toString()));
            }
            const QImage out(spy.first().at(1).toString());
            QCOMPARE(out.size(), QSize(20, 15));
            if (centre.isValid()) {
                // The box covers the middle 10 x 8 of the written photo, and not its corner.
                const QColor middle = out.pixelColor(10, 7);
                // The bounds allow for the scaling and for the loss in JPEG: pure red may come
                // back as, say, (240, 20, 10).
                QVERIFY2(qAbs(middle.red() - 255) < 30 && middle.green() < 40 && middle.blue() < 40,
                         qPrintable(middle.name()));
                QVERIFY(out.pixelColor(1, 1) != middle);
            }
        } else {
            // A failure has to come with kind 8 and leave "out" empty. Hidden files are counted
            // too, so a temporary left behind is found whatever its name.
            QVERIFY(spy.first().at(3).toInt() >> 16 != 1);
            QCOMPARE(spy.first().at(3).toInt() & 0xff, 8);
            QCOMPARE(QDir(dir.path() + "/out").entryList(QDir::Files | QDir::Hidden).size(), 0);
            if (!reason.isEmpty())
                QVERIFY2(spy.first().at(2).toString().contains(marker), qPrintable(spy.first().at(2).toString()));
        }
    }

    // A decoration-only macro frames every file; the written picture is the decorated one.
    void decorationOnlyMacroFramesEveryFile()
    {
        QTemporaryDir dir;
        const QString macro = writeMacro(dir.path() + "/border.dmxmcr", {{"version", 1}, {"decoration", blueBorder(5)}});
        QStringList files;
        // Two files are played, because a decoration used up or changed by the first would leave
        // the second without its frame.
        for (int i = 0; i < 2; ++i) {
            QImage photo(40, 30, QImage::Format_RGB32);
            photo.fill(QColor(250, 250, 0));
            files << dir.path() + QStringLiteral("/d%1.jpg").arg(i);
            QVERIFY(photo.save(files.last(), "JPG", 95));
        }
        const QList<Reply> replies = playMacros(dir.path(), {macro}, files, {{"format", "png"}});
        QCOMPARE(replies.size(), 2);
        for (const Reply& r : replies) {
            QCOMPARE(r.outcome, 1);
            QVERIFY2(r.dst.endsWith(".png"), qPrintable(r.dst));
            QImageReader reader(r.dst);
            // The sources are JPEG and the format came in through the extra parameters, so the
            // content is checked as well as the extension.
            QCOMPARE(reader.format(), QByteArray("png"));
            const QImage out = reader.read();
            // 20 x 15 after the resize, 5 pixels of border all round.
            QCOMPARE(out.size(), QSize(30, 25));
            // The border takes columns 0 to 4 and 25 to 29 of the 30. Opposite corners are
            // checked, so a frame drawn on two sides only would fail, and the centre shows that
            // the photo was not painted over.
            QVERIFY2(near(out.pixelColor(1, 1), QColor(0, 0, 255)), qPrintable(out.pixelColor(1, 1).name()));
            QVERIFY2(near(out.pixelColor(28, 23), QColor(0, 0, 255)), qPrintable(out.pixelColor(28, 23).name()));
            QVERIFY2(near(out.pixelColor(15, 12), QColor(250, 250, 0)), qPrintable(out.pixelColor(15, 12).name()));
        }
    }

    // Two macros: two filter steps and objects recorded at 2000 x 1000, then a decoration. The
    // steps run, the decoration is drawn, the objects come at half size; a portrait file after a
    // landscape one moves the objects by the ratio of the two sizes on each axis.
    void stepsThenDecorationThenObjects()
    {
        QTemporaryDir dir;
        EditorObjectShapeItem box(QStringLiteral("rect-fill"));
        // The reference size is what the numbers below refer to. Played at 1000 x 500 they are
        // halved: the 400 x 200 box becomes 200 x 100 and its offset (400, 200) becomes (200,
        // 100).
        box.setRefSize(QSizeF(2000, 1000));
        box.setRect(QRectF(-200, -100, 400, 200));
        box.setPos(400, 200);
        box.setBrush(CoBrush(QColor(255, 0, 0), QString(), 255));
        const QVariantList steps{
            QVariantMap{{"action", "Flip"}, {"macroId", "BASIC_FlipH"}, {"parameters", QVariantMap{{"direction", "x"}}}},
            QVariantMap{{"action", "Color"}, {"macroId", "BASIC_Negative"}, {"parameters", QVariantMap{{"mode", "Negative"}}}}};
        // The two macros are played in list order, so the decoration comes from a different file
        // than the steps and the objects. Size, steps and objects must survive the change from one
        // to the next.
        const QString first = writeMacro(dir.path() + "/steps.dmxmcr",
                                         {{"version", 1}, {"size", QSize(2000, 1000)}, {"filter", steps},
                                          {"object", QVariantList{EditorObjectControlItem::objectToVariant(&box)}}});
        const QString second = writeMacro(dir.path() + "/frame.dmxmcr", {{"version", 1}, {"decoration", blueBorder(10)}});
        // Left half red, right half green: flipped and negated the left half is magenta.
        const auto halves = [](int w, int h) {
            // Each half has its own colour, so a flip without the negation, or the negation
            // without the flip, gives a picture that the colour checks below reject.
            QImage photo(w, h, QImage::Format_RGB32);
            photo.fill(QColor(0, 255, 0));
            QPainter(&photo).fillRect(0, 0, w / 2, h, QColor(255, 0, 0));
            return photo;
        };
        const QString landscape = dir.path() + "/wide.png";
        const QString portrait = dir.path() + "/tall.png";
        QVERIFY(halves(1000, 500).save(landscape));
        QVERIFY(halves(500, 1000).save(portrait));
        // Set up before the run, so that it also hears the warnings given while the run's thread
        // is winding down.
        MessageRecorder messages;
        const QList<Reply> replies = playMacros(dir.path(), {first, second}, {landscape, portrait}, {});
        // The run's scene went with its thread: no timer was stopped from another one.
        QCOMPARE(messages.matching(QStringLiteral("Timers cannot be stopped")), QStringList());
        QCOMPARE(replies.size(), 2);
        QCOMPARE(replies.at(0).outcome, 1);
        QCOMPARE(replies.at(1).outcome, 1);
        const QImage wide(replies.at(0).dst);
        // 1000 x 500 is already at the played length, and the border adds 10 pixels on each side.
        QCOMPARE(wide.size(), QSize(1020, 520));
        QVERIFY(near(wide.pixelColor(3, 3), QColor(0, 0, 255)));
        // Both points lie inside the photo, in different halves, and above the box, which begins
        // at row 310. The right half was green, came from red through the flip and is cyan after
        // the negation.
        QVERIFY2(near(wide.pixelColor(100, 100), QColor(255, 0, 255)), qPrintable(wide.pixelColor(100, 100).name()));
        QVERIFY(near(wide.pixelColor(900, 100), QColor(0, 255, 255)));
        // The box: 200 x 100 centred at (200, 100) from the photo's centre (510, 260).
        const QPoint c(710, 360);
        // The box reaches 100 pixels to each side of its centre and 50 up and down. Points 5
        // pixels inside and 5 outside each edge pin its size and its place together.
        for (const QPoint& in : {c, c + QPoint(95, 0), c - QPoint(95, 0), c + QPoint(0, 45), c - QPoint(0, 45)})
            QVERIFY2(near(wide.pixelColor(in), QColor(255, 0, 0)), qPrintable(wide.pixelColor(in).name()));
        for (const QPoint& out : {c + QPoint(105, 0), c - QPoint(105, 0), c + QPoint(0, 55), c - QPoint(0, 55)})
            QVERIFY2(!near(wide.pixelColor(out), QColor(255, 0, 0)), qPrintable(wide.pixelColor(out).name()));
        // 500 x 1000 after 1000 x 500: the offset becomes (100, 200) from the centre (260, 510).
        const QImage tall(replies.at(1).dst);
        QCOMPARE(tall.size(), QSize(520, 1020));
        const QPoint t(360, 710);
        QVERIFY2(near(tall.pixelColor(t), QColor(255, 0, 0)), qPrintable(tall.pixelColor(t).name()));
        // The box moves but keeps its own shape: 95 pixels to the side is still inside and 55
        // downwards is outside. A box turned or scaled with the picture's sides would fail one of
        // the two.
        QVERIFY(near(tall.pixelColor(t + QPoint(95, 0)), QColor(255, 0, 0)));
        QVERIFY(!near(tall.pixelColor(t + QPoint(0, 55)), QColor(255, 0, 0)));
        QVERIFY(!near(tall.pixelColor(QPoint(460, 810)), QColor(255, 0, 0)));
    }

    // A step recorded with a mask of another size blends through the mask brought to its size.
    void stepMaskOfAnotherSizeIsScaled()
    {
        QTemporaryDir dir;
        QImage mask(40, 30, QImage::Format_Alpha8);
        mask.fill(0);
        // An Alpha8 picture has one byte for each pixel, so 20 bytes are the left half of the 40
        // columns. Rows can be padded in memory, so each is reached through scanLine.
        for (int y = 0; y < 30; ++y)
            memset(mask.scanLine(y), 255, 20);
        // The mask is stored at the 40 x 30 it was recorded at, while the photo is played at 20 x
        // 15. Used unscaled, its left 20 columns would cover the whole photo and negate the right
        // half too.
        const QVariantMap step{{"action", "Color"}, {"macroId", "BASIC_Negative"},
                               {"parameters", QVariantMap{{"mode", "Negative"},
                                                          {"_mask", QVariantMap{{"mode", "brush"}, {"size", QSize(40, 30)},
                                                                                {"bitmapImage", mask}}}}}};
        const QString macro = writeMacro(dir.path() + "/masked.dmxmcr", {{"version", 1}, {"filter", QVariantList{step}}});
        // Negated where the mask lets the step through (the left half), the photo elsewhere.
        leftHalfNegated(dir.path(), macro);
    }

    // Five masked steps the editor opens on this machine (its count holds each picture's stored
    // bytes only while it decodes): batch reads the macro as the editor does and plays every step.
    void macroTheEditorOpensIsPlayed()
    {
        // The figure is shared by the process, and the guard after it sets it back to 0 even when
        // a check returns early.
        ProjectMemory::setMachineMemory(32 * 1000 * 1000);
        const auto restore = qScopeGuard([] { ProjectMemory::setMachineMemory(0); });
        QTemporaryDir dir;
        QVariantList steps;
        for (int i = 0; i < 5; ++i) {
            // Each mask holds 1200 x 900 = 1,080,000 bytes once decoded, so the five need about
            // 5.4 million. The left 600 columns let the step through, which is again the left half
            // once the mask is scaled to the photo.
            QImage mask(1200, 900, QImage::Format_Alpha8);
            mask.fill(0);
            for (int y = 0; y < mask.height(); ++y)
                memset(mask.scanLine(y), 255, 600);
            mask.scanLine(899)[1199] = uchar(i); // five pictures, not one listed five times
            steps << QVariantMap{{"action", "Color"}, {"macroId", "BASIC_Negative"},
                                 {"parameters", QVariantMap{{"mode", "Negative"},
                                                            {"_mask", QVariantMap{{"mode", "brush"}, {"size", mask.size()},
                                                                                  {"bitmapImage", mask}}}}}};
        }
        const QString macro = dir.path() + "/five.dmxmcr";
        ProjectWriter writer;
        writer.setVerifyReopens(true);
        writer.addJson("dmxmacro.json", {{"version", 1}, {"filter", steps}});
        QString error;
        QVERIFY2(writer.writeFile(macro, &error), qPrintable(error));
        // The editor's open takes it here; a read keeping every picture's bytes would not.
        ProjectReader editor;
        // The same file is opened by the editor's road and refused by readFile under the same
        // memory figure. The refusal shows that the figure is tight enough to tell the two apart;
        // with more memory, batch could play the macro by either road.
        QVERIFY2(editor.openFile(macro, &error), qPrintable(error));
        ProjectReader keeping;
        QVERIFY(!keeping.readFile(macro, &error));
        // Five negations where the masks let the steps through (the left half), none elsewhere.
        leftHalfNegated(dir.path(), macro);
    }

    void fileListModel()
    {
        BatchFilenameListModel model;
        int first = 0, last = 0;
        // The video is left out, so two of the three names are counted and first and last span
        // rows 0 to 1. The position -1 adds at the end.
        QCOMPARE(model.insertFiles({"/p/a.jpg", "/p/clip.mp4", "/p/b.png"}, -1, &first, &last), 2);
        QCOMPARE(first, 0);
        QCOMPARE(last, 1);
        // A position past the end is brought back to it, so the file lands in row 2.
        QCOMPARE(model.insertFiles({"/p/c.jpg"}, 100, &first, &last), 1);
        QCOMPARE(first, 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("#"));
        // 130 is Qt's right alignment, 2, joined with its vertical centring, 128.
        QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), 130);
        // The number shown counts from 1, so row 2 reads 3.
        QCOMPARE(model.data(model.index(2, 0)).toInt(), 3);
        QCOMPARE(model.data(model.index(2, 1), Qt::UserRole).toString(), QString("/p/c.jpg"));
        // The list is flat: an entry has no children, so asking for one gives an invalid index.
        QVERIFY(!model.index(0, 0, model.index(0, 0)).isValid());
        // More rows are asked for than there are. The three entries shrink to the first, and the
        // call still counts as done because something was removed.
        QVERIFY(model.removeRows(1, 10));
        QCOMPARE(model.fileList(), QStringList({"/p/a.jpg"}));
        // Row 1 no longer exists, so there is nothing to remove and the answer is false.
        QVERIFY(!model.removeRows(1, 1));
        QMimeData mime;
        QTemporaryDir dir;
        const QString real = writeImage(dir.path() + "/x.jpg", 4, 4);
        // Of three dropped addresses only the first is a local file that exists. The second is
        // local but was not written, and the third is not a local file at all.
        mime.setUrls({QUrl::fromLocalFile(real), QUrl::fromLocalFile(dir.path() + "/gone.jpg"),
                      QUrl("https://example.org/y.jpg")});
        QCOMPARE(BatchFilenameListModel::filesFromMimeData(&mime), QStringList({real}));
    }
};

// The generated main makes the application object first, which the dialogs, the event loop and the
// check against qApp's thread rely on. The class with Q_OBJECT is declared in a .cpp file, so its
// moc output has to be included after it.
QTEST_MAIN(TestBatchWorkers)
#include "tst_batchworkers.moc"
