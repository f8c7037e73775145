/*
 * Runs the FS file operations and the WriterTemporaries bookkeeping on real files. Before each
 * test function init makes a new temporary folder, and the tests build their paths from m_base
 * inside it, check the result on disk and, where an error may be shown, count the message boxes
 * with a BoxCloser. A BoxCloser has to exist before the call under test, because a modal box
 * blocks that call until the timer closes it. Some tests change process-wide state such as the
 * umask or the file size limit, and put it back before their checks can return early.
 */
#include "common/fs/AtomicWrite.h"
#include "common/fs/FileOperations.h"
#include "common/fs/PathInfo.h"
#include "common/fs/ShowError.h"
#include "common/fs/WriterTemporaries.h"
#include "common/platform/ShellNamespace.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using FS::PathId;
using FS::PathInfo;

namespace {

// Closes the next modal message box from the event loop and remembers what it showed.
class BoxCloser : public QObject {
public:
    // Polling starts at once and goes on until the object is destroyed. The timer needs an event
    // loop, which a modal box runs by itself while the tested call waits.
    BoxCloser()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &BoxCloser::poll);
        m_timer.start();
    }
    // Counts the boxes closed so far; the fields after it describe the last one and stay empty if
    // there was none.
    int shown = 0;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;

private:
    void poll()
    {
        // The cast gives null for no modal widget as well as for one that is not a message box; in
        // both cases the next tick looks again.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ++shown;
        title = box->windowTitle();
        text = box->text();
        buttons = box->standardButtons();
        // Ends the box's own event loop, so the blocked call continues. The texts and buttons are
        // read before this, while the box is sure to exist.
        box->done(QMessageBox::Close);
    }
    QTimer m_timer;
};

// Creates the file or empties an existing one, whose permissions stay as they are. The data is
// flushed when the QFile goes out of scope on return.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// An empty result means either an empty file or one that cannot be opened, so the tests compare
// against contents that are not empty.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// QFileInfo::exists follows links and is false for a dangling one, so the link itself is asked for
// as well.
bool existsAt(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// The trash of the user's data folder, which lies outside m_base and is not emptied by init. Tests
// look up a removed file here under its old name.
QString trashFiles()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash/files");
}

// Only the nine permission bits, or -1 if the path cannot be read; -1 can never equal an expected
// mode.
int modeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 0777);
}

// Whole seconds since the epoch, read with stat and so independent of FS::fileTime, or -1 on
// failure.
qint64 mtimeOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec);
}

} // namespace

class TestFileOperations : public QObject {
    Q_OBJECT

private slots:
    void init();

    void renameRefuses_data();
    void renameRefuses();
    void renameGivesNewId();
    void renameNeverReplaces();
    void makeDir();
    void makeDirFailureShowsError();
    void makeDirRefusesSeparators();
    void removeToTrash();
    void removeMissingShowsError();
    void removeFilesSeveral();
    void removeFilesSingle();
    void moveFile();
    void fileTimes();
    void fileTimeMissing();
    void setFileTime();
    void tempFileName();
    void displayNameOfPath_data();
    void displayNameOfPath();
    void folders();
    void showError();
    void atomicWriteReplaces();
    void atomicWriteFailingPartWayKeepsFile();
    void writtenFileMode_data();
    void writtenFileMode();
    void deadWritersTemporariesRemoved_data();
    void deadWritersTemporariesRemoved();

private:
    // Owns the folder of the current test function; the folder is deleted together with this
    // object.
    QScopedPointer<QTemporaryDir> m_dir;
    // The folder's path with links resolved, without a slash at the end, so tests append names
    // that begin with one.
    QString m_base;
};

void TestFileOperations::init()
{
    // Replacing the pointer deletes the previous folder and its contents, so the tests can reuse
    // simple names such as a.jpg.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // The canonical form matters because the tests compare whole paths: a link in the temporary
    // location would make equal places differ as strings.
    m_base = QDir(m_dir->path()).canonicalPath();
}

void TestFileOperations::renameRefuses_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot") << QStringLiteral(".");
    QTest::newRow("dot-dot") << QStringLiteral("..");
    QTest::newRow("slash") << QStringLiteral("sub/x.jpg");
    QTest::newRow("backslash") << QStringLiteral("x\\y.jpg");
    // Built from pieces with QChar(0), so that the string really holds three characters with the
    // NUL in the middle.
    QTest::newRow("NUL") << QStringLiteral("x") + QChar(0) + QStringLiteral("y");
}

