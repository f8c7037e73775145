#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>

namespace IMG {
class Exif;
}

// Value of every file-name template tag ("NAME", "DATE-H", "FL3", ...) keyed by tag name
// without brackets. Every tag is present; what cannot be computed is an empty string.
using NameTemplateTagMap = QMap<QString, QString>;

// The tag values of one file: its metadata, its absolute folder ('/' separators), its file name
// with extension and the date to use when the metadata has none (may be null). No state of its
// own: safe on any thread.
NameTemplateTagMap nameTemplateTagValues(const IMG::Exif& exif, const QString& folderPath,
                                         const QString& fileName, const QDateTime& fallbackDate);

// The template with every "[TAG]" whose name is in the map replaced by its value; other
// bracketed texts stay as written. Values are not expanded again.
QString expandNameTemplateTags(const QString& text, const NameTemplateTagMap& values);

// expandNameTemplateTags split at each line feed, empty lines kept.
QStringList expandNameTemplateLines(const QString& text, const NameTemplateTagMap& values);

// True when the text holds at least one "[TAG]" of the tag syntax (known to the map or not).
bool containsNameTemplateTag(const QString& text);
