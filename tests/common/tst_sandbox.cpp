/*
 * Checks two sets of helpers on a system where folder access is granted without asking: the
 * CoSandbox access calls and the functions that name the user's writable folders. The access tests
 * call CoSandbox through its class or its shared instance and watch that instance with signal
 * spies. The location tests redirect Qt's folder lookup through XDG environment variables and
 * temporary folders, so their results don't depend on the real user account. The shared state is
 * process-wide: the application name, the singleton and the environment, which a test has to put
 * back before its first check that can fail.
 */
#include "common/shell/CoSandbox.h"
#include "common/shell/WritableLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

// Qt Test runs the slots in declaration order, with initTestCase first, and runs a slot once per
// row of the function that has its name plus _data. The first test deletes the shared CoSandbox,
// so later tests must fetch it through instance() and not keep an older pointer.
class TestSandbox : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void singletonIsChildOfApplication();
    void neverSandboxed();
    void requestAccessGrantsAsGiven_data();
    void requestAccessGrantsAsGiven();
    void requestAccessForMimeData();
    void hasAccessNeedsExistingFolder();
    void isReadableEmitsRemovedPerCall();

    void locationsUseSlashesWithoutTrailing();
    void appDataPathFollowsDataHome_data();
    void appDataPathFollowsDataHome();
    void macroFolderFollowsPictures();
};

void TestSandbox::initTestCase()
{
    // QStandardPaths inserts a non-empty organization name as a folder level above the application
    // name. With it cleared, the data path tested below is the data home plus "/DuskmeadowX" and
    // nothing between.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
}

void TestSandbox::singletonIsChildOfApplication()
{
    CoSandbox* first = CoSandbox::instance();
    QVERIFY(first);
    QCOMPARE(CoSandbox::instance(), first);
    QCOMPARE(first->parent(), QCoreApplication::instance());

    // Destroyed with (or before) the application object: the next use makes a fresh one.
    QSignalSpy destroyed(first, &QObject::destroyed);
    // Deleting a child takes it out of its parent's list, so the application won't delete it a
    // second time at exit. The spy outlives its sender and can still be read afterwards.
    delete first;
    QCOMPARE(destroyed.count(), 1);
    CoSandbox* second = CoSandbox::instance();
    QVERIFY(second);
    // The new pointer isn't compared with the old one, since the allocator may reuse the freed
    // address. The parent and a working call show that the replacement is usable.
    QCOMPARE(second->parent(), QCoreApplication::instance());
    QVERIFY(!CoSandbox::isReadable(QStringLiteral("/nonexistent/dmx-sandbox")));
}

void TestSandbox::neverSandboxed()
{
    QVERIFY(!CoSandbox::isSandboxed());
    QVERIFY(!CoSandbox::resetAccessPermissions());
    QVERIFY(CoSandbox::requestInitialFolderAccess(homePath()));
    // A folder that doesn't exist is granted just like the home folder, so a true result says
    // nothing about existence.
    QVERIFY(CoSandbox::requestInitialFolderAccess(QStringLiteral("/nonexistent/dmx-sandbox")));
}

void TestSandbox::requestAccessGrantsAsGiven_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << "/nonexistent/dmx-sandbox/deeper";
    QTest::newRow("home") << QDir::homePath();
    // The path must come back character for character. Cleaning it would turn it into "odd/path"
    // and fail the comparison.
    QTest::newRow("unclean") << "relative/../odd//path/";
    QTest::newRow("empty") << "";
}

void TestSandbox::requestAccessGrantsAsGiven()
{
    QFETCH(QString, path);
    QSignalSpy added(CoSandbox::instance(), &CoSandbox::added);
    // Both outputs start with values that differ from the expected ones, so the checks pass only
    // if the call writes them. This matters for the "empty" row, where a fresh QString would
    // already equal the path.
    QString out = QStringLiteral("unchanged?");
    bool prompted = true;
    QVERIFY(CoSandbox::requestAccess(path, 1, &out, &prompted));
    QCOMPARE(out, path);
    QVERIFY(!prompted);
    // Both output pointers are optional. Repeating the request for the same path must not announce
    // a new grant either, as the count of zero below covers both calls.
    QVERIFY(CoSandbox::instance()->requestAccess(path, 0, nullptr, nullptr));
    QCOMPARE(added.count(), 0);
}

void TestSandbox::requestAccessForMimeData()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QMimeData files;
    // Mixes a file that was not created, an existing folder, a path under a missing folder and a
    // web address. None of them may turn the answer into a refusal.
    files.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.jpg"))),
                   QUrl::fromLocalFile(dir.path()),
                   QUrl::fromLocalFile(QStringLiteral("/nonexistent/dmx-sandbox/b.png")),
                   QUrl(QStringLiteral("https://example.invalid/c.png"))});
    QVERIFY(CoSandbox::requestAccessForMimeData(&files));

    QMimeData text;
    text.setText(QStringLiteral("no urls here"));
    QVERIFY(CoSandbox::requestAccessForMimeData(&text));
    // Data without URLs and a null pointer both count as granted, so a caller may pass on what it
    // got from a drop or the clipboard without checking first.
    QVERIFY(CoSandbox::requestAccessForMimeData(nullptr));
}

