/*
 * Opens SQLite databases with a damage check and replaces a file found damaged. open runs check,
 * and only a Damaged result leads to putAside, which closes the connection and moves or deletes
 * the file with its journals. Opening again then lets SQLite create an empty file.
 * execOnOwnConnection stands apart and runs statements on a short-lived connection without that
 * check.
 */
#include "common/shell/SqliteStore.h"

#include "common/shell/AppLog.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace SqliteStore {

bool isDamage(const QSqlError& error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    if (!ok)
        return false;
    // Extended codes carry the primary one in their low byte.
    const int primary = code & 0xff;
    // 11 is SQLITE_CORRUPT and 26 is SQLITE_NOTADB. An extended code such as 267 (256 + 11) is
    // reduced to 11 by the mask.
    return primary == 11 || primary == 26;
}

Health check(QSqlDatabase& db, QString* detail)
{
    if (detail)
        detail->clear();
    if (!db.isOpen())
        return Health::Unknown;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()) {
        if (detail)
            *detail = query.lastError().nativeErrorCode();
        return isDamage(query.lastError()) ? Health::Damaged : Health::Unknown;
    }
    // quick_check returns the single row "ok" for a sound file and otherwise its findings, of
    // which the first is enough.
    const QString first = query.value(0).toString();
    if (first == QLatin1String("ok"))
        return Health::Sound;
    if (detail)
        *detail = first;
    return Health::Damaged;
}

QString brokenPath(const QString& path)
{
    return path + QStringLiteral(".broken");
}

bool moveAside(const QString& path)
{
    const QString target = brokenPath(path);
    // Journals of an older ".broken" file go first, so they cannot be paired with the file about
    // to take that name.
    for (const char* suffix : JournalSuffixes)
        QFile::remove(target + QLatin1String(suffix));
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    // The database moves before its journals, so if this fails the original still has them beside
    // it.
    if (!QFile::rename(path, target))
        return false;
    for (const char* suffix : JournalSuffixes) {
        const QString journal = path + QLatin1String(suffix);
        // A journal that cannot be moved is deleted, since it must not stay beside the fresh file.
        if (QFileInfo::exists(journal) && !QFile::rename(journal, target + QLatin1String(suffix)))
            QFile::remove(journal);
    }
    return true;
}

bool removeFiles(const QString& path)
{
    for (const char* suffix : JournalSuffixes)
        QFile::remove(path + QLatin1String(suffix));
    // A file that was already missing counts as removed.
    return QFile::remove(path) || !QFileInfo::exists(path);
}

bool putAside(QSqlDatabase& db, Damage damage, const QString& source)
{
    const QString path = db.databaseName();
    const QString name = QFileInfo(path).fileName();
    // Closed before the file is touched: Windows does not let a file that SQLite holds open be
    // renamed or deleted.
    db.close();
    const bool gone = damage == Damage::MoveAside ? moveAside(path) : removeFiles(path);
    if (!gone) {
        appendLog(source, QStringLiteral("%1 is damaged and could not be replaced").arg(name));
        return false;
    }
    appendLog(source, damage == Damage::MoveAside
                          ? QStringLiteral("%1 is damaged: moved to %2, a fresh store is made")
                                .arg(name, QFileInfo(brokenPath(path)).fileName())
                          : QStringLiteral("%1 is damaged: removed, a fresh store is made").arg(name));
    return true;
}

bool open(QSqlDatabase& db, Damage damage, const QString& source, bool* replaced)
{
    if (replaced)
        *replaced = false;
    if (!db.open()) {
        appendLog(source, db.lastError().text());
        return false;
    }
    // Unknown passes as usable, so a database that is merely locked is not thrown out.
    if (check(db) != Health::Damaged)
        return true;
    // Left closed when the file stays: every write then reports its failure instead of seeming
    // to succeed.
    if (!putAside(db, damage, source))
        return false;
    if (replaced)
        *replaced = true;
    if (!db.open()) {
        appendLog(source, db.lastError().text());
        return false;
    }
    return true;
}

bool execOnOwnConnection(const QString& path, const QStringList& statements)
{
    // SQLite would create a missing file on open, so its presence is tested first.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    static QAtomicInt serial;
    const QString name = QStringLiteral("own-connection-%1").arg(serial.fetchAndAddOrdered(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            ok = true;
            QSqlQuery query(db);
            // exec stands left of &&; the other way round, one failure would skip all later
            // statements.
            for (const QString& statement : statements)
                ok = query.exec(statement) && ok;
            query.finish();
            db.close();
        }
    }
    // db and query have gone out of scope by now; Qt warns that a connection is still in use if it
    // is removed while such objects exist.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace SqliteStore
