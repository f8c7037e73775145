#include "common/shell/CoConfigStore.h"

#include "common/shell/WritableLocations.h"
#include "common/shell/SqliteStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace {

const char* const ConnectionName = "CoConfigStore";
const char* const ListenerKeyProperty = "CoConfig.ListenerKey";
const int FlushIntervalMs = 15000;

// Serialises every use of the one connection and of the store's tables. Not recursive: no store
// operation calls another public one while holding it.
QMutex g_storeMutex;
CoConfigStore* g_store = nullptr;

// "Editor/Resize.LastUsedType" -> "Editor", "Resize.LastUsedType". Keys without '/' never
// reach the table.
bool splitKey(const QString& key, QString* category, QString* name)
{
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return false;
    *category = key.left(slash);
    *name = key.mid(slash + 1);
    return true;
}

} // namespace

CoConfigStore::CoConfigStore(QObject* parent)
    : QObject(parent)
{
    const QString folder = appDataPath();
    if (!folder.isEmpty() && !QDir(folder).exists())
        QDir().mkpath(folder);

    const QString connection = QString::fromLatin1(ConnectionName);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    if (!folder.isEmpty()) {
        m_db.setDatabaseName(folder + QStringLiteral("/config.sqlite"));
        // A damaged file is moved aside to "config.sqlite.broken": kept, every later setting
        // would seem saved and be lost at exit.
        if (SqliteStore::open(m_db, SqliteStore::Damage::MoveAside, QStringLiteral("CoConfigStore"))) {
            QSqlQuery query(m_db);
            query.exec(QStringLiteral("PRAGMA synchronous = EXTRA;"));
            query.exec(QStringLiteral(
                "CREATE TABLE IF NOT EXISTS CONFIG (CATEGORY VARCHAR COLLATE NOCASE NOT NULL,"
                "NAME     VARCHAR COLLATE NOCASE NOT NULL,VALUE    VARCHAR,"
                "PRIMARY KEY(CATEGORY, NAME) )"));
        }
    }

    // Started by instance() once the store lives in the application object's thread.
    m_timer = new QTimer(this);
    m_timer->setInterval(FlushIntervalMs);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &CoConfigStore::onTimeout);
}

CoConfigStore::~CoConfigStore()
{
    QMutexLocker locker(&g_storeMutex);
    flush();
    m_read.reset();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QString::fromLatin1(ConnectionName));
    m_cache.clear();
    m_links.clear();
    m_listeners.clear();
    // The next call makes a fresh store instead of using a destroyed one.
    if (g_store == this)
        g_store = nullptr;
}

CoConfigStore* CoConfigStore::instance()
{
    QMutexLocker locker(&g_storeMutex);
    if (!g_store) {
        // The store is a child of the application object; without one there are no settings
        // and every call answers its default.
        QCoreApplication* app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        CoConfigStore* store = new CoConfigStore(nullptr);
        if (store->thread() != app->thread())
            store->moveToThread(app->thread());
        store->setParent(app);
        QTimer* timer = store->m_timer;
        QMetaObject::invokeMethod(timer, [timer] { timer->start(); });
        g_store = store;
    }
    return g_store;
}

QVariant CoConfigStore::value(const QString& key, const QVariant& defaultValue)
{
    CoConfigStore* store = instance();
    QVariant result;
    if (!store || !store->lookup(key, &result))
        return defaultValue;
    return result;
}

QString CoConfigStore::stringValue(const QString& key, const QString& defaultValue)
{
    CoConfigStore* store = instance();
    QVariant result;
    if (!store || !store->lookup(key, &result))
        return defaultValue;
    return result.toString();
}

int CoConfigStore::intValue(const QString& key, int defaultValue)
{
    CoConfigStore* store = instance();
    QVariant result;
    if (!store || !store->lookup(key, &result))
        return defaultValue;
    bool ok = false;
    const int number = result.toInt(&ok);
    return ok ? number : defaultValue;
}

