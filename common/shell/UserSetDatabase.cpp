#include "common/shell/UserSetDatabase.h"

#include "common/shell/AppLog.h"
#include "common/shell/SqliteStore.h"
#include "common/shell/WritableLocations.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString kTable = QStringLiteral("USERSET");

QString sql(const char* text)
{
    return QString::fromLatin1(text).arg(kTable);
}

UserSetItem itemFrom(const QSqlQuery& query)
{
    UserSetItem item;
    item.id = query.value(0).toLongLong();
    item.type = query.value(1).toInt();
    item.name = query.value(2).toString().trimmed();
    item.value = query.value(3).toString().trimmed();
    item.seq = query.value(4).toLongLong();
    item.createTime = query.value(5).toLongLong();
    return item;
}

QMutex g_instanceLock;
UserSetDatabase* g_instance = nullptr;

} // namespace

UserSetDatabase* UserSetDatabase::instance()
{
    QMutexLocker locker(&g_instanceLock);
    if (!g_instance)
        g_instance = new UserSetDatabase(databasePath());
    return g_instance;
}

QString UserSetDatabase::databasePath()
{
    return appDataPath() + QStringLiteral("/userset.sqlite");
}

UserSetDatabase::UserSetDatabase(const QString& filePath, const QString& connectionName, QObject* parent)
    : QObject(parent)
    , m_connectionName(connectionName)
{
    QMutexLocker locker(&m_lock);
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    m_db.setDatabaseName(filePath);
    // A damaged file goes aside to "userset.sqlite.broken"; kept, nothing could be saved again.
    if (!SqliteStore::open(m_db, SqliteStore::Damage::MoveAside, QStringLiteral("UserSetDatabase")))
        return;
    execLocked(QStringLiteral("PRAGMA synchronous = EXTRA;"));
    // A new store gets its table and index in one commit; an existing one writes nothing here.
    if (!execLocked(QStringLiteral("BEGIN")))
        return;
    if (execLocked(sql("CREATE TABLE IF NOT EXISTS %1 (ID          INTEGER NOT NULL,TYPE        INTEGER NOT NULL,"
                       "NAME        VARCHAR NOT NULL,VALUE       VARCHAR,SEQ         INTEGER NOT NULL,"
                       "CREATE_TIME INTEGER NOT NULL,PRIMARY KEY(ID) )"))
        && execLocked(sql("CREATE INDEX IF NOT EXISTS %1_TYPE_IDX ON %1(TYPE)"))
        && execLocked(QStringLiteral("COMMIT")))
        return;
    execLocked(QStringLiteral("ROLLBACK"));
}

UserSetDatabase::~UserSetDatabase()
{
    {
        QMutexLocker locker(&m_lock);
        // Statements go before the connection they were prepared on.
        m_prepared.clear();
        if (m_db.isOpen())
            m_db.close();
        m_db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool UserSetDatabase::isOpen() const
{
    QMutexLocker locker(&m_lock);
    return m_db.isOpen();
}

QSqlQuery* UserSetDatabase::preparedLocked(const QString& statement, QString* error)
{
    // Kept for the connection's life: the store runs the same few statements again and again.
    return m_prepared.prepared(m_db, statement, error);
}

bool UserSetDatabase::execLocked(const QString& statement, const QVariantList& values, int* rowsAffected)
{
    QString error;
    QSqlQuery* query = preparedLocked(statement, &error);
    if (!query) {
        appendLog(QStringLiteral("UserSetDatabase"), error);
        return false;
    }
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values.at(i));
    const bool ran = query->exec();
    if (!ran)
        appendLog(QStringLiteral("UserSetDatabase"), query->lastError().text());
    else if (rowsAffected)
        *rowsAffected = query->numRowsAffected();
    query->finish();
    return ran;
}

bool UserSetDatabase::readLocked(int type, qint64 id, UserSetItem* out)
{
    QSqlQuery* query = preparedLocked(sql("SELECT ID,TYPE,NAME,VALUE,SEQ,CREATE_TIME FROM %1 WHERE TYPE = ? AND ID = ?"));
    if (!query)
        return false;
    query->bindValue(0, type);
    query->bindValue(1, id);
    const bool found = query->exec() && query->next();
    if (found)
        *out = itemFrom(*query);
    // Finished, so the kept statement holds no read lock on the file.
    query->finish();
    return found;
}

QList<UserSetItem> UserSetDatabase::list(int type)
{
    QMutexLocker locker(&m_lock);
    QList<UserSetItem> items;
    if (!m_db.isOpen())
        return items;
    QSqlQuery* query = preparedLocked(sql("SELECT ID,TYPE,NAME,VALUE,SEQ,CREATE_TIME FROM %1 WHERE TYPE = ? ORDER BY SEQ ASC"));
    if (!query)
        return items;
    query->bindValue(0, type);
    if (query->exec()) {
        while (query->next())
            items.append(itemFrom(*query));
    }
    query->finish();
    return items;
}

bool UserSetDatabase::rename(int type, qint64 id, const QString& name, UserSetItem* out)
{
    QMutexLocker locker(&m_lock);
    if (!m_db.isOpen())
        return false;
    if (!execLocked(sql("UPDATE %1 SET NAME = ? WHERE TYPE = ? AND ID = ?"), {name, type, id}))
        return false;
    return out ? readLocked(type, id, out) : true;
}

bool UserSetDatabase::move(int type, qint64 id, qint64 seq)
{
    QMutexLocker locker(&m_lock);
    if (!m_db.isOpen())
        return false;
    if (!execLocked(QStringLiteral("BEGIN")))
        return false;
    if (execLocked(sql("UPDATE %1 SET SEQ = SEQ+1 WHERE TYPE = ? AND SEQ >= ?"), {type, seq})
        && execLocked(sql("UPDATE %1 SET SEQ = ? WHERE TYPE = ? AND ID = ?"), {seq, type, id})
        && execLocked(QStringLiteral("COMMIT")))
        return true;
    execLocked(QStringLiteral("ROLLBACK"));
    return false;
}

bool UserSetDatabase::insert(int type, const QString& name, const QString& value, UserSetItem* out)
{
    QMutexLocker locker(&m_lock);
    if (!m_db.isOpen())
        return false;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // One statement, so the next position is read and taken under the same write.
    QSqlQuery* query = preparedLocked(sql("INSERT INTO %1(TYPE,NAME,VALUE,SEQ,CREATE_TIME) "
                                          "SELECT ?,?,?,COALESCE(MAX(SEQ),0)+1,? FROM %1 WHERE TYPE = ?"));
    if (!query)
        return false;
    query->bindValue(0, type);
    query->bindValue(1, name);
    query->bindValue(2, value);
    query->bindValue(3, now);
    query->bindValue(4, type);
    if (!query->exec()) {
        appendLog(QStringLiteral("UserSetDatabase"), query->lastError().text());
        query->finish();
        return false;
    }
    const qint64 id = query->lastInsertId().toLongLong();
    query->finish();
    return out ? readLocked(type, id, out) : true;
}

bool UserSetDatabase::remove(int type, qint64 id)
{
    QMutexLocker locker(&m_lock);
    if (!m_db.isOpen())
        return false;
    int rows = 0;
    return execLocked(sql("DELETE FROM %1 WHERE TYPE = ? AND ID = ?"), {type, id}, &rows) && rows > 0;
}
