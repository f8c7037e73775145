#pragma once

#include <QStringList>

class QMimeData;

// Sets the data's URL list to the local-file URLs of the non-empty paths; false and nothing set
// when no path is left.
bool setMimeDataFiles(QMimeData* mimeData, const QStringList& paths);
