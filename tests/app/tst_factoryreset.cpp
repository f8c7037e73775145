/*
 * Checks the reset dialogs, the rule that holding Ctrl leads to a reset dialog instead of a main
 * window, and the recursive deletion of the data folder, with real files. The tests share one
 * application object and the ctrlHeld flag, and cleanup() brings both back to a known state after
 * each test. main() redirects the data folder and replaces the keyboard query before it constructs
 * the application, so its start-up already sees both. Order matters: the first test looks at the
 * state the start-up left, and the dialog tests further down need every earlier main window gone.
 */
#include "app/FactoryResetDialog.h"
#include "app/MainApplication.h"
#include "app/MainWindow.h"
#include "app/ResetDialog.h"
#include "browser/strip/TnListModel.h"
#include "common/widgets/CoWaitingWidget.h"
#include "tools/batch/BatchWidget.h"
#include "common/fs/RemoveDirectoryTree.h"
#include "common/shell/WritableLocations.h"

#include "TestSupport.h"

#include <QDialogButtonBox>
#include <QFileOpenEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The offscreen platform has no keyboard: the tests decide whether Ctrl is held.
bool ctrlHeld = true;
// main() installs this function once in FactoryResetDialog::queryKeyboardModifiers. It reads the
// flag on each call, so a test only flips ctrlHeld and the next query gets the new answer.
Qt::KeyboardModifiers testModifiers()
{
    return ctrlHeld ? Qt::ControlModifier : Qt::NoModifier;
}

// Searches the top-level widgets rather than asking the application, so hidden dialogs and those a
// test created itself are counted too. Exact counts in the tests therefore rely on cleanup()
// having deleted the earlier ones.
QList<FactoryResetDialog*> resetDialogs()
{
    QList<FactoryResetDialog*> dialogs;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<FactoryResetDialog*>(w))
            dialogs << dialog;
    }
    return dialogs;
}

// Complements app()->mainWindow(): a window that the application no longer points to, but that
// still exists, is found here.
bool anyMainWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<MainWindow*>(w))
            return true;
    }
    return false;
}