void TestFileOperations::renameRefuses()
{
    QFETCH(QString, name);
    // The folder exists so that the "sub/x.jpg" row names a possible target; the rename has to be
    // refused for the separator, not for a missing folder.
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("sub")));
    const QString file = m_base + QStringLiteral("/a.jpg");
    writeFile(file, "data");
    const PathInfo info = PathInfo::fromPath(file);
    PathId newId("unchanged");
    QVERIFY(!info.rename(name, &newId));
    // A refused rename leaves the caller's id as it was, which the preset value makes visible.
    QCOMPARE(newId, PathId("unchanged"));
    QCOMPARE(readFile(file), QByteArray("data"));
    QCOMPARE(QDir(m_base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"a.jpg", "sub"}));
    // Neither an empty PathInfo nor the root folder has a last level that could get a new name.
    QVERIFY(!PathInfo().rename(QStringLiteral("x"), &newId));
    QVERIFY(!PathInfo::fromPath(QStringLiteral("/")).rename(QStringLiteral("x"), &newId));
}

void TestFileOperations::renameGivesNewId()
{
    const QString file = m_base + QStringLiteral("/a.jpg");
    writeFile(file, "data");
    PathInfo info = PathInfo::fromPath(file);
    PathId newId;
    QVERIFY(info.rename(QStringLiteral("b é.jpg"), &newId));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(readFile(m_base + QStringLiteral("/b é.jpg")), QByteArray("data"));
    // rename does not change the object it is called on. The caller puts the new id in place of
    // the last level, and then the item equals one parsed from the new path.
    info.setLastId(newId);
    QCOMPARE(info, PathInfo::fromPath(m_base + QStringLiteral("/b é.jpg")));
    QCOMPARE(info.names().last(), QStringLiteral("b é.jpg"));
    // Only the case changes: a different name on Linux.
    QVERIFY(info.rename(QStringLiteral("B é.jpg"), &newId));
    QVERIFY(QFileInfo::exists(m_base + QStringLiteral("/B é.jpg")));
    // The same name is no change at all.
    info.setLastId(newId);
    // Old and new name are equal here, and this has to count as success, not as a clash with an
    // existing file.
    QVERIFY(info.rename(QStringLiteral("B é.jpg"), &newId));
    QVERIFY(QFileInfo::exists(m_base + QStringLiteral("/B é.jpg")));
}

void TestFileOperations::renameNeverReplaces()
{
    writeFile(m_base + QStringLiteral("/a.jpg"), "first");
    writeFile(m_base + QStringLiteral("/b.jpg"), "second");
    const PathInfo info = PathInfo::fromPath(m_base + QStringLiteral("/a.jpg"));
    PathId newId;
    // The target name is taken, so the call fails, gives no id and leaves both files with their
    // own contents.
    QVERIFY(!info.rename(QStringLiteral("b.jpg"), &newId));
    QVERIFY(newId.isEmpty());
    QCOMPARE(readFile(m_base + QStringLiteral("/a.jpg")), QByteArray("first"));
    QCOMPARE(readFile(m_base + QStringLiteral("/b.jpg")), QByteArray("second"));
    // A folder is renamed the same way.
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("d")));
    QVERIFY(PathInfo::fromPath(m_base + QStringLiteral("/d")).rename(QStringLiteral("e"), &newId));
    QVERIFY(QFileInfo(m_base + QStringLiteral("/e")).isDir());
}

void TestFileOperations::makeDir()
{
    const PathInfo folder = PathInfo::fromPath(m_base);
    PathId child;
    BoxCloser closer;
    QVERIFY(folder.makeDir(QStringLiteral("New folder"), &child));
    QVERIFY(QFileInfo(m_base + QStringLiteral("/New folder")).isDir());
    // The id given back covers one level only; joined to the id list of the folder, it leads to
    // the full path.
    QCOMPARE(child, FS::levelIdOf("New folder"));
    QCOMPARE(FS::filePathOf(FS::joinPathIds(folder.idList(), child)), m_base + QStringLiteral("/New folder"));
    // A hidden folder is made but the folder walk does not report it.
    PathId hidden("unchanged");
    // Success and a filled id are two separate things: here the call returns true and the id stays
    // unchanged, so a caller cannot rely on the id after every success.
    QVERIFY(folder.makeDir(QStringLiteral(".hidden"), &hidden));
    QVERIFY(QFileInfo(m_base + QStringLiteral("/.hidden")).isDir());
    QCOMPARE(hidden, PathId("unchanged"));
    QCOMPARE(closer.shown, 0);
}

