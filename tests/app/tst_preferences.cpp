/*
 * Drives the preferences dialog through its widgets and checks what reaches the settings store,
 * the favourites database, the media database and the thumbnail folder. The tests share these
 * stores for the whole run, so their order counts: init() puts back a few settings before a test,
 * but files and dropped tables stay as the previous test left them. Helpers read the SQLite files
 * over connections of their own, and timer-driven helpers answer the message boxes that block a
 * click. main() points the stores at a temporary folder before any test starts. Started with the
 * child switch, the program instead shows the dialog, saves a picture of the screen and notes
 * where one link lies.
 */
#include "app/MainWindow.h"
#include "app/ModePageFactory.h"
#include "app/PreferencesDialog.h"
#include "app/PreferencesDialogWorker.h"
#include "browser/favorites/DirFavManager.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "common/fs/PathInfo.h"
#include "common/pickers/CoColorButton.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/Resources.h"
#include "common/shell/WritableLocations.h"
#include "common/text/FormatByteSize.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoWaitingWidget.h"
#include "image/Image.h"
#include "ProgramResources.h"
#include "StoredSetting.h"
#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QScreen>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QtTest>

namespace {

// The screenshot test passes this as the first argument, and main() compares argv[1] with it, so
// both ends must use the same text.
const char* const ChildSwitch = "--under-xvfb";

QString configFile()
{
    return appDataPath() + QStringLiteral("/config.sqlite");
}

// False also covers a file that does not open and a query that fails, so a test that expects a
// table to be gone first checks that it was there.
bool tableExists(const QString& file, const QString& table)
{
    bool exists = false;
    const QString connection = QStringLiteral("tst_preferences_tables");
    {
        // The inner block destroys the query and the database handle before removeDatabase(); Qt
        // warns that the connection is still in use if a copy is alive at that point.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"));
            query.addBindValue(table);
            exists = query.exec() && query.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return exists;
}

// Runs fn on the media store's file; every NOT NULL column of a new row gets 0 unless named.
template <typename Fn>
void withMediaStore(Fn fn)
{
    // The function must stay void, because QVERIFY leaves it with a plain return. The inner block
    // again ends the handle before its connection name is removed.
    const QString connection = QStringLiteral("tst_preferences_media");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(appDataPath() + QStringLiteral("/media.sqlite"));
        QVERIFY(db.open());
        fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Builds the INSERT from the columns the table really has, so a new column needs no change here.
// The table must already exist, since its record would otherwise be empty and leave nothing to
// insert.
void insertImageRow(QSqlDatabase& db, int id, const QString& fileName, int flag)
{
    const QSqlRecord columns = db.record(QStringLiteral("IMAGES3"));
    QStringList names, marks;
    QVariantList values;
    // Each pass appends one name, one mark and one value, which keeps the three lists in step for
    // binding by position. Columns IMAGE_ID, FILENAME, FLAG would give "IMAGE_ID,FILENAME,FLAG"
    // and "?,?,?", bound to id, fileName and flag.
    for (int i = 0; i < columns.count(); ++i) {
        const QString name = columns.fieldName(i);
        names << name;
        marks << QStringLiteral("?");
        // The thumbnail columns start at 7 rather than 0 so that the purge test can tell a column
        // that was cleared from one that was never touched.
        if (name == QLatin1String("IMAGE_ID"))
            values << id;
        else if (name == QLatin1String("FILENAME"))
            values << fileName;
        else if (name == QLatin1String("FLAG"))
            values << flag;
        else if (name == QLatin1String("THUMBNAIL_SIZE") || name == QLatin1String("THUMBNAIL_TIME")
                 || name == QLatin1String("THUMBNAIL_FLAG"))
            values << 7;
        else
            values << 0;
    }
    QSqlQuery query(db);
    QVERIFY(query.prepare(QStringLiteral("INSERT INTO IMAGES3 (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))));
    for (const QVariant& v : values)
        query.addBindValue(v);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
}

// Answers the next message box or dialog that opens with the given button.
void answerNextModal(QDialogButtonBox::StandardButton button, int* seen = nullptr)
{
    // Call this before the click that opens the box: the click does not return while the box runs
    // its own event loop, and the timer fires inside that loop. With no modal widget up, the
    // helper arms itself again on each pass, so use it only where one is sure to open; otherwise
    // it lives on and answers a later one.
    QTimer::singleShot(0, [button, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            answerNextModal(button, seen);
            return;
        }
        if (seen)
            ++*seen;
        // QMessageBox and QDialogButtonBox give their standard buttons the same numeric values, so
        // the cast through int keeps the meaning. The box must really have the requested button,
        // as the result is used without a null check.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            box->button(QMessageBox::StandardButton(int(button)))->click();
            return;
        }
        if (auto* buttons = modal->findChild<QDialogButtonBox*>())
            buttons->button(button)->click();
    });
}

// Searches the whole tree below parent and gives null when no descendant has both this type and
// this object name. Some tests use that null to show that a control is absent.
template <typename T>
T* child(QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QLatin1String(name));
}

// Puts the keys the dialog writes back to the values an empty store reads as.
void storeDefaults()
{
    // The control tests start from these values and must change them: the delete box has to be
    // checked for a click to store false, and the intro radio has to be off for a click to switch
    // it on.
    CoConfigStore::setValue(QStringLiteral("MainWindow/RememberLastTab"), true);
    CoConfigStore::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.loupe"));
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), true);
    CoConfigStore::setValue(QStringLiteral("Common/ActualPixelScale"), false);
}

// Answers the one message box that the GPU switch may open, counting it.
void answerMessages(int* count, QString* text)
{
    // Polls every 10 ms until the active modal widget is a message box; any other modal window is
    // passed over and the wait goes on. Both pointers must outlive the wait, since they are
    // written from the timer.
    QTimer::singleShot(10, [count, text] {
        auto* modal = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!modal) {
            answerMessages(count, text);
            return;
        }
        ++*count;
        *text = modal->text();
        modal->button(QMessageBox::Ok)->click();
    });
}

} // namespace

