/*
 * Keeps an ordered list of favourite folders in an SQLite table, with a copy of it in memory. A
 * change first makes sure that the connection is open and the copy is loaded, finds its rows in
 * the copy, writes the table, and then reloads the copy or patches the one entry. Order rests on
 * the SEQ numbers alone: a row is placed by pushing up the rows from the wanted number on and
 * taking the number that falls free, so gaps are normal. The signal goes out once the block that
 * holds the lock has closed.
 */
#include "browser/favorites/DirFavManager.h"

#include "common/fs/FileOperations.h"
#include "common/shell/AppLog.h"
#include "common/shell/SqliteStore.h"
#include "common/shell/WritableLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>

#include <limits>

namespace {

const char* const kConnection = "favorites";

// ID is an INTEGER primary key, so SQLite fills it in itself when an INSERT leaves it out, as
// insert() does. SEQ carries no UNIQUE constraint, which lets shiftFrom() raise many rows in one
// UPDATE without clashes on the way.
QString createTableSql()
{
    return QStringLiteral("CREATE TABLE FAVORITES (ID     INTEGER NOT NULL,NAME   VARCHAR NOT NULL,PATH   VARCHAR NOT "
                          "NULL,SEQ    INTEGER NOT NULL,PRIMARY KEY(ID))");
}

DirFavManager* g_instance = nullptr;
QMutex g_instanceLock;

} // namespace

QString displayNameOfPath(const FS::PathInfo& path)
{
    return path.levelCount() > 0 ? path.names().value(path.levelCount() - 1) : QString();
}

DirFavManager* DirFavManager::instance()
{
    // Two threads asking for the first time at once must not both build a manager, as both would
    // register the same connection name. The application object becomes the parent and deletes the
    // manager.
    QMutexLocker locker(&g_instanceLock);
    if (!g_instance)
        g_instance = new DirFavManager(QCoreApplication::instance());
    return g_instance;
}

QString DirFavManager::databasePath()
{
    return appDataPath() + QStringLiteral("/favorites.sqlite");
}

DirFavManager::DirFavManager(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    QMutexLocker locker(&m_lock);
    QDir().mkpath(appDataPath());
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QLatin1String(kConnection));
    m_db.setDatabaseName(databasePath());
    // A damaged file goes aside to "favorites.sqlite.broken" and the defaults are made anew;
    // kept, every later change would fail.
    if (!SqliteStore::open(m_db, SqliteStore::Damage::MoveAside, QStringLiteral("DirFavManager")))
        return;
    // Every later change is synced as in the other stores, not only those of a fresh file.
    exec(QStringLiteral("PRAGMA synchronous = EXTRA;"));
    // An existing table is left as it is even when it has no rows, so default folders the user
    // removed do not come back at the next start.
    if (m_db.tables(QSql::Tables).contains(QStringLiteral("FAVORITES"), Qt::CaseSensitive))
        return;
    // The table and its default rows in one commit: a kill halfway must not leave a table
    // that exists, so is never filled again, with only some of the defaults.
    const bool inTransaction = exec(QStringLiteral("BEGIN"));
    if (!exec(createTableSql())) {
        if (inTransaction)
            exec(QStringLiteral("ROLLBACK"));
        return;
    }
    exec(QStringLiteral("CREATE INDEX IF NOT EXISTS FAVORITES_SEQ_IDX ON FAVORITES(SEQ)"));

    const QStringList locations = {
        QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
        FS::downloadsFolder(),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
    };
    // The number moves on only after a successful insert, so skipped folders leave no gap: with no
    // documents folder, desktop gets 1, downloads 2 and pictures 3.
    qint64 seq = 1;
    for (const QString& location : locations) {
        if (location.isEmpty())
            continue;
        // A folder that does not exist has no path to store; a row for it could never be found.
        const FS::PathInfo path = FS::PathInfo::fromPath(QDir::fromNativeSeparators(location));
        if (path.levelCount() == 0)
            continue;
        if (insert(path, seq))
            ++seq;
    }
    // A failed COMMIT can leave the transaction open, and the ROLLBACK ends it. If BEGIN had
    // failed, each statement has already been committed by itself and there is nothing to close.
    if (inTransaction && !exec(QStringLiteral("COMMIT")))
        exec(QStringLiteral("ROLLBACK"));
}