void TestFileOperations::makeDirFailureShowsError()
{
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("taken")));
    const PathInfo folder = PathInfo::fromPath(m_base);
    PathId child;
    BoxCloser closer;
    // The name is already used by a folder, so the system refuses it. The call returns after the
    // box is closed, which is why the count can be read on the next line.
    QVERIFY(!folder.makeDir(QStringLiteral("taken"), &child));
    QCOMPARE(closer.shown, 1);
    QCOMPARE(closer.title, QStringLiteral("error/error"));
    QCOMPARE(closer.text, QStringLiteral("error/mkdir"));
    QVERIFY(child.isEmpty());
}

void TestFileOperations::makeDirRefusesSeparators()
{
    const PathInfo folder = PathInfo::fromPath(m_base);
    PathId child;
    BoxCloser closer;
    QVERIFY(!folder.makeDir(QStringLiteral("a/b"), &child));
    QVERIFY(!folder.makeDir(QStringLiteral("a\\b"), &child));
    QVERIFY(!PathInfo().makeDir(QStringLiteral("x"), &child));
    // Lets a due timer tick run, so that a box left open without blocking could still be noticed.
    QCoreApplication::processEvents();
    QCOMPARE(closer.shown, 0);
    // No part of "a/b" may be created, not even the folder "a".
    QVERIFY(QDir(m_base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

void TestFileOperations::removeToTrash()
{
    const QString file = m_base + QStringLiteral("/doomed.jpg");
    writeFile(file, "bye");
    QVERIFY(QDir(m_base).mkpath(QStringLiteral("folder/inner")));
    BoxCloser closer;
    QVERIFY(PathInfo::fromPath(file).remove());
    QVERIFY(!existsAt(file));
    // The file is moved, not deleted: its contents are found in the trash under the same name.
    QCOMPARE(readFile(trashFiles() + QStringLiteral("/doomed.jpg")), QByteArray("bye"));
    QVERIFY(PathInfo::fromPath(m_base + QStringLiteral("/folder")).remove());
    // A folder goes to the trash as a whole, with the folders inside it.
    QVERIFY(QFileInfo(trashFiles() + QStringLiteral("/folder/inner")).isDir());
    QVERIFY(!PathInfo().remove());
    QCOMPARE(closer.shown, 0);
}

void TestFileOperations::removeMissingShowsError()
{
    const QString file = m_base + QStringLiteral("/gone.jpg");
    writeFile(file, "x");
    // Parsed while the file is still there, so that it is the removal that fails and not the
    // parsing.
    const PathInfo info = PathInfo::fromPath(file);
    QVERIFY(QFile::remove(file));
    BoxCloser closer;
    QVERIFY(!info.remove());
    QCOMPARE(closer.shown, 1);
    QCOMPARE(closer.title, QStringLiteral("error/error"));
    QCOMPARE(closer.text, QStringLiteral("error/nofile"));
    // Close is the one button of the box.
    QCOMPARE(closer.buttons, QMessageBox::StandardButtons(QMessageBox::Close));
}

void TestFileOperations::removeFilesSeveral()
{
    const QString a = m_base + QStringLiteral("/a.jpg");
    const QString b = m_base + QStringLiteral("/b.jpg");
    const QString missing = m_base + QStringLiteral("/missing.jpg");
    const QString c = m_base + QStringLiteral("/c.jpg");
    writeFile(a, "a");
    writeFile(b, "b");
    writeFile(c, "c");
    BoxCloser closer;
    // Among several paths a missing one is still listed in the result, in the order given, and
    // shows no error. The result is therefore not proof that each file was there.
    QCOMPARE(FS::removeFiles({b, missing, a}), (QStringList{b, missing, a}));
    QCoreApplication::processEvents();
    QCOMPARE(closer.shown, 0);
    QVERIFY(!existsAt(a) && !existsAt(b));
    // This file was not in the list and lies in the same folder, so it must survive.
    QVERIFY(existsAt(c));
    QCOMPARE(readFile(trashFiles() + QStringLiteral("/a.jpg")), QByteArray("a"));
    QVERIFY(FS::removeFiles({}).isEmpty());
}

void TestFileOperations::removeFilesSingle()
{
    const QString a = m_base + QStringLiteral("/one.jpg");
    writeFile(a, "a");
    BoxCloser closer;
    // A single path gives a list of one. Repeating the call below, when the file is gone, gives an
    // empty list, unlike the missing path among several.
    QCOMPARE(FS::removeFiles({a}), QStringList{a});
    QVERIFY(!existsAt(a));
    // A path that names nothing cannot be parsed: nothing removed, nothing shown.
    QVERIFY(FS::removeFiles({a}).isEmpty());
    QCoreApplication::processEvents();
    QCOMPARE(closer.shown, 0);
}

void TestFileOperations::moveFile()
{
    const QString a = m_base + QStringLiteral("/a.jpg");
    const QString b = m_base + QStringLiteral("/b.jpg");
    writeFile(a, "new");
    writeFile(b, "old");
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("sub")));
    // Unlike PathInfo::rename, this call replaces an existing file: b held "old" and holds "new"
    // afterwards.
    QVERIFY(FS::moveFile(a, b));
    QVERIFY(!existsAt(a));
    QCOMPARE(readFile(b), QByteArray("new"));
    QVERIFY(FS::moveFile(b, m_base + QStringLiteral("/sub/c.jpg")));
    QCOMPARE(readFile(m_base + QStringLiteral("/sub/c.jpg")), QByteArray("new"));
    QVERIFY(!FS::moveFile(m_base + QStringLiteral("/missing"), b));
    // A file never replaces a folder, and a folder never replaces anything.
    writeFile(a, "x");
    QVERIFY(!FS::moveFile(a, m_base + QStringLiteral("/sub")));
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("empty")));
    // The target folder is empty, a case in which a plain POSIX rename would succeed, yet it has
    // to be refused here too.
    QVERIFY(!FS::moveFile(m_base + QStringLiteral("/sub"), m_base + QStringLiteral("/empty")));
    QVERIFY(QFileInfo::exists(m_base + QStringLiteral("/sub/c.jpg")));
    // The same folder moves, contents included, once the target name is free.
    QVERIFY(FS::moveFile(m_base + QStringLiteral("/sub"), m_base + QStringLiteral("/moved")));
    QVERIFY(QFileInfo::exists(m_base + QStringLiteral("/moved/c.jpg")));
}

