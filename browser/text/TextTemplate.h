#pragma once

#include <QString>
#include <QVariantMap>

// Fills "@key@" placeholders of a text from a map; a key is letters, digits, ".", "-" and "_".
// A placeholder whose key is not in the map stays as written, at-signs included.
QString expandTemplate(const QString& text, const QVariantMap& values);

// expandTemplate of a UTF-8 file (resource paths ":/..." included); empty when it cannot be read
// (only a regular file of at most MaxTemplateFileBytes is).
constexpr qint64 MaxTemplateFileBytes = qint64(4) << 20;
QString readTemplateFile(const QString& path, const QVariantMap& values);