// Qt Test runs the private slots in the order they are declared here, not in the order of their
// definitions. The empty-store test must stay first, because later ones find values written by
// init(), and the reset test must stay last, because it drops tables.
class TestPreferences : public QObject {
    Q_OBJECT
public:
    // The main window is checked on placeholder pages.
    TestPreferences() { ModePageFactory::setPlaceholdersOnly(true); }

private slots:
    // Qt Test calls this before each test function and again before each row of a data-driven one.
    void init();
    void emptyStoreShowsTheDefaults();
    void storedChoicesAreShownWithoutWriting();
    // Qt Test finds the rows by name: the function with the _data suffix feeds the test of the
    // same name.
    void eachControlWritesItsKey_data();
    void eachControlWritesItsKey();
    void matteColourIsStoredOpaque();
    void gpuWithoutDeviceStaysOff();
    void escapeWhileMeasuringKeepsTheDialogOpen();
    void purgeDropsThumbnailsAndUnflaggedRows();
    void cancelledResetChangesNothing();
    void testingModeShowsKoreanButton();
    void screenshotUnderXvfb();
    void optionsButtonOpensOneDialog();
    void resetDropsTheStoresAndRestarts();
};

void TestPreferences::init()
{
    // These three settings belong to the process and not to a dialog. Setting them again here
    // keeps a test that stopped at a failed check from passing its state on to the next one.
    setTestingMode(false);
    PreferencesDialogWorker::setSettleDelay(0);
    PreferencesDialog::setGpuDeviceCountHook(nullptr);
    // The first test sees the store as it starts: empty.
    if (qstrcmp(QTest::currentTestFunction(), "emptyStoreShowsTheDefaults") != 0)
        storeDefaults();
}