void TestFileOperations::fileTimes()
{
    const QString file = m_base + QStringLiteral("/t.jpg");
    writeFile(file, "x");
    qint64 creation = -1, modification = -1;
    QVERIFY(FS::fileTime(file, &creation, &modification));
    QCOMPARE(modification, mtimeOf(file));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The creation time is compared loosely, within two minutes of now, which also shows that it
    // counts seconds since the epoch.
    QVERIFY(qAbs(creation - now) < 120);
    QVERIFY(creation <= modification);
}

void TestFileOperations::fileTimeMissing()
{
    // Both start at 7, so the zeros below show that a failed call writes to its outputs and does
    // not leave them alone.
    qint64 creation = 7, modification = 7;
    QVERIFY(!FS::fileTime(m_base + QStringLiteral("/missing.jpg"), &creation, &modification));
    QCOMPARE(creation, qint64(0));
    QCOMPARE(modification, qint64(0));
}

void TestFileOperations::setFileTime()
{
    const QString file = m_base + QStringLiteral("/t.jpg");
    writeFile(file, "x");
    const qint64 stamp = 1262304000; // 2010-01-01
    // The arguments after the path are the creation time and then the modification time, in
    // seconds.
    QVERIFY(FS::setFileTime(file, 0, stamp));
    QCOMPARE(mtimeOf(file), stamp);
    qint64 creation = 0, modification = 0;
    QVERIFY(FS::fileTime(file, &creation, &modification));
    QCOMPARE(modification, stamp);

    // 0 leaves the time as it is; a creation time is accepted and not written.
    QVERIFY(FS::setFileTime(file, stamp - 1000, 0));
    QCOMPARE(mtimeOf(file), stamp);
    QVERIFY(FS::setFileTime(file, 0, 0));
    QCOMPARE(mtimeOf(file), stamp);

    // Times past 2038 keep their value.
    const qint64 future = 4102444800LL; // 2100-01-01
    // The value is above 2147483647, the largest signed 32-bit number, so it would be damaged if
    // some step kept the time in 32 bits.
    QVERIFY(FS::setFileTime(file, 0, future));
    QCOMPARE(mtimeOf(file), future);

    // Folders take times too.
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("sub")));
    QVERIFY(FS::setFileTime(m_base + QStringLiteral("/sub"), 0, stamp));
    QCOMPARE(mtimeOf(m_base + QStringLiteral("/sub")), stamp);

    QVERIFY(!FS::setFileTime(m_base + QStringLiteral("/missing"), 0, stamp));
    // Even with nothing to set, a missing path is a failure, so two zeros can't be taken for a
    // call that always succeeds.
    QVERIFY(!FS::setFileTime(m_base + QStringLiteral("/missing"), 0, 0));
}

