#pragma once

#include "common/fs/ItemInfo.h"
#include "common/fs/PathId.h"
#include "common/fs/PathInfo.h"

#include <QList>
#include <QObject>
#include <QString>

namespace FS {

// One top entry of the folder tree.
struct RootItem {
    PathId id;
    ItemInfo info;
};

// The roots the folder tree starts from: on Linux only "/".
class RootDir : public QObject {
    Q_OBJECT
public:
    // The one instance, made on first use with the application object as parent.
    static RootDir* instance();

    bool hasCustomRoots() const;
    PathInfo rootOf(const QString& path) const;
    QList<RootItem> rootItems() const;
    // Pseudo-path of the folder tree's add-folder entry.
    static QString addCustomRootPath();

signals:
    void customRootChanged();

private:
    explicit RootDir(QObject* parent);
};

} // namespace FS
