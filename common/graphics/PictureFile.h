#pragma once

#include <QImage>
#include <QString>

// Pictures named by a path are decoded only by the program's one picture reader: the path
// checked (a regular file within its cap, never a FIFO or a device), the data its header states
// bounded, drawings held to SvgGuard. The picture library installs it; this layer only calls it.
namespace PictureFile {

using Reader = QImage (*)(const QString& path);
void setReader(Reader reader);

// The picture at path through the installed reader; null when it is refused or does not read,
// or when no reader is installed.
QImage read(const QString& path);

} // namespace PictureFile
