/*
 * Copies a text from left to right, swapping placeholders for map values on the way; the file
 * variant reads the bytes first and hands them to the same function.
 */
#include "browser/text/TextTemplate.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QRegularExpression>

QString expandTemplate(const QString& text, const QVariantMap& values)
{
    // The key class leaves out "@", so "@width@x@height@" is two placeholders, not one.
    static const QRegularExpression pattern(QStringLiteral("@([a-zA-Z0-9._-]+)@"));
    QString out;
    out.reserve(text.size());
    int last = 0;
    QRegularExpressionMatchIterator it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Copies the plain text between two placeholders. Inserted values are not scanned again,
        // so an "@key@" inside a value stays as it is.
        out += text.midRef(last, m.capturedStart() - last);
        const QString key = m.captured(1).trimmed();
        const auto found = values.constFind(key);
        out += found != values.constEnd() ? found->toString() : m.captured(0);
        last = m.capturedEnd();
    }
    out += text.midRef(last);
    return out;
}

QString readTemplateFile(const QString& path, const QVariantMap& values)
{
    const QByteArray bytes = RegularFile::read(path, MaxTemplateFileBytes, false);
    // Null means the read failed.
    if (bytes.isNull())
        return QString();
    return expandTemplate(QString::fromUtf8(bytes), values);
}
