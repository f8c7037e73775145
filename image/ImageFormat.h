#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace IMG {

// One row of the image format table.
struct ImageFormat {
    ImageFormat() = default;
    ImageFormat(const QString& description, const QString& name, const QString& ext1,
                const QString& ext2, const QString& ext3, bool writable, bool raw);

    QString description;
    QString name;
    QStringList extensions;
    bool writable = false;
    bool raw = false;
};

QList<ImageFormat> imageFormats();
QStringList supportedFormats(bool writableOnly);
QString formatExtension(const QString& name);
QStringList extensionsOfFormats(const QStringList& names);
QString formatFilter(const QString& name, bool patternsOnly = false);
QString imageFileFilter(const QStringList& names, const QStringList& extraExtensions);
QString saveFileFilter(const QStringList& names, const QString& selectedFormat);
QString formatOfExtension(const QString& extension);
QString formatOfFile(const QString& path);
bool isRawFile(const QString& path);
bool canWriteFormat(const QString& name, bool* raw = nullptr);

// The extension of a path as the format tables see it: after the last '.' of the file name.
QString fileExtension(const QString& path);

} // namespace IMG
