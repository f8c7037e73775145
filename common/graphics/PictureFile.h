#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Pictures named by a path are decoded only by the program's one picture reader: the path
// checked (a regular file within its cap, never a FIFO or a device), the data its header states
// bounded, drawings held to SvgGuard. The picture library installs it; this layer only calls it.
namespace PictureFile {

using Reader = QImage (*)(const QString& path);
using SizeReader = QSize (*)(const QString& path);
using DataReader = QImage (*)(const QByteArray& bytes);
void setReader(Reader reader);
void setSizeReader(SizeReader reader);
void setDataReader(DataReader reader);

// The picture at path through the installed reader; null when it is refused or does not read,
// or when no reader is installed.
QImage read(const QString& path);

// The picture encoded in bytes through the installed reader, as stored; null when it is refused
// or does not read, or when no reader is installed.
QImage readData(const QByteArray& bytes);

// The size the picture at path will be read at, from its header alone; invalid when it is
// refused, does not say, or when no size reader is installed.
QSize size(const QString& path);

} // namespace PictureFile
