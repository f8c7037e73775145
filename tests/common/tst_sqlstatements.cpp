/*
 * Runs SqlStatements against a small SQLite file to check how it keeps, lends out and drops
 * prepared statements. Each test starts from a fresh table T with three rows, made in init and
 * deleted in cleanup. A statement is looked up by its text, and a Run lends it for one use and
 * releases it when it goes out of scope.
 */
#include "common/shell/SqlStatements.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

class TestSqlStatements : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("store.sqlite"));
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept"));
        m_db.setDatabaseName(m_path);
        QVERIFY(m_db.open());
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO T (NAME) VALUES ('a'), ('b'), ('c')")));
    }

    void cleanup()
    {
        // The order counts: the handle is replaced by an empty one so that no copy refers to the
        // connection when removeDatabase is called, otherwise Qt warns that it is still in use.
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("kept"));
        // The directory outlives the single test, so the file must go or the next CREATE TABLE
        // would fail.
        QFile::remove(m_path);
    }

    // The same text gives the same statement, run again with new values.
    void preparedOnce()
    {
        SqlStatements statements;
        const QString sql = QStringLiteral("SELECT NAME FROM T WHERE ID = ?");
        QSqlQuery* first = statements.prepared(m_db, sql);
        QVERIFY(first);
        QCOMPARE(statements.prepared(m_db, sql), first);
        QStringList names;
        // Asking for ID 3 and then 1 shows that the second run uses its own bound value and not
        // the earlier one. Each Run ends with its pass through the loop.
        for (int id : {3, 1}) {
            SqlStatements::Run run = statements.run(m_db, sql);
            QVERIFY(run);
            run->addBindValue(id);
            QVERIFY(run->exec());
            QVERIFY(run->next());
            names.append(run->value(0).toString());
        }
        QCOMPARE(names, QStringList({QStringLiteral("c"), QStringLiteral("a")}));
        QVERIFY(statements.prepared(m_db, QStringLiteral("SELECT ID FROM T")) != first);
    }

    // A statement that does not prepare is not kept and tells why; once it can, it is.
    void failedPrepareNotKept()
    {
        SqlStatements statements;
        const QString sql = QStringLiteral("SELECT X FROM U");
        QString error;
        QVERIFY(!statements.prepared(m_db, sql, &error));
        QVERIFY(error.contains(QStringLiteral("U")));
        // A Run for a statement that cannot be prepared tests as false and must not be
        // dereferenced.
        QVERIFY(!statements.run(m_db, sql));
        QSqlQuery q(m_db);
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE U (X INTEGER)")));
        QVERIFY(statements.prepared(m_db, sql));
    }

    // A run left halfway through its rows holds no lock once it goes: another connection
    // can write at once.
    void finishedRunHoldsNoLock()
    {
        SqlStatements statements;
        {
            SqlStatements::Run run = statements.run(m_db, QStringLiteral("SELECT NAME FROM T ORDER BY ID"));
            QVERIFY(run);
            QVERIFY(run->exec());
            // Only one of three rows has been read when the closing brace ends the run, so the
            // SELECT is still open at that point.
            QVERIFY(run->next());
        }
        bool wrote = false;
        QString error;
        {
            // The inner block makes the query and the handle go before the connection is removed
            // by name.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(m_path);
            // With no busy timeout a lock makes the write fail at once instead of being waited
            // out, which would hide it.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            wrote = q.exec(QStringLiteral("INSERT INTO T (NAME) VALUES ('d')"));
            error = q.lastError().text();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        // Checked only now so that a failed write does not skip the removal of the connection.
        QVERIFY2(wrote, qPrintable(error));
    }

    // Cleared, the statements are gone and prepared anew.
    void clearDropsStatements()
    {
        SqlStatements statements;
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM T");
        QVERIFY(statements.prepared(m_db, sql));
        statements.clear();
        SqlStatements::Run run = statements.run(m_db, sql);
        QVERIFY(run);
        QVERIFY(run->exec());
        QVERIFY(run->next());
        QCOMPARE(run->value(0).toInt(), 3);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QSqlDatabase m_db;
};

// No widgets are used, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSqlStatements)
#include "tst_sqlstatements.moc"