// An entry exists, also when it is a link whose target is gone.
bool present(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Builds entries below root: "a/b.txt" a file, "a/" a folder, "a|" a FIFO,
// "a@target" a symbolic link to root/target.
void build(const QString& root, const QStringList& layout)
{
    for (const QString& item : layout) {
        // The text before the '@' is the entry and the text after it the target:
        // "data/link@outside" creates root/data/link, pointing to root/outside.
        const int at = item.indexOf(QLatin1Char('@'));
        const QString name = at >= 0 ? item.left(at) : item;
        QString path = root + QLatin1Char('/') + name;
        const bool isDir = path.endsWith(QLatin1Char('/'));
        const bool isFifo = path.endsWith(QLatin1Char('|'));
        // The kind was read from the last character above, so the marker can go now: "data/fifo|"
        // becomes "data/fifo".
        if (isDir || isFifo)
            path.chop(1);
        // Only folder entries are created in full; for the others just the parent is made, so a
        // layout need not list the folders of its files. mkpath() also succeeds for a folder that
        // exists, which lets entries share parents.
        QVERIFY(QDir().mkpath(isDir ? path : QFileInfo(path).absolutePath()));
        if (isDir)
            continue;
        if (at >= 0) {
            // The target need not exist, which is how "data/broken@nowhere" becomes a dangling
            // link.
            QVERIFY(QFile::link(root + QLatin1Char('/') + item.mid(at + 1), path));
        } else if (isFifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }
}

// Runs the application's event loop until something quits it; 99 when nothing did.
int runUntilQuit(const std::function<void()>& action)
{
    // The guard is local, so it dies with this call and cannot end the event loop of a later test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    // The action has to run inside exec(): a quit requested before the loop starts would be lost,
    // and the call would then last until the guard fires.
    QTimer::singleShot(0, action);
    return QCoreApplication::exec();
}

} // namespace

// QTest runs the slots in the order of their declaration, so ctrlAtStartShowsOnlyResetDialog() has
// to stay first: it looks at what the application did by itself. Slots ending in _data supply the
// rows of the test of the same name, and cleanup() runs after each row.
class TestFactoryReset : public QObject {
    Q_OBJECT
private slots:
    void ctrlAtStartShowsOnlyResetDialog();
    void ctrlIsAskedOnEveryCall();
    void ctrlWithAWindowUpAsksItsPagesFirst_data();
    void ctrlWithAWindowUpAsksItsPagesFirst();
    void dialogFacts();
    void answersWithoutResetQuit_data();
    void answersWithoutResetQuit();
    void yesDeletesDataFolder_data();
    void yesDeletesDataFolder();
    void removeTree_data();
    void removeTree();
    void refusesEmptyAndRoot_data();
    void refusesEmptyAndRoot();
    void stopsAtUndeletableEntry();
    void settingsResetConfirmation();
    void cleanup();

private:
    MainApplication* app() const { return static_cast<MainApplication*>(qApp); }
};

void TestFactoryReset::cleanup()
{
    // Runs after a failed test as well, so heap dialogs that a test leaves behind are deleted here
    // and need no owner. The list is a copy and is not affected by the widgets going away.
    qDeleteAll(resetDialogs());
    ctrlHeld = true;
}

void TestFactoryReset::ctrlAtStartShowsOnlyResetDialog()
{
    // The application was given a file on its command line; with Ctrl held it is not opened
    // because no main window is built at all.
    QTRY_COMPARE_WITH_TIMEOUT(resetDialogs().size(), 1, 10000);
    FactoryResetDialog* dialog = resetDialogs().first();
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->parentWidget());
    QVERIFY(!dialog->isModal());
    // Gives queued start-up work time to run, so that a main window built with a delay would be
    // noticed too.
    QTest::qWait(50);
    QVERIFY(!app()->mainWindow());
    QVERIFY(!anyMainWindow());

    // A file handed over later with Ctrl still held brings up the reset dialog again.
    QFileOpenEvent open(QStringLiteral("/tmp/handed-over.jpg"));
    // sendEvent() returns after the event was handled, so the result can be checked at once. The
    // dialog from the start is still there, hence two.
    QVERIFY(QCoreApplication::sendEvent(app(), &open));
    QCOMPARE(resetDialogs().size(), 2);
    QVERIFY(!app()->mainWindow());
    QVERIFY(!anyMainWindow());
}

void TestFactoryReset::ctrlIsAskedOnEveryCall()
{
    ctrlHeld = false;
    app()->showMainWindow();
    // The guarded pointer turns null when the window is destroyed, which the end of the test uses
    // to see that the object is really gone.
    QPointer<MainWindow> window = app()->mainWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(resetDialogs().isEmpty());

    // A soft restart with Ctrl held drops the main window and shows the reset dialog instead.
    ctrlHeld = true;
    emit window->restart(false);
    // The application lets go of the window during the signal, but the window is the sender and
    // may be destroyed only later, so its end is awaited below.
    QVERIFY(!app()->mainWindow());
    QCOMPARE(resetDialogs().size(), 1);
    QVERIFY(resetDialogs().first()->isVisible());
    QTRY_VERIFY(!window);
}

// A file handed over with Ctrl held while the window holds a filled batch list: the batch page
// asks first. Cancel keeps the window and its list, and no reset is offered; discarding brings
// the reset dialog up.
void TestFactoryReset::ctrlWithAWindowUpAsksItsPagesFirst_data()
{
    QTest::addColumn<bool>("discard");
    QTest::newRow("cancel") << false;
    QTest::newRow("discard") << true;
}

