/*
 * Tests a key/value store that keeps settings in a cache and writes them to an SQLite table, on a
 * timer, on request or when it is destroyed. Each test gets an empty data folder, and the file is
 * inspected through a second connection, so cached and stored state can be told apart. Deleting
 * the store object stands in for a program restart, as the next static call creates it again. The
 * same executable also runs as a child process for the test that outlives an application object.
 */
#include "TestSupport.h"
#include "common/shell/AppLog.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <unistd.h>

namespace {

// Receives the store's queued change calls.
class Listener : public QObject {
    Q_OBJECT
public:
    // In order of delivery, with the key as the store passed it and the variant's type untouched,
    // so tests can check both.
    QList<QPair<QString, QVariant>> calls;

public slots:
    // The tests connect nothing themselves; handing the object to addListener is enough for this
    // slot to be called.
    void configChanged(QString key, QVariant value) { calls.append(qMakePair(key, value)); }
};

// One row as the table holds it. When found is false the other members are empty and mean nothing.
struct Row {
    bool found = false;
    QString category;
    QString name;
    QVariant value;
    // Kept apart from the value because a variant converts freely: text "3" and a number 3 would
    // look alike, as would null and empty text.
    QString type; // SQLite's typeof(VALUE)
};

// Relies on the store being a direct child of the application object. Returns null when no call
// has created one yet or after a restart.
CoConfigStore* currentStore()
{
    return QCoreApplication::instance()->findChild<CoConfigStore*>(QString(), Qt::FindDirectChildrenOnly);
}

// Stands for quitting and starting again: the store flushes, and the next call makes a new one.
void restartStore()
{
    // Deleting null does nothing, so this may be called when no store exists, as init() does for
    // the first test.
    delete currentStore();
}

QString configFile()
{
    return appDataPath() + QStringLiteral("/config.sqlite");
}

// Runs statements on the store's file through a connection of its own.
template <typename Fn>
void withTable(Fn fn)
{
    // One fixed connection name serves all callers, so calls must not be nested: a function passed
    // in must not call tableRow() or rowCount().
    const QString name = QStringLiteral("tst_configstore_peer");
    {
        // The inner block makes the database handle go away before removeDatabase. Qt complains
        // about a connection that is still in use, so queries made in fn must not outlive it
        // either.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(configFile());
        // QVERIFY returns from the enclosing function without a value, which is why withTable
        // returns void and its callers pass results out through captured variables.
        QVERIFY(db.open());
        fn(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The comparison follows the collation of the columns, so any ASCII spelling of a key finds its
// row. The returned category and name are the stored spelling, not the one asked for.
Row tableRow(const QString& category, const QString& name)
{
    Row row;
    withTable([&](QSqlDatabase& db) {
        QSqlQuery query(db);
        query.prepare(QStringLiteral(
            "SELECT CATEGORY, NAME, VALUE, typeof(VALUE) FROM CONFIG WHERE CATEGORY=? AND NAME=?"));
        query.addBindValue(category);
        query.addBindValue(name);
        if (query.exec() && query.next()) {
            row.found = true;
            row.category = query.value(0).toString();
            row.name = query.value(1).toString();
            row.value = query.value(2);
            row.type = query.value(3).toString();
        }
    });
    return row;
}

int rowCount()
{
    // Stays -1 if the file cannot be opened or the table is missing, so a failure is not mistaken
    // for an empty table.
    int count = -1;
    withTable([&](QSqlDatabase& db) {
        QSqlQuery query(db);
        if (query.exec(QStringLiteral("SELECT COUNT(*) FROM CONFIG")) && query.next())
            count = query.value(0).toInt();
    });
    return count;
}

void execOnTable(const QString& sql)
{
    withTable([&](QSqlDatabase& db) {
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(sql));
    });
}

// The VARCHAR value column has text affinity: SQLite turns a number into text on storing it, while
// blobs and nulls keep their kind. NOCASE on both key columns makes the primary key ignore ASCII
// case, so two spellings share a row.
const char* const CreateTable =
    "CREATE TABLE IF NOT EXISTS CONFIG (CATEGORY VARCHAR COLLATE NOCASE NOT NULL,"
    "NAME     VARCHAR COLLATE NOCASE NOT NULL,VALUE    VARCHAR,PRIMARY KEY(CATEGORY, NAME) )";

} // namespace

class TestConfigStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshStoreCachesThenReadsTable();
    void valuesSurviveRestart();
    void destructorFlushes();
    void storeIsChildOfApplicationWithTimer();
    void timerFlushes();
    void keysAreCaseInsensitive();
    void typedGetters_data();
    void typedGetters();
    void nullValues();
    void byteArrayIsBlob();
    void listenersAreQueuedWithWritersType();
    void equalCachedValueIsSilent();
    void uncachedEqualValueRewrites();
    void destroyedListenerIsDropped();
    void twoWayLinkWritesEachOnce();
    void mapEncoding();
    void mapParsing_data();
    void mapParsing();
    void emptyMapIsEmptyText();
    void keyWithoutSlashStaysInCache();
    void cleanEntriesDroppedAtFlush();
    void failedWriteKeptAndRetried();
    void resetThenRestartGivesEmptyTable();
    void brokenStoreRunsOnDefaults_data();
    void brokenStoreRunsOnDefaults();
    void damagedStoreIsMovedAside_data();
    void damagedStoreIsMovedAside();
    void flushIsOneTransaction();
    void firstUseFromWorkerThread();
    void concurrentUse();
    void survivesApplicationObject();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestConfigStore::initTestCase()
{
    // With no organization name the data path has one folder less: the base folder followed
    // directly by the application name, as init() checks.
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
}

void TestConfigStore::init()
{
    // Any store left over must close before the folder changes, since it would otherwise keep its
    // connection to the old file.
    restartStore();
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    // Qt looks up this variable when it is asked for the path, so a new value redirects the next
    // store that is opened. Child processes inherit it too.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->path()));
    QCOMPARE(appDataPath(), m_dir->path() + QStringLiteral("/DuskmeadowX"));
}

void TestConfigStore::cleanup()
{
    // The store flushes when deleted, so it goes while its folder still exists. The reset after it
    // removes the folder and its files.
    restartStore();
    m_dir.reset();
}

void TestConfigStore::freshStoreCachesThenReadsTable()
{
    // The default comes back unchanged. This first call also creates the store and its file,
    // although it only reads.
    QCOMPARE(CoConfigStore::value(QStringLiteral("Viewer/Sort"), 7), QVariant(7));
    QVERIFY(QFile::exists(configFile()));

    QVERIFY(CoConfigStore::setValue(QStringLiteral("Viewer/Sort"), 3));
    const QVariant cached = CoConfigStore::value(QStringLiteral("Viewer/Sort"));
    // Before a flush the value keeps the type it was written with, and the table knows nothing of
    // it yet.
    QCOMPARE(cached.userType(), int(QMetaType::Int));
    QCOMPARE(cached.toInt(), 3);
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("Viewer/Sort"), -1), 3);
    QVERIFY(!tableRow(QStringLiteral("Viewer"), QStringLiteral("Sort")).found);

