#pragma once

#include <QImage>
#include <QStringList>

// The system share sheet. This desktop has none: nothing is shared, the calls answer false and
// the share commands are hidden (isShareAvailable).
bool isShareAvailable();
bool shareFiles(const QStringList& paths);
bool shareImage(const QImage& image);