unsigned int CoConfigStore::uintValue(const QString& key, unsigned int defaultValue)
{
    CoConfigStore* store = instance();
    QVariant result;
    if (!store || !store->lookup(key, &result))
        return defaultValue;
    bool ok = false;
    const unsigned int number = result.toUInt(&ok);
    return ok ? number : defaultValue;
}

double CoConfigStore::doubleValue(const QString& key, double defaultValue)
{
    CoConfigStore* store = instance();
    QVariant result;
    if (!store || !store->lookup(key, &result))
        return defaultValue;
    bool ok = false;
    const double number = result.toDouble(&ok);
    return ok ? number : defaultValue;
}

QVariantMap CoConfigStore::mapValue(const QString& key, const QVariantMap& defaultValue)
{
    CoConfigStore* store = instance();
    QVariant result;
    if (!store || !store->lookup(key, &result))
        return defaultValue;

    QVariantMap map;
    const QStringList parts = result.toString().split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QStringList pieces = part.split(QLatin1Char('='), Qt::KeepEmptyParts);
        if (pieces.size() != 2)
            continue;
        map.insert(QUrl::fromPercentEncoding(pieces.at(0).toLatin1()),
                   QUrl::fromPercentEncoding(pieces.at(1).toLatin1()));
    }
    return map;
}

bool CoConfigStore::setValue(const QString& key, const QVariant& value)
{
    CoConfigStore* store = instance();
    return store && store->store(key, value);
}

bool CoConfigStore::setMapValue(const QString& key, const QVariantMap& map)
{
    CoConfigStore* store = instance();
    if (!store)
        return false;

    QByteArray text;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        if (!text.isEmpty())
            text += '&';
        text += QUrl::toPercentEncoding(it.key());
        text += '=';
        text += QUrl::toPercentEncoding(it.value().toString());
    }
    // An empty map is the empty text, not NULL.
    return store->store(key, QVariant(QString::fromLatin1(text.constData(), text.size())));
}

void CoConfigStore::addListener(const QString& key, QObject* listener)
{
    CoConfigStore* store = instance();
    if (!store || !listener)
        return;
    listener->setProperty(ListenerKeyProperty, key);
    // Direct: the entry must be gone before the object is, whatever thread deletes it.
    connect(listener, &QObject::destroyed, store, &CoConfigStore::onListenerDestroyed,
            Qt::DirectConnection);
    QMutexLocker locker(&g_storeMutex);
    store->m_listeners[key.toLower()].append(listener);
}

void CoConfigStore::linkKeys(const QString& firstKey, const QString& secondKey)
{
    CoConfigStore* store = instance();
    if (!store)
        return;
    QMutexLocker locker(&g_storeMutex);
    store->m_links[firstKey.toLower()].append(secondKey);
}

bool CoConfigStore::reset()
{
    CoConfigStore* store = instance();
    if (!store)
        return false;
    QMutexLocker locker(&g_storeMutex);
    if (!store->m_db.isOpen())
        return false;
    // The reset-all job calls this from a worker thread; the store's connection belongs to the
    // thread that made it.
    return SqliteStore::execOnOwnConnection(store->m_db.databaseName(), {QStringLiteral("DROP TABLE CONFIG")});
}

void CoConfigStore::flushNow()
{
    CoConfigStore* store = instance();
    if (!store)
        return;
    QMutexLocker locker(&g_storeMutex);
    store->flush();
}

void CoConfigStore::onTimeout()
{
    QMutexLocker locker(&g_storeMutex);
    flush();
}

void CoConfigStore::onListenerDestroyed()
{
    QObject* listener = sender();
    if (!listener)
        return;
    const QString key = listener->property(ListenerKeyProperty).toString().toLower();
    QMutexLocker locker(&g_storeMutex);
    auto it = m_listeners.find(key);
    if (it != m_listeners.end())
        it->removeOne(listener);
}

