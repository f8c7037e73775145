/*
 * Flushes the config store, then reads one value straight from its SQLite file, so a test sees
 * what reached the disk. An invalid QVariant means there was no such row, or the open or the query
 * failed.
 */
#pragma once

#include "common/shell/CoConfigStore.h"
#include "common/shell/WritableLocations.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

// A setting as it stands in "config.sqlite" after a flush, read through a connection of its own.
inline QVariant storedSetting(const QString& category, const QString& name)
{
    CoConfigStore::flushNow();
    QVariant value;
    const QString connection = QStringLiteral("stored_setting_peer");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(appDataPath() + QStringLiteral("/config.sqlite"));
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("SELECT VALUE FROM CONFIG WHERE CATEGORY=? AND NAME=?"));
            query.addBindValue(category);
            query.addBindValue(name);
            if (query.exec() && query.next())
                value = query.value(0);
        }
        db.close();
    }
    // The inner scope has destroyed query and handle by now; Qt warns when a connection is removed
    // while in use.
    QSqlDatabase::removeDatabase(connection);
    return value;
}