    CoConfigStore::flushNow();
    const Row row = tableRow(QStringLiteral("Viewer"), QStringLiteral("Sort"));
    QVERIFY(row.found);
    QCOMPARE(row.type, QStringLiteral("text"));
    QCOMPARE(row.value.toString(), QStringLiteral("3"));

    const QVariant stored = CoConfigStore::value(QStringLiteral("Viewer/Sort"));
    // The flush dropped the cached entry, so this read comes from the table and returns text.
    // Callers who need a number should use the typed getters, which give 3 in both states.
    QCOMPARE(stored.userType(), int(QMetaType::QString));
    QCOMPARE(stored.toString(), QStringLiteral("3"));
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("Viewer/Sort"), -1), 3);
}

void TestConfigStore::valuesSurviveRestart()
{
    QVERIFY(CoConfigStore::setValue(QStringLiteral("MainWindow/LastTab"), 2));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("System/Language"), QStringLiteral("en")));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Editor/Resize.LastUsedType"), true));
    CoConfigStore* first = currentStore();
    QVERIFY(first);

    restartStore();
    // Nothing recreates the store by itself; it reappears with the next call, here the intValue
    // below.
    QVERIFY(!currentStore());

    QCOMPARE(CoConfigStore::intValue(QStringLiteral("MainWindow/LastTab")), 2);
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("System/Language")), QStringLiteral("en"));
    QCOMPARE(CoConfigStore::value(QStringLiteral("Editor/Resize.LastUsedType")).toBool(), true);
    QVERIFY(currentStore());

    // The key is divided at the slash only. A dot belongs to the name, so the category is Editor
    // and the name is Resize.LastUsedType.
    const Row row = tableRow(QStringLiteral("Editor"), QStringLiteral("Resize.LastUsedType"));
    QCOMPARE(row.name, QStringLiteral("Resize.LastUsedType"));
    // A bool is stored as "1" or "0", not as "true" or "false".
    QCOMPARE(row.value.toString(), QStringLiteral("1"));
}

void TestConfigStore::destructorFlushes()
{
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Common/ActualPixelScale"), 0.5));
    // Shows that the value was still only in memory, so the row found after the restart must come
    // from the destructor.
    QVERIFY(!tableRow(QStringLiteral("Common"), QStringLiteral("ActualPixelScale")).found);
    restartStore();
    const Row row = tableRow(QStringLiteral("Common"), QStringLiteral("ActualPixelScale"));
    QVERIFY(row.found);
    QCOMPARE(row.value.toString(), QStringLiteral("0.5"));
}

void TestConfigStore::storeIsChildOfApplicationWithTimer()
{
    CoConfigStore::value(QStringLiteral("A/b"));
    CoConfigStore* store = currentStore();
    QVERIFY(store);
    // Being a child of the application ties the store's lifetime to it: destroying the application
    // object deletes the store, which then flushes.
    QCOMPARE(store->parent(), QCoreApplication::instance());
    QTimer* timer = store->findChild<QTimer*>();
    QVERIFY(timer);
    // In milliseconds, so values written since the last flush are at risk for up to 15 seconds if
    // the process dies.
    QCOMPARE(timer->interval(), 15000);
    QVERIFY(!timer->isSingleShot());
    QVERIFY(timer->isActive());
}

void TestConfigStore::timerFlushes()
{
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Viewer/Sort"), 4));
    QTimer* timer = currentStore()->findChild<QTimer*>();
    QVERIFY(timer);
    // Emits the timer's signal by name, which runs whatever is connected to it without waiting 15
    // seconds.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
    QCOMPARE(tableRow(QStringLiteral("Viewer"), QStringLiteral("Sort")).value.toString(),
             QStringLiteral("4"));
}

