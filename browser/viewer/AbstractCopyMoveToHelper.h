#pragma once

#include "common/fs/PathInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class FileCopier;
class QMenu;

// The copy-to and move-to submenus of the action set: recent destinations (shared by copy and
// move, newest first, at most four, in "Viewer/CopyToPathHistory"), the favourite folders and a
// folder question. Choosing a folder hands the submenu's files to the copier.
class AbstractCopyMoveToHelper : public QObject {
    Q_OBJECT
public:
    static const int MaxRecentFolders = 4;

    explicit AbstractCopyMoveToHelper(QObject* parent);

    virtual void process(const QStringList& files, const QString& folder) = 0;

    void buildMenu(const QStringList& files, QMenu* menu);

    static QList<FS::PathInfo> recentFolders();
    static void addRecentFolder(const FS::PathInfo& folder);
    // A folder entry's text: the last level's display name, middle-elided past 64 characters.
    static QString entryText(const FS::PathInfo& folder);

    FileCopier* copier() const { return m_copier; }

signals:
    void fileChanged(QString srcFilePath, QString dstFilePath);

public slots:
    void onTriggered();
    void onOpenTriggered();

protected:
    // Runs process unless the destination is empty: an empty path would name the working
    // directory, which is never what the user chose.
    void processIn(const QStringList& files, const QString& folder);

    FileCopier* m_copier = nullptr;

private:
    void addFolderEntry(QMenu* menu, const FS::PathInfo& folder);
};

class CopyToHelper : public AbstractCopyMoveToHelper {
    Q_OBJECT
public:
    explicit CopyToHelper(QObject* parent);
    void process(const QStringList& files, const QString& folder) override;
};

class MoveToHelper : public AbstractCopyMoveToHelper {
    Q_OBJECT
public:
    explicit MoveToHelper(QObject* parent);
    void process(const QStringList& files, const QString& folder) override;

public slots:
    void onProcessed(bool success, QString srcFilePath, QString dstFilePath);
};