DirFavManager::~DirFavManager()
{
    {
        QMutexLocker locker(&m_lock);
        // The order matters: prepared statements and the m_db handle both refer to the connection,
        // and removeDatabase() below needs every such reference gone first. That is also why this
        // part has a block of its own.
        m_statements.clear();
        // Closing must not open: an open would make the file again where it was removed.
        if (m_db.isOpen())
            m_db.close();
        m_db = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase(QLatin1String(kConnection));
    if (g_instance == this)
        g_instance = nullptr;
}

bool DirFavManager::open()
{
    return m_db.isOpen() || m_db.open();
}

bool DirFavManager::openCurrent()
{
    if (!open())
        return false;
    // Positions and keys come from the list in memory: one never loaded would put a new
    // favourite at key 1 beside the stored ones, or add a stored folder a second time.
    if (m_stale)
        reloadLocked();
    return true;
}

// Binds the values by position, the first "?" being 0, and runs the statement. False means that it
// could not be prepared or that it failed; the second case is logged here. The caller holds
// m_lock.
bool DirFavManager::exec(const QString& sql, const QVariantList& values)
{
    SqlStatements::Run query = m_statements.run(m_db, sql);
    if (!query)
        return false;
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values.at(i));
    if (!query->exec()) {
        appendLog(QStringLiteral("DirFavManager"), query->lastError().text());
        return false;
    }
    return true;
}

// Stores the last level of the path as the first display name; rename() can change it later. The
// caller has to make the number free beforehand.
bool DirFavManager::insert(const FS::PathInfo& path, qint64 seq)
{
    return exec(QStringLiteral("INSERT INTO FAVORITES(NAME,PATH,SEQ) VALUES(?,?,?)"),
                {displayNameOfPath(path), path.toByteArray(), seq});
}

// Opens a gap at seq: rows numbered 1, 2, 3 become 1, 3, 4 after shiftFrom(2), and 2 is free.
// Callers run it in one transaction with the statement that fills the gap.
bool DirFavManager::shiftFrom(qint64 seq)
{
    return exec(QStringLiteral("UPDATE FAVORITES SET SEQ = SEQ+1 WHERE SEQ >= ?"), {seq});
}

// Loads on first use and after markStale(). The caller gets its own copy of the list and can walk
// it without the lock.
QList<DirFavLink> DirFavManager::list()
{
    QMutexLocker locker(&m_lock);
    if (m_stale)
        reloadLocked();
    return m_list;
}

void DirFavManager::reloadLocked()
{
    m_list.clear();
    m_stale = false;
    if (!open())
        return;
    // The sort order makes an index in m_list the position on screen, and first() and last() the
    // lowest and highest SEQ. add(), move() and renumberIfFull() depend on that.
    SqlStatements::Run query = m_statements.run(m_db, QStringLiteral("SELECT ID,NAME,PATH,SEQ FROM FAVORITES ORDER BY SEQ ASC"));
    if (!query || !query->exec())
        return;
    while (query->next()) {
        DirFavLink link;
        link.id = query->value(0).toLongLong();
        link.name = query->value(1).toString();
        link.path.fromByteArray(query->value(2).toByteArray());
        link.seq = query->value(3).toLongLong();
        m_list.append(link);
    }
}

void DirFavManager::reload(bool notify, int reason)
{
    {
        QMutexLocker locker(&m_lock);
        reloadLocked();
    }
    if (notify)
        emit updated(reason);
}

void DirFavManager::markStale()
{
    QMutexLocker locker(&m_lock);
    m_stale = true;
}

// Searches the list as it is in memory and does not load it, so the changing methods call
// openCurrent() first. They already hold the lock, which works because the mutex is recursive.
int DirFavManager::indexOf(const FS::PathInfo& path) const
{
    if (path.levelCount() == 0)
        return -1;
    QMutexLocker locker(&m_lock);
    for (int i = 0; i < m_list.size(); ++i) {
        if (m_list.at(i).path.levelCount() > 0 && m_list.at(i).path == path)
            return i;
    }
    return -1;
}

bool DirFavManager::contains(const FS::PathInfo& path) const
{
    QMutexLocker locker(&m_lock);
    for (const DirFavLink& link : m_list) {
        if (link.path == path)
            return true;
    }
    return false;
}