void TestConfigStore::keysAreCaseInsensitive()
{
    QVERIFY(CoConfigStore::setValue(QStringLiteral("MainWindow/LastTab"), 1));
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("mainwindow/lasttab")), 1);
    // Hits the entry cached under the other spelling and replaces it. If the cache told the two
    // apart, both would be flushed.
    QVERIFY(CoConfigStore::setValue(QStringLiteral("mainwindow/lasttab"), 2));
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("MAINWINDOW/LASTTAB")), 2);
    CoConfigStore::flushNow();

    QCOMPARE(rowCount(), 1);
    Row row = tableRow(QStringLiteral("MainWindow"), QStringLiteral("LastTab"));
    // The row carries the spelling of the last write.
    QCOMPARE(row.category, QStringLiteral("mainwindow"));
    QCOMPARE(row.name, QStringLiteral("lasttab"));
    QCOMPARE(row.value.toString(), QStringLiteral("2"));

    // The table side: a row read under another spelling after a restart.
    QVERIFY(CoConfigStore::setValue(QStringLiteral("MainWindow/LastTab"), 5));
    restartStore();
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("mAiNwInDoW/lAsTtAb")), 5);
    QCOMPARE(rowCount(), 1);
    row = tableRow(QStringLiteral("mainwindow"), QStringLiteral("lasttab"));
    // Writing as "MainWindow/LastTab" changed the spelling back, and the odd spelling used for the
    // read left no trace in the row.
    QCOMPARE(row.category, QStringLiteral("MainWindow"));
}

void TestConfigStore::typedGetters_data()
{
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("storedText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<uint>("asUInt");
    // The expected columns hold what the typed getters return once the value has been stored as
    // text and read again.
    QTest::addColumn<double>("asDouble");

    // -7 / 77u / -0.25 are the callers' defaults: they show where a conversion fails.
    QTest::newRow("bool true") << QVariant(true) << "1" << "1" << 1 << 1u << 1.0;
    QTest::newRow("bool false") << QVariant(false) << "0" << "0" << 0 << 0u << 0.0;
    // QVariant's text-to-int conversion wraps instead of failing.
    QTest::newRow("white rgba") << QVariant(4294967295u) << "4294967295" << "4294967295" << -1
                                << 4294967295u << 4294967295.0;
    // Neither integer getter rounds "0.5": the text is not a whole number, so both give their
    // defaults, -7 and 77.
    QTest::newRow("half") << QVariant(0.5) << "0.5" << "0.5" << -7 << 77u << 0.5;
    // A minus sign makes the unsigned conversion fail, hence 77, while int and double read it
    // normally.
    QTest::newRow("negative") << QVariant(-3) << "-3" << "-3" << -3 << 77u << -3.0;
    QTest::newRow("literal") << QVariant(QStringLiteral("viewer.full")) << "viewer.full"
                             << "viewer.full" << -7 << 77u << -0.25;
    // Includes a character outside the basic plane, which takes two UTF-16 units and four UTF-8
    // bytes.
    QTest::newRow("unicode") << QVariant(QStringLiteral("Fotos \u00e9t\u00e9 \U0001F600"))
                             << QStringLiteral("Fotos \u00e9t\u00e9 \U0001F600")
                             << QStringLiteral("Fotos \u00e9t\u00e9 \U0001F600") << -7 << 77u
                             << -0.25;
}

void TestConfigStore::typedGetters()
{
    QFETCH(QVariant, written);
    QFETCH(QString, storedText);
    QFETCH(QString, text);
    QFETCH(int, asInt);
    QFETCH(uint, asUInt);
    QFETCH(double, asDouble);

    const QString key = QStringLiteral("Test/Value");
    QVERIFY(CoConfigStore::setValue(key, written));
    // Forces the reads below to go through the table. Without it the cached variant would answer
    // with its original type.
    restartStore();

    QCOMPARE(tableRow(QStringLiteral("Test"), QStringLiteral("Value")).value.toString(), storedText);
    QCOMPARE(CoConfigStore::value(key).userType(), int(QMetaType::QString));
    // Holds for text as well: a string is false only when it is empty, "0" or "false", so "0.5"
    // and "viewer.full" are true like the values written.
    QCOMPARE(CoConfigStore::value(key).toBool(), written.toBool());
    QCOMPARE(CoConfigStore::stringValue(key, QStringLiteral("def")), text);
    QCOMPARE(CoConfigStore::intValue(key, -7), asInt);
    QCOMPARE(CoConfigStore::uintValue(key, 77u), asUInt);
    QCOMPARE(CoConfigStore::doubleValue(key, -0.25), asDouble);

    // Absent keys give each caller's own default.
    const QString absent = QStringLiteral("Test/Absent");
    QCOMPARE(CoConfigStore::value(absent, QStringLiteral("d")), QVariant(QStringLiteral("d")));
    QCOMPARE(CoConfigStore::stringValue(absent, QStringLiteral("def")), QStringLiteral("def"));
    QCOMPARE(CoConfigStore::intValue(absent, -7), -7);
    QCOMPARE(CoConfigStore::uintValue(absent, 77u), 77u);
    QCOMPARE(CoConfigStore::doubleValue(absent, -0.25), -0.25);
}

void TestConfigStore::nullValues()
{
    const QString key = QStringLiteral("ExplorerWidget/Location");
    // A real value is stored first, so the null written after the restart has to replace a row
    // rather than add one.
    QVERIFY(CoConfigStore::setValue(key, QByteArray("abc")));
    restartStore();
    QVERIFY(CoConfigStore::setValue(key, QByteArray()));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Test/Invalid"), QVariant()));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Test/NullString"), QString()));
    restartStore();

    // A null byte array, an invalid variant and a null string: three kinds of nothing that must
    // all end as an SQL null.
    const QStringList keys = {key, QStringLiteral("Test/Invalid"), QStringLiteral("Test/NullString")};
    for (const QString& k : keys) {
        // Splits at the first slash, as in "Test/Invalid" into "Test" and "Invalid".
        const int slash = k.indexOf(QLatin1Char('/'));
        const Row row = tableRow(k.left(slash), k.mid(slash + 1));
        // Writing null does not remove the row. The key stays present, which decides whether
        // defaults apply below.
        QVERIFY2(row.found, qPrintable(k));
        QCOMPARE(row.type, QStringLiteral("null"));

        // Found, so the default is not used, but not a number either.
        const QVariant v = CoConfigStore::value(k, QStringLiteral("default"));
        QVERIFY(v.isNull());
        QCOMPARE(v.userType(), int(QMetaType::QString));
        // Null and empty strings compare equal, so this proves only that the default was not used.
        QCOMPARE(CoConfigStore::stringValue(k, QStringLiteral("default")), QString());
        // The typed number getters do fall back, because a null text does not convert to a number.
        QCOMPARE(CoConfigStore::intValue(k, 5), 5);
        QCOMPARE(CoConfigStore::uintValue(k, 6u), 6u);
        QCOMPARE(CoConfigStore::doubleValue(k, 1.5), 1.5);
    }
}

