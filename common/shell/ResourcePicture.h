#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

class QMovie;
class QObject;

// The program's own pictures: those of the resource tree (":/..."), of the folder that stands in
// for it (externalResourcePath) and of the themes inside it, as themeImagePath and
// toResourceUrl name them. Nothing else is read here, whatever it is called: a picture from
// outside goes through the one picture reader (PictureFile, IMG::Image). A file of the folder
// is read only when it is a regular file within MaxBytes.
namespace ResourcePicture {

constexpr qint64 MaxBytes = qint64(64) << 20;

// Whether path names one of the program's own pictures, as above.
bool isResource(const QString& path);

// The picture at path; null (an empty movie) for any other path or one that does not read.
QImage image(const QString& path);
QPixmap pixmap(const QString& path);
QIcon icon(const QString& path);
// Its size from its header; invalid when it does not say or path is no resource.
QSize size(const QString& path);
// An animation owned by parent.
QMovie* movie(const QString& path, QObject* parent);

} // namespace ResourcePicture