void TestSandbox::hasAccessNeedsExistingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QVERIFY(CoSandbox::hasAccess(dir.path()));
    // The file exists at this point, so the refusal comes from its not being a folder and not from
    // a missing path.
    QVERIFY(!CoSandbox::hasAccess(file.fileName()));
    QVERIFY(!CoSandbox::hasAccess(dir.filePath(QStringLiteral("missing"))));
    // The empty path needs its own check: QDir takes an empty string as the current directory,
    // which would exist.
    QVERIFY(!CoSandbox::hasAccess(QString()));
}

void TestSandbox::isReadableEmitsRemovedPerCall()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkpath(folder));
    QFile file(dir.filePath(QStringLiteral("plain.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // The spy sits on the shared instance although isReadable is called through the class, so the
    // static call has to emit through that same object.
    QSignalSpy removed(CoSandbox::instance(), &CoSandbox::removed);
    QVERIFY(CoSandbox::isReadable(folder));
    QCOMPARE(removed.count(), 0);

    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(!CoSandbox::isReadable(folder));
    // Asking again about the same missing folder emits again. The signal reports each failed call
    // and not a change of state, so a listener must cope with repeats.
    QVERIFY(!CoSandbox::instance()->isReadable(folder));
    QCOMPARE(removed.count(), 2);
    QCOMPARE(removed.at(0).at(0).toString(), folder);

    // A file is not a folder.
    QVERIFY(!CoSandbox::isReadable(file.fileName()));
    QCOMPARE(removed.count(), 3);
    QCOMPARE(removed.at(2).at(0).toString(), file.fileName());
}

void TestSandbox::locationsUseSlashesWithoutTrailing()
{
    const QStringList all = {appDataPath(), desktopPath(), documentsPath(),
                             homePath(), picturesPath()};
    for (const QString& path : all) {
        QVERIFY2(!path.isEmpty(), qPrintable(path));
        QVERIFY2(!path.contains(QLatin1Char('\\')), qPrintable(path));
        // The root folder is the one path that may end in a slash, for instance when an account
        // has "/" as its home.
        QVERIFY2(path == QLatin1String("/") || !path.endsWith(QLatin1Char('/')), qPrintable(path));
        QVERIFY2(QDir::isAbsolutePath(path), qPrintable(path));
    }
    // The downloads folder stays out of the loop, so it may be empty here, while the other
    // locations must be non-empty absolute paths.
    QVERIFY(!downloadsPath().endsWith(QLatin1Char('/')));
    QCOMPARE(homePath(), QDir::homePath());
    QCOMPARE(picturesPath(), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    QCOMPARE(desktopPath(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    QCOMPARE(documentsPath(), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    QCOMPARE(downloadsPath(), QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

void TestSandbox::appDataPathFollowsDataHome_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("plain") << "";
    QTest::newRow("trailing slash") << "/";
    // The three rows expect one and the same result, so slashes at the end of the data home must
    // not show up in the middle of the path.
    QTest::newRow("doubled slashes") << "//";
}

void TestSandbox::appDataPathFollowsDataHome()
{
    QFETCH(QString, suffix);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray old = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dir.path() + suffix));

    const QString path = appDataPath();
    // The variable is restored before the checks because a failed QCOMPARE returns at once and
    // would leave later tests pointing at a deleted folder. A variable that was unset comes back
    // empty, which the XDG rules treat alike.
    qputenv("XDG_DATA_HOME", old);
    QCOMPARE(path, dir.path() + QStringLiteral("/DuskmeadowX"));
    // Naming a location creates nothing.
    QVERIFY(!QFileInfo::exists(path));
}

// The Pictures folder named by the user's XDG folder list: the product folder and its macro
// folder sit inside it, rebuilt on every call and created by none.
void TestSandbox::macroFolderFollowsPictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Replaces the whole folder list on each call. The local QFile closes when the lambda ends,
    // which flushes the line to disk before the next path lookup reads it.
    const auto picturesAt = [&](const QString& pictures) {
        QFile dirs(dir.filePath("user-dirs.dirs"));
        QVERIFY(dirs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        dirs.write("XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
    };
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path()));
    picturesAt("/home/u/Pictures");
    const QString user = userFolderPath(), macros = macroFolderPath(), again = macroFolderPath();
    // Only the file changes between the two lookups. A path remembered from the first one would
    // still name /home/u/Pictures and fail the last comparison.
    picturesAt("/srv/elsewhere/Pics");
    const QString moved = macroFolderPath();
    qputenv("XDG_CONFIG_HOME", old);
    // The folder name has a space, "Duskmeadow X", unlike the application name set in
    // initTestCase, so it can't be taken from that name.
    QCOMPARE(user, QStringLiteral("/home/u/Pictures/Duskmeadow X"));
    QCOMPARE(macros, QStringLiteral("/home/u/Pictures/Duskmeadow X/macros"));
    QCOMPARE(again, macros);
    QCOMPARE(moved, QStringLiteral("/srv/elsewhere/Pics/Duskmeadow X/macros"));
}

// A QCoreApplication is enough here: no widgets are used, and it serves as the parent that the
// singleton test expects.
QTEST_GUILESS_MAIN(TestSandbox)
#include "tst_sandbox.moc"