void TestConfigStore::byteArrayIsBlob()
{
    QByteArray bytes;
    // Since 7 has no common factor with 256, the low bytes run through all 256 values, twice in
    // 512 steps. Zero bytes therefore appear in the middle too, at 0 and 256.
    for (int i = 0; i < 512; ++i)
        bytes.append(char(i * 7));
    // A final zero byte would be lost if the data were ever handled as a C string.
    bytes.append('\0');
    const QString key = QStringLiteral("MainWindow/Geometry");
    QVERIFY(CoConfigStore::setValue(key, bytes));
    CoConfigStore::flushNow();

    const Row row = tableRow(QStringLiteral("MainWindow"), QStringLiteral("Geometry"));
    QCOMPARE(row.type, QStringLiteral("blob"));
    QCOMPARE(row.value.toByteArray(), bytes);

    // Byte arrays keep their type through the table, unlike numbers, which return as text.
    QCOMPARE(CoConfigStore::value(key).userType(), int(QMetaType::QByteArray));
    QCOMPARE(CoConfigStore::value(key).toByteArray(), bytes);
    restartStore();
    QCOMPARE(CoConfigStore::value(key).toByteArray(), bytes);
}

void TestConfigStore::listenersAreQueuedWithWritersType()
{
    Listener sortListener;
    Listener scaleListener;
    CoConfigStore::addListener(QStringLiteral("Viewer/Sort"), &sortListener);
    CoConfigStore::addListener(QStringLiteral("common/actualpixelscale"), &scaleListener);
    // The store records the key on the listener as a dynamic property, spelled as it was when
    // registered.
    QCOMPARE(sortListener.property("CoConfig.ListenerKey").toString(), QStringLiteral("Viewer/Sort"));

    QVERIFY(CoConfigStore::setValue(QStringLiteral("VIEWER/SORT"), 3));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Common/ActualPixelScale"), QStringLiteral("1")));
    // Still empty right after the writes: the calls are queued and wait for the event loop, so a
    // listener never runs inside setValue.
    QVERIFY(sortListener.calls.isEmpty());
    QVERIFY(scaleListener.calls.isEmpty());

    QTRY_COMPARE(sortListener.calls.size(), 1);
    QTRY_COMPARE(scaleListener.calls.size(), 1);
    // The listener gets the key in its own spelling, not the writer's "VIEWER/SORT", so it can
    // compare the key directly.
    QCOMPARE(sortListener.calls.at(0).first, QStringLiteral("Viewer/Sort"));
    // The value has the writer's type, an int here and a string for the other listener, although
    // the table will hold text for both.
    QCOMPARE(sortListener.calls.at(0).second.userType(), int(QMetaType::Int));
    QCOMPARE(sortListener.calls.at(0).second.toInt(), 3);
    QCOMPARE(scaleListener.calls.at(0).first, QStringLiteral("common/actualpixelscale"));
    QCOMPARE(scaleListener.calls.at(0).second.userType(), int(QMetaType::QString));

    // A listener is told of a change written after a flush too.
    CoConfigStore::flushNow();
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Viewer/Sort"), 4.5));
    QTRY_COMPARE(sortListener.calls.size(), 2);
    QCOMPARE(sortListener.calls.at(1).second.userType(), int(QMetaType::Double));
}

void TestConfigStore::equalCachedValueIsSilent()
{
    Listener listener;
    CoConfigStore::addListener(QStringLiteral("A/b"), &listener);
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/b"), QStringLiteral("1")));
    QTRY_COMPARE(listener.calls.size(), 1);
    CoConfigStore::flushNow();

    // This read is needed: the flush emptied the cache, and setValue can only recognise an equal
    // value that is cached.
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("A/b")), QStringLiteral("1")); // cached, clean
    // Changes the row behind the store's back. If the equal write below reached the table, the 9
    // would be overwritten.
    execOnTable(QStringLiteral("UPDATE CONFIG SET VALUE='9' WHERE CATEGORY='A'"));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("a/B"), QStringLiteral("1")));
    CoConfigStore::flushNow();
    // Gives a queued call time to arrive; checking at once would pass even if one were on its way.
    QTest::qWait(20);
    QCOMPARE(listener.calls.size(), 1);
    const Row row = tableRow(QStringLiteral("A"), QStringLiteral("b"));
    QCOMPARE(row.value.toString(), QStringLiteral("9"));
    QCOMPARE(row.category, QStringLiteral("A"));
}

void TestConfigStore::uncachedEqualValueRewrites()
{
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/b"), QStringLiteral("1")));
    restartStore();

    Listener listener;
    CoConfigStore::addListener(QStringLiteral("A/b"), &listener);
    // The stored text is the same, but nothing is cached after the restart, so this counts as a
    // change: the listener is called and the row takes the new spelling "a/B".
    QVERIFY(CoConfigStore::setValue(QStringLiteral("a/B"), QStringLiteral("1")));
    QTRY_COMPARE(listener.calls.size(), 1);
    CoConfigStore::flushNow();
    const Row row = tableRow(QStringLiteral("A"), QStringLiteral("b"));
    QCOMPARE(row.category, QStringLiteral("a"));
    QCOMPARE(row.name, QStringLiteral("B"));
}