void TestPreferences::emptyStoreShowsTheDefaults()
{
    PreferencesDialog dialog;
    QVERIFY(child<QRadioButton>(dialog, "lastTabRadio")->isChecked());
    QVERIFY(!child<QRadioButton>(dialog, "introTabRadio")->isChecked());
    QVERIFY(child<QRadioButton>(dialog, "loupeRadio")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "deleteConfirmBox")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "gpuBox")->isChecked());
    QCOMPARE(child<QComboBox>(dialog, "zoomBox")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(dialog, "zoomBox")->currentText(), QStringLiteral("Default"));
    QCOMPARE(child<CoIconButton>(dialog, "rawEngineButton")->text(), QStringLiteral("System Decoder"));
    QCOMPARE(child<CoIconButton>(dialog, "cacheSizeLink")->text(), QStringLiteral("Cache size: ?"));
    QCOMPARE(child<CoIconButton>(dialog, "aboutLink")->text(), QStringLiteral("Duskmeadow X 4.2.1"));
    // This button is made only in testing mode, which init() has just switched off.
    QVERIFY(!child<CoIconButton>(dialog, "testImageButton"));
    // The size is -1 until it has been measured, which the link shows as a question mark.
    QCOMPARE(dialog.cacheSize(), qint64(-1));
    // Showing the defaults writes nothing.
    QVERIFY(!storedSetting(QStringLiteral("MainWindow"), QStringLiteral("RememberLastTab")).isValid());
    QVERIFY(!storedSetting(QStringLiteral("MainWindow"), QStringLiteral("FileOpenTab")).isValid());
}

void TestPreferences::storedChoicesAreShownWithoutWriting()
{
    // The dialog is checked without being shown, so the stored values have to be in its controls
    // by the end of construction and must be written before it.
    CoConfigStore::setValue(QStringLiteral("MainWindow/RememberLastTab"), false);
    CoConfigStore::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("viewer.full"));
    CoConfigStore::setValue(QStringLiteral("Common/ActualPixelScale"), true);
    {
        PreferencesDialog dialog;
        QVERIFY(child<QRadioButton>(dialog, "introTabRadio")->isChecked());
        QVERIFY(child<QRadioButton>(dialog, "fullScreenRadio")->isChecked());
        QCOMPARE(child<QComboBox>(dialog, "zoomBox")->currentIndex(), 1);
    }
    // An unknown tab name is shown as the loupe choice, but the stored text must survive: merely
    // opening the dialog may not replace it with the fallback.
    CoConfigStore::setValue(QStringLiteral("MainWindow/FileOpenTab"), QStringLiteral("something else"));
    PreferencesDialog dialog;
    QVERIFY(child<QRadioButton>(dialog, "loupeRadio")->isChecked());
    QCOMPARE(storedSetting(QStringLiteral("MainWindow"), QStringLiteral("FileOpenTab")).toString(),
             QStringLiteral("something else"));
}

// Each row names a control, the key it should write and the value after one operation. The value
// has to differ from the one storeDefaults() sets: the editor row, for example, turns
// "viewer.loupe" into "editor".
void TestPreferences::eachControlWritesItsKey_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("intro radio: last tab off") << "introTabRadio" << "MainWindow" << "RememberLastTab" << QVariant(false);
    QTest::newRow("editor radio") << "editorRadio" << "MainWindow" << "FileOpenTab" << QVariant(QStringLiteral("editor"));
    QTest::newRow("full-screen radio") << "fullScreenRadio" << "MainWindow" << "FileOpenTab" << QVariant(QStringLiteral("viewer.full"));
    QTest::newRow("delete confirmation off") << "deleteConfirmBox" << "Common" << "DeleteConfirmation" << QVariant(false);
    QTest::newRow("zoom actual pixels") << "zoomBox" << "Common" << "ActualPixelScale" << QVariant(true);
}

void TestPreferences::eachControlWritesItsKey()
{
    QFETCH(QString, control);
    QFETCH(QString, category);
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    PreferencesDialog dialog;
    dialog.show();
    QWidget* widget = dialog.findChild<QWidget*>(control);
    QVERIFY(widget);
    // A combo box is moved from index 0 to 1 directly, which spares opening its popup. The others
    // get a click 6 pixels from the left edge, because Qt accepts clicks on check boxes and radio
    // buttons only over the indicator and label, and the widget may be wider than those.
    if (auto* box = qobject_cast<QComboBox*>(widget))
        box->setCurrentIndex(1);
    else
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
    const QVariant stored = storedSetting(category, name);
    // An invalid variant converts to false, so without this check the rows that expect false would
    // pass even if nothing had been written.
    QVERIFY(stored.isValid());
    if (expected.type() == QVariant::Bool)
        QCOMPARE(stored.toBool(), expected.toBool());
    else
        QCOMPARE(stored.toString(), expected.toString());
}