void TestFileOperations::tempFileName()
{
    const QString first = FS::tempFileName(m_base, QStringLiteral("Duskmeadow"));
    const QString second = FS::tempFileName(m_base, QStringLiteral("Duskmeadow"));
    QVERIFY(!first.isEmpty());
    // The first file already exists when the second name is made, and the two calls must not
    // return the same one.
    QVERIFY(first != second);
    const QFileInfo info(first);
    QCOMPARE(info.path(), m_base);
    QVERIFY(info.fileName().startsWith(QLatin1String("Duskmeadow")));
    // The writer's process id, then eight unique characters.
    const QString unique = info.fileName().mid(int(qstrlen("Duskmeadow")));
    // For process 4711 the part after the prefix could be "4711-aB3dE6gH". The sweep of left-over
    // files depends on this shape, as it reads the process id from the name.
    QVERIFY2(QRegularExpression(QStringLiteral("^%1-[A-Za-z0-9]{8}$").arg(::getpid())).match(unique).hasMatch(),
             qPrintable(unique));
    // The name is taken: the file exists, empty, readable like any new file.
    QVERIFY(info.isFile());
    QCOMPARE(info.size(), qint64(0));
    QVERIFY(info.permission(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(first).constData(), &st), 0);
    // umask can be read only by setting it, so it is set to 0 for a moment and put back on the
    // next line.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // With a mask of 022 this is 0666 & ~022, which gives 0644.
    QCOMPARE(st.st_mode & 0777, 0666 & ~mask);

    // When no file can be created, the result is an empty string, which callers have to check
    // before they use the name.
    QVERIFY(FS::tempFileName(m_base + QStringLiteral("/missing"), QStringLiteral("Duskmeadow")).isEmpty());
    QVERIFY(FS::tempFileName(QString(), QStringLiteral("Duskmeadow")).isEmpty());
}

void TestFileOperations::displayNameOfPath_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file") << QStringLiteral("/p.jpg") << QStringLiteral("p.jpg");
    // The slash at the end is ignored; the name is that of the folder before it.
    QTest::newRow("folder with slash") << QStringLiteral("/sub/") << QStringLiteral("sub");
    QTest::newRow("missing") << QStringLiteral("/none.jpg") << QStringLiteral("<unknown>");
}

void TestFileOperations::displayNameOfPath()
{
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    writeFile(m_base + QStringLiteral("/p.jpg"), "x");
    QVERIFY(QDir(m_base).mkdir(QStringLiteral("sub")));
    QCOMPARE(FS::displayNameOfPath(m_base + relative), expected);
    QCOMPARE(FS::displayNameOfPath(QStringLiteral("/")), QStringLiteral("/"));
    // An empty path gets the same placeholder as a missing file, while the root is shown as its
    // slash.
    QCOMPARE(FS::displayNameOfPath(QString()), QStringLiteral("<unknown>"));
}

