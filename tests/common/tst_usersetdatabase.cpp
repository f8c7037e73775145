/*
 * Runs a UserSetDatabase through insert, list, move, rename and remove on real SQLite files and
 * compares the USERSET table with what a second connection reads back. Tests with a working store
 * take a new path in one shared temporary folder, so rows of one test do not show up in another.
 * Several of them start from the same three rows, a=1, b=2, c=3, and state the result as (name,
 * seq) pairs in SEQ order. The last test covers a store whose file can't be opened.
 */
#include "common/shell/UserSetDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Reads the file through a connection of its own, so what is checked is what was stored.
QList<QPair<QString, qint64>> storedRows(const QString& path, int type)
{
    // A failed open, prepare or exec leaves this list empty, so a comparison with expected rows
    // fails instead of passing by accident.
    QList<QPair<QString, qint64>> rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT NAME, SEQ FROM USERSET WHERE TYPE = ? ORDER BY SEQ"));
            q.addBindValue(type);
            if (q.exec()) {
                while (q.next())
                    rows.append({q.value(0).toString(), q.value(1).toLongLong()});
            }
            db.close();
        }
    }
    // The inner block has already destroyed db and its query. Qt warns and breaks remaining
    // queries when a connection is removed while copies of it live. The name "check" is free again
    // for the next call.
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return rows;
}

using Rows = QList<QPair<QString, qint64>>;

} // namespace

class TestUserSetDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Not reset between tests or data rows: the first path is set1/userset.sqlite, the next
    // set2/userset.sqlite.
    int m_serial = 0;

    // The setN folder is not created here, so the store has to make it before it can open its
    // file.
    QString freshPath() { return m_dir.filePath(QStringLiteral("set%1/userset.sqlite").arg(++m_serial)); }

    // Returns the ids in insertion order, so index 0 is a, 1 is b and 2 is c. A failed insert adds
    // no id and leaves the list shorter; QVERIFY can't be used here, as it returns without a
    // value.
    QList<qint64> addThree(UserSetDatabase& store)
    {
        QList<qint64> ids;
        for (const char* name : {"a", "b", "c"}) {
            UserSetItem item;
            if (store.insert(UserSetDatabase::TextTemplate, QLatin1String(name), QStringLiteral("{}"), &item))
                ids << item.id;
        }
        return ids;
    }