void TestConfigStore::destroyedListenerIsDropped()
{
    Listener* first = new Listener;
    Listener second;
    CoConfigStore::addListener(QStringLiteral("Common/ActualPixelScale"), first);
    CoConfigStore::addListener(QStringLiteral("Common/ActualPixelScale"), &second);
    QPointer<Listener> guard(first);

    // Deleted without being unregistered; no such call is needed before a listener is destroyed.
    delete first;
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Common/ActualPixelScale"), 2));
    QTRY_COMPARE(second.calls.size(), 1);

    // Deleted between the queued call and its delivery: never called.
    Listener* late = new Listener;
    CoConfigStore::addListener(QStringLiteral("Common/ActualPixelScale"), late);
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Common/ActualPixelScale"), 3));
    // At this point a call is already queued for it. Qt discards events posted to a destroyed
    // object, so the delivery simply does not happen.
    delete late;
    QTRY_COMPARE(second.calls.size(), 2);
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Common/ActualPixelScale"), 4));
    // The remaining listener has seen 2, 3 and 4, so the loss of its neighbours cost it nothing.
    QTRY_COMPARE(second.calls.size(), 3);
    QVERIFY(guard.isNull());
}

void TestConfigStore::twoWayLinkWritesEachOnce()
{
    // The two links form a ring. One write must travel to the other key and stop there instead of
    // going round for ever.
    CoConfigStore::linkKeys(QStringLiteral("Viewer/Sort"), QStringLiteral("ExplorerWidget/List.Sort"));
    CoConfigStore::linkKeys(QStringLiteral("ExplorerWidget/List.Sort"), QStringLiteral("Viewer/Sort"));
    Listener viewer;
    Listener explorer;
    CoConfigStore::addListener(QStringLiteral("Viewer/Sort"), &viewer);
    CoConfigStore::addListener(QStringLiteral("ExplorerWidget/List.Sort"), &explorer);

    QVERIFY(CoConfigStore::setValue(QStringLiteral("viewer/sort"), 2));
    QTRY_COMPARE(viewer.calls.size(), 1);
    QTRY_COMPARE(explorer.calls.size(), 1);
    // Leaves time for surplus calls, which a check right after the first delivery would miss.
    QTest::qWait(20);
    QCOMPARE(viewer.calls.size(), 1);
    QCOMPARE(explorer.calls.size(), 1);
    QCOMPARE(explorer.calls.at(0).first, QStringLiteral("ExplorerWidget/List.Sort"));
    QCOMPARE(explorer.calls.at(0).second, QVariant(2));

    QVERIFY(CoConfigStore::setValue(QStringLiteral("ExplorerWidget/List.Sort"), 5));
    QTRY_COMPARE(viewer.calls.size(), 2);
    QTRY_COMPARE(explorer.calls.size(), 2);
    restartStore();
    // Two keys, two rows: a link copies the value and does not turn one key into an alias of the
    // other.
    QCOMPARE(rowCount(), 2);
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("Viewer/Sort")), 5);
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("ExplorerWidget/List.Sort")), 5);
    // The link was spelled "ExplorerWidget/List.Sort": that spelling reaches the row.
    QCOMPARE(tableRow(QStringLiteral("explorerwidget"), QStringLiteral("list.sort")).category,
             QStringLiteral("ExplorerWidget"));
}

void TestConfigStore::mapEncoding()
{
    QVariantMap map;
    // Inserted before "a", yet written after it, because QVariantMap iterates in key order. The
    // text is therefore the same for equal maps.
    map.insert(QStringLiteral("b"), true);
    map.insert(QStringLiteral("a"), QStringLiteral("x y&z"));
    QVERIFY(CoConfigStore::setMapValue(QStringLiteral("Batch/Options"), map));
    // The space becomes %20 and the ampersand inside the value %26, which leaves a bare & free to
    // separate pairs. A bool inside a map is written as a word, unlike a bool stored on its own.
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Batch/Options")),
             QStringLiteral("a=x%20y%26z&b=true"));

    restartStore();
    QCOMPARE(tableRow(QStringLiteral("Batch"), QStringLiteral("Options")).value.toString(),
             QStringLiteral("a=x%20y%26z&b=true"));
    const QVariantMap read = CoConfigStore::mapValue(QStringLiteral("Batch/Options"));
    QCOMPARE(read.size(), 2);
    // Types are not kept in the encoded text, so each value returns as a string, the former bool
    // as "true".
    QCOMPARE(read.value(QStringLiteral("a")).userType(), int(QMetaType::QString));
    QCOMPARE(read.value(QStringLiteral("a")).toString(), QStringLiteral("x y&z"));
    QCOMPARE(read.value(QStringLiteral("b")).userType(), int(QMetaType::QString));
    QCOMPARE(read.value(QStringLiteral("b")).toString(), QStringLiteral("true"));

    // Unreserved characters stay, everything else (UTF-8) is %XX in upper case.
    QVariantMap wide;
    // The accented letter is two UTF-8 bytes and gives %C3%A9. The percent sign must itself be
    // escaped, to %25, or decoding would not give the original back.
    wide.insert(QStringLiteral("k\u00e9y=1"), QStringLiteral("A-z.0_9~%+/"));
    QVERIFY(CoConfigStore::setMapValue(QStringLiteral("Batch/Wide"), wide));
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("Batch/Wide")),
             QStringLiteral("k%C3%A9y%3D1=A-z.0_9~%25%2B%2F"));
    QCOMPARE(CoConfigStore::mapValue(QStringLiteral("Batch/Wide")), wide);
}