bool DirFavManager::renumberIfFull()
{
    // The list is sorted, so the last entry has the highest number. Below the maximum, one more
    // step up still fits and nothing is rewritten.
    if (m_list.isEmpty() || m_list.last().seq < std::numeric_limits<qint64>::max())
        return true;
    if (!exec(QStringLiteral("BEGIN")))
        return false;
    for (int i = 0; i < m_list.size(); ++i) {
        if (!exec(QStringLiteral("UPDATE FAVORITES SET SEQ = ? WHERE ID = ?"), {qint64(i) + 1, m_list.at(i).id})) {
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (!exec(QStringLiteral("COMMIT"))) {
        exec(QStringLiteral("ROLLBACK"));
        return false;
    }
    // The copy takes the new numbers only after the commit; a failure above leaves table and copy
    // agreeing on the old ones.
    for (int i = 0; i < m_list.size(); ++i)
        m_list[i].seq = qint64(i) + 1;
    return true;
}

// Works out the number s for the new row, frees it and inserts there. With SEQ 1, 2, 5 and the
// second row as anchor, s is 3: the 5 becomes 6 and the new row gets 3. At the front s is 1 and
// all rows shift; at the end s is 6 and none do. A folder already listed is refused.
bool DirFavManager::add(const FS::PathInfo& path, int where, const FS::PathInfo& anchor)
{
    {
        QMutexLocker locker(&m_lock);
        if (!openCurrent() || indexOf(path) >= 0 || !renumberIfFull())
            return false;
        if (m_list.isEmpty()) {
            if (!insert(path, 1))
                return false;
        } else {
            qint64 s = 0;
            if (where == Front) {
                s = m_list.first().seq;
            } else if (where == End) {
                s = m_list.last().seq + 1;
            } else if (where == AfterAnchor) {
                const int c = indexOf(anchor);
                if (c < 0)
                    return false;
                s = m_list.at(c).seq + 1;
            } else {
                return false;
            }
            if (!exec(QStringLiteral("BEGIN")))
                return false;
            if (!shiftFrom(s) || !insert(path, s) || !exec(QStringLiteral("COMMIT"))) {
                exec(QStringLiteral("ROLLBACK"));
                return false;
            }
        }
    }
    // The new row's ID and the shifted numbers are known only to the database, so the whole list
    // is read again.
    reload(true, 1);
    return true;
}

// The moved row is shifted along with the others and then set by its ID. For A1 B2 C3 with C going
// to the front, s is 1: the shift gives A2 B3 C4, then C gets 1, so the order is C, A, B. A row
// already at the wanted place returns false without a write.
bool DirFavManager::move(const FS::PathInfo& path, int where, const FS::PathInfo& anchor)
{
    {
        QMutexLocker locker(&m_lock);
        if (!openCurrent())
            return false;
        const int a = indexOf(path);
        if (a < 0)
            return false;
        if (m_list.size() == 1)
            return true;
        if (!renumberIfFull())
            return false;
        qint64 s = 0;
        if (where == Front) {
            if (a == 0)
                return false;
            s = m_list.first().seq;
        } else if (where == End) {
            if (a == m_list.size() - 1)
                return false;
            s = m_list.last().seq + 1;
        } else if (where == AfterAnchor) {
            const int c = indexOf(anchor);
            if (c < 0 || a == c + 1)
                return false;
            s = m_list.at(c).seq + 1;
        } else {
            return false;
        }
        if (!exec(QStringLiteral("BEGIN")))
            return false;
        if (!shiftFrom(s) || !exec(QStringLiteral("UPDATE FAVORITES SET SEQ = ? WHERE ID = ?"), {s, m_list.at(a).id})
            || !exec(QStringLiteral("COMMIT"))) {
            exec(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    reload(true, 3);
    return true;
}

bool DirFavManager::remove(const FS::PathInfo& path)
{
    {
        QMutexLocker locker(&m_lock);
        if (!openCurrent())
            return false;
        const int a = indexOf(path);
        if (a < 0)
            return false;
        if (!exec(QStringLiteral("DELETE FROM FAVORITES WHERE ID = ?"), {m_list.at(a).id}))
            return false;
        // The gap left in SEQ does no harm to the order, so taking the entry out of the copy is
        // enough and no reload is needed.
        m_list.removeAt(a);
    }
    emit updated(4);
    return true;
}

bool DirFavManager::rename(const FS::PathInfo& path, const QString& name)
{
    {
        QMutexLocker locker(&m_lock);
        if (!openCurrent())
            return false;
        const int a = indexOf(path);
        if (a < 0 || name.isEmpty())
            return false;
        if (!exec(QStringLiteral("UPDATE FAVORITES SET NAME = ? WHERE ID = ?"), {name, m_list.at(a).id}))
            return false;
        m_list[a].name = name;
    }
    emit updated(2);
    return true;
}

// Drops the table only: the list in memory stays and no signal is sent. The constructor makes the
// table again, with the defaults, when it finds none.
bool DirFavManager::reset()
{
    QMutexLocker locker(&m_lock);
    if (QThread::currentThread() == thread()) {
        if (!open())
            return false;
        // The kept statements name the table; they go with it.
        m_statements.clear();
        return exec(QStringLiteral("DROP TABLE FAVORITES"));
    }
    // A connection may be used only by the thread that opened it: the worker gets its own.
    m_statements.clear();
    return SqliteStore::execOnOwnConnection(databasePath(), {QStringLiteral("DROP TABLE FAVORITES")});
}