void TestPreferences::matteColourIsStoredOpaque()
{
    const QColor before = IMG::backgroundColor();
    PreferencesDialog dialog;
    auto* button = child<CoColorButton>(dialog, "matteButton");
    QVERIFY(button);
    // The colour is sent as if picked, with alpha 40. The stored number holds alpha, red, green
    // and blue in that order, so 10, 20, 30 become 0A, 14, 1E, and the alpha is forced to FF:
    // 0xFF0A141E.
    emit button->colorChanged(QColor(10, 20, 30, 40));
    const QVariant stored = storedSetting(QStringLiteral("Image"), QStringLiteral("BackgroundForNTF"));
    QCOMPARE(stored.toUInt(), 0xFF0A141Eu);
    QCOMPARE(IMG::backgroundColor(), QColor(10, 20, 30, 255));
    // The background colour is shared by the whole process and init() does not restore it, so the
    // test puts it back itself.
    IMG::setBackgroundColor(before);
}

void TestPreferences::gpuWithoutDeviceStaysOff()
{
    // Fixes the full key text, because the store is read below with the category and the name
    // given separately.
    QCOMPARE(PreferencesDialog::gpuSettingKey(), QStringLiteral("System/GpuAccelerationOn421"));
    // main() points the OpenCL loader at an empty vendor folder: no platform, no device.
    PreferencesDialog dialog;
    dialog.show();
    auto* box = child<QCheckBox>(dialog, "gpuBox");
    int messages = 0;
    QString messageText;
    // Armed before the click, since the message box has to be answered before mouseClick()
    // returns; the count is compared right after it.
    answerMessages(&messages, &messageText);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    QCOMPARE(messages, 1);
    QCOMPARE(messageText, CoLanguage::lookup(QStringLiteral("gpu/gpuerror")));
    QVERIFY(!box->isChecked());
    // No entry may exist at all, not even a stored false. The next line reads the same key with a
    // fallback and must get that fallback.
    QVERIFY(!storedSetting(QStringLiteral("System"), QStringLiteral("GpuAccelerationOn421")).isValid());
    QCOMPARE(CoConfigStore::value(PreferencesDialog::gpuSettingKey(), false).toBool(), false);
}