void TestConfigStore::mapParsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariantMap>("expected");

    QTest::newRow("junk and empty parts")
        << "a=1&&junk&c=" << QVariantMap{{"a", QStringLiteral("1")}, {"c", QStringLiteral("")}};
    QTest::newRow("empty text") << "" << QVariantMap();
    QTest::newRow("later pair wins") << "a=1&a=2" << QVariantMap{{"a", QStringLiteral("2")}};
    // A part with more than one equals sign is not split at the first one but skipped whole.
    QTest::newRow("two equals skipped") << "a==b&c=d" << QVariantMap{{"c", QStringLiteral("d")}};
    QTest::newRow("utf-8") << "k%C3%A9y=v%C3%A4l"
                           << QVariantMap{{QStringLiteral("k\u00e9y"), QStringLiteral("v\u00e4l")}};
    QTest::newRow("empty key") << "=v" << QVariantMap{{QString(), QStringLiteral("v")}};
}

void TestConfigStore::mapParsing()
{
    QFETCH(QString, text);
    QFETCH(QVariantMap, expected);

    const QVariantMap fallback{{"default", QStringLiteral("yes")}};
    // Nothing is stored yet, so the fallback is returned. This contrasts with the read after the
    // write, where even unusable text counts as present.
    QCOMPARE(CoConfigStore::mapValue(QStringLiteral("Batch/Options"), fallback), fallback);
    QVERIFY(CoConfigStore::setValue(QStringLiteral("Batch/Options"), text));
    restartStore();
    const QVariantMap read = CoConfigStore::mapValue(QStringLiteral("Batch/Options"), fallback);
    QCOMPARE(read, expected);
    for (const QVariant& v : read)
        QCOMPARE(v.userType(), int(QMetaType::QString));
}

void TestConfigStore::emptyMapIsEmptyText()
{
    QVERIFY(CoConfigStore::setMapValue(QStringLiteral("Batch/Options"), QVariantMap()));
    restartStore();
    const Row row = tableRow(QStringLiteral("Batch"), QStringLiteral("Options"));
    // Text rather than null, so an empty map differs in the table from a value that was never
    // meaningful.
    QCOMPARE(row.type, QStringLiteral("text"));
    const QVariantMap fallback{{"default", QStringLiteral("yes")}};
    // The key exists, so the empty map wins over the fallback. A caller can thus store "no
    // options" on purpose.
    QCOMPARE(CoConfigStore::mapValue(QStringLiteral("Batch/Options"), fallback), QVariantMap());
}

void TestConfigStore::keyWithoutSlashStaysInCache()
{
    Listener listener;
    CoConfigStore::addListener(QStringLiteral("NoCategory"), &listener);
    QVERIFY(CoConfigStore::setValue(QStringLiteral("NoCategory"), 1));
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("nocategory"), -1), 1);
    // Listeners are served from the write itself, whether or not the key can ever be stored.
    QTRY_COMPARE(listener.calls.size(), 1);
    CoConfigStore::flushNow();
    // Without a slash there is no category to store under. The flush drops the entry instead of
    // keeping it for a retry, so the value lasts only until then.
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("NoCategory"), -1), -1);
    QCOMPARE(rowCount(), 0);
}

void TestConfigStore::cleanEntriesDroppedAtFlush()
{
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/b"), QStringLiteral("old")));
    CoConfigStore::flushNow();
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("A/b")), QStringLiteral("old"));
    // Only a second connection can show the difference here, as the store does not notice outside
    // changes while it has a cached value.
    execOnTable(QStringLiteral("UPDATE CONFIG SET VALUE='new'"));
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("A/b")), QStringLiteral("old")); // cached
    // Nothing is waiting to be written, yet the flush still empties the cache, so the next read
    // picks up the new row.
    CoConfigStore::flushNow();
    QCOMPARE(CoConfigStore::stringValue(QStringLiteral("A/b")), QStringLiteral("new"));
}

void TestConfigStore::failedWriteKeptAndRetried()
{
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/stored"), 1));
    CoConfigStore::flushNow();
    QVERIFY(CoConfigStore::reset());
    // The earlier flush had removed the value from the cache, so with the table dropped only the
    // default is left.
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/stored"), -1), -1);

    // The table is gone: the write fails and the value stays readable, still dirty.
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/later"), 5));
    CoConfigStore::flushNow();
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/later"), -1), 5);
    // A second failure, to show that the value is not given up after one retry.
    CoConfigStore::flushNow();
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/later"), -1), 5);

    // Once the table is back, the next flush writes it.
    execOnTable(QString::fromLatin1(CreateTable));
    // Creating the table alone brings nothing back; the waiting value arrives with the next flush.
    QCOMPARE(rowCount(), 0);
    CoConfigStore::flushNow();
    QCOMPARE(tableRow(QStringLiteral("A"), QStringLiteral("later")).value.toString(),
             QStringLiteral("5"));
    // Only the pending value is written. "A/stored" was already clean when its table was dropped,
    // so it is gone for good.
    QCOMPARE(rowCount(), 1);
}

void TestConfigStore::resetThenRestartGivesEmptyTable()
{
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/b"), 1));
    CoConfigStore::flushNow();
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/b")), 1); // cached before the reset
    QVERIFY(CoConfigStore::reset());
    // reset() drops the table but leaves the cache alone, so a value read earlier stays visible
    // until the store restarts.
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/b"), -1), 1);
    QVERIFY(!CoConfigStore::reset()); // nothing left to drop

    restartStore();
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/b"), -1), -1);
    // The cached 1 was clean, so the destructor did not write it back. The new store created the
    // table again, which is why the count is 0 and not -1.
    QCOMPARE(rowCount(), 0);
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/b"), 2));
    restartStore();
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/b"), -1), 2);
}

