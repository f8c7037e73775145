#pragma once

#include "common/fs/PathInfo.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;
class QWidget;

namespace IMG {
class ImageInfo;
}

// The program's clipboard and drag data: pictures with the name they were copied under, file
// lists, text, metadata carried by a tiny JPEG, and shell item lists of folders.

extern const char* const MimeFileName;    // "application/x-duskmeadow-filename"
extern const char* const MimeExif;        // "application/x-duskmeadow-exif"
extern const char* const MimeShellIdList; // the shell item-id list array

// Each copy replaces the clipboard content and ends with the copy-complete toast over the
// widget. They return false when the clipboard could not be reached.
bool copyImageToClipboard(QWidget* toastWidget, const QImage& image, const QString& fileName,
                          const QString& suffix);
bool copyInfoToClipboard(QWidget* toastWidget, const IMG::ImageInfo& info);
bool copyMimeToClipboard(QWidget* toastWidget, const QString& format, const QByteArray& data,
                         const QString& text, const QImage& image);
bool copyTextToClipboard(QWidget* toastWidget, const QString& text);
bool copyFileToClipboard(QWidget* toastWidget, const QString& path);

// The name offered with a copied picture: the suffix goes before the last dot of the name.
QString offeredImageName(const QString& fileName, const QString& suffix);
// The text copyInfoToClipboard writes.
QString imageInfoText(const IMG::ImageInfo& info);

const QMimeData* clipboardMimeData();
bool clipboardHasFormat(const QString& format);
bool clipboardHasExif();
QByteArray clipboardExifData();
bool clipboardHasImage(bool filesOnly);

bool mimeHasImage(const QMimeData* mime, bool filesOnly);
void parseMimeData(const QMimeData* mime, QStringList& files, QImage& image, QString& name);
QList<FS::PathInfo> pathInfosFromMimeData(const QMimeData* mime);
void setMimeImageData(QMimeData* mime, const QImage& image, const QString& name);
bool setMimeUrls(QMimeData* mime, const QStringList& paths);
bool setMimeUrl(QMimeData* mime, const QString& path);
bool setMimeShellIdList(QMimeData* mime, const QList<FS::PathInfo>& items);
// The shell item list bytes; empty for an empty list.
QByteArray shellIdListBytes(const QList<FS::PathInfo>& items);
// The items of shell item list bytes; bad bytes give an empty list.
QList<FS::PathInfo> pathInfosFromShellIdList(const QByteArray& bytes);
QString defaultPasteName();