void TestPreferences::escapeWhileMeasuringKeepsTheDialogOpen()
{
    ThumbnailDatabase::instance();
    const QString folder = appDataPath() + QStringLiteral("/thumbnails/0");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/1.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // This must be the only file in the thumbnail folder, as the measured size is compared with
    // exactly 3000 bytes. An earlier test that left thumbnails behind would change the sum.
    file.write(QByteArray(3000, 'x'));
    file.close();

    PreferencesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* link = child<CoIconButton>(dialog, "cacheSizeLink");
    link->click();
    // The result comes back queued: until the loop runs, the job is still under way.
    QVERIFY(child<CoWaitingWidget>(dialog, "preferencesWaiting")->isWaiting());
    // While the job runs, neither Escape nor close() may end the dialog; close() returns false
    // because the close event is refused. Once the result is in, the same key closes it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    // Waiting here runs the event loop, which is what delivers the queued result.
    QTRY_COMPARE(dialog.cacheSize(), qint64(3000));
    QCOMPARE(link->text(), QStringLiteral("Cache size: ") + formatByteSize(3000));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void TestPreferences::purgeDropsThumbnailsAndUnflaggedRows()
{
    // Comes first because withMediaStore() only opens the file and creates no tables, while the
    // rows below need IMAGES3.
    ThumbnailDatabase::instance();
    withMediaStore([](QSqlDatabase& db) {
        // Clears whatever earlier tests left, so that the two rows below are the whole table and
        // the final count is exact.
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM IMAGES3"));
        insertImageRow(db, 1, QStringLiteral("plain.jpg"), 0);
        insertImageRow(db, 2, QStringLiteral("flagged.jpg"), 1);
    });
    const QString folder = appDataPath() + QStringLiteral("/thumbnails/0");
    QVERIFY(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/2.jpg"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("thumb");
    file.close();

    PreferencesDialog dialog;
    dialog.show();
    QSignalSpy paused(&dialog, &PreferencesDialog::pauseThumbnailRequested);
    QSignalSpy resumed(&dialog, &PreferencesDialog::resumeThumbnailRequested);
    answerNextModal(QDialogButtonBox::Yes);
    child<CoIconButton>(dialog, "purgeButton")->click();
    // The pause request must be out by the time the click returns, before the loop runs again; the
    // resume request comes only when the job has finished, so it is waited for.
    QCOMPARE(paused.count(), 1);
    QTRY_COMPARE(resumed.count(), 1);
    QCOMPARE(child<CoIconButton>(dialog, "cacheSizeLink")->text(), QStringLiteral("Cache size: ?"));
    QVERIFY(!QFileInfo::exists(appDataPath() + QStringLiteral("/thumbnails")));
    withMediaStore([](QSqlDatabase& db) {
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT FILENAME, THUMBNAIL_SIZE, THUMBNAIL_TIME, THUMBNAIL_FLAG FROM IMAGES3")));
        // The row with FLAG 0 must be gone. The one with FLAG 1 stays, but its three thumbnail
        // columns go from 7 to 0, because the picture they describe was deleted.
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("flagged.jpg"));
        QCOMPARE(query.value(1).toInt(), 0);
        QCOMPARE(query.value(2).toInt(), 0);
        QCOMPARE(query.value(3).toInt(), 0);
        QVERIFY(!query.next());
    });
}

void TestPreferences::cancelledResetChangesNothing()
{
    // False is not the default, so finding it afterwards shows that the setting was kept and not
    // reset to true.
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
    PreferencesDialog dialog;
    dialog.show();
    QSignalSpy restart(&dialog, &PreferencesDialog::restartRequested);
    QSignalSpy paused(&dialog, &PreferencesDialog::pauseThumbnailRequested);
    answerNextModal(QDialogButtonBox::No);
    child<CoIconButton>(dialog, "resetButton")->click();
    QCOMPARE(restart.count(), 0);
    QCOMPARE(paused.count(), 0);
    QVERIFY(dialog.isVisible());
    QCOMPARE(storedSetting(QStringLiteral("Common"), QStringLiteral("DeleteConfirmation")).toBool(), false);

    // Agreed, but a page of the window keeps its unsaved work: nothing is reset either.
    int asked = 0;
    // Returning false stands for a page that refuses the restart. The check must be asked once,
    // after the user agrees and before the thumbnails are paused.
    dialog.setRestartCheck([&]() {
        ++asked;
        return false;
    });
    answerNextModal(QDialogButtonBox::Yes);
    child<CoIconButton>(dialog, "resetButton")->click();
    // A signal that must not come cannot be waited for, so the loop runs for 100 ms to give a
    // wrongly started job the chance to show itself.
    QTest::qWait(100);
    QCOMPARE(asked, 1);
    QCOMPARE(restart.count(), 0);
    QCOMPARE(paused.count(), 0);
    QVERIFY(dialog.isVisible());
    // Pushes out pending writes first, so the value read below is the settled one.
    CoConfigStore::flushNow();
    QCOMPARE(storedSetting(QStringLiteral("Common"), QStringLiteral("DeleteConfirmation")).toBool(), false);
}

void TestPreferences::optionsButtonOpensOneDialog()
{
    MainWindow window(false, nullptr);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* options = window.findChild<CoIconButton*>(QStringLiteral("optionButton"));
    QVERIFY(options);
    QVERIFY(options->isEnabled());
    options->click();
    QList<PreferencesDialog*> dialogs = window.findChildren<PreferencesDialog*>();
    QCOMPARE(dialogs.size(), 1);
    QVERIFY(dialogs.first()->isVisible());
    QVERIFY(dialogs.first()->isModal());
    // click() calls the button directly and so gets past the modal dialog, which blocks only user
    // input. The second call must find the open dialog and not add another.
    options->click();
    QCOMPARE(window.findChildren<PreferencesDialog*>().size(), 1);
    // The guarded pointer turns null when the dialog is deleted, which happens some time after the
    // close click and is therefore waited for.
    QPointer<PreferencesDialog> dialog = dialogs.first();
    child<CoIconButton>(*dialog, "closeButton")->click();
    // Closing deletes it; the next click makes a new one.
    QTRY_VERIFY(dialog.isNull());
    options->click();
    QCOMPARE(window.findChildren<PreferencesDialog*>().size(), 1);
    window.findChild<PreferencesDialog*>()->close();
}

// Runs last of the store tests: the reset drops the settings table for the rest of the run.
void TestPreferences::resetDropsTheStoresAndRestarts()
{
    CoConfigStore::setValue(QStringLiteral("Common/DeleteConfirmation"), false);
    CoConfigStore::flushNow();
    // Shows that the table is there beforehand, so its absence at the end can only come from the
    // reset. The favourites table is checked the same way.
    QVERIFY(tableExists(configFile(), QStringLiteral("CONFIG")));
    QTemporaryDir photos;
    QVERIFY(DirFavManager::instance()->add(FS::PathInfo::fromPath(photos.path()), DirFavManager::End,
                                           FS::PathInfo()));
    QVERIFY(tableExists(DirFavManager::databasePath(), QStringLiteral("FAVORITES")));
    // A listing's write batch is open and the listing goes on writing: its transaction holds
    // the media file until the listing ends it at the reset's request, or the job's own
    // connection could not drop the tables.
    QFile photo(photos.filePath(QStringLiteral("a.jpg")));
    QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write("data") == 4);
    photo.close();
    ThumbnailDatabase* media = ThumbnailDatabase::instance();
    media->beginWriteBatch();
    FileItem item(photo.fileName());
    bool valid = false;
    QVERIFY(media->buildItem(item, &valid) && valid);
    QVERIFY(QDir().mkpath(appDataPath() + QStringLiteral("/thumbnails/0")));
    // Taken once the stores are open, so that any name added later and still present at the end
    // belongs to the reset job.
    const QStringList connections = QSqlDatabase::connectionNames();
    QTimer listing;
    int listed = 0;
    // The writes run from a timer in this thread, so they happen only while an event loop turns:
    // inside the question box and during the wait for the restart signal. The lambda refers to
    // locals, so the timer is stopped before they go.
    connect(&listing, &QTimer::timeout, [&] {
        if (media->updateItem(item))
            ++listed;
    });
    listing.start(5);

    PreferencesDialog dialog;
    dialog.show();
    // The window's pages are asked once, before anything is dropped.
    int asked = 0;
    dialog.setRestartCheck([&]() {
        ++asked;
        // Agrees only while the settings table still exists. If the tables were dropped before
        // asking, this would refuse and the restart signal would not be expected to come.
        return tableExists(configFile(), QStringLiteral("CONFIG"));
    });
    QSignalSpy restart(&dialog, &PreferencesDialog::restartRequested);
    answerNextModal(QDialogButtonBox::Yes);
    child<CoIconButton>(dialog, "resetButton")->click();
    QTRY_COMPARE(restart.count(), 1);
    QCOMPARE(asked, 1);
    QCOMPARE(restart.at(0).at(0).toBool(), true);
    QVERIFY(!dialog.isVisible());
    listing.stop();
    // At least one write must have succeeded, or the reset was never tried against a listing at
    // work.
    QVERIFY(listed > 0);
    media->endWriteBatch();
    QVERIFY(!tableExists(configFile(), QStringLiteral("CONFIG")));
    QVERIFY(!tableExists(DirFavManager::databasePath(), QStringLiteral("FAVORITES")));
    // The media file has a CONFIG table of its own, separate from the one in config.sqlite that
    // was checked above.
    for (const QString& table : {QStringLiteral("IMAGES3"), QStringLiteral("PATH3"), QStringLiteral("CONFIG")})
        QVERIFY2(!tableExists(appDataPath() + QStringLiteral("/media.sqlite"), table), qPrintable(table));
    QVERIFY(!QFileInfo::exists(appDataPath() + QStringLiteral("/thumbnails")));
    // The job's connections went with it.
    QCOMPARE(QSqlDatabase::connectionNames(), connections);
}