void TestFactoryReset::ctrlWithAWindowUpAsksItsPagesFirst()
{
    QFETCH(bool, discard);
    ctrlHeld = false;
    app()->showMainWindow();
    QPointer<MainWindow> window = app()->mainWindow();
    QVERIFY(window);
    QTemporaryDir photos;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    QVERIFY(picture.save(photos.filePath(QStringLiteral("a.png"))));
    QMimeData drop;
    drop.setUrls({QUrl::fromLocalFile(photos.filePath(QStringLiteral("a.png")))});
    // Hands the picture over as a dropped URL, which fills the batch list without any file dialog.
    window->processTabRequest(QStringLiteral("batch"), drop, QString());
    auto* batch = qobject_cast<BatchWidget*>(window->page(QStringLiteral("batch")));
    QVERIFY(batch);
    QTRY_COMPARE(batch->model()->rowCount(), 1);
    // The row and the end of the waiting display are awaited separately, so that the hand-over
    // below meets a filled window that has finished loading.
    QTRY_VERIFY_WITH_TIMEOUT(!window->waitingWidget()->isVisible(), 10000);

    QStringList asked;
    // The message box opens inside sendEvent() below, so the answer has to be arranged before the
    // event is sent.
    auto answering = TestSupport::answerModals([&](QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            asked << box->text();
            box->button(discard ? QMessageBox::Discard : QMessageBox::Cancel)->click();
            return false;
        }
        return true;
    });
    ctrlHeld = true;
    QFileOpenEvent open(photos.filePath(QStringLiteral("a.png")));
    QVERIFY(QCoreApplication::sendEvent(app(), &open));
    // Comparing the whole list demands exactly one question: none, a second one or another text
    // fails.
    QCOMPARE(asked, QStringList{BatchWidget::tr("save/querybatchlist")});
    QCOMPARE(resetDialogs().size(), discard ? 1 : 0);
    if (!discard) {
        QCOMPARE(app()->mainWindow(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(batch->model()->rowCount(), 1);
    }
    // The tests after this one start without a window, as the program did.
    emit window->restart(false);
    // ctrlHeld is still true, so the restart does not build a new window. A reset dialog that it
    // brings up is left to cleanup().
    QTRY_VERIFY(!window);
    QVERIFY(!app()->mainWindow());
}

void TestFactoryReset::dialogFacts()
{
    FactoryResetDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Reset Duskmeadow X"));
    QVERIFY(qobject_cast<QVBoxLayout*>(dialog.layout()));
    QLabel* label = dialog.findChild<QLabel*>();
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Are you sure you want to reset?"));
    QDialogButtonBox* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Yes | QDialogButtonBox::No);
    // The count rules out additional custom buttons, which standardButtons() would not report.
    QCOMPARE(box->buttons().size(), 2);
}

void TestFactoryReset::answersWithoutResetQuit_data()
{
    QTest::addColumn<QString>("answer");
    QTest::newRow("No button") << QStringLiteral("no");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("close button") << QStringLiteral("close");
}

