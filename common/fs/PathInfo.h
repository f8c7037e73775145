#pragma once

#include "common/fs/PathId.h"

#include <QChar>
#include <QList>
#include <QMetaType>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace FS {

// A folder or file location: the chain of level ids from the root down to the item, with one
// display name per level. A value type; copies share their lists.
class PathInfo {
public:
    PathInfo();
    PathInfo(const PathInfo& other);
    // Trailing empty ids are dropped; the names follow the remaining level count (extra names
    // dropped, missing ones "<unknown>").
    PathInfo(const QList<PathId>& ids, const QStringList& names);
    virtual ~PathInfo();
    PathInfo& operator=(const PathInfo& other);

    static PathInfo fromIdList(const PathId& list);
    // A path that names nothing gives a value with no levels.
    static PathInfo fromPath(const QString& path);

    int levelCount() const { return m_count; }
    const QList<PathId>& ids() const { return m_ids; }
    const QStringList& names() const { return m_names; }
    QChar separator() const { return m_separator; }

    PathId idList() const;
    QString displayPath() const;
    QString filePath() const;
    QString fileName() const;
    QString realPath() const;
    QPixmap icon() const;

    PathInfo parent() const;
    PathInfo upToLevel(int level) const;
    bool isChildOf(const PathInfo& folder, bool recursive) const;

    bool operator==(const PathInfo& other) const;
    bool operator!=(const PathInfo& other) const;

    void refreshNames();
    void setLastId(const PathId& id);

    // Item operations; all need at least one level.
    // Renames the item in its folder; newId gets the new level id. "", ".", ".." and names with
    // '/', '\' or NUL are refused, and an existing item of that name is never replaced.
    bool rename(const QString& newName, PathId* newId) const;
    // Creates a sub-folder; newChildId gets its level id when the folder walk finds it.
    bool makeDir(const QString& name, PathId* newChildId) const;
    // Moves the item to the trash.
    bool remove() const;

    // Serialised forms: big-endian QDataStream, int32 magic 0xABCDEF, int32 version 0, int32 count,
    // then each whole list as a QByteArray. Bad bytes read as no levels / an empty list; error
    // then gets a reason.
    QByteArray toByteArray() const;
    void fromByteArray(const QByteArray& bytes, QString* error = nullptr);
    static QByteArray listToByteArray(const QList<PathInfo>& list);
    static QList<PathInfo> listFromByteArray(const QByteArray& bytes, QString* error = nullptr);

private:
    int m_count = 0;
    QList<PathId> m_ids;
    QStringList m_names;
    QChar m_separator;
};

} // namespace FS

Q_DECLARE_METATYPE(FS::PathInfo)