private slots:
    // When this fails, Qt Test skips the test functions, which all need the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void insertAppendsAfterTheLastOfItsType()
    {
        const QString path = freshPath();
        UserSetDatabase store(path, QStringLiteral("t1"));
        QVERIFY(store.isOpen());
        // Taken before the inserts, so createTime must lie between this and a second reading. Both
        // ends are inclusive because everything may happen within one millisecond.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(addThree(store).size(), 3);
        UserSetItem other;
        // Each type counts by itself: with three TextTemplate rows present, the first row of type
        // 7 gets seq 1, not 4.
        QVERIFY(store.insert(7, QStringLiteral("other kind"), QStringLiteral("{}"), &other));
        QCOMPARE(other.seq, qint64(1));
        // The parentheses around Rows{...} keep its commas from splitting the macro's arguments.
        QCOMPARE(storedRows(path, UserSetDatabase::TextTemplate), (Rows{{"a", 1}, {"b", 2}, {"c", 3}}));
        const QList<UserSetItem> items = store.list(UserSetDatabase::TextTemplate);
        QCOMPARE(items.size(), 3);
        QVERIFY(items.first().createTime >= before);
        QVERIFY(items.first().createTime <= QDateTime::currentMSecsSinceEpoch());
    }

    // "moved" is an index into the ids from addThree and "seq" the place asked for. Moving c to 2
    // pushes b from 2 to 3 and leaves a at 1.
    void moveShiftsTheRest_data()
    {
        QTest::addColumn<int>("moved");
        QTest::addColumn<qint64>("seq");
        QTest::addColumn<Rows>("expected");
        // c up one row lands on b's place; a down one row lands after b.
        QTest::newRow("c up before b") << 2 << qint64(2) << Rows{{"a", 1}, {"c", 2}, {"b", 3}};
        // a takes 3 and pushes c from 3 to 4. b keeps 2: the place a left at 1 is not closed up.
        QTest::newRow("a down after b") << 0 << qint64(3) << Rows{{"b", 2}, {"a", 3}, {"c", 4}};
    }

    void moveShiftsTheRest()
    {
        QFETCH(int, moved);
        QFETCH(qint64, seq);
        QFETCH(Rows, expected);
        const QString path = freshPath();
        // Runs once per data row; the store of the previous row is gone by then, so the connection
        // name can be used again.
        UserSetDatabase store(path, QStringLiteral("t2"));
        const QList<qint64> ids = addThree(store);
        QVERIFY(store.move(UserSetDatabase::TextTemplate, ids.at(moved), seq));
        QCOMPARE(storedRows(path, UserSetDatabase::TextTemplate), expected);
    }

    void renameReadsTheRowBack()
    {
        const QString path = freshPath();
        UserSetDatabase store(path, QStringLiteral("t3"));
        const QList<qint64> ids = addThree(store);
        UserSetItem out;
        QVERIFY(store.rename(UserSetDatabase::TextTemplate, ids.at(1), QStringLiteral("  bee "), &out));
        QCOMPARE(out.name, QStringLiteral("bee"));
        QCOMPARE(out.id, ids.at(1));
        // An entry of another type is not renamed, and reading it back fails.
        QVERIFY(!store.rename(7, ids.at(1), QStringLiteral("x"), &out));
        // The file keeps the spaces although the item read back said "bee", so trimming belongs to
        // reading, not to storing.
        QCOMPARE(storedRows(path, UserSetDatabase::TextTemplate).at(1).first, QStringLiteral("  bee "));
    }

    void removeDeletesTheRowForGood()
    {
        const QString path = freshPath();
        {
            // This store is closed at the end of the block, so the count taken from the reopened
            // one comes from the file and not from memory.
            UserSetDatabase store(path, QStringLiteral("t4"));
            const QList<qint64> ids = addThree(store);
            QVERIFY(store.remove(UserSetDatabase::TextTemplate, ids.at(1)));
            // The row is already gone: remove() reports whether it deleted something, not merely
            // that the statement ran.
            QVERIFY(!store.remove(UserSetDatabase::TextTemplate, ids.at(1)));
        }
        // c keeps seq 3; removing b does not renumber the rows after it.
        QCOMPARE(storedRows(path, UserSetDatabase::TextTemplate), (Rows{{"a", 1}, {"c", 3}}));
        UserSetDatabase reopened(path, QStringLiteral("t5"));
        QCOMPARE(reopened.list(UserSetDatabase::TextTemplate).size(), 2);
    }

    void namesAreBoundNotPasted()
    {
        const QString path = freshPath();
        UserSetDatabase store(path, QStringLiteral("t6"));
        // Pasted into the SQL text, the quote would end the string early and the rest would be
        // read as SQL. Bound as a value, it is stored character for character.
        const QString hostile = QStringLiteral("x'); DROP TABLE USERSET; --");
        QVERIFY(store.insert(UserSetDatabase::TextTemplate, hostile, QStringLiteral("{}")));
        QCOMPARE(storedRows(path, UserSetDatabase::TextTemplate), (Rows{{hostile, 1}}));
    }

    // The store keeps its statements prepared: after each call another connection can still
    // write at once, and the next call sees what it wrote.
    void keptStatementsLeaveTheFileFree()
    {
        const QString path = freshPath();
        UserSetDatabase store(path, QStringLiteral("t8"));
        const QList<qint64> ids = addThree(store);
        UserSetItem out;
        int step = 0;
        // Each entry returns true on success. None of them deletes c (index 2), since the other
        // connection updates that row after every call.
        const std::function<bool()> calls[] = {
            [&] { return store.rename(UserSetDatabase::TextTemplate, ids.at(0), QStringLiteral("r"), &out); },
            [&] { return store.insert(UserSetDatabase::TextTemplate, QStringLiteral("d"), QStringLiteral("{}"), &out); },
            [&] { return !store.list(UserSetDatabase::TextTemplate).isEmpty(); },
            [&] { return store.move(UserSetDatabase::TextTemplate, ids.at(2), 1); },
            [&] { return store.remove(UserSetDatabase::TextTemplate, ids.at(1)); },
        };
        for (const auto& call : calls) {
            QVERIFY(call());
            // A new name per round, "other1" to "other5", so a value left from the round before
            // can't satisfy the check.
            const QString name = QStringLiteral("other%1").arg(++step);
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                other.setDatabaseName(path);
                // Without a busy timeout, a lock the store still holds makes the update fail at
                // once instead of being waited out.
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
                QVERIFY(other.open());
                QSqlQuery q(other);
                QVERIFY(q.prepare(QStringLiteral("UPDATE USERSET SET NAME = ? WHERE ID = ?")));
                q.addBindValue(name);
                q.addBindValue(ids.at(2));
                QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
            bool seen = false;
            // Searched by id and not by position, because the move changes where c stands in the
            // list.
            for (const UserSetItem& item : store.list(UserSetDatabase::TextTemplate))
                seen = seen || (item.id == ids.at(2) && item.name == name);
            QVERIFY(seen);
        }
    }

    void storeThatCannotOpenAnswersEmpty()
    {
        // A plain file where the folder should be: nothing can open.
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        UserSetDatabase store(blocker + QStringLiteral("/userset.sqlite"), QStringLiteral("t7"));
        QVERIFY(!store.isOpen());
        // With no open file, list() gives no items and the other calls give false, so a caller
        // learns from the return value that nothing was done.
        QVERIFY(store.list(UserSetDatabase::TextTemplate).isEmpty());
        QVERIFY(!store.insert(UserSetDatabase::TextTemplate, QStringLiteral("a"), QString()));
        QVERIFY(!store.move(UserSetDatabase::TextTemplate, 1, 1));
        QVERIFY(!store.rename(UserSetDatabase::TextTemplate, 1, QStringLiteral("a")));
        QVERIFY(!store.remove(UserSetDatabase::TextTemplate, 1));
    }
};

// Creates a QCoreApplication, enough for the SQL driver plugin, so no display is needed.
QTEST_GUILESS_MAIN(TestUserSetDatabase)
#include "tst_usersetdatabase.moc"