bool CoConfigStore::lookup(const QString& key, QVariant* value)
{
    QMutexLocker locker(&g_storeMutex);
    const QString lower = key.toLower();
    const auto cached = m_cache.constFind(lower);
    if (cached != m_cache.constEnd()) {
        *value = cached->value;
        return true;
    }

    bool found = false;
    const QVariant stored = readValue(key, &found);
    if (!found)
        return false;
    Entry entry;
    entry.key = key;
    entry.value = stored;
    entry.dirty = false;
    m_cache.insert(lower, entry);
    *value = stored;
    return true;
}

QVariant CoConfigStore::readValue(const QString& key, bool* found)
{
    *found = false;
    QString category;
    QString name;
    if (!splitKey(key, &category, &name) || !m_db.isOpen())
        return QVariant();

    if (!m_read) {
        auto query = std::make_unique<QSqlQuery>(m_db);
        if (!query->prepare(QStringLiteral("SELECT VALUE FROM CONFIG WHERE CATEGORY=? AND NAME=?")))
            return QVariant();
        m_read = std::move(query);
    }
    m_read->bindValue(0, category);
    m_read->bindValue(1, name);
    if (!m_read->exec()) {
        // Parsed again next time: the table may have been dropped under it by a reset.
        m_read.reset();
        return QVariant();
    }
    QVariant value;
    if (m_read->next()) {
        *found = true;
        value = m_read->value(0);
    }
    // Reset at once: a statement left stepping holds a read lock that would stop the reset's
    // own connection from dropping the table.
    m_read->finish();
    return value;
}

bool CoConfigStore::writeValue(const QString& key, const QVariant& value)
{
    QString category;
    QString name;
    if (!splitKey(key, &category, &name) || !m_db.isOpen())
        return false;

    QSqlQuery query(m_db);
    if (!query.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO CONFIG(CATEGORY,NAME,VALUE) VALUES(?,?,?)")))
        return false;
    query.addBindValue(category);
    query.addBindValue(name);
    query.addBindValue(value);
    return query.exec();
}

bool CoConfigStore::store(const QString& key, const QVariant& value)
{
    QMutexLocker locker(&g_storeMutex);
    if (!m_db.isOpen())
        return false;
    notifyAndCache(key, value);
    // One step only: keys linked from a linked key are not followed, so a two-way link
    // writes each key once.
    const QStringList linked = m_links.value(key.toLower());
    for (const QString& other : linked)
        notifyAndCache(other, value);
    return true;
}

void CoConfigStore::notifyAndCache(const QString& key, const QVariant& value)
{
    const QString lower = key.toLower();
    const auto cached = m_cache.constFind(lower);
    if (cached != m_cache.constEnd() && cached->value == value)
        return;

    Entry entry;
    entry.key = key;
    entry.value = value;
    entry.dirty = true;
    m_cache.insert(lower, entry);

    // Only queued here; the listeners run later in their own event loops, never under the lock.
    const QList<QObject*> listeners = m_listeners.value(lower);
    for (QObject* listener : listeners) {
        const QString listenerKey = listener->property(ListenerKeyProperty).toString();
        QMetaObject::invokeMethod(listener, "configChanged", Qt::QueuedConnection,
                                  Q_ARG(QString, listenerKey), Q_ARG(QVariant, value));
    }
}

void CoConfigStore::flush()
{
    if (m_cache.isEmpty())
        return;
    // One transaction: a kill during a flush leaves all old or all new values. When any write
    // or the commit fails, every dirty entry stays, still dirty, for the next flush.
    bool written = m_db.isOpen() && m_db.transaction();
    for (auto it = m_cache.constBegin(); written && it != m_cache.constEnd(); ++it) {
        if (it->dirty && it->key.contains(QLatin1Char('/')))
            written = writeValue(it->key, it->value);
    }
    if (written)
        written = m_db.commit();
    if (!written) {
        if (m_db.isOpen())
            m_db.rollback();
    }
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        // A key without '/' is never written and goes like the clean entries.
        const bool keep = !written && it->dirty && it->key.contains(QLatin1Char('/'));
        if (keep)
            ++it;
        else
            it = m_cache.erase(it);
    }
}
