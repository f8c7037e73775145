#pragma once

#include "browser/favorites/DirFavLink.h"
#include "common/shell/SqlStatements.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QSqlDatabase>
#include <QVariant>

// The favourite folders: kept in "favorites.sqlite" in the application data folder and in
// memory in SEQ order. Every change writes the database first and then emits updated(reason):
// 1 added, 2 renamed, 3 moved, 4 removed.
//
// The connection belongs to the thread that made the manager; every statement runs under the
// manager's lock, and a call from another thread (the reset-all command's worker) opens a
// connection of its own for the time of the call.
class DirFavManager : public QObject {
    Q_OBJECT
public:
    enum Where { AfterAnchor = 0, Front = 1, End = 2 };

    static DirFavManager* instance();
    ~DirFavManager() override;

    QList<DirFavLink> list();
    void reload(bool notify, int reason);
    void markStale();
    int indexOf(const FS::PathInfo& path) const;
    bool contains(const FS::PathInfo& path) const;
    bool add(const FS::PathInfo& path, int where, const FS::PathInfo& anchor);
    bool move(const FS::PathInfo& path, int where, const FS::PathInfo& anchor);
    bool remove(const FS::PathInfo& path);
    bool rename(const FS::PathInfo& path, const QString& name);
    bool reset();

    static QString databasePath();

signals:
    void updated(int reason);

private:
    explicit DirFavManager(QObject* parent);
    bool open();
    // open(), then loads the list when it is stale; every change starts with it.
    bool openCurrent();
    void reloadLocked();
    bool exec(const QString& sql, const QVariantList& values = QVariantList());
    bool insert(const FS::PathInfo& path, qint64 seq);
    bool shiftFrom(qint64 seq);
    // A damaged file may hold a position at the top of the range, past which no row can be
    // shifted or added: the rows are numbered 1..n again, in their order, before a change.
    bool renumberIfFull();

    QSqlDatabase m_db;
    // Every change runs the same few statements: each is prepared once.
    SqlStatements m_statements;
    QList<DirFavLink> m_list;
    bool m_stale = true;
    mutable QRecursiveMutex m_lock;
};