void TestFactoryReset::answersWithoutResetQuit()
{
    QFETCH(QString, answer);
    QVERIFY(!anyMainWindow());
    const QString data = appDataPath();
    QVERIFY(!data.isEmpty());
    build(data, {QStringLiteral("keep.txt"), QStringLiteral("sub/inner.txt")});

    // Created on the heap and left to cleanup(), which finds it among the top-level widgets.
    auto* dialog = new FactoryResetDialog(nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // The three answers take different ways into the dialog (button, key event, window close) and
    // all have to end the event loop without touching the data folder.
    const int rc = runUntilQuit([dialog, answer] {
        if (answer == QLatin1String("no"))
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::No)->click();
        else if (answer == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    // 0 shows that the dialog's end quit the loop; had nothing done so within 5 seconds, the guard
    // would have returned 99.
    QCOMPARE(rc, 0);
    QVERIFY(!dialog->isVisible());
    QVERIFY(QFile::exists(data + QStringLiteral("/keep.txt")));
    QVERIFY(QFile::exists(data + QStringLiteral("/sub/inner.txt")));
}

void TestFactoryReset::yesDeletesDataFolder_data()
{
    QTest::addColumn<bool>("populated");
    QTest::newRow("populated data folder") << true;
    QTest::newRow("missing data folder") << false;
}

void TestFactoryReset::yesDeletesDataFolder()
{
    QFETCH(bool, populated);
    QVERIFY(!anyMainWindow());
    const QString data = appDataPath();
    // The tests run on a private data folder (see main); never reset a real one.
    QVERIFY(data.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    // Holds the targets of the links placed in the data folder. They must survive, or the deletion
    // has followed a link.
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    build(outside.path(), {QStringLiteral("target/kept.txt"), QStringLiteral("kept.txt")});
    if (populated) {
        build(data, {QStringLiteral("config.sqlite"), QStringLiteral(".hidden"), QStringLiteral("thumbnails/a/b.jpg"),
                     QStringLiteral(".cache/x"), QStringLiteral("empty/"), QStringLiteral("pipe|")});
        QVERIFY(QFile::link(outside.path() + QStringLiteral("/target"), data + QStringLiteral("/folderlink")));
        QVERIFY(QFile::link(outside.path() + QStringLiteral("/kept.txt"), data + QStringLiteral("/thumbnails/filelink")));
    } else {
        // Works whether or not an earlier row has already deleted the folder, because a missing
        // folder counts as success.
        QVERIFY(removeDirectoryTree(data));
    }

    auto* dialog = new FactoryResetDialog(nullptr);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const int rc = runUntilQuit([dialog] {
        // The click is handled before this line returns, and the checks after it run before
        // control goes back to the event loop.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Yes)->click();
        // The worker's answer is queued, so the dialog is busy until the loop runs again:
        // closing and No are refused meanwhile.
        QVERIFY(!dialog->isEnabled());
        QVERIFY(!dialog->close());
        dialog->reject();
        QVERIFY(dialog->isVisible());
    });
    QCOMPARE(rc, 0);
    QVERIFY(dialog->isEnabled());
    QVERIFY(!dialog->isVisible());
    // present() also reports a dangling link, which QFile::exists() alone would miss.
    QVERIFY(!present(data));
    QVERIFY(QFile::exists(outside.path() + QStringLiteral("/target/kept.txt")));
    QVERIFY(QFile::exists(outside.path() + QStringLiteral("/kept.txt")));
}

void TestFactoryReset::removeTree_data()
{
    // The layout is built below a temporary root, and root/data is the path handed to the
    // deletion. "kept" lists entries, relative to the root, that must still be there afterwards.
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("missing folder") << QStringList() << true << QStringList();
    // A plain file under that name is left alone, yet the call reports success, since there is no
    // folder to remove.
    QTest::newRow("a file is not a folder") << QStringList{"data"} << true << QStringList{"data"};
    QTest::newRow("nested, hidden and system entries")
        << QStringList{"data/a/b/c.txt", "data/.hidden", "data/.dir/x", "data/fifo|", "data/empty/", "data/z"}
        << true << QStringList();
    // Covers a link to a folder at the top, one in a subfolder, one to a file and one whose target
    // was never built.
    QTest::newRow("links inside are removed, not followed")
        << QStringList{"outside/keep.txt", "outside/deep/keep2.txt", "data/link@outside", "data/sub/deep@outside/deep",
                       "data/filelink@outside/keep.txt", "data/broken@nowhere"}
        << true << QStringList{"outside/keep.txt", "outside/deep/keep2.txt"};
    // Just the link goes; the folder it points to keeps its content.
    QTest::newRow("the folder itself is a link")
        << QStringList{"outside/keep.txt", "data@outside"} << true << QStringList{"outside/keep.txt"};
}

void TestFactoryReset::removeTree()
{
    QFETCH(QStringList, layout);
    QFETCH(bool, result);
    QFETCH(QStringList, kept);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    build(root.path(), layout);
    const QString data = root.path() + QStringLiteral("/data");

    QCOMPARE(removeDirectoryTree(data), result);
    for (const QString& path : kept)
        QVERIFY2(present(root.path() + QLatin1Char('/') + path), qPrintable(path));
    if (!kept.contains(QStringLiteral("data")))
        QVERIFY(!present(data));
}

void TestFactoryReset::refusesEmptyAndRoot_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("empty") << QString();
    QTest::newRow("root") << QStringLiteral("/");
    QTest::newRow("root, doubled") << QStringLiteral("//");
    // Becomes the root only once the ".." is resolved, so comparing the plain text with "/" would
    // not catch it.
    QTest::newRow("root through ..") << QStringLiteral("/tmp/..");
}

void TestFactoryReset::refusesEmptyAndRoot()
{
    QFETCH(QString, path);
    // An empty path would be the working folder: make that one worth keeping.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    build(work.path(), {QStringLiteral("keep.txt")});
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work.path()));
    const bool removed = removeDirectoryTree(path);
    // Restored before the checks, because a failing QVERIFY returns at once and would leave the
    // process in a folder that is about to be deleted.
    QDir::setCurrent(before);
    QVERIFY(!removed);
    QVERIFY(QFile::exists(work.path() + QStringLiteral("/keep.txt")));
}

void TestFactoryReset::stopsAtUndeletableEntry()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString data = root.path() + QStringLiteral("/data");
    // Listing order: folders first, each group by name.
    build(root.path(), {QStringLiteral("data/a/x"), QStringLiteral("data/b/first.txt"), QStringLiteral("data/b/locked.txt"),
                        QStringLiteral("data/b/z.txt"), QStringLiteral("data/c/y"), QStringLiteral("data/m.txt")});
    const QString locked = data + QStringLiteral("/b/locked.txt");
    if (!TestSupport::setImmutable(locked, true))
        QSKIP("this file system or user cannot make a file undeletable");
    const bool result = removeDirectoryTree(data);
    // Cleared before the checks, so the temporary folder can be removed even if one of them fails.
    TestSupport::setImmutable(locked, false);

    QVERIFY(!result);
    // Deletion ends at the first failure instead of skipping it: folder a and first.txt came
    // before locked.txt and are gone, while z.txt, folder c and m.txt came after it and stay.
    QVERIFY(!present(data + QStringLiteral("/a")));
    QVERIFY(!present(data + QStringLiteral("/b/first.txt")));
    for (const char* kept : {"/b/locked.txt", "/b/z.txt", "/c/y", "/m.txt"})
        QVERIFY2(present(data + QLatin1String(kept)), kept);
}

