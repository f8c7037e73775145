#pragma once

#include "common/widgets/CoImageListItem.h"

#include <QList>
#include <QString>

// The categorised list of a decoration resource folder (frames, shapes): the files matching
// pattern in root's "free" and "zud" folders, grouped by the name up to the first "-" and
// shown in the categories of root's "category.ini" whose prefixes name a group. With testing,
// a first "test" category holds the files of root's "test" folder.
QList<CoImageListCategory> loadDecorationResourceList(const QString& root, const QString& pattern, bool testing);