void TestConfigStore::brokenStoreRunsOnDefaults_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder named config.sqlite") << "folder";
    QTest::newRow("data folder not creatable") << "blocked";
    QTest::newRow("unreadable file") << "unreadable";
}

void TestConfigStore::brokenStoreRunsOnDefaults()
{
    QFETCH(QString, kind);

    QVERIFY(QDir().mkpath(appDataPath()));
    if (kind == QLatin1String("folder")) {
        // A folder stands where the database file should be, so SQLite cannot open it.
        QVERIFY(QDir().mkpath(configFile()));
    } else if (kind == QLatin1String("blocked")) {
        // The data folder's parent is a plain file: the folder cannot be made.
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The data path now runs through a plain file, so no folder can be created below it.
        // init() sets the variable anew for the next test.
        qputenv("XDG_DATA_HOME", QFile::encodeName(blocker.fileName()));
    } else {
        // The super-user can read a file whatever its permissions, so the case would not arise.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the super-user");
        QVERIFY(CoConfigStore::setValue(QStringLiteral("A/b"), 1));
        // The store must close before the permissions go, as an open connection would keep
        // working.
        restartStore();
        QVERIFY(QFile::setPermissions(configFile(), QFileDevice::Permissions()));
    }

    // Reads answer with the caller's default, so the program can go on without its settings.
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/b"), -1), -1);
    QCOMPARE(CoConfigStore::value(QStringLiteral("A/b"), QStringLiteral("d")),
             QVariant(QStringLiteral("d")));
    QCOMPARE(CoConfigStore::mapValue(QStringLiteral("A/map")), QVariantMap());
    // Whether a write is accepted is left open for the folder and unreadable cases. It must be
    // refused only when the data folder cannot be made.
    const bool accepted = CoConfigStore::setValue(QStringLiteral("A/c"), 7);
    if (kind == QLatin1String("blocked"))
        QVERIFY(!accepted);
    // Only what was accepted is readable, and only for this run.
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/c"), -1), accepted ? 7 : -1);
    CoConfigStore::flushNow();
    // The flush has nowhere to write to, and an accepted value must survive that failure in the
    // cache.
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/c"), -1), accepted ? 7 : -1);
    QVERIFY(!CoConfigStore::reset());
    restartStore();
    // Whatever was accepted lived in memory alone, so the restart loses it.
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/c"), -1), -1);
}

namespace {

// A file that cannot be opened and an empty one both give an empty array, so callers have to treat
// empty as failure.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates first, so no tail of a longer old file is left behind. A short write counts as
// failure.
bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A store of several pages, as bytes, with the given damage done to it.
QByteArray damagedStore(const QString& kind, int round)
{
    QByteArray noise;
    for (int i = 0; i < 4096; ++i)
        noise.append(char((i * 131 + 17 + round) & 0xff));
    if (kind == QLatin1String("garbage"))
        return noise;
    if (kind == QLatin1String("text"))
        return QByteArray("[General]\nViewer/Sort=3\n").repeated(40 + round);

    // 300 values of 100 characters make 30,000 bytes of text, well above the 16,384 bytes that
    // four pages take.
    for (int i = 0; i < 300; ++i)
        CoConfigStore::setValue(QStringLiteral("Fill/k%1").arg(i), QString(100, QLatin1Char('a' + i % 26)));
    // Deleting the store writes the values and closes the file, so the bytes read next are
    // complete.
    restartStore();
    QByteArray bytes = readAll(configFile());
    const int page = 4096;
    if (bytes.size() < 4 * page)
        return QByteArray();
    if (kind == QLatin1String("truncated"))
        return bytes.left(2 * page);
    // Page 1, with the schema, intact; every later page overwritten.
    for (int at = page; at < bytes.size(); at += noise.size())
        bytes.replace(at, qMin(noise.size(), bytes.size() - at), noise.left(bytes.size() - at));
    return bytes;
}

} // namespace

void TestConfigStore::damagedStoreIsMovedAside_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage bytes") << "garbage";
    QTest::newRow("a text file") << "text";
    QTest::newRow("truncated to two pages") << "truncated";
    QTest::newRow("later pages overwritten, page 1 intact") << "pages";
}

void TestConfigStore::damagedStoreIsMovedAside()
{
    QFETCH(QString, kind);
    const QString broken = configFile() + QStringLiteral(".broken");
    QVERIFY(QDir().mkpath(appDataPath()));

    // Twice: the second damaged file replaces the first one moved aside.
    for (int round = 0; round < 2; ++round) {
        const QByteArray damaged = damagedStore(kind, round);
        QVERIFY(!damaged.isEmpty());
        QVERIFY(writeAll(configFile(), damaged));

        // The first use meets the damaged file. It must answer the default, not fail, and leave a
        // store that can be written.
        QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/c"), -1), -1);
        QVERIFY(CoConfigStore::setValue(QStringLiteral("A/c"), 7 + round));
        restartStore();

        // Byte for byte the damaged input: the file was moved aside unaltered, and in round 1 it
        // replaced the copy from round 0.
        QCOMPARE(readAll(broken), damaged);
        QCOMPARE(TestSupport::sqliteIntegrity(configFile()), QStringLiteral("ok"));
        QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/c"), -1), 7 + round);
        // The number differs by round, 7 and then 8, so a row left from round 0 cannot satisfy
        // round 1.
        QCOMPARE(tableRow(QStringLiteral("A"), QStringLiteral("c")).value.toInt(), 7 + round);
        QVERIFY(logText().contains(QStringLiteral("config.sqlite is damaged: moved to config.sqlite.broken")));
        // The reads above opened a store again. It must be closed before the next round overwrites
        // the file.
        restartStore();
    }
}

