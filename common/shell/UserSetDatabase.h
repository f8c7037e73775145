#pragma once

#include "common/shell/SqlStatements.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

class QSqlQuery;

// One row of the store of saved object settings.
struct UserSetItem {
    qint64 id = 0;
    int type = 0;
    QString name;
    // JSON text; its "object" key holds the saved object's property map.
    QString value;
    qint64 seq = 0;
    // Milliseconds since 1970 (UTC) when the row was added.
    qint64 createTime = 0;
};

// "userset.sqlite": named sets of object settings the user keeps, listed per type in SEQ order.
// Every statement runs under the store's own mutex, with bound parameters. A store that did
// not open answers empty lists and false.
class UserSetDatabase : public QObject {
    Q_OBJECT
public:
    enum Type { TextTemplate = 1 };

    // The process's store in the application data folder; made on first use, never deleted.
    static UserSetDatabase* instance();
    static QString databasePath();

    // A store on the given file (the folder is made when missing) under its own connection name.
    explicit UserSetDatabase(const QString& filePath, const QString& connectionName = QStringLiteral("userset"),
                             QObject* parent = nullptr);
    ~UserSetDatabase() override;

    bool isOpen() const;

    QList<UserSetItem> list(int type);
    bool rename(int type, qint64 id, const QString& name, UserSetItem* out = nullptr);
    // The entry takes position seq; every entry of the type at or after it moves one down.
    bool move(int type, qint64 id, qint64 seq);
    // Adds an entry after the last of its type (SEQ = largest + 1), stamped with the current time.
    bool insert(int type, const QString& name, const QString& value, UserSetItem* out = nullptr);
    // Deletes the entry's row; false when no such row was there.
    bool remove(int type, qint64 id);

private:
    bool execLocked(const QString& sql, const QVariantList& values = {}, int* rowsAffected = nullptr);
    bool readLocked(int type, qint64 id, UserSetItem* out);
    // The statement prepared on this connection, once; null (and the error) when it does not prepare.
    QSqlQuery* preparedLocked(const QString& sql, QString* error = nullptr);

    mutable QMutex m_lock;
    QSqlDatabase m_db;
    QString m_connectionName;
    SqlStatements m_prepared;
};
