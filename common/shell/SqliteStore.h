#pragma once

#include <QString>

class QSqlDatabase;
class QSqlError;
class QStringList;

// Opening the program's SQLite stores so that a damaged file never keeps a store from saving:
// the file is checked at open, and a damaged one is moved aside (or removed, for a store that
// is only a cache) and a fresh one made in its place.
namespace SqliteStore {

enum class Health { Sound, Damaged, Unknown };
enum class Damage { MoveAside, Remove };

// PRAGMA quick_check on an open connection. A file that is not a database or is malformed is
// Damaged; a check that cannot run for another reason (locked, busy) is Unknown, never Damaged.
// *detail gets SQLite's error code, or the check's first finding.
Health check(QSqlDatabase& db, QString* detail = nullptr);

// The error is SQLITE_CORRUPT or SQLITE_NOTADB (extended codes included).
bool isDamage(const QSqlError& error);

// The file, or where a damaged file went: path + ".broken" (an older one is replaced).
QString brokenPath(const QString& path);

// The journal files SQLite keeps beside a database, named path + suffix. A hot journal left
// beside a file must go with it: applied to a fresh file it would bring the damaged pages back.
constexpr const char* JournalSuffixes[] = {"-journal", "-wal", "-shm"};

// Moves the database file and its journal files aside to brokenPath(); false when the file
// stays where it is.
bool moveAside(const QString& path);
// Removes the database file and its journal files; false when the file is still there.
bool removeFiles(const QString& path);

// Closes db and moves its file aside or removes it, as damage says, logged under source; false
// when the file stays where it is. For damage a store finds after its open.
bool putAside(QSqlDatabase& db, Damage damage, const QString& source);

// Opens db (its database name already set) and checks it; a damaged file is moved aside or
// removed as damage says, logged under source, and the connection opened again on a fresh
// file. *replaced tells whether that happened. False when the connection is not open (a
// damaged file that cannot be moved leaves it closed).
bool open(QSqlDatabase& db, Damage damage, const QString& source, bool* replaced = nullptr);

// Runs the statements in order on a connection of the calling thread's own to the file at path
// (Qt lets a connection be used only by the thread that made it), under a name no other
// connection has, removed again before it returns. A missing file is not made. False when the
// file does not open or any statement fails; the later ones still run.
bool execOnOwnConnection(const QString& path, const QStringList& statements);

} // namespace SqliteStore
