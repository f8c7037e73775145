#pragma once

#include "common/fs/PathInfo.h"

#include <QString>

// One favourite folder as stored in "favorites.sqlite".
struct DirFavLink {
    qint64 id = 0;
    QString name;
    FS::PathInfo path;
    qint64 seq = 0;
};

// The display name of a path's last level; empty for a path without levels.
QString displayNameOfPath(const FS::PathInfo& path);