void TestPreferences::testingModeShowsKoreanButton()
{
    // Must precede the construction of the dialog, which decides then whether to make the button.
    setTestingMode(true);
    PreferencesDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto* button = child<CoIconButton>(dialog, "testImageButton");
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("테스트 이미지 저장"));
    // The glyphs are drawn: the button's picture has more than its background colour.
    const QImage picture = button->grab().toImage();
    QVERIFY(TestSupport::distinctColours(picture, 1) > 2);
    // The rows below the GPU row move down by one.
    auto* zoom = child<QComboBox>(dialog, "zoomBox");
    QVERIFY(zoom->geometry().top() > button->geometry().top());
    setTestingMode(false);
}

void TestPreferences::screenshotUnderXvfb()
{
    DMX_REQUIRE_XVFB();
    QTemporaryDir dir;
    const QString output = TestSupport::screenshotPath(QStringLiteral("preferences.png"), dir.path());
    const QString note = dir.filePath(QStringLiteral("link.txt"));
    // The three arguments bring the child's argc to 4, the least that main() accepts for child
    // mode. The screen is 1000 by 900 pixels with 24-bit colour.
    QVERIFY(TestSupport::runUnderXvfb(QStringLiteral("1000x900x24"), {QString::fromLatin1(ChildSwitch), output, note}));
    const QImage shot(output);
    QVERIFY(!shot.isNull());
    QFile file(note);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The child writes one line with x, y, width and height; "12 40 150 20" would mean a link 150
    // wide and 20 high at 12, 40.
    const QList<QByteArray> parts = file.readAll().trimmed().split(' ');
    QCOMPARE(parts.size(), 4);
    const QRect link(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt());
    QVERIFY(shot.rect().contains(link));
    // The about link is drawn in the link colour.
    QVERIFY(TestSupport::pixelsNear(shot, link, QColor(0x16, 0x7e, 0xee), 60) > 3);
}

