#pragma once

#include <QStringList>

// The sort orders offered for image lists, "field.direction". A key's index is the file list
// model's sort request: column = index / 2 (name, type, dimensions, size, mtime, date taken),
// order = index % 2 (0 ascending, 1 descending).
QStringList imageSortKeys();