void TestConfigStore::flushIsOneTransaction()
{
    // Opens the store so that the table exists; the trigger below could not be created otherwise.
    CoConfigStore::value(QStringLiteral("A/open"));
    // Makes SQLite refuse exactly one of the three rows. ABORT undoes only the failing statement,
    // so rows inserted before it would stay unless the flush rolls back as a whole.
    execOnTable(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON CONFIG WHEN NEW.NAME = 'bad' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/first"), 1));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/bad"), 2));
    QVERIFY(CoConfigStore::setValue(QStringLiteral("A/last"), 3));
    CoConfigStore::flushNow();
    // One refused write leaves the table as it was, and every value waiting.
    QCOMPARE(rowCount(), 0);
    // This value had no trouble of its own, but it was not stored, so it must still be waiting in
    // the cache.
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("A/last"), -1), 3);

    execOnTable(QStringLiteral("DROP TRIGGER refuse"));
    CoConfigStore::flushNow();
    // All three arrive in one retry once the obstacle is gone, the refused one included.
    QCOMPARE(rowCount(), 3);
    QCOMPARE(tableRow(QStringLiteral("A"), QStringLiteral("bad")).value.toInt(), 2);
}

void TestConfigStore::firstUseFromWorkerThread()
{
    // The point is lost if a store already exists, since the worker would then only use it, not
    // create it.
    QVERIFY(!currentStore());
    QThread* worker = QThread::create([] {
        CoConfigStore::setValue(QStringLiteral("Worker/Value"), 11);
    });
    worker->start();
    // The main thread blocks here without running its event loop, so setValue must finish without
    // any help from it.
    QVERIFY(worker->wait(5000));
    delete worker;

    CoConfigStore* store = currentStore();
    QVERIFY(store);
    // Created by the worker but owned by the main thread. The worker has ended, and an object left
    // with it would get no more timer events.
    QCOMPARE(store->thread(), QCoreApplication::instance()->thread());
    QTimer* timer = store->findChild<QTimer*>();
    QVERIFY(timer);
    // A timer has to be started from its own thread, so it may become active only once the main
    // event loop runs. Hence the retrying check.
    QTRY_VERIFY(timer->isActive());
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("Worker/Value")), 11);
}

void TestConfigStore::concurrentUse()
{
    const int threads = 6;
    const int perThread = 50;
    QList<QThread*> workers;
    for (int t = 0; t < threads; ++t) {
        workers.append(QThread::create([t] {
            for (int i = 0; i < perThread; ++i) {
                // The thread number is part of the key, so no two threads write the same one and
                // each can predict what it reads.
                const QString key = QStringLiteral("T%1/k%2").arg(t).arg(i);
                CoConfigStore::setValue(key, i);
                // Another thread may flush between the write and this read. The value must be
                // visible all the same, from the cache or from the table.
                if (CoConfigStore::intValue(key, -1) != i)
                    qFatal("value not visible to its writer");
                // True at 0, 10, 20, 30 and 40, which makes five flushes per thread and 30 in all,
                // mixed with the writes of the others.
                if (i % 10 == 0)
                    CoConfigStore::flushNow();
            }
        }));
    }
    for (QThread* w : workers)
        w->start();
    for (QThread* w : workers) {
        QVERIFY(w->wait(20000));
        delete w;
    }
    restartStore();
    // 6 * 50 = 300 distinct keys, each stored once; a lost update would lower the count.
    QCOMPARE(rowCount(), threads * perThread);
    QCOMPARE(CoConfigStore::intValue(QStringLiteral("t5/K49"), -1), 49);
}

void TestConfigStore::survivesApplicationObject()
{
    // A process of its own: the store dies with its application object, a call in between
    // answers the default, and a second application object reads the value back.
    QProcess child;
    // Error output goes straight to the parent's, which leaves standard output with the two
    // answers that are compared below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Starts this same executable; the two arguments select the special mode in main(). The text
    // has a space and a "%1" in it, which must come through as one unaltered argument and value.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--application-cycle"), QStringLiteral("x y%1")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()),
             QStringLiteral("between=none\nafter=x y%1\n"));
    QCOMPARE(child.exitCode(), 0);
    // The child inherited the data folder through the environment, so its row is in this test's
    // file.
    QCOMPARE(tableRow(QStringLiteral("Child"), QStringLiteral("Value")).value.toString(),
             QStringLiteral("x y%1"));
}

namespace {
// Prints the two answers and returns 0, or returns 2 if the write is refused. The organization
// name stays unset and the application name matches initTestCase(), so the path is the parent's.
int applicationCycle(int argc, char** argv)
{
    const QString text = QString::fromUtf8(argv[2]);
    QTextStream out(stdout);
    {
        // The block ends the application object, and with it the store, which writes the value on
        // the way out.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
        if (!CoConfigStore::setValue(QStringLiteral("Child/Value"), text))
            return 2;
    }
    // No application object: no store, only defaults (and no use of the destroyed one).
    out << "between=" << CoConfigStore::stringValue(QStringLiteral("Child/Value"), QStringLiteral("none"))
        << '\n';
    {
        // A second application object in the same process. The store has to be created afresh and
        // take the value from the file, as the old cache went with the first one.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("DuskmeadowX"));
        out << "after=" << CoConfigStore::stringValue(QStringLiteral("Child/Value")) << '\n';
    }
    return 0;
}
} // namespace

// Written by hand instead of using QTEST_MAIN, because the child mode has to be recognised before
// QtTest sees the arguments.
int main(int argc, char** argv)
{
    // Comes before the application object below: only one may exist at a time, and the child mode
    // makes its own two.
    if (argc == 3 && qstrcmp(argv[1], "--application-cycle") == 0)
        return applicationCycle(argc, argv);
    QCoreApplication app(argc, argv);
    TestConfigStore test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_configstore.moc"