namespace {

// Runs in the child process. Each failing step has its own exit code: 2 when the window does not
// appear, 3 when the note cannot be opened, 4 when the picture cannot be saved.
int runChild(const QString& output, const QString& note)
{
    PreferencesDialog dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 2;
    QTest::qWait(300);
    auto* link = dialog.findChild<CoIconButton*>(QStringLiteral("aboutLink"));
    // Global coordinates are needed because the picture below covers the whole screen and not just
    // the dialog.
    const QRect rect(link->mapToGlobal(QPoint(0, 0)), link->size());
    QFile file(note);
    if (!file.open(QIODevice::WriteOnly))
        return 3;
    // The stream is a temporary, so it flushes into the file at the end of this statement, before
    // the file is closed.
    QTextStream(&file) << rect.x() << ' ' << rect.y() << ' ' << rect.width() << ' ' << rect.height() << '\n';
    file.close();
    // Window id 0 stands for the entire screen.
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    return shot.save(output) ? 0 : 4;
}

} // namespace

int main(int argc, char** argv)
{
    // No OpenCL vendor is installed for this run, so the GPU road has no device.
    QTemporaryDir vendors;
    // Set before the application and its libraries start, so that the loader finds this folder
    // when it first looks. The folder lasts until main() returns.
    qputenv("OCL_ICD_VENDORS", QFile::encodeName(vendors.path()));
    // The stores of this run live in a folder of its own, also when started by hand.
    static QTemporaryDir home;
    // The child inherits the parent's variables and must keep them, so only a normal run sets new
    // ones. Testing argc first means argv[1] is read only when it exists.
    if (argc < 4 || qstrcmp(argv[1], ChildSwitch) != 0) {
        // Each variable gets a subfolder named after itself, which keeps data, configuration and
        // cache apart.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(home.path() + QLatin1Char('/') + QLatin1String(name)));
    }
    return TestSupport::mainWithScreenshotChild<TestPreferences>(argc, argv, ChildSwitch, runChild, nullptr,
                                                                 loadProgramResources);
}

#include "tst_preferences.moc"