void TestFileOperations::folders()
{
    QCOMPARE(FS::downloadsFolder(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    QVERIFY(!FS::downloadsFolder().isEmpty());
    // Takes an id list, not a path, so the path is converted first.
    QVERIFY(FS::isCaseSensitiveFolder(FS::pathIdFromPath(m_base)));
}

void TestFileOperations::showError()
{
    BoxCloser closer;
    // Returns only after the box is closed. The text is shown as passed in, while the title is the
    // bare key.
    FS::showError(QStringLiteral("Something failed"));
    QCOMPARE(closer.shown, 1);
    QCOMPARE(closer.title, QStringLiteral("error/error"));
    QCOMPARE(closer.text, QStringLiteral("Something failed"));
}

void TestFileOperations::atomicWriteReplaces()
{
    const QString path = m_base + QStringLiteral("/whole.txt");
    QVERIFY(FS::writeFileAtomically(path, QByteArray("old")));
    // Longer than the first contents, so the file has to be replaced as a whole and not patched in
    // place.
    QVERIFY(FS::writeFileAtomically(path, QByteArray(5000, 'n')));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray(5000, 'n'));
}

// A short payload sits in the file's buffer until the commit; a write that fails there (here
// at a file size limit) reports failure and leaves the old file and no temporary file.
void TestFileOperations::atomicWriteFailingPartWayKeepsFile()
{
    const QString path = m_base + QStringLiteral("/kept.txt");
    QVERIFY(FS::writeFileAtomically(path, QByteArray("old contents")));
    rlimit saved{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write goes over the limit. Ignored, it makes the
    // write fail with an error that the tested code can report.
    const auto previous = signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered, so the old value can be restored later. The payload of 5000
    // bytes goes over it.
    limited.rlim_cur = 1000;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool ok = FS::writeFileAtomically(path, QByteArray(5000, 'n'));
    // Limit and signal handler are restored before the first check, because a failing QVERIFY
    // returns at once and would leave later tests under the limit.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    QVERIFY(!ok);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old contents"));
    QCOMPARE(QDir(m_base).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
}

void TestFileOperations::writtenFileMode_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("oldMode"); // 0: no file there before
    QTest::addColumn<int>("expected");
    // A new file gets 0666 without the bits of the mask: 022 leaves 0644, and 077 in the next row
    // leaves 0600.
    QTest::newRow("new under 022") << 022 << 0 << 0644;
    QTest::newRow("new under 077") << 077 << 0 << 0600;
    QTest::newRow("replaced 0640 under 022") << 022 << 0640 << 0640;
    // A replaced file keeps its own mode even where the mask is stricter: 0640 stays 0640 and does
    // not become 0600.
    QTest::newRow("replaced 0640 under 077") << 077 << 0640 << 0640;
}

// Both roads of writing a file whole: the bytes at once, and a temporary file renamed over
// the target.
void TestFileOperations::writtenFileMode()
{
    QFETCH(int, mask);
    QFETCH(int, oldMode);
    QFETCH(int, expected);
    const QString whole = m_base + QStringLiteral("/whole.txt");
    const QString renamed = m_base + QStringLiteral("/renamed.txt");
    if (oldMode) {
        for (const QString& path : {whole, renamed}) {
            writeFile(path, "old");
            // The mode is set explicitly, since the one from creation depends on the umask of
            // whoever runs the test.
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
        }
    }
    // The mask covers only the two calls that create files, and is restored before any check can
    // leave the function.
    const mode_t saved = ::umask(mode_t(mask));
    const bool written = FS::writeFileAtomically(whole, QByteArray("new"));
    const QString temporary = FS::tempFileFor(renamed, QStringLiteral("part"));
    ::umask(saved);
    QVERIFY(written);
    QVERIFY(!temporary.isEmpty());
    QCOMPARE(QFileInfo(temporary).absolutePath(), m_base);
    // The temporary file already has the final mode before it holds any data, because the rename
    // later carries that mode over to the target.
    QCOMPARE(modeOf(temporary), expected);
    writeFile(temporary, "new");
    QVERIFY(FS::moveFile(temporary, renamed));
    for (const QString& path : {whole, renamed}) {
        QCOMPARE(readFile(path), QByteArray("new"));
        QCOMPARE(modeOf(path), expected);
    }
    // Two files in all, hidden ones included: neither way leaves a temporary file behind.
    QCOMPARE(QDir(m_base).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

namespace {

// Makes the temporary of one writer the way that writer makes it: a copy's or a batch save's.
QString makeTemporary(const QString& writer, const QString& folder)
{
    // A copy names its temporary by folder and prefix; a batch save derives it from the target
    // file, which need not exist.
    if (writer == "copy")
        return FS::tempFileName(folder, QStringLiteral(".dmxcopy-"));
    return FS::tempFileFor(folder + QStringLiteral("/photo.jpg"), QStringLiteral("save"));
}

} // namespace

void TestFileOperations::deadWritersTemporariesRemoved_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("event");
    // Two writers and two events give four rows, for example "copy, next start".
    for (const char* writer : {"copy", "batch save"}) {
        for (const char* event : {"next write in the folder", "next start"})
            QTest::addRow("%s, %s", writer, event) << QString(writer) << QString(event);
    }
}

// A writer killed while it wrote leaves its temporary: a child process makes one as the writer
// does and ends without a word. The next write in that folder, or the next start, removes it
// whatever its age; the temporary of a writer still running stays.
void TestFileOperations::deadWritersTemporariesRemoved()
{
    QFETCH(QString, writer);
    QFETCH(QString, event);
    // A real second process is needed, because the name carries the process id of its maker and
    // that process has to be gone.
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, which runs no destructors or exit handlers, so nothing
        // tidies up the file, and the parent's folder is not deleted by the child either. The exit
        // code tells only whether a name was made.
        const QString made = makeTemporary(writer, m_base);
        ::_exit(made.isEmpty() ? 1 : 0);
    }
    QVERIFY(child > 0);
    int status = 0;
    // Waiting also reaps the child. Until then its process id would still be in use, and it could
    // not be told from a running process.
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Hidden files are included, since the prefix of a copy's temporary starts with a dot.
    const QStringList left = QDir(m_base).entryList(QDir::Files | QDir::Hidden | QDir::System);
    QCOMPARE(left.size(), 1);
    const QString dead = m_base + '/' + left.first();
    qint64 pid = 0;
    QVERIFY(WriterTemporaries::isTemporaryName(left.first(), &pid));
    // The process id read back from the name has to be the child's, as this id decides whether the
    // file may go.
    QCOMPARE(pid, qint64(child));
    QVERIFY(WriterTemporaries::writerIsGone(pid));
    // The record made in the child has to be visible in this process, so it cannot live in memory
    // only.
    QVERIFY(WriterTemporaries::entries().contains(dead));
    // Old as it may be: age plays no part.
    QVERIFY(FS::setFileTime(dead, 0, QDateTime::currentDateTime().addSecs(-60).toMSecsSinceEpoch()));

    // The same writer's temporary, of a process that is still running (this test's parent).
    const QString live = QString(dead).replace(QString::number(child) + '-', QString::number(::getppid()) + '-');
    // If the child's id were not found in the name, the replacement would change nothing and both
    // paths would be the same file.
    QVERIFY(live != dead);
    writeFile(live, "");
    // writeFile knows nothing of the records, so the path is entered by hand; otherwise this file
    // would not be listed like the dead one.
    WriterTemporaries::record(live);

    if (event == "next start") {
        // A lower bound, so the test does not fail if the sweep counts more than this one file.
        QVERIFY(WriterTemporaries::sweep() >= 1);
    } else {
        // Making another temporary in the same folder is itself the event that removes the dead
        // one; no sweep is called here.
        const QString mine = makeTemporary(writer, m_base);
        QVERIFY(!mine.isEmpty());
        QVERIFY(QFile::exists(mine));
        QVERIFY(QFile::remove(mine));
    }
    QVERIFY2(!QFile::exists(dead), qPrintable(dead));
    QVERIFY(QFile::exists(live));
    // The record goes together with the file, while the living writer keeps both.
    QVERIFY(!WriterTemporaries::entries().contains(dead));
    QVERIFY(WriterTemporaries::entries().contains(live));
    // The records reach beyond this process, so the entry is taken out; the file itself goes with
    // the temporary folder.
    WriterTemporaries::forget({live});
}

QTEST_MAIN(TestFileOperations)
#include "tst_fileoperations.moc"
