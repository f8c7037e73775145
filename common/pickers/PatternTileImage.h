#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A pattern SVG rendered as a transparent premultiplied tile whose size is the SVG's view box
// times min(requested width, height) / 720 (each side at least 1 pixel). The last 16 tiles are
// kept, so painting the same pattern again costs no rendering. Null for an unreadable file.
QImage patternTileImage(const QString& path, const QSize& requestedSize);
