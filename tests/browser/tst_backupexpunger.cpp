// The expunger of old dated backup folders, on a generated backup folder with its clock set to
// 20 March 2024: which folders go, which stay, links not followed, and a stop between files.
#include "browser/viewer/BackupExpunger.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes missing parent folders first. A failed QVERIFY here leaves only this helper: the failure
// is recorded, but the calling test runs on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// The clock handed to the expunger. Against it, 4 March is 16 days back and 5 March 15, the two
// sides of the limit that the first two rows check.
QDateTime march20()
{
    return QDateTime(QDate(2024, 3, 20), QTime(9, 30));
}

} // namespace

// The expunger deletes on its own thread, so the tests look at the disk only after wait has
// returned true.
class TestBackupExpunger : public QObject {
    Q_OBJECT
private slots:
    // The last two columns differ where an old folder loses its pictures but stays, because it
    // holds an entry that the pass does not remove.
    void oldDatedFoldersGo_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("extra"); // a further entry inside, "" for none
        QTest::addColumn<bool>("folderGoes");
        QTest::addColumn<bool>("visibleFilesGo");
        QTest::newRow("16 days old goes") << "backup-2024-03-04" << "" << true << true;
        QTest::newRow("15 days old stays") << "backup-2024-03-05" << "" << false << false;
        QTest::newRow("capital B stays") << "Backup-2024-01-01" << "" << false << false;
        QTest::newRow("month 13 stays") << "backup-2024-13-01" << "" << false << false;
        QTest::newRow("trailing text stays") << "backup-2024-01-01-old" << "" << false << false;
        QTest::newRow("hidden file keeps the folder") << "backup-2024-01-01" << ".hidden" << false << true;
        QTest::newRow("sub-folder keeps the folder") << "backup-2024-01-01" << "sub/inner.jpg" << false << true;
    }

    void oldDatedFoldersGo()
    {
        QFETCH(QString, folder);
        QFETCH(QString, extra);
        QFETCH(bool, folderGoes);
        QFETCH(bool, visibleFilesGo);
        QTemporaryDir base;
        const QString dated = base.filePath(folder);
        touch(dated + QStringLiteral("/a.jpg"));
        touch(dated + QStringLiteral("/b.jpg"));
        if (!extra.isEmpty())
            touch(dated + QLatin1Char('/') + extra);
        BackupExpunger expunger(nullptr, base.path());
        expunger.setClock(march20);
        expunger.start(QThread::LowPriority);
        QVERIFY(expunger.wait(20000));
        // The columns say what goes, while exists says what is left, hence the negations.
        QCOMPARE(QFileInfo::exists(dated), !folderGoes);
        QCOMPARE(QFileInfo::exists(dated + QStringLiteral("/a.jpg")), !visibleFilesGo);
        QCOMPARE(QFileInfo::exists(dated + QStringLiteral("/b.jpg")), !visibleFilesGo);
        if (!extra.isEmpty())
            QVERIFY(QFileInfo::exists(dated + QLatin1Char('/') + extra));
    }

    // Covers a dated name that is itself a link to a folder, and a link to a file inside a real
    // dated folder. Both links and their target must stay, while the ordinary file beside the
    // second link goes.
    void linkedDatedFolderIsNotFollowed()
    {
        QTemporaryDir base;
        QTemporaryDir elsewhere;
        const QString precious = elsewhere.filePath(QStringLiteral("precious.jpg"));
        touch(precious);
        const QString link = base.filePath(QStringLiteral("backup-2024-01-01"));
        QVERIFY(QFile::link(elsewhere.path(), link));
        // And a linked file inside a real old folder is not removed through the link.
        const QString dated = base.filePath(QStringLiteral("backup-2024-01-02"));
        touch(dated + QStringLiteral("/a.jpg"));
        QVERIFY(QFile::link(precious, dated + QStringLiteral("/link.jpg")));
        BackupExpunger expunger(nullptr, base.path());
        expunger.setClock(march20);
        expunger.start();
        QVERIFY(expunger.wait(20000));
        QVERIFY(QFileInfo::exists(precious));
        // isSymLink asks about the link itself; exists would follow it and answer for the target.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(!QFileInfo::exists(dated + QStringLiteral("/a.jpg")));
        QVERIFY(QFileInfo(dated + QStringLiteral("/link.jpg")).isSymLink());
    }

    // Two folders are due, so a pass that ignored the request would show either in the first
    // folder's count or in the second folder's file. The stop is connected directly because the
    // expunger object belongs to this thread: a queued call would wait for its event loop, which
    // does not run during wait.
    void stopEndsThePassAtTheNextFile()
    {
        QTemporaryDir base;
        for (int i = 0; i < 40; ++i)
            touch(base.filePath(QStringLiteral("backup-2024-01-01/f%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
        touch(base.filePath(QStringLiteral("backup-2024-01-02/g.jpg")));
        BackupExpunger expunger(nullptr, base.path());
        expunger.setClock(march20);
        // Asked to stop as the first file goes, the way quitting asks it.
        connect(&expunger, &BackupExpunger::fileRemoved, &expunger, &BackupExpunger::requestStop,
                Qt::DirectConnection);
        // The spy records directly in the emitting thread too, so its count is complete once wait
        // has returned.
        QSignalSpy removed(&expunger, &BackupExpunger::fileRemoved);
        expunger.start();
        QVERIFY(expunger.wait(20000));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(QDir(base.filePath(QStringLiteral("backup-2024-01-01"))).entryList(QDir::Files).size(), 39);
        QVERIFY(QFileInfo::exists(base.filePath(QStringLiteral("backup-2024-01-02/g.jpg"))));
    }

    // The request comes before start and has to outlast it, otherwise the pass would remove a.jpg.
    void quittingStopsAPass()
    {
        QTemporaryDir base;
        touch(base.filePath(QStringLiteral("backup-2024-01-01/a.jpg")));
        BackupExpunger expunger(nullptr, base.path());
        expunger.setClock(march20);
        // Invoked by name, since the signal is private to its class; this lets the expunger hear
        // it while the application keeps running.
        QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        expunger.start();
        QVERIFY(expunger.wait(20000));
        // Stopped before it began: the file is still there.
        QVERIFY(QFileInfo::exists(base.filePath(QStringLiteral("backup-2024-01-01/a.jpg"))));
    }

    // Depends on being the first in the process to call startBackupExpunger. The expungers that
    // earlier tests construct directly do not use up the one start, and each of the nine repeated
    // calls gives null.
    void startsOncePerProcess()
    {
        QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)));
        BackupExpunger* first = BackupExpunger::startBackupExpunger();
        QVERIFY(first);
        QCOMPARE(first->parent(), QCoreApplication::instance());
        QVERIFY(!first->isRunning()); // armed, started after its delay
        for (int i = 0; i < 9; ++i)
            QVERIFY(!BackupExpunger::startBackupExpunger());
    }
};

QTEST_MAIN(TestBackupExpunger)
#include "tst_backupexpunger.moc"