void TestFactoryReset::settingsResetConfirmation()
{
    ResetDialog dialog(nullptr);
    QCOMPARE(dialog.option(), 0);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Reset Settings"));
    QLabel* label = dialog.findChild<QLabel*>();
    QVERIFY(label);
    QVERIFY(label->text().contains(QStringLiteral("settings")));
    auto* layout = qobject_cast<QVBoxLayout*>(dialog.layout());
    QVERIFY(layout);
    QCOMPARE(layout->sizeConstraint(), QLayout::SetFixedSize);
    QCOMPARE(layout->spacing(), 12);
    QDialogButtonBox* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Yes | QDialogButtonBox::No);
    // Called directly, without a click in the box, this must leave the option at 0.
    dialog.onButtonGroupClicked();
    QCOMPARE(dialog.option(), 0);

    // exec() blocks, so the click is queued first and runs inside the dialog's own loop. The same
    // dialog is then run a second time for No.
    QTimer::singleShot(0, &dialog, [box] { box->button(QDialogButtonBox::Yes)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(dialog.option(), 0);
    QTimer::singleShot(0, &dialog, [box] { box->button(QDialogButtonBox::No)->click(); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

int main(int argc, char** argv)
{
    // The factory reset really deletes the application data folder: keep it in a folder of
    // this run, also when the test is started by hand outside the test runner.
    QTemporaryDir dataHome;
    if (!dataHome.isValid())
        return 1;
    // Has to precede everything that asks for the data path, including the application's
    // constructor. It also gives yesDeletesDataFolder() the prefix it compares with.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));

    FactoryResetDialog::queryKeyboardModifiers = &testModifiers;
    ctrlHeld = true;

    // The application gets a file on its command line; QTest gets the original arguments.
    QByteArray file = QFile::encodeName(dataHome.path() + QStringLiteral("/named-on-command-line.jpg"));
    {
        // The inner block closes the file before the application starts, so the named file exists
        // with its content by then.
        QFile f(QFile::decodeName(file));
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
    }
    // Qt keeps a reference to the count and uses the argument array later, so both, and the bytes
    // of the file name, must outlive the application. The count of 2 leaves out the closing null
    // pointer.
    int appArgc = 2;
    char* appArgv[] = {argv[0], file.data(), nullptr};
    // Declared after dataHome and therefore destroyed before it, so the data folder outlasts the
    // application that uses it.
    MainApplication application(appArgc, appArgv);
    TestFactoryReset test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_factoryreset.moc"
